/*
 * Starts the program and ends it: start-up prepares the toolkit, the services and an empty
 * document, fills the parts library, reads the start-up project, then builds the main window and
 * the splash page. Library parts and the project pass through the same reader and the same
 * document globals, so each part is copied out before the next read, and the project is read last.
 * The main window is reached through the pointer the application keeps, which is cleared when that
 * window is destroyed.
 */
#include "app/application.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/fs_inet.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sysopt.h>

#include "app/forwarders.h"
#include "app/ports.h"
#include "app/splash_page.h"
#include "app/status_services.h"
#include "app/view_refresh.h"
#include "base/list.h"
#include "base/memory.h"
#include "base/services.h"
#include "mainwindow/desk.h"
#include "mainwindow/program_folder.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "model/messages.h"
#include "model/part.h"
#include "model/selection.h"
#include "model/text.h"
#include "script/script_runner.h"
#include "tools/creation_tools.h"
#include "tools/journal.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// The native project extension and the start-up project's two names.
const wchar_t kNativeExtension[] = L"\u0638\u063A\u062E";
const wchar_t kStartupNative[] = L"_.\u0638\u063A\u062E";
const wchar_t kStartupLatin[] = L"_.okf";
const wchar_t kSplashFile[] = L"_.png";

wxString BesideExecutable(const wxString& name)
{
    return wxFileName(qoApplication::StartupFolder(), name).GetFullPath();
}

// Registered once per process: start-up runs once in the program, but tests run it again.
void PrepareToolkit()
{
    // AddHandler does not look for duplicates, so a second pass would register the file system
    // handlers twice.
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    wxSystemOptions::SetOption("no-maskblt", 1);
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    wxFileSystem::AddHandler(new wxInternetFSHandler);
    // Lesser messages are dropped, so a picture that fails to load raises no message box from the
    // toolkit.
    wxLog::SetLogLevel(wxLOG_FatalError);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF)) wxImage::AddHandler(new wxTIFFHandler);
}

// Null is copied as an empty string, so a null result means only that memory ran out. "abc" takes
// 4 bytes: 3 and the terminator.
char* CopyText(const char* text)
{
    size_t length = text ? strlen(text) : 0;
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy) return nullptr;
    if (length) memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A library part from what the last read left in the document and the globals; null
// when the path does not fit the part's name or memory runs out.
PartRecord* PartFromDocument(const wchar_t* path)
{
    const std::string name = Utf8FromWide(path);
    const size_t nameLength = name.size();
    // The limit counts UTF-8 bytes, terminator included, not characters: the native extension's
    // three letters alone take 6 bytes.
    if (nameLength >= sizeof(PartRecord::name)) return nullptr;

    PartRecord* part = PartCreate();
    if (!part) return nullptr;
    bool ok = true;
    if (g_variableCount > 0 && g_variables) {
        part->values = static_cast<double*>(malloc(sizeof(double) * g_variableCount));
        if (part->values) {
            memcpy(part->values, g_variables, sizeof(double) * g_variableCount);
            // The count is set only once the values are in place, so it never promises numbers
            // that were not copied.
            part->valueCount = g_variableCount;
        } else {
            ok = false;
        }
    }
    part->script = CopyText(g_document && g_document->scriptText ? g_document->scriptText : "");
    part->thumbnail = static_cast<uint8_t*>(malloc(PROJECT_THUMBNAIL_SIZE));
    if (!part->script || !part->thumbnail) ok = false;
    // Failures are gathered up to here so that one call frees a half-filled part, whichever
    // allocation failed.
    if (!ok) {
        PartDestroy(&part);
        return nullptr;
    }
    memcpy(part->thumbnail, g_thumbnail, PROJECT_THUMBNAIL_SIZE);
    memcpy(part->name, name.c_str(), nameLength + 1);
    return part;
}

void FreePath(void** slot) { FreeAndNull(slot); }

// Orders by character code, whatever the locale.
int32_t ComparePath(const void* a, const void* b)
{
    return wcscmp(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));
}

}  // namespace

// The cast gives null both for no application at all and for one of another class.
qoApplication* CurrentApplication() { return dynamic_cast<qoApplication*>(wxApp::GetInstance()); }

qoDesk* CurrentDesk()
{
    qoApplication* app = CurrentApplication();
    return app ? app->GetDesk() : nullptr;
}

void qoApplication::SetDesk(qoDesk* desk)
{
    // The old window is unbound first, so that its later destruction no longer calls this handler.
    if (m_desk) m_desk->Unbind(wxEVT_DESTROY, &qoApplication::OnDeskDestroyed, this);
    m_desk = desk;
    if (m_desk) m_desk->Bind(wxEVT_DESTROY, &qoApplication::OnDeskDestroyed, this);
}

// The services must not reach a main window that is going away.
void qoApplication::OnDeskDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events travel up from child windows too; only the main window's own may clear the
    // pointer.
    if (event.GetEventObject() == m_desk) m_desk = nullptr;
}

wxString qoApplication::GetMessage(int index) { return MessageText(index); }

wxString qoApplication::StartupFolder() { return ProgramFolder(); }

void qoApplication::SetStartupFolder(const wxString& folder) { SetProgramFolder(folder); }

void ScanPartsFolder(List* paths)
{
    if (!paths) return;
    wxString folder = BesideExecutable(qoApplication::GetMessage(385));
    // With an empty folder name the path would be the start-up folder itself, and a start-up
    // project lying there would be taken for a part.
    if (qoApplication::GetMessage(385).empty() || !wxDir::Exists(folder)) return;
    wxArrayString files;
    // Without wxDIR_DIRS the search does not descend into subfolders.
    wxDir::GetAllFiles(folder, &files, wxString(L"*.") + kNativeExtension, wxDIR_FILES);
    for (const wxString& file : files) {
        wxWCharBuffer wide = file.wc_str();
        size_t length = wcslen(wide.data());
        wchar_t* copy = static_cast<wchar_t*>(malloc(sizeof(wchar_t) * (length + 1)));
        // A path that finds no memory is left out; the others are still listed.
        if (!copy) continue;
        wmemcpy(copy, wide.data(), length + 1);
        ListAppend(paths, copy);
    }
}

void qoApplication::LoadPartsLibrary()
{
    List* paths = ListCreate(ComparePath, FreePath);
    if (!paths) return;
    ScanPartsFolder(paths);
    for (const wchar_t* path : ListItems<const wchar_t>(paths)) {
        // Any result but 1 counts as a failed read: the file is skipped and the loop goes on.
        if (g_ports.projectFileReader(path, 0) != 1) continue;
        PartRecord* part = PartFromDocument(path);
        if (!part) continue;
        if (g_parts) {
            ListAppend(g_parts, part);
        } else {
            // With no library to take the part, it is still owned here and must be freed.
            PartDestroy(&part);
        }
    }
    ListDestroy(&paths);
    // The part tool places the part at this position; the first part is the one that exists
    // whenever the library is not empty.
    g_currentPart = 0;
}

void qoApplication::ReadStartupProject()
{
    // The native name wins when both files exist; the Latin one is tried only in its absence.
    wxString path = BesideExecutable(kStartupNative);
    if (!wxFileExists(path)) {
        path = BesideExecutable(kStartupLatin);
        if (!wxFileExists(path)) return;
    }
    g_ports.projectFileReader(path.wc_str(), 0);
    // The project stays loaded in this case; only the evaluation of its script is left out.
    if (IsKeyDown(0)) return;
    if (g_document && g_document->scriptText) EvaluateScript(g_document->scriptText, 0);
}

bool qoApplication::OnInit()
{
    // Numbers are printed and read in the "C" form whatever the desktop's locale.
    setlocale(LC_NUMERIC, "C");
    MemoryKeepFreed();
    InstallInterfaceServices();
    PrepareToolkit();
    ScriptInstallServices();
    InstallPorts();
    DocumentCreate(0);
    // Before anything is read: the document's journal owns its transactions from here on.
    JournalInstall();
    LoadPartsLibrary();
    ReadStartupProject();

    qoDesk* desk = new qoDesk();
    // Until this call CurrentDesk() gives null, also to whatever the window's constructor calls.
    SetDesk(desk);
    desk->Show(false);
    desk->Iconize(true);
    SetTopWindow(desk);
    SetExitOnFrameDelete(true);

    wxBitmap picture;
    wxString splashPath = BesideExecutable(kSplashFile);
    if (wxFileExists(splashPath)) picture.LoadFile(splashPath, wxBITMAP_TYPE_PNG);
    // A missing picture does not stop start-up: the page is then built with an empty bitmap.
    new qoSplashPage(nullptr, wxID_ANY, picture);
    // Handles the events already waiting, before the main loop starts.
    Yield(false);
    return true;
}

// The toolkit calls this after the event loop, and only when OnInit returned true.
int qoApplication::OnExit()
{
    DocumentDestroy();
    ServicesReset();
    return 0;
}
