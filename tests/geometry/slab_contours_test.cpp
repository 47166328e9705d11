#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/random.h"
#include "geometry/region.h"
#include "geometry/solid_primitives.h"
#include "slab_fixtures.h"
#include "solid_checks.h"

namespace {

// FNV-1a over the bits of every vertex, in order, and the vertex indexes of every face.
void HashSolid(const SolidRecord* s, uint64_t* hash)
{
    auto add = [&](const void* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; i++) {
            *hash ^= static_cast<const unsigned char*>(bytes)[i];
            *hash *= 1099511628211ull;
        }
    };
    if (!s) {
        add("none", 4);
        return;
    }
    std::unordered_map<const PointNode*, uint32_t> index;
    for (const PointNode* p : ListItems<PointNode>(s->vertices)) {
        index.emplace(p, static_cast<uint32_t>(index.size()));
        add(&p->position.x, sizeof(double));
        add(&p->position.y, sizeof(double));
        add(&p->position.z, sizeof(double));
    }
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces))
        for (const PointNode* p : {f->a, f->b, f->c}) add(&index[p], sizeof(uint32_t));
}

}  // namespace

// Slabs whose holes lie apart come out vertex for vertex and face for face as they did before
// touching holes were joined as they are: five hundred squares with random holes on the
// lattice of 0.1, and grids of holes, all hashed.
TEST(SlabContours, HolesApartComeOutAsBefore)
{
    uint64_t hash = 14695981039346656037ull;
    auto extrude = [&](const std::vector<std::vector<Vec4>>& contours) {
        RegionRecord* region = MakeRegion(contours);
        SolidPtr s(SolidExtrude(region, 1, 1, 0));
        RegionDestroy(&region);
        HashSolid(s.get(), &hash);
    };
    for (uint32_t seed : {1u, 2024u, 31337u, 65521u, 777777u}) {
        RandomSeed(seed);
        for (int k = 0; k < 100; k++) extrude(RandomLatticeSlab().contours);
    }
    LatticeSlab linedUp = LatticeSquare(100);
    for (int k = 0; k < 100; k++) {
        int x = k % 10 * 10, y = k / 10 * 10;
        CutLatticeHole(&linedUp, LatticeBoxHole(x + 2, y + 2, x + 6, y + 7, 4, 0));
    }
    extrude(linedUp.contours);
    extrude(HoledSquare(10, 100));
    extrude(HoledSquare(55, 3000));
    EXPECT_EQ(hash, 1065004774220436374ull);
}

namespace {

// A slab of 40 x 40 with count thin triangles of the given length cut out around its
// middle, all sharing that point, each half as wide as its share of the turn.
struct SharedPointSlab {
    std::vector<std::vector<Vec4>> contours;
    double area;
};

SharedPointSlab TrianglesAroundTheMiddle(int count, double length)
{
    SharedPointSlab slab{{Square(0, 0, 40)}, 1600};
    const double turn = 6.283185307179586 / count;
    for (int k = 0; k < count; k++) {
        double a = k * turn, b = a + turn / 2;
        slab.contours.push_back({Vec4Make(20, 20, 0), Vec4Make(20 + length * std::cos(a), 20 + length * std::sin(a), 0),
                                 Vec4Make(20 + length * std::cos(b), 20 + length * std::sin(b), 0)});
        slab.area -= length * length * std::sin(turn / 2) / 2;
    }
    return slab;
}

::testing::AssertionResult ExtrudesClosed(const std::vector<std::vector<Vec4>>& contours, double area, double tolerance)
{
    RegionRecord* region = MakeRegion(contours);
    SolidPtr s(SolidExtrude(region, 1, 1, 0));
    RegionDestroy(&region);
    if (!s.get()) return ::testing::AssertionFailure() << "no solid";
    ::testing::AssertionResult closed = SolidIsClosed(s.get(), true);
    if (!closed) return closed;
    if (std::fabs(SolidVolume(s.get()) - area) > tolerance)
        return ::testing::AssertionFailure() << "volume " << SolidVolume(s.get()) << " for an area of " << area;
    return ::testing::AssertionSuccess();
}

}  // namespace

// Thousands of thin triangles that all share one point come out as one hole pinched in at
// it, closed and of the slab's area, however short they are: the fan of cap triangles out
// to the slab's corners keeps every face, however thin.
TEST(SlabContours, TrianglesSharingOnePointLeaveAClosedSlab)
{
    struct Case {
        int count;
        double length;
    } cases[] = {{1500, 0.1}, {1000, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " triangles of " << c.length);
        SharedPointSlab slab = TrianglesAroundTheMiddle(c.count, c.length);
        EXPECT_TRUE(ExtrudesClosed(slab.contours, slab.area, 1e-7));
    }
}

// Holes nearer each other or the outline than the points of contours are told apart touch,
// and are joined as touching holes are: the slab is closed and the holes take their area
// out (less the slivers between them, which are thinner than a micrometre).
TEST(SlabContours, HolesAHairApartTouch)
{
    auto box = [](double x0, double y0, double x1, double y1) {
        return std::vector<Vec4>{Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
    };
    struct Case {
        const char* name;
        double gap;
        bool outline;  // the hole a gap from the outline, else from another hole
    } cases[] = {
        {"holes 1e-8 apart", 1e-8, false},   {"holes 1e-9 apart", 1e-9, false},
        {"holes 3e-10 apart", 3e-10, false}, {"holes 1e-10 apart", 1e-10, false},
        {"a hole 1e-8 from the outline", 1e-8, true}, {"a hole 1e-10 from the outline", 1e-10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Vec4>> contours = {Square(0, 0, 2)};
        double area = 4;
        if (c.outline) {
            contours.push_back(box(0.5, c.gap, 1, 0.5 + c.gap));
            area -= 0.25;
        } else {
            contours.push_back(box(0.5, 0.5, 1, 1));
            contours.push_back(box(1 + c.gap, 0.5, 1.5, 1));
            area -= 0.5;
        }
        EXPECT_TRUE(ExtrudesClosed(contours, area, 1e-7));
    }
}

// A hole inside another hole takes no more than the outer one's area out, whether it shares
// edges with it, a corner or nothing.
TEST(SlabContours, AHoleInsideAnotherTakesOutTheOuterOnesArea)
{
    struct Case {
        const char* name;
        std::vector<Vec4> inner;
    } cases[] = {
        {"sharing two edges", Square(0.5, 0.5, 0.5)},
        {"sharing three edges", {Vec4Make(0.5, 0.5, 0), Vec4Make(1.5, 0.5, 0), Vec4Make(1.5, 1, 0), Vec4Make(0.5, 1, 0)}},
        {"sharing a corner", {Vec4Make(0.5, 0.5, 0), Vec4Make(1, 0.7, 0), Vec4Make(0.7, 1, 0)}},
        {"sharing nothing", Square(0.75, 0.75, 0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ExtrudesClosed({Square(0, 0, 2), Square(0.5, 0.5, 1), c.inner}, 3, 1e-9));
        // The inner one first, too.
        EXPECT_TRUE(ExtrudesClosed({Square(0, 0, 2), c.inner, Square(0.5, 0.5, 1)}, 3, 1e-9));
    }
    // Four holes that touch each other around an island, inside a hole they do not touch:
    // the island lies inside that hole too.
    auto box = [](double x0, double y0, double x1, double y1) {
        return std::vector<Vec4>{Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
    };
    SCOPED_TRACE("an island inside a hole");
    EXPECT_TRUE(ExtrudesClosed({Square(0, 0, 4), Square(0.5, 0.5, 3), box(1, 1, 3, 1.5), box(1, 2.5, 3, 3),
                                box(1, 1.5, 1.5, 2.5), box(2.5, 1.5, 3, 2.5)},
                               7, 1e-9));
}
