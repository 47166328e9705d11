// The document commands of the main window: New, Open, Save, Save as, Merge, Quit, the
// close request and a file dropped on the window.
#include <wx/app.h>
#include <wx/filedlg.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "mainwindow/browser_page.h"
#include "mainwindow/desk.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "model/messages.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "tools/project_save.h"
#include "widgets/ports.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

constexpr int32_t MSG_MERGE_TITLE = 19;
constexpr int32_t MSG_SAVE_TITLE = 24;  // also what the prompt line says after a save
constexpr int32_t MSG_DISCONNECT_FIRST = 33;
constexpr int32_t MSG_PROJECT_WILDCARD = 1076;

bool DocumentModified() { return JournalIsModified() != 0; }

}  // namespace

bool qoDesk::OfferToSave(bool withCancel)
{
    const bool modified = DocumentModified();
    if (!modified) return true;
    const SaveAnswer answer = g_deskPrompts.ask(MessageText(MSG_SAVE_CHANGES), MessageText(MSG_ALERT), withCancel, ANSWER_YES);
    const bool saved = answer == ANSWER_YES && SaveDocument();
    return SaveOfferGoesOn(modified, answer, saved);
}

wxString qoDesk::ChooseProjectFile(int32_t title, long style)
{
    return ChooseFile(title, MessageText(MSG_PROJECT_WILDCARD), style);
}

wxString qoDesk::ChooseFile(int32_t title, const wxString& wildcard, long style)
{
    wxString path = g_deskPrompts.chooseFile(this, MessageText(title), wildcard, style);
    // The window repaints over the closed dialog before the file work holds the loop.
    if (!path.empty() && wxTheApp) wxTheApp->Yield(true);
    return path;
}

bool qoDesk::SaveDocument()
{
    UpdateViewModeWord();
    if (!g_document) return false;
    const wxString path(DocumentPath(g_document));
    if (path.empty()) return SaveDocumentAs();
    if (!ProjectSave(path.wc_str())) return false;  // the writer has said why
    ShowPrompt(MSG_SAVE_TITLE, "");
    return true;
}

bool qoDesk::SaveDocumentAs()
{
    UpdateViewModeWord();
    const wxString path = ChooseProjectFile(MSG_SAVE_TITLE, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty() || !g_document) return false;
    if (!ProjectSave(path.wc_str())) return false;
    SetDocumentTitle();
    ShowPrompt(MSG_SAVE_TITLE, "");
    return true;
}

void qoDesk::OnNew(wxCommandEvent&) { RunNewCommand(); }

bool qoDesk::RunNewCommand(bool withCancel)
{
    UpdateViewModeWord();
    if (!OfferToSave(withCancel)) return false;
    RunScriptPrelude();
    NewDocument();
    FinishDocumentCommand(DOCUMENT_NEW, g_language, g_viewMode);
    return true;
}

void qoDesk::OnOpen(wxCommandEvent&)
{
    if (!OfferToSave()) return;
    const wxString path = ChooseProjectFile(MSG_OPEN_TITLE, wxFD_OPEN);
    if (path.empty()) return;
    UpdateViewModeWord();
    const int32_t language = g_language;
    const uint32_t viewMode = g_viewMode;
    if (g_ports.projectFileReader(path.wc_str(), 0) != 1) return;
    FinishDocumentCommand(DOCUMENT_OPEN, language, viewMode);
}

void qoDesk::OnSave(wxCommandEvent&) { SaveDocument(); }

void qoDesk::OnSaveAs(wxCommandEvent&) { SaveDocumentAs(); }

void qoDesk::OnMerge(wxCommandEvent&)
{
    const int32_t language = g_language;
    const uint32_t viewMode = g_viewMode;
    if (!OfferToSave()) return;
    const wxString path = ChooseProjectFile(MSG_MERGE_TITLE, wxFD_OPEN);
    if (path.empty()) return;
    if (g_ports.projectFileReader(path.wc_str(), 1) != 1) return;
    FinishDocumentCommand(DOCUMENT_MERGE, language, viewMode);
}

void qoDesk::OnQuit(wxCommandEvent&)
{
    // Not forced: the close handler may keep the window open when the user cancels.
    Close(false);
}

void qoDesk::OnCloseWindow(wxCloseEvent& event)
{
    if (DocumentModified()) {
        const SaveAnswer answer =
            g_deskPrompts.ask(MessageText(MSG_SAVE_CHANGES), MessageText(MSG_ALERT), event.CanVeto(), ANSWER_YES);
        const bool saved = answer == ANSWER_YES && SaveDocument();
        // A forced close (the session ending) cannot be refused; everything else keeps
        // the window and the document when the save did not happen.
        if (!SaveOfferGoesOn(true, answer, saved) && event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    if (m_demoTimer) m_demoTimer->Stop();
    event.Skip();
}

void qoDesk::OnDropFiles(wxDropFilesEvent& event)
{
    if (event.GetNumberOfFiles() < 1 || !event.GetFiles()) return;
    if (!g_document || !DropAccepted(g_document->connected)) {
        g_deskPrompts.tell(MessageText(MSG_DISCONNECT_FIRST), MessageText(MSG_ALERT));
        return;
    }
    if (!OfferToSave()) return;
    const wxString path = event.GetFiles()[0];
    UpdateViewModeWord();
    const int32_t language = g_language;
    const uint32_t viewMode = g_viewMode;
    if (g_ports.projectFileReader(path.wc_str(), 0) != 1) return;
    FinishDocumentCommand(DOCUMENT_DROP, language, viewMode);
}

void qoDesk::FinishDocumentCommand(DocumentCommand command, int32_t languageBefore, uint32_t viewModeBefore)
{
    // The document read anew is built, and drawn by the windows laid out again, on the
    // user's time: all of it stops at Escape.
    UserBuildStops stops;
    const DocumentReset reset = DocumentResetFor(command);
    // What script links and imported files defined belonged to the document replaced; a
    // merge keeps the document.
    if (command != DOCUMENT_MERGE) ScriptDocumentSourcesEnd();
    if (reset.steps & (RESET_TITLE_BLANK | RESET_TITLE_FILE)) SetDocumentTitle();
    if (reset.steps & RESET_PANES) {
        m_auiManager.RestoreMaximizedPane();
        m_auiManager.Update();
    }
    if ((reset.steps & RESET_BROWSER) && m_browserPage) m_browserPage->RefreshBrowser();
    if ((reset.steps & RESET_PAGES) && m_analysisCanvas) m_analysisCanvas->ResetPages();
    if (reset.steps & RESET_3D_VIEW) UpdateViews(VIEW_3D, REFRESH_PLAIN | REFRESH_RESET_3D);
    if (reset.steps & RESET_KEEP_LANGUAGE) {
        g_language = languageBefore;
        g_viewMode = viewModeBefore;
    }
    if (reset.steps & RESET_RUN_SCRIPT) RunProjectScript();
    if ((reset.steps & RESET_REBUILD) && InterfaceNeedsRebuild(languageBefore, viewModeBefore, g_language, g_viewMode))
        RebuildInterface();
    // A merge adds records without a transaction; the document no longer matches its file.
    if (reset.steps & RESET_MARK_CHANGED) JournalMarkUnsaved();
    // A document read anew is built whole, what texts from outside gave up included; a merge
    // leaves that to the user's choice.
    UpdateViews(static_cast<int32_t>(reset.refreshMask ? reset.refreshMask : g_viewMode),
                REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE | (command == DOCUMENT_MERGE ? 0 : REFRESH_GIVEN_UP));
    if (reset.steps & RESET_INSPECTOR) {
        if (g_document) g_document->currentTool = TOOL_SELECTION;
        UpdateParameterPage();
        ShowDocumentScale();
    }
    // What the document's set-up printed belongs to no command of the user.
    if (m_promptPage) m_promptPage->ClearConsoleOutput();
}

void qoDesk::RebuildInterface()
{
    TearDownInterface();
    Iconize(true);
    BuildInterface();
    Iconize(false);
}
