#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/solid_primitives.h"
#include "solid_checks.h"

namespace {

struct SolidPtr {
    SolidRecord* s;
    explicit SolidPtr(SolidRecord* solid) : s(solid) {}
    ~SolidPtr() { SolidDestroy(&s); }
    SolidRecord* operator->() const { return s; }
    SolidRecord* get() const { return s; }
};

PathRecord* MakePath(const std::vector<Vec4>& pts)
{
    PathRecord* path = PathCreate();
    path->open = 0;
    for (const Vec4& p : pts) {
        PointNode* n = PointNodeCreate();
        n->position = p;
        ListAppend(path->points, n);
    }
    return path;
}

std::vector<Vec4> Square(double x0, double y0, double side)
{
    return {Vec4Make(x0, y0, 0), Vec4Make(x0 + side, y0, 0), Vec4Make(x0 + side, y0 + side, 0),
            Vec4Make(x0, y0 + side, 0)};
}

RegionRecord* MakeRegion(const std::vector<std::vector<Vec4>>& contours)
{
    RegionRecord* region = RegionCreate();
    for (const auto& c : contours) ListAppend(region->contours, MakePath(c));
    return region;
}

const Vec4& VertexAt(const SolidRecord* s, uint32_t i) { return ListItemAs<PointNode>(s->vertices, i)->position; }

// Plan distance of p from the line through a and b, positive on its left.
double LeftOf(const Vec4& a, const Vec4& b, const Vec4& p)
{
    return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
}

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
    Vec4 p1 = Vec4Make(1, 2, 3), p2 = Vec4Make(2, 0, 5);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidPtr s(c.build());
        ASSERT_NE(s.get(), nullptr);
        EXPECT_EQ(s->shapeCode, c.shape);
        EXPECT_TRUE(SolidIsClosed(s.get()));
    }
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
