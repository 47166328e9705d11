#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/random.h"
#include "base/work.h"
#include "geometry/face_triangulation.h"
#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"
#include "geometry/path.h"
#include "geos_reference.h"
#include "planar_outlines.h"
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

// A hundred and thirty thousand triangles each: so many vertices that some come within a
// coarse tolerance of the other sphere, where a cut once went astray and left nothing at
// all (these spheres, as those of half a million triangles, left nothing).
TEST(SolidBoolean, DenseSpheresAreCutAlongTheirWholeIntersection)
{
    SolidPtr a(SolidCreateSphere(1.0, 520, 131));
    SolidPtr b(Placed(SolidCreateSphere(1.0, 520, 131), 0.5, 0.3, 0.2, 0));
    SolidPtr r(SolidSubtract(a.get(), b.get()));
    // A unit sphere less the lens it shares with another one d apart.
    const double d = std::sqrt(0.38);
    const double expected = 4 * PI / 3 - PI * (4 + d) * (2 - d) * (2 - d) / 12;
    EXPECT_NEAR(SolidVolume(r.get()), expected, 0.002 * expected);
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

// The outline of a prism standing on z = 0: its top corners, counter-clockwise.
geos_reference::Outline TopOutline(const SolidRecord* s)
{
    double top = -1e300, cx = 0, cy = 0;
    for (const PointNode* v : ListItems<PointNode>(s->vertices)) top = std::max(top, v->position.z);
    geos_reference::Outline outline;
    for (const PointNode* v : ListItems<PointNode>(s->vertices))
        if (v->position.z == top) outline.push_back({v->position.x, v->position.y});
    for (const auto& p : outline) {
        cx += p[0] / static_cast<double>(outline.size());
        cy += p[1] / static_cast<double>(outline.size());
    }
    std::sort(outline.begin(), outline.end(), [&](const auto& p, const auto& q) {
        return std::atan2(p[1] - cy, p[0] - cx) < std::atan2(q[1] - cy, q[0] - cx);
    });
    return outline;
}

// Two boxes turned about z, the second as tall as the first (their tops and bottoms in one
// plane) or reaching past it: each boolean, made at the origin and at survey coordinates, is
// closed, and of the same volume and surface there as at the origin. Where it is a prism
// (the second box as tall, or reaching past for the intersection and the difference), its
// volume and surface are GEOS's area and boundary of the same boolean of the outlines:
// area x height, and twice the area plus the boundary x height. A tolerance of a millionth
// of the distance from the origin, 0.3 m at 3e5 m, once merged their faces and corners.
TEST(SolidBoolean, BooleansFarFromTheOriginAreTheBooleansAtTheOrigin)
{
    using geos_reference::Operation;
    OutlineDraws draw;
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * draw(1000000) / 1e6; };
    struct Op {
        SolidRecord* (*make)(const SolidRecord*, const SolidRecord*);
        Operation reference;
        bool prismWhenPast;  // a prism still when the second box reaches past the first
    };
    const Op ops[] = {
        {SolidIntersect, Operation::Intersection, true},
        {SolidSubtract, Operation::Difference, true},
        {SolidUnite, Operation::Union, false},
    };
    const int rounds = RandomRounds(200, 10);
    for (int round = 0; round < rounds; round++) {
        const double h = between(0.2, 3);
        const bool past = draw(2) == 1;
        SolidPtr a(Placed(SolidCreateBox(between(0.5, 6), between(0.5, 6), h, 0), between(0, 4), between(0, 4), 0,
                          between(0, 2 * M_PI)));
        SolidPtr b(Placed(SolidCreateBox(between(0.5, 6), between(0.5, 6), past ? h + 1 : h, 0), between(0, 4),
                          between(0, 4), past ? -0.5 : 0, between(0, 2 * M_PI)));
        const geos_reference::Outline oa = TopOutline(a.get()), ob = TopOutline(b.get());
        ASSERT_EQ(oa.size(), 4u);
        ASSERT_EQ(ob.size(), 4u);
        for (const Op& op : ops) {
            SCOPED_TRACE(testing::Message() << "round " << round << " operation " << static_cast<int>(op.reference)
                                            << (past ? ", the second box past the first" : ""));
            const geos_reference::Measure reference = geos_reference::Boolean(oa, ob, op.reference);
            ASSERT_TRUE(reference.ok);
            // A sliver thinner than about the tolerance may go, as nothing does: only its closedness
            // is asked.
            const bool sliver = reference.area <= 1e-4 * reference.length;
            double volume = 0, area = 0;
            for (double d : {0.0, 3e5, 1e6, 5e6, 1e7}) {
                SCOPED_TRACE(testing::Message() << "at " << d);
                SolidPtr fa(SolidCopy(a.get())), fb(SolidCopy(b.get()));
                SolidTranslate(fa.get(), d, d, d);
                SolidTranslate(fb.get(), d, d, d);
                SolidPtr r(op.make(fa.get(), fb.get()));
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(sliver ? ClosedOrEmpty(r.get()) : SolidIsClosed(r.get()));
                if (d == 0.0) {
                    volume = SolidVolume(r.get());
                    area = SolidArea(r.get());
                    if ((!past || op.prismWhenPast) && !sliver) {
                        EXPECT_NEAR(volume, reference.area * h, 1e-6);
                        EXPECT_NEAR(area, 2 * reference.area + reference.length * h, 1e-6);
                    }
                }
                EXPECT_NEAR(SolidVolume(r.get()), volume, 1e-6);
                EXPECT_NEAR(SolidArea(r.get()), area, 1e-6);
            }
        }
    }
}

}  // namespace

namespace {

// Near-coincident operands: faces a few tenths of a nanometre apart, or coplanar faces
// made slightly skew by rounding every coordinate to single precision after a rotation.
// Both operands turn by the same rotation, so the exact volumes stay those of the
// unturned construction.
struct Turn {
    double m[9];
    double shift[3];
};

class Draw {
public:
    explicit Draw(uint64_t seed) : rng_(seed) {}
    double Unit() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // A signed gap of 1e-10 to 3e-10, or none.
    double Gap() { return Unit() < 0.3 ? 0.0 : (Unit() < 0.5 ? -1 : 1) * Between(1e-10, 3e-10); }
    Turn RandomTurn()
    {
        // A uniform unit quaternion.
        double q[4], len;
        do {
            for (double& v : q) v = Between(-1, 1);
            len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        } while (len < 0.1 || len > 1);
        double w = q[0] / len, x = q[1] / len, y = q[2] / len, z = q[3] / len;
        Turn t = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y),  //
                   2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x),  //
                   2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)},
                  {Between(-5, 5), Between(-5, 5), Between(-5, 5)}};
        return t;
    }

private:
    std::mt19937_64 rng_;
};

// Turns and shifts the solid, then rounds every coordinate to single precision.
SolidRecord* TurnedToFloat(SolidRecord* s, const Turn& t)
{
    for (PointNode* v : ListItems<PointNode>(s->vertices)) {
        const Vec4 p = v->position;
        double r[3];
        for (int i = 0; i < 3; i++) r[i] = t.m[3 * i] * p.x + t.m[3 * i + 1] * p.y + t.m[3 * i + 2] * p.z + t.shift[i];
        v->position = Vec4Make(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
    }
    SolidUpdateFaces(s);
    return s;
}

struct NearCase {
    std::string name;
    SolidPtr a, b;
    double va, vb, vi;  // exact volumes of a, b and their intersection
    double tolerance;   // on every volume
};

// Checks the three operations of a case: closed results (or nothing) of the exact volumes.
void ExpectExactOperations(const NearCase& c, int* failures)
{
    struct Op {
        const char* name;
        SolidRecord* (*run)(const SolidRecord*, const SolidRecord*);
        double volume;
    } ops[] = {{"intersection", SolidIntersect, c.vi},
               {"subtraction", SolidSubtract, c.va - c.vi},
               {"union", SolidUnite, c.va + c.vb - c.vi}};
    for (const Op& op : ops) {
        SolidPtr r(op.run(c.a.get(), c.b.get()));
        ASSERT_NE(r, nullptr);
        ::testing::AssertionResult closed = ClosedOrEmpty(r.get());
        double volume = SolidVolume(r.get());
        bool ok = closed && std::fabs(volume - op.volume) <= c.tolerance;
        if (!ok && ++*failures <= 20)
            ADD_FAILURE() << c.name << ", " << op.name << ": volume " << volume << " instead of " << op.volume << "; "
                          << closed.message();
    }
}

// A box of random sides and one of the same sides shifted along x by part of its length,
// so that four faces of each are coplanar with the other's, give or take a gap.
NearCase BoxPair(Draw& draw, int index, bool turned)
{
    double s[3] = {draw.Between(0.5, 2), draw.Between(0.5, 2), draw.Between(0.5, 2)};
    double shift[3] = {s[0] * draw.Between(0.2, 0.8), draw.Gap(), draw.Gap()};
    NearCase c;
    c.name = std::string(turned ? "turned boxes " : "boxes ") + std::to_string(index);
    c.a.reset(MakeBox(0, 0, 0, s[0], s[1], s[2]));
    c.b.reset(MakeBox(shift[0], shift[1], shift[2], shift[0] + s[0], shift[1] + s[1], shift[2] + s[2]));
    c.va = c.vb = s[0] * s[1] * s[2];
    c.vi = (s[0] - shift[0]) * (s[1] - std::fabs(shift[1])) * (s[2] - std::fabs(shift[2]));
    c.tolerance = 1e-8;  // a gap of up to 3e-10 closed over faces of up to 4
    if (turned) {
        Turn t = draw.RandomTurn();
        TurnedToFloat(c.a.get(), t);
        TurnedToFloat(c.b.get(), t);
        c.tolerance = 1e-4;  // single precision moves corners by up to 5e-7 here
    }
    return c;
}

// Area of the convex polygon p clipped by the convex counter-clockwise polygon q.
double ConvexOverlapArea(std::vector<std::array<double, 2>> p, const std::vector<std::array<double, 2>>& q)
{
    for (size_t i = 0; i < q.size() && !p.empty(); i++) {
        const auto& a = q[i];
        const auto& b = q[(i + 1) % q.size()];
        auto side = [&](const std::array<double, 2>& v) {
            return (b[0] - a[0]) * (v[1] - a[1]) - (b[1] - a[1]) * (v[0] - a[0]);
        };
        std::vector<std::array<double, 2>> kept;
        for (size_t j = 0; j < p.size(); j++) {
            const auto& u = p[j];
            const auto& v = p[(j + 1) % p.size()];
            double su = side(u), sv = side(v);
            if (su >= 0) kept.push_back(u);
            if ((su >= 0) != (sv >= 0)) {
                double t = su / (su - sv);
                kept.push_back({u[0] + t * (v[0] - u[0]), u[1] + t * (v[1] - u[1])});
            }
        }
        p.swap(kept);
    }
    double area = 0;
    for (size_t j = 0; j < p.size(); j++)
        area += p[j][0] * p[(j + 1) % p.size()][1] - p[(j + 1) % p.size()][0] * p[j][1];
    return area / 2;
}

// Two equal faceted cylinders standing on z = 0, the second shifted along the axis (side
// faces coplanar, give or take a gap), across it (caps coplanar) or both. The exact
// volumes are those of the prisms over their polygons.
NearCase CylinderPair(Draw& draw, int index, bool turned)
{
    double h = draw.Between(0.5, 2), r = draw.Between(0.3, 1);
    uint32_t n = static_cast<uint32_t>(6 + index % 11);
    double shift[3];
    switch (index % 3) {
    case 0: shift[0] = draw.Gap(), shift[1] = draw.Gap(), shift[2] = h * draw.Between(0.2, 0.8); break;
    case 1: shift[0] = r * draw.Between(-1, 1), shift[1] = r * draw.Between(-1, 1), shift[2] = draw.Gap(); break;
    default: shift[0] = r * draw.Between(-1, 1), shift[1] = r * draw.Between(-1, 1), shift[2] = h * draw.Between(-0.8, 0.8);
    }
    NearCase c;
    c.name = std::string(turned ? "turned cylinders " : "cylinders ") + std::to_string(index);
    c.a.reset(SolidCreateCylinder(h, r, n));
    c.b.reset(SolidCreateCylinder(h, r, n));
    SolidTranslate(c.b.get(), shift[0], shift[1], shift[2]);
    std::vector<std::array<double, 2>> base, moved;
    for (const PointNode* v : ListItems<PointNode>(c.a->vertices))
        if (v->position.z == 0 && (v->position.x != 0 || v->position.y != 0)) base.push_back({v->position.x, v->position.y});
    std::sort(base.begin(), base.end(), [](const auto& p, const auto& q) {
        return std::atan2(p[1], p[0]) < std::atan2(q[1], q[0]);
    });
    for (const auto& p : base) moved.push_back({p[0] + shift[0], p[1] + shift[1]});
    c.va = c.vb = SolidVolume(c.a.get());
    c.vi = ConvexOverlapArea(base, moved) * std::max(0.0, h - std::fabs(shift[2]));
    c.tolerance = 1e-8;  // a gap of up to 3e-10 closed over faces of up to 4
    if (turned) {
        Turn t = draw.RandomTurn();
        TurnedToFloat(c.a.get(), t);
        TurnedToFloat(c.b.get(), t);
        c.tolerance = 1e-4;
    }
    return c;
}

}  // namespace

TEST(SolidBoolean, NearlyCoincidentFacesGiveClosedSolidsOfTheExactVolumes)
{
    // The plain cases first: a unit box less itself moved by half along x and a hair along y.
    {
        NearCase c;
        c.name = "unit box less a copy moved by (0.5, 3e-10, 0)";
        c.a.reset(MakeBox(0, 0, 0, 1, 1, 1));
        c.b.reset(MakeBox(0.5, 3e-10, 0, 1.5, 1 + 3e-10, 1));
        c.va = c.vb = 1;
        c.vi = 0.5 * (1 - 3e-10);
        c.tolerance = 1e-9;
        int failures = 0;
        ExpectExactOperations(c, &failures);
    }
    Draw draw(20261212);
    int failures = 0;
    // Every pattern of the cylinder pairs (three shifts by eleven ring sizes) comes twice.
    for (int i = 0; i < 100; i++) {
        ExpectExactOperations(BoxPair(draw, i, false), &failures);
        ExpectExactOperations(BoxPair(draw, i, true), &failures);
    }
    for (int i = 0; i < 66; i++) {
        ExpectExactOperations(CylinderPair(draw, i, false), &failures);
        ExpectExactOperations(CylinderPair(draw, i, true), &failures);
    }
    EXPECT_EQ(failures, 0);
}

namespace {

uint64_t s_units = 0;
bool CountUnits(uint64_t units)
{
    s_units += units;
    return false;
}

// The work units the seam is charged while f runs.
template <typename F>
uint64_t UnitsOf(F f)
{
    bool (*outer)(uint64_t) = g_workShouldStop;
    s_units = 0;
    g_workShouldStop = CountUnits;
    f();
    g_workShouldStop = outer;
    return s_units;
}

// f's result under a seam that says stop once budget units are charged.
uint64_t s_budget = 0;
template <typename F>
auto UnderBudget(uint64_t budget, F f)
{
    bool (*outer)(uint64_t) = g_workShouldStop;
    s_units = 0;
    s_budget = budget;
    g_workShouldStop = [](uint64_t units) { return (s_units += units) > s_budget; };
    auto result = f();
    g_workShouldStop = outer;
    return result;
}

// One solid of the given ones' faces side by side (they must not overlap).
SolidRecord* Together(const std::vector<SolidRecord*>& parts)
{
    SolidRecord* all = SolidCreate();
    for (const SolidRecord* p : parts) {
        std::unordered_map<const PointNode*, PointNode*> copies;
        for (const PointNode* v : ListItems<PointNode>(p->vertices)) copies[v] = SolidAddVertex(all, &v->position, 0);
        for (const FaceRecord* f : ListItems<FaceRecord>(p->faces)) SolidAddFace(all, copies[f->a], copies[f->b], copies[f->c]);
    }
    BoundingBoxFromPoints(&all->box, all->vertices);
    return all;
}

// A plate 0.2 thick, 1.5 n + 1 long and 3 high, and n boxes (or 16-sided cylinders) of
// 0.5 by 1.2 through it, 1 m apart.
struct Plate {
    SolidPtr plate;
    std::vector<SolidRecord*> cuts;
    double cutVolume = 0.0;
    Plate(int n, bool round)
    {
        plate.reset(MakeBox(0, 0, 0, 1 + 1.5 * n, 0.2, 3));
        for (int k = 0; k < n; k++) {
            const double x = 1 + 1.5 * k;
            SolidRecord* cut = round ? SolidCreateCylinder(0.2, 0.25, 16) : MakeBox(x, 0, 0.9, x + 0.5, 0.2, 2.1);
            if (round) {
                SolidRotate(cut, PI / 2, 0, 0);
                SolidTranslate(cut, x + 0.25, 0.2, 1.5);
            }
            cutVolume += SolidVolume(cut);
            cuts.push_back(cut);
        }
    }
    ~Plate()
    {
        for (SolidRecord*& c : cuts) SolidDestroy(&c);
    }
};

}  // namespace

// Many cuts of one face, all at once (SolidSubtractAll) or as one solid of many parts
// (SolidSubtract): the face is split once by every cut, so that the work grows about
// linearly with the cuts and the result keeps faces in proportion to them.
TEST(SolidBoolean, ManyCutsOfAFaceCostInProportionToTheirNumber)
{
    for (bool round : {false, true}) {
        for (bool together : {false, true}) {
            SCOPED_TRACE(testing::Message() << (round ? "cylinders" : "boxes") << (together ? ", one solid" : ", each"));
            uint64_t units[2];
            for (int pass = 0; pass < 2; pass++) {
                const int n = (round ? 10 : 20) << pass;
                Plate p(n, round);
                SolidPtr cutter(together ? Together(p.cuts) : nullptr);
                SolidPtr r;
                units[pass] = UnitsOf([&] {
                    r.reset(together ? SolidSubtract(p.plate.get(), cutter.get())
                                     : SolidSubtractAll(p.plate.get(), p.cuts.data(), p.cuts.size()));
                });
                ASSERT_TRUE(r);
                EXPECT_TRUE(SolidIsClosed(r.get()));
                EXPECT_NEAR(SolidVolume(r.get()), SolidVolume(p.plate.get()) - p.cutVolume, 1e-9 * n);
                EXPECT_LE(r->faces->count, static_cast<uint32_t>((round ? 80 : 32) * n));
            }
            EXPECT_LT(static_cast<double>(units[1]), 2.4 * static_cast<double>(units[0]));
        }
    }
}

// Cuts that overlap one another or stick out of the solid take their union out, once.
TEST(SolidBoolean, SubtractAllTakesTheUnionOfOverlappingCuts)
{
    SolidPtr a(MakeBox(0, 0, 0, 4, 1, 2));
    const struct {
        const char* name;
        std::vector<std::array<double, 6>> cuts;
        double removed;
    } cases[] = {
        {"none", {}, 0},
        {"chain of overlaps", {{1, -1, 0.5, 2, 2, 1.5}, {1.5, -1, 0.5, 2.5, 2, 1.5}, {2.2, -1, 0.5, 2.8, 2, 1.5}}, 1.8},
        {"nested", {{1, -1, 0.5, 3, 2, 1.5}, {1.5, -0.5, 0.7, 2, 1.5, 1.2}}, 2},
        {"touching", {{1, -1, 0.5, 2, 2, 1.5}, {2, -1, 0.5, 2.5, 2, 1.5}}, 1.5},
        {"past the end", {{3.5, -1, 0.5, 4.5, 2, 1.5}}, 0.5},
        {"a pocket and a tunnel through it", {{1, 0.5, 0.5, 2, 1.5, 1.5}, {-1, 0.25, 0.75, 5, 0.75, 1.25}}, 0.5 + 1 - 0.125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SolidRecord*> cuts;
        for (const auto& b : c.cuts) cuts.push_back(MakeBox(b[0], b[1], b[2], b[3], b[4], b[5]));
        SolidPtr r(SolidSubtractAll(a.get(), cuts.data(), cuts.size()));
        ASSERT_TRUE(r);
        EXPECT_TRUE(SolidIsClosed(r.get()));
        EXPECT_NEAR(SolidVolume(r.get()), 8 - c.removed, 1e-9);
        EXPECT_EQ(r->shapeCode, SOLID_SHAPE_SUBTRACTION);
        for (SolidRecord*& s : cuts) SolidDestroy(&s);
    }
}

// Prisms through a plate on an eighth of a metre's grid, up to a few dozen of them: boxes,
// ellipses of many sides and arches (a box under half an ellipse), most of them touching,
// sharing edges with, nesting in or overlapping others, some past the plate's edges. Their
// curves' points lie a rounding off the grid's lines, and their crossings round onto or beside
// other points: the plate stays closed and loses exactly the union of their outlines.
TEST(SolidBoolean, SubtractAllTakesTheUnionOfRandomPrismsThatTouchAndOverlap)
{
    const double length = 4, height = 3, thickness = 0.2;
    SolidPtr plate(MakeBox(0, 0, 0, length, height, thickness));
    const PlanarOutline face = {{0, 0}, {length, 0}, {length, height}, {0, height}};
    Matrix4 through;
    Mat4Translation(&through, 0, 0, -0.1);
    const int sides = 24;
    OutlineDraws next;
    for (int round = 0, rounds = RandomRounds(400, 100); round < rounds; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int count = 2 + next(40);
        std::vector<PlanarOutline> covered;
        std::vector<SolidPtr> prisms;
        std::vector<const SolidRecord*> raw;
        for (int k = 0; k < count; k++) {
            const int style = next(3);
            const double x = 0.125 * (next(34) - 2), y = 0.125 * next(24);
            const double w = 0.125 * (2 + next(11)), h = 0.125 * (2 + next(11));
            PlanarOutline outline;
            if (style == 0) outline = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (int i = 0; style == 1 && i < sides; i++) {
                const double a = 2 * M_PI * i / sides;
                outline.push_back({x + w / 2 * (1 + std::cos(a)), y + h / 2 * (1 + std::sin(a))});
            }
            if (style == 2) outline = {{x, y}};
            for (int i = 0; style == 2 && i <= sides / 2; i++) {
                const double a = M_PI * i / (sides / 2);
                outline.push_back({x + w / 2 * (1 + std::cos(a)), y + h + w / 2 * std::sin(a)});
            }
            if (style == 2) outline.insert(outline.begin() + 1, {x + w, y});
            std::vector<Vec4> points;
            for (const auto& p : outline) points.push_back(Vec4Make(p[0], p[1], 0));
            PathRecord* path = PathCreateClosed(points.data(), static_cast<uint32_t>(points.size()));
            prisms.emplace_back(SolidExtrudePath(path, thickness + 0.2, &through));
            PathDestroy(&path);
            ASSERT_NE(prisms.back(), nullptr);
            raw.push_back(prisms.back().get());
            PlanarOutline inside = PlanarClip(outline, face);
            if (inside.size() >= 3) covered.push_back(inside);
        }
        SolidPtr r(SolidSubtractAll(plate.get(), raw.data(), raw.size()));
        ASSERT_NE(r, nullptr);
        const double left = thickness * (length * height - UnionOfOutlinesArea(covered));
        // Prisms that meet at a point leave the plate between them an edge across it.
        if (left > 1e-9) {
            EXPECT_TRUE(SolidIsClosed(r.get(), true));
        }
        EXPECT_NEAR(SolidVolume(r.get()), left, 1e-9);
    }
}

// A stair of boxes through a plate, each a little along and up from the one before and
// overlapping the next dozens, from a plain plate (a prism along the cuts) and from one
// whose end is mitred (no prism): closed, the union taken out once, twice the boxes about
// twice the work, and a seam that says stop midway gives no solid.
TEST(SolidBoolean, SubtractAllTakesAStairOfOverlappingCutsInProportionToItsLength)
{
    const double width = 0.5, height = 1.2, along = 0.02, up = 0.02;
    for (bool mitred : {false, true}) {
        SCOPED_TRACE(mitred ? "mitred plate" : "plain plate");
        uint64_t units[2] = {0, 0};
        for (int pass = 0; pass < 2; pass++) {
            const int n = 16 << pass;
            const double length = 2 + along * n;
            SolidPtr plate(MakeBox(0, 0, 0, length, 0.2, 3));
            if (mitred) {
                for (PointNode* v : ListItems<PointNode>(plate->vertices))
                    if (v->position.x > 1 && v->position.y > 0.1) v->position.x += 0.4;
                SolidUpdateFaces(plate.get());
                BoundingBoxFromPoints(&plate->box, plate->vertices);
            }
            std::vector<SolidPtr> cuts;
            std::vector<const SolidRecord*> raw;
            for (int k = 0; k < n; k++) {
                const double x = 0.5 + along * k, z = 0.5 + up * k;
                cuts.emplace_back(MakeBox(x, -0.1, z, x + width, 0.3, z + height));
                raw.push_back(cuts.back().get());
            }
            SolidPtr r;
            units[pass] = UnitsOf([&] { r.reset(SolidSubtractAll(plate.get(), raw.data(), raw.size())); });
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(SolidIsClosed(r.get()));
            const double removed = width * height + (n - 1) * (width * height - (width - along) * (height - up));
            EXPECT_NEAR(SolidVolume(r.get()), SolidVolume(plate.get()) - 0.2 * removed, 1e-9);
            EXPECT_EQ(UnderBudget(units[pass] / 2, [&] { return SolidSubtractAll(plate.get(), raw.data(), raw.size()); }),
                      nullptr);
        }
        EXPECT_LT(static_cast<double>(units[1]), 2.4 * static_cast<double>(units[0]));
    }
}

// A long face's diagonal passing a few millimetres from a cut's corners: points within the
// tolerance of two edges of a sliver, or just off the end of one, go onto the one edge
// the face and its neighbour both split.
TEST(SolidBoolean, CutsBesideALongFacesDiagonalKeepTheSolidClosed)
{
    const struct {
        const char* name;
        double length;     // of the box, whose faces' diagonals run its whole length
        int first, count;  // cuts 0.5 long at 1 + 1.5 k along it
        double y0, y1;     // across the box, 0 to 0.2 thick
    } cases[] = {
        {"corner 3.5 mm above the diagonal, cut flush with the faces", 601, 120, 1, 0.0, 0.2},
        {"corner just off the end of a sliver's edge", 1201, 319, 1, -0.1, 0.3},
        {"corners within the tolerance of the diagonal", 2401, 479, 1, 0.0, 0.2},
        {"a row of corners along slivers", 2401, 1110, 18, 0.0, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolidPtr box(MakeBox(0, 0, 0, c.length, 0.2, 3));
        std::vector<SolidPtr> cuts;
        std::vector<const SolidRecord*> raw;
        for (int k = c.first; k < c.first + c.count; k++) {
            const double x = 1.0 + 1.5 * k;
            cuts.emplace_back(MakeBox(x, c.y0, 0.9, x + 0.5, c.y1, 2.1));
            raw.push_back(cuts.back().get());
        }
        SolidPtr r(SolidSubtractAll(box.get(), raw.data(), raw.size()));
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(SolidIsClosed(r.get()));
        // Points within the tolerance (a millionth of the coordinates) of one another are one.
        EXPECT_NEAR(SolidVolume(r.get()), c.length * 0.2 * 3 - c.count * 0.5 * 1.2 * 0.2, 1e-6 * c.length);
    }
}

// The same long box, cut by openings near both ends of its faces' diagonals: the diagonal
// meets the openings' lower corners at a thousandth of a radian, so that points a few
// millimetres apart near one end lie a kilometre from openings' corners near the other,
// on nearly the same circles. Every cut is an edge of the faces' triangulations or a few
// flips away from one, and twice the openings cost about twice the work.
TEST(SolidBoolean, CutsNearBothEndsOfALongFacesDiagonalCostInProportionToTheirNumber)
{
    const double length = 2401;
    uint64_t units[2];
    for (int pass = 0; pass < 2; pass++) {
        const int n = 50 << pass;  // openings at each end
        SCOPED_TRACE(testing::Message() << 2 * n << " cuts");
        std::vector<SolidPtr> cuts;
        std::vector<const SolidRecord*> raw;
        for (int first : {480, 1300 - n})
            for (int k = first; k < first + n; k++) {
                const double x = 1.0 + 1.5 * k;
                cuts.emplace_back(MakeBox(x, 0.0, 0.9, x + 0.5, 0.2, 2.1));
                raw.push_back(cuts.back().get());
            }
        SolidPtr box(MakeBox(0, 0, 0, length, 0.2, 3));
        SolidPtr r;
        units[pass] = UnitsOf([&] { r.reset(SolidSubtractAll(box.get(), raw.data(), raw.size())); });
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(SolidIsClosed(r.get()));
        EXPECT_NEAR(SolidVolume(r.get()), length * 0.2 * 3 - 2 * n * 0.5 * 1.2 * 0.2, 1e-6 * length);
    }
    EXPECT_LT(static_cast<double>(units[1]), 2.4 * static_cast<double>(units[0]));
}

// A face's triangulation is Delaunay however long and thin the face: two points a few
// millimetres apart on its long edge and two a kilometre from them along a row of
// openings' corners, each circle through three of them and no fourth inside.
TEST(FaceTriangulation, PointsAcrossALongThinFaceGiveADelaunayTriangulation)
{
    WorkMeter meter;
    solid_boolean::FaceTriangulation tri(1e-3, &meter);
    const solid_boolean::P3 corners[3] = {{0, 0, 0}, {2401, 0, 0}, {2401, 0, 3}};
    const int32_t ids[3] = {0, 1, 2};
    tri.Start(corners, ids, {0, -1, 0});
    std::vector<solid_boolean::P3> at(corners, corners + 3);
    // On the long edge (from the third corner to the first), then along the row.
    for (double x : {725.5, 725.5027086154807}) at.push_back({x, 0, 3 * x / 2401});
    for (double x : {1897.0, 1896.0}) at.push_back({x, 0, 0.9});
    for (int32_t id = 3; id < static_cast<int32_t>(at.size()); id++) tri.Insert(at[id], id, id < 5 ? 2 : -1);
    tri.Emit([&](int32_t a, int32_t b, int32_t c) {
        SCOPED_TRACE(testing::Message() << "triangle " << a << ", " << b << ", " << c);
        for (int32_t d = 0; d < static_cast<int32_t>(at.size()); d++) {
            if (d == a || d == b || d == c) continue;
            // In x and z, as the face's plane; the triangle's turn decides the sign.
            auto dx = [&](int32_t p) { return static_cast<long double>(at[p].x) - at[d].x; };
            auto dz = [&](int32_t p) { return static_cast<long double>(at[p].z) - at[d].z; };
            auto lift = [&](int32_t p) { return dx(p) * dx(p) + dz(p) * dz(p); };
            long double det = dx(a) * (dz(b) * lift(c) - lift(b) * dz(c)) - dz(a) * (dx(b) * lift(c) - lift(b) * dx(c)) +
                              lift(a) * (dx(b) * dz(c) - dz(b) * dx(c));
            long double turn = dx(a) * dz(b) - dz(a) * dx(b) + dx(b) * dz(c) - dz(b) * dx(c) + dx(c) * dz(a) - dz(c) * dx(a);
            long double size = (std::fabs(dx(b) * dz(c)) + std::fabs(dx(c) * dz(b))) * lift(a) +
                               (std::fabs(dx(c) * dz(a)) + std::fabs(dx(a) * dz(c))) * lift(b) +
                               (std::fabs(dx(a) * dz(b)) + std::fabs(dx(b) * dz(a))) * lift(c);
            EXPECT_LE(turn > 0 ? det : -det, 1e-12L * size) << "point " << d << " inside";
        }
    });
}
