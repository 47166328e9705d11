#include "tools/creation_gesture.h"
#include "tools/polygon_tools.h"

#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/slab.h"
#include "tests/tools/tool_fixture.h"

namespace {

using GD = GestureDriver;

std::vector<std::pair<double, double>> PointsOf(const PathRecord* path)
{
    std::vector<std::pair<double, double>> out;
    for (PointNode* node : ListItems<PointNode>(path->points)) out.emplace_back(node->position.x, node->position.y);
    return out;
}

using Points = std::vector<std::pair<double, double>>;

class PolygonToolTest : public ToolTest {
protected:
    PathRecord* Outline(SlabRecord* s) { return ListItemAs<PathRecord>(s->contours->contours, 0); }
};

TEST_F(PolygonToolTest, CurveGetsAVertexOnItsSegmentAndUndoesItBeforeItself)
{
    DocumentState* d = g_document;
    Use(TOOL_CURVE);
    GD::Drag(0, 0, 4, 0);  // A to B
    EXPECT_EQ(LastPrompt(), 206);
    ASSERT_EQ(floor->curves->count, 1u);
    CurveRecord* c = ListItemAs<CurveRecord>(floor->curves, 0);

    GD::Send(3, 2, 0);  // the middle of A-B hands over to the vertex tool
    EXPECT_EQ(d->currentTool, TOOL_VERTEX);
    EXPECT_EQ(d->returnTool, TOOL_CURVE);
    GD::Send(3, 2, 0);
    EXPECT_EQ(LastPrompt(), 391);
    GD::Send(0, 2, 0);
    GD::Send(1, 2, 3);  // to C
    EXPECT_EQ(LastPrompt(), 392);
    GD::Send(2, 2, 3);
    EXPECT_EQ(LastPrompt(), 393);
    EXPECT_EQ(PointsOf(c->path), (Points{{0, 0}, {2, 3}, {4, 0}}));

    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 394);
    EXPECT_EQ(PointsOf(c->path), (Points{{0, 0}, {4, 0}}));
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 207);
    EXPECT_EQ(floor->curves->count, 0u);
    ApplyTransaction();
    ApplyTransaction();
    EXPECT_EQ(PointsOf(c->path), (Points{{0, 0}, {2, 3}, {4, 0}}));

    // Away from the curve the vertex tool hands back, silently; the next hover invites.
    size_t prompts = fake.prompts.size();
    GD::Send(3, 8, 8);
    EXPECT_EQ(d->currentTool, TOOL_CURVE);
    EXPECT_EQ(fake.prompts.size(), prompts);
    GD::Send(3, 8, 8);
    EXPECT_EQ(LastPrompt(), 204);
}

TEST_F(PolygonToolTest, CurvePressOnAnotherCurveStartsOnlyAtAVertex)
{
    Use(TOOL_CURVE);
    GD::Drag(0, 0, 4, 0);
    g_document->connected = 1;
    GD::Send(0, 6, 6);
    EXPECT_EQ(LastPrompt(), CREATION_WHILE_CONNECTED) << "not a failure: creation waits for the disconnection";
    g_document->connected = 0;
    GD::Drag(4, 0, 4, 4);  // from B, a vertex of the first curve
    EXPECT_EQ(floor->curves->count, 2u);
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(ListItemAs<CurveRecord>(floor->curves, 1)->path->points, 0)->position, 4, 0);
}

TEST_F(PolygonToolTest, RefusedVertexPressWritesNoDoneMessage)
{
    DocumentState* d = g_document;
    Use(TOOL_VERTEX);
    d->returnTool = TOOL_SELECTION;  // stays whatever it points at
    uint32_t before = JournalCount();
    GD::Send(3, 5, 5);
    GD::Send(0, 5, 5);
    EXPECT_EQ(LastPrompt(), 395);
    size_t prompts = fake.prompts.size();
    GD::Send(1, 6, 6);
    GD::Send(2, 6, 6);
    EXPECT_FALSE(Shown(393, prompts));
    EXPECT_EQ(JournalCount(), before);
}

// Clicks of the plan view: a press and its release at one point.
void Click(double x, double y)
{
    GD::Send(3, x, y);
    GD::Send(0, x, y);
    GD::Send(2, x, y);
}

// A slab of three corners, the last set by a double-click (two clicks at one point).
SlabRecord* DrawTriangle(FloorRecord* floor)
{
    Click(0, 0);
    Click(4, 0);
    Click(4, 3);
    Click(4, 3);
    GD::Send(3, 10, 10);
    return ListItemAs<SlabRecord>(floor->slabs, floor->slabs->count - 1);
}

TEST_F(PolygonToolTest, SlabStaysCounterClockwiseAndUndoTakesOutTheInsertedVertexItself)
{
    DocumentState* d = g_document;
    Use(TOOL_SLAB);
    SlabRecord* s = DrawTriangle(floor);
    EXPECT_TRUE(Shown(321));
    ASSERT_EQ(floor->slabs->count, 1u);
    ASSERT_EQ(s->contours->contours->count, 1u);
    EXPECT_EQ(Outline(s)->open, 0);
    const Points triangle{{0, 0}, {4, 0}, {4, 3}};
    EXPECT_EQ(PointsOf(Outline(s)), triangle);

    // A point on A-B dragged outwards keeps the contour counter-clockwise.
    GD::Send(3, 2, 0);
    ASSERT_EQ(d->currentTool, TOOL_VERTEX);
    GD::Send(3, 2, 0);
    GD::Send(0, 2, 0);
    GD::Send(1, 2, -3);
    GD::Send(2, 2, -3);
    Points ccw = PointsOf(Outline(s));
    EXPECT_EQ(ccw, (Points{{0, 0}, {2, -3}, {4, 0}, {4, 3}}));
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);

    // A point on edge (4,0)-(4,3) dragged far to the other side turns the contour: it is
    // reversed at once.
    GD::Send(3, 4, 1.5);
    GD::Send(0, 4, 1.5);
    GD::Send(1, -8, 1.5);
    GD::Send(2, -8, 1.5);
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);
    EXPECT_EQ(Outline(s)->points->count, 5u);

    UndoTransaction();
    EXPECT_EQ(PointsOf(Outline(s)), ccw) << "the dragged vertex is the one taken out";
    ApplyTransaction();
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);
    UndoTransaction();
    UndoTransaction();
    EXPECT_EQ(PointsOf(Outline(s)), triangle);
}

TEST_F(PolygonToolTest, SlabWithAHoleNeverHandsOver)
{
    DocumentState* d = g_document;
    Use(TOOL_SLAB);
    SlabRecord* s = DrawTriangle(floor);
    PathRecord* hole = PathCreate();
    hole->open = 0;
    ListAppend(s->contours->contours, hole);
    GD::Send(3, 2, 0);
    EXPECT_EQ(d->currentTool, TOOL_SLAB);
    EXPECT_EQ(LastPrompt(), 319);
}

}  // namespace
