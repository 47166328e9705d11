#include <vector>

#include <gtest/gtest.h>

#include "app/build_passes.h"

// The stretches a build tells, as Run's build tells them, and what the gauge shows for each:
// never back, each stretch moving on from where the last one left it, never past 99.
TEST(BuildGauge, StretchesThatGoBackMoveTheGaugeOnFromWhereItStands)
{
    const struct {
        const char* what;
        std::vector<int32_t> told;
    } cases[] = {
        {"the walk, then the given-up slab, then the section", {1, 30, 75, 0, 1, 20, 75, 0, 1, 1, 99, 0}},
        {"a stretch begun without its 0", {10, 60, 90, 1, 50, 99}},
        {"stretches that end at once", {1, 0, 1, 0, 1, 0, 1, 0}},
        {"one stretch to its end", {1, 25, 50, 75, 99, 0}},
        {"many stretches to their end", std::vector<int32_t>(60, 99)},
        {"out of range", {-5, 150, 0, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildGauge gauge;
        std::vector<int32_t> shown;
        for (int32_t told : c.told) shown.push_back(BuildGaugeStep(&gauge, told));
        for (size_t k = 0; k < shown.size(); ++k) {
            EXPECT_LE(shown[k], 99) << ::testing::PrintToString(shown);
            if (k) EXPECT_GE(shown[k], shown[k - 1]) << ::testing::PrintToString(shown);
            // Once anything is told, the gauge shows while the build goes on, its 0s included.
            if (k && shown[k - 1] > 0) EXPECT_GT(shown[k], 0);
        }
    }
    // Each stretch moves the gauge: the section after the slab is not left standing where the
    // slab's build left it.
    BuildGauge gauge;
    for (int32_t told : {1, 40, 75, 0}) BuildGaugeStep(&gauge, told);
    const int32_t afterSlab = gauge.shown;
    EXPECT_GE(afterSlab, 50);
    BuildGaugeStep(&gauge, 1);
    EXPECT_GT(BuildGaugeStep(&gauge, 60), afterSlab);
}
