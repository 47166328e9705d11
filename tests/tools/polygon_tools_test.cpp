#include "tools/creation_gesture.h"
#include "tools/polygon_tools.h"

#include <string>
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

size_t Count(const FakeServices& fake, int32_t message, size_t since)
{
    size_t n = 0;
    for (size_t k = since; k < fake.prompts.size(); k++) n += fake.prompts[k].message == message ? 1 : 0;
    return n;
}

// The press makes a pending slab of one closed contour of two points, the drag moves the
// second and the release says that the slab is done, once. The closing segment of that
// contour takes the next corner after the second point.
TEST_F(PolygonToolTest, SlabIsDrawnByADragAndItsClosingSegmentTakesTheNextCorner)
{
    DocumentState* d = g_document;
    Use(TOOL_SLAB);
    const size_t prompts = fake.prompts.size();
    const uint32_t journal = JournalCount();
    GD::Send(3, 0, 0);
    EXPECT_EQ(LastPrompt(), 319);
    GD::Send(0, 0, 0);
    ASSERT_EQ(floor->slabs->count, 1u) << "pending from the press on";
    SlabRecord* s = ListItemAs<SlabRecord>(floor->slabs, 0);
    ASSERT_EQ(s->contours->contours->count, 1u);
    EXPECT_EQ(Outline(s)->open, 0);
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{0, 0}, {0, 0}}));
    GD::Send(1, 2, 0);
    EXPECT_EQ(LastPrompt(), 320);
    GD::Send(1, 4, 0);
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{0, 0}, {4, 0}}));
    EXPECT_FALSE(Shown(321, prompts)) << "not done before the release";
    GD::Send(2, 4, 0);
    EXPECT_EQ(LastPrompt(), 321);
    EXPECT_EQ(Count(fake, 321, prompts), 1u);
    EXPECT_EQ(JournalCount(), journal + 1);

    // On the slab's edge the slab tool hands over to the vertex tool, without a message.
    size_t before = fake.prompts.size();
    GD::Send(3, 2, 0);
    EXPECT_EQ(d->currentTool, TOOL_VERTEX);
    EXPECT_EQ(d->returnTool, TOOL_SLAB);
    EXPECT_EQ(fake.prompts.size(), before);
    GD::Send(3, 2, 0);
    EXPECT_EQ(LastPrompt(), 391);
    GD::Send(0, 2, 0);
    GD::Send(1, 2, 3);
    EXPECT_EQ(LastPrompt(), 392);
    GD::Send(2, 2, 3);
    EXPECT_EQ(LastPrompt(), 393);
    // Both segments of the contour lie on A-B and the snap keeps the first: C goes between A
    // and B, and the contour, clockwise then, is turned at once. The ring is A, B, C.
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{4, 0}, {2, 3}, {0, 0}}));
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);

    // Away from the slab the vertex tool hands back, silently; the next hover invites.
    before = fake.prompts.size();
    GD::Send(3, 8, 8);
    EXPECT_EQ(d->currentTool, TOOL_SLAB);
    EXPECT_EQ(fake.prompts.size(), before);
    GD::Send(3, 8, 8);
    EXPECT_EQ(LastPrompt(), 319);

    // Undo takes the corner out first, then the slab.
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 394);
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{0, 0}, {4, 0}}));
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 322);
    EXPECT_EQ(floor->slabs->count, 0u);
    ApplyTransaction();
    ApplyTransaction();
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{4, 0}, {2, 3}, {0, 0}}));

    // The closing segment B-A picked (its index is the one after the last point): the new
    // corner is appended after B.
    UndoTransaction();
    ASSERT_EQ(PointsOf(Outline(s)), (Points{{0, 0}, {4, 0}}));
    Use(TOOL_VERTEX);
    d->returnTool = TOOL_SLAB;
    const auto phase = [&](int32_t p, double x, double y) {
        d->toolPhase = p;
        d->pointed = s;
        d->snapKind = 2;
        d->pickedVertex = 2;
        d->currentPoint = Vec4Make(x, y, 0);
        ToolVertex();
    };
    phase(3, 2, 0);
    EXPECT_EQ(d->currentTool, TOOL_VERTEX);
    phase(0, 2, 0);
    phase(1, 2, 3);
    phase(2, 2, 3);
    EXPECT_EQ(LastPrompt(), 393);
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{0, 0}, {4, 0}, {2, 3}}));
}

// A slab that encloses nothing is never reported as done: a press released where it was
// pressed is refused, and the pending slab leaves the model and the journal.
TEST_F(PolygonToolTest, SlabPressedAndReleasedAtOnePointIsRefused)
{
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> moves;  // between the press at (1, 1) and the release
    } cases[] = {
        {"a click", {}},
        {"a double-click", {}},
        {"a drag back to the press", {{3, 1}, {3, 3}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(TOOL_SLAB);
        const size_t prompts = fake.prompts.size();
        const uint32_t journal = JournalCount();
        const int clicks = std::string(c.name) == "a double-click" ? 2 : 1;
        for (int k = 0; k < clicks; k++) {
            GD::Send(3, 1, 1);
            GD::Send(0, 1, 1);
            for (const auto& m : c.moves) GD::Send(1, m.first, m.second);
            GD::Send(2, 1, 1);
            EXPECT_EQ(LastPrompt(), 323);
        }
        EXPECT_EQ(floor->slabs->count, 0u);
        EXPECT_EQ(JournalCount(), journal);
        EXPECT_FALSE(Shown(321, prompts));
    }
    // Outside the plan, or on a slab away from its vertices, nothing is pressed at all.
    Use(TOOL_SLAB, VIEW_FACADE);
    GD::Send(0, 1, 1);
    EXPECT_EQ(LastPrompt(), 323);
    EXPECT_EQ(floor->slabs->count, 0u);
}

TEST_F(PolygonToolTest, SlabStaysCounterClockwiseAndUndoTakesOutTheInsertedVertexItself)
{
    DocumentState* d = g_document;
    Use(TOOL_SLAB);
    GD::Drag(0, 0, 4, 0);
    EXPECT_EQ(LastPrompt(), 321);
    ASSERT_EQ(floor->slabs->count, 1u);
    SlabRecord* s = ListItemAs<SlabRecord>(floor->slabs, 0);

    // Below A-B the new corner turns the contour clockwise: it is reversed at once.
    GD::Send(3, 2, 0);
    ASSERT_EQ(d->currentTool, TOOL_VERTEX);
    GD::Send(3, 2, 0);
    GD::Send(0, 2, 0);
    GD::Send(1, 2, -3);
    GD::Send(2, 2, -3);
    Points ccw = PointsOf(Outline(s));
    EXPECT_EQ(ccw.size(), 3u);
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);

    // A point on edge (4,0)-(0,0) dragged far to the other side turns the contour again.
    GD::Send(3, 1, 0);
    ASSERT_EQ(d->currentTool, TOOL_VERTEX);
    GD::Send(0, 1, 0);
    GD::Send(1, 1, 8);
    GD::Send(2, 1, 8);
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);
    EXPECT_EQ(Outline(s)->points->count, 4u);

    UndoTransaction();
    EXPECT_EQ(PointsOf(Outline(s)), ccw) << "the dragged vertex is the one taken out";
    ApplyTransaction();
    EXPECT_GT(PathSignedArea(Outline(s)), 0.0);
    UndoTransaction();
    UndoTransaction();
    EXPECT_EQ(PointsOf(Outline(s)), (Points{{0, 0}, {4, 0}}));
}

TEST_F(PolygonToolTest, SlabWithAHoleNeverHandsOver)
{
    DocumentState* d = g_document;
    Use(TOOL_SLAB);
    GD::Drag(0, 0, 4, 0);
    SlabRecord* s = ListItemAs<SlabRecord>(floor->slabs, 0);
    PathRecord* hole = PathCreate();
    hole->open = 0;
    ListAppend(s->contours->contours, hole);
    GD::Send(3, 2, 0);
    EXPECT_EQ(d->currentTool, TOOL_SLAB);
    EXPECT_EQ(LastPrompt(), 319);
}

}  // namespace
