#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "bench/work_units.h"
#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid_primitives.h"
#include "slab_families.h"
#include "slab_fixtures.h"
#include "solid_checks.h"

// Slabs whose holes lie apart keep every point of their contours, close, and have the
// slab's volume and caps of its area: five hundred squares with random holes on the lattice
// of 0.1, and grids of holes (thousands of them: SolidPrimitives.ThousandsOfHolesExtrude).
TEST(SlabContours, HolesApartComeOutAsBefore)
{
    auto holds = [](const LatticeSlab& slab) {
        RegionRecord* region = MakeRegion(slab.contours);
        SolidPtr s(SolidExtrude(region, 1, 1, 0));
        RegionDestroy(&region);
        return HoldsLatticeSlab(s.get(), slab);
    };
    for (uint32_t seed : {1u, 2024u, 31337u, 65521u, 777777u}) {
        RandomSeed(seed);
        for (int k = 0; k < 100; k++) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", slab " << k);
            ASSERT_TRUE(holds(RandomLatticeSlab()));
        }
    }
    LatticeSlab linedUp = LatticeSquare(100);
    for (int k = 0; k < 100; k++) {
        int x = k % 10 * 10, y = k / 10 * 10;
        CutLatticeHole(&linedUp, LatticeBoxHole(x + 2, y + 2, x + 6, y + 7, 4, 0));
    }
    EXPECT_TRUE(holds(linedUp));
    LatticeSlab grid = LatticeSquare(100);
    for (int k = 0; k < 100; k++) {
        int x = k % 10 * 10, y = k / 10 * 10;
        CutLatticeHole(&grid, {{x + 2, y + 2}, {x + 4, y + 7}, {x + 7, y + 3}});
    }
    EXPECT_TRUE(holds(grid));
}

namespace {

// The solid of the contours extruded by 1, moved back by offset along x and y.
SolidRecord* Extrude(const std::vector<std::vector<Vec4>>& contours, double offset = 0)
{
    std::vector<std::vector<Vec4>> moved = contours;
    for (auto& c : moved)
        for (Vec4& p : c) {
            p.x += offset;
            p.y += offset;
        }
    RegionRecord* region = MakeRegion(moved);
    SolidRecord* s = SolidExtrude(region, 1, 1, 0);
    RegionDestroy(&region);
    if (s) SolidTranslate(s, -offset, -offset, 0);
    return s;
}

::testing::AssertionResult ExtrudesClosed(const std::vector<std::vector<Vec4>>& contours, double area, double tolerance,
                                          double offset = 0)
{
    SolidPtr s(Extrude(contours, offset));
    if (!s.get()) return ::testing::AssertionFailure() << "no solid";
    ::testing::AssertionResult closed = SolidIsClosed(s.get(), true);
    if (!closed) return closed;
    if (std::fabs(SolidVolume(s.get()) - area) > tolerance)
        return ::testing::AssertionFailure() << "volume " << SolidVolume(s.get()) << " for an area of " << area;
    for (double z : {0.0, 1.0}) {
        double cap, folded;
        CapArea(s.get(), z, &cap, &folded);
        if (std::fabs(std::fabs(cap) - area) > tolerance || std::fabs(folded - area) > tolerance)
            return ::testing::AssertionFailure() << "cap at " << z << " of area " << cap << ", " << folded
                                                 << " counting every face positive, for an area of " << area;
    }
    return ::testing::AssertionSuccess();
}

std::vector<Vec4> Reversed(std::vector<Vec4> c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

}  // namespace

// The slab is its outline less the union of its holes, however they lie: holes that cross
// each other, the outline's edge or its corner, lie half or wholly outside, nest, touch or
// nearly touch, drawn either way round; near the origin and on a surveyor's grid 1e7 and 1e8
// away.
// A hole that takes everything leaves no solid.
TEST(SlabContours, TheSlabIsItsOutlineLessTheUnionOfItsHoles)
{
    const std::vector<Vec4> outline = Square(0, 0, 2);
    auto box = SlabFamilyBox;
    struct Case {
        const char* name;
        std::vector<std::vector<Vec4>> holes;
        double area;  // 0: no solid
    } cases[] = {
        {"crossing holes", {Square(0.5, 0.5, 0.5), Square(0.75, 0.75, 0.5)}, 3.5625},
        {"crossing holes drawn counter-clockwise", {Reversed(Square(0.5, 0.5, 0.5)), Reversed(Square(0.75, 0.75, 0.5))}, 3.5625},
        {"a hole across the outline's edge", {box(-0.5, 0.5, 0.5, 1)}, 3.75},
        {"a hole across a corner", {box(-0.25, -0.25, 0.25, 0.25)}, 3.9375},
        {"a hole half outside", {box(1.5, 0.5, 2.5, 1.5)}, 3.5},
        {"a hole outside", {box(3, 0, 4, 1)}, 4},
        {"a hole equal to the outline", {Square(0, 0, 2)}, 0},
        {"a hole over the whole outline", {box(-1, -1, 3, 3)}, 0},
        {"nested holes", {Square(0.5, 0.5, 1), Square(0.75, 0.75, 0.5)}, 3},
        {"holes sharing an edge", {box(0.5, 0.5, 1, 1), box(1, 0.5, 1.5, 1)}, 3.5},
        {"holes sharing a corner", {box(0.5, 0.5, 1, 1), box(1, 1, 1.5, 1.5)}, 3.5},
        {"holes 1e-9 apart", {box(0.5, 0.5, 1, 1), box(1 + 1e-9, 0.5, 1.5, 1)}, 3.5},
        {"a hole on the outline's edge", {box(0.5, 0, 1, 0.5)}, 3.75},
        {"a cross of two bars", {box(0.25, 0.75, 1.75, 1.25), box(0.75, 0.25, 1.25, 1.75)}, 2.75},
    };
    for (double offset : {0.0, 1e7, 1e8})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << offset);
            std::vector<std::vector<Vec4>> contours = {offset ? Reversed(outline) : outline};
            contours.insert(contours.end(), c.holes.begin(), c.holes.end());
            if (c.area == 0) {
                SolidPtr s(Extrude(contours, offset));
                EXPECT_EQ(s.get(), nullptr);
            } else {
                EXPECT_TRUE(ExtrudesClosed(contours, c.area, 1e-6, offset));
            }
        }
}

// Holes that crowd one place (thousands of triangles sharing a point, slits side by side
// across a line, C-shapes nested in each other) and an outline of thousands of points come
// out closed and of the right area.
TEST(SlabContours, CrowdedHolesLeaveAClosedSlab)
{
    struct Case {
        const char* name;
        SlabFamily slab;
    } cases[] = {
        {"1000 triangles 0.1 long sharing a point", SlabFamilySharedPoint(1000, 0.1)},
        {"600 triangles 10 long sharing a point", SlabFamilySharedPoint(600, 10)},
        {"800 slits across a line", SlabFamilySlits(800)},
        {"300 nested C-shapes", SlabFamilyNestedC(300)},
        {"an outline of 4000 points", SlabFamilyStarOutline(4000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ExtrudesClosed(c.slab.contours, c.slab.area, 1e-7));
    }
}

// Holes nested in each other cost what as many points of holes apart cost, whichever way
// round they are listed: their points go in along a curve through the plane, not contour by
// contour, so no order of the contours cuts edges through triangles left by the ones before.
TEST(SlabContours, NestedHolesCostWhatHolesApartCost)
{
    SlabFamily fromMiddle = SlabFamilyNestedC(300), fromOutside = fromMiddle;
    std::reverse(fromOutside.contours.begin() + 1, fromOutside.contours.end());
    auto perPoint = [](const SlabFamily& slab, SlabCaps* caps) {
        uint64_t points = 0;
        for (const auto& c : slab.contours) points += c.size();
        CountedWork work;
        WorkMeter meter;
        EXPECT_TRUE(SlabCapsTriangulate(slab.contours, 1e-7, caps, &meter));
        meter.Flush();
        return static_cast<double>(CountedWork::Units()) / static_cast<double>(points);
    };
    SlabCaps apart, middle, outside;
    const double base = perPoint(SlabFamilyApart(800), &apart);
    const double inner = perPoint(fromMiddle, &middle), outer = perPoint(fromOutside, &outside);
    EXPECT_LT(inner, 2 * base);
    EXPECT_LT(outer, 2 * base);
    EXPECT_NEAR(outer, inner, inner / 20);
    EXPECT_NEAR(outside.forced, middle.forced, middle.forced / 20.0);
}

// Holes nearer each other or the outline than the points of contours are told apart touch,
// and are joined as touching holes are: the slab is closed and the holes take their area
// out (less the slivers between them, which are thinner than a micrometre).
TEST(SlabContours, HolesAHairApartTouch)
{
    auto box = [](double x0, double y0, double x1, double y1) {
        return std::vector<Vec4>{Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
    };
    struct Case {
        const char* name;
        double gap;
        bool outline;  // the hole a gap from the outline, else from another hole
    } cases[] = {
        {"holes 1e-8 apart", 1e-8, false},   {"holes 1e-9 apart", 1e-9, false},
        {"holes 3e-10 apart", 3e-10, false}, {"holes 1e-10 apart", 1e-10, false},
        {"a hole 1e-8 from the outline", 1e-8, true}, {"a hole 1e-10 from the outline", 1e-10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Vec4>> contours = {Square(0, 0, 2)};
        double area = 4;
        if (c.outline) {
            contours.push_back(box(0.5, c.gap, 1, 0.5 + c.gap));
            area -= 0.25;
        } else {
            contours.push_back(box(0.5, 0.5, 1, 1));
            contours.push_back(box(1 + c.gap, 0.5, 1.5, 1));
            area -= 0.5;
        }
        EXPECT_TRUE(ExtrudesClosed(contours, area, 1e-7));
    }
}

// A hole inside another hole takes no more than the outer one's area out, whether it shares
// edges with it, a corner or nothing.
TEST(SlabContours, AHoleInsideAnotherTakesOutTheOuterOnesArea)
{
    struct Case {
        const char* name;
        std::vector<Vec4> inner;
    } cases[] = {
        {"sharing two edges", Square(0.5, 0.5, 0.5)},
        {"sharing three edges", {Vec4Make(0.5, 0.5, 0), Vec4Make(1.5, 0.5, 0), Vec4Make(1.5, 1, 0), Vec4Make(0.5, 1, 0)}},
        {"sharing a corner", {Vec4Make(0.5, 0.5, 0), Vec4Make(1, 0.7, 0), Vec4Make(0.7, 1, 0)}},
        {"sharing nothing", Square(0.75, 0.75, 0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ExtrudesClosed({Square(0, 0, 2), Square(0.5, 0.5, 1), c.inner}, 3, 1e-9));
        // The inner one first, too.
        EXPECT_TRUE(ExtrudesClosed({Square(0, 0, 2), c.inner, Square(0.5, 0.5, 1)}, 3, 1e-9));
    }
    // Four holes that touch each other around an island, inside a hole they do not touch:
    // the island lies inside that hole too.
    auto box = [](double x0, double y0, double x1, double y1) {
        return std::vector<Vec4>{Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
    };
    SCOPED_TRACE("an island inside a hole");
    EXPECT_TRUE(ExtrudesClosed({Square(0, 0, 4), Square(0.5, 0.5, 3), box(1, 1, 3, 1.5), box(1, 2.5, 3, 3),
                                box(1, 1.5, 1.5, 2.5), box(2.5, 1.5, 3, 2.5)},
                               7, 1e-9));
}

namespace {

// A square of side s at (x0, y0), each side cut into `per` points.
std::vector<Vec4> FineSquare(double x0, double y0, double s, int per)
{
    const Vec4 corners[] = {Vec4Make(x0, y0, 0), Vec4Make(x0 + s, y0, 0), Vec4Make(x0 + s, y0 + s, 0),
                            Vec4Make(x0, y0 + s, 0)};
    std::vector<Vec4> pts;
    for (int k = 0; k < 4; k++) {
        const Vec4 &a = corners[k], &b = corners[(k + 1) % 4];
        for (int i = 0; i < per; i++) {
            const double t = static_cast<double>(i) / per;
            pts.push_back(Vec4Make(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0));
        }
    }
    return pts;
}

std::vector<Vec4> Circle(double cx, double cy, double r, int n)
{
    std::vector<Vec4> pts;
    for (int k = 0; k < n; k++) {
        const double a = 6.283185307179586 * k / n;
        pts.push_back(Vec4Make(cx + r * std::cos(a), cy + r * std::sin(a), 0));
    }
    return pts;
}

std::vector<Vec4> Cleaned(const std::vector<Vec4>& pts, bool ccw = true)
{
    PathRecord* path = MakePath(pts);
    std::vector<Vec4> out = SlabContoursClean(path, ccw);
    PathDestroy(&path);
    return out;
}

double SignedArea(const std::vector<Vec4>& c)
{
    double area = 0;
    for (std::size_t i = 0; i < c.size(); i++) area += SlabContoursTurn(c[0], c[i], c[(i + 1) % c.size()]);
    return area / 2;
}

}  // namespace

// Cleaning drops the points of straight runs and keeps those of curves, however fine, at any
// scale and however far from the origin: its turn is told against the edges' own lengths (and
// the rounding of the coordinates), not against a length of its own.
TEST(SlabContours, CleaningDropsStraightRunsAndKeepsFineCurves)
{
    std::vector<Vec4> spike = Square(0, 0, 1);
    spike.insert(spike.begin() + 2, {Vec4Make(1, 0.5, 0), Vec4Make(1.5, 0.5, 0), Vec4Make(1, 0.5, 0)});
    std::vector<Vec4> repeats = FineSquare(0, 0, 4, 3);
    repeats.insert(repeats.begin() + 4, repeats[4]);
    repeats.push_back(repeats.front());
    struct Case {
        const char* name;
        std::vector<Vec4> contour;
        std::size_t kept;
        double area;
    } cases[] = {
        {"128,000 points along one edge", FineSquare(0, 0, 40, 32000), 4, 1600},
        {"a circle of radius 1 and 128,000 points", Circle(0, 0, 1, 128000), 128000, 3.141592652},
        {"a square of a micrometre, 1,000 points a side", FineSquare(0, 0, 1e-6, 1000), 4, 1e-12},
        {"a circle of 10 micrometres and 1,000 points", Circle(0, 0, 1e-5, 1000), 1000, 3.141572e-10},
        {"a square of 10 m, 10,000 points a side, 1e7 away", FineSquare(1e7, 1e7, 10, 10000), 4, 100},
        {"a circle of 10 m and 1,000 points, 1e7 away", Circle(1e7, -1e7, 10, 1000), 1000, 314.1572},
        {"a spike out of an edge and back", spike, 4, 1},
        {"repeated points and a closing repeat", repeats, 4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool ccw : {true, false}) {
            std::vector<Vec4> out = Cleaned(c.contour, ccw);
            EXPECT_EQ(out.size(), c.kept);
            EXPECT_NEAR(SignedArea(out), ccw ? c.area : -c.area, c.area * 1e-6);
        }
    }
}

// Cleaning looks at each point a bounded number of times: twice the points in line cost
// about twice the work, not four times.
TEST(SlabContours, CleaningCostsInProportionToThePoints)
{
    auto work = [](int per) {
        std::vector<Vec4> square = FineSquare(0, 0, 40, per);
        PathRecord* path = MakePath(square);
        CountedWork counted;
        EXPECT_EQ(SlabContoursClean(path, true).size(), 4u);
        PathDestroy(&path);
        return CountedWork::Units();
    };
    const uint64_t n = work(16000), twice = work(32000);
    EXPECT_GE(n, 4u * 16000);
    EXPECT_LE(twice, 2.1 * n);
}
