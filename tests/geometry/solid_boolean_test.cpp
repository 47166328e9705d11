#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/random.h"
#include "geometry/solid_boolean.h"

namespace {

struct SolidDeleter {
    void operator()(SolidRecord* s) const { SolidDestroy(&s); }
};
using SolidPtr = std::unique_ptr<SolidRecord, SolidDeleter>;

// Builds a solid from a vertex table and outward triangles, through the solid's own add
// operations.
SolidRecord* MakeMesh(const std::vector<Vec4>& points, const std::vector<std::array<int, 3>>& faces)
{
    SolidRecord* s = SolidCreate();
    std::vector<PointNode*> v;
    for (const Vec4& p : points) v.push_back(SolidAddVertex(s, &p, 0));
    for (const auto& f : faces) SolidAddFace(s, v[f[0]], v[f[1]], v[f[2]]);
    BoundingBoxFromPoints(&s->box, s->vertices);
    return s;
}

SolidRecord* MakeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    std::vector<Vec4> p;
    for (int i = 0; i < 8; i++) p.push_back(Vec4Make(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0));
    return MakeMesh(p, {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                        {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}});
}

// A z-axis cylinder of n sides, its first side vertex turned by the angle from +x.
SolidRecord* MakeCylinder(double cx, double cy, double z0, double height, double radius, int n, double turn)
{
    std::vector<Vec4> p = {Vec4Make(cx, cy, z0), Vec4Make(cx, cy, z0 + height)};
    for (int k = 0; k < n; k++) {
        double a = turn + 2 * PI * k / n;
        p.push_back(Vec4Make(cx + radius * std::cos(a), cy + radius * std::sin(a), z0));
        p.push_back(Vec4Make(cx + radius * std::cos(a), cy + radius * std::sin(a), z0 + height));
    }
    std::vector<std::array<int, 3>> f;
    for (int k = 0; k < n; k++) {
        int b0 = 2 + 2 * k, t0 = b0 + 1, b1 = 2 + 2 * ((k + 1) % n), t1 = b1 + 1;
        f.push_back({0, b1, b0});
        f.push_back({1, t0, t1});
        f.push_back({b0, b1, t1});
        f.push_back({b0, t1, t0});
    }
    return MakeMesh(p, f);
}

// A sphere of n points around and m divisions from pole to pole.
SolidRecord* MakeSphere(double cx, double cy, double cz, double r, int n, int m, double turn)
{
    std::vector<Vec4> p = {Vec4Make(cx, cy, cz + r)};
    for (int i = 1; i < m; i++)
        for (int k = 0; k < n; k++) {
            double phi = i * PI / m, theta = turn + 2 * PI * k / n;
            p.push_back(Vec4Make(cx + r * std::sin(phi) * std::cos(theta), cy + r * std::sin(phi) * std::sin(theta),
                                 cz + r * std::cos(phi)));
        }
    p.push_back(Vec4Make(cx, cy, cz - r));
    int south = static_cast<int>(p.size()) - 1;
    auto ring = [&](int i, int k) { return 1 + i * n + k % n; };
    std::vector<std::array<int, 3>> f;
    for (int k = 0; k < n; k++) f.push_back({0, ring(0, k), ring(0, k + 1)});
    for (int i = 0; i + 2 < m; i++)
        for (int k = 0; k < n; k++) {
            f.push_back({ring(i, k), ring(i + 1, k), ring(i + 1, k + 1)});
            f.push_back({ring(i, k), ring(i + 1, k + 1), ring(i, k + 1)});
        }
    for (int k = 0; k < n; k++) f.push_back({south, ring(m - 2, k + 1), ring(m - 2, k)});
    return MakeMesh(p, f);
}

// Closed and consistently oriented: every directed edge appears once and its reverse
// once. Returns a description of the first fault, empty when there is none.
std::string ClosedFault(const SolidRecord* s)
{
    std::map<std::pair<const PointNode*, const PointNode*>, int> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
        const PointNode* c[3] = {f->a, f->b, f->c};
        for (int e = 0; e < 3; e++) uses[{c[e], c[(e + 1) % 3]}]++;
    }
    for (const auto& [edge, count] : uses) {
        auto back = uses.find({edge.second, edge.first});
        int reverse = back == uses.end() ? 0 : back->second;
        if (count != 1 || reverse != 1) {
            const Vec4& p = edge.first->position;
            const Vec4& q = edge.second->position;
            return "edge (" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")-(" +
                   std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z) + ") used " +
                   std::to_string(count) + " times, reversed " + std::to_string(reverse);
        }
    }
    return "";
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
            EXPECT_EQ(ClosedFault(r.get()), "");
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

TEST(SolidBoolean, DisjointSolidsKeepTheirOwnFaces)
{
    SolidPtr a(MakeBox(0, 0, 0, 1, 1, 1));
    SolidPtr b(MakeSphere(5, 0, 0, 1, 8, 4, 0));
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

// Random shapes on a quarter grid, so that faces are often coplanar and edges shared;
// round shapes are turned off the grid so that they never touch a box along a line.
SolidRecord* RandomShape(int kind, double* boxOut)
{
    auto grid = [](int lo, int hi) { return 0.25 * RandomInt(lo, hi); };
    double x = grid(0, 8), y = grid(0, 8), z = grid(0, 8);
    if (kind == 0) {
        double b[6] = {x, y, z, x + grid(1, 8), y + grid(1, 8), z + grid(1, 8)};
        std::copy(b, b + 6, boxOut);
        return MakeBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    }
    if (kind == 1) return MakeCylinder(x, y, z, grid(1, 8), grid(2, 6), RandomInt(5, 12), 0.1);
    return MakeSphere(x, y, z, grid(2, 6), RandomInt(6, 12), RandomInt(3, 7), 0.1);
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
        for (const SolidRecord* r : {in.get(), out.get(), all.get()}) ASSERT_EQ(ClosedFault(r), "");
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
