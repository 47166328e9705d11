#include "geometry/bvh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct Triangle {
    Vec4 p[3];
    BoundingBox box;
};

// The reference slab test of one box, the arithmetic the tree's walk uses: the ray's entry
// parameter when it meets the box between tMin and tMax, else NaN.
double Entry(const BoundingBox& b, const BvhRay& r, double tMin, double tMax)
{
    BvhNode n = {};
    const double lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    for (int a = 0; a < 3; a++) {
        n.lo[a][0] = lo[a];
        n.hi[a][0] = hi[a];
    }
    double enter[4];
    return BvhEnterScalar(n, r, tMin, tMax, enter) & 1 ? enter[0] : std::nan("");
}

// Where the ray meets the triangle (both sides), when the point lies in the triangle's box;
// else NaN. The tree promises to reach every such point.
double Hit(const Triangle& tri, const SegmentRecord& ray)
{
    const Vec4 &o = ray.origin, &d = ray.direction;
    const Vec4 e1 = Vec4Make(tri.p[1].x - tri.p[0].x, tri.p[1].y - tri.p[0].y, tri.p[1].z - tri.p[0].z);
    const Vec4 e2 = Vec4Make(tri.p[2].x - tri.p[0].x, tri.p[2].y - tri.p[0].y, tri.p[2].z - tri.p[0].z);
    const Vec4 q = Vec4Make(d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x);
    const double det = e1.x * q.x + e1.y * q.y + e1.z * q.z;
    if (det == 0) return std::nan("");
    const Vec4 s = Vec4Make(o.x - tri.p[0].x, o.y - tri.p[0].y, o.z - tri.p[0].z);
    const double u = (s.x * q.x + s.y * q.y + s.z * q.z) / det;
    const Vec4 w = Vec4Make(s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x);
    const double v = (d.x * w.x + d.y * w.y + d.z * w.z) / det;
    if (!(u >= 0 && v >= 0 && u + v <= 1)) return std::nan("");
    const double t = (e2.x * w.x + e2.y * w.y + e2.z * w.z) / det;
    const double p[3] = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    const double lo[3] = {tri.box.min.x, tri.box.min.y, tri.box.min.z};
    const double hi[3] = {tri.box.max.x, tri.box.max.y, tri.box.max.z};
    for (int a = 0; a < 3; a++)
        if (!(lo[a] <= p[a] && p[a] <= hi[a])) return std::nan("");
    return t;
}

struct Scene {
    std::vector<Triangle> triangles;
    std::vector<const BoundingBox*> boxes;
};

uint64_t s_state = 1;
double Next()
{
    s_state = s_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s_state >> 11) / 9007199254740992.0;
}

Scene MakeScene(int32_t count, double spread, double size, bool grid, bool degenerate)
{
    Scene scene;
    scene.triangles.resize(count);
    for (int32_t k = 0; k < count; k++) {
        Triangle& t = scene.triangles[k];
        const double c[3] = {(Next() - 0.5) * spread, (Next() - 0.5) * spread, (Next() - 0.5) * spread};
        for (Vec4& p : t.p) {
            double v[3];
            for (int a = 0; a < 3; a++) {
                v[a] = c[a] + (Next() - 0.5) * size;
                if (grid) v[a] = std::round(v[a]);
            }
            p = Vec4Make(v[0], v[1], v[2]);
        }
        // Grid triangles lie in axis planes (boxes of no thickness, shared walls); some
        // degenerate ones are a point or a line.
        if (grid) (k % 3 == 0 ? t.p[1].x = t.p[2].x = t.p[0].x : k % 3 == 1 ? t.p[1].y = t.p[2].y = t.p[0].y
                                                                              : t.p[1].z = t.p[2].z = t.p[0].z);
        if (degenerate && k % 4 == 0) t.p[1] = t.p[2] = t.p[0];
        if (degenerate && k % 4 == 1) t.p[2] = Vec4Make((t.p[0].x + t.p[1].x) / 2, (t.p[0].y + t.p[1].y) / 2,
                                                        (t.p[0].z + t.p[1].z) / 2);
        t.box.min = t.box.max = t.p[0];
        for (const Vec4& p : t.p) {
            t.box.min = Vec4Make(std::min(t.box.min.x, p.x), std::min(t.box.min.y, p.y), std::min(t.box.min.z, p.z));
            t.box.max = Vec4Make(std::max(t.box.max.x, p.x), std::max(t.box.max.y, p.y), std::max(t.box.max.z, p.z));
        }
    }
    for (const Triangle& t : scene.triangles) scene.boxes.push_back(&t.box);
    return scene;
}

// A random ray of one of five kinds: any direction from anywhere; along an axis; from a
// corner of a triangle (on the walls of its box) with zero components of either sign; along
// a triangle's wall, grazing its edges; through two corners of different triangles.
SegmentRecord MakeRay(const Scene& scene, double spread, int32_t k)
{
    const auto corner = [&]() {
        const Triangle& t = scene.triangles[static_cast<size_t>(Next() * scene.triangles.size())];
        return t.p[static_cast<int>(Next() * 3)];
    };
    const Vec4 anywhere = Vec4Make((Next() - 0.5) * 2 * spread, (Next() - 0.5) * 2 * spread, (Next() - 0.5) * 2 * spread);
    switch (k % 5) {
    case 0: return SegmentRecord{anywhere, Vec4Make(Next() - 0.5, Next() - 0.5, Next() - 0.5)};
    case 1: {
        Vec4 d = Vec4Make(0, 0, 0);
        (k % 3 == 0 ? d.x : k % 3 == 1 ? d.y : d.z) = k & 8 ? 1 : -1;
        return SegmentRecord{scene.triangles.empty() ? anywhere : corner(), d};
    }
    case 2: {
        const double zero = k & 16 ? 0.0 : -0.0;
        return SegmentRecord{scene.triangles.empty() ? anywhere : corner(), Vec4Make(zero, Next() - 0.5, -zero)};
    }
    case 3: {
        if (scene.triangles.empty()) return SegmentRecord{anywhere, Vec4Make(1, 0, 0)};
        const Triangle& t = scene.triangles[static_cast<size_t>(Next() * scene.triangles.size())];
        const Vec4 o = Vec4Make(t.box.min.x - spread, t.p[0].y, t.box.max.z);
        return SegmentRecord{o, Vec4Make(1, Next() - 0.5, 0)};
    }
    default: {
        if (scene.triangles.empty()) return SegmentRecord{anywhere, Vec4Make(0, 0, 1)};
        const Vec4 a = corner(), b = corner();
        const Vec4 d = Vec4Make(b.x - a.x, b.y - a.y, b.z - a.z);
        const Vec4 o = Vec4Make(a.x - 2 * d.x, a.y - 2 * d.y, a.z - 2 * d.z);
        return SegmentRecord{o, d.x == 0 && d.y == 0 && d.z == 0 ? Vec4Make(0, -1, 0) : d};
    }
    }
}

}  // namespace

// The four-child tree answers as a test of every item: each leaf whose item boxes the ray
// meets within the limit is walked once at least and no item twice; the nearest hit found
// while the limit shrinks is the nearest of all items, the first item of equal distance;
// "anything between" agrees. Scenes with items in the walls of their boxes, shared walls,
// points and lines among the items, rays along axes and along walls.
TEST(BvhTest, WalksAgreeWithATestOfEveryItem)
{
    struct Case {
        const char* name;
        int32_t items, leafSize;
        double spread, size;
        bool grid, degenerate;
    } cases[] = {{"empty", 0, 4, 10, 1, false, false},         {"one item", 1, 4, 10, 3, false, false},
                 {"one leaf", 3, 4, 10, 3, false, false},      {"scattered", 2000, 4, 20, 2, false, false},
                 {"grid walls", 1500, 4, 8, 3, true, false},   {"degenerate", 1200, 2, 10, 2, false, true},
                 {"single leaves", 700, 1, 6, 2, true, true},  {"crowded", 3000, 4, 3, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_state = 4242 + c.items;
        const Scene scene = MakeScene(c.items, c.spread, c.size, c.grid, c.degenerate);
        BvhTree* tree = BvhBuild(scene.boxes.data(), c.items, c.leafSize, 1);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->count, c.items);
        // The same tree on threads.
        BvhTree* threaded = BvhBuild(scene.boxes.data(), c.items, c.leafSize, 4);
        ASSERT_NE(threaded, nullptr);
        ASSERT_EQ(threaded->nodeCount, tree->nodeCount);
        EXPECT_EQ(std::memcmp(threaded->order, tree->order, sizeof(int32_t) * c.items), 0);
        EXPECT_EQ(std::memcmp(static_cast<const void*>(threaded->nodes), static_cast<const void*>(tree->nodes),
                              sizeof(BvhNode) * tree->nodeCount),
                  0);
        BvhDestroy(&threaded);
        int32_t hits = 0;
        for (int32_t k = 0; k < 1500; k++) {
            const SegmentRecord ray = MakeRay(scene, c.spread, k);
            const BvhRay r = BvhRayOf(&ray);
            const double tMin = k % 7 == 0 ? 0.5 : 0.0, tMax = k % 2 ? 3.0 : std::numeric_limits<double>::max();
            std::vector<int32_t> walked(c.items, 0);
            BvhWalk(tree, &ray, tMin, &tMax, [&](int32_t first, int32_t count) {
                for (int32_t i = first; i < first + count; i++) walked[tree->order[i]]++;
                return 0;
            });
            for (int32_t i = 0; i < c.items; i++) {
                ASSERT_LE(walked[i], 1) << "ray " << k << " item " << i;
                if (!std::isnan(Entry(scene.triangles[i].box, r, tMin, tMax))) {
                    ASSERT_EQ(walked[i], 1) << "ray " << k << " item " << i;
                }
            }

            double expected = std::numeric_limits<double>::max(), best = expected;
            int32_t expectedItem = -1, bestItem = -1;
            for (int32_t i = 0; i < c.items; i++) {
                const double t = Hit(scene.triangles[i], ray);
                if (t >= tMin && t < expected) expected = t, expectedItem = i;
            }
            BvhWalk(tree, &ray, tMin, &best, [&](int32_t first, int32_t count) {
                for (int32_t j = first; j < first + count; j++) {
                    const int32_t i = tree->order[j];
                    const double t = Hit(scene.triangles[i], ray);
                    if (!(t >= tMin && t <= best) || (t == best && i > bestItem)) continue;
                    best = t;
                    bestItem = i;
                }
                return 0;
            });
            ASSERT_EQ(bestItem, expectedItem) << "ray " << k;
            if (expectedItem >= 0) {
                EXPECT_EQ(best, expected) << "ray " << k;
            }
            hits += expectedItem >= 0;

            const double one = 1.0;
            const bool any = std::any_of(scene.triangles.begin(), scene.triangles.end(), [&](const Triangle& t) {
                const double h = Hit(t, ray);
                return h >= 0 && h <= 1;
            });
            const int32_t stopped = BvhWalk(tree, &ray, 0.0, &one, [&](int32_t first, int32_t count) {
                for (int32_t j = first; j < first + count; j++) {
                    const double h = Hit(scene.triangles[tree->order[j]], ray);
                    if (h >= 0 && h <= 1) return 1;
                }
                return 0;
            });
            EXPECT_EQ(stopped, any ? 1 : 0) << "ray " << k;
        }
        if (c.items > 100) {
            EXPECT_GT(hits, 50);
        }
        BvhDestroy(&tree);
        EXPECT_EQ(tree, nullptr);
    }
}

#ifdef OKF_BVH_SSE2
// The paired box test gives the one-box test's answers to the bit, NaN slab bounds (an
// origin on a wall of a ray with a zero component) and infinite inverses included.
TEST(BvhTest, PairedBoxTestMatchesOneBoxAtATime)
{
    s_state = 77;
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 2.0, 1e-300, -1e-300, 1e300};
    for (int32_t k = 0; k < 20000; k++) {
        BvhNode n = {};
        for (int a = 0; a < 3; a++)
            for (int lane = 0; lane < 4; lane++) {
                double lo = std::round((Next() - 0.5) * 8), hi = lo + std::round(Next() * 3);
                if (k % 5 == 0) hi = lo;  // a box of no thickness
                n.lo[a][lane] = lo;
                n.hi[a][lane] = hi;
            }
        SegmentRecord ray;
        double o[3], d[3];
        for (int a = 0; a < 3; a++) {
            // Origins on the grid of the walls; directions often zero of either sign.
            o[a] = k % 2 ? std::round((Next() - 0.5) * 8) : (Next() - 0.5) * 8;
            d[a] = Next() < 0.3 ? specials[static_cast<int>(Next() * 8)] : Next() - 0.5;
        }
        ray.origin = Vec4Make(o[0], o[1], o[2]);
        ray.direction = Vec4Make(d[0], d[1], d[2]);
        const BvhRay r = BvhRayOf(&ray);
        const double tMin = k % 3 ? 0.0 : -1.0, tMax = k % 4 ? std::numeric_limits<double>::max() : 2.0;
        double one[4], two[4];
        const int32_t a = BvhEnterScalar(n, r, tMin, tMax, one), b = BvhEnterPaired(n, r, tMin, tMax, two);
        ASSERT_EQ(a, b) << "case " << k;
        for (int lane = 0; lane < 4; lane++)
            if (a >> lane & 1) {
                ASSERT_EQ(std::memcmp(&one[lane], &two[lane], sizeof(double)), 0) << "case " << k;
            }
    }
}
#endif
