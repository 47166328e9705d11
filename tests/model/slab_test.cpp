/*
 * Checks the measures read from a slab by giving it small outlines whose perimeter, area and
 * direction can be worked out by hand. The tests share one slab, made afresh for each of them:
 * contours go into its region, the first as the outline and later ones as holes, and the measures
 * are then read back. A test that wants another outline empties the region first. The remaining
 * tests cover smoothing, sun hours, copying and the style setters, where the slab's own fields
 * decide the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/region.h"
#include "model/slab.h"
#include "tests/model/model_fixture.h"

namespace {

// Builds a path in the plane z = 0 from x, y pairs, closed unless open is given. Nothing owns the
// path yet; the tests here hand it to the slab through Add.
PathRecord* Contour(std::initializer_list<std::pair<double, double>> points, int32_t open = 0)
{
    PathRecord* path = PathCreate();
    path->open = open;
    for (const auto& p : points) {
        PointNode* n = PointNodeCreate();
        n->position = Vec4Make(p.first, p.second, 0);
        ListAppend(path->points, n);
    }
    return path;
}

class SlabTest : public ModelTest {
protected:
    SlabRecord* slab = nullptr;
    void SetUp() override
    {
        // The base fixture goes first: the slab made next is expected to carry that fixture's
        // floor and composite.
        ModelTest::SetUp();
        slab = SlabCopy(g_document->slabTemplate);
        SlabLink(slab);
    }
    // The order of calls matters: the first contour added to an empty region is measured as the
    // outline, and whatever follows is cut out of it.
    void Add(PathRecord* contour) { ListAppend(slab->contours->contours, contour); }
};

TEST_F(SlabTest, RectangleMeasuresAndHole)
{
    Add(Contour({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    EXPECT_DOUBLE_EQ(SlabPerimeter(slab), 14.0);
    EXPECT_DOUBLE_EQ(SlabGrossArea(slab), 12.0);
    EXPECT_DOUBLE_EQ(SlabNetArea(slab), 12.0);
    EXPECT_EQ(SlabIsRectangular(slab), 1);
    // No height is set here, so the 0.2 is what the slab brings from SetUp.
    EXPECT_NEAR(SlabGrossVolume(slab), 12.0 * 0.2, 1e-12);
    slab->influence = 2.0;
    // The hole runs the same way round as the outline and is still subtracted: 12 - 1 = 11 net.
    // The gross area ignores it, while the perimeter adds its edges, 14 + 4 = 18. With an
    // influence of 2 the volume is 11 * 2 = 22.
    Add(Contour({{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
    EXPECT_DOUBLE_EQ(SlabNetArea(slab), 11.0);
    EXPECT_DOUBLE_EQ(SlabGrossArea(slab), 12.0);
    EXPECT_DOUBLE_EQ(SlabPerimeter(slab), 18.0);
    EXPECT_DOUBLE_EQ(SlabInfluenceVolume(slab), 22.0);
    EXPECT_NEAR(SlabWeight(slab), 11.0 * CompositeWeight(composite), 1e-9);
}

TEST_F(SlabTest, ClockwiseOutlineHasNegativeGrossArea)
{
    // The 4 by 3 rectangle again with its corners in reverse order; the sign carries the direction
    // of the outline, so callers cannot take the gross area as a plain size.
    Add(Contour({{0, 0}, {0, 3}, {4, 3}, {4, 0}}));
    EXPECT_DOUBLE_EQ(SlabGrossArea(slab), -12.0);
}

TEST_F(SlabTest, NoContourMeasuresZero)
{
    EXPECT_EQ(SlabPerimeter(slab), 0.0);
    EXPECT_EQ(SlabGrossArea(slab), 0.0);
    EXPECT_EQ(SlabNetArea(slab), 0.0);
    EXPECT_EQ(SlabOrientation(slab), 0.0);
    EXPECT_EQ(SlabIsRectangular(slab), 0);
}

TEST_F(SlabTest, RectangularNeedsEqualDiagonalsOfLength)
{
    // Its diagonals differ: the squares of their lengths are 25 + 9 = 34 and 9 + 9 = 18.
    Add(Contour({{0, 0}, {4, 0}, {5, 3}, {1, 3}}));  // parallelogram
    EXPECT_EQ(SlabIsRectangular(slab), 0);
    ListClear(slab->contours->contours);
    // Here the diagonals are equal, but both are zero, so equality alone must not pass.
    Add(Contour({{2, 2}, {2, 2}, {2, 2}, {2, 2}}));
    EXPECT_EQ(SlabIsRectangular(slab), 0);
    ListClear(slab->contours->contours);
    Add(Contour({{0, 0}, {4, 0}, {4, 3}}));
    EXPECT_EQ(SlabIsRectangular(slab), 0);
}

// Equal diagonals are not enough: an isosceles trapezoid, a kite or a crossed outline has them too.
TEST_F(SlabTest, RectangularTellsRectanglesFromOtherQuadrilaterals)
{
    using Corners = std::vector<std::pair<double, double>>;
    // The kite, the crossed outline and the segment drawn twice each have two diagonals of length
    // 4, so they fail only if something besides the diagonals is tested. The slight trapezoid
    // leans 0.01 over a height of 3 and must be refused, while the thin rectangle, only 0.01 wide,
    // must be accepted; any tolerance has to fit between them.
    struct Case {
        const char* name;
        Corners corners;
        int32_t rectangular;
    } cases[] = {
        {"rectangle", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1},
        {"clockwise rectangle", {{0, 0}, {0, 3}, {4, 3}, {4, 0}}, 1},
        {"square", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 1},
        {"long thin rectangle", {{0, 0}, {40, 0}, {40, 0.01}, {0, 0.01}}, 1},
        {"isosceles trapezoid", {{0, 0}, {4, 0}, {3, 2}, {1, 2}}, 0},
        {"slightly isosceles trapezoid", {{0, 0}, {4, 0}, {3.99, 3}, {0.01, 3}}, 0},
        {"parallelogram", {{0, 0}, {4, 0}, {5, 3}, {1, 3}}, 0},
        {"rhombus", {{0, 0}, {2, -1}, {4, 0}, {2, 1}}, 0},
        {"kite with equal diagonals", {{0, 0}, {2, -1}, {4, 0}, {2, 3}}, 0},
        {"crossed outline", {{0, 0}, {4, 3}, {4, 0}, {0, 3}}, 0},
        {"segment drawn twice", {{0, 0}, {0, 0}, {4, 0}, {4, 0}}, 0},
        {"one point", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 0},
    };
    // Rounds to the nearest float and widens again, so the loss of digits stays in the double.
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    for (const Case& c : cases) {
        for (double degrees : {0.0, 30.0, 90.0, 137.0, 200.0, 333.3}) {
            // Turned about a point away from the origin, then also as the file gives it back.
            for (bool stored : {false, true}) {
                double a = degrees * PI / 180.0;
                PathRecord* contour = PathCreate();
                contour->open = 0;
                for (const auto& p : c.corners) {
                    // A turn about the origin followed by a shift of (10, -5): the corner (4, 0)
                    // turned 90 degrees lands on (10, -1).
                    double x = 10 + p.first * std::cos(a) - p.second * std::sin(a);
                    double y = -5 + p.first * std::sin(a) + p.second * std::cos(a);
                    PointNode* n = PointNodeCreate();
                    // Near 50, where the far end of the thin rectangle can lie, floats are about
                    // 4e-6 apart. That tilts its 0.01 side slightly, and it must still count as a
                    // rectangle.
                    n->position = stored ? Vec4Make(single(x), single(y), 0) : Vec4Make(x, y, 0);
                    ListAppend(contour->points, n);
                }
                // Without this the previous contour would remain the outline and the new one would
                // be taken for a hole.
                ListClear(slab->contours->contours);
                Add(contour);
                EXPECT_EQ(SlabIsRectangular(slab), c.rectangular)
                    << c.name << " turned " << degrees << (stored ? " in single precision" : "");
            }
        }
    }
}

TEST_F(SlabTest, SmoothedMeasuresUseTheClosedCurve)
{
    PathRecord* triangle = Contour({{0, 0}, {4, 0}, {0, 3}});
    Add(triangle);
    slab->smooth = 4;
    // The expected values come from smoothing the same contour separately, with the same 4 that
    // the slab holds.
    PathRecord* ring = PathSmoothClosed(triangle, 4);
    ring->open = 0;
    RegionRecord* smoothed = RegionSmooth(slab->contours, 4);
    EXPECT_DOUBLE_EQ(SlabGrossArea(slab), PathSignedArea(ring));
    EXPECT_DOUBLE_EQ(SlabNetArea(slab), RegionArea(smoothed));
    EXPECT_DOUBLE_EQ(SlabPerimeter(slab), RegionPerimeter(smoothed));
    // The bare triangle has area 4 * 3 / 2 = 6. This catches smoothing that changes nothing, which
    // the equalities above would let through.
    EXPECT_NE(SlabGrossArea(slab), 6.0);
    EXPECT_EQ(triangle->points->count, 3u);  // the stored contour is left alone
    PathDestroy(&ring);
    RegionDestroy(&smoothed);
}

// A slab's net area, and the weight read from it, is the area of the caps its solid is made
// of: the outline less the union of its holes, however they lie. Holes apart inside the
// outline give what the contours' own formula gives, signed as the outline runs; nested,
// repeated, outside, crossing the outline or each other, each part counts once.
TEST_F(SlabTest, NetAreaIsTheAreaOfTheSlabsCaps)
{
    auto box = [](double x0, double y0, double x1, double y1) { return Contour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); };
    // Subtracting hole by hole would give 100 - 36 - 4 = 60 for the nested holes, but the inner
    // one adds nothing to the union, hence 64. The overlapping pair covers 16 + 16 - 4 = 28,
    // leaving 72, and the hole across the outline removes just the 2 by 2 part inside it.
    struct Case {
        const char* name;
        std::vector<PathRecord*> contours;  // the outline first
        double area;
    } cases[] = {
        {"holes apart", {box(0, 0, 10, 10), box(1, 1, 3, 3), box(5, 5, 7, 7)}, 92},
        {"holes apart, all drawn clockwise", {Contour({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), Contour({{1, 1}, {1, 3}, {3, 3}, {3, 1}})}, -96},
        {"a hole in a hole", {box(0, 0, 10, 10), box(2, 2, 8, 8), box(4, 4, 6, 6)}, 64},
        {"a hole outside", {box(0, 0, 10, 10), box(20, 20, 22, 22)}, 100},
        {"a hole across the outline", {box(0, 0, 10, 10), box(8, 4, 12, 6)}, 96},
        {"overlapping holes", {box(0, 0, 10, 10), box(1, 1, 5, 5), box(3, 3, 7, 7)}, 72},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListClear(slab->contours->contours);
        for (PathRecord* contour : c.contours) Add(contour);
        EXPECT_NEAR(SlabNetArea(slab), c.area, 1e-9);
        EXPECT_NEAR(SlabWeight(slab), c.area * CompositeWeight(composite), 1e-6);
    }
    SCOPED_TRACE("1,000 copies of one hole");
    ListClear(slab->contours->contours);
    Add(box(0, 0, 10, 10));
    // Subtracting every copy would give 100 - 4000; their union is a single 2 by 2 square, so 96
    // remains.
    for (int k = 0; k < 1000; k++) Add(box(1, 1, 3, 3));
    EXPECT_NEAR(SlabNetArea(slab), 96, 1e-9);
}

TEST_F(SlabTest, OrientationIsTheAzimuthOfTheFirstEdgeNormal)
{
    // Edge towards +x: its left normal points north (+y), azimuth 0.
    Add(Contour({{0, 0}, {4, 0}, {4, 3}}));
    EXPECT_NEAR(SlabOrientation(slab), 0.0, 1e-12);
    ListClear(slab->contours->contours);
    // Edge towards +y: normal towards -x, west, 3 pi / 2.
    Add(Contour({{0, 0}, {0, 4}, {-3, 4}}));
    EXPECT_NEAR(SlabOrientation(slab), 1.5 * PI, 1e-12);
    ListClear(slab->contours->contours);
    // The first edge has no length and so no normal; the result is exactly 0, even though the next
    // edge has a direction.
    Add(Contour({{1, 1}, {1, 1}, {3, 3}}));  // coincident first points
    EXPECT_EQ(SlabOrientation(slab), 0.0);
}

TEST_F(SlabTest, HorizontalSlabCountsEveryDaylightHour)
{
    // A table of twelve identical days: sunrise 6.5, sunset 18.2, the sun always due south.
    for (int m = 0; m < 12; m++) {
        // Sunrise and sunset go into the hour 12 entry of each month, whereas the azimuth is
        // filled in for all 24 hours.
        g_document->sunTable[m][12].sunrise = 6.5;
        g_document->sunTable[m][12].sunset = 18.2;
        for (int h = 0; h < 24; h++) g_document->sunTable[m][h].azimuth = 180.0;
    }
    Add(Contour({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));  // faces north
    EXPECT_EQ(SlabSunHours(slab), 12);  // hours 7 to 18
    // Once tilted, the slab depends on the way it faces: its first edge gives azimuth 0, the sun
    // stands at 180, and no hour counts.
    slab->inclination = 10.0;
    EXPECT_EQ(SlabSunHours(slab), 0);
}

TEST_F(SlabTest, CopyClosesEveryContourAndCopiesTheFields)
{
    Add(Contour({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1));
    slab->height = 2.5;
    slab->influence = 0.3;
    slab->inclination = 4;
    slab->flood = 40;
    slab->smooth = 3;
    SlabRecord* copy = SlabCopy(slab);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->contours->contours->count, 1u);
    const PathRecord* c = static_cast<const PathRecord*>(copy->contours->contours->head->item);
    EXPECT_EQ(c->open, 0);
    ASSERT_EQ(c->points->count, 4u);
    // The points must be separate objects, so that editing or destroying the copy leaves the
    // original's contour alone. Floor and composite, by contrast, are the same pointers in both.
    EXPECT_NE(c->points->head->item, static_cast<const PathRecord*>(slab->contours->contours->head->item)->points->head->item);
    EXPECT_EQ(copy->floor, floor);
    EXPECT_EQ(copy->composite, composite);
    EXPECT_EQ(copy->height, 2.5);
    EXPECT_EQ(copy->influence, 0.3);
    EXPECT_EQ(copy->inclination, 4);
    EXPECT_EQ(copy->flood, 40);
    EXPECT_EQ(copy->smooth, 3);
    EXPECT_NE(copy->id, slab->id);
    SlabDestroy(&copy);
}

TEST_F(SlabTest, StyleAccessorsReachTheFiveFields)
{
    // Five different values, so a setter that reached the wrong field would show up in the checks
    // below.
    ElementSetWidth(slab, 3);
    ElementSetSmooth(slab, 5);
    ElementSetColour(slab, 7);
    ElementSetFlood(slab, 9);
    ElementSetStipple(slab, 2);
    EXPECT_EQ(slab->width, 3);
    EXPECT_EQ(slab->smooth, 5);
    EXPECT_EQ(slab->colour, 7);
    EXPECT_EQ(slab->flood, 9);
    EXPECT_EQ(slab->stipple, 2);
    EXPECT_EQ(ElementGetFlood(slab), 9);
}

}  // namespace
