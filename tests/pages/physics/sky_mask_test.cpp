/*
 * Checks the sky mask: where the observer stands in front of an opening, how directions and chart
 * pixels convert into each other, which sun times are sampled, and whether the ray index finds the
 * same obstructions as a plain search. For the index, a generated town is the shared scene: one
 * side queries the index built from it, the other walks through each face, and both must agree for
 * the same random rays.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "base/random.h"
#include "geometry/solar.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/segment.h"
#include "geometry/solid.h"
#include "model/wall.h"
#include "pages/physics/sky_mask.h"
#include "tests/support/scene_builders.h"

namespace {

// Owns the solids as well as the list: the destructor destroys each solid first and the list last.
// This also runs when a failed ASSERT leaves the test early.
struct OwnedSolids {
    List* solids = ListCreate(nullptr, nullptr);
    ~OwnedSolids()
    {
        for (SolidRecord* s : ListItems<SolidRecord>(solids)) SolidDestroy(&s);
        ListDestroy(&solids);
    }
};

// Every face of every solid, without an index: what the index must agree with.
bool HiddenByAnyFace(List* solids, const Vec4& o, const Vec4& d)
{
    for (SolidRecord* solid : ListItems<SolidRecord>(solids))
        for (FaceRecord* face : ListItems<FaceRecord>(solid->faces)) {
            SegmentRecord ray{o, d};
            Vec4 hit;
            double t = 0;
            // A plane hit with t below zero lies behind the observer and doesn't count; there is
            // no upper limit, so distance is irrelevant. The plane is unbounded, hence the second
            // check that the hit lies within the face.
            if (SegmentIntersectPlane(&ray, &face->normal, &face->a->position, &hit, &t) && t >= 0 &&
                FaceContainsPoint(face, &hit))
                return true;
        }
    return false;
}

}  // namespace

// Along this wall the point lies at 1.5, halfway between 1 and 2, and 0.01 to the right of the
// direction from start to end. The height is the wall's own.
TEST(SkyMask, ObservationPointInFrontOfAnOpening)
{
    WallRecord* wall = WallCreate();
    wall->start = Vec4Make(0, 0, 0.5);
    wall->end = Vec4Make(4, 0, 0.5);
    const Vec4 o = MaskOpeningPoint(wall, 1.0, 2.0);
    EXPECT_NEAR(o.x, 1.5, 1e-12);
    EXPECT_NEAR(o.y, -0.01, 1e-12);
    EXPECT_NEAR(o.z, 0.5, 1e-12);
    wall->end = wall->start;  // no length: the wall's start
    const Vec4 s = MaskOpeningPoint(wall, 1.0, 2.0);
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(s.y, 0.0);
    WallDestroy(&wall);
}

TEST(SkyMask, DirectionsAndSunSampleTimes)
{
    // Azimuth runs clockwise from +y, so 90 points along +x; elevation 90 points straight up.
    struct Case {
        double azimuth, elevation, x, y, z;
    } cases[] = {{90, 0, 1, 0, 0}, {0, 90, 0, 0, 1}, {0, 0, 0, 1, 0}, {180, 45, 0, -M_SQRT1_2, M_SQRT1_2}};
    for (const Case& c : cases) {
        const Vec4 d = SkyDirection(c.azimuth, c.elevation);
        EXPECT_NEAR(d.x, c.x, 1e-12) << c.azimuth << "," << c.elevation;
        EXPECT_NEAR(d.y, c.y, 1e-12) << c.azimuth << "," << c.elevation;
        EXPECT_NEAR(d.z, c.z, 1e-12) << c.azimuth << "," << c.elevation;
    }
    // The limits widen to whole hours: 6.7 starts at 6:00 and 17.3 ends at 17:55. Twelve hours of
    // five-minute steps make 144 samples.
    const std::vector<SunTime> times = SunSampleTimes(6.7, 17.3);
    ASSERT_EQ(times.size(), 144u);
    EXPECT_EQ(times.front().hour, 6);
    EXPECT_EQ(times.front().minute, 0);
    EXPECT_EQ(times.back().hour, 17);
    EXPECT_EQ(times.back().minute, 55);
    EXPECT_TRUE(SunSampleTimes(18.0, 6.0).empty());
    // Hectopascals, unlike PsychroPressure, which gives mmHg.
    EXPECT_NEAR(SolarPressureAtAltitude(0.0), 1013.25, 1e-9);
    EXPECT_NEAR(SolarPressureAtAltitude(1000.0), 898.71, 0.005);
    EXPECT_EQ(MonthCaptionMessage(5), 894);
    EXPECT_EQ(MonthCaptionMessage(6), 0);
}

TEST(SkyMask, ChartMappingsAndReadouts)
{
    ChartMapping m;
    // Margins of 30 leave 360 by 180 pixels: one per degree of azimuth and two per degree of
    // elevation. Elevation 30 therefore lies 60 pixels above the base line at 210.
    MaskRectMapping(&m, 420, 240);
    EXPECT_EQ(ChartPixel(&m, 180, 0), (PixelPoint{210, 210}));
    EXPECT_EQ(ChartPixel(&m, 0, 30), (PixelPoint{30, 150}));
    struct Rect {
        int x, y;
        bool inside;
        double azimuth, elevation;
    } rect[] = {{30, 210, true, 0, 0}, {390, 30, true, 360, 90}, {29, 100, false, 0, 0}};
    for (const Rect& c : rect) {
        double a = -1, e = -1;
        ASSERT_EQ(MaskRectReadAt(420, 240, c.x, c.y, &a, &e), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_NEAR(a, c.azimuth, 1e-9);
        EXPECT_NEAR(e, c.elevation, 1e-9);
    }

    const PolarChart chart = PolarChartOf(600, 500);
    EXPECT_EQ(chart.cx, 300);
    EXPECT_EQ(chart.cy, 250);
    EXPECT_EQ(chart.r, 180.0);
    // The last argument counts degrees from the centre, not from the horizon: 45 gives half the
    // radius, 90 pixels, and 90 the rim. Reading back returns the elevation, so the rim pixel
    // (300, 70) gives 0 there.
    EXPECT_EQ(PolarPixel(chart, 90, 45), (PixelPoint{390, 250}));
    EXPECT_EQ(PolarPixel(chart, 0, 90), (PixelPoint{300, 70}));
    struct Polar {
        int x, y;
        bool inside;
        // The centre has no azimuth of its own and reads as 90.
        double azimuth, elevation;
    } polar[] = {{300, 70, true, 0, 0}, {390, 250, true, 90, 45}, {300, 250, true, 90, 90}, {300, 69, false, 0, 0}};
    for (const Polar& c : polar) {
        double a = -1, e = -1;
        ASSERT_EQ(MaskPolarReadAt(600, 500, c.x, c.y, &a, &e), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_NEAR(a, c.azimuth, 1e-9);
        EXPECT_NEAR(e, c.elevation, 1e-9);
    }

    // The window reaches 60 degrees to each side, wrapped into 0 to 360: orientation 20 gives 320
    // and 80, so a1 may be larger than a2.
    struct Window {
        double orientation, a1, a2;
    } windows[] = {{20, 320, 80}, {180, 120, 240}, {90, 30, 150}};
    for (const Window& w : windows) {
        double a1 = 0, a2 = 0;
        MaskWindowAzimuths(w.orientation, &a1, &a2);
        EXPECT_NEAR(a1, w.a1, 1e-9);
        EXPECT_NEAR(a2, w.a2, 1e-9);
    }
}

TEST(SkyMask, IndexAgreesWithEveryFace)
{
    OwnedSolids scene;
    EXPECT_EQ(SkyIndexBuild(scene.solids), nullptr);  // nothing to hide the sky
    EXPECT_FALSE(SkyIsObstructed(nullptr, Vec4Make(0, 0, 0), SkyDirection(0, 10)));
    SceneTown(scene.solids, 3000);
    SkyIndex* index = SkyIndexBuild(scene.solids);
    ASSERT_NE(index, nullptr);
    const Vec4 o = Vec4Make(-2, -2, 1.5);
    // The first block stands north-east of the point, the open sky above it.
    EXPECT_TRUE(SkyIsObstructed(index, o, SkyDirection(45, 5)));
    EXPECT_FALSE(SkyIsObstructed(index, o, SkyDirection(225, 5)));
    EXPECT_FALSE(SkyIsObstructed(index, o, SkyDirection(0, 89)));
    // A fixed seed repeats the same 2000 rays, so a reported k can be reproduced.
    RandomSeed(7);
    int hidden = 0;
    for (int k = 0; k < 2000; k++) {
        const Vec4 d = SkyDirection(360.0 * RandomUnit(), 90.0 * RandomUnit());
        const bool expected = HiddenByAnyFace(scene.solids, o, d);
        ASSERT_EQ(SkyIsObstructed(index, o, d), expected) << k;
        hidden += expected ? 1 : 0;
    }
    // Without this the comparison could pass with hardly any ray blocked.
    EXPECT_GT(hidden, 50);
    SkyIndexDestroy(&index);
    EXPECT_EQ(index, nullptr);
}
