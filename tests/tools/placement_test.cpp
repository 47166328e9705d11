/*
 * Checks placement in two stages: first the bare geometry of a line, the points of a row on it and
 * offsets along a wall, then the elements that come out of the same numbers in a document. The
 * line is not passed as an argument: its origin sits on the current user, its length, angle and
 * segment count in globals, so Place has to run before PlacementCreate or PlacementPlay. Results
 * are read back from the floor's lists, the journal count and the prompts, and undo shows which
 * element belongs to which step.
 */
#include "tools/placement.h"

#include <cmath>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/curve.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "tests/tools/remote_recorder.h"
#include "tests/tools/tool_fixture.h"
#include "tools/creation_gesture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(PlacementMaths, LineRowAndWallOffset)
{
    // Angles are radians from the x axis, and the end is the origin plus length times (cos, sin):
    // 5 at pi/2 from (0, 0) gives (0, 5). Cosine of kPi / 2 is not exactly zero in doubles, hence
    // the tolerance on x and y.
    const struct {
        Vec4 origin;
        double length, angle;
        double endX, endY;
    } lines[] = {
        {Vec4Make(0, 0, 0), 5, kPi / 2, 0, 5},
        {Vec4Make(1, 1, 2), 10, 0, 11, 1},
        {Vec4Make(3, 4, 0), 0, 1.2, 3, 4},
        {Vec4Make(0, 0, 0), 2, kPi, -2, 0},
    };
    for (const auto& c : lines) {
        const PlacementLine line = PlacementLineMake(c.origin, c.length, c.angle);
        EXPECT_NEAR(line.end.x, c.endX, 1e-12);
        EXPECT_NEAR(line.end.y, c.endY, 1e-12);
        EXPECT_EQ(line.end.z, c.origin.z) << "the line keeps the origin's height";
    }

    // Four segments mean five points, so the index runs to 4 inclusive. The spacing is 10 / 4 =
    // 2.5, which puts point 1 at 1 + 2.5 = 3.5.
    const PlacementLine row = PlacementLineMake(Vec4Make(1, 1, 0), 10, 0);
    const double xs[] = {1, 3.5, 6, 8.5, 11};
    for (int32_t i = 0; i <= 4; i++) EXPECT_NEAR(PlacementRowPoint(row, i, 4).x, xs[i], 1e-12) << i;
    // With a single segment, point 1 is the end of the line, 1 + 10 = 11.
    EXPECT_NEAR(PlacementRowPoint(row, 1, 0).x, 11, 1e-12) << "no segments counts as one";

    const Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(6, 0, 0);
    // The offset is the distance from the wall's start to the foot of p, held between 0 and the
    // wall's length. A foot at x = 9 on a wall of 6 therefore gives 6, and on the reversed wall x
    // = 2 lies 6 - 2 = 4 from the start.
    const struct {
        Vec4 start, end, p;
        double offset;
    } feet[] = {
        {a, b, Vec4Make(2, 0, 0), 2},   {a, b, Vec4Make(2, 3, 0), 2},  // off the axis: its foot
        {a, b, Vec4Make(-4, 1, 0), 0},  {a, b, Vec4Make(9, -1, 0), 6},  // kept on the wall
        {b, a, Vec4Make(2, 0, 0), 4},                                   // from the wall's start
        {a, a, Vec4Make(2, 0, 0), 0},                                   // a wall without length
        {Vec4Make(0, 0, 0), Vec4Make(3, 4, 0), Vec4Make(3, 4, 0), 5},
    };
    for (const auto& c : feet) EXPECT_NEAR(PlacementWallOffset(c.start, c.end, c.p), c.offset, 1e-12);
}

class PlacementTest : public ToolTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because Place writes through g_document and its current user.
        ToolTest::SetUp();
        Place(Vec4Make(1, 1, 0), 10, 0, 4);
    }
    void TearDown() override
    {
        // The globals live outside the document and would otherwise carry one test's line into the
        // next.
        g_placementLength = 0;
        g_placementAngle = 0;
        g_placementSegments = 1;
        ToolTest::TearDown();
    }
    // Overwrites all four inputs. A call that leaves out the segments goes back to 1, not to the 4
    // that SetUp chose.
    static void Place(const Vec4& origin, double length, double angle, int32_t segments = 1)
    {
        g_document->currentUser->origin = origin;
        g_placementLength = length;
        g_placementAngle = angle;
        g_placementSegments = segments;
    }
};

TEST_F(PlacementTest, SymbolRowIsOneStepPerSymbolUndoneFromTheLast)
{
    // Unlike the origin's height of 0, so the check below can tell which of the two a symbol
    // received.
    g_document->symbolTemplate->position.z = 0.7;
    // A tool other than the one passed in, to show that creating symbols leaves the user's choice
    // of tool as it was.
    g_document->currentTool = TOOL_SELECTION;
    ASSERT_EQ(PlacementCreate(TOOL_SYMBOL), 5);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
    EXPECT_EQ(JournalCount(), 5u);
    ASSERT_EQ(floor->symbols->count, 5u);
    const double xs[] = {1, 3.5, 6, 8.5, 11};
    for (uint32_t k = 0; k < 5; k++) {
        const SymbolRecord* s = ListItemAs<SymbolRecord>(floor->symbols, k);
        EXPECT_VEC2_NEAR(s->position, xs[k], 1);
        EXPECT_EQ(s->position.z, 0.7) << "the template's height";
    }
    // Kept to identify the record after the undo: the count alone would not show that the last
    // symbol went and not another.
    const SymbolRecord* last = ListItemAs<SymbolRecord>(floor->symbols, 4);
    UndoTransaction();
    EXPECT_EQ(floor->symbols->count, 4u);
    EXPECT_EQ(ListIndexOf(floor->symbols, last), -1);

    // A line without length: one symbol at the origin, whatever the count.
    Place(Vec4Make(2, 3, 0), 0, 0, 6);
    // The undo left four symbols, so the new one is at index 4. Six segments would otherwise have
    // stacked seven symbols on one spot.
    EXPECT_EQ(PlacementCreate(TOOL_SYMBOL), 1);
    EXPECT_VEC2_NEAR(ListItemAs<SymbolRecord>(floor->symbols, 4)->position, 2, 3);
}

TEST_F(PlacementTest, WallBeamCurveAndPostAlongTheLine)
{
    // Straight up, so that ignoring the angle would show: the end would be (5, 0) instead of (0,
    // 5).
    Place(Vec4Make(0, 0, 0), 5, kPi / 2);
    g_document->postTemplate->position.z = 0.4;
    for (int32_t tool : {TOOL_WALL, TOOL_BEAM, TOOL_CURVE, TOOL_POST}) EXPECT_EQ(PlacementCreate(tool), 1) << tool;
    EXPECT_EQ(JournalCount(), 4u);
    ASSERT_EQ(floor->walls->count, 1u);
    const WallRecord* w = ListItemAs<WallRecord>(floor->walls, 0);
    EXPECT_VEC2_NEAR(w->start, 0, 0);
    EXPECT_VEC2_NEAR(w->end, 0, 5);
    ASSERT_EQ(floor->beams->count, 1u);
    EXPECT_VEC2_NEAR(ListItemAs<BeamRecord>(floor->beams, 0)->end, 0, 5);
    ASSERT_EQ(floor->curves->count, 1u);
    // A curve keeps its geometry in a path, where the line's two ends become two points in drawing
    // order.
    const List* points = ListItemAs<CurveRecord>(floor->curves, 0)->path->points;
    ASSERT_EQ(points->count, 2u);
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(points, 0)->position, 0, 0);
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(points, 1)->position, 0, 5);
    ASSERT_EQ(floor->posts->count, 1u);
    const PostRecord* p = ListItemAs<PostRecord>(floor->posts, 0);
    EXPECT_VEC2_NEAR(p->position, 0, 0);
    EXPECT_EQ(p->position.z, 0.4);
    // Each is its own step.
    UndoTransaction();
    // The post was made last, so a single undo removes it and leaves the curve made before it.
    EXPECT_EQ(floor->posts->count, 0u);
    EXPECT_EQ(floor->curves->count, 1u);
}

TEST_F(PlacementTest, RefusalsLeaveTheJournalAndTheServerAlone)
{
    // Lies under the origin (1, 0) used below, so the opening cases are refused for their length
    // or the connection. With no wall there, no prompt would appear at all.
    AddWall(0, 0, 6, 0);
    RemoteRecorder remote;
    const struct {
        int32_t tool;
        int32_t connected;
        double length;
        int32_t message;
    } cases[] = {
        // A line without length makes nothing sound of the kinds that run along it.
        {TOOL_WALL, 0, 0, 215},
        {TOOL_BEAM, 0, 0, 258},
        {TOOL_CURVE, 0, 0, 208},
        {TOOL_OPENING, 0, 0, 228},
        // While connected an element made here alone would never reach the peers: every
        // kind says that creating is not available then, not that it failed.
        {TOOL_WALL, 1, 3, CREATION_WHILE_CONNECTED},
        {TOOL_BEAM, 1, 3, CREATION_WHILE_CONNECTED},
        {TOOL_CURVE, 1, 3, CREATION_WHILE_CONNECTED},
        {TOOL_OPENING, 1, 3, CREATION_WHILE_CONNECTED},
        {TOOL_POST, 1, 3, CREATION_WHILE_CONNECTED},
        {TOOL_SYMBOL, 1, 3, CREATION_WHILE_CONNECTED},
    };
    // The wall added above is already counted, so the comparison is with this number and not with
    // zero.
    const uint32_t elements = floor->walls->count;
    for (const auto& c : cases) {
        g_document->connected = c.connected;
        Place(Vec4Make(1, 0, 0), c.length, 0, 3);
        EXPECT_EQ(PlacementCreate(c.tool), 0) << c.tool;
        EXPECT_EQ(LastPrompt(), c.message) << c.tool;
        EXPECT_EQ(JournalCount(), 0u) << c.tool;
    }
    // The last cases leave the flag at 1; it is cleared before the fixture is taken down.
    g_document->connected = 0;
    EXPECT_TRUE(remote.sent.empty());
    EXPECT_EQ(floor->walls->count, elements);
    EXPECT_EQ(floor->symbols->count, 0u);
    EXPECT_EQ(ListItemAs<WallRecord>(floor->walls, 0)->openings->count, 0u);
}

TEST_F(PlacementTest, OpeningOffsetsComeFromTheSnappedStartProjectedOntoItsWall)
{
    WallRecord* wall = AddWall(0, 0, 6, 0);
    // The field made serves as both the expected return value and the expected number of openings.
    // Drawn backwards from x = 5 to x = 2, the offsets still come out ascending, 2 then 5.
    const struct {
        Vec4 origin;
        double length, angle;
        int32_t made;
        double start, end;
    } cases[] = {
        {Vec4Make(1, 0.02, 0), 3, 0, 1, 1, 4},        // snapped onto the wall
        {Vec4Make(2, 0, 0), 3, kPi / 4, 1, 2, 2 + 3 * std::cos(kPi / 4)},  // the end's foot
        {Vec4Make(4, 0, 0), 5, 0, 1, 4, 6},           // the end kept on the wall
        {Vec4Make(5, 0, 0), 3, kPi, 1, 2, 5},         // drawn backwards
        {Vec4Make(3, 2, 0), 3, 0, 0, 0, 0},           // no wall under the origin
    };
    for (const auto& c : cases) {
        Place(c.origin, c.length, c.angle);
        // LastPrompt would still return an earlier message, so silence is shown by the number of
        // prompts staying the same.
        const size_t prompts = fake.prompts.size();
        ASSERT_EQ(PlacementCreate(TOOL_OPENING), c.made) << c.origin.x;
        ASSERT_EQ(wall->openings->count, static_cast<uint32_t>(c.made));
        if (!c.made) {
            EXPECT_EQ(fake.prompts.size(), prompts) << "nothing is said";
            continue;
        }
        const OpeningRecord* o = ListItemAs<OpeningRecord>(wall->openings, 0);
        EXPECT_EQ(o->wall, wall);
        EXPECT_NEAR(o->startOffset, c.start, 1e-9);
        EXPECT_NEAR(o->endOffset, c.end, 1e-9);
        // The next origin must find the wall, not this opening.
        UndoTransaction();
    }
    // Across the wall: both feet at one point, an opening without width.
    Place(Vec4Make(2, 0, 0), 3, kPi / 2);
    // The line runs from (2, 0) to (2, 3); both ends project to offset 2, and the answer is the
    // same 228 as for a line of no length.
    EXPECT_EQ(PlacementCreate(TOOL_OPENING), 0);
    EXPECT_EQ(LastPrompt(), 228);
    EXPECT_EQ(wall->openings->count, 0u);
}

TEST_F(PlacementTest, GesturePlaysADragAlongTheLineInThePlan)
{
    // Ten pixels to a model unit: the line from (1, 1) to (1, 3) spans pixels (10, 10) to (10,
    // 30).
    g_toolViews.Project = [](double* x, double* y, const Vec4* p) {
        *x = p->x * 10.0;
        *y = p->y * 10.0;
    };
    WallRecord* w = AddWall(0, 5, 4, 5);
    // The line stops at y = 3, short of the wall at y = 5, so the wall moves because it is
    // selected and not because it was pressed.
    w->selected = 1;
    Place(Vec4Make(1, 1, 0), 2, kPi / 2);
    g_document->activeViewKind = VIEW_FACADE;
    PlacementPlay(TOOL_DISPLACEMENT);
    // A drag of 2 at pi/2 is a shift of (0, 2): y goes from 5 to 7 and x stays.
    EXPECT_VEC2_NEAR(w->start, 0, 7);
    EXPECT_VEC2_NEAR(w->end, 4, 7);
    EXPECT_EQ(JournalCount(), 1u);
    // The gesture is meant for the plan, yet the facade view is active again afterwards. The tool,
    // by contrast, stays on the one played.
    EXPECT_EQ(g_document->activeViewKind, static_cast<int32_t>(VIEW_FACADE));
    EXPECT_EQ(g_document->currentTool, TOOL_DISPLACEMENT);
}

}  // namespace
