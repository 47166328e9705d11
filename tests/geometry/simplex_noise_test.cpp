#include "geometry/simplex_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/random.h"

namespace {

TEST(SimplexNoiseTest, SmoothBoundedAndVaried)
{
    RandomSeed(5);
    double lo = 0, hi = 0;
    for (int k = 0; k < 5000; k++) {
        double x = RandomNext() / 100.0 - 160, y = RandomNext() / 300.0, z = RandomNext() / 1000.0 - 16;
        double n = SimplexNoise(x, y, z);
        lo = std::fmin(lo, n);
        hi = std::fmax(hi, n);
        EXPECT_EQ(n, SimplexNoise(x, y, z));
        EXPECT_NEAR(SimplexNoise(x + 1e-7, y, z), n, 1e-5);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, -0.2);
    EXPECT_GT(hi, 0.2);
}

TEST(SimplexNoiseTest, CoordinatesBeyondTheLatticeGiveZero)
{
    double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan, 1e300}) {
        EXPECT_EQ(SimplexNoise(bad, 0, 0), 0.0);
        EXPECT_EQ(SimplexNoise(0, 0, bad), 0.0);
    }
}

}  // namespace
