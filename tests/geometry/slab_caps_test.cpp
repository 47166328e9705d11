// A slab's caps cost about what they make, whatever crosses what, and stop when told: the
// crossing families and contours of many points through the real extrusion, and the caps
// under a seam that says stop part way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid_primitives.h"
#include "slab_families.h"
#include "slab_fixtures.h"
#include "solid_checks.h"
#include "tests/support/failing_new.h"

namespace {

struct Family {
    const char* name;
    std::function<SlabFamily(int)> make;
    int n;
    // The most the work may grow from n to 2n.
    double growth;
    // The size the stop is tried on.
    int stopN;
};

const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
        // k * k crossings: the work grows as the output does.
        {"crossing slits", [](int k) { return SlabFamilyCrossingSlits(k); }, 20, 4.6, 60},
        // Its levels' unions make crossings that the next level drops (n log n of them): from
        // 100 to 200 squares the work grows 2.5 to 2.6 times as the caps double.
        {"a stair of squares", SlabFamilyStair, 100, 2.7, 100},
        {"notches across the outline's edge", SlabFamilyNotches, 400, 2.5, 400},
        {"a comb-shaped hole", SlabFamilyComb, 300, 2.5, 300},
        {"slits crossed by one hole", SlabFamilySlitsCrossedByAHole, 300, 2.5, 300},
        {"rings of points", SlabFamilyRings, 1000, 2.5, 1000},
        {"points in a line", SlabFamilyPointsInALine, 4000, 2.5, 4000},
    };
    return families;
}

SolidRecord* ExtrudeFamily(const SlabFamily& slab)
{
    RegionRecord* region = MakeRegion(slab.contours);
    SolidRecord* s = SolidExtrude(region, 1, 1, 0);
    RegionDestroy(&region);
    return s;
}

// The units the extrusion of the slab charges the seam; the solid must be closed and of the
// slab's area.
uint64_t ExtrusionUnits(const SlabFamily& slab)
{
    CountedWork work;
    SolidPtr s(ExtrudeFamily(slab));
    const uint64_t units = CountedWork::Units();
    EXPECT_NE(s.get(), nullptr);
    if (!s.get()) return units;
    EXPECT_TRUE(SolidIsClosed(s.get(), true));
    EXPECT_NEAR(SolidVolume(s.get()), slab.area, 1e-9 * 1600);
    return units;
}

// A seam that records each charge, and says stop once the charges reach stopAt.
struct Recorded {
    uint64_t total = 0, largest = 0, stopAt = std::numeric_limits<uint64_t>::max();
};
Recorded s_recorded;
bool RecordingSeam(uint64_t units)
{
    s_recorded.total += units;
    s_recorded.largest = std::max(s_recorded.largest, units);
    return s_recorded.total >= s_recorded.stopAt;
}
struct RecordingInstalled {
    bool (*outer)(uint64_t) = g_workShouldStop;
    explicit RecordingInstalled(uint64_t stopAt)
    {
        s_recorded = Recorded();
        s_recorded.stopAt = stopAt;
        g_workShouldStop = RecordingSeam;
    }
    ~RecordingInstalled() { g_workShouldStop = outer; }
};

bool Caps(const SlabFamily& slab, SlabCaps* caps)
{
    WorkMeter meter;
    bool made = SlabCapsTriangulate(slab.contours, 1e-9, caps, &meter);
    return !meter.Flush() && made;
}

}  // namespace

// Each family comes out closed and of its area, and its work from n to 2n grows no faster
// than what it makes: about twice, or four times for slits that all cross (their crossings
// and islands grow so).
TEST(SlabCaps, CrossingFamiliesCostAboutWhatTheyMake)
{
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        uint64_t units = ExtrusionUnits(f.make(f.n)), more = ExtrusionUnits(f.make(2 * f.n));
        EXPECT_LE(static_cast<double>(more), f.growth * static_cast<double>(units)) << units << " then " << more;
    }
    // A stair of 1,000 squares that all cross (about a million crossings, a union of some
    // 4,000 points) within five times as many holes apart: the crossings inside the union
    // are never all made, nor a first triangulation begun and given up.
    const uint64_t stair = ExtrusionUnits(SlabFamilyStair(1000)), apart = ExtrusionUnits(SlabFamilyApart(1000));
    EXPECT_LE(static_cast<double>(stair), 5.0 * static_cast<double>(apart)) << stair << " for " << apart << " apart";
}

// Told to stop a tenth, half or nine tenths of the way, the caps give false having done
// little more than they were allowed: the work between two questions to the seam is a small
// part of the whole, each point, edge and crossing charged as it is made (the most at once:
// one edge put in with all its crossings, the outline's edge that every notch crosses).
TEST(SlabCaps, ToldToStopTheCapsStopPromptly)
{
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        SlabFamily slab = f.make(f.stopN);
        SlabCaps caps;
        uint64_t total, largest;
        {
            RecordingInstalled seam(std::numeric_limits<uint64_t>::max());
            ASSERT_TRUE(Caps(slab, &caps));
            total = s_recorded.total;
            largest = s_recorded.largest;
        }
        EXPECT_LE(largest, total / 4) << "of " << total;
        for (uint64_t stopAt : {total / 10, total / 2, total - total / 10}) {
            SCOPED_TRACE(stopAt);
            RecordingInstalled seam(stopAt);
            EXPECT_FALSE(Caps(slab, &caps));
            EXPECT_LE(s_recorded.total, stopAt + largest + kWorkMeterBatch);
        }
    }
}

// A self-crossing outline is slab wherever it winds: both lobes of a bow tie, equal (its
// signed area nothing) or not, and a hole in one lobe is taken out of it.
TEST(SlabCaps, EveryLobeOfASelfCrossingOutlineIsSlab)
{
    auto v = [](double x, double y) { return Vec4Make(x, y, 0); };
    struct Case {
        const char* name;
        std::vector<std::vector<Vec4>> contours;
        double area;
    } cases[] = {
        {"an equal bow tie", {{v(0, 0), v(4, 4), v(4, 0), v(0, 4)}}, 8},
        {"an unequal bow tie", {{v(0, 0), v(6, 4), v(6, 1), v(0, 4)}}, 75.0 / 7},
        {"an unequal bow tie the other way round", {{v(0, 4), v(6, 1), v(6, 4), v(0, 0)}}, 75.0 / 7},
        {"a bow tie with a hole in a lobe", {{v(0, 0), v(6, 4), v(6, 1), v(0, 4)}, SlabFamilyBox(0.5, 1.5, 1, 2.5)}, 75.0 / 7 - 0.5},
        {"a figure of eight of two squares", {{v(0, 0), v(2, 0), v(2, 2), v(4, 2), v(4, 4), v(2, 4), v(2, 2), v(0, 2)}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidPtr s(ExtrudeFamily({c.contours, c.area}));
        ASSERT_NE(s.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(s.get(), true));
        EXPECT_NEAR(SolidVolume(s.get()), c.area, 1e-9);
    }
}


#if OKF_ADDRESS_SPACE_TESTS
// What the triangulation works with lives in a few large blocks, whether the caps are made or
// told to stop anywhere: its tables of the edges' pieces once took a block of their own for
// each piece, millions for a slab of 500 x 500 slits, and letting go of them after Escape held
// the window a tenth of a second or more that no charge covered (the allocator gathering the
// freed pieces as the triangulation let go of its own). Here the blocks stay under half the
// caps' points, where one per piece is more than their number.
TEST(SlabCaps, TheTriangulationsTablesAreAFewBlocksWhereverItStops)
{
    const SlabFamily slab = SlabFamilyCrossingSlits(60);
    SlabCaps caps;
    uint64_t total = 0;
    size_t before = g_newBlocks;
    {
        RecordingInstalled seam(std::numeric_limits<uint64_t>::max());
        ASSERT_TRUE(Caps(slab, &caps));
        total = s_recorded.total;
    }
    const size_t points = caps.points.size();
    EXPECT_LT(g_newBlocks - before, points / 2) << points << " points";
    for (int k = 1; k < 8; k++) {
        SCOPED_TRACE(total * k / 8);
        RecordingInstalled seam(total * k / 8);
        before = g_newBlocks;
        EXPECT_FALSE(Caps(slab, &caps));
        EXPECT_LT(g_newBlocks - before, points / 2) << points << " points";
    }
}
#endif

namespace {

// The boundary as its rule says it, by a map of each pair of points to its sides in the
// triangles' order: of the sides one way less those the other way, the first of the way that
// has more, kept in the triangles' order.
std::vector<std::pair<uint32_t, uint32_t>> BoundaryByPairs(const SlabCaps& caps)
{
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> sides;
    std::vector<std::pair<uint32_t, uint32_t>> at;
    for (const SlabTriangle& t : caps.triangles)
        for (auto [a, b] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}}) {
            sides[{std::min(a, b), std::max(a, b)}].push_back(static_cast<uint32_t>(at.size()));
            at.push_back({a, b});
        }
    std::vector<uint32_t> kept;
    for (const auto& [pair, list] : sides) {
        int net = 0;
        for (uint32_t k : list) net += at[k].first > at[k].second ? -1 : 1;
        for (uint32_t k : list)
            if (net != 0 && (at[k].first > at[k].second) == (net < 0)) {
                kept.push_back(k);
                net += net < 0 ? 1 : -1;
            }
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t k : kept) edges.push_back(at[k]);
    return edges;
}

}  // namespace

// The boundary of any set of triangles on a few points (sides repeated, taken back once or
// more, a point twice in a triangle) is the rule's, in the triangles' order; the boundary of a
// slab of many holes, stopped part of the way, gives nothing having charged little more than
// it was allowed.
TEST(SlabCaps, TheBoundaryKeepsTheSidesNotTakenBackInTheTrianglesOrder)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 400; round++) {
        SCOPED_TRACE(round);
        SlabCaps caps;
        const uint32_t points = 1 + random() % 9;
        caps.points.resize(points);
        for (uint32_t t = 0, count = random() % 40; t < count; t++)
            caps.triangles.push_back({uint32_t(random() % points), uint32_t(random() % points), uint32_t(random() % points)});
        EXPECT_EQ(SlabCapsBoundary(caps), BoundaryByPairs(caps));
    }

    SlabCaps caps;
    ASSERT_TRUE(Caps(SlabFamilyCrossingSlits(40), &caps));
    EXPECT_EQ(SlabCapsBoundary(caps), BoundaryByPairs(caps));
    uint64_t total, largest;
    {
        RecordingInstalled seam(std::numeric_limits<uint64_t>::max());
        WorkMeter meter;
        ASSERT_FALSE(SlabCapsBoundary(caps, &meter).empty());
        meter.Flush();
        total = s_recorded.total;
        largest = s_recorded.largest;
    }
    EXPECT_LE(largest, total / 8) << "of " << total;
    for (uint64_t stopAt : {total / 10, total / 2, total - total / 10}) {
        SCOPED_TRACE(stopAt);
        RecordingInstalled seam(stopAt);
        WorkMeter meter;
        EXPECT_TRUE(SlabCapsBoundary(caps, &meter).empty());
        EXPECT_TRUE(meter.stopped);
        EXPECT_LE(s_recorded.total, stopAt + largest + kWorkMeterBatch);
    }
}
