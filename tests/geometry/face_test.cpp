#include <gtest/gtest.h>

#include <cmath>

#include "geometry/solid.h"

namespace {

// A solid holding one triangle on the given corners.
struct OneFace {
    SolidRecord* solid;
    FaceRecord* face;
    OneFace(Vec4 a, Vec4 b, Vec4 c)
    {
        solid = SolidCreate();
        face = SolidAddFace(solid, SolidAddVertex(solid, &a, 0), SolidAddVertex(solid, &b, 0),
                            SolidAddVertex(solid, &c, 0));
    }
    ~OneFace() { SolidDestroy(&solid); }
};

}  // namespace

TEST(Face, MeasuresOfRightTriangle)
{
    OneFace t(Vec4Make(0, 0, 1), Vec4Make(3, 0, 1), Vec4Make(0, 4, 1));
    ASSERT_NE(t.face, nullptr);
    EXPECT_NEAR(FaceArea(t.face), 6.0, 1e-12);
    Vec4 c;
    FaceCentroid(&c, t.face);
    EXPECT_NEAR(c.x, 1.0, 1e-12);
    EXPECT_NEAR(c.y, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(c.z, 1.0, 1e-12);
    Vec4 above = Vec4Make(5, 5, 3.5), below = Vec4Make(-1, 2, 0);
    EXPECT_NEAR(FaceSignedDistance(t.face, &above), 2.5, 1e-12);
    EXPECT_NEAR(FaceSignedDistance(t.face, &below), -1.0, 1e-12);
    EXPECT_EQ(t.face->box.min.x, 0);
    EXPECT_EQ(t.face->box.max.y, 4);
    EXPECT_EQ(t.face->box.max.z, 1);
}

// A long thin face keeps its area, and its place in a solid, whatever its sharpest angle:
// 28 long and 2.8e-7 wide at its far end, its angle at the near corner is 1e-8.
TEST(Face, LongThinTriangleKeepsItsArea)
{
    OneFace t(Vec4Make(0, 0, 1), Vec4Make(28, 0, 1), Vec4Make(28, 2.8e-7, 1));
    ASSERT_NE(t.face, nullptr);
    EXPECT_NEAR(FaceArea(t.face), 3.92e-6, 1e-15);
}

TEST(Face, ContainsPoint)
{
    struct Case {
        Vec4 a, b, c;  // the triangle
        Vec4 p;
        int32_t inside;
    } cases[] = {
        // horizontal, tested in the x-y plane
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0, 0, 0), 1},       // corner
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(1, 0, 0), 1},       // corner
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0.5, 0, 0), 1},     // on an edge
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0.5, 0.5, 0), 1},   // on the slanted edge
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(1 / 3.0, 1 / 3.0, 0), 1},
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0.5, -1e-9, 0), 0},
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(-1e-9, 0.5, 0), 0},
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0.5 + 1e-9, 0.5, 0), 0},
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(2, 2, 0), 0},
        // vertical, normal along x, tested in the y-z plane
        {Vec4Make(1, 0, 0), Vec4Make(1, 1, 0), Vec4Make(1, 0, 1), Vec4Make(1, 0.25, 0.25), 1},
        {Vec4Make(1, 0, 0), Vec4Make(1, 1, 0), Vec4Make(1, 0, 1), Vec4Make(1, 0.75, 0.75), 0},
        // vertical, normal along y
        {Vec4Make(0, 2, 0), Vec4Make(0, 2, 1), Vec4Make(1, 2, 0), Vec4Make(0.25, 2, 0.25), 1},
        {Vec4Make(0, 2, 0), Vec4Make(0, 2, 1), Vec4Make(1, 2, 0), Vec4Make(0.25, 2, -0.25), 0},
        // tilted a hair off the x-y plane: projecting onto y-z would flatten it to a line
        // and take this far outside point for one on its edge
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, -2e-10), Vec4Make(0, 1, 0), Vec4Make(0.7, 0.7, -1.4e-10), 0},
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, -2e-10), Vec4Make(0, 1, 0), Vec4Make(0.2, 0.2, -0.4e-10), 1},
    };
    for (const Case& k : cases) {
        OneFace t(k.a, k.b, k.c);
        ASSERT_NE(t.face, nullptr);
        EXPECT_EQ(FaceContainsPoint(t.face, &k.p), k.inside) << k.p.x << ", " << k.p.y << ", " << k.p.z;
    }
}

TEST(Face, SameAsFollowsCyclicOrderOfPositions)
{
    SolidRecord* s = SolidCreate();
    SolidRecord* o = SolidCreate();  // other nodes at the same positions
    Vec4 p[3] = {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0)};
    PointNode *a = SolidAddVertex(s, &p[0], 0), *b = SolidAddVertex(s, &p[1], 0), *c = SolidAddVertex(s, &p[2], 0);
    PointNode *a2 = SolidAddVertex(o, &p[0], 0), *b2 = SolidAddVertex(o, &p[1], 0), *c2 = SolidAddVertex(o, &p[2], 0);
    FaceRecord* f = FaceCreate(s, a, b, c);
    FaceRecord* same[3] = {FaceCreate(o, a2, b2, c2), FaceCreate(o, b2, c2, a2), FaceCreate(o, c2, a2, b2)};
    FaceRecord* other[3] = {FaceCreate(o, b2, a2, c2), FaceCreate(o, a2, c2, b2), FaceCreate(o, c2, b2, a2)};
    for (FaceRecord* g : same) EXPECT_EQ(FaceSameAs(f, g), 0);
    for (FaceRecord* g : other) EXPECT_EQ(FaceSameAs(f, g), 1);
    // A face list finds faces by it.
    ListAppend(s->faces, f);
    EXPECT_EQ(ListFind(s->faces, same[1]), f);
    EXPECT_EQ(ListFind(s->faces, other[0]), nullptr);
    for (FaceRecord* g : same) FaceDestroy(&g);
    for (FaceRecord* g : other) FaceDestroy(&g);
    SolidDestroy(&s);
    SolidDestroy(&o);
}

TEST(Face, FlipTurnsOverAndKeepsBox)
{
    OneFace t(Vec4Make(0, 0, 0), Vec4Make(2, 0, 0), Vec4Make(0, 1, 1));
    PointNode *a = t.face->a, *b = t.face->b;
    Vec4 n = t.face->normal;
    BoundingBox box = t.face->box;
    FaceFlip(t.face);
    EXPECT_EQ(t.face->a, b);
    EXPECT_EQ(t.face->b, a);
    EXPECT_EQ(t.face->normal.y, -n.y);
    EXPECT_EQ(t.face->normal.z, -n.z);
    EXPECT_EQ(t.face->box.max.x, box.max.x);
    Vec4 fresh;
    Vec4PlaneNormal(&fresh, &t.face->a->position, &t.face->b->position, &t.face->c->position);
    EXPECT_NEAR(fresh.y, t.face->normal.y, 1e-12);
    EXPECT_NEAR(fresh.z, t.face->normal.z, 1e-12);
}

namespace {

// A sun table of twelve identical months: the sun stands at the given zenith, in the east
// (azimuth 90) before noon and in the west (270) from 13 h on.
struct SunTable {
    SpaData rows[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS] = {};
    SunTable(double sunrise, double sunset, double zenith)
    {
        for (int m = 0; m < SUN_TABLE_ROWS; m++) {
            rows[m][12].sunrise = sunrise;
            rows[m][12].sunset = sunset;
            for (int h = 0; h < 24; h++) {
                rows[m][h].zenith = zenith;
                rows[m][h].azimuth = h <= 12 ? 90.0 : 270.0;
            }
        }
    }
};

int32_t SunClassOf(const SunTable& table, Vec4 normal)
{
    // A triangle of the given normal through the origin.
    Vec4 u = std::fabs(normal.z) > 0.5 ? Vec4Make(1, 0, 0) : Vec4Make(0, 0, 1);
    Vec4 v;
    Vec4Cross(&v, &normal, &u);
    Vec4Cross(&u, &v, &normal);
    OneFace t(Vec4Make(0, 0, 0), u, v);
    t.face->sunClass = -7;
    FaceSunExposureWithTable(t.face, table.rows);
    EXPECT_NEAR(t.face->normal.x, normal.x, 1e-12);
    EXPECT_NEAR(t.face->normal.z, normal.z, 1e-12);
    return t.face->sunClass;
}

}  // namespace

TEST(Face, SunExposureCountsDaylightHoursFacingTheSun)
{
    const Vec4 up = Vec4Make(0, 0, 1), down = Vec4Make(0, 0, -1);
    const Vec4 east = Vec4Make(1, 0, 0), west = Vec4Make(-1, 0, 0);
    // Sunrise 6.5 and sunset 12.5: hours 7 to 12, all in the east.
    SunTable morning(6.5, 12.5, 60);
    EXPECT_EQ(SunClassOf(morning, up), 11 - 6);
    EXPECT_EQ(SunClassOf(morning, east), 11 - 6);
    EXPECT_EQ(SunClassOf(morning, west), 11);
    EXPECT_EQ(SunClassOf(morning, down), 11);
    // Hours 7 to 18: twelve hours up, six on either side; the class never goes below 0.
    SunTable day(6.5, 18.5, 60);
    EXPECT_EQ(SunClassOf(day, up), 0);
    EXPECT_EQ(SunClassOf(day, west), 11 - 6);
    // Sunrise at 6.0 leaves hour 6 out; sunset at 18.0 keeps hour 18.
    SunTable whole(6.0, 18.0, 60);
    EXPECT_EQ(SunClassOf(whole, west), 11 - 6);
    EXPECT_EQ(SunClassOf(whole, east), 11 - 6);
}

TEST(Face, SunExposureOfDaysWithoutSunriseOrSunset)
{
    const Vec4 up = Vec4Make(0, 0, 1);
    // Polar day: the sun never sets, so every hour counts.
    SunTable polarDay(-99999, -99999, 80);
    EXPECT_EQ(SunClassOf(polarDay, up), 0);
    // Polar night: the sun stays below the horizon.
    SunTable polarNight(-99999, -99999, 100);
    EXPECT_EQ(SunClassOf(polarNight, up), 11);
    // Sunset after local midnight: the day runs from 21 h to 3 h, seven whole hours.
    SunTable late(20.0, 3.5, 45);
    EXPECT_EQ(SunClassOf(late, up), 11 - 7);
}
