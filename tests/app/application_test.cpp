#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/ffile.h>
#include <wx/statusbr.h>

#include "mainwindow/builtin_images.h"
#include "app/forwarders.h"
#include "app/splash_page.h"
#include "app/status_services.h"
#include "app/view_refresh.h"
#include "app_test_support.h"
#include "../mainwindow/window_language.h"
#include "model/messages.h"
#include "base/services.h"
#include "tests/gui_support/screen.h"
#include "model/floor.h"
#include "model/wall.h"
#include "tools/interface_seams.h"
#include "tools/journal.h"
#include "tools/tool_dispatcher.h"
#include "widgets/ports.h"

namespace {

// What the fake reader saw and what the start-up did with it.
struct StartupRecord {
    std::vector<wxString> reads;
    std::vector<std::string> scripts;
    int projectScriptRuns = 0;
};
StartupRecord* s_record = nullptr;
// Ctrl as the start-up sees it while the tests' reader has the key held.
bool s_ctrlHeld = false;
int32_t CtrlOnly(int32_t which) { return which == 0 && s_ctrlHeld ? 1 : 0; }

void RecordScript(const char* text, int32_t) { s_record->scripts.push_back(text ? text : ""); }
void RecordProjectScript() { ++s_record->projectScriptRuns; }

// Reads the tests' "project files": text files whose content is the project script. A
// file that starts with "bad" is not a project; "(english)" stores the English
// interface. Like the real reader it talks to the services while it reads, before the
// main window exists.
int32_t FakeProjectRead(const wchar_t* path, int32_t)
{
    s_record->reads.push_back(path);
    Vec4 p{1, 2, 3, 1};
    ShowPrompt(17, "");
    ShowPointerReadout(&p);
    ShowProgress(50);
    UpdateViews(0xF, 6);
    RefreshActiveView();
    UpdateParameterPage();
    wxString content;
    wxFFile file(path, "rb");
    if (!file.IsOpened() || !file.ReadAll(&content, wxConvUTF8) || content.StartsWith("bad")) {
        ShowProgress(0);
        return 0;
    }
    std::string script = content.utf8_string();
    if (g_document && g_document->scriptText) {
        size_t n = std::min<size_t>(script.size(), 200);
        memcpy(g_document->scriptText, script.data(), n);
        g_document->scriptText[n] = '\0';
    }
    memset(g_thumbnail, script.empty() ? 0 : script[1], PROJECT_THUMBNAIL_SIZE);
    if (script == "(english)") g_language = 2;
    g_services.EvaluateScript = RecordScript;
    g_services.RunProjectScript = RecordProjectScript;
    // The key is held on a keyboard of the test's own: the X server is shared by tests
    // that run at the same time.
    if (s_ctrlHeld) g_services.IsKeyDown = CtrlOnly;
    ShowProgress(0);
    return 1;
}

const wxString kParts = L"\u062C\u0632\u0621";           // the parts folder, message 385 in Arabic
const wxString kNative = L".\u0638\u063A\u062E";         // the native project extension

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_record = &record_;
        savedLanguage_ = g_language;
        savedViewMode_ = g_viewMode;
        g_language = 1;
        g_viewMode = VIEW_MODE_INITIAL;
        qoSplashPage::SetTimeout(30);
        qoApplication::SetStartupFolder(folder_.Path());
        g_ports.projectFileReader = FakeProjectRead;
    }
    void TearDown() override
    {
        CloseApplication();
        wxTheApp->argc = 1;
        qoApplication::SetStartupFolder(wxString());
        qoSplashPage::SetTimeout(1000);
        g_ports.projectFileReader = ProjectFileRead;
        g_language = savedLanguage_;
        g_viewMode = savedViewMode_;
        s_record = nullptr;
        s_ctrlHeld = false;
    }

    void Start() { CurrentApplication()->qoApplication::OnInit(); }

    // Starts with a project in `project`'s language named on the command line, an English
    // start-up project beside the program when `startup` is 2 (none otherwise), and waits
    // until the project is open.
    void StartWithProjectOf(int32_t startup, int32_t project);

    // Runs the event loop until the splash has closed and shown the main window, and
    // the display shows it laid out.
    qoDesk* WaitForFirstShow()
    {
        EXPECT_TRUE(RunEventsUntil([this] { return CurrentDesk() && CurrentDesk()->IsShown() && !Splash(); }));
        EXPECT_TRUE(RunEventsUntilSettled());
        return CurrentDesk();
    }

    // Closes a splash held open by SetTimeout(kUntilClosed), as its timer would.
    void CloseSplash()
    {
        qoSplashPage* splash = Splash();
        ASSERT_NE(splash, nullptr);
        splash->Close(true);
    }

    void CloseApplication()
    {
        if (qoDesk* desk = CurrentDesk()) {
            desk->Close(true);
            RunEventsUntil([] { return CurrentDesk() == nullptr; }, 2000);
        }
        RunEventsUntilSettled();
        CurrentApplication()->qoApplication::OnExit();
    }

    void SetCommandLine(const wxString& argument)
    {
        commandLine_ = argument.utf8_string();
        static char program[] = "okf";
        char* argv[] = {program, commandLine_.data(), nullptr};
        wxTheApp->argv.Init(2, argv);
        wxTheApp->argc = 2;
    }

    qoSplashPage* Splash() const
    {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* splash = dynamic_cast<qoSplashPage*>(window)) return splash;
        }
        return nullptr;
    }

    ScratchFolder folder_;
    TestDocument document_;
    StartupRecord record_;

private:
    int32_t savedLanguage_ = 1;
    uint32_t savedViewMode_ = VIEW_MODE_INITIAL;
    std::string commandLine_;
};

// Pictures of the screen: alone on the display (see CMakeLists.txt).
class ScreenshotStartup : public StartupTest {};

bool SameImage(const wxBitmap& a, const wxBitmap& b)
{
    wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           memcmp(x.GetData(), y.GetData(), size_t(x.GetWidth()) * x.GetHeight() * 3) == 0;
}

}  // namespace

TEST_F(StartupTest, EmptyFolderStartsTheArabicMainWindowWithItsPanesAndPromptLine)
{
    qoSplashPage::SetTimeout(qoSplashPage::kUntilClosed);  // to see the state behind the splash
    Start();
    qoDesk* desk = CurrentDesk();
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(desk->IsShown());  // minimised behind the splash
    EXPECT_TRUE(record_.reads.empty());
    qoSplashPage* splash = Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(SameImage(splash->GetSplashWindow()->GetBitmap(), SplashPicture(SPLASH_ARABIC)));
    // Held open, the splash outlasts every event: only its closing shows the window.
    EXPECT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(Splash(), splash);
    EXPECT_FALSE(desk->IsShown());
    CloseSplash();

    ASSERT_EQ(WaitForFirstShow(), desk);
    EXPECT_EQ(Splash(), nullptr);
    EXPECT_EQ(desk->GetTitle(), qoApplication::GetMessage(0));
    EXPECT_EQ(desk->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_EQ(desk->GetFloorCanvas()->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(desk->GetAuiManager().GetAllPanes().size(), 10u);
    for (const char* name : {"Floor canvas", "Elevation canvas", "Model canvas", "Analysis canvas", "Browser pane",
                             "Parameter pane", "Prompt pane"}) {
        wxAuiPaneInfo& pane = desk->GetAuiManager().GetPane(name);
        ASSERT_TRUE(pane.IsOk()) << name;
        EXPECT_TRUE(pane.IsShown()) << name;
        EXPECT_TRUE(pane.window->IsShown()) << name;
    }
    // In the Arabic interface the right-hand dock is laid out on the left.
    EXPECT_LT(desk->GetBrowserPage()->GetScreenPosition().x, desk->GetFloorCanvas()->GetScreenPosition().x);

    wxStatusBar* bar = desk->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFieldsCount(), 5);
    ShowPrompt(17, "x");
    EXPECT_EQ(bar->GetStatusText(1), qoApplication::GetMessage(17) + " x");

    desk->Close(true);
    EXPECT_TRUE(RunEventsUntil([] { return CurrentDesk() == nullptr; }, 2000));
    ShowPrompt(17, "after the end");  // harmless once the main window is gone
    ShowProgress(10);
}

// Screenshots of the started program in Arabic (the first build's language) and in
// English (named by a Latin start-up project), for whoever reads the test output.
TEST_F(ScreenshotStartup, ArabicAndEnglishMainWindow)
{
    const struct {
        const char* startupProject;
        const char* name;
    } cases[] = {{nullptr, "startup_arabic"}, {"(english)", "startup_english"}};
    for (const auto& c : cases) {
        if (c.startupProject) folder_.Write("_.okf", c.startupProject);
        Start();
        qoDesk* desk = WaitForFirstShow();
        ASSERT_NE(desk, nullptr);
        const wxString shot = SaveScreenshot(desk, c.name);
        EXPECT_TRUE(wxFileExists(shot));
        RecordProperty(c.name, shot.utf8_string());
        CloseApplication();
    }
}

TEST_F(StartupTest, PartsLibraryAndStartupProjectAreReadBeforeTheMainWindow)
{
    folder_.Write(kParts + "/a" + kNative, "(a)");
    folder_.Write(kParts + "/b" + kNative, "bad signature");
    folder_.Write(kParts + "/c" + kNative, "(c)");
    folder_.Write(kParts + "/d.okf", "(d)");
    folder_.Write(kParts + "/sub/e" + kNative, "(e)");
    folder_.Write("Part/f" + kNative, "(f)");
    folder_.Write("_" + kNative, "(startup)");
    folder_.Write("_.okf", "(latin)");
    Start();

    ASSERT_EQ(record_.reads.size(), 4u);
    std::set<wxString> partReads(record_.reads.begin(), record_.reads.begin() + 3);
    wxString partsFolder = folder_.File(kParts);
    EXPECT_EQ(partReads, (std::set<wxString>{partsFolder + "/a" + kNative, partsFolder + "/b" + kNative,
                                             partsFolder + "/c" + kNative}));
    EXPECT_EQ(record_.reads[3], folder_.File("_" + kNative));  // only the first of the two names
    EXPECT_EQ(record_.scripts, (std::vector<std::string>{"(startup)"}));

    ASSERT_NE(g_parts, nullptr);
    ASSERT_EQ(g_parts->count, 2u);
    std::set<std::string> names;
    for (PartRecord* part : ListItems<PartRecord>(g_parts)) {
        names.insert(part->name);
        wxString file = wxFileName(wxString::FromUTF8(part->name)).GetName();
        std::string letter = file.utf8_string();
        EXPECT_EQ(std::string(part->script), "(" + letter + ")");
        ASSERT_NE(part->thumbnail, nullptr);
        EXPECT_EQ(part->thumbnail[PROJECT_THUMBNAIL_SIZE - 1], letter[0]);
    }
    EXPECT_EQ(names, (std::set<std::string>{(partsFolder + "/a" + kNative).utf8_string(),
                                            (partsFolder + "/c" + kNative).utf8_string()}));
    EXPECT_EQ(g_currentPart, 0);
    WaitForFirstShow();
}

TEST_F(StartupTest, PartFileWhosePathDoesNotFitAPartNameIsSkipped)
{
    // The part's name holds 255 bytes of path: a deeper folder leaves no room.
    wxString deep = wxString('d', 120) + "/" + wxString('e', 120);
    folder_.Write(deep + "/" + kParts + "/a" + kNative, "(a)");
    qoApplication::SetStartupFolder(folder_.File(deep));
    Start();
    EXPECT_EQ(record_.reads.size(), 1u);
    EXPECT_EQ(g_parts->count, 0u);
    WaitForFirstShow();
}

TEST_F(StartupTest, LatinStartupProjectNamesTheLanguageOfTheFirstBuild)
{
    qoSplashPage::SetTimeout(qoSplashPage::kUntilClosed);
    folder_.Write("_.okf", "(english)");
    Start();
    EXPECT_EQ(record_.reads, (std::vector<wxString>{folder_.File("_.okf")}));
    ASSERT_NE(Splash(), nullptr);
    EXPECT_TRUE(SameImage(Splash()->GetSplashWindow()->GetBitmap(), SplashPicture(SPLASH_LATIN)));
    CloseSplash();
    qoDesk* desk = WaitForFirstShow();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(desk->GetStatusBar()->GetStatusText(1), "Welcome to Oskel");
}

TEST_F(StartupTest, SplashPictureFileReplacesTheBuiltInOne)
{
    qoSplashPage::SetTimeout(qoSplashPage::kUntilClosed);
    wxBitmap picture(64, 48, 24);
    ASSERT_TRUE(picture.SaveFile(folder_.File("_.png"), wxBITMAP_TYPE_PNG));
    Start();
    ASSERT_NE(Splash(), nullptr);
    EXPECT_EQ(Splash()->GetSplashWindow()->GetBitmap().GetSize(), wxSize(64, 48));
    CloseSplash();
    WaitForFirstShow();
}

TEST_F(StartupTest, CtrlHeldReadsTheStartupProjectButSkipsItsScript)
{
    folder_.Write(kParts + "/a" + kNative, "(a)");
    folder_.Write("_" + kNative, "(startup)");
    s_ctrlHeld = true;
    Start();
    s_ctrlHeld = false;
    EXPECT_EQ(record_.reads.size(), 2u);
    EXPECT_TRUE(record_.scripts.empty());
    EXPECT_EQ(g_parts->count, 1u);
    WaitForFirstShow();
}

TEST_F(StartupTest, ProjectNamedOnTheCommandLineIsOpenedAfterTheSplash)
{
    qoSplashPage::SetTimeout(qoSplashPage::kUntilClosed);
    folder_.Write("My house.okf", "(house)");
    SetCommandLine("\"" + folder_.File("My \"house.okf") + "\"");
    Start();
    EXPECT_TRUE(record_.reads.empty());
    CloseSplash();
    qoDesk* desk = WaitForFirstShow();
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(RunEventsUntil([this] { return !record_.reads.empty(); }, 30000));
    EXPECT_EQ(record_.reads, (std::vector<wxString>{folder_.File("My house.okf")}));
    EXPECT_EQ(desk->GetTitle(), qoApplication::GetMessage(0) + "My house");
    EXPECT_EQ(record_.projectScriptRuns, 1);
}

TEST_F(StartupTest, CommandLineFileThatCannotBeReadLeavesTheWindowAsBuilt)
{
    folder_.Write("broken.okf", "bad signature");
    SetCommandLine(folder_.File("broken.okf"));
    Start();
    qoDesk* desk = WaitForFirstShow();
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(RunEventsUntil([this] { return !record_.reads.empty(); }, 30000));
    EXPECT_EQ(record_.reads.size(), 1u);
    EXPECT_EQ(desk->GetTitle(), qoApplication::GetMessage(0));
    EXPECT_EQ(desk->GetStatusBar()->GetStatusText(1), qoApplication::GetMessage(17) + " ");
}

TEST_F(StartupTest, ClosingTheMainWindowDuringTheSplashIsSafe)
{
    qoSplashPage::SetTimeout(qoSplashPage::kUntilClosed);
    Start();
    CurrentDesk()->Close(true);
    EXPECT_TRUE(RunEventsUntil([] { return CurrentDesk() == nullptr; }, 2000));
    CloseSplash();
    EXPECT_TRUE(RunEventsUntil([this] { return Splash() == nullptr; }, 2000));
}

TEST_F(StartupTest, SavedProjectOnTheCommandLineIsReadByTheProjectReader)
{
    // A project saved by the program itself, read back by the real reader.
    wxString path = folder_.File("Garden shed.okf");
    DocumentState* test = g_document;
    DocumentCreate(0);
    ASSERT_NE(g_document, nullptr);
    strcpy(g_document->scriptText, "(define shed 1)");
    ASSERT_EQ(ProjectFileWrite(path.wc_str()), 1);
    DocumentDestroy();
    g_document = test;

    g_ports.projectFileReader = ProjectFileRead;
    SetCommandLine(path);
    Start();
    qoDesk* desk = WaitForFirstShow();
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(RunEventsUntil([desk] { return desk->GetTitle() != qoApplication::GetMessage(0); }, 30000));
    EXPECT_EQ(desk->GetTitle(), qoApplication::GetMessage(0) + "Garden shed");
    EXPECT_EQ(wxString(g_document->documentPath), path);
    EXPECT_STREQ(g_document->scriptText, "(define shed 1)");
}

namespace {

// Saves an empty project of the program's own, in `language`, as `path`.
void SaveProjectIn(const wxString& path, int32_t language)
{
    DocumentState* test = g_document;
    const int32_t saved = g_language;
    DocumentCreate(0);
    ASSERT_NE(g_document, nullptr);
    g_language = language;
    ASSERT_EQ(ProjectFileWrite(path.wc_str()), 1);
    DocumentDestroy();
    g_document = test;
    g_language = saved;
}

// A start whose command line names a project of the other language than the start-up
// one: Arabic (no start-up project) opening an English project, English (a Latin
// start-up project) opening an Arabic one.
struct LanguageStart {
    const char* how;
    int32_t startup;
    int32_t project;
    const char* shot;
};
const LanguageStart kLanguageStarts[] = {
    {"English project, Arabic start", 1, 2, "command_line_english_in_arabic_start"},
    {"Arabic project, English start", 2, 1, "command_line_arabic_in_english_start"},
};

}  // namespace

void StartupTest::StartWithProjectOf(int32_t startup, int32_t project)
{
    if (startup == 2) SaveProjectIn(folder_.File("_.okf"), 2);
    const wxString path = folder_.File("Other language.okf");
    SaveProjectIn(path, project);
    SetCommandLine(path);
    Start();
    qoDesk* desk = WaitForFirstShow();
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(RunEventsUntil([desk] { return desk->GetTitle().EndsWith("Other language"); }, 30000));
    EXPECT_TRUE(RunEventsUntilSettled());
}

// The whole window takes the language of the project named on the command line, whatever
// the start-up project's: menus, tools pane, pane captions, browser and title.
TEST_F(StartupTest, CommandLineProjectOfAnotherLanguageTurnsTheWholeWindowIntoIt)
{
    g_ports.projectFileReader = ProjectFileRead;
    for (const LanguageStart& c : kLanguageStarts) {
        SCOPED_TRACE(c.how);
        ASSERT_NO_FATAL_FAILURE(StartWithProjectOf(c.startup, c.project));
        qoDesk* desk = CurrentDesk();
        EXPECT_EQ(g_language, c.project);
        EXPECT_EQ(PartsNotIn(desk, c.project), std::vector<std::string>{});
        CloseApplication();
        wxRemoveFile(folder_.File("_.okf"));
    }
}

// The same starts as the user sees them, in English and in Arabic.
TEST_F(ScreenshotStartup, CommandLineProjectOfAnotherLanguage)
{
    g_ports.projectFileReader = ProjectFileRead;
    for (const LanguageStart& c : kLanguageStarts) {
        SCOPED_TRACE(c.how);
        ASSERT_NO_FATAL_FAILURE(StartWithProjectOf(c.startup, c.project));
        EXPECT_FALSE(SaveScreenshot(CurrentDesk(), c.shot).empty());
        CloseApplication();
        wxRemoveFile(folder_.File("_.okf"));
    }
}

namespace {

// GTK's drawing library reports a negative repaint rectangle on the error stream, not
// through the toolkit's or GLib's log.
class StderrCapture {
public:
    StderrCapture() : file_(tmpfile())
    {
        fflush(stderr);
        saved_ = dup(2);
        if (file_) dup2(fileno(file_), 2);
    }
    ~StderrCapture()
    {
        Release();
        if (file_) fclose(file_);
    }
    // Puts the error stream back and returns what was written to it meanwhile.
    std::string Release()
    {
        if (saved_ < 0) return text_;
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        if (!file_) return text_;
        rewind(file_);
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
        fwrite(text_.data(), 1, text_.size(), stderr);  // still shown in the test's output
        return text_;
    }

private:
    FILE* file_;
    int saved_ = -1;
    std::string text_;
};

}  // namespace

TEST_F(StartupTest, UnreadableCommandLineProjectWritesItsPromptIntoTheLaidOutStatusBar)
{
    // What the prompt line looked like when the reader wrote its message.
    static wxRect s_field;
    static int s_reads;
    s_field = wxRect();
    s_reads = 0;
    g_ports.projectFileReader = [](const wchar_t*, int32_t) -> int32_t {
        ++s_reads;
        if (qoDesk* desk = CurrentDesk()) desk->GetStatusBar()->GetFieldRect(1, s_field);
        ShowPrompt(17, "");
        return 0;
    };
    SetCommandLine(folder_.File("missing.okf"));
    StderrCapture errors;
    Start();
    ASSERT_TRUE(RunEventsUntil([] { return s_reads > 0; }, 30000));
    std::string written = errors.Release();
    EXPECT_EQ(s_reads, 1);
    EXPECT_GT(s_field.width, 0);
    EXPECT_GT(s_field.height, 0);
    EXPECT_EQ(CurrentDesk()->GetStatusBar()->GetStatusText(1), qoApplication::GetMessage(17) + " ");
    EXPECT_EQ(written.find("Invalid rectangle"), std::string::npos) << written;
}

TEST_F(StartupTest, ScriptUndoAndRedoReachTheJournalAndToolsReachTheInterface)
{
    // An unreadable project on the command line leaves the start-up document in place and
    // shows when the start-up has gone all the way through.
    folder_.Write("broken.okf", "bad signature");
    SetCommandLine(folder_.File("broken.okf"));
    Start();
    ASSERT_NE(WaitForFirstShow(), nullptr);
    ASSERT_TRUE(RunEventsUntil([this] { return !record_.reads.empty(); }, 30000));

    WallRecord* wall = WallCopy(g_document->wallTemplate);
    ASSERT_NE(wall, nullptr);
    List* walls = wall->floor->walls;
    Transaction* t = TransactionCreate();
    t->type = 31;
    ListAppend(t->objects, wall);
    JournalPush(t);
    ApplyTransaction();
    ASSERT_NE(ListIndexOf(walls, wall), -1);
    EXPECT_EQ(JournalLastApplied(), t);

    const struct {
        const wchar_t* script;
        bool inModel;
    } steps[] = {{L"(\u0625\u0644\u063A\u0627\u0621)", false},   // undo
                 {L"(\u0625\u0639\u0627\u062F\u0629)", true},    // redo
                 {L"(\u0625\u0644\u063A\u0627\u0621)", false}};
    for (const auto& step : steps) {
        EvaluateScript(wxString(step.script).utf8_str().data(), 0);
        EXPECT_EQ(ListIndexOf(walls, wall) != -1, step.inModel) << wxString(step.script).utf8_string();
        EXPECT_EQ(JournalLastApplied(), step.inModel ? t : nullptr);
    }
    // The tools reach the server, the browser and the active view through the application.
    EXPECT_EQ(g_toolPorts.sendRemoteCommand, &SendRemoteCommand);
    EXPECT_EQ(g_toolPorts.refreshBrowserBranches, &RefreshBrowserBranches);
    EXPECT_EQ(g_toolPorts.refreshActiveView, &RefreshActiveView);
}
