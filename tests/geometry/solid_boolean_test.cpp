#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "base/random.h"
#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"
#include "solid_checks.h"

namespace {

struct SolidDeleter {
    void operator()(SolidRecord* s) const { SolidDestroy(&s); }
};
using SolidPtr = std::unique_ptr<SolidRecord, SolidDeleter>;

SolidRecord* MakeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    SolidRecord* s = SolidCreateBox(x1 - x0, y1 - y0, z1 - z0, 0);
    SolidTranslate(s, x0, y0, z0);
    return s;
}

// Round shapes turned about z off the grid, so that they never touch a box along a line.
SolidRecord* Placed(SolidRecord* s, double x, double y, double z, double turn)
{
    SolidRotate(s, 0, 0, turn);
    SolidTranslate(s, x, y, z);
    return s;
}

// Closed for a solid with faces; nothing at all for an empty one.
::testing::AssertionResult ClosedOrEmpty(const SolidRecord* s)
{
    if (s->faces->count == 0 && s->vertices->count == 0) return ::testing::AssertionSuccess();
    return SolidIsClosed(s);
}

// The face corner positions of a solid, to see that an operation left it alone.
std::vector<double> Positions(const SolidRecord* s)
{
    std::vector<double> out;
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces))
        for (const PointNode* c : {f->a, f->b, f->c}) {
            out.push_back(c->position.x);
            out.push_back(c->position.y);
            out.push_back(c->position.z);
        }
    return out;
}

struct BoxCase {
    const char* name;
    double a[6], b[6];
};

double BoxVolume(const double* b) { return (b[3] - b[0]) * (b[4] - b[1]) * (b[5] - b[2]); }
double OverlapVolume(const double* a, const double* b)
{
    double v = 1.0;
    for (int k = 0; k < 3; k++) v *= std::max(0.0, std::min(a[k + 3], b[k + 3]) - std::max(a[k], b[k]));
    return v;
}

const BoxCase kBoxCases[] = {
    {"disjoint", {0, 0, 0, 1, 1, 1}, {3, 3, 3, 4, 5, 6}},
    {"identical", {0, 0, 0, 1, 2, 3}, {0, 0, 0, 1, 2, 3}},
    {"overlapping corner", {0, 0, 0, 2, 2, 2}, {1, 1, 1, 3, 3, 3}},
    {"touching on a face", {0, 0, 0, 1, 1, 1}, {1, 0, 0, 2, 1, 1}},
    {"touching on part of a face", {0, 0, 0, 2, 2, 2}, {2, 0.5, 0.5, 3, 1.5, 1.5}},
    {"pocket through one face", {0, 0, 0, 4, 4, 4}, {1, 1, 3, 3, 3, 5}},
    {"tunnel", {0, 0, 0, 4, 4, 4}, {1, 1, -1, 3, 3, 5}},
    {"inside sharing a face", {0, 0, 0, 4, 4, 4}, {1, 1, 0, 3, 3, 2}},
    {"sharing two faces", {0, 0, 0, 2, 2, 2}, {0, 0, 1, 2, 2, 3}},
    {"cross", {0, 1, 1, 4, 2, 2}, {1, 0, 1, 2, 4, 2}},
    {"contained", {0, 0, 0, 4, 4, 4}, {1, 1, 1, 2, 2, 2}},
};

TEST(SolidBoolean, BoxesGiveClosedSolidsOfTheVolumesByInclusionExclusion)
{
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.name);
        SolidPtr a(MakeBox(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5]));
        SolidPtr b(MakeBox(c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]));
        a->originFlags = SOLID_ORIGIN_PROCEDURE;
        std::vector<double> beforeA = Positions(a.get()), beforeB = Positions(b.get());
        double va = BoxVolume(c.a), vb = BoxVolume(c.b), vi = OverlapVolume(c.a, c.b);
        struct Op {
            SolidRecord* (*run)(const SolidRecord*, const SolidRecord*);
            double volume;
            int32_t shape;
        } ops[] = {{SolidIntersect, vi, SOLID_SHAPE_INTERSECTION},
                   {SolidSubtract, va - vi, SOLID_SHAPE_SUBTRACTION},
                   {SolidUnite, va + vb - vi, SOLID_SHAPE_UNION}};
        for (const Op& op : ops) {
            SCOPED_TRACE(op.shape);
            SolidPtr r(op.run(a.get(), b.get()));
            ASSERT_NE(r, nullptr);
            EXPECT_NEAR(SolidVolume(r.get()), op.volume, 1e-9);
            EXPECT_TRUE(ClosedOrEmpty(r.get()));
            EXPECT_EQ(r->shapeCode, op.shape);
            EXPECT_EQ(r->originFlags, SOLID_ORIGIN_PROCEDURE);
            if (op.volume == 0.0) {
                EXPECT_EQ(r->faces->count, 0u);
                EXPECT_EQ(r->vertices->count, 0u);
            }
        }
        EXPECT_EQ(Positions(a.get()), beforeA);
        EXPECT_EQ(Positions(b.get()), beforeB);
    }
}

// Round solids against their analytic volumes, within the error of a tessellation of 64
// points around.
TEST(SolidBoolean, RoundSolidsComeWithinTheTessellationOfTheirAnalyticVolumes)
{
    struct Case {
        const char* name;
        SolidRecord* (*run)(const SolidRecord*, const SolidRecord*);
        SolidRecord* a;
        SolidRecord* b;
        double volume;
    } cases[] = {
        {"upper half of a sphere", SolidIntersect, SolidCreateSphere(1, 64, 32), MakeBox(-2, -2, 0, 2, 2, 2),
         2 * PI / 3},
        {"half a cylinder", SolidSubtract, SolidCreateCylinder(2, 1, 64), MakeBox(0, -2, -1, 2, 2, 3), PI},
        {"hollow sphere", SolidSubtract, SolidCreateSphere(1, 64, 32), Placed(SolidCreateSphere(0.5, 64, 32), 0, 0, 0, 0.3),
         4 * PI / 3 * (1 - 0.125)},
        // Two unit spheres one apart share a lens of 5 pi / 12.
        {"two spheres", SolidUnite, SolidCreateSphere(1, 64, 32), Placed(SolidCreateSphere(1, 64, 32), 1, 0, 0, 0),
         8 * PI / 3 - 5 * PI / 12},
        {"lens", SolidIntersect, SolidCreateSphere(1, 64, 32), Placed(SolidCreateSphere(1, 64, 32), 1, 0, 0, 0),
         5 * PI / 12},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidPtr a(c.a), b(c.b);
        SolidPtr r(c.run(a.get(), b.get()));
        EXPECT_TRUE(SolidIsClosed(r.get()));
        EXPECT_NEAR(SolidVolume(r.get()), c.volume, 0.01 * c.volume);
    }
}

TEST(SolidBoolean, DisjointSolidsKeepTheirOwnFaces)
{
    SolidPtr a(MakeBox(0, 0, 0, 1, 1, 1));
    SolidPtr b(Placed(SolidCreateSphere(1, 8, 4), 5, 0, 0, 0));
    SolidPtr u(SolidUnite(a.get(), b.get()));
    SolidPtr s(SolidSubtract(a.get(), b.get()));
    EXPECT_EQ(u->faces->count, a->faces->count + b->faces->count);
    EXPECT_EQ(s->faces->count, a->faces->count);
    EXPECT_NEAR(u->box.max.x, 6.0, 1e-12);
}

TEST(SolidBoolean, PocketWallsFaceIntoTheHole)
{
    // A cube less a smaller one entering through its top: the pocket's floor faces up.
    SolidPtr a(MakeBox(0, 0, 0, 4, 4, 4));
    SolidPtr b(MakeBox(1, 1, 3, 3, 3, 5));
    SolidPtr r(SolidSubtract(a.get(), b.get()));
    int floorUp = 0;
    for (const FaceRecord* f : ListItems<FaceRecord>(r->faces)) {
        Vec4 c;
        FaceCentroid(&c, f);
        if (std::fabs(c.z - 3) < 1e-12 && c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3) {
            EXPECT_NEAR(f->normal.z, 1.0, 1e-12);
            floorUp++;
        }
    }
    EXPECT_GT(floorUp, 0);
}

TEST(SolidBoolean, RaysThatMeetEdgesOrGrazeFacesAreCastAgain)
{
    SolidPtr box(MakeBox(0, 0, 0, 1, 1, 1));
    struct Probe {
        const char* name;
        Vec4 a, b, c;
        int32_t status;
    } probes[] = {
        // Normal +z, centroid (0.5, 1, -1): the ray lies in the plane of the y = 1 face.
        {"along a face's plane", Vec4Make(0, 0.5, -1), Vec4Make(1.5, 1.25, -1), Vec4Make(0, 1.25, -1), FACE_OUTSIDE},
        // Normal +z, centroid (0.5, 0.5, 0.5): meets the top on its diagonal edge.
        {"through an edge from inside", Vec4Make(0, 0, 0.5), Vec4Make(1.5, 0, 0.5), Vec4Make(0, 1.5, 0.5), FACE_INSIDE},
        // Normal (1, 1, 0)/sqrt 2 from the centre: meets the vertical edge x = y = 1.
        {"towards a box edge", Vec4Make(0.6, 0.4, 0.5), Vec4Make(0.4, 0.6, 0.2), Vec4Make(0.5, 0.5, 0.8), FACE_INSIDE},
        // Normal -z, centroid (1, 1, 2): the ray runs down the box's vertical edge.
        {"down an edge's line", Vec4Make(0.5, 0.5, 2), Vec4Make(1.5, 2, 2), Vec4Make(1, 0.5, 2), FACE_OUTSIDE},
        {"on a face, same way", Vec4Make(0.2, 0.2, 1), Vec4Make(0.8, 0.2, 1), Vec4Make(0.2, 0.8, 1), FACE_SAME},
        {"on a face, other way", Vec4Make(0.2, 0.2, 1), Vec4Make(0.2, 0.8, 1), Vec4Make(0.8, 0.2, 1), FACE_OPPOSITE},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        SolidPtr s(SolidCreate());
        PointNode* v[3] = {SolidAddVertex(s.get(), &p.a, 0), SolidAddVertex(s.get(), &p.b, 0),
                           SolidAddVertex(s.get(), &p.c, 0)};
        FaceRecord* f = SolidAddFace(s.get(), v[0], v[1], v[2]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FaceRayClassify(f, box.get()), p.status);
    }
}

TEST(SolidBoolean, RegionsAreFloodedWithoutDeepCalls)
{
    // A strip of a million triangles, one region unless cut across in the middle.
    const int32_t columns = 500000;
    std::vector<int32_t> tri;
    tri.reserve(6 * static_cast<size_t>(columns));
    for (int32_t i = 0; i < columns; i++) {
        int32_t b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * i + 2, t1 = 2 * i + 3;
        tri.insert(tri.end(), {b0, b1, t1, b0, t1, t0});
    }
    std::vector<int32_t> region;
    EXPECT_EQ(BooleanFloodRegions(tri, 2 * columns + 2, nullptr, &region), 1u);
    std::unordered_set<uint64_t> cut = {BooleanEdgeKey(columns, columns + 1)};
    EXPECT_EQ(BooleanFloodRegions(tri, 2 * columns + 2, &cut, &region), 2u);
    EXPECT_EQ(region.front(), 0);
    EXPECT_EQ(region.back(), 1);
}

// Random shapes on a quarter grid, so that faces are often coplanar and edges shared.
// Round shapes are turned by their sides and radius: equal ones stay equal, but unequal
// ones never share a line of vertices, which would pinch a result along it.
SolidRecord* RandomShape(int kind, double* boxOut)
{
    auto grid = [](int lo, int hi) { return 0.25 * RandomInt(lo, hi); };
    double x = grid(0, 8);
    double y = grid(0, 8);
    double z = grid(0, 8);
    if (kind == 0) {
        double b[6] = {x, y, z, 0, 0, 0};
        for (int k = 0; k < 3; k++) b[k + 3] = b[k] + grid(1, 8);
        std::copy(b, b + 6, boxOut);
        return MakeBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    }
    double size = grid(1, 8);
    double radius = grid(2, 6);
    int n = RandomInt(5, 12);
    int m = RandomInt(3, 7);
    double turn = 0.1 * n + 0.37 * radius;
    if (kind == 1) return Placed(SolidCreateCylinder(size, radius, n), x, y, z, turn);
    return Placed(SolidCreateSphere(radius, n, m), x, y, z, turn);
}

TEST(SolidBoolean, RandomSolidsGiveClosedResultsOfConsistentVolumes)
{
    RandomSeed(20261212);
    int boxPairs = 0;
    for (int round = 0; round < 300; round++) {
        int kindA = RandomInt(0, 2), kindB = RandomInt(0, 2);
        double boxA[6], boxB[6];
        SolidPtr a(RandomShape(kindA, boxA));
        SolidPtr b(RandomShape(kindB, boxB));
        if (kindA == 0 && kindB == 0) {
            // Boxes that meet only along an edge or at a corner make a pinched union:
            // move the second one clear.
            int flat = 0;
            for (int k = 0; k < 3; k++) flat += std::min(boxA[k + 3], boxB[k + 3]) == std::max(boxA[k], boxB[k]);
            if (flat >= 2) {
                SolidTranslate(b.get(), 10, 0, 0);
                for (int k : {0, 3}) boxB[k] += 10;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + " kinds " + std::to_string(kindA) + std::to_string(kindB));
        SolidPtr in(SolidIntersect(a.get(), b.get()));
        SolidPtr out(SolidSubtract(a.get(), b.get()));
        SolidPtr all(SolidUnite(a.get(), b.get()));
        for (const SolidRecord* r : {in.get(), out.get(), all.get()}) ASSERT_TRUE(ClosedOrEmpty(r));
        double va = SolidVolume(a.get()), vb = SolidVolume(b.get());
        double vi = SolidVolume(in.get()), vs = SolidVolume(out.get()), vu = SolidVolume(all.get());
        EXPECT_NEAR(vs, va - vi, 1e-9);
        EXPECT_NEAR(vu, va + vb - vi, 1e-9);
        EXPECT_GE(vi, -1e-9);
        EXPECT_LE(vi, std::min(va, vb) + 1e-9);
        if (kindA == 0 && kindB == 0) {
            EXPECT_NEAR(vi, OverlapVolume(boxA, boxB), 1e-9);
            boxPairs++;
        }
    }
    EXPECT_GT(boxPairs, 20);
}

}  // namespace
