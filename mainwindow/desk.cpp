#include "mainwindow/desk.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "inspector/qoIconListPage.h"
#include "inspector/qoPalettePage.h"
#include "inspector/qoStipplePage.h"
#include "mainwindow/accelerators.h"
#include "mainwindow/browser_page.h"
#include "mainwindow/builtin_images.h"
#include "mainwindow/collab_commands.h"
#include "model/shared_session.h"
#include "mainwindow/commands.h"
#include "mainwindow/icons.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/status_bar.h"
#include "model/document.h"
#include "model/messages.h"
#include "script/script_runner.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

wxIMPLEMENT_CLASS(qoDesk, wxFrame);

// Menu items, toolbar tools, keys, tools-pane buttons and toggles all go through the
// command table; a tool's menu item and its tools-pane button share one id and one
// handler. The Help documents are bound by the menu builder, which knows how many there
// are.
wxBEGIN_EVENT_TABLE(qoDesk, wxFrame)
    EVT_MENU(wxID_ANY, qoDesk::OnCommand)
    EVT_BUTTON(wxID_ANY, qoDesk::OnCommand)
    EVT_TOGGLEBUTTON(wxID_ANY, qoDesk::OnCommand)
    EVT_CLOSE(qoDesk::OnCloseWindow)
    EVT_DROP_FILES(qoDesk::OnDropFiles)
    EVT_TIMER(wxID_ANY, qoDesk::OnDemoTimer)
wxEND_EVENT_TABLE()

namespace {

enum PaneDock { DOCK_CENTRE, DOCK_RIGHT };

struct PanePlace {
    const char* name;
    int caption;
    PaneDock dock;
    int row;
    int position;
    uint32_t viewBit;
};

// The seven panes in build order; the right-hand positions are 1, 2 and 4.
const PanePlace kPanes[] = {
    {"Floor canvas", 152, DOCK_CENTRE, 1, 1, VIEW_PLAN},
    {"Elevation canvas", 154, DOCK_CENTRE, 1, 2, VIEW_FACADE},
    {"Model canvas", 156, DOCK_CENTRE, 2, 1, VIEW_3D},
    {"Analysis canvas", 162, DOCK_CENTRE, 2, 2, VIEW_ANALYSIS},
    {"Browser pane", 639, DOCK_RIGHT, 0, 1, VIEW_BROWSER},
    {"Parameter pane", 199, DOCK_RIGHT, 0, 2, VIEW_INSPECTOR},
    {"Prompt pane", 782, DOCK_RIGHT, 0, 4, VIEW_CONSOLE},
};

// The view-mode bits of the panes that this build makes.
constexpr uint32_t kPaneBits = VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_ANALYSIS | VIEW_TOOLS | VIEW_BROWSER |
                               VIEW_INSPECTOR | VIEW_CONSOLE;

wxString TitleFor(const wxString& path)
{
    return MessageText(0) + wxFileName(path, wxPATH_NATIVE).GetName();
}

// Until GTK has laid the shown frame out, the status bar keeps its creation width and the
// prompt line, the field that takes the rest, has a negative width.
bool PromptLineLaidOut(wxStatusBar* bar)
{
    wxRect field;
    return bar->GetFieldRect(1, field) && field.width > 0 && field.height > 0;
}

}  // namespace

qoDesk::qoDesk()
    : wxFrame(nullptr, wxID_ANY, MessageText(0), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "frame"),
      m_auiManager(nullptr, wxAUI_MGR_DEFAULT)
{
    SetBackgroundColour(*wxLIGHT_GREY);
    SetIcon(ApplicationIcon());
    DragAcceptFiles(true);
    BuildInterface();
    m_collab = new CollabLink();
    m_collab->SetListener({[this] { OnLinkOpened(); }, [this](const std::string& text) { OnLinkText(text); },
                           [this](CollabLinkEnd why) { OnLinkEnded(why); },
                           [this](const std::string& text) { return LinkTextWait(text); }});
    m_sentWaitTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FollowSentWait(); });
}

qoDesk::~qoDesk()
{
    m_auiManager.UnInit();
    m_sentWaitTimer.Stop();
    m_sentWaitSaid = false;
    delete m_collab;
    EndPeerScript();
    delete m_demoTimer;
    // Sent now rather than by the toolkit's window destructor, after the bars are gone:
    // whoever handed this window out (the application) stops doing so at once.
    SendDestroyEvent();
}

void qoDesk::BuildInterface()
{
    SetLayoutDirection(g_language == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    if (m_auiManager.GetManagedWindow()) m_auiManager.UnInit();
    m_auiManager.SetManagedWindow(this);

    // The menus, the menu bar and the keyboard accelerators come first, then the status
    // bar; the Generic and Display toolbars and the tools pane go between the status bar
    // and the panes.
    BuildMenuBar();
    BuildAccelerators();
    BuildStatusBar();
    BuildGenericToolbar();
    BuildDisplayToolbar();
    BuildToolsPane();
    BuildPanes();

    SetDocumentTitle();
    wxCommandEvent blank;
    OnSelection(blank);
    // A rebuild while connected keeps the connected state's menus and console.
    if (g_document && g_document->connected == 1) ShowConnectionState(true);
    KeepGivenUpNotice();
    KeepSectionNotices();
    KeepEdgesNotice();
}

void qoDesk::BuildPanes()
{
    m_floorCanvas = new qoFloorCanvas(this, WINDOW_FLOOR_CANVAS, wxDefaultPosition, wxDefaultSize, 0x10001, "GLCanvas");
    m_elevationCanvas = new qoElevationCanvas(this, WINDOW_ELEVATION_CANVAS);
    m_modelCanvas = new qoModelCanvas(this, WINDOW_MODEL_CANVAS);
    m_analysisCanvas = new qoAnalysisCanvas(this, WINDOW_ANALYSIS_CANVAS);
    m_browserPage = new qoBrowserPage(this, WINDOW_BROWSER);
    m_parameterPage = new qoParameterPage(this, WINDOW_PARAMETER);
    // A rebuild (a language switch) keeps what the console showed, laid out anew.
    const wxString transcript = m_promptPage ? m_promptPage->GetTranscript() : wxString();
    m_promptPage = new qoPromptPage(this, WINDOW_PROMPT);
    m_promptPage->SetTranscript(transcript);
    m_scriptPage = m_analysisCanvas->GetScriptPage();
    // The editor keeps the keys of a text field; Run's key it hands to the command.
    for (const AcceleratorSpec& key : g_accelerators) {
        if (key.id != CMD_RUN) continue;
        m_scriptPage->SetRunKey(key.flags, g_language == 1 ? key.arabicKey : key.key, [this] {
            const wxMenuBar* bar = GetMenuBar();
            const wxMenuItem* item = bar ? bar->FindItem(CMD_RUN) : nullptr;
            if (item && !item->IsEnabled()) return;
            wxCommandEvent run(wxEVT_MENU, CMD_RUN);
            ProcessWindowEvent(run);
        });
    }
    m_variationPage = new qoVariationPage(m_parameterPage, WINDOW_VARIATION_PAGE);
    m_parameterPage->AddSubPage(TOOL_VARIATION, m_variationPage);
    m_parameterPage->AddSubPage(TOOL_COLOUR, new qoBrushPage(m_parameterPage, 1700));
    m_parameterPage->AddSubPage(TOOL_FLOODING, new qoFillPage(m_parameterPage, 2500));
    m_parameterPage->AddSubPage(TOOL_STIPPLE, new qoStipplePage(m_parameterPage, 4200));
    m_parameterPage->AddSubPage(TOOL_BOOLEAN, new qoBooleanPage(m_parameterPage, 2800));
    m_parameterPage->AddSubPage(TOOL_PART, new qoPartPage(m_parameterPage, 4300));
    m_parameterPage->SetTagFinder([this](const wxString& tag) {
        if (m_scriptPage && m_scriptPage->IsShown()) m_scriptPage->FindText(tag);
    });
    if (m_analysisPageId) m_analysisCanvas->ShowPage(m_analysisPageId);
    wxWindow* windows[] = {m_floorCanvas,  m_elevationCanvas, m_modelCanvas, m_analysisCanvas,
                           m_browserPage, m_parameterPage,   m_promptPage};

    for (size_t i = 0; i < sizeof(kPanes) / sizeof(kPanes[0]); ++i) {
        const PanePlace& place = kPanes[i];
        wxAuiPaneInfo info;
        info.Name(place.name).Caption(MessageText(place.caption));
        if (place.dock == DOCK_RIGHT) info.BestSize(230, 100).MinSize(230, 100);
        info.MaximizeButton(true);
        if (place.dock == DOCK_RIGHT) {
            info.Right();
        } else {
            info.Centre().Row(place.row);
        }
        info.Position(place.position);
        m_auiManager.AddPane(windows[i], info);
        if (!(g_viewMode & place.viewBit)) m_auiManager.GetPane(place.name).Hide();
    }
    m_auiManager.Update();
    m_browserPage->RefreshBrowser();
    WatchViewClicks();
}

void qoDesk::SetDocumentTitle()
{
    SetTitle(TitleFor(wxString(DocumentPath(g_document))));
}

void qoDesk::TearDownInterface()
{
    m_auiManager.RestoreMaximizedPane();
    m_auiManager.Update();
    for (wxWindow* window : m_setAside) window->Destroy();
    m_setAside.clear();

    // The gauge lives and dies with its status bar.
    if (m_progressGauge) m_progressGauge->Show(false);
    wxWindow* current[] = {m_genericToolbar, m_displayToolbar, GetMenuBar(),     GetStatusBar(),
                           m_toolsPane,      m_browserPage,    m_parameterPage,  m_promptPage,
                           m_analysisCanvas, m_floorCanvas,    m_elevationCanvas, m_modelCanvas};
    for (wxWindow* window : current) {
        if (!window) continue;
        window->Show(false);
        m_setAside.push_back(window);
    }
    wxWindow* panes[] = {m_genericToolbar, m_displayToolbar, m_toolsPane,   m_floorCanvas,   m_elevationCanvas,
                         m_modelCanvas,    m_analysisCanvas, m_browserPage, m_parameterPage, m_promptPage};
    for (wxWindow* window : panes) {
        if (window) m_auiManager.DetachPane(window);
    }
}

void qoDesk::UpdateViewModeWord()
{
    // Bits of windows that this build does not make (the analysis pages) keep their value.
    uint32_t word = g_viewMode & ~kPaneBits;
    const struct {
        wxWindow* window;
        uint32_t bit;
    } panes[] = {{m_floorCanvas, VIEW_PLAN},         {m_elevationCanvas, VIEW_FACADE}, {m_modelCanvas, VIEW_3D},
                 {m_analysisCanvas, VIEW_ANALYSIS},  {m_toolsPane, VIEW_TOOLS},        {m_browserPage, VIEW_BROWSER},
                 {m_parameterPage, VIEW_INSPECTOR},  {m_promptPage, VIEW_CONSOLE}};
    for (const auto& pane : panes) {
        if (pane.window && pane.window->IsShown()) word |= pane.bit;
    }
    g_viewMode = word;
}

void qoDesk::OpenStartupDocument()
{
    // The reader and the New command write on the prompt line at once; written before the
    // first layout, the text's refresh asks GTK to repaint a negative rectangle.
    wxStatusBar* bar = GetStatusBar();
    if (bar && !PromptLineLaidOut(bar)) {
        bar->Bind(wxEVT_SIZE, &qoDesk::OnFirstStatusBarSize, this);
        return;
    }
    ReadStartupDocument();
}

void qoDesk::OnFirstStatusBarSize(wxSizeEvent& event)
{
    event.Skip();
    if (auto* bar = wxDynamicCast(event.GetEventObject(), wxStatusBar))
        bar->Unbind(wxEVT_SIZE, &qoDesk::OnFirstStatusBarSize, this);
    // Not from inside the layout pass: the project's script may run and rebuild windows.
    // Whatever size the bar got, it is the toolkit's: a window too narrow for the prompt
    // line must not keep the document from opening.
    CallAfter(&qoDesk::ReadStartupDocument);
}

void qoDesk::ReadStartupDocument()
{
    wxApp* app = wxTheApp;
    if (!app || app->argc < 2) {
        wxCommandEvent blank;
        OnNew(blank);
        return;
    }
    wxString path = app->argv[1];
    path.Replace("\"", "");
    UpdateViewModeWord();
    const int32_t language = g_language;
    const uint32_t viewMode = g_viewMode;
    if (g_ports.projectFileReader(path.wc_str(), 0) != 1) return;
    SetTitle(TitleFor(path));
    m_browserPage->RefreshBrowser();
    if (m_scriptPage) m_scriptPage->Reload();
    RunProjectScript();
    // A project of another language (or other panes) than the start-up one: the whole
    // interface is built again in it, as Open does, rather than left half translated.
    if (InterfaceNeedsRebuild(language, viewMode, g_language, g_viewMode)) RebuildInterface();
    UpdateViews(VIEW_MODEL | VIEW_ANALYSIS, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    if (m_promptPage) m_promptPage->ClearConsoleOutput();
    ShowDocumentScale();
}

void qoDesk::OnSelection(wxCommandEvent&)
{
    if (g_document) g_document->currentTool = TOOL_SELECTION;
    UpdateParameterPage();
}

void qoDesk::OnLanguage(wxCommandEvent& event)
{
    event.Skip();
    if (int32_t language = CommandLanguage(event.GetId())) g_language = language;
    UpdateViewModeWord();
    RebuildInterface();
}

void qoDesk::OnCommand(wxCommandEvent& event)
{
    if (DeclinesKeyCommand(event)) {
        event.Skip();
        return;
    }
    const Command* command = FindCommand(event.GetId());
    uint8_t source = SOURCE_MENU;
    if (event.GetEventType() == wxEVT_BUTTON) source = SOURCE_BUTTON;
    if (event.GetEventType() == wxEVT_TOGGLEBUTTON) source = SOURCE_TOGGLE;
    if (!command || !command->handler || !(command->sources & source)) {
        event.Skip();
        return;
    }
    // The keys and toolbar tools of the commands the connection switches off reach here too.
    if (!CollabCommandAllowed(event.GetId(), g_document ? g_document->connected : 0)) {
        SharedChangeRefused();
        return;
    }
    (this->*command->handler)(event);
}

void qoDesk::WriteStatusField(int field, const wxString& text)
{
    wxStatusBar* bar = GetStatusBar();
    if (!bar || field >= bar->GetFieldsCount()) return;
    SetStatusText(text, field);
}

void qoDesk::SetProgress(int32_t value)
{
    if (!m_progressGauge) return;
    if (value == m_progressGauge->GetValue() || value > m_progressGauge->GetRange() || value < 0) return;
    m_progressGauge->SetValue(value);
    if (auto* bar = dynamic_cast<qoStatusBar*>(m_progressGauge->GetParent())) bar->SetProgress(value);
}
