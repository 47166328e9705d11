#include "tools/tool_dispatcher.h"

#include <string>
#include <vector>

#include "base/gl_api.h"
#include "base/view_bits.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tools/commit.h"
#include "tools/interface_seams.h"

namespace {

// What a tool saw of the document when the dispatcher called it, and the order of the
// read-outs and tool calls.
struct Seen {
    int32_t phase;
    Vec4 point;
};
std::vector<Seen>* g_seen = nullptr;
std::vector<std::string>* g_calls = nullptr;
std::vector<std::wstring>* g_remote = nullptr;

void RecordingTool()
{
    g_seen->push_back({g_document->toolPhase, g_document->currentPoint});
    g_calls->push_back("tool");
}

// OpenGL stand-ins: the unprojection gives half-pixel model units and a facade depth, and
// notes the window depth it was asked for and every depth read.
std::vector<double>* g_unprojectDepths = nullptr;
int g_depthReads = 0;

void InstallFakeGl()
{
    g_gl.glGetDoublev = [](uint32_t, double* m) {
        for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    };
    g_gl.glGetIntegerv = [](uint32_t, int32_t* v) {
        v[0] = 0;
        v[1] = 0;
        v[2] = 200;
        v[3] = 100;
    };
    g_gl.glReadPixels = [](int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void* pixels) {
        g_depthReads++;
        *static_cast<float*>(pixels) = 0.5f;
    };
    g_gl.gluUnProject = [](double wx, double wy, double wz, const double*, const double*, const int32_t*, double* ox,
                           double* oy, double* oz) -> int32_t {
        g_unprojectDepths->push_back(wz);
        *ox = wx * 0.5;
        *oy = wy * 0.5;
        *oz = 2.5;
        return 1;
    };
}

class DispatcherTest : public ModelTest {
protected:
    FakeServices fake;
    std::vector<Seen> seen;
    std::vector<std::string> calls;
    std::vector<std::wstring> remote;
    std::vector<double> unprojectDepths;

    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        g_seen = &seen;
        g_calls = &calls;
        g_remote = &remote;
        g_services.ShowPointerReadout = [](const Vec4*) { g_calls->push_back("readout"); };
        g_toolPorts.sendRemoteCommand = [](const wchar_t* text) { g_remote->push_back(text); };
        for (int32_t id : {TOOL_WALL, TOOL_PANORAMIC, TOOL_WALL_HEIGHT}) ToolTable[id] = RecordingTool;
        g_unprojectDepths = &unprojectDepths;
        g_depthReads = 0;
        InstallFakeGl();
        Mat4Identity(&g_document->transforms[0].view);
        Mat4Identity(&g_document->transforms[1].view);
        g_document->pickTolerance = 0.01;
        g_document->snapStep = Vec4Make(0.5, 0.5, 0.5, 1);
        g_document->activeViewKind = VIEW_PLAN;
        g_document->currentTool = TOOL_WALL;
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        ToolTableReset();
        GlApiReset();
        g_toolPorts.sendRemoteCommand = [](const wchar_t*) {};
    }
};

TEST_F(DispatcherTest, TableHoldsTheKernelToolsAndNoOpElsewhere)
{
    ToolTableReset();
    EXPECT_EQ(ToolTable[0], nullptr);
    EXPECT_EQ(ToolTable[2], ToolRedo);
    EXPECT_EQ(ToolTable[3], ToolUndo);
    for (int32_t id : {1, 12, 15, 16, 28, 32, 38, 59, 76, 77}) EXPECT_EQ(ToolTable[id], ToolNoOp) << id;
    ToolNoOp();
    EXPECT_EQ(fake.prompts.back().message, 1129);
    EXPECT_EQ(fake.prompts.back().text, "");
}

TEST_F(DispatcherTest, PostedCommandTakesTheRawPointAndLeavesTheGestureAlone)
{
    g_document->gestureStart = Vec4Make(9, 9, 9);
    g_document->dragVector = Vec4Make(8, 8, 8);
    g_document->pointed = root;
    g_document->snapKind = 2;
    g_document->currentTool = TOOL_WALL_HEIGHT;
    ToolDispatcher(3, 7, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, 2);
    EXPECT_VEC2_NEAR(seen[0].point, 3, 7);
    EXPECT_EQ(g_document->currentPoint.z, 0.0);
    EXPECT_EQ(g_document->currentPoint.w, 1.0);
    EXPECT_VEC2_NEAR(g_document->gestureStart, 9, 9);
    EXPECT_VEC2_NEAR(g_document->dragVector, 8, 8);
    EXPECT_EQ(g_document->pointed, root);
    EXPECT_EQ(g_document->snapKind, 2);
    EXPECT_EQ(g_document->toolPhase, 3);
    EXPECT_EQ(g_document->currentTool, 104);
}

TEST_F(DispatcherTest, GestureInThePlanKeepsStartAndDragAndEndsHovering)
{
    ToolDispatcher(2, 2, 0);     // (1, 1) in the model
    ToolDispatcher(10, 6, 1);    // (5, 3)
    ToolDispatcher(14, 7, 1);    // (7, 3.5)
    ToolDispatcher(14, 7, 2);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].phase, 0);
    EXPECT_EQ(seen[1].phase, 1);
    EXPECT_EQ(seen[3].phase, 2);
    EXPECT_VEC2_NEAR(g_document->gestureStart, 1, 1);
    EXPECT_VEC2_NEAR(g_document->dragVector, 6, 2.5);
    EXPECT_EQ(g_document->dragVector.w, 1.0);
    EXPECT_EQ(g_document->currentPoint.z, 0.0);  // the plan drops the unprojected depth
    EXPECT_EQ(g_document->toolPhase, 3);
    EXPECT_EQ(g_document->snapKind, 5);  // snapped to the grid on the way
    // Every conversion unprojects at window depth 0 without reading the depth buffer; the
    // release converts twice, for the tool and for the read-out after it.
    EXPECT_EQ(unprojectDepths, std::vector<double>(5, 0.0));
    EXPECT_EQ(g_depthReads, 0);
}

TEST_F(DispatcherTest, WithoutOpenGlThePlanKeepsThePreviousPointOnTheGround)
{
    GlApiReset();  // the headless defaults cannot unproject
    g_document->currentPoint = Vec4Make(3.2, 4.4, 7.0);
    ToolDispatcher(50, 60, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_VEC2_NEAR(seen[0].point, 3.0, 4.5);  // the old point, snapped to the grid
    EXPECT_EQ(seen[0].point.z, 0.0);
}

TEST_F(DispatcherTest, FacadeKeepsTheUnprojectedDepth)
{
    g_document->activeViewKind = VIEW_FACADE;
    g_document->snapStep = Vec4Make(0, 0, 0, 1);  // no grid: the point stays as converted
    ToolDispatcher(3, 5, 0);
    EXPECT_EQ(g_document->currentPoint.x, 1.5);
    EXPECT_EQ(g_document->currentPoint.y, 2.5);
    EXPECT_EQ(g_document->currentPoint.z, 2.5);
}

TEST_F(DispatcherTest, PanAndZoomConvertWithoutSnapping)
{
    g_document->currentTool = TOOL_PANORAMIC;
    g_document->pointed = root;
    g_document->snapKind = 3;
    g_document->pickedVertex = 1;
    ToolDispatcher(3, 3, 0);
    EXPECT_VEC2_NEAR(g_document->currentPoint, 1.5, 1.5);  // not rounded to the grid
    EXPECT_EQ(g_document->pointed, root);
    EXPECT_EQ(g_document->snapKind, 3);
    EXPECT_EQ(g_document->pickedVertex, 1);
}

// A hover shows the read-out before the tool; the release of a press shows it after the
// tool, for the model as the release left it; a press, a drag and a command posted at its
// release alone show none.
TEST_F(DispatcherTest, HoverShowsTheReadOutBeforeTheToolAndAReleaseAfterIt)
{
    ToolDispatcher(1, 1, 0);
    ToolDispatcher(1, 1, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"tool", "tool"}));
    ToolDispatcher(1, 1, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"tool", "tool", "tool", "readout"}));
    calls.clear();
    ToolDispatcher(1, 1, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"readout", "tool"}));
    calls.clear();
    ToolDispatcher(1, 1, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"tool"}));
}

TEST_F(DispatcherTest, UnknownViewKindLeavesThePointAndThePickState)
{
    g_document->activeViewKind = VIEW_3D;  // the 3D view never dispatches
    g_document->currentPoint = Vec4Make(7, 8, 9);
    g_document->snapKind = 2;
    ToolDispatcher(1, 1, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].point.z, 9.0);
    EXPECT_VEC2_NEAR(seen[0].point, 7, 8);
    EXPECT_EQ(g_document->snapKind, 2);
}

TEST_F(DispatcherTest, ToolIdZeroCallsNothing)
{
    g_document->currentTool = TOOL_NONE;
    ToolDispatcher(1, 1, 2);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(g_document->toolPhase, 3);
}

TEST_F(DispatcherTest, UndoAndRedoActOnReleaseOnlyAndGoToTheServerWhileConnected)
{
    WallRecord* w = WallCopy(g_document->wallTemplate);
    Transaction* t = CommitBegin(TOOL_WALL);
    CommitAdd(t, w);
    CommitPush(t);

    for (int32_t id : {TOOL_UNDO, TOOL_REDO}) {
        g_document->currentTool = id;
        for (int32_t phase : {0, 1, 3}) ToolDispatcher(0, 0, phase);
        EXPECT_EQ(t->applied, 1) << id;
    }
    g_document->currentTool = TOOL_UNDO;
    ToolDispatcher(0, 0, 2);
    EXPECT_EQ(t->applied, 0);
    EXPECT_EQ(fake.prompts.back().message, 214);
    g_document->currentTool = TOOL_REDO;
    ToolDispatcher(0, 0, 2);
    EXPECT_EQ(t->applied, 1);

    g_document->connected = 1;
    g_document->currentTool = TOOL_UNDO;
    ToolDispatcher(0, 0, 2);
    g_document->currentTool = TOOL_REDO;
    ToolDispatcher(0, 0, 2);
    EXPECT_EQ(t->applied, 1);
    EXPECT_EQ(remote, (std::vector<std::wstring>{L"(إلغاء)", L"(إعادة)"}));
}

}  // namespace
