#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/solid.h"
#include "geometry/vertex_index.h"
#include "tests/support/solid_list_walk.h"

namespace {

// How the coordinates of a random solid are drawn.
enum class Spread {
    CHAINS,     // a coarse lattice, each point nudged by multiples of 0.45 EPSILON: chains of
                // near points where merging is not transitive and the first match decides
    BOUNDARY,   // on and around multiples of the index's cube (4 EPSILON) and of EPSILON
    FAR,        // hundreds of kilometres out, where EPSILON is a few units of the last place
    SPACING,    // either side of 2^20 m, past which doubles are spaced wider than EPSILON, and
                // 10^12 m out, a unit of the last place apart
    HUGE,       // beyond any cube number, and the largest doubles
    SPECIAL,    // zeros of both signs, infinities and not-a-numbers among ordinary points
    SPECK,      // a whole solid within a few hundred EPSILON
};

struct Draw {
    std::mt19937_64 bits;
    explicit Draw(uint64_t seed) : bits(seed) {}
    int64_t Int(int64_t n) { return static_cast<int64_t>(bits() % static_cast<uint64_t>(n)); }
    double Coordinate(Spread spread)
    {
        switch (spread) {
            case Spread::CHAINS: return Int(3) * 0.5 + (Int(9) - 4) * 0.45 * EPSILON;
            case Spread::BOUNDARY: {
                double unit = Int(2) ? 4 * EPSILON : EPSILON;
                return (Int(21) - 10) * unit + (Int(5) - 2) * std::ldexp(1.0, -80);
            }
            case Spread::FAR: return 4e5 + Int(3) + Int(7) * 0.5 * EPSILON;
            case Spread::SPACING: {
                static const double kFrom[] = {1048576.0, -1048576.0, 524288.0, 1e12};
                double from = kFrom[Int(4)];
                for (int64_t steps = Int(7) - 3; steps != 0; steps += steps > 0 ? -1 : 1)
                    from = std::nextafter(from, steps > 0 ? HUGE_VAL : -HUGE_VAL);
                return from;
            }
            case Spread::HUGE: {
                static const double kHuge[] = {2e18, -2e18, 1e300, -1e300, std::numeric_limits<double>::max()};
                return Int(3) == 0 ? kHuge[Int(5)] : std::nextafter(kHuge[Int(5)], 0.0);
            }
            case Spread::SPECIAL: {
                static const double kSpecial[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                                  -std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::quiet_NaN()};
                return Int(3) == 0 ? kSpecial[Int(5)] : Int(4) * 0.5;
            }
            case Spread::SPECK: return Int(300) * 0.7 * EPSILON;
        }
        return 0;
    }
    Vec4 Point(Spread spread) { return Vec4{Coordinate(spread), Coordinate(spread), Coordinate(spread), 1}; }
};

// A solid of unmerged vertices and faces on random triples of them, each face kept as it is
// (no test of its corners or area), so that the copy meets every case the merge can.
SolidRecord* RandomSolid(Draw* draw, Spread spread, int vertices, int faces)
{
    SolidRecord* s = SolidCreate();
    std::vector<PointNode*> v;
    for (int i = 0; i < vertices; i++) {
        PointNode* p = PointNodeCreate();
        p->position = draw->Point(spread);
        ListAppend(s->vertices, p);
        v.push_back(p);
    }
    for (int i = 0; i < faces; i++) {
        FaceRecord* f = FaceCreate(s, v[draw->Int(vertices)], v[draw->Int(vertices)], v[draw->Int(vertices)]);
        ListAppend(s->faces, f);
    }
    return s;
}

bool SameBits(const Vec4& a, const Vec4& b) { return std::memcmp(&a, &b, sizeof(Vec4)) == 0; }

int IndexOf(const SolidRecord* s, const PointNode* p)
{
    int i = 0;
    for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
        if (v == p) return i;
        i++;
    }
    return -1;
}

// The same vertices, bit for bit and in the same order, and the same faces on them.
::testing::AssertionResult SameMesh(const SolidRecord* expected, const SolidRecord* actual)
{
    if (expected->vertices->count != actual->vertices->count)
        return ::testing::AssertionFailure() << expected->vertices->count << " vertices, not "
                                             << actual->vertices->count;
    ListNode* e = expected->vertices->head;
    for (const PointNode* v : ListItems<PointNode>(actual->vertices)) {
        if (!SameBits(static_cast<const PointNode*>(e->item)->position, v->position))
            return ::testing::AssertionFailure() << "vertex " << IndexOf(actual, v) << " differs";
        e = e->next;
    }
    if (expected->faces->count != actual->faces->count)
        return ::testing::AssertionFailure() << expected->faces->count << " faces, not " << actual->faces->count;
    e = expected->faces->head;
    for (const FaceRecord* f : ListItems<FaceRecord>(actual->faces)) {
        const FaceRecord* g = static_cast<const FaceRecord*>(e->item);
        if (IndexOf(actual, f->a) != IndexOf(expected, g->a) || IndexOf(actual, f->b) != IndexOf(expected, g->b) ||
            IndexOf(actual, f->c) != IndexOf(expected, g->c))
            return ::testing::AssertionFailure() << "a face's corners differ";
        e = e->next;
    }
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* name;
    Spread spread;
    int vertices, faces;
};
const Case kCases[] = {
    {"chains", Spread::CHAINS, 400, 900},       {"chains, dense", Spread::CHAINS, 2000, 3000},
    {"cube boundaries", Spread::BOUNDARY, 500, 900}, {"far out", Spread::FAR, 300, 600},
    {"spacing", Spread::SPACING, 300, 600},
    {"huge", Spread::HUGE, 60, 200},            {"special values", Spread::SPECIAL, 200, 500},
    {"speck", Spread::SPECK, 600, 1200},
};

}  // namespace

// The copy merges its corners through the index exactly as the list walk did: the same
// vertices in the same order, the first near vertex of the list winning along chains of
// points each within EPSILON of the next, on and across the index's cube faces, far out
// where EPSILON is a few units of the last place, at values no cube number holds, and with
// points that compare unequal to everything.
TEST(VertexIndex, CopyMergesAsTheListWalkOnRandomSolids)
{
    for (const Case& c : kCases) {
        for (uint64_t seed = 1; seed <= 4; seed++) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            Draw draw(seed * 7919 + static_cast<uint64_t>(c.spread));
            SolidRecord* s = RandomSolid(&draw, c.spread, c.vertices, c.faces);
            SolidRecord* expected = SolidCopyByListWalk(s);
            SolidRecord* actual = SolidCopy(s);
            ASSERT_NE(actual, nullptr);
            EXPECT_TRUE(SameMesh(expected, actual));
            SolidDestroy(&actual);
            SolidDestroy(&expected);
            SolidDestroy(&s);
        }
    }
}

// An index over a solid that already holds vertices, some of them unmerged repeats (as the
// builders leave them), finds the first of the list as SolidAddVertex does, sets the mark of
// the vertex it finds, and appends the rest in order.
TEST(VertexIndex, AddFindsWhatTheListWalkFinds)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Draw draw(c.vertices * 31 + static_cast<uint64_t>(c.spread));
        SolidRecord* walked = SolidCreate();
        SolidRecord* indexed = SolidCreate();
        for (int i = 0; i < c.vertices / 4; i++) {
            Vec4 p = draw.Point(c.spread);
            for (SolidRecord* s : {walked, indexed}) {
                PointNode* node = PointNodeCreate();
                node->position = p;
                ListAppend(s->vertices, node);
            }
        }
        VertexIndex* index = VertexIndexCreate(indexed, 0);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(VertexIndexSolid(index), indexed);
        for (int i = 0; i < c.vertices; i++) {
            Vec4 p = draw.Point(c.spread);
            int32_t mark = static_cast<int32_t>(i + 1);
            PointNode* w = SolidAddVertex(walked, &p, mark);
            PointNode* x = VertexIndexAdd(index, &p, mark);
            ASSERT_NE(x, nullptr);
            ASSERT_EQ(IndexOf(indexed, x), IndexOf(walked, w)) << "point " << i;
            EXPECT_EQ(x->mark, mark);
        }
        VertexIndexDestroy(&index);
        EXPECT_EQ(index, nullptr);
        EXPECT_TRUE(SameMesh(walked, indexed));
        SolidDestroy(&walked);
        SolidDestroy(&indexed);
    }
}
