// Where a raster's rectified copy lies and how far it is turned.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/path.h"
#include "model/raster.h"
#include "model/raster_rectify.h"
#include "tests/model/model_fixture.h"
#include "tests/model/raster_support.h"

namespace {

class RasterRectifyTest : public ModelTest {
protected:
    RasterRecord* raster = nullptr;
    void SetUp() override
    {
        ModelTest::SetUp();
        raster = RasterCreate();
        ASSERT_NE(raster, nullptr);
    }
    void TearDown() override
    {
        RasterDestroy(&raster);
        ModelTest::TearDown();
    }
    void Anchor(double ix, double iy, double wx, double wy) { RasterTestAnchor(raster, ix, iy, wx, wy); }
    void SetCorners(const Vec4 (&c)[4]) { RasterTestSetCorners(raster, c); }
};

void ExpectCorners(const Vec4* got, const Vec4 (&expected)[4])
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12);
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-12);
        EXPECT_EQ(got[i].w, 1.0);
    }
}

// A quarter turn at 0.1 world units a pixel, from two anchors; a third anchor only takes
// part in the check that the anchors allow a fit.
TEST_F(RasterRectifyTest, TwoAnchorsPlaceTheCornersBySimilarity)
{
    raster->width = 100;
    raster->height = 50;
    Anchor(0, 0, 10, 10);
    Anchor(100, 50, 5, 20);
    Anchor(30, 7, 1000, -3);
    Vec4 corners[4];
    RasterRectifiedCornersFit(raster, corners);
    ExpectCorners(corners, {{5, 10, 0, 1}, {10, 10, 0, 1}, {10, 20, 0, 1}, {5, 20, 0, 1}});
    EXPECT_NEAR(RasterCornersAngle(corners), M_PI / 2, 1e-12);
}

// Anchors that cannot fix a similarity leave the source corners, all four coordinates.
TEST_F(RasterRectifyTest, WithoutAUsableFitTheSourceCornersStay)
{
    const Vec4 source[4] = {{1, 9, 2, 1}, {1, 1, 2, 1}, {5, 1, 2, 1}, {5, 9, 2, 1}};
    SetCorners(source);
    raster->width = 4;
    raster->height = 8;
    struct Case {
        const char* what;
        double anchors[2][4];
        int count;
    };
    const Case kCases[] = {
        {"none", {}, 0},
        {"one", {{0, 0, 1, 1}}, 1},
        {"same image x", {{3, 0, 1, 1}, {3, 5, 7, 2}}, 2},
        {"same image y", {{0, 5, 1, 1}, {3, 5, 7, 2}}, 2},
        {"same world point", {{0, 0, 1, 1}, {3, 5, 1, 1}}, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ListClear(raster->anchors);
        for (int i = 0; i < c.count; ++i) Anchor(c.anchors[i][0], c.anchors[i][1], c.anchors[i][2], c.anchors[i][3]);
        Vec4 corners[4];
        RasterRectifiedCornersFit(raster, corners);
        ExpectCorners(corners, source);
        EXPECT_EQ(RasterCornersAngle(corners), 0.0);
    }
}

TEST_F(RasterRectifyTest, AngleRunsFromTheFirstCornerToTheFourth)
{
    struct Case {
        Vec4 first, fourth;
        double angle;
    };
    const Case kCases[] = {
        {{0, 1, 0, 1}, {3, 1, 0, 1}, 0},
        {{2, 2, 0, 1}, {2, 2, 5, 1}, 0},  // the same point in plan
        {{0, 0, 0, 1}, {-1, 0, 0, 1}, M_PI},
        {{1, 1, 0, 1}, {0, 0, 0, 1}, -3 * M_PI / 4},
    };
    for (const Case& c : kCases) {
        Vec4 corners[4] = {c.first, {0, 0, 0, 1}, {0, 0, 0, 1}, c.fourth};
        EXPECT_NEAR(RasterCornersAngle(corners), c.angle, 1e-12) << c.fourth.x << " " << c.fourth.y;
    }
}

TEST(RasterSize, UsableSizes)
{
    struct Case {
        int32_t width, height, usable;
    };
    const Case kCases[] = {
        {1, 1, 1},      {4000, 3000, 1},      {0, 5, 0},           {5, 0, 0},          {-1, -1, 0},
        {INT32_MIN, 2, 0}, {65536, 65536, 0}, {715827882, 1, 1},   {715827883, 1, 0},  {46341, 46341, 0},
        {INT32_MAX, INT32_MAX, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(RasterSizeUsable(c.width, c.height), c.usable) << c.width << "x" << c.height;
}

}  // namespace
