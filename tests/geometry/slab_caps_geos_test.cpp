// A slab's caps are GEOS's region of its contours: the outline less the union of the holes,
// each where it winds, on random rounds of every kind of hole and on the slabs users have
// drawn; made, closed, and of GEOS's area and boundary length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "planar_outlines.h"
#include "slab_geos.h"

namespace {

::testing::AssertionResult CapsAreGeosRegion(GEOSContextHandle_t h, const std::vector<std::vector<Vec4>>& contours)
{
    const SlabCapsVerdict v = SlabCapsAgainstGeos(h, contours);
    if (v.Right()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << v.what;
}

// The rounds drawn from the seeds 1 to rounds, and from the seeds also: the failures counted,
// the first few shown with the seed that draws them again.
::testing::AssertionResult RoundsAreGeosRegion(SlabRound (*draw)(uint32_t), int rounds, std::vector<int> also = {})
{
    GeosContext geos;
    int failed = 0;
    std::string seeds, shown;
    std::vector<int> all(static_cast<std::size_t>(rounds));
    std::iota(all.begin(), all.end(), 1);
    all.insert(all.end(), also.begin(), also.end());
    for (int seed : all) {
        const SlabRound round = draw(static_cast<uint32_t>(seed));
        ::testing::AssertionResult right = CapsAreGeosRegion(geos.h, round.contours);
        if (right) continue;
        failed++;
        seeds += " " + std::to_string(seed);
        if (failed <= 5) shown += "\nseed " + std::to_string(seed) + " (" + round.what + "): " + right.message();
    }
    if (!failed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failed << " of " << all.size() << " rounds differ from GEOS, seeds" << seeds
                                         << shown;
}

}  // namespace

// GEOS's region of a contour is where it winds, however it crosses itself: both lobes of a
// bow tie, a figure of eight, the middle of a five-pointed star (gone round twice, which an
// even-odd rule would leave out), a square gone round twice, a lobe drawn backwards.
TEST(SlabCapsGeos, TheReferenceTakesEachContourWhereItWinds)
{
    auto v = [](double x, double y) { return Vec4Make(x, y, 0); };
    std::vector<Vec4> star;
    for (int k = 0; k < 5; k++) {
        const double a = 1.5707963267948966 + 2 * k * 2 * 3.141592653589793 / 5;
        star.push_back(v(10 * std::cos(a), 10 * std::sin(a)));
    }
    // The star's points at radius 10, its inner corners at 10 cos 72 / cos 36.
    const double starArea = 5 * 10 * (10 * std::cos(1.2566370614359172) / std::cos(0.6283185307179586)) *
                            std::sin(0.6283185307179586);
    struct Case {
        const char* name;
        std::vector<Vec4> contour;
        double area, length;
    } cases[] = {
        {"a bow tie", {v(0, 0), v(4, 4), v(4, 0), v(0, 4)}, 8, 8 + 8 * std::sqrt(2.0)},
        {"a figure of eight", {v(0, 0), v(2, 0), v(2, 2), v(4, 2), v(4, 4), v(2, 4), v(2, 2), v(0, 2)}, 8, 16},
        {"a five-pointed star", star, starArea, 0},
        {"a square gone round twice", {v(0, 0), v(3, 0), v(3, 3), v(0, 3), v(0, 0), v(3, 0), v(3, 3), v(0, 3)}, 9, 12},
        {"a lobe drawn backwards", {v(0, 0), v(4, 0), v(4, 4), v(2, 4), v(2, 6), v(3, 6), v(3, 4), v(0, 4)}, 18, 20},
    };
    GeosContext geos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool reversed : {false, true}) {
            std::vector<Vec4> contour = c.contour;
            if (reversed) std::reverse(contour.begin(), contour.end());
            GEOSGeometry* region = SlabGeosNonZero(geos.h, contour);
            ASSERT_NE(region, nullptr);
            double area = 0, length = 0;
            GEOSArea_r(geos.h, region, &area);
            GEOSLength_r(geos.h, region, &length);
            GEOSGeom_destroy_r(geos.h, region);
            // Its points on GEOS's grid (SLAB_GEOS_GRID).
            EXPECT_NEAR(area, c.area, 1e-9);
            if (c.length) {
                EXPECT_NEAR(length, c.length, 1e-9);
            }
        }
    }
}

// The slabs users drew that came out with no solid, or with slab back inside a hole, each
// against GEOS and against the area worked out for it apart from both.
TEST(SlabCapsGeos, TheSlabsUsersDrewAreGeosRegion)
{
    auto contour = [](std::initializer_list<double> xy) {
        std::vector<Vec4> c;
        for (auto p = xy.begin(); p != xy.end(); p += 2) c.push_back(Vec4Make(p[0], p[1], 0));
        return c;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Vec4>> contours;
        double area;
    } cases[] = {
        {"eleven small holes near a corner, in thousandths",
         {contour({0, 0, 12.75, 0, 12.75, 37.75}), contour({-1.125, 25.125, -3.577, 35.641, -3.578, 35.641}),
          contour({0, 0, 2.375, -0.875, -0.875, -2.875}), contour({7.75, 8.75, 5.25, 5.25, 6.125, 6.75}),
          contour({-2.07, 0, 0.365, 0, 0.365, -0.071}), contour({11.625, 24.25, 12.25, 24.25, 12.25, 29.875}),
          contour({0.365, -0.071, 3.375, 3.125, -2.25, -4}), contour({13.5, 1.875, 12.625, 3.125, 15.5, -1.625}),
          contour({17, 0.25, 15.5, 0.25, 16.25, -2.875}), contour({4.5, -3.75, -0.125, 1.375, 1.125, -3.125}),
          contour({-0.006, 0, 5.507, 0, 5.507, -1.412}), contour({5.507, 0, 5.75, 3.25, 3.875, 2.875})},
         234.4735},
        {"holes outside, touching one another within 1e-6",
         {contour({-0.00000000931294569164, 0.00000000047631408501, 21.74999999993255, -0.00000049029253765393,
                   21.74999997956935, 17.500000000490846}),
          contour({22.62500000179236, 14.124999998228347, 39.49999938830255, 14.124999930538213, 39.499999893571086,
                   14.25000000411032}),
          contour({22.625000006137, 14.124999998302352, 39.49999999895365, 14.124999996305698, 22.625000294746883,
                   14.249999999769171}),
          contour({22.6249998928632, 14.125000481166492, 24.250000000730097, 10.625000184928586, 22.125000060280225,
                   13.24999999578655})},
         190.3125},
        {"at 1e7 m, holes touching at corners",
         {contour({10516104.875000155, 10116745.625, 10516130.500000011, 10116745.625000002, 10516130.500000004,
                   10116780.249999791}),
          contour({10516127.24999995, 10116774.249999836, 10516127.374999907, 10116774.249999937, 10516127.250000002,
                   10116799.749999998}),
          contour({10516103.665950676, 10116774.25000001, 10516127.250000002, 10116799.75, 10516127.250000304,
                   10116774.25}),
          contour({10516127.249999994, 10116799.858539721, 10516127.375000002, 10116799.749999998, 10516127.25,
                   10116799.749999998})},
         442.4714},
        {"a self-crossing hole over another",
         {contour({0, 0, 36.25, 0, 36.25, 39.625, 0, 39.625}),
          contour({-0.90905817643267639, 19, -0.90905817643267639, 47.25, 28.25, 47.25, 28.25, 19}),
          contour({-0.125, 22.25, -0.875, 25.125, 1.5, 22.5, 3.25, 21.625, 3.5, 23, -2, 24.875, 1.375, 26})},
         853.75},
    };
    GeosContext geos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(SlabGeosMeasure(geos.h, c.contours).area, c.area, 1e-4);
        EXPECT_TRUE(CapsAreGeosRegion(geos.h, c.contours));
    }
}

// Random rounds of 2 to 60 holes of every kind (slab_geos.h), each drawn from its own seed:
// the failures are counted, the first few shown with the seed that draws them again. Also
// the rounds, of 1,500, where a point of a hole and a point of the same or another contour,
// each moved off the grid its own way tens of nanometres apart, made a needle too flat for a
// face with a third point an eighth of a metre away, and it was left out: a crack as long
// inside the slab. And the round of 10,000 where a sliver hole drawn on the grid, its three
// points on one line, went in as a hole: a crossing rounded beside it wound a needle there,
// and the slab kept a crack 2.7 m round it.
TEST(SlabCapsGeos, RandomRoundsAreGeosRegion)
{
    EXPECT_TRUE(RoundsAreGeosRegion(SlabRoundDraw, RandomRounds(300, 60), {721, 1034, 1105, 2426}));
}

// The needle of the first of those rounds, alone, near the origin and far from it: a hole
// scribbled over the corners of an eighth-metre square, one corner visited twice 34 nm
// apart; the needle between the two and the corner beside them lies in the slab.
TEST(SlabCapsGeos, ANeedleTooFlatForAFaceInsideTheSlabLeavesNoCrack)
{
    GeosContext geos;
    for (double by : {0.0, 1e6}) {
        SCOPED_TRACE(by);
        auto v = [by](double x, double y) { return Vec4Make(x + by, y + by / 3, 0); };
        const std::vector<std::vector<Vec4>> contours = {
            {v(0, 0), v(40, 0), v(40, 40), v(0, 40)},
            {v(33.25, 4.125), v(33.2500000045, 4.250000233), v(33.3750000337, 4.12499999841), v(33.25, 4.25),
             v(33.375, 4.125), v(33.3749991806, 4.24999999002), v(33.3749997482, 4.24999999798)}};
        EXPECT_TRUE(CapsAreGeosRegion(geos.h, contours));
    }
}

// Holes of more points than are told apart edge by edge: a circle of hundreds (one way round,
// once: no crossing), the same circle gone round twice, a star of 101 points that crosses
// itself everywhere, and a backward lobe of a hundred points over a rectangle hole. Each takes
// out where it winds, once.
TEST(SlabCapsGeos, HolesOfManyPointsTakeOutWhereTheyWind)
{
    auto ring = [](double cx, double cy, double r, int n, int turns, int step) {
        std::vector<Vec4> c;
        for (int i = 0; i < n; i++) {
            const double a = 2 * M_PI * turns * ((static_cast<long>(i) * step) % n) / n;
            c.push_back(Vec4Make(cx + r * std::cos(a), cy + r * std::sin(a), 0));
        }
        return c;
    };
    const std::vector<Vec4> outline = {Vec4Make(0, 0, 0), Vec4Make(40, 0, 0), Vec4Make(40, 40, 0), Vec4Make(0, 40, 0)};
    const std::vector<Vec4> box = {Vec4Make(4, 4, 0), Vec4Make(14, 4, 0), Vec4Make(14, 14, 0), Vec4Make(4, 14, 0)};
    // A lobe going round clockwise over the box, then a loop anticlockwise beside it.
    std::vector<Vec4> lobe;
    for (int i = 0; i < 100; i++) {
        const double a = 2 * M_PI * i / 100;
        const double r = 5 + 2 * std::cos(3 * a);
        lobe.push_back(Vec4Make(12 + r * std::cos(a) * (i < 50 ? 1 : -1), 9 + r * std::sin(a), 0));
    }
    const struct {
        const char* name;
        std::vector<std::vector<Vec4>> contours;
    } cases[] = {
        {"a circle of 400 points", {outline, ring(25, 25, 8, 400, 1, 1)}},
        {"a circle of 200 points gone round twice", {outline, box, ring(9, 9, 4, 200, 2, 1)}},
        {"a star of 101 points", {outline, ring(25, 25, 10, 101, 1, 40)}},
        {"a lobe of 100 points over a box", {outline, box, lobe}},
    };
    GeosContext geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CapsAreGeosRegion(geos.h, c.contours));
    }
}

// Slits turned a hair from one another cross all along each other: 16 clusters of slits each
// turned 1e-10 rad from the last, and slits through one point 1e-12 rad apart, as reported
// (fewer under the sanitizers), and the same far from the origin; slits about one middle,
// united in the order of their turns, 1e-6 and 1e-9 rad apart.
TEST(SlabCapsGeos, SlitsTurnedAHairApartAreGeosRegion)
{
    auto moved = [](std::vector<std::vector<Vec4>> contours, double by) {
        for (auto& c : contours)
            for (Vec4& p : c) p = Vec4Make(p.x + by, p.y + by / 3, 0);
        return contours;
    };
    const struct {
        const char* name;
        std::vector<std::vector<Vec4>> contours;
    } cases[] = {
        {"16 clusters of slits 1e-10 rad apart", SlabSlitClusters(16, RandomRounds(100, 12), 1e-10)},
        {"slits through a point 1e-12 rad apart", SlabSlitFan(RandomRounds(2000, 150), 1e-12)},
        {"slits through a point 1e-9 rad apart", SlabSlitFan(RandomRounds(500, 60), 1e-9)},
        {"slits about one middle 1e-6 rad apart", SlabTurnedSlits(RandomRounds(1000, 60), 1e-6)},
        {"slits about one middle 1e-9 rad apart", SlabTurnedSlits(RandomRounds(1000, 60), 1e-9)},
        {"16 clusters 1e-10 rad apart, 1e6 out", moved(SlabSlitClusters(16, RandomRounds(100, 12), 1e-10), 1e6)},
    };
    GeosContext geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CapsAreGeosRegion(geos.h, c.contours));
    }
}

// Random rounds of bundles of slits turned 1e-8 to 1e-13 rad apart, crossing one another and
// the outline (slab_geos.h), each drawn from its own seed; and the rounds, of 2,000, where two
// slits' corners a few nanometres apart made a needle metres long too flat for a face, which
// left a crack between its long sides, walls facing each other inside the slab.
TEST(SlabCapsGeos, RandomNearParallelRoundsAreGeosRegion)
{
    EXPECT_TRUE(RoundsAreGeosRegion(SlabNearParallelRoundDraw, RandomRounds(150, 4),
                                    {268, 555, 574, 576, 821, 969, 1205, 1311}));
}
