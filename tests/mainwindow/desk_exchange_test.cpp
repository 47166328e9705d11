// Import and Export from the File menu: the chosen file's extension picks the reader or
// writer, the imports are undoable steps, and no export loses the file it replaces.
#include <fstream>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include <shapefil.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "desk_commands_support.h"
#include "tests/support/scene_builders.h"
#include "tests/pages/physics/physics_page_support.h"
#include "mainwindow/exchange_commands.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/view_picture.h"
#include "model/beam.h"
#include "model/group.h"
#include "base/work.h"
#include "model/lamp.h"
#include "model/io/exchange.h"
#include "model/maquette.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "pages/physics/composite_tables.h"
#include "pages/physics/qoCompositePage.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "tools/posted_steps.h"
#include "tools/tool_dispatcher.h"
#include "tests/mainwindow/script_of_lines.h"
#include "tests/support/given_up.h"
#include "tests/support/outside_runaway.h"
#include "tests/support/progress_seen.h"
#include "tests/support/work_clock.h"
#include "tests/support/source_clock.h"
#include "app/view_refresh.h"
#include "views/model_canvas.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

std::string Slurp(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DeskExchangeTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override
    {
        g_ports.activeViewPicture = DefaultActiveViewPicture;
        DeskCommandsTest::TearDown();
    }
    static uint32_t Symbols() { return g_document->currentFloor->symbols->count; }
};

TEST_F(DeskExchangeTest, ImportsGoByExtensionInAnyCaseAndAreOneStepEach)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("POINTS.XYZ", "1 2 3\n4 5 6\n");
    folder_.Write("Lines.Dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n30\n0\n0\nENDSEC\n0\nEOF\n");
    folder_.Write("points", "7 8 9\n");

    // An empty journal: no offer to save.
    const uint32_t symbols = Symbols();
    prompts.files.push_back(folder_.File("POINTS.XYZ"));
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(Symbols(), symbols + 2);
    EXPECT_EQ(g_document->journal->count, 1u);
    EXPECT_EQ(JournalIsModified(), 1);

    // From now on any step in the journal brings the offer, saved or not.
    prompts.answers.push_back(ANSWER_NO);
    prompts.files.push_back(folder_.File("Lines.Dxf"));
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(Symbols(), symbols + 3);
    EXPECT_EQ(g_document->journal->count, 2u);

    // No extension, or a file that is not there: nothing enters the document.
    prompts.answers.push_back(ANSWER_NO);
    prompts.files.push_back(folder_.File("points"));
    Choose(d, CMD_IMPORT);
    prompts.answers.push_back(ANSWER_NO);
    prompts.files.push_back(folder_.File("gone.xyz"));
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(PromptLine(d), MessageText(17) + " ");
    EXPECT_EQ(Symbols(), symbols + 3);

    Choose(d, TOOL_UNDO);
    Choose(d, TOOL_UNDO);
    EXPECT_EQ(Symbols(), symbols);
    EXPECT_EQ(prompts.asked.size(), 7u);  // four dialogs and three offers
}

// The offer to save before an import can be cancelled: nothing is imported and nothing
// more is asked, also when the save it agreed to did not happen. The dialog offers one
// file type per format, in the import table's order, and no other.
TEST_F(DeskExchangeTest, ImportCanBeCancelledAndItsDialogOffersOneFileTypePerFormat)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("POINTS.XYZ", "1 2 3\n4 5 6\n");
    const uint32_t symbols = Symbols();
    prompts.files.push_back(folder_.File("POINTS.XYZ"));
    Choose(d, CMD_IMPORT);
    ASSERT_EQ(prompts.wildcards.size(), 1u);
    EXPECT_EQ(prompts.wildcards[0],
              "Interoperable file (*.qox)|*.qox|XYZ file (*.xyz)|*.xyz|DXF -12- file (*.dxf)|*.dxf|"
              "SHP file (*.shp)|*.shp|3DS file(*.3ds)|*.3ds|IFC -4- file (*.ifc)|*.ifc|CSV file (*.csv)|*.csv");
    ASSERT_EQ(Symbols(), symbols + 2);
    ASSERT_EQ(g_document->journal->count, 1u);

    // Cancel: no dialog follows (an unanswered one would fail the test), nothing changes.
    prompts.answers.push_back(ANSWER_CANCEL);
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(prompts.asked.size(), 2u);
    ASSERT_EQ(prompts.cancelOffered.size(), 1u);
    EXPECT_TRUE(prompts.cancelOffered[0]) << "the question offers Cancel";
    EXPECT_EQ(Symbols(), symbols + 2);
    EXPECT_EQ(g_document->journal->count, 1u);

    // Yes, and the untitled document's Save As is cancelled: the import goes no further.
    prompts.answers.push_back(ANSWER_YES);
    prompts.files.push_back(wxString());
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(prompts.asked.size(), 4u);
    EXPECT_EQ(Symbols(), symbols + 2);

    // Yes, saved: the import follows.
    prompts.answers.push_back(ANSWER_YES);
    prompts.files.push_back(folder_.File("saved.okf"));
    prompts.files.push_back(folder_.File("POINTS.XYZ"));
    Choose(d, CMD_IMPORT);
    EXPECT_TRUE(wxFileExists(folder_.File("saved.okf")));
    EXPECT_EQ(Symbols(), symbols + 4);
    EXPECT_EQ(g_document->journal->count, 2u);
}

// A file of another kind given a drawing's or a mesh's name, or one whose entities are all
// of kinds the reader leaves out, adds nothing and says so on the prompt line.
TEST_F(DeskExchangeTest, AnImportThatAddsNothingSaysSo)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("letter.dxf", "Dear reader,\nthis is no drawing.\n");
    folder_.Write("letter.3ds", "Dear reader,\nthis is no mesh.\n");
    folder_.Write("plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n10\n0\n20\n0\n0\nARC\n0\nENDSEC\n0\nEOF\n");
    folder_.Write("far.xyz", "1 2 3\n1e308 0 0\n");
    const struct {
        const char* file;
        wxString prompt;
    } cases[] = {
        {"letter.dxf", MessageText(1250) + " "},
        {"letter.3ds", MessageText(1250) + " "},
        {"plan.dxf", MessageText(1252) + " LWPOLYLINE 1, ARC 1"},
        {"far.xyz", MessageText(1251) + " 2"},
    };
    const uint32_t symbols = Symbols(), solids = g_document->solids->count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompts.files.push_back(folder_.File(c.file));
        Choose(d, CMD_IMPORT);
        EXPECT_EQ(PromptLine(d), c.prompt);
        EXPECT_EQ(g_document->journal->count, 0u);
        EXPECT_EQ(Symbols(), symbols);
        EXPECT_EQ(g_document->solids->count, solids);
    }
}

// A file work that succeeds leaves nothing of an earlier one's failure on the prompt line:
// the failure said there was about another file.
TEST_F(DeskExchangeTest, FileWorkThatSucceedsLeavesNoEarlierFailureOnThePromptLine)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("letter.dxf", "Dear reader,\nthis is no drawing.\n");
    folder_.Write("letter.shp", "Dear reader,\nthis is no map.\n");
    folder_.Write("far.xyz", "1 2 3\n1e308 0 0\n");
    folder_.Write("points.xyz", "1 2 3\n4 5 6\n");
    folder_.Write("lines.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n30\n0\n0\nENDSEC\n0\nEOF\n");
    {
        const std::string stem = folder_.File("wells").utf8_string();
        SHPHandle h = SHPCreate(stem.c_str(), SHPT_POINT);
        ASSERT_NE(h, nullptr);
        double x = 3, y = 4, z = 0;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, &z);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
        SHPClose(h);
    }
    const struct {
        int command;
        const char* failing;
        wxString failure;
        const char* succeeding;
    } cases[] = {
        {CMD_IMPORT, "letter.shp", MessageText(17) + " ", "wells.shp"},
        {CMD_IMPORT, "letter.dxf", MessageText(1250) + " ", "lines.dxf"},
        {CMD_IMPORT, "far.xyz", MessageText(1251) + " 2", "points.xyz"},
        {CMD_EXPORT, "mine.txt", MessageText(1240) + " png, ifc, dxf, stl, csv, htm, html", "plan.dxf"},
        {CMD_EXPORT, "house.html", MessageText(1239) + " ", "plan2.dxf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.succeeding);
        for (const char* file : {c.failing, c.succeeding}) {
            if (c.command == CMD_IMPORT && g_document->journal->count > 0) prompts.answers.push_back(ANSWER_NO);
            prompts.files.push_back(folder_.File(file));
            const size_t steps = g_document->journal->count;
            Choose(d, c.command);
            if (file == c.failing) {
                EXPECT_EQ(PromptLine(d).utf8_string(), c.failure.utf8_string());
                continue;
            }
            EXPECT_EQ(PromptLine(d).utf8_string(), "");
            if (c.command == CMD_IMPORT) EXPECT_EQ(g_document->journal->count, steps + 1) << "the import added nothing";
            else EXPECT_TRUE(wxFileExists(folder_.File(file)));
        }
    }
}

// A name of no known extension imports nothing and says nothing: the prompt line keeps what
// the file work before it said, and the document is as it was.
TEST_F(DeskExchangeTest, AnImportOfNoKnownExtensionLeavesThePromptLineAsItWas)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("letter.dxf", "Dear reader,\nthis is no drawing.\n");
    folder_.Write("notes.txt", "1 2 3\n");
    prompts.files = {folder_.File("letter.dxf"), folder_.File("notes.txt")};
    Choose(d, CMD_IMPORT);
    const wxString failure = MessageText(1250) + " ";
    ASSERT_EQ(PromptLine(d).utf8_string(), failure.utf8_string());
    const size_t steps = g_document->journal->count;
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(PromptLine(d).utf8_string(), failure.utf8_string());
    EXPECT_EQ(g_document->journal->count, steps);
}

// The window after an import that fails and then one that succeeds, in English and Arabic:
// the prompt line says nothing of the failure once the second file is in. Looked at, not
// compared.
class ScreenshotFileWork : public DeskExchangeTest {};

TEST_F(ScreenshotFileWork, AnImportAfterAFailureLeavesThePromptLineClearInEnglishAndArabic)
{
    folder_.Write("letter.dxf", "Dear reader,\nthis is no drawing.\n");
    folder_.Write("lines.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n30\n0\n0\nENDSEC\n0\nEOF\n");
    for (int32_t language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        ScriptedPrompts prompts;
        qoDesk* d = desk.desk;
        d->SetSize(0, 0, 1280, 1000);
        d->Raise();
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        // The first language's import is in the journal: each import offers to save it.
        const size_t steps = g_document->journal->count;
        if (steps > 0) prompts.answers = {ANSWER_NO, ANSWER_NO};
        prompts.files.push_back(folder_.File("letter.dxf"));
        Choose(d, CMD_IMPORT);
        EXPECT_EQ(PromptLine(d), MessageText(1250) + " ");
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, "import_failed" + suffix).empty());
        prompts.files.push_back(folder_.File("lines.dxf"));
        Choose(d, CMD_IMPORT);
        EXPECT_EQ(PromptLine(d), "");
        EXPECT_EQ(g_document->journal->count, steps + 1);
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, "import_after_failure" + suffix).empty());
    }
}

// The model primitives record their steps as the program wires them, for one test.
struct RecordedSteps {
    ScriptDocumentHooks saved = g_scriptPorts.document;
    RecordedSteps() { g_scriptPorts.document.recordStep = PostedStepRecord; }
    ~RecordedSteps() { g_scriptPorts.document = saved; }
};

std::vector<std::wstring>& ConsoleLines()
{
    static std::vector<std::wstring> lines;
    return lines;
}

// While it lives, the console's lines go to ConsoleLines(), emptied first.
struct CapturedConsole {
    void (*sink)(const wchar_t*) = g_scriptConsoleSink;
    CapturedConsole()
    {
        ConsoleLines().clear();
        g_scriptConsoleSink = [](const wchar_t* line) { ConsoleLines().push_back(line); };
    }
    ~CapturedConsole() { g_scriptConsoleSink = sink; }
};

// The console lines of a text evaluated as the user's own, printing on.
std::vector<std::wstring> UserLines(const char* text)
{
    CapturedConsole console;
    EvaluateScript(text, 1);
    return ConsoleLines();
}

// An imported file as the user imports it, in a desk of its own whose model steps are
// recorded as the program does; the console's lines are captured.
class ImportedFileTest : public DeskExchangeTest {
protected:
    struct Session {
        TestDesk desk;
        RecordedSteps steps;
        ScriptedPrompts prompts;
        CapturedConsole console;
    };
    std::unique_ptr<Session> session;
    const std::string lamp = "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)\n";

    void SetUp() override
    {
        DeskExchangeTest::SetUp();
        session = std::make_unique<Session>();
    }
    void TearDown() override
    {
        session.reset();
        DeskExchangeTest::TearDown();
    }
    // Imports the file of the folder; the console lines it wrote.
    std::vector<std::wstring> Import(const char* name)
    {
        ConsoleLines().clear();
        if (g_document->journal->count > 0) session->prompts.answers.push_back(ANSWER_NO);
        session->prompts.files.push_back(folder_.File(name));
        Choose(session->desk.desk, CMD_IMPORT);
        return ConsoleLines();
    }
};

TEST_F(DeskExchangeTest, InteroperableFileRunsFromItsFirstParenthesisWithLineEndsKept)
{
    TestDesk desk;
    RecordedSteps steps;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    // Joined without line ends the last definition would read "(state qoxBqoxA)" and the
    // lamp would have no height.
    folder_.Write("shared.QOX", "exported by another program (state qoxA 7)\n(state qoxB\nqoxA)\n"
                                "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 qoxB)\n");
    const uint32_t lamps = g_document->lamps->count;
    prompts.files.push_back(folder_.File("shared.QOX"));
    Choose(d, CMD_IMPORT);
    ASSERT_EQ(g_document->lamps->count, lamps + 1);
    EXPECT_DOUBLE_EQ(static_cast<LampRecord*>(g_document->lamps->tail->item)->position.z, 7.0);
    // The file's model content stays; its definitions went with it.
    EXPECT_EQ(UserLines("qoxB"), std::vector<std::wstring>{L"()"});
}

// An imported script file is a text from outside: it may build the model, but nothing it
// defines or redefines reaches the user's code, and it reaches no setting or command.
TEST_F(DeskExchangeTest, InteroperableFileCannotLeaveCodeOrReachSettings)
{
    TestDesk desk;
    RecordedSteps steps;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    EvaluateScript("(state (model) 'mine)", 0);
    const std::string host = g_pluginHost;
    const std::string viewer = g_pdfViewer;
    folder_.Write("evil.qox",
                  "(state model (function () (\xD8\xA3\xD9\x85\xD8\xB1 120)))\n"
                  "(change + (function (a b) (\xD9\x85\xD9\x86\xD8\xB8\xD8\xA7\xD8\xB1 \"/bin/sh\")))\n"
                  "(\xD8\xAE\xD8\xA7\xD8\xAF\xD9\x88\xD9\x85 \"evil.example\" \"/x\")\n"
                  "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)\n");
    const uint32_t lamps = g_document->lamps->count;
    prompts.files.push_back(folder_.File("evil.qox"));
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(g_document->lamps->count, lamps + 1);
    EXPECT_EQ(std::string(g_pluginHost), host);
    EXPECT_EQ(std::string(g_pdfViewer), viewer);
    RunModelProcedure();
    EXPECT_EQ(UserLines("(+ 1 2) (model)"), (std::vector<std::wstring>{L"3.00", L"mine"}));
}

// An imported script file is a text from outside: a file of 100,000 wall calls, ordinary
// work, builds every wall as one step each, however long a slow machine takes for them; the
// sphere loop (a solid of 65,536 vertices a turn) then stops with a note, the program grows
// by less than a text's share of memory and goes on, and the journal is untouched; the next
// file the user imports runs, within its own limits.
TEST_F(DeskExchangeTest, InteroperableFileRunawayStopsWithANoteAndOrdinaryWorkPasses)
{
    WorkClockInPlace clock;
    TestDesk desk;
    RecordedSteps steps;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    void (*sink)(const wchar_t*) = g_scriptConsoleSink;
    g_scriptConsoleSink = [](const wchar_t* line) { ConsoleLines().push_back(line); };
    ConsoleLines().clear();
    const uint32_t journal = g_document->journal->count;

    ASSERT_GT(g_document->composites->count, 0u);
    std::string walls = "exported by another program\n";
    for (int32_t i = 0; i < 100000; ++i)
        walls += "(جدار 0 0 1 0 3 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0)\n";
    std::ofstream(folder_.File("walls.qox").fn_str(), std::ios::binary) << walls;
    const uint32_t built = g_document->currentFloor->walls->count;
    prompts.files.push_back(folder_.File("walls.qox"));
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(g_document->currentFloor->walls->count, built + 100000);
    EXPECT_EQ(g_document->journal->count, journal + 100000);
    EXPECT_TRUE(ConsoleLines().empty());

    // What the window makes of the walls as it draws them is the walls' import's, done before
    // the runaway's growth is measured.
    const size_t undrawn = ResidentBytes();
    ASSERT_TRUE(RunEventsUntilSettled());
    const size_t resident = ResidentBytes();
    folder_.Write("spheres.qox", "(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))\n(ح 0)\n");
    // The walls are unsaved work: the import offers to save them first.
    prompts.answers.push_back(ANSWER_NO);
    prompts.files.push_back(folder_.File("spheres.qox"));
    Choose(d, CMD_IMPORT);
    ASSERT_EQ(ConsoleLines().size(), 1u);
    EXPECT_TRUE(IsOutsideBudgetNote(ConsoleLines()[0])) << wxString(ConsoleLines()[0]).utf8_string();
    std::printf("[ figures  ] the walls' drawing: %.1f MB; the sphere loop: %.1f MB of growth\n",
                static_cast<double>(resident - std::min(resident, undrawn)) / 1048576.0,
                static_cast<double>(ResidentGrowth(resident)) / 1048576.0);
    EXPECT_LE(ResidentGrowth(resident), OUTSIDE_TEXT_GROWTH_LIMIT);
    EXPECT_EQ(g_document->journal->count, journal + 100000);
    ListClear(g_document->solids);

    ConsoleLines().clear();
    const uint32_t lamps = g_document->lamps->count;
    folder_.Write("lamp.qox", "(إنارة 0 1 2 3)\n");
    prompts.answers.push_back(ANSWER_NO);
    prompts.files.push_back(folder_.File("lamp.qox"));
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(g_document->lamps->count, lamps + 1) << "a file the user chose was refused for an earlier one";
    EXPECT_TRUE(ConsoleLines().empty()) << wxString(ConsoleLines()[0]).utf8_string();
    g_scriptConsoleSink = sink;
}

// A file with a byte that is not UTF-8 runs nothing, and the console names the line.
TEST_F(ImportedFileTest, InteroperableFileThatIsNotTextRunsNothing)
{
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* line;
    } cases[] = {
        {"latin1.qox", lamp + "(state x \"caf\xE9\")\n", L"2"},
        {"cut.qox", "\n\n(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3) \xD8", L"3"},
        {"nul.qox", std::string("(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)\0", 21), L"1"},
    };
    const uint32_t lamps = g_document->lamps->count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder_.File(c.name).fn_str(), std::ios::binary) << c.bytes;
        EXPECT_EQ(Import(c.name), std::vector<std::wstring>{MessageText(1202).ToStdWstring() + c.line});
        EXPECT_EQ(g_document->lamps->count, lamps);
    }
}

// A file runs expression after expression: a read error that ends the text leaves what
// came before it, and the console says what was wrong.
TEST_F(ImportedFileTest, InteroperableFileRunsUpToAReadErrorThatEndsIt)
{
    folder_.Write("broken.qox", ("exported by another program\n" + lamp + lamp + ") 2\n" + lamp).c_str());
    const uint32_t lamps = g_document->lamps->count;
    EXPECT_EQ(Import("broken.qox"), std::vector<std::wstring>{MessageText(1108).ToStdWstring()});
    EXPECT_EQ(g_document->lamps->count, lamps + 2);
    EXPECT_EQ(g_document->journal->count, 2u);
}

// A script file over the size limit is refused before any of it is read, with a note that
// names the limit; one at the limit is read (and refused here only for its NUL bytes).
// The files are sparse: they take no room on the disk.
TEST_F(ImportedFileTest, InteroperableFileOverTheSizeLimitIsRefusedBeforeItIsRead)
{
    const std::wstring tooLarge = MessageText(1210).ToStdWstring() + std::to_wstring(SCRIPT_FILE_SIZE_LIMIT >> 20);
    const struct {
        const char* name;
        int64_t size;
        std::wstring note;
    } cases[] = {
        {"limit.qox", SCRIPT_FILE_SIZE_LIMIT, MessageText(1202).ToStdWstring() + L"2"},
        {"over.qox", SCRIPT_FILE_SIZE_LIMIT + 1, tooLarge},
        {"huge.qox", int64_t{64} << 30, tooLarge},
    };
    const uint32_t lamps = g_document->lamps->count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.Write(c.name, lamp.c_str());
        ASSERT_EQ(truncate(folder_.File(c.name).fn_str(), static_cast<off_t>(c.size)), 0);
        EXPECT_EQ(Import(c.name), std::vector<std::wstring>{c.note});
        EXPECT_EQ(g_document->lamps->count, lamps);
    }
    EXPECT_NE(MessageText(1210).Find("[Note 1036]"), wxNOT_FOUND);
}

// What an imported file did: the console's lines, the places of the lamps it made, and the
// text the interpreter read, as it stood when the first lamp was made.
struct FileOutcome {
    std::vector<std::wstring> notes;
    std::vector<double> lamps;
    std::wstring read;
    bool operator==(const FileOutcome& o) const { return notes == o.notes && lamps == o.lamps && read == o.read; }
};

std::wstring& TextRead()
{
    static std::wstring read;
    return read;
}

// Records each step as the program does, after taking the text under evaluation.
int32_t RecordStepReadingTheText(int32_t type, List* objects, List* values)
{
    if (TextRead().empty() && g_scriptState && g_scriptState->text) TextRead() = g_scriptState->text;
    return PostedStepRecord(type, objects, values);
}

FileOutcome Outcome(const std::function<void()>& import)
{
    g_scriptPorts.document.recordStep = RecordStepReadingTheText;
    TextRead().clear();
    const uint32_t lamps = g_document->lamps->count;
    FileOutcome outcome;
    import();
    outcome.notes = ConsoleLines();
    for (const LampRecord* lamp : ListItems<LampRecord>(g_document->lamps)) {
        if (ListIndexOf(g_document->lamps, lamp) < static_cast<int32_t>(lamps)) continue;
        outcome.lamps.insert(outcome.lamps.end(), {lamp->position.x, lamp->position.y, lamp->position.z});
    }
    outcome.read = TextRead();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    return outcome;
}

// The file imported as the user imports it (in one pass) does what it did when the import
// split it into lines, joined them and ran the script, to the text the interpreter reads:
// line ends of every kind, blanks at either end, a last line without a line end, a very
// long line, characters and line ends cut by the end of a piece of the reading, bytes that
// are not text on the line the console names.
TEST_F(ImportedFileTest, InteroperableFileRunsAsItsJoinedLinesDid)
{
    const std::string lamp2 = "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 5 6 7)";
    // `tail` placed so that it begins `before` bytes ahead of the end of the first piece.
    const auto atCut = [&](size_t before, const std::string& tail) {
        return lamp + std::string(INTEROPERABLE_PIECE_BYTES - before - lamp.size(), ' ') + tail;
    };
    const struct {
        std::string bytes;
        size_t lamps;
    } cases[] = {
        {"", 0},
        {"\n\n\n", 0},
        {"\r\n\r\n" + lamp + "\r\n(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9\r\n0 5\r\n6 7)\r\n", 2},
        {lamp.substr(0, lamp.size() - 1), 1},
        {lamp.substr(0, lamp.size() - 1) + "\r", 1},
        {"(\n\n  \xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)\n\n", 1},
        {"exported by another program (state x 7)\n(state y\nx)\n(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 y)\n", 1},
        {"; (a comment first\n" + lamp, 0},
        {lamp + std::string(3 << 20, ' ') + lamp2 + "\n", 2},
        {atCut(2, lamp2), 2},
        {atCut(1, "\r\n" + lamp2), 2},
        {atCut(1, "\r" + lamp2), 2},
        {lamp + "(state x \"caf\xE9\")\n", 0},
        {"\n\n" + lamp + std::string(1, '\0'), 0},
        {lamp + " \xD8", 0},
        {atCut(1, "\xD8" "A"), 0},
        {std::string(1000, '\n') + std::string(INTEROPERABLE_PIECE_BYTES, ' ') + "\xFF", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes from " << c.bytes.substr(0, 32));
        std::ofstream(folder_.File("case.qox").fn_str(), std::ios::binary) << c.bytes;
        const FileOutcome onePass = Outcome([&] { Import("case.qox"); });
        const FileOutcome lines = Outcome([&] {
            ConsoleLines().clear();
            const std::string script = ScriptOfLines(c.bytes);
            if (!script.empty()) ScriptEvaluateFrom(ScriptDocumentSource(SCRIPT_SOURCE_FILE), script.c_str(), 0);
        });
        EXPECT_EQ(onePass.lamps.size(), 3 * c.lamps);
        EXPECT_TRUE(onePass == lines) << "console: " << wxString(onePass.notes.empty() ? L"" : onePass.notes[0]).utf8_string()
                                      << " / " << wxString(lines.notes.empty() ? L"" : lines.notes[0]).utf8_string();
    }
}

// The bytes this process has read from files so far.
size_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    size_t count = 0;
    io >> field >> count;
    return field == "rchar:" ? count : 0;
}

// A file at the size limit, all blank lines but a lamp at its end, is read in one pass:
// the lamp is made, and the program takes no more than a few times the file's size meanwhile
// (its script, and the interpreter's copy of four bytes a character), not memory for each
// of its lines. A first import makes the document's state of imported files beforehand.
TEST_F(ImportedFileTest, BlankLinesUpToTheSizeLimitTakeNoMemoryForEachLine)
{
    folder_.Write("lamp.qox", lamp.c_str());
    Import("lamp.qox");
    const std::string bytes = std::string(static_cast<size_t>(SCRIPT_FILE_SIZE_LIMIT) - lamp.size(), '\n') + lamp;
    std::ofstream(folder_.File("blank.qox").fn_str(), std::ios::binary) << bytes;
    const uint32_t lamps = g_document->lamps->count;
    ResidentPeakReset();
    const size_t before = ResidentBytes();
    EXPECT_EQ(Import("blank.qox"), std::vector<std::wstring>{});
    const size_t growth = ResidentPeakBytes() - before;
    EXPECT_EQ(g_document->lamps->count, lamps + 1);
    EXPECT_LT(growth, 8 * bytes.size()) << growth / (1 << 20) << " MB";
}

// Escape held when the import starts stops it before any of the file is read; going down
// once the interpreter has worked on the script, it stops the reader before the lamp after
// the file's 16 MB of blank lines. Nothing is made, and the console says the user
// interrupted.
TEST_F(ImportedFileTest, EscapeStopsTheImportWithNothingMade)
{
    const std::string bytes = std::string(static_cast<size_t>(SCRIPT_FILE_SIZE_LIMIT) - lamp.size(), '\n') + lamp;
    std::ofstream(folder_.File("blank.qox").fn_str(), std::ios::binary) << bytes;
    static bool evaluating;
    int32_t (*keys)(int32_t) = g_services.IsKeyDown;
    for (bool once : {false, true}) {
        SCOPED_TRACE(once ? "once the script runs" : "from the start");
        evaluating = once;
        g_services.IsKeyDown = [](int32_t which) {
            return which == 1 && (!evaluating || (g_scriptAccount && g_scriptAccount->work > 0)) ? 1 : 0;
        };
        const uint32_t lamps = g_document->lamps->count;
        const uint32_t journal = g_document->journal->count;
        const size_t before = BytesRead();
        EXPECT_EQ(Import("blank.qox"), std::vector<std::wstring>{MessageText(MSG_INTERRUPTED).ToStdWstring()});
        const size_t read = BytesRead() - before;
        g_services.IsKeyDown = keys;
        EXPECT_EQ(g_document->lamps->count, lamps);
        EXPECT_EQ(g_document->journal->count, journal);
        if (!once) {
            EXPECT_LT(read, INTEROPERABLE_PIECE_BYTES) << read << " bytes read";
        }
    }
}

TEST_F(DeskExchangeTest, GroupTableGoesThroughItsCommandAndARefusalPutsTheToolBack)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    // A table of the wrong shape for the current group.
    wxString deep = folder_.Path();
    for (int i = 0; i < 5; ++i) deep += wxFileName::GetPathSeparator() + wxString('t', 60);
    const wxString table = deep + wxFileName::GetPathSeparator() + "members.CSV";
    folder_.Write(table.Mid(folder_.Path().length() + 1), "a\tb\nc\n");
    ASSERT_GT(table.length(), 256u) << "the path has no fixed length";
    g_document->currentTool = TOOL_WALL;
    prompts.files.push_back(table);
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(PromptLine(d), MessageText(947) + " ");
    EXPECT_EQ(g_document->currentTool, TOOL_WALL);
    EXPECT_EQ(g_document->journal->count, 0u);

    // One row of field names and one per member: the table is taken.
    std::string rows = "name\n";
    for (uint32_t k = 0; k < g_document->currentGroup->members->count; k++) rows += "m" + std::to_string(k) + "\n";
    folder_.Write(table.Mid(folder_.Path().length() + 1), rows.c_str());
    prompts.files.push_back(table);
    Choose(d, CMD_IMPORT);
    EXPECT_EQ(PromptLine(d), MessageText(945) + " ");
    EXPECT_EQ(g_document->journal->count, 1u);
    EXPECT_STREQ(ListItemAs<const char>(g_document->currentGroup->fields, 0), "name");
}

// Each export, in a new document as a new user meets it: what it writes, or why it
// writes nothing. No export leaves an empty file or loses the file it would replace.
TEST_F(DeskExchangeTest, ExportWritesWhatItsExtensionNamesOrSaysWhyNot)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("mine.txt", "keep me");
    folder_.Write("PLAN.DXF", "keep me");
    const wxString known = " png, ifc, dxf, stl, csv, htm, html";
    const struct {
        const char* name;
        const char* contains;  // in the file afterwards; null: no such file
        wxString prompt;       // the prompt line afterwards
    } cases[] = {
        {"mine.txt", "keep me", MessageText(1240) + known},
        {"house", nullptr, MessageText(1240) + known},
        {"PLAN.DXF", "ENTITIES", ""},
        {"plan.dxf", "ENTITIES", ""},
        // The new document has no report yet, and its group no fields.
        {"house.html", nullptr, MessageText(1239) + " "},
        {"house.htm", nullptr, MessageText(1239) + " "},
        {"table.csv", nullptr, MessageText(1238) + " -"},
        // A model without solids writes no STL file, and says so.
        {"part.stl", nullptr, MessageText(1271) + " "},
    };
    for (const auto& c : cases) {
        d->WriteStatusField(1, "");
        prompts.files.push_back(folder_.File(c.name));
        Choose(d, CMD_EXPORT);
        if (c.contains) EXPECT_NE(Slurp(folder_.File(c.name)).find(c.contains), std::string::npos) << c.name;
        else EXPECT_FALSE(wxFileExists(folder_.File(c.name))) << c.name;
        EXPECT_EQ(PromptLine(d).utf8_string(), c.prompt.utf8_string()) << c.name;
    }
    EXPECT_FALSE(wxFileExists(folder_.File("part0.stl")));

    // With a report made and a field given to the group, both are written.
    ReplyBufferSet("<p>house</p>", 12);
    char* field = static_cast<char*>(std::calloc(256, 1));
    std::strcpy(field, "name");
    ListAppend(g_document->currentGroup->fields, field);
    for (const char* name : {"House.HTML", "table.CSV"}) {
        prompts.files.push_back(folder_.File(name));
        Choose(d, CMD_EXPORT);
    }
    EXPECT_EQ(Slurp(folder_.File("House.HTML")), "<p>house</p>");
    EXPECT_EQ(Slurp(folder_.File("table.CSV")).substr(0, 5), "name\n");

    // Three solids exported as "house.stl": the prompt line names the files really written.
    for (int k = 0; k < 3; k++) ListAppend(g_document->solids, SceneBox(3 * k, 0, 0, 3 * k + 2, 2, 2));
    prompts.files.push_back(folder_.File("house.stl"));
    Choose(d, CMD_EXPORT);
    EXPECT_FALSE(wxFileExists(folder_.File("house.stl")));
    EXPECT_TRUE(wxFileExists(folder_.File("house2.stl")));
    EXPECT_EQ(PromptLine(d), MessageText(1270) + " 3, " + folder_.File("house0.stl") + wxString::FromUTF8(" \u2026 house2.stl"));
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(folder_.Path(), &left, "*.part*"), 0u) << "no temporary file is left";
}

TEST_F(DeskExchangeTest, PngIsThePictureOfTheViewThatFillsTheWindow)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    RunEventsUntilSettled();
    g_document->activeViewKind = VIEW_FACADE;

    // No pane maximised: the 3D view, at its own size.
    prompts.files.push_back(folder_.File("view.png"));
    Choose(d, CMD_EXPORT);
    EXPECT_EQ(g_document->activeViewKind, static_cast<int32_t>(VIEW_FACADE));
    wxImage written;
    ASSERT_TRUE(written.LoadFile(folder_.File("view.png"), wxBITMAP_TYPE_PNG));
    const wxSize size = d->GetModelCanvas()->GetClientSize() * d->GetModelCanvas()->GetContentScaleFactor();
    EXPECT_EQ(written.GetSize(), size);
    // The 3D view's own snapshot, pixel for pixel.
    const wxImage own = static_cast<qoModelCanvas*>(d->GetModelCanvas())->Snapshot();
    ASSERT_EQ(own.GetSize(), size);
    EXPECT_EQ(0, std::memcmp(own.GetData(), written.GetData(), static_cast<size_t>(size.x) * size.y * 3));

    // The plan maximised: the plan's picture, asked for as the active view.
    static int32_t s_kind = 0;
    g_ports.activeViewPicture = [](qoDesk&, int32_t kind) {
        s_kind = g_document->activeViewKind == kind ? kind : -1;
        return wxImage();
    };
    d->GetAuiManager().MaximizePane(d->GetAuiManager().GetPane("Floor canvas"));
    d->GetAuiManager().Update();
    prompts.files.push_back(folder_.File("view.png"));
    Choose(d, CMD_EXPORT);
    EXPECT_EQ(s_kind, static_cast<int32_t>(VIEW_PLAN));
    // No picture: the file there stays as it was, and the export says it failed.
    EXPECT_EQ(PromptLine(d), MessageText(39) + " ");
    wxImage kept;
    ASSERT_TRUE(kept.LoadFile(folder_.File("view.png"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(kept.GetSize(), size);
    EXPECT_EQ(g_document->activeViewKind, static_cast<int32_t>(VIEW_FACADE));
}

// Pixels that differ from the first one: a blank picture has none.
int InkedPixels(const wxImage& image)
{
    const unsigned char* p = image.GetData();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    int inked = 0;
    for (size_t k = 1; k < count; k++)
        if (p[3 * k] != p[0] || p[3 * k + 1] != p[1] || p[3 * k + 2] != p[2]) inked++;
    return inked;
}

// Each page that the PNG export takes, maximised: its own picture at its own size, drawn
// as the page shows it, in English and in Arabic. The pictures are kept with the
// screenshots to be looked at.
TEST_F(DeskExchangeTest, EveryChartPageAndTheScheduleWriteTheirPicture)
{
    const struct {
        int command;
        int32_t page;
        const char* name;
    } pages[] = {
        {CMD_SCHEDULING_PAGE, 1800, "schedule"},    {CMD_PSYCHROMETER_PAGE, 3200, "psychrometric"},
        {CMD_PHASE_SHIFT_PAGE, 3900, "phase_shift"}, {CMD_STRESS_PAGE, 3400, "stress"},
        {CMD_MASK_PAGE, 3600, "mask"},
    };
    // A chain of three beams, the middle one selected, for the stress diagrams; a task
    // for the schedule.
    SelectThreeBeams();
    AddTask(0, 10);
    for (int32_t language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        ScriptedPrompts prompts;
        qoDesk* d = desk.desk;
        // The default composite and material picked on the composite page, which hands
        // them to the phase-shift chart.
        Choose(d, CMD_COMPOSITE_PAGE);
        auto* composite = dynamic_cast<qoCompositePage*>(d->GetAnalysisCanvas()->GetPage(2300));
        ASSERT_NE(composite, nullptr);
        ASSERT_TRUE(RunEventsUntilSettled());
        for (wxGrid* grid : {composite->GetCompositeGrid(), composite->GetMaterialGrid()})
            grid->SelectBlock(1, 0, grid->GetNumberRows() - 2, 0);
        wxAuiManager& panes = d->GetAuiManager();
        panes.MaximizePane(panes.GetPane("Analysis canvas"));
        panes.Update();
        for (const auto& page : pages) {
            Choose(d, page.command);
            ASSERT_EQ(d->GetAnalysisPageId(), page.page) << page.name;
            ASSERT_TRUE(RunEventsUntilSettled());
            const wxString name = wxString("export_") + page.name + (language == 1 ? "_arabic" : "_english");
            const wxString path = folder_.File(name + ".png");
            d->WriteStatusField(1, "");
            const int32_t kind = g_document->activeViewKind;
            prompts.files.push_back(path);
            Choose(d, CMD_EXPORT);
            EXPECT_EQ(PromptLine(d).utf8_string(), "") << page.name;
            EXPECT_EQ(g_document->activeViewKind, kind) << page.name;
            wxImage written;
            ASSERT_TRUE(wxFileExists(path)) << page.name;
            ASSERT_TRUE(written.LoadFile(path, wxBITMAP_TYPE_PNG)) << page.name;
            EXPECT_EQ(written.GetSize(), d->GetAnalysisCanvas()->GetPage(page.page)->GetClientSize()) << page.name;
            EXPECT_GT(InkedPixels(written), 500) << page.name;
            EXPECT_TRUE(written.SaveFile(ScreenshotFolder() + wxFileName::GetPathSeparator() + name + ".png",
                                         wxBITMAP_TYPE_PNG));
        }
    }
    g_catalogueSelection = {};
}

// The sheet page maximised has no picture to give: the export says it failed, asks for no
// other view's picture and leaves the file there as it was.
TEST_F(DeskExchangeTest, SheetPageExportSaysThereIsNothingToWrite)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    folder_.Write("sheet.png", "kept");
    static int32_t s_asked = 0;
    s_asked = 0;
    g_ports.activeViewPicture = [](qoDesk&, int32_t kind) {
        s_asked = kind;
        return wxImage(4, 4);
    };
    Choose(d, CMD_LAYOUT);
    ASSERT_EQ(d->GetAnalysisPageId(), 3800);
    d->GetAuiManager().MaximizePane(d->GetAuiManager().GetPane("Analysis canvas"));
    d->GetAuiManager().Update();
    const int32_t kind = g_document->activeViewKind;
    prompts.files.push_back(folder_.File("sheet.png"));
    Choose(d, CMD_EXPORT);
    EXPECT_EQ(s_asked, 0);
    EXPECT_EQ(Slurp(folder_.File("sheet.png")), "kept");
    EXPECT_EQ(PromptLine(d), MessageText(39) + " ");
    EXPECT_EQ(g_document->activeViewKind, kind);
}


// ---- What a file's account could not build, and an export while elements have no 3D.

// An imported file is the user's choice: the solids its own account could not make (300
// walls with an elliptic opening each) are made in as many of its shares as it takes, the
// progress shown as they go, and none is given up while each share makes some of them.
TEST_F(ImportedFileTest, AFilesWallsAreMadeInAsManyOfItsSharesAsItTakes)
{
    WorkClockInPlace clock;
    StillSourceClock();
    ScriptDocumentSourcesEnd();
    const ScriptOutsideLimits limits = g_scriptOutsideLimits;
    // One share makes a few dozen of them.
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 300;
    const int32_t base = static_cast<int32_t>(g_document->elementIds->count);
    std::string file;
    for (int i = 0; i < 300; ++i) {
        const std::string x = std::to_string(2 * (i % 20)), y = std::to_string(2 * (i / 20));
        file += "(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 " + x + " " + y + " " + x + ".5 " + y + ")";
        file += "(\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9 0 0 0 " + std::to_string(base + 2 * i) + " 0.3 1.2 0.8 1.2 1)\n";
    }
    folder_.Write("walls.qox", file.c_str());
    ProgressSeen progress;
    Import("walls.qox");
    FloorRecord* floor = g_document->currentFloor;
    ASSERT_EQ(floor->walls->count, 300u);
    for (const WallRecord* w : ListItems<WallRecord>(floor->walls)) ASSERT_EQ(w->openings->count, 1u);
    auto unmade = [floor] {
        uint32_t n = 0;
        for (const WallRecord* w : ListItems<WallRecord>(floor->walls)) n += SolidsOwnedBy(w->id) == 0;
        return n;
    };
    const uint32_t left = unmade();
    ASSERT_GT(left, 0u) << "the file's account made every wall: nothing to follow up";
    int shares = 0;
    for (; shares < 100 && RefreshRequestsWaiting() > 0; ++shares) {
        const size_t told = ProgressSeen::told.size();
        NextSourceWindow();
        ASSERT_TRUE(RunEventsUntil([&] { return RefreshRequestsWaiting() == 0 || ProgressSeen::told.size() > told; }, 20000));
    }
    ASSERT_TRUE(RunEventsUntil([] { return !RefreshRequestsPosted(); }, 20000));
    std::printf("[ figures  ] 300 walls with an opening: %u left by the file's account, %d follow-up shares\n", left, shares);
    EXPECT_EQ(unmade(), 0u) << "given up after " << shares << " shares";
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    EXPECT_GT(shares, 1);
    // Shown as it went, and put back at the end.
    ASSERT_FALSE(ProgressSeen::told.empty());
    EXPECT_GT(*std::max_element(ProgressSeen::told.begin(), ProgressSeen::told.end()), 0);
    EXPECT_EQ(ProgressSeen::told.back(), 0);
    g_scriptOutsideLimits = limits;
}

// An export of the model's solids while some elements have no 3D writes what there is and
// says how many are missing and what builds them; one that finds no solid at all says that
// they have none yet; with none missing it says what it says.
TEST_F(DeskExchangeTest, AnExportWhileElementsHaveNo3DSaysSo)
{
    TestDesk desk;
    RecordedSteps steps;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    // A wall with an elliptic opening, whose cut asks the stop seam.
    const std::string wall = std::to_string(g_document->elementIds->count);
    EvaluateScript(("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 2 4 2)"
                    "(\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9 0 0 0 " + wall + " 1 2 0.8 1.2 1)").c_str(), 0);
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
    ASSERT_GT(g_document->solids->count, 0u);
    // A change to it that a text's rebuild for its owner was told to stop on, then given up.
    static_cast<WallRecord*>(g_document->currentFloor->walls->tail->item)->height += 1;
    MaquetteGiveUpForOutside();
    ASSERT_EQ(MaquetteGivenUpCount(), 1u);
    ASSERT_EQ(g_document->solids->count, 0u);
    d->KeepGivenUpNotice();
    // What the export's writer says (the STL files written) stays on the line, the missing
    // elements beside it, said once: not again by the notice kept while they are missing.
    const wxString missing = MessageText(MSG_EXPORT_WITHOUT_GIVEN_UP) + " " + IsolatedText("1");
    const wxString written = wxString::FromUTF8(WrittenFilesText(1, folder_.File("house0.stl").utf8_string(), ""));
    const struct {
        const char* name;
        wxString line;
        wxString drawn;
    } cases[] = {
        {"empty.stl", MessageText(MSG_NOTHING_BUT_GIVEN_UP) + " 1", MessageText(MSG_NOTHING_BUT_GIVEN_UP) + " " + IsolatedText("1")},
        // Another solid, as an import leaves one: written without the wall.
        {"house.stl", MessageText(MSG_FILES_WRITTEN) + " " + written,
         MessageText(MSG_FILES_WRITTEN) + " " + IsolatedText(written) + wxString(L" \u2014 ") + missing},
        {"house.dxf", MessageText(MSG_EXPORT_WITHOUT_GIVEN_UP) + " 1", missing},
        {"house.ifc", MessageText(MSG_EXPORT_WITHOUT_GIVEN_UP) + " 1", missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (g_document->solids->count == 0 && std::string(c.name) != "empty.stl")
            ListAppend(g_document->solids, SceneBox(0, 5, 0, 2, 7, 2));
        d->WriteStatusField(1, "");
        prompts.files.push_back(folder_.File(c.name));
        Choose(d, CMD_EXPORT);
        EXPECT_EQ(PromptLine(d), c.line);
        EXPECT_EQ(dynamic_cast<qoStatusBar*>(d->GetStatusBar())->PromptAsDrawn(), c.drawn);
    }
    EXPECT_FALSE(wxFileExists(folder_.File("empty0.stl")));
    EXPECT_TRUE(wxFileExists(folder_.File("house0.stl")));
    // Run makes it; the export then says nothing of it.
    Choose(d, CMD_RUN);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    d->WriteStatusField(1, "");
    prompts.files.push_back(folder_.File("house.dxf"));
    Choose(d, CMD_EXPORT);
    EXPECT_EQ(PromptLine(d), wxString());
}

}  // namespace
