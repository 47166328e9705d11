#include <cmath>

#include <gtest/gtest.h>

#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/junction.h"
#include "model/wall.h"
#include "views/plan_drawing.h"

namespace {

TEST(PlanDrawing, StipplePatternsByIndex)
{
    const struct {
        int32_t index;
        uint16_t pattern;
    } cases[] = {{0, 0}, {1, 0x0101}, {2, 0xAAAA}, {3, 0x00FF}, {4, 0x0C0F}, {5, 0x1C47}, {6, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(PlanStipplePattern(c.index), c.pattern) << c.index;
}

TEST(PlanDrawing, ValueRampFollowsCompletionAndStaysInTheTable)
{
    const struct {
        double completion;
        int32_t entry;
    } cases[] = {{0.0, 14},   {9.99, 14},  {10.0, 34},  {35.0, 54},   {99.9, 154},          {100.0, 164},
                 {109.9, 164}, {110.0, 164}, {1e300, 164}, {-0.5, 14}, {std::nan(""), 14}};
    for (const auto& c : cases) EXPECT_EQ(PlanValueRampEntry(c.completion), c.entry) << c.completion;
}

TEST(PlanDrawing, LineColourRuleFirstMatchWins)
{
    const PlanColour selection{0.0, 0.8, 0.8}, own{0.1, 0.2, 0.3};
    const PlanColour ramp35 = PlanPaletteColour(54);
    const struct {
        int32_t current, selected, sequence, hasTask;
        PlanColour expected;
    } cases[] = {
        {0, 1, 1, 1, PLAN_GREY},  // another floor is grey even when selected
        {1, 1, 1, 1, selection},  {1, 0, 1, 1, ramp35}, {1, 0, 0, 1, own},
        {1, 0, 1, 0, own},  // no task: no Sequence colour
    };
    for (const auto& c : cases) {
        PlanColour got = PlanLineColour(c.current, c.selected, selection, c.sequence, c.hasTask, 35.0, own);
        EXPECT_DOUBLE_EQ(got.r, c.expected.r);
        EXPECT_DOUBLE_EQ(got.g, c.expected.g);
        EXPECT_DOUBLE_EQ(got.b, c.expected.b);
    }
}

// A wall along x from x0 to x1, of the given thickness, centred on y = 0.
PlanAxis Member(double x0, double x1, double thickness)
{
    PlanAxis a;
    a.start = Vec4Make(x0, 0, 0);
    a.end = Vec4Make(x1, 0, 0);
    double h = thickness / 2;
    a.corners[0] = Vec4Make(x0, h, 0);
    a.corners[1] = Vec4Make(x1, h, 0);
    a.corners[2] = Vec4Make(x1, -h, 0);
    a.corners[3] = Vec4Make(x0, -h, 0);
    a.thickness = thickness;
    return a;
}

TEST(PlanDrawing, StraightJointStepOnlyWhereWidthChangesInLine)
{
    PlanAxis self = Member(0, 4, 0.25);
    PlanAxis turned = Member(0, 4, 0.15);
    turned.start = Vec4Make(4, 0, 0);
    turned.end = Vec4Make(4, 3, 0);
    const struct {
        PlanAxis next;
        size_t lines;
    } cases[] = {{Member(4, 7, 0.15), 2}, {Member(4, 7, 0.25), 0}, {turned, 0}};
    for (const auto& c : cases) EXPECT_EQ(PlanJointStep(self, c.next).size(), c.lines);
    std::vector<PlanLine> step = PlanJointStep(self, Member(4, 7, 0.15));
    EXPECT_DOUBLE_EQ(step[0].a.y, -0.125);
    EXPECT_DOUBLE_EQ(step[0].b.y, -0.075);
    EXPECT_DOUBLE_EQ(step[1].a.y, 0.125);
    EXPECT_DOUBLE_EQ(step[1].b.y, 0.075);
}

TEST(PlanDrawing, WallGetsOneLineBetweenEachPairOfLayers)
{
    const struct {
        std::vector<double> layers;
        size_t layerLines;
    } cases[] = {{{0.1}, 0}, {{0.1, 0.2}, 1}, {{0.1, 0.1, 0.1}, 2}, {{0.0, 0.0, 0.0}, 0}, {{}, 0}};
    for (const auto& c : cases) {
        PlanMemberFigure f = PlanMemberLines(Member(0, 4, 0.3), c.layers, 0, 0, nullptr);
        ASSERT_EQ(f.lines.size(), 1 + c.layerLines);
        for (const PlanLine& line : f.lines) {
            EXPECT_TRUE(std::isfinite(line.a.y) && std::isfinite(line.b.y));
        }
    }
    // Measured from side 1: the first boundary lies one layer below it.
    PlanMemberFigure f = PlanMemberLines(Member(0, 4, 0.3), {0.1, 0.2}, 0, 0, nullptr);
    EXPECT_NEAR(f.lines[1].a.y, 0.05, 1e-12);
    EXPECT_NEAR(f.lines[1].b.y, 0.05, 1e-12);
}

TEST(PlanDrawing, CapsCloseOnlyTheRequestedEnds)
{
    const struct {
        int32_t startClosed, endClosed;
        size_t lines;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}, {1, 1, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlanMemberLines(Member(0, 4, 0.2), {}, c.startClosed, c.endClosed, nullptr).lines.size(), c.lines);
    }
}

TEST(PlanDrawing, PostOutlineTurnsAboutItsPosition)
{
    std::vector<Vec4> c = PlanPostOutline(Vec4Make(1, 2, 0), 0.4, 0.2, 90.0);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0].x, 1.1, 1e-12);
    EXPECT_NEAR(c[0].y, 1.8, 1e-12);
    EXPECT_NEAR(c[2].x, 0.9, 1e-12);
    EXPECT_NEAR(c[2].y, 2.2, 1e-12);
}

TEST(PlanDrawing, CurveDrawsItsStoredPathUnlessSmoothed)
{
    PathRecord* path = PathCreate();
    for (double x : {0.0, 1.0, 2.0, 3.0}) {
        PointNode* p = PointNodeCreate();
        p->position = Vec4Make(x, x * x, 0);
        ListAppend(path->points, p);
    }
    const struct {
        int32_t smoothing;
        bool stored;
    } cases[] = {{0, true}, {1, true}, {-3, true}, {4, false}};
    for (const auto& c : cases) {
        std::vector<Vec4> points = PlanCurvePoints(path, c.smoothing);
        if (c.stored) {
            ASSERT_EQ(points.size(), 4u) << c.smoothing;
            EXPECT_DOUBLE_EQ(points[3].y, 9.0);
        } else {
            EXPECT_GT(points.size(), 4u);
        }
    }
    PathDestroy(&path);
    EXPECT_EQ(PlanCurveDotSize(6), 4);
    EXPECT_EQ(PlanCurveDotSize(2), 0);
}

}  // namespace

namespace {

// Two walls joined end to start at (4, 0), with single-layer composites of their own.
struct JoinedWalls {
    LayerRecord layer[2]{};
    CompositeRecord composite[2]{};
    WallRecord wall[2]{};
    JunctionRecord joint{};

    JoinedWalls(double t0, double t1, double secondEndY)
    {
        const double t[2] = {t0, t1};
        joint.walls = ListCreate(nullptr, nullptr);
        for (int32_t i = 0; i < 2; ++i) {
            layer[i].thickness = t[i];
            composite[i].layers = ListCreate(nullptr, nullptr);
            ListAppend(composite[i].layers, &layer[i]);
            WallRecord& w = wall[i];
            w.composite = &composite[i];
            w.start = i == 0 ? Vec4Make(0, 0, 0) : Vec4Make(4, 0, 0);
            w.end = i == 0 ? Vec4Make(4, 0, 0) : Vec4Make(7, secondEndY, 0);
            PlanAxis a = Member(w.start.x, w.end.x, t[i]);
            for (int32_t k = 0; k < 4; ++k) w.corners[k] = a.corners[k];
            ListAppend(joint.walls, &w);
        }
        wall[0].endJunction = &joint;
        wall[1].startJunction = &joint;
    }
    ~JoinedWalls()
    {
        ListDestroy(&joint.walls);
        for (CompositeRecord& c : composite) ListDestroy(&c.layers);
    }
};

TEST(PlanDrawing, WallRecordFindsTheWallContinuingAtItsEnd)
{
    const struct {
        double t0, t1, secondEndY;
        size_t lines;  // side 2, the open start's cap, and the step when there is one
    } cases[] = {{0.25, 0.15, 0.0, 4}, {0.25, 0.25, 0.0, 2}, {0.25, 0.15, 3.0, 2}};
    for (const auto& c : cases) {
        JoinedWalls walls(c.t0, c.t1, c.secondEndY);
        EXPECT_EQ(PlanWallFigure(&walls.wall[0]).lines.size(), c.lines) << c.t1 << " " << c.secondEndY;
    }
    // A third member at the joint makes it no straight joint.
    JoinedWalls walls(0.25, 0.15, 0.0);
    WallRecord third{};
    ListAppend(walls.joint.walls, &third);
    EXPECT_EQ(PlanWallFigure(&walls.wall[0]).lines.size(), 2u);
}

}  // namespace

namespace {

PathRecord* Square(double x0, double y0, double side)
{
    PathRecord* path = PathCreate();
    path->open = 0;
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        PointNode* p = PointNodeCreate();
        p->position = Vec4Make(x0 + c[0] * side, y0 + c[1] * side, 0);
        ListAppend(path->points, p);
    }
    return path;
}

// The fill is the slab's caps (checked with the plan's arrays); the outline draws the
// contours in their path order.
TEST(PlanDrawing, SlabContoursKeepTheirPathOrder)
{
    RegionRecord* region = RegionCreate();
    ListAppend(region->contours, Square(0, 0, 10));
    ListAppend(region->contours, Square(4, 4, 2));
    for (int32_t smoothing : {0, 1}) {
        std::vector<std::vector<Vec4>> outline = PlanSlabContours(region, smoothing);
        ASSERT_EQ(outline.size(), 2u);
        EXPECT_DOUBLE_EQ(outline[0][1].x, 10.0);
        EXPECT_DOUBLE_EQ(outline[1][1].x, 6.0);
    }
    std::vector<std::vector<Vec4>> smooth = PlanSlabContours(region, 4);
    ASSERT_EQ(smooth.size(), 2u);
    EXPECT_GT(smooth[0].size(), 4u);
    RegionDestroy(&region);
}

}  // namespace
