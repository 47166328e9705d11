// The gauge of a build the user chose whole: by the elements walked, and within one element by
// the work it is charged against an estimate, never back, 1 to 99 while it goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/build_progress.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "tests/geometry/slab_families.h"
#include "tests/model/model_fixture.h"
#include "tests/support/progress_seen.h"

TEST(BuildProgressPercentTest, RisesWithTheWorkWithinTheElementsSliceAndStaysWithin1To99)
{
    const uint64_t e = 1000;
    const struct {
        uint64_t begun, total, charged;
        int32_t percent;
    } cases[] = {
        {0, 4, 0, 1},          // nothing begun: the gauge shows all the same
        {1, 4, 0, 1},          // the first begun
        {1, 4, e, 13},         // half its estimate's way: 98 / 4 / 2 beyond 1
        {1, 4, 1000 * e, 25},  // far past its estimate: still short of the second's start
        {2, 4, 0, 25},         // the second begun
        {4, 4, 1000 * e, 98},  // the last, far past its estimate: short of the end
        {5, 4, 0, 74},         // more begun than counted: the last
        {1, 1, 0, 1},
        {1, 1, e, 50},
        {1, 1, 3 * e, 74},
        {1, 0, 0, 1},  // no count: the gauge shows
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildProgressPercent(c.begun, c.total, c.charged, e), c.percent)
            << c.begun << " of " << c.total << ", " << c.charged << " units";
    // Without an estimate it moves all the same.
    EXPECT_GT(BuildProgressPercent(1, 1, 1, 0), 1);
    // Never back as the work grows, whatever the units.
    int32_t last = 0;
    for (uint64_t charged = 0; charged < (uint64_t{1} << 62); charged = charged * 2 + 1) {
        const int32_t percent = BuildProgressPercent(3, 7, charged, e);
        EXPECT_GE(percent, last) << charged;
        EXPECT_LE(percent, BuildProgressPercent(4, 7, 0, e)) << charged;
        last = percent;
    }
}

namespace {

class BuildProgressTest : public ModelTest {};

}  // namespace

// One slab of crossing slits, the whole of a build the user chose: the gauge moves through its
// build, never back, and goes at the end; every unit still reaches the seam in place.
TEST_F(BuildProgressTest, TheGaugeMovesThroughOneElementsBuild)
{
    AddSlabOf(SlabFamilyCrossingSlits(40).contours);

    for (bool users : {false, true}) {
        SCOPED_TRACE(users ? "the user's seam" : "another seam");
        MaquetteRemove();
        ProgressSeen progress;
        {
            CountedWork counted;
            g_workUsersEscape = users;
            MaquetteChooseGivenUp();
            MaquetteRebuild();
            // The seam in place, and whose it is, are as they were.
            EXPECT_EQ(g_workUsersEscape, users);
            g_workUsersEscape = false;
            EXPECT_GT(CountedWork::Units(), 0u) << "the charges did not reach the seam";
        }
        const std::vector<int32_t>& told = ProgressSeen::told;
        ASSERT_GE(told.size(), 2u);
        EXPECT_EQ(told.back(), 0);
        const std::vector<int32_t> during(told.begin(), told.end() - 1);
        EXPECT_TRUE(std::is_sorted(during.begin(), during.end())) << "the gauge went back";
        EXPECT_EQ(during.front(), 1);
        EXPECT_LE(during.back(), 99);
        EXPECT_GE(std::set<int32_t>(during.begin(), during.end()).size(), 20u) << "the gauge stood still through the slab";
    }
}

// A slab's estimate grows with its contours; any element has one.
TEST_F(BuildProgressTest, AnEstimateGrowsWithTheElement)
{
    const SlabRecord* small = AddSlabOf(SlabFamilyCrossingSlits(2).contours);
    const SlabRecord* large = AddSlabOf(SlabFamilyCrossingSlits(40).contours);
    EXPECT_GT(BuildProgressEstimate(small), 0u);
    EXPECT_GT(BuildProgressEstimate(large), 10 * BuildProgressEstimate(small));
    EXPECT_GT(BuildProgressEstimate(nullptr), 0u);
}

// With no seam in place the build tells its progress by the elements, and installs none.
TEST_F(BuildProgressTest, WithoutASeamTheWalkAloneIsTold)
{
    AddSlabOf(SlabFamilyCrossingSlits(2).contours);
    AddSlabOf(SlabFamilyCrossingSlits(2).contours);
    ASSERT_EQ(g_workShouldStop, nullptr);
    ProgressSeen progress;
    MaquetteChooseGivenUp();
    MaquetteRebuild();
    EXPECT_EQ(g_workShouldStop, nullptr);
    EXPECT_EQ(ProgressSeen::told, (std::vector<int32_t>{1, 50, 0}));
}
