#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/status_services.h"
#include "app/view_refresh.h"
#include "app_test_support.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/csg_node.h"
#include "geometry/point_node.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "script/script_runner.h"
#include "tests/gui_support/screen.h"
#include "widgets/ports.h"

namespace {

constexpr int32_t MODEL_WORK = REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE;

SolidRecord* AppendSolid(int32_t flags, const Vec4& at = Vec4{0, 0, 0, 1})
{
    SolidRecord* solid = SolidCreate();
    solid->originFlags = flags;
    SolidAddVertex(solid, &at, 0);
    ListAppend(g_document->solids, solid);
    return solid;
}

int CountFlags(int32_t flags)
{
    int n = 0;
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) n += s->originFlags == flags ? 1 : 0;
    return n;
}

Vec4 FirstVertex(SolidRecord* solid) { return static_cast<PointNode*>(ListItemAt(solid->vertices, 0))->position; }

// The model procedure and the maquette as recording fakes: the procedure builds one
// solid, the maquette one solid of its own and one of an element's own procedure.
struct Counters {
    int modelRuns = 0;
    int maquetteRuns = 0;
    int nestedRefreshes = 0;
    std::vector<int32_t> progress;
};
Counters* s_counters = nullptr;

void FakeModelProcedure()
{
    ++s_counters->modelRuns;
    AppendSolid(8, Vec4{1, 0, 0, 1});
}

void FakeMaquette()
{
    ++s_counters->maquetteRuns;
    AppendSolid(4);
    AppendSolid(8, Vec4{5, 5, 0, 1})->ownerId = 7;  // an opening's procedure
}

// A model procedure that asks for a refresh, as a script calling the refresh primitive does.
void RefreshingModelProcedure()
{
    ++s_counters->modelRuns;
    if (s_counters->modelRuns > 50) return;  // the fault would otherwise never end
    ++s_counters->nestedRefreshes;
    UpdateViews(VIEW_MODEL | VIEW_SCHEDULE, MODEL_WORK);
    AppendSolid(8);
}

void RecordProgress(int32_t percent) { s_counters->progress.push_back(percent); }

class ViewRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_counters = &counters_;
        InstallInterfaceServices();
        g_services.RunModelProcedure = FakeModelProcedure;
        g_ports.maquetteBuilder = FakeMaquette;
        savedSiteHeading_ = g_siteHeading;
    }
    void TearDown() override
    {
        ServicesReset();
        g_ports.maquetteBuilder = MaquetteBuild;
        g_viewRefreshEnabled = 1;
        g_siteHeading = savedSiteHeading_;
        DisplayFlagsReset();
        s_counters = nullptr;
    }

    Counters counters_;
    TestDocument document_;
    double savedSiteHeading_ = 0.0;
};

}  // namespace

TEST_F(ViewRefreshTest, RepeatedRefreshesKeepOneCopyOfEachScriptBuiltSolid)
{
    UpdateViews(0, MODEL_WORK);
    ASSERT_EQ(g_document->solids->count, 3u);
    SolidRecord* elementProcedureSolid = nullptr;
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        if (s->originFlags == 8 && FirstVertex(s).x == 5) elementProcedureSolid = s;
    }
    ASSERT_NE(elementProcedureSolid, nullptr);

    const int32_t requests[] = {MODEL_WORK, REFRESH_MAQUETTE, REFRESH_MAQUETTE, REFRESH_MODEL_PROCEDURE,
                                REFRESH_MODEL_PROCEDURE, MODEL_WORK, REFRESH_MAQUETTE};
    for (int32_t what : requests) {
        UpdateViews(0, what);
        EXPECT_EQ(CountFlags(4), 1) << what;
        EXPECT_EQ(CountFlags(8), 2) << what;  // the procedure's and the element's
        EXPECT_EQ(g_document->solids->count, 3u) << what;
    }
    EXPECT_EQ(counters_.modelRuns, 5);
    EXPECT_EQ(counters_.maquetteRuns, 6);

    // A model-procedure re-run leaves the element's procedure solid where it was.
    g_document->currentUser->origin = Vec4{10, 0, 0, 1};
    UpdateViews(0, REFRESH_MAQUETTE);
    UpdateViews(0, REFRESH_MODEL_PROCEDURE);
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        if (s->originFlags != 8) continue;
        double x = FirstVertex(s).x;
        EXPECT_TRUE(x == 5 || x == 11) << x;  // element solid unmoved; procedure solid placed at the site
    }
}

// A model procedure that makes a quadric of the renderer, as the quadric primitive does.
void QuadricModelProcedure()
{
    FakeModelProcedure();
    ListAppend(g_document->csgTrees, CsgNodeCreate());
}

TEST_F(ViewRefreshTest, RepeatedRefreshesKeepOneSetOfQuadrics)
{
    g_services.RunModelProcedure = QuadricModelProcedure;
    g_document->csgTrees = ListCreate(ListComparePointer, CsgNodeFreeItem);
    for (int i = 0; i < 4; ++i) {
        UpdateViews(0, REFRESH_MODEL_PROCEDURE);
        EXPECT_EQ(g_document->csgTrees->count, 1u) << i;
    }
    UpdateViews(0, REFRESH_MAQUETTE);
    EXPECT_EQ(g_document->csgTrees->count, 1u);
    ListDestroy(&g_document->csgTrees);
}

TEST_F(ViewRefreshTest, RebuildsRemoveOnlyTheirOwnSolids)
{
    AppendSolid(12);  // maquette bit and more: a maquette rebuild removes it
    AppendSolid(16);  // imported: never removed
    UpdateViews(0, REFRESH_MODEL_PROCEDURE);
    EXPECT_EQ(CountFlags(12), 1);
    UpdateViews(0, REFRESH_MAQUETTE);
    EXPECT_EQ(CountFlags(12), 0);
    EXPECT_EQ(CountFlags(16), 1);
    EXPECT_EQ(CountFlags(64), 0);
}

TEST_F(ViewRefreshTest, ProcedureSolidsArePlacedAtTheSite)
{
    const struct {
        double angle;
        Vec4 origin;
        Vec4 expected;
    } cases[] = {
        {0.0, {0, 0, 0, 1}, {1, 0, 0, 1}},
        {0.0, {2, 3, 4, 1}, {3, 3, 4, 1}},
        {PI / 2, {2, 3, 4, 1}, {2, 4, 4, 1}},  // rotated first, then moved
    };
    for (const auto& c : cases) {
        g_siteHeading = c.angle;
        g_document->currentUser->origin = c.origin;
        UpdateViews(0, REFRESH_MODEL_PROCEDURE);
        ASSERT_EQ(CountFlags(8), 1);
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            Vec4 v = FirstVertex(s);
            EXPECT_NEAR(v.x, c.expected.x, 1e-9) << c.angle;
            EXPECT_NEAR(v.y, c.expected.y, 1e-9) << c.angle;
            EXPECT_NEAR(v.z, c.expected.z, 1e-9) << c.angle;
        }
    }
}

TEST_F(ViewRefreshTest, ModelProcedureAskingForARefreshDoesNotRecurse)
{
    g_services.RunModelProcedure = RefreshingModelProcedure;
    UpdateViews(VIEW_MODEL | VIEW_SCHEDULE, MODEL_WORK);
    EXPECT_EQ(counters_.modelRuns, 1);
    EXPECT_EQ(counters_.nestedRefreshes, 1);
    EXPECT_EQ(CountFlags(8), 2);  // the procedure's one and the maquette's element solid
    UpdateViews(VIEW_MODEL | VIEW_SCHEDULE, MODEL_WORK);
    EXPECT_EQ(counters_.modelRuns, 2);
    EXPECT_EQ(CountFlags(8), 2);
}

TEST_F(ViewRefreshTest, SwitchedOffRefreshDoesNothing)
{
    g_viewRefreshEnabled = 0;
    UpdateViews(0xFFFF, MODEL_WORK);
    EXPECT_EQ(counters_.modelRuns, 0);
    EXPECT_EQ(counters_.maquetteRuns, 0);
    g_viewRefreshEnabled = 1;
    UpdateViews(0, REFRESH_MODEL_PROCEDURE);
    EXPECT_EQ(counters_.modelRuns, 1);
    EXPECT_EQ(counters_.maquetteRuns, 0);
}

TEST_F(ViewRefreshTest, ModelWorkRunsBeforeTheMainWindowExists)
{
    ASSERT_EQ(CurrentDesk(), nullptr);
    g_document->activeViewKind = VIEW_SCRIPT;
    UpdateViews(VIEW_MODEL | VIEW_ANALYSIS, MODEL_WORK);
    EXPECT_EQ(counters_.modelRuns, 1);
    EXPECT_EQ(g_document->activeViewKind, 0x40);
    int32_t w = -7, h = -9;
    g_document->activeViewKind = VIEW_3D;
    GetActiveViewSize(&w, &h);
    RefreshActiveView();
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -9);
}

TEST_F(ViewRefreshTest, RadiationReportsProgressOncePerSolid)
{
    TestDesk desk;
    g_services.RunModelProcedure = nullptr;
    g_ports.maquetteBuilder = nullptr;
    g_services.ShowProgress = RecordProgress;
    for (int i = 0; i < 3; ++i) AppendSolid(16);
    g_displayFlags.radiation = 1;
    UpdateViews(VIEW_3D, REFRESH_PLAIN);
    EXPECT_EQ(counters_.progress, (std::vector<int32_t>{33, 66, 100, 0}));
    counters_.progress.clear();
    UpdateViews(VIEW_PLAN | VIEW_FACADE, REFRESH_PLAIN);  // without the 3D view in the mask no sun classes
    EXPECT_TRUE(counters_.progress.empty());
}

TEST_F(ViewRefreshTest, ActiveViewSizeOfTheViewWindows)
{
    TestDesk desk;
    ASSERT_TRUE(RunEventsUntilSettled());
    g_document->activeViewKind = VIEW_3D;
    int32_t w = -1, h = -1;
    GetActiveViewSize(&w, &h);
    wxSize size = desk.desk->GetModelCanvas()->GetClientSize();
    EXPECT_EQ(w, size.x);
    EXPECT_EQ(h, size.y);
    g_document->activeViewKind = VIEW_SHADING_MASK;
    w = h = -3;
    GetActiveViewSize(&w, &h);
    EXPECT_EQ(w, -3);
    EXPECT_EQ(h, -3);
}

// Which windows a refresh reaches: the three model views always, a page only while it is
// shown and only when it has a refresh of its own.
TEST_F(ViewRefreshTest, RefreshRowsFollowTheMaskAndTheShownPage)
{
    TestDesk desk;
    ASSERT_TRUE(RunEventsUntilSettled());
    qoDesk* d = desk.desk;
    qoAnalysisCanvas* host = d->GetAnalysisCanvas();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(RefreshedWindows(VIEW_MODEL),
              (std::vector<wxWindow*>{d->GetFloorCanvas(), d->GetElevationCanvas(), d->GetModelCanvas()}));
    EXPECT_TRUE(RefreshedWindows(VIEW_NO_WINDOW | VIEW_ANALYSIS | VIEW_TOOLS | VIEW_CONSOLE).empty());

    const struct {
        int32_t page;
        uint32_t bit;
        bool refreshed;
    } cases[] = {
        {PAGE_REPORT, VIEW_REPORT, true},
        {PAGE_PHASE_SHIFT, VIEW_PHASE_SHIFT, false},  // never redrawn by a refresh
        {PAGE_PSYCHROMETRIC, VIEW_PSYCHROMETRIC, true},
        {PAGE_STRESS, VIEW_STRESS, true},
        {PAGE_LAYOUT, VIEW_LAYOUT, true},
        {PAGE_SCHEDULE, VIEW_SCHEDULE, true},
    };
    for (const auto& c : cases) {
        host->ShowPage(c.page);
        wxWindow* page = host->GetPage(c.page);
        ASSERT_NE(page, nullptr) << c.page;
        ASSERT_TRUE(page->IsShown()) << c.page;
        const std::vector<wxWindow*> alone = RefreshedWindows(c.bit);
        EXPECT_EQ(alone, c.refreshed ? std::vector<wxWindow*>{page} : std::vector<wxWindow*>{}) << c.page;
        // Every bit at once: the page among the refreshed windows only when it has a row.
        const std::vector<wxWindow*> all = RefreshedWindows(0x1FFFFFF);
        EXPECT_EQ(std::count(all.begin(), all.end(), page), c.refreshed ? 1 : 0) << c.page;
    }
    // A page that is not shown is skipped.
    host->ShowPage(PAGE_STRESS);
    EXPECT_TRUE(RefreshedWindows(VIEW_REPORT).empty());
}

// A script asking for the model work again and again gets it once, when it ends; the
// switch of its refresh primitive still holds back what is asked while it is off.
TEST_F(ViewRefreshTest, ScriptsModelWorkIsDoneOnceWhenItsOutermostEvaluationEnds)
{
    ScriptInstallServices();
    g_services.RunModelProcedure = FakeModelProcedure;
    const struct {
        const char* text;
        int runs;  // maquette builds and model procedure runs once the text has ended
    } cases[] = {
        {"(تجديد 1) (تجديد 1) (تجديد 1) (تجديد 1)", 1},
        {"(تجديد 0) (تجديد 0) (تجديد 0)", 0},
        {"(تجديد 0) (تجديد 0) (تجديد 1)", 1},
        {"(تجديد 1) (تجديد 0)", 1},  // asked while it was on
        {"(تجديد 1) (تجديد 1 (", 1},  // runs up to the expression the text leaves unfinished
        {"1", 0},
    };
    for (const auto& c : cases) {
        counters_ = Counters{};
        g_viewRefreshEnabled = 1;
        ScriptEvaluateScript(c.text, 0);
        EXPECT_EQ(counters_.maquetteRuns, c.runs) << c.text;
        EXPECT_EQ(counters_.modelRuns, c.runs) << c.text;
    }
    // Outside a script the work is done at once again.
    g_viewRefreshEnabled = 1;
    counters_ = Counters{};
    UpdateViews(0, REFRESH_MAQUETTE);
    EXPECT_EQ(counters_.maquetteRuns, 1);
}

// The model procedure runs as a script of its own inside the deferred work: its refresh
// asks for no second round.
TEST_F(ViewRefreshTest, DeferredWorkOfAScriptRunsItsModelProcedureOnce)
{
    ScriptInstallServices();
    g_services.RunModelProcedure = [] {
        ++s_counters->modelRuns;
        ScriptEvaluateScript("(تجديد 1)", 0);
        AppendSolid(8);
    };
    ScriptEvaluateScript("(تجديد 1) (تجديد 1)", 0);
    EXPECT_EQ(counters_.modelRuns, 1);
    EXPECT_EQ(counters_.maquetteRuns, 1);
    EXPECT_EQ(CountFlags(8), 2);
}

// A primitive that numbers, reads or acts on the solid list sees it as it would have had
// nothing waited: the work asked for before it is done first. Here the cube is numbered after
// the rebuilt maquette, as the last solid; numbered before it, a rebuild at the end of the
// script would have put the maquette's solids after the number the script was given.
TEST_F(ViewRefreshTest, ASolidMadeByAScriptIsNumberedAfterTheWorkAskedBeforeIt)
{
    ScriptInstallServices();
    g_services.RunModelProcedure = FakeModelProcedure;
    g_viewRefreshEnabled = 1;
    UpdateViews(VIEW_MODEL, MODEL_WORK);
    counters_ = Counters{};
    static std::vector<std::wstring>* s_lines = nullptr;
    std::vector<std::wstring> lines;
    s_lines = &lines;
    g_scriptConsoleSink = [](const wchar_t* line) { s_lines->push_back(line); };
    ScriptEvaluateScript("(تجديد 1) (قبل (مكعب 1 1 1))", 1);
    g_scriptConsoleSink = nullptr;
    EXPECT_EQ(counters_.maquetteRuns, 1) << "done before the cube, and nothing left for the end";
    const std::wstring last = std::to_wstring(g_document->solids->count) + L".00";
    EXPECT_NE(std::find(lines.begin(), lines.end(), last), lines.end()) << "the cube is the last solid";
}
