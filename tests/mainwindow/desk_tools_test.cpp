// The tool commands of the main window driven from their menu items and tools-pane
// buttons: the tool they choose, the page they bring up, the Ctrl creations along the
// placement line, and Undo and Redo here and while connected.
#include <unistd.h>

#include <fstream>

#include <wx/filename.h>
#include <wx/imagpng.h>

#include "app/raster_pictures.h"
#include "base/gl_api.h"
#include "desk_commands_support.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/wall.h"
#include "pages/planning/optimal_page.h"
#include "script/script_runner.h"
#include "tests/gui_support/counting_png.h"
#include "tests/tools/remote_recorder.h"
#include "tools/tool_views.h"
#include "widgets/texts.h"

namespace {

class DeskToolsTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        g_services.IsKeyDown = [](int32_t which) { return which == 0 && CtrlHeld() ? 1 : 0; };
    }
    void TearDown() override
    {
        CtrlHeld() = false;
        g_placementLength = 0;
        g_placementAngle = 0;
        g_placementSegments = 1;
        DeskCommandsTest::TearDown();
    }
    static bool& CtrlHeld()
    {
        static bool held = false;
        return held;
    }
    static void Press(qoDesk* desk, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        desk->ProcessWindowEvent(event);
    }
    static uint32_t Steps() { return g_document->journal->count; }
    static wxString Message(int32_t number) { return MessageText(number); }
};

TEST_F(DeskToolsTest, ToolCommandsChooseTheirToolAfterTheirPage)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    const struct {
        int id;
        bool button;
        int32_t page;  // 0: the page shown stays
    } cases[] = {
        {TOOL_WALL, false, 0},      {TOOL_WALL, true, 0},      {TOOL_SYMBOL, false, 0},   {TOOL_PANORAMIC, false, 0},
        {TOOL_COMPASS, true, 0},    {TOOL_TASK, false, 1800},  {TOOL_SKILL, true, 4200},  {TOOL_SPACE, false, 4100},
        {TOOL_VIEW, true, 3800},    {TOOL_DEPENDENCY, false, 1800}, {TOOL_ENLARGEMENT, false, 0},
        {TOOL_REDUCTION, true, 0},
    };
    for (const auto& c : cases) {
        Choose(d, CMD_SCRIPT_PAGE);
        g_document->currentTool = TOOL_SELECTION;
        if (c.button) {
            Press(d, c.id);
        } else {
            Choose(d, c.id);
        }
        EXPECT_EQ(g_document->currentTool, c.id);
        EXPECT_EQ(d->GetAnalysisPageId(), c.page ? c.page : 2000) << c.id;
    }
    EXPECT_EQ(Steps(), 0u);

    // Exhaustive zooms the plan at once, whatever view was active, and leaves it active.
    g_document->activeViewKind = VIEW_FACADE;
    Choose(d, TOOL_EXHAUSTIVE);
    EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE);
    EXPECT_EQ(g_document->activeViewKind, static_cast<int32_t>(VIEW_FACADE));
}

TEST_F(DeskToolsTest, CtrlSymbolLaysARowThatUndoTakesBackFromItsEnd)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    g_document->currentUser->origin = Vec4Make(1, 1, 0);
    g_placementLength = 10;
    g_placementSegments = 4;
    FloorRecord* floor = g_document->currentFloor;
    const uint32_t before = floor->symbols->count;
    g_document->currentTool = TOOL_SELECTION;

    CtrlHeld() = true;
    Choose(d, TOOL_SYMBOL);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION) << "Ctrl creation chooses no tool";
    ASSERT_EQ(floor->symbols->count, before + 5);
    EXPECT_EQ(Steps(), 5u);
    SymbolRecord* last = ListItemAs<SymbolRecord>(floor->symbols, before + 4);
    EXPECT_DOUBLE_EQ(last->position.x, 11);

    // A wall along a line without length is refused where the user sees it.
    g_placementLength = 0;
    Press(d, TOOL_WALL);
    EXPECT_EQ(PromptLine(d), Message(215) + " ");
    EXPECT_EQ(Steps(), 5u);
    CtrlHeld() = false;

    Choose(d, TOOL_UNDO);
    EXPECT_EQ(floor->symbols->count, before + 4);
    EXPECT_EQ(ListIndexOf(floor->symbols, last), -1);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
    Click(d, TOOL_REDO);
    EXPECT_NE(ListIndexOf(floor->symbols, last), -1);
}

TEST_F(DeskToolsTest, UndoAndRedoWhileConnectedSendOneFrameEach)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    Choose(d, TOOL_UNDO);
    EXPECT_EQ(PromptLine(d), Message(52) + " ");

    g_document->currentUser->origin = Vec4Make(0, 0, 0);
    g_placementLength = 2;
    CtrlHeld() = true;
    Choose(d, TOOL_WALL);
    CtrlHeld() = false;
    ASSERT_EQ(Steps(), 1u);
    const Transaction* made = JournalFindLastApplied();
    g_document->currentTool = TOOL_DIMENSION;

    RemoteRecorder remote;
    g_document->connected = 1;
    Choose(d, TOOL_UNDO);
    Click(d, TOOL_REDO);
    g_document->connected = 0;
    ASSERT_EQ(remote.sent.size(), 2u);
    EXPECT_EQ(remote.sent[0], L"(إلغاء)");
    EXPECT_EQ(remote.sent[1], L"(إعادة)");
    // Nothing changes here until the server sends the step back.
    EXPECT_EQ(JournalFindLastApplied(), made);
    EXPECT_EQ(g_document->currentTool, TOOL_DIMENSION);
}

TEST_F(DeskToolsTest, OptimalRunsOnlyFromTheCriteriaOrScriptPage)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    g_optimiserMode = 1;
    Choose(d, CMD_SCHEDULING_PAGE);
    g_document->currentTool = TOOL_WALL;
    Press(d, TOOL_OPTIMAL);
    EXPECT_EQ(PromptLine(d), Message(1293) + " ");
    EXPECT_NE(PromptLine(d).Find(wxString::FromUTF8("fitness procedure \xD9\x85\xD9\x84\xD8\xA7\xD8\xA1\xD9\x85\xD8\xA9")),
              wxNOT_FOUND)
        << "the message names what is missing";
    EXPECT_EQ(g_optimiserMode, 1);
    EXPECT_EQ(g_document->currentTool, TOOL_WALL) << "the optimiser did not run";
    EXPECT_EQ(d->GetAnalysisPageId(), 1800);

    // The script page, but the script defines no fitness procedure: nothing would rank.
    RunScriptPrelude();
    Choose(d, CMD_SCRIPT_PAGE);
    ShowPrompt(0, "");
    Press(d, TOOL_OPTIMAL);
    EXPECT_EQ(PromptLine(d), Message(1293) + " ");
    EXPECT_EQ(g_optimiserMode, 1);
    EXPECT_EQ(g_document->currentTool, TOOL_WALL);

    EvaluateScript("(عرف ملاءمة (دالة () 50))", 0);
    Press(d, TOOL_OPTIMAL);
    EXPECT_EQ(g_optimiserMode, 0);
    EXPECT_EQ(g_document->currentTool, TOOL_OPTIMAL);
    EXPECT_EQ(d->GetAnalysisPageId(), 3700);
    g_optimiserMode = 0;
}

// From its own results page Optimal runs again from the source of those results: the
// script's fitness procedure or the criteria page's spaces; the page stays and tells the
// best result in words.
TEST_F(DeskToolsTest, OptimalRunsAgainFromItsResultsPage)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    RunScriptPrelude();
    EvaluateScript("(عرف ملاءمة (دالة () (تقدير 50)))", 0);
    static_cast<SpaceRecord*>(g_document->spaces->head->item)->area = 20;
    const struct {
        const char* what;
        int page;
        int32_t mode;
        const char* words;
    } sources[] = {
        // Every result of the script scores 50: the first one is the best.
        {"the script's fitness", CMD_SCRIPT_PAGE, 0, "Best result: evaluation 50.00 (%), generation 1, genes: "},
        {"the criteria's spaces", CMD_CRITERIA_PAGE, 1, "Best result: evaluation "},
    };
    for (const auto& c : sources) {
        SCOPED_TRACE(c.what);
        Choose(d, c.page);
        Press(d, TOOL_OPTIMAL);
        ASSERT_EQ(d->GetAnalysisPageId(), 3700);
        ASSERT_EQ(g_optimiserMode, c.mode);
        const uint32_t steps = Steps();
        const List* first = g_document->generations;
        ShowPrompt(0, "");
        Press(d, TOOL_OPTIMAL);
        EXPECT_EQ(PromptLine(d), Message(244) + " ");
        EXPECT_EQ(Steps(), steps + 1) << "the run again is one more step";
        EXPECT_NE(g_document->generations, first);
        EXPECT_EQ(g_optimiserMode, c.mode) << "from the source of the results shown";
        EXPECT_EQ(d->GetAnalysisPageId(), 3700);
        EXPECT_EQ(OptimalBestWords(g_document).rfind(c.words, 0), 0u) << OptimalBestWords(g_document);
    }
    g_optimiserMode = 0;
}

TEST_F(DeskToolsTest, RasterTakesAPictureForItsTemplate)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxString picture = folder_.Path() + wxString::Format("/raster_%d.png", static_cast<int>(getpid()));
    ASSERT_TRUE(wxImage(6, 4).SaveFile(picture, wxBITMAP_TYPE_PNG));
    RasterRecord* raster = g_document->rasterTemplate;
    int loads = 0;
    static int* s_loads = &loads;
    g_services.LoadRasterImage = [](RasterRecord*) { ++*s_loads; };

    prompts.files.push_back(picture);
    Press(d, TOOL_RASTER);
    EXPECT_EQ(g_document->currentTool, TOOL_RASTER);
    EXPECT_STREQ(raster->fileName, picture.utf8_string().c_str());
    EXPECT_EQ(raster->width, 6);
    EXPECT_EQ(raster->height, 4);
    EXPECT_EQ(loads, 1);

    // Cancelled, not a picture, or a name the template cannot hold: the template stays.
    const wxString text = folder_.Path() + wxString::Format("/raster_%d.txt", static_cast<int>(getpid()));
    std::ofstream(text.utf8_string()) << "no picture";
    wxString deep = folder_.Path();
    for (int i = 0; i < 5; ++i) deep += "/" + wxString('e', 60);
    ASSERT_TRUE(wxFileName::Mkdir(deep, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString far = deep + "/raster.png";
    ASSERT_TRUE(wxCopyFile(picture, far));
    for (const wxString& answer : {wxString(), text, far}) {
        prompts.files.push_back(answer);
        Choose(d, TOOL_RASTER);
        EXPECT_STREQ(raster->fileName, picture.utf8_string().c_str());
        EXPECT_EQ(loads, 1);
    }
    EXPECT_EQ(PromptLine(d), Message(403) + " ");
    EXPECT_EQ(prompts.asked.size(), 4u);
}

// The picture's size comes from its header: a picture of more pixels than a raster may hold
// is refused before any is decoded, with the size on the prompt line, and one that may be
// held is decoded once, by the loading of the template.
TEST_F(DeskToolsTest, RasterReadsTheSizeFromTheHeaderAndDecodesOnce)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    CountingPng counting;
    const auto path = [&](const char* name) { return folder_.Path() + wxString::Format("/%d-%s", static_cast<int>(getpid()), name); };
    RasterRecord* raster = g_document->rasterTemplate;
    const std::string before = raster->fileName;

    // A PNG header that claims 26000 x 26000 pixels, as a small file of one colour does.
    const wxString big = path("big.png");
    {
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                        0, 0, 0x65, 0x90, 0, 0, 0x65, 0x90, 1, 3, 0, 0, 0, 0, 0, 0, 0};
        std::ofstream(big.utf8_string(), std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const wxString text = path("letter.png");
    std::ofstream(text.utf8_string()) << "no picture";
    for (const wxString& file : {big, text}) {
        prompts.files.push_back(file);
        Press(d, TOOL_RASTER);
        EXPECT_EQ(raster->fileName, before);
        EXPECT_EQ(CountingPngHandler::Decodes(), 0);
    }
    prompts.files.push_back(big);
    Press(d, TOOL_RASTER);
    EXPECT_EQ(PromptLine(d), Message(403) + " " + big + " (26000 x 26000)");
    prompts.files.push_back(text);
    Press(d, TOOL_RASTER);
    EXPECT_EQ(PromptLine(d), Message(403) + " " + text);

    g_services.LoadRasterImage = RasterPictureLoad;
    const wxString small = path("small.png");
    ASSERT_TRUE(wxImage(6, 4).SaveFile(small, wxBITMAP_TYPE_PNG));
    prompts.files.push_back(small);
    Press(d, TOOL_RASTER);
    EXPECT_STREQ(raster->fileName, small.utf8_string().c_str());
    EXPECT_EQ(raster->width, 6);
    EXPECT_EQ(raster->height, 4);
    EXPECT_EQ(CountingPngHandler::Decodes(), 1);
}

// Ctrl with Displacement plays the drag along the placement line in the plan, through
// the plan's projection, whatever view was active.
TEST_F(DeskToolsTest, CtrlDisplacementDragsTheSelectionAlongThePlacementLine)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    const GlApi gl = g_gl;
    const ToolViewServices views = g_toolViews;
    // One model unit is ten window pixels, both ways.
    g_toolViews.Project = [](double* x, double* y, const Vec4* p) {
        *x = p->x * 10.0;
        *y = p->y * 10.0;
    };
    g_gl.gluUnProject = [](double wx, double wy, double, const double*, const double*, const int32_t*, double* ox,
                           double* oy, double* oz) -> int32_t {
        *ox = wx / 10.0;
        *oy = wy / 10.0;
        *oz = 0.0;
        return 1;
    };
    WallRecord* wall = WallCopy(g_document->wallTemplate);
    const Vec4 a = Vec4Make(0, 5, 0), b = Vec4Make(4, 5, 0);
    WallSetEnds(wall, &a, &b);
    WallLink(wall);
    wall->selected = 1;
    g_document->currentUser->origin = Vec4Make(1, 1, 0);
    g_placementLength = 2;
    g_placementAngle = 0;
    g_document->activeViewKind = VIEW_FACADE;

    CtrlHeld() = true;
    Choose(d, TOOL_DISPLACEMENT);
    CtrlHeld() = false;
    g_gl = gl;
    g_toolViews = views;
    EXPECT_NEAR(wall->start.x, 2, 1e-9);
    EXPECT_NEAR(wall->end.x, 6, 1e-9);
    EXPECT_EQ(g_document->journal->count, 1u);
    EXPECT_EQ(g_document->activeViewKind, static_cast<int32_t>(VIEW_FACADE));
    EXPECT_EQ(g_document->currentTool, TOOL_DISPLACEMENT);
}

}  // namespace
