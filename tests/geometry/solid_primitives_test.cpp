#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/slab_caps.h"
#include "geometry/solid_primitives.h"
#include "slab_fixtures.h"
#include "solid_checks.h"

namespace {

const Vec4& VertexAt(const SolidRecord* s, uint32_t i) { return ListItemAs<PointNode>(s->vertices, i)->position; }

// Plan distance of p from the line through a and b, positive on its left.
double LeftOf(const Vec4& a, const Vec4& b, const Vec4& p)
{
    return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
}

// How many times the window was told that a dropped solid waits.
int s_dropsTold = 0;
void DropsTold() { ++s_dropsTold; }

}  // namespace

TEST(SolidPrimitives, BoxCylinderAndSphereCounts)
{
    SolidPtr box(SolidCreateBox(1, 2, 3, 0));
    ASSERT_NE(box.get(), nullptr);
    EXPECT_EQ(box->shapeCode, 32);
    EXPECT_EQ(box->originFlags, 2);
    EXPECT_EQ(box->faces->count, 12u);
    EXPECT_NEAR(SolidVolume(box.get()), 6.0, 1e-12);
    EXPECT_EQ(box->box.max.z, 3.0);

    SolidPtr sheared(SolidCreateBox(1, 2, 3, 1));
    EXPECT_NEAR(SolidVolume(sheared.get()), 6.0, 1e-12);
    EXPECT_EQ(VertexAt(sheared.get(), 4).x, 1.0);
    EXPECT_EQ(VertexAt(sheared.get(), 5).x, 2.0);

    SolidPtr cylinder(SolidCreateCylinder(1, 1, 4));
    EXPECT_EQ(cylinder->shapeCode, 256);
    EXPECT_EQ(cylinder->vertices->count, 10u);
    const Vec4& side = VertexAt(cylinder.get(), 2);
    EXPECT_NEAR(side.x, 1, 1e-15);
    EXPECT_NEAR(side.y, 0, 1e-15);
    EXPECT_NEAR(side.z, 1, 1e-15);
    EXPECT_NEAR(SolidVolume(cylinder.get()), 2.0, 1e-12);  // a unit square turned by 45 degrees
    SolidPtr raised(SolidCreateCylinder(1, 1, 2));
    EXPECT_EQ(raised->vertices->count, 8u);  // 3 segments at least
    SolidPtr cone(SolidCreateCone(1, 1, 2));
    EXPECT_EQ(cone->vertices->count, 5u);

    struct {
        uint32_t n, m, vertices, faces;
    } spheres[] = {{8, 4, 26, 48}, {5, 7, 32, 60}};
    for (const auto& c : spheres) {
        SolidPtr sphere(SolidCreateSphere(1, c.n, c.m));
        EXPECT_EQ(sphere->shapeCode, 16384);
        EXPECT_EQ(sphere->vertices->count, c.vertices);
        EXPECT_EQ(sphere->faces->count, c.faces);
        EXPECT_TRUE(SolidIsClosed(sphere.get()));
    }
    // The volume approaches the ball's from below.
    double ball = 4.0 / 3.0 * PI, last = 0;
    for (uint32_t k : {6u, 12u, 48u}) {
        SolidPtr sphere(SolidCreateSphere(1, k, k));
        double v = SolidVolume(sphere.get());
        EXPECT_LT(v, ball);
        EXPECT_GT(v, last);
        last = v;
    }
    EXPECT_NEAR(last, ball, 0.02 * ball);
}

TEST(SolidPrimitives, EveryClosedBuilderIsClosed)
{
    Vec4 p1 = Vec4Make(1, 2, 3), p2 = Vec4Make(2, 0, 5), p3 = Vec4Make(0, 1, 4);
    RegionRecord* stack = MakeRegion({Square(0, 0, 2, 0), Square(0.5, 0.5, 1, 1), Square(0, 0, 2, 2)});
    struct Case {
        const char* name;
        std::function<SolidRecord*()> build;
        int32_t shape;
    } cases[] = {
        {"box", [] { return SolidCreateBox(1, 2, 3, 0.5); }, 32},
        {"cone", [] { return SolidCreateCone(2, 1, 7); }, 64},
        {"pointed arch", [] { return SolidCreatePointedArch(0.5, 2, 6); }, 128},
        {"cylinder", [] { return SolidCreateCylinder(2, 1, 9); }, 256},
        {"cylinder between", [&] { return SolidCreateCylinderBetween(&p1, &p2, 0.2, 8); }, 256},
        {"half cylinder", [] { return SolidCreateHalfCylinder(1, 2, 8); }, 16},
        {"odd half cylinder", [] { return SolidCreateHalfCylinder(1, 2, 7); }, 16},
        {"tube", [] { return SolidCreateTube(2, 1, 0.2, 12); }, 512},
        {"octahedron", [] { return SolidCreateOctahedron(1); }, 1024},
        {"prism", [] { return SolidCreatePrism(2, 1, 1.5, 0.5); }, 4096},
        {"sphere", [] { return SolidCreateSphere(1, 9, 5); }, 16384},
        {"tetrahedron", [] { return SolidCreateTetrahedron(1); }, 32768},
        {"segmental arch", [] { return SolidCreateArchOpening(2, 0.5, 0.3, 16); }, 16},
        {"semicircular arch", [] { return SolidCreateArchOpening(2, 3, 0.3, 16); }, 4},
        {"prism on points", [&] { return SolidCreatePrismFromPoints(&p1, &p2, &p3, 0.5); }, 4096},
        {"hemisphere", [] { return SolidCreateHemisphere(1, 8, 6); }, 524288},
        {"odd hemisphere", [] { return SolidCreateHemisphere(1, 7, 5); }, 524288},
        {"dome", [] { return SolidCreateDome(1, 0.1, 8, 6); }, 1048576},
        {"odd dome", [] { return SolidCreateDome(1, 0.1, 7, 5); }, 1048576},
        {"torus", [] { return SolidCreateTorus(2, 12, 0.5, 8); }, 65536},
        {"vault", [] { return SolidCreateVault(2, 3, 4, 8); }, 262144},
        {"arrow", [] { return SolidCreateArrow(0.2, 0.05, 1, 60); }, 2097152},
        {"loft", [&] { return SolidCreateLoft(stack); }, 16777216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidPtr s(c.build());
        ASSERT_NE(s.get(), nullptr);
        EXPECT_EQ(s->shapeCode, c.shape);
        EXPECT_TRUE(SolidIsClosed(s.get()));
    }
    RegionDestroy(&stack);
}

TEST(SolidPrimitives, PlacedAndCutShapes)
{
    // The cylinder between two points runs from one to the other.
    Vec4 p1 = Vec4Make(1, 2, 3), p2 = Vec4Make(1, 5, 7);
    SolidPtr between(SolidCreateCylinderBetween(&p1, &p2, 0.1, 16));
    Vec4 top = VertexAt(between.get(), 0), bottom = VertexAt(between.get(), 1);
    EXPECT_LT(Vec4Distance(&top, &p2), 1e-12);
    EXPECT_LT(Vec4Distance(&bottom, &p1), 1e-12);

    // Half cylinder: y >= 0 only, half the volume of the (even) cylinder.
    SolidPtr half(SolidCreateHalfCylinder(1, 2, 16));
    SolidPtr whole(SolidCreateCylinder(2, 1, 16));
    EXPECT_NEAR(SolidVolume(half.get()), SolidVolume(whole.get()) / 2, 1e-12);
    EXPECT_NEAR(half->box.min.y, 0, 1e-12);

    // Arch openings of width 2: a circular segment of rise 0.5, a semicircle on a 2 x 2 block.
    SolidPtr segment(SolidCreateArchOpening(2, 0.5, 1, 64));
    EXPECT_NEAR(segment->box.min.y, 0, 1e-12);
    EXPECT_NEAR(segment->box.max.y, 0.5, 1e-12);
    double exact = std::acos(0.5) - 0.5 * std::sin(2 * std::acos(0.5));  // r = 1, chord at 0.5 below centre
    EXPECT_NEAR(SolidVolume(segment.get()), exact, 0.01);
    SolidPtr arch(SolidCreateArchOpening(2, 3, 1, 64));
    EXPECT_NEAR(arch->box.max.y, 3, 1e-12);
    EXPECT_NEAR(arch->box.min.x, 0, 1e-12);
    EXPECT_NEAR(arch->box.max.x, 2, 1e-12);
    EXPECT_NEAR(SolidVolume(arch.get()), 4 + PI / 2, 0.01);

    // A tube thicker than its radius keeps an inner radius of EPSILON.
    SolidPtr tube(SolidCreateTube(1, 1, 5, 8));
    ASSERT_NE(tube.get(), nullptr);
    EXPECT_LT(std::hypot(VertexAt(tube.get(), 0).x, VertexAt(tube.get(), 0).y), 1e-9);
}

TEST(SolidPrimitives, PathExtrusion)
{
    Matrix4 identity;
    Mat4Identity(&identity);
    // An L outline, given clockwise: still outward faces.
    std::vector<Vec4> l = {Vec4Make(0, 0, 0), Vec4Make(0, 2, 0), Vec4Make(1, 2, 0),
                           Vec4Make(1, 1, 0), Vec4Make(2, 1, 0), Vec4Make(2, 0, 0)};
    PathRecord* path = MakePath(l);
    SolidPtr s(SolidExtrudePath(path, 0.5, &identity));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->shapeCode, 2048);
    EXPECT_EQ(s->vertices->count, 12u);
    EXPECT_TRUE(SolidIsClosed(s.get()));
    EXPECT_NEAR(SolidVolume(s.get()), 1.5, 1e-12);
    // The caller's path is left alone.
    EXPECT_EQ(ListItemAs<PointNode>(path->points, 1)->position.y, 2.0);
    PathDestroy(&path);

    // Moved by the matrix.
    Matrix4 move;
    Mat4Translation(&move, 10, 0, 1);
    PathRecord* square = MakePath(Square(0, 0, 1));
    SolidPtr moved(SolidExtrudePath(square, 2, &move));
    EXPECT_EQ(moved->box.min.x, 10.0);
    EXPECT_EQ(moved->box.min.z, 1.0);
    EXPECT_EQ(moved->box.max.z, 3.0);
    PathDestroy(&square);

    PathRecord* two = MakePath({Vec4Make(0, 0, 0), Vec4Make(1, 0, 0)});
    EXPECT_EQ(SolidExtrudePath(two, 1, &identity), nullptr);
    PathDestroy(&two);
}

TEST(SolidPrimitives, RepeatedAndCollinearPointsStillExtrude)
{
    // Imported outlines repeat their first point at the end, and carry points in the middle
    // of straight sides; the ear test could never clip next to either.
    Matrix4 identity;
    Mat4Identity(&identity);
    struct Case {
        const char* name;
        std::vector<Vec4> pts;
        double area;
    } cases[] = {
        {"closing repeat", {Vec4Make(0, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 2, 0), Vec4Make(0, 2, 0), Vec4Make(0, 0, 0)}, 4},
        {"consecutive repeat", {Vec4Make(0, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 2, 0), Vec4Make(0, 2, 0)}, 4},
        {"collinear run", {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 1, 0), Vec4Make(2, 2, 0), Vec4Make(0, 2, 0), Vec4Make(0, 1, 0)}, 4},
        {"triangle with side points", {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(1, 1, 0), Vec4Make(0, 2, 0), Vec4Make(0, 1, 0), Vec4Make(0, 0, 0)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathRecord* path = MakePath(c.pts);
        SolidPtr s(SolidExtrudePath(path, 1, &identity));
        ASSERT_NE(s.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(s.get()));
        EXPECT_NEAR(SolidVolume(s.get()), c.area, 1e-12);
        SolidPtr sloped(SolidExtrudeSloped(path, 1, 0));
        ASSERT_NE(sloped.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(sloped.get()));
        RegionRecord* region = MakeRegion({c.pts});
        SolidPtr slab(SolidExtrude(region, 1, 1, 0));
        ASSERT_NE(slab.get(), nullptr);
        EXPECT_NEAR(SolidVolume(slab.get()), c.area, 1e-12);
        RegionDestroy(&region);
        PathDestroy(&path);
    }
    PathRecord* flat = MakePath({Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(0, 0, 0)});
    EXPECT_EQ(SolidExtrudePath(flat, 1, &identity), nullptr);
    PathDestroy(&flat);
}

TEST(SolidPrimitives, SlopedExtrusion)
{
    // A 2 x 2 square from (1, 1) whose first edge runs along +y: the slab rises to the
    // left of it, that is towards -x.
    std::vector<Vec4> sq = {Vec4Make(3, 1, 0), Vec4Make(3, 3, 0), Vec4Make(1, 3, 0), Vec4Make(1, 1, 0)};
    PathRecord* path = MakePath(sq);
    double tan30 = std::tan(DegToRad(30));
    SolidPtr s(SolidExtrudeSloped(path, 0.2, 30));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->shapeCode, 2048);
    EXPECT_TRUE(SolidIsClosed(s.get()));
    for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
        double rise = LeftOf(sq[0], sq[1], v->position) * tan30;
        double z = v->position.z;
        EXPECT_TRUE(std::fabs(z - rise) < 1e-12 || std::fabs(z - rise - 0.2) < 1e-12) << z << " " << rise;
    }
    EXPECT_NEAR(SolidVolume(s.get()), 4 * 0.2, 1e-12);

    // A vertical slope has no plane to lay the outline on.
    for (double slope : {90.0, -90.0, 270.0}) {
        SCOPED_TRACE(slope);
        EXPECT_EQ(SolidExtrudeSloped(path, 0.2, slope), nullptr);
        RegionRecord* region = MakeRegion({sq});
        EXPECT_EQ(SolidExtrude(region, 1, 1, slope), nullptr);
        RegionDestroy(&region);
    }
    PathDestroy(&path);
}

TEST(SolidPrimitives, RegionExtrusion)
{
    // A 4 x 4 square with a 1 x 1 hole (given either way round) and a 2 x 2 corner hole.
    std::vector<Vec4> hole = Square(1, 1, 1);
    std::vector<Vec4> reversed(hole.rbegin(), hole.rend());
    for (const auto& h : {hole, reversed}) {
        RegionRecord* region = MakeRegion({Square(0, 0, 4), h, Square(2.5, 2.5, 1)});
        SolidPtr s(SolidExtrude(region, 1, 2, 0));
        ASSERT_NE(s.get(), nullptr);
        EXPECT_EQ(s->shapeCode, 8);
        EXPECT_TRUE(SolidIsClosed(s.get()));
        EXPECT_NEAR(SolidVolume(s.get()), (16 - 1 - 1) * 2, 1e-9);

        // Sloped by 30 degrees: top and bottom rise by tan 30 per unit from the first edge,
        // the holes' walls too.
        SolidPtr sloped(SolidExtrude(region, 1, 2, 30));
        ASSERT_NE(sloped.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(sloped.get()));
        double tan30 = std::tan(DegToRad(30));
        for (const PointNode* v : ListItems<PointNode>(sloped->vertices)) {
            double rise = v->position.y * tan30;
            EXPECT_TRUE(std::fabs(v->position.z - rise) < 1e-9 || std::fabs(v->position.z - rise - 2) < 1e-9);
        }
        EXPECT_NEAR(SolidVolume(sloped.get()), 14 * 2, 1e-9);
        RegionDestroy(&region);
    }

    // A hole touching the outline at its corners: the middle of a cross, as the region
    // exclusion of two crossing bars leaves it. Four arms of area 1.
    RegionRecord* cross = MakeRegion({{Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 1, 0), Vec4Make(3, 1, 0),
                                       Vec4Make(3, 2, 0), Vec4Make(2, 2, 0), Vec4Make(2, 3, 0), Vec4Make(1, 3, 0),
                                       Vec4Make(1, 2, 0), Vec4Make(0, 2, 0), Vec4Make(0, 1, 0), Vec4Make(1, 1, 0)},
                                      Square(1, 1, 1)});
    SolidPtr arms(SolidExtrude(cross, 1, 1, 0));
    ASSERT_NE(arms.get(), nullptr);
    EXPECT_EQ(arms->shapeCode, 8);
    EXPECT_NEAR(SolidVolume(arms.get()), 4, 1e-12);
    RegionDestroy(&cross);
    // A hole outside the outline is no hole.
    RegionRecord* apart = MakeRegion({Square(0, 0, 1), Square(5, 5, 1)});
    SolidPtr alone(SolidExtrude(apart, 1, 1, 0));
    EXPECT_EQ(alone->shapeCode, 2048);
    EXPECT_NEAR(SolidVolume(alone.get()), 1, 1e-12);
    RegionDestroy(&apart);

    RegionRecord* plain = MakeRegion({Square(0, 0, 1)});
    SolidPtr s(SolidExtrude(plain, 1, 1, 0));
    EXPECT_EQ(s->shapeCode, 2048);
    EXPECT_EQ(SolidExtrude(plain, 1, 0, 0), nullptr);
    EXPECT_EQ(SolidExtrude(plain, 1, -1, 0), nullptr);
    // Smoothed outline: a closed ring through the corners.
    SolidPtr round(SolidExtrude(plain, 4, 1, 0));
    ASSERT_NE(round.get(), nullptr);
    EXPECT_TRUE(SolidIsClosed(round.get()));
    EXPECT_GT(round->vertices->count, 8u);
    EXPECT_EQ(plain->contours->count, 1u);
    RegionDestroy(&plain);
}

// The slab keeps the area of the outline less its holes, on the points of the region's
// boundary (one vertex above and one below each), and is closed.
TEST(SolidPrimitives, HoledRegionsKeepTheirArea)
{
    std::vector<std::vector<Vec4>> grid = HoledSquare(10, 100);
    std::vector<std::vector<Vec4>> u = {{Vec4Make(0, 0, 0), Vec4Make(6, 0, 0), Vec4Make(6, 4, 0), Vec4Make(4, 4, 0),
                                         Vec4Make(4, 1, 0), Vec4Make(2, 1, 0), Vec4Make(2, 4, 0), Vec4Make(0, 4, 0)},
                                        CellTriangle(0.5, 2), CellTriangle(4.5, 2), CellTriangle(2.5, 0),
                                        CellTriangle(2.5, 2)};
    struct Case {
        const char* name;
        std::vector<std::vector<Vec4>> contours;
        double area;
        uint32_t points;  // distinct points of the region's boundary
        bool holed;       // the holes take something out
        bool touching;    // two walls meet along an edge where contours touch
    } cases[] = {
        {"one hole", {Square(0, 0, 4), Square(1, 1, 1)}, 15, 8, true, false},
        {"a hole touching a corner of the outline",
         {Square(0, 0, 4), {Vec4Make(4, 4, 0), Vec4Make(3, 3.5, 0), Vec4Make(3.5, 3, 0)}}, 16 - 0.375, 6, true, true},
        {"a hole touching the outline at all its corners",
         {{Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 1, 0), Vec4Make(3, 1, 0), Vec4Make(3, 2, 0),
           Vec4Make(2, 2, 0), Vec4Make(2, 3, 0), Vec4Make(1, 3, 0), Vec4Make(1, 2, 0), Vec4Make(0, 2, 0),
           Vec4Make(0, 1, 0), Vec4Make(1, 1, 0)},
          Square(1, 1, 1)},
         4, 12, true, true},
        {"holes touching each other", {Square(0, 0, 4), Square(1, 1, 1), Square(2, 2, 1)}, 14, 11, true, true},
        {"a hole outside", {Square(0, 0, 1), Square(5, 5, 1)}, 1, 4, false, false},
        {"a hole across the outline", {Square(0, 0, 2), Square(1.5, 1.5, 1)}, 3.75, 6, true, false},
        {"a hole inside another hole, which no bridge reaches",
         {Square(0, 0, 4), Square(1, 1, 2), Square(1.5, 1.5, 1)}, 12, 8, true, false},
        {"holes in a grid", grid, 100 - 100 * CELL_TRIANGLE_AREA, 4 + 300, true, false},
        {"a concave outline with holes, one in its notch", u, 18 - 3 * CELL_TRIANGLE_AREA, 8 + 9, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionRecord* region = MakeRegion(c.contours);
        SolidPtr s(SolidExtrude(region, 1, 2, 0));
        ASSERT_NE(s.get(), nullptr);
        EXPECT_EQ(s->shapeCode, c.holed ? 8 : 2048);
        EXPECT_EQ(s->vertices->count, 2 * c.points);
        EXPECT_TRUE(SolidIsClosed(s.get(), c.touching));
        EXPECT_NEAR(SolidVolume(s.get()), 2 * c.area, 1e-9);
        RegionDestroy(&region);
    }
}

// Thousands of holes join and extrude as a handful do: each cap is cut into as many
// triangles as its points and twice its holes, less two, covering its area.
TEST(SolidPrimitives, ThousandsOfHolesExtrude)
{
    const int holes = 3000, side = 55;
    RegionRecord* region = MakeRegion(HoledSquare(side, holes));
    SolidPtr s(SolidExtrude(region, 1, 0.5, 0));
    ASSERT_NE(s.get(), nullptr);
    const uint32_t points = 4 + 3 * holes;
    EXPECT_EQ(s->vertices->count, 2 * points);
    EXPECT_EQ(s->faces->count, 2 * (points + 2 * holes - 2) + 2 * points);
    EXPECT_NEAR(SolidVolume(s.get()), 0.5 * (side * side - holes * CELL_TRIANGLE_AREA), 1e-6);
    RegionDestroy(&region);
}

// Holes lined up on the lattice of 0.1 (lengths in tenths): bridges run in line with holes'
// edges and meet at corners already bridged; the caps still cover the slab once and meet
// the walls at every point.
TEST(SolidPrimitives, LinedUpHolesKeepTheirArea)
{
    auto slab = [](int side, std::initializer_list<std::vector<std::array<int, 2>>> holes) {
        LatticeSlab s = LatticeSquare(side);
        for (const auto& h : holes) CutLatticeHole(&s, h);
        return s;
    };
    auto box = [](int x0, int y0, int x1, int y1) { return LatticeBoxHole(x0, y0, x1, y1, 4, 0); };
    LatticeSlab grid = LatticeSquare(100);
    for (int k = 0; k < 100; k++) CutLatticeHole(&grid, box(k % 10 * 10 + 2, k / 10 * 10 + 2, k % 10 * 10 + 6, k / 10 * 10 + 7));
    struct Case {
        const char* name;
        LatticeSlab slab;
    } cases[] = {
        // The last ear closes along a hole's edge that holds a corner of another ear.
        {"four rectangles in a 2 x 2 square", slab(20, {box(3, 2, 7, 7), box(12, 3, 16, 9), box(3, 13, 7, 19), box(14, 14, 19, 18)})},
        {"a column of rectangles", slab(20, {box(3, 2, 7, 7), box(3, 8, 7, 10), box(3, 13, 7, 19)})},
        // A bridge in line with an edge of each hole it joins: the ears on either side of it
        // have corners of the other side on their edges.
        {"two rectangles on one line", slab(30, {box(12, 16, 17, 18), box(4, 14, 6, 16)})},
        {"a rectangle and a triangle on one line", slab(40, {box(26, 38, 30, 39), {{15, 38}, {15, 36}, {20, 38}}})},
        // The one corner the first triangle sees has taken the bridge of the second already.
        {"two bridges to one corner",
         slab(40, {{{35, 10}, {30, 12}, {35, 12}}, {{35, 22}, {38, 18}, {33, 18}}, {{15, 4}, {16, 4}, {16, 3}}})},
        {"a grid of rectangles, all in line", grid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionRecord* region = MakeRegion(c.slab.contours);
        SolidPtr s(SolidExtrude(region, 1, 1, 0));
        EXPECT_TRUE(HoldsLatticeSlab(s.get(), c.slab));
        RegionDestroy(&region);
    }
}

// Five hundred squares with random holes on the lattice of 0.1, drawn from fixed seeds; the
// failures are counted, the first few shown.
TEST(SolidPrimitives, RandomHolesOnALatticeKeepTheirArea)
{
    const uint32_t seeds[] = {1, 2024, 31337, 65521, 777777};
    const int squaresPerSeed = 100;
    int failed = 0, open = 0, wrongVolume = 0;
    for (uint32_t seed : seeds) {
        RandomSeed(seed);
        for (int k = 0; k < squaresPerSeed; k++) {
            LatticeSlab slab = RandomLatticeSlab();
            RegionRecord* region = MakeRegion(slab.contours);
            SolidPtr s(SolidExtrude(region, 1, 1, 0));
            RegionDestroy(&region);
            ::testing::AssertionResult holds = HoldsLatticeSlab(s.get(), slab);
            if (holds) continue;
            failed++;
            if (!s.get() || !SolidIsClosed(s.get())) open++;
            if (!s.get() || std::fabs(SolidVolume(s.get()) - slab.twiceArea / 200.0) > 1e-9) wrongVolume++;
            if (failed <= 3) ADD_FAILURE() << "seed " << seed << ", square " << k << ": " << holds.message();
        }
    }
    EXPECT_EQ(failed, 0) << failed << " of " << std::size(seeds) * squaresPerSeed << " squares fail: " << open
                         << " open, " << wrongVolume << " of the wrong volume";
}

// Holes that touch the outline or each other still take their area out, and the slab is
// closed: at a corner, on an edge's middle, along an edge.
TEST(SolidPrimitives, TouchingHolesKeepTheirArea)
{
    auto slab = [](int side, std::initializer_list<std::vector<std::array<int, 2>>> holes) {
        LatticeSlab s = LatticeSquare(side);
        for (const auto& h : holes) CutLatticeHole(&s, h);
        return s;
    };
    auto box = [](int x0, int y0, int x1, int y1) { return LatticeBoxHole(x0, y0, x1, y1, 4, 0); };
    struct Case {
        const char* name;
        LatticeSlab slab;
    } cases[] = {
        {"a hole at a corner of the outline", slab(20, {{{0, 0}, {5, 2}, {2, 5}}})},
        {"a hole's corner on the middle of the outline's edge", slab(20, {{{10, 0}, {12, 5}, {8, 5}}})},
        {"a hole along part of the outline's edge", slab(20, {box(5, 0, 9, 4)})},
        {"a hole along a whole side of the outline", slab(20, {box(0, 0, 20, 3)})},
        {"a hole in a corner of the outline, along two sides", slab(20, {box(0, 0, 4, 3)})},
        {"two holes sharing a corner", slab(20, {box(3, 3, 6, 6), box(6, 6, 9, 9)})},
        {"two holes sharing part of an edge", slab(20, {box(3, 3, 6, 6), box(6, 4, 9, 8)})},
        {"two holes sharing a whole edge", slab(20, {box(3, 3, 6, 6), box(6, 3, 9, 6)})},
        {"a hole's corner on the middle of another's edge", slab(20, {box(3, 3, 9, 6), {{6, 6}, {8, 9}, {4, 9}}})},
        {"four holes around an island, meeting at its corners",
         slab(20, {box(2, 5, 5, 8), box(8, 5, 11, 8), box(5, 2, 8, 5), box(5, 8, 8, 11)})},
        {"a chain of holes from the outline's edge to another's",
         slab(20, {box(0, 8, 4, 10), box(4, 9, 8, 12), box(8, 10, 12, 11), box(12, 8, 16, 10), box(16, 9, 20, 10)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionRecord* region = MakeRegion(c.slab.contours);
        SolidPtr s(SolidExtrude(region, 1, 1, 0));
        EXPECT_TRUE(HoldsLatticeSlab(s.get(), c.slab, true));
        if (s.get()) {
            EXPECT_EQ(s->shapeCode, 8);
        }
        RegionDestroy(&region);
    }
}

// The triangle whose corner stands on the middle of the outline's edge, on each side of a
// 2 x 2 square, the outline and the hole each given either way round: 4 - 0.17 = 3.83.
TEST(SolidPrimitives, AHoleOnEachSideOfTheOutlineKeepsItsArea)
{
    for (int side = 0; side < 4; side++) {
        std::vector<std::array<int, 2>> triangle = {{7, 0}, {5, 6}, {10, 8}};
        for (int k = 0; k < side; k++)
            for (auto& p : triangle) p = {20 - p[1], p[0]};
        for (bool outlineReversed : {false, true}) {
            for (bool holeReversed : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "side " << side << (outlineReversed ? ", outline clockwise" : "")
                                                  << (holeReversed ? ", hole reversed" : ""));
                LatticeSlab slab = LatticeSquare(20);
                if (outlineReversed) std::reverse(slab.contours[0].begin(), slab.contours[0].end());
                CutLatticeHole(&slab, triangle, 0, holeReversed);
                ASSERT_EQ(slab.twiceArea, 2 * 383);
                RegionRecord* region = MakeRegion(slab.contours);
                SolidPtr s(SolidExtrude(region, 1, 1, 0));
                EXPECT_TRUE(HoldsLatticeSlab(s.get(), slab, true));
                RegionDestroy(&region);
            }
        }
    }
}

// Squares with random holes on the lattice of 0.1 that may touch each other and the
// outline, three hundred of each kind, drawn from fixed seeds; the failures are counted,
// the first few shown.
TEST(SolidPrimitives, RandomTouchingHolesOnALatticeKeepTheirArea)
{
    const uint32_t seeds[] = {3, 4242, 27183, 65537, 999331};
    const int squaresPerSeed = 60;
    for (bool dense : {false, true}) {
        SCOPED_TRACE(dense ? "dense" : "sparse");
        int failed = 0, open = 0, wrongVolume = 0;
        for (uint32_t seed : seeds) {
            RandomSeed(seed);
            for (int k = 0; k < squaresPerSeed; k++) {
                LatticeSlab slab = RandomTouchingLatticeSlab(dense);
                RegionRecord* region = MakeRegion(slab.contours);
                SolidPtr s(SolidExtrude(region, 1, 1, 0));
                RegionDestroy(&region);
                ::testing::AssertionResult holds = HoldsLatticeSlab(s.get(), slab, true);
                if (holds) continue;
                failed++;
                if (!s.get() || !SolidIsClosed(s.get(), true)) open++;
                if (!s.get() || std::fabs(SolidVolume(s.get()) - slab.twiceArea / 200.0) > 1e-9) wrongVolume++;
                if (failed <= 3) ADD_FAILURE() << "seed " << seed << ", square " << k << ": " << holds.message();
            }
        }
        EXPECT_EQ(failed, 0) << failed << " of " << std::size(seeds) * squaresPerSeed << " squares fail: " << open
                             << " open, " << wrongVolume << " of the wrong volume";
    }
}

TEST(SolidPrimitives, RevolutionLeavesTheProfileAlone)
{
    // A 1 x 2 rectangle from x = 1 turned about z: a ring of volume (4 - 1) pi 2 as n grows.
    std::vector<Vec4> ccw = {Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 2, 0), Vec4Make(1, 2, 0)};
    std::vector<Vec4> cw(ccw.rbegin(), ccw.rend());
    PathRecord* forward = MakePath(ccw);
    PathRecord* backward = MakePath(cw);
    SolidPtr a(SolidCreateRevolution(forward, 16, 1));
    SolidPtr b(SolidCreateRevolution(backward, 16, 1));
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(a->shapeCode, 4194304);
    EXPECT_TRUE(SolidIsClosed(a.get()));
    EXPECT_TRUE(SolidIsClosed(b.get()));
    EXPECT_NEAR(SolidVolume(a.get()), SolidVolume(b.get()), 1e-12);
    EXPECT_NEAR(SolidVolume(a.get()), 3 * 2 * 8 * std::sin(PI / 8), 1e-9);
    // Step n - 1 lies at a full turn.
    const Vec4& last = VertexAt(a.get(), 15 * 4);
    EXPECT_NEAR(last.x, 1, 1e-12);
    EXPECT_NEAR(last.y, 0, 1e-12);
    // The caller's clockwise profile keeps its order.
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(ListItemAs<PointNode>(backward->points, i)->position.x, cw[i].x);
    PathDestroy(&forward);
    PathDestroy(&backward);

    struct {
        const char* name;
        std::vector<Vec4> profile;
    } refused[] = {
        {"two points", {Vec4Make(1, 0, 0), Vec4Make(2, 0, 0)}},
        {"on the axis", {Vec4Make(0, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 2, 0), Vec4Make(0, 2, 0)}},
        {"crossing", {Vec4Make(1, 0, 0), Vec4Make(2, 2, 0), Vec4Make(2, 0, 0), Vec4Make(1, 2, 0)}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        PathRecord* path = MakePath(c.profile);
        EXPECT_EQ(SolidCreateRevolution(path, 8, 1), nullptr);
        PathDestroy(&path);
    }
    // The closing repeat of an imported outline changes nothing.
    std::vector<Vec4> repeated = ccw;
    repeated.push_back(ccw[0]);
    PathRecord* path = MakePath(repeated);
    SolidPtr r(SolidCreateRevolution(path, 16, 1));
    ASSERT_NE(r.get(), nullptr);
    EXPECT_EQ(r->vertices->count, 16u * 4);
    EXPECT_TRUE(SolidIsClosed(r.get()));
    PathDestroy(&path);

    SolidPtr torus(SolidCreateTorus(2, 64, 0.5, 32));
    EXPECT_NEAR(SolidVolume(torus.get()), 2 * PI * PI * 2 * 0.25, 0.02 * 2 * PI * PI * 2 * 0.25);
}

TEST(SolidPrimitives, VaultsDomesAndPrisms)
{
    // A vault asked for a height below its span gets span + EPSILON.
    SolidPtr low(SolidCreateVault(2, 3, 1, 8));
    EXPECT_NEAR(low->box.max.z, 2, 1e-9);
    SolidPtr vault(SolidCreateVault(2, 3, 4, 64));
    EXPECT_NEAR(vault->box.min.x, 0, 1e-12);
    EXPECT_NEAR(vault->box.max.x, 2, 1e-12);
    EXPECT_NEAR(vault->box.min.y, 0, 1e-12);
    EXPECT_NEAR(vault->box.max.y, 3, 1e-12);
    EXPECT_NEAR(vault->box.min.z, 0, 1e-12);
    EXPECT_NEAR(vault->box.max.z, 4, 1e-12);
    EXPECT_NEAR(SolidVolume(vault.get()), (2 * 3 + PI / 2) * 3, 0.01);

    // The hemisphere is the upper half of the sphere; the dome its shell.
    for (uint32_t m : {16u, 15u}) {
        SCOPED_TRACE(m);
        SolidPtr sphere(SolidCreateSphere(1, 16, m));
        SolidPtr inner(SolidCreateSphere(0.75, 16, m));
        SolidPtr hemi(SolidCreateHemisphere(1, 16, m));
        SolidPtr dome(SolidCreateDome(1, 0.25, 16, m));
        EXPECT_NEAR(hemi->box.min.z, 0, 1e-12);
        if (m % 2 == 0) {
            EXPECT_NEAR(SolidVolume(hemi.get()), SolidVolume(sphere.get()) / 2, 1e-12);
        }
        EXPECT_NEAR(SolidVolume(dome.get()), SolidVolume(hemi.get()) - SolidVolume(inner.get()) / 2, 0.01);
    }
    SolidPtr solidDome(SolidCreateDome(1, 2, 8, 4));
    EXPECT_TRUE(SolidIsClosed(solidDome.get()));

    // The prism on three points has them as corners and its depth along their normal.
    Vec4 p0 = Vec4Make(1, 1, 1), p1 = Vec4Make(3, 1, 1), p2 = Vec4Make(2, 1, 4);
    SolidPtr prism(SolidCreatePrismFromPoints(&p0, &p1, &p2, 0.5));
    for (const Vec4* p : {&p0, &p1, &p2}) {
        bool found = false;
        for (const PointNode* v : ListItems<PointNode>(prism->vertices)) found = found || Vec4Distance(&v->position, p) < 1e-9;
        EXPECT_TRUE(found) << p->x << " " << p->y << " " << p->z;
    }
    EXPECT_NEAR(SolidVolume(prism.get()), 3 * 0.5, 1e-9);
    EXPECT_NEAR(prism->box.min.y, 0.5, 1e-9);  // normal (0, -1, 0)
}

TEST(SolidPrimitives, LoftShellAndTerrain)
{
    RegionRecord* uneven = MakeRegion({Square(0, 0, 1, 0), {Vec4Make(0, 0, 1), Vec4Make(1, 0, 1), Vec4Make(1, 1, 1), Vec4Make(0.5, 1.5, 1), Vec4Make(0, 1, 1)}});
    EXPECT_EQ(SolidCreateLoft(uneven), nullptr);
    RegionDestroy(&uneven);
    RegionRecord* single = MakeRegion({Square(0, 0, 1)});
    EXPECT_EQ(SolidCreateLoft(single), nullptr);
    RegionDestroy(&single);

    // Closed stacks capped at both ends, whichever way they run; a closing repeat in every
    // contour is passed over.
    struct {
        const char* name;
        std::vector<std::vector<Vec4>> contours;
        double volume;
    } stacks[] = {
        {"upwards", {Square(0, 0, 2, 0), Square(0, 0, 2, 1), Square(0, 0, 2, 3)}, 12},
        {"downwards", {Square(0, 0, 2, 3), Square(0, 0, 2, 1)}, 8},
        {"clockwise", {{Vec4Make(0, 0, 0), Vec4Make(0, 1, 0), Vec4Make(1, 1, 0), Vec4Make(1, 0, 0)},
                       {Vec4Make(0, 0, 1), Vec4Make(0, 1, 1), Vec4Make(1, 1, 1), Vec4Make(1, 0, 1)}}, 1},
        {"repeated", {{Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(1, 1, 0), Vec4Make(0, 1, 0), Vec4Make(0, 0, 0)},
                      {Vec4Make(0, 0, 1), Vec4Make(1, 0, 1), Vec4Make(1, 1, 1), Vec4Make(0, 1, 1), Vec4Make(0, 0, 1)}}, 1},
    };
    for (const auto& c : stacks) {
        SCOPED_TRACE(c.name);
        RegionRecord* region = MakeRegion(c.contours);
        SolidPtr loft(SolidCreateLoft(region));
        ASSERT_NE(loft.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(loft.get()));
        EXPECT_NEAR(SolidVolume(loft.get()), c.volume, 1e-12);
        RegionDestroy(&region);
    }

    // A flat shell is a slab of the thickness.
    Vec4 g[9];
    for (int i = 0; i < 9; i++) g[i] = Vec4Make(i % 3, i / 3, 0);
    SolidPtr shell(SolidCreateShell(&g[0], &g[1], &g[2], &g[3], &g[4], &g[5], &g[6], &g[7], &g[8], 0, 0, 0.25));
    ASSERT_NE(shell.get(), nullptr);
    EXPECT_EQ(shell->shapeCode, 8388608);
    EXPECT_TRUE(SolidIsClosed(shell.get()));
    EXPECT_NEAR(SolidVolume(shell.get()), 4 * 0.25, 1e-9);

    // The terrain's top takes the heights of the points.
    RegionRecord* heights = MakeRegion({{Vec4Make(0, 0, 1), Vec4Make(4, 0, 1), Vec4Make(4, 4, 3), Vec4Make(0, 4, 3)}});
    SolidPtr terrain(SolidCreateTerrain(heights, 2, 2, 0.5));
    ASSERT_NE(terrain.get(), nullptr);
    EXPECT_EQ(terrain->shapeCode, 8388608);
    EXPECT_NEAR(terrain->box.min.z, 0, 1e-12);
    EXPECT_NEAR(terrain->box.max.z, 3, 1e-9);
    EXPECT_TRUE(SolidIsClosed(terrain.get()));
    bool corner = false;
    for (const PointNode* v : ListItems<PointNode>(terrain->vertices))
        corner = corner || (std::fabs(v->position.x) < 1e-12 && std::fabs(v->position.y) < 1e-12 && std::fabs(v->position.z - 1) < 1e-12);
    EXPECT_TRUE(corner);
    RegionDestroy(&heights);
    RegionRecord* empty = RegionCreate();
    EXPECT_EQ(SolidCreateTerrain(empty, 2, 2, 0.5), nullptr);
    RegionDestroy(&empty);
}

// A copy costs the vertices and faces it makes again and its record; the copies of one call
// fit when their costs together stay within the copy limit. Each row: copies of solids of
// a total cost, and whether they fit.
TEST(SolidPrimitives, CopiesFitByWhatTheyMake)
{
    SolidPtr cube(SolidCreateBox(1, 1, 1, 0));
    SolidPtr cylinder(SolidCreateCylinder(1, 0.5, 32));
    SolidPtr sphere(SolidCreateSphere(1, 256, 256));
    SolidPtr empty(SolidCreate());
    EXPECT_EQ(SolidCopyCost(cube.get()), 8 + 12 + SOLID_COPY_RECORD_COST);
    EXPECT_EQ(SolidCopyCost(cylinder.get()), 66 + 128 + SOLID_COPY_RECORD_COST);
    EXPECT_EQ(SolidCopyCost(sphere.get()), 65282 + 130560 + SOLID_COPY_RECORD_COST);
    EXPECT_EQ(SolidCopyCost(empty.get()), SOLID_COPY_RECORD_COST);

    struct Case {
        int64_t copies, cost;
        bool fits;
    };
    const int64_t huge = INT64_MAX;
    const Case kCases[] = {
        {599, SolidCopyCost(cube.get()), true},  // an array of 600 cubes
        {99, SolidCopyCost(cylinder.get()), true},
        {1, SolidCopyCost(sphere.get()), true},  // the largest sphere a builder makes, copied once
        {2, SolidCopyCost(sphere.get()), false},
        {1, 2 * SolidCopyCost(sphere.get()), false},
        {SOLID_COPY_LIMIT / 24, 24, true},
        {SOLID_COPY_LIMIT / 24 + 1, 24, false},
        {1, SOLID_COPY_LIMIT, true},
        {1, SOLID_COPY_LIMIT + 1, false},
        {SOLID_COPY_LIMIT, 1, true},
        {SOLID_COPY_LIMIT + 1, 0, false},  // no copy is free: its record at least
        {huge, 1, false},
        {huge, huge, false},
        {0, huge, true},  // no copy
        {-5, huge, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.copies << " copies of cost " << c.cost);
        EXPECT_EQ(SolidCopiesFit(c.copies, c.cost), c.fits ? 1 : 0);
    }
}

// A ring's quarter points lie on the axes exactly: an elliptic opening's bottom a rounding
// beside a jamb left the wall a point off its floor.
TEST(SolidPrimitives, RingsQuarterPointsLieOnTheAxes)
{
    for (const uint32_t n : {4u, 8u, 12u, 32u, 64u}) {
        SCOPED_TRACE(n);
        SolidRecord* cylinder = SolidCreateCylinder(1.0, 0.625, n);
        ASSERT_TRUE(cylinder);
        size_t onAxes = 0;
        for (const PointNode* v : ListItems<PointNode>(cylinder->vertices)) {
            const double r = std::hypot(v->position.x, v->position.y);
            if (r == 0) continue;
            if (std::fabs(v->position.x) < 1e-9 || std::fabs(v->position.y) < 1e-9) {
                EXPECT_TRUE(v->position.x == 0 || v->position.y == 0) << v->position.x << " " << v->position.y;
                EXPECT_EQ(std::fabs(v->position.x) + std::fabs(v->position.y), 0.625);
                ++onAxes;
            }
        }
        EXPECT_EQ(onAxes, 8u);  // four on the top ring, four on the bottom
        SolidDestroy(&cylinder);
    }
}

// An extrusion stopped part way drops what it made. Stopped by the user's Escape while a
// window frees such solids for it, the solid waits whole, the window told once, and is freed
// in slices of the size asked, every vertex and face it had made counted; any other stop (a
// source's share, no window) frees it at once. Stops in the caps' boundary (nothing made yet),
// in each loop of the extrusion and at its last charge (the solid whole, and dropped).
TEST(SolidPrimitives, AnExtrusionTheUsersEscapeStopsLeavesItsSolidToTheWindow)
{
    std::vector<std::vector<Vec4>> contours = HoledSquare(20, 300);
    SlabCaps caps;
    {
        WorkMeter meter;
        ASSERT_TRUE(SlabCapsTriangulate(contours, SolidExtrudeShortest(1), &caps, &meter));
    }
    Matrix4 frame;
    Mat4Identity(&frame);
    uint64_t boundary = 0, total = 0, whole = 0;
    {
        CountedWork counted;
        WorkMeter meter;
        SlabCapsBoundary(caps, &meter);
        meter.Flush();
        boundary = CountedWork::Units();
    }
    {
        CountedWork counted;
        SolidPtr s(SolidExtrudeCaps(caps, 1, &frame));
        ASSERT_NE(s.get(), nullptr);
        total = CountedWork::Units();
        whole = s->faces->count + s->vertices->count;
    }
    ASSERT_GT(total, boundary + 4 * kWorkMeterBatch);
    const uint64_t made = total - boundary;
    struct Stop {
        const char* name;
        uint64_t at;
        bool partMade;
    } stops[] = {
        {"in the boundary", boundary / 2, false},
        {"in the points", boundary + made / 8, true},
        {"in the walls and caps", boundary + made * 3 / 4, true},
        {"at the last charge", total, true},
    };
    struct Case {
        const char* name;
        bool window, users;
    } cases[] = {{"the user's Escape, a window", true, true},
                 {"the user's Escape, no window", false, true},
                 {"a share, a window", true, false}};
    for (const Stop& stop : stops)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << stop.name << ", " << c.name);
            s_dropsTold = 0;
            g_solidDropsWait = c.window ? DropsTold : nullptr;
            SolidRecord* solid = nullptr;
            {
                StoppingWork stopping(stop.at);
                g_workUsersEscape = c.users;
                solid = SolidExtrudeCaps(caps, 1, &frame);
                g_workUsersEscape = false;
            }
            g_solidDropsWait = nullptr;
            EXPECT_EQ(solid, nullptr);
            SolidDestroy(&solid);
            const uint64_t waiting = SolidDropsFree(0);
            if (!(c.window && c.users && stop.partMade)) {
                EXPECT_EQ(waiting, 0u);
                EXPECT_EQ(s_dropsTold, 0);
                continue;
            }
            EXPECT_EQ(s_dropsTold, 1);
            EXPECT_GT(waiting, 0u);
            if (stop.at == total) EXPECT_EQ(waiting, whole);
            else EXPECT_LT(waiting, whole);
            // A slice at a time, each freeing what it was asked to.
            constexpr uint64_t kSlice = 1000;
            for (uint64_t left = waiting; left > 0;) {
                const uint64_t now = SolidDropsFree(kSlice);
                ASSERT_EQ(now, left > kSlice ? left - kSlice : 0);
                left = now;
            }
        }
    // Another's count follows a solid made by a text every copy applies: it goes at once.
    g_solidDropsWait = DropsTold;
    g_workUsersEscape = true;
    s_dropsTold = 0;
    SolidRecord* counted = SolidExtrudeCaps(caps, 1, &frame);
    ASSERT_NE(counted, nullptr);
    counted->everyCopy = 1;
    const uint64_t gone = g_everyCopySolidsGone;
    SolidDrop(&counted);
    g_workUsersEscape = false;
    g_solidDropsWait = nullptr;
    EXPECT_EQ(counted, nullptr);
    EXPECT_EQ(g_everyCopySolidsGone, gone + 1);
    EXPECT_EQ(SolidDropsFree(0), 0u);
    EXPECT_EQ(s_dropsTold, 0);
}
