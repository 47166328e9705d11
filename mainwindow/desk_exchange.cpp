// The Import and Export commands of the main window: the chosen file's extension hands
// it to its reader or writer; a PNG export takes the picture of the view that fills the
// window.
#include <wx/mstream.h>
#include <wx/file.h>

#include <algorithm>
#include <string>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/exchange_commands.h"
#include "mainwindow/view_picture.h"
#include "model/document.h"
#include "model/io/dxf.h"
#include "model/io/exchange.h"
#include "model/io/ifc_writer.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "script/script_runner.h"
#include "tools/exchange_imports.h"
#include "tools/group_commands.h"
#include "tools/tool_dispatcher.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

constexpr int32_t MSG_IMPORT_TITLE = 34;
constexpr int32_t MSG_EXPORT_TITLE = 37;
constexpr int32_t MSG_EXPORT_FAILED = 39;
// "Unknown extension; the export writes only:", with the extensions it knows.
constexpr int32_t MSG_UNKNOWN_EXTENSION = 1240;

wxString Wildcard(const ExchangeEntry* table, size_t count)
{
    wxString wildcard;
    for (size_t k = 0; k < count; k++) {
        if (k) wildcard += "|";
        wildcard += MessageText(table[k].filter);
    }
    return wildcard;
}

// The readers that make elements or solids; each reports its own failure.
int32_t (*ReaderOf(ExchangeAction action))(const wchar_t*)
{
    switch (action) {
    case EXCHANGE_XYZ: return ExchangeImportXyz;
    case EXCHANGE_DXF: return ExchangeImportDxf;
    case EXCHANGE_SHP: return ExchangeImportShapefile;
    case EXCHANGE_3DS: return ExchangeImport3ds;
    case EXCHANGE_IFC: return ImportIfc;
    default: return nullptr;
    }
}

int32_t WriteBytes(std::FILE* file, void* context)
{
    const wxMemoryOutputStream* bytes = static_cast<const wxMemoryOutputStream*>(context);
    const wxStreamBuffer* buffer = bytes->GetOutputStreamBuffer();
    const size_t size = bytes->GetSize();
    return size > 0 && std::fwrite(buffer->GetBufferStart(), 1, size, file) == size ? 1 : 0;
}

}  // namespace

void qoDesk::OnImport(wxCommandEvent&)
{
    if (!g_document) return;
    // Any recorded step counts, undone ones and those made before the last save too.
    // Cancel, or a save that did not happen, ends the command before anything is imported.
    if (g_document->journal && g_document->journal->count > 0) {
        const SaveAnswer answer = g_deskPrompts.ask(MessageText(MSG_SAVE_CHANGES), MessageText(MSG_ALERT), true, ANSWER_YES);
        const bool saved = answer == ANSWER_YES && SaveDocument();
        if (!SaveOfferGoesOn(true, answer, saved) || !g_document) return;
    }
    const wxString path = ChooseFile(MSG_IMPORT_TITLE, Wildcard(g_importTable, g_importCount), wxFD_OPEN);
    if (path.empty() || !g_document) return;
    const ExchangeAction action = ImportActionOf(path.ToStdWstring());
    int32_t (*read)(const wchar_t*) = ReaderOf(action);
    // A name of no known extension imports nothing and says nothing. Otherwise each reader
    // says why it failed, and nothing when it succeeds: what an earlier file work left on
    // the prompt line must not stand for this one.
    if (action != EXCHANGE_SCRIPT && action != EXCHANGE_CSV && !read) return;
    WriteStatusField(1, wxString());
    switch (action) {
    case EXCHANGE_SCRIPT: ImportScriptFile(path); return;
    case EXCHANGE_CSV: ImportGroupTable(path); return;
    default: break;
    }
    read(path.ToStdWstring().c_str());
    UpdateViews(VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT, REFRESH_MAQUETTE);
}

void qoDesk::ImportScriptFile(const wxString& path)
{
    wxFile file;
    size_t left = 0;
    if (file.Open(path)) {
        const wxFileOffset length = file.Length();
        // Measured before any of it is read: a huge file would take the memory first.
        if (!ScriptFileSizeFits(length)) return;
        left = length > 0 ? static_cast<size_t>(length) : 0;
    }
    // No more than the size that was measured is read, even of a file that grows meanwhile.
    const size_t length = left;
    InteroperableFileRun(
        [&](char* into, size_t room) {
            const ssize_t got = left ? file.Read(into, std::min(room, left)) : 0;
            if (got <= 0) return size_t{0};
            left -= static_cast<size_t>(got);
            return static_cast<size_t>(got);
        },
        length);
}

void qoDesk::ImportGroupTable(const wxString& path)
{
    g_csvPath = path.ToStdWstring();
    const int32_t previous = g_document->currentTool;
    g_document->currentTool = TOOL_GROUP_IMPORT;
    ToolDispatcher(0, 0, 2);
    // A refused table leaves its command current; a later click in a view would run the
    // import again.
    if (g_document && g_document->currentTool == TOOL_GROUP_IMPORT) g_document->currentTool = previous;
}

void qoDesk::OnExport(wxCommandEvent&)
{
    const wxString path = ChooseFile(MSG_EXPORT_TITLE, Wildcard(g_exportTable, g_exportCount),
                                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty()) return;
    // Every writer writes beside the chosen file and replaces it only once complete: a
    // failed export leaves the file the user had. Each says why it failed, and nothing when
    // it succeeds: the line is cleared only for one that runs.
    const std::wstring wide = path.ToStdWstring();
    const ExchangeAction action = ExportActionOf(wide);
    if (action != EXCHANGE_NONE) WriteStatusField(1, wxString());
    // Whether a file of the model's solids was written.
    bool solids = false;
    switch (action) {
    case EXCHANGE_PNG: solids = ExportPicture(path); break;
    case EXCHANGE_IFC: solids = ExportIfc(wide.c_str()) == 1; break;
    case EXCHANGE_DXF: solids = ExportDxf(wide.c_str()) == 1; break;
    case EXCHANGE_STL: solids = ExportStl(StlStem(wide).c_str()) == 1; break;
    case EXCHANGE_CSV: ExportGroupTable(wide.c_str()); break;
    case EXCHANGE_HTM: ExportReport(wide.c_str()); break;
    default: ShowPrompt(MSG_UNKNOWN_EXTENSION, ExportExtensionList().c_str()); break;
    }
    // Elements a text from outside gave up are missing from it: said, with what builds them,
    // beside what the writer said.
    if (solids)
        if (const size_t givenUp = MaquetteGivenUpCount()) {
            auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar());
            if (bar) bar->WriteNotice(MessageText(MSG_EXPORT_WITHOUT_GIVEN_UP), wxString::Format("%zu", givenUp));
            else ShowPrompt(MSG_EXPORT_WITHOUT_GIVEN_UP, std::to_string(givenUp).c_str());
        }
}

uint32_t qoDesk::MaximisedPane()
{
    const struct {
        wxWindow* window;
        uint32_t bit;
    } panes[] = {{m_floorCanvas, VIEW_PLAN},
                 {m_elevationCanvas, VIEW_FACADE},
                 {m_modelCanvas, VIEW_3D},
                 {m_analysisCanvas, VIEW_ANALYSIS}};
    wxAuiPaneInfoArray& all = m_auiManager.GetAllPanes();
    for (size_t k = 0; k < all.GetCount(); k++) {
        if (!all.Item(k).IsMaximized()) continue;
        for (const auto& pane : panes) {
            if (all.Item(k).window == pane.window) return pane.bit;
        }
    }
    return 0;
}

bool qoDesk::ExportPicture(const wxString& path)
{
    if (!g_document) return false;
    const int32_t viewKind = g_document->activeViewKind;
    const int32_t source = PictureSourceOf(MaximisedPane(), m_analysisPageId);
    // The sheet has no picture of its own: say so rather than write another view's.
    if (source == VIEW_LAYOUT) {
        ShowPrompt(MSG_EXPORT_FAILED, "");
        return false;
    }
    g_document->activeViewKind = source;
    const wxImage picture = ActiveViewPicture(*this, source);
    if (g_document) g_document->activeViewKind = viewKind;
    if (!picture.IsOk()) {
        ShowPrompt(MSG_EXPORT_FAILED, "");
        return false;
    }
    wxMemoryOutputStream bytes;
    if (picture.SaveFile(bytes, wxBITMAP_TYPE_PNG) && ExchangeWriteFile(path.utf8_string().c_str(), WriteBytes, &bytes))
        return true;
    ShowPrompt(MSG_UNWRITABLE, "");
    return false;
}
