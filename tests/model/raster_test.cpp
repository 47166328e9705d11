#include <gtest/gtest.h>

#include <cstring>

#include "geometry/path.h"
#include "model/raster.h"
#include "base/services.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

namespace {

void SetCorner(RasterRecord* r, uint32_t i, double x, double y, bool rectified = false)
{
    PathRecord* path = rectified ? r->rectifiedCorners : r->corners;
    static_cast<PointNode*>(ListItemAt(path->points, i))->position = Vec4Make(x, y, 0);
}

class RasterTest : public ModelTest {
protected:
    RasterRecord* raster = nullptr;
    void SetUp() override
    {
        ModelTest::SetUp();
        raster = RasterCopy(g_document->rasterTemplate);
        RasterLink(raster);
    }
    AnchorRecord* Anchor(double ix, double iy, double wx, double wy)
    {
        AnchorRecord* a = AnchorCopy(g_document->anchorTemplate);
        a->raster = raster;
        a->imagePoint = Vec4Make(ix, iy, 0);
        a->worldPoint = Vec4Make(wx, wy, 0);
        AnchorLink(a);
        return a;
    }
};

TEST_F(RasterTest, CreateGivesFourClosedCornersAndSinglePixelBuffers)
{
    for (const PathRecord* p : {raster->corners, raster->rectifiedCorners}) {
        EXPECT_EQ(p->open, 0);
        EXPECT_EQ(p->points->count, 4u);
    }
    EXPECT_EQ(raster->width, 1);
    EXPECT_EQ(raster->rectifiedHeight, 1);
    EXPECT_NE(raster->pixels, nullptr);
    EXPECT_NE(raster->rectifiedAlpha, nullptr);
    EXPECT_STREQ(raster->fileName, "");
}

TEST_F(RasterTest, PixelSizeAngleAndImageMatrix)
{
    raster->width = 1000;
    SetCorner(raster, 1, 2, 3);
    SetCorner(raster, 2, 12, 3);
    EXPECT_NEAR(RasterPixelSize(raster), 0.01, 1e-15);
    EXPECT_NEAR(RasterAngle(raster), 0.0, 1e-15);
    Matrix4 m;
    RasterImageMatrix(&m, raster);
    Vec4 p = Vec4Make(2.5, 3.5, 0);
    Vec4Transform(&p, &m);
    EXPECT_VEC2_NEAR(p, 50, 50);

    // A picture turned a quarter: its x axis runs along world +y.
    SetCorner(raster, 2, 2, 13);
    EXPECT_NEAR(RasterAngle(raster), PI / 2, 1e-12);
    RasterImageMatrix(&m, raster);
    p = Vec4Make(2, 3.5, 0);
    Vec4Transform(&p, &m);
    EXPECT_VEC2_NEAR(p, 50, 0);
}

TEST_F(RasterTest, ZeroWidthHasNoPixelSize)
{
    raster->width = 0;
    SetCorner(raster, 2, 10, 0);
    EXPECT_EQ(RasterPixelSize(raster), 0.0);
}

TEST_F(RasterTest, RectifiedSizeComesFromTheCornersBox)
{
    raster->rectifiedWidth = 200;
    SetCorner(raster, 0, 0, 4, true);
    SetCorner(raster, 1, 0, 0, true);
    SetCorner(raster, 2, 8, 0, true);
    SetCorner(raster, 3, 8, 4, true);
    EXPECT_NEAR(RasterRectifiedPixelSize(raster), 0.04, 1e-15);
    EXPECT_NEAR(RasterRectifiedAngle(raster), 0.0, 1e-15);
    Matrix4 m;
    RasterRectifiedMatrix(&m, raster);
    Vec4 p = Vec4Make(4, 2, 0);
    Vec4Transform(&p, &m);
    EXPECT_VEC2_NEAR(p, 100, 50);
}

TEST_F(RasterTest, RectifyNeedsTwoWellSpreadAnchors)
{
    EXPECT_EQ(RasterCanRectify(raster), 0);
    AnchorRecord* a = Anchor(10, 10, 0, 0);
    EXPECT_EQ(RasterCanRectify(raster), 0);  // a single anchor
    AnchorRecord* b = Anchor(50, 80, 4, 7);
    EXPECT_EQ(RasterCanRectify(raster), 1);
    b->imagePoint.x = 10;  // same image x
    EXPECT_EQ(RasterCanRectify(raster), 0);
    b->imagePoint = Vec4Make(50, 10, 0);  // same image y
    EXPECT_EQ(RasterCanRectify(raster), 0);
    b->imagePoint = Vec4Make(50, 80, 0);
    b->worldPoint = a->worldPoint;  // same world point
    EXPECT_EQ(RasterCanRectify(raster), 0);
    b->worldPoint.y = 7;  // same world x only is fine
    EXPECT_EQ(RasterCanRectify(raster), 1);
}

TEST_F(RasterTest, CopyTakesThePixelsButNotTheAnchors)
{
    // The picture comes from the shell's loader; a test's loader fills a 2 x 1 image.
    FakeServices fake;
    g_services.LoadRasterImage = [](RasterRecord* r) {
        std::free(r->pixels);
        std::free(r->alpha);
        r->width = 2;
        r->height = 1;
        r->pixels = static_cast<uint8_t*>(std::malloc(6));
        r->alpha = static_cast<uint8_t*>(std::malloc(2));
        const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
        std::memcpy(r->pixels, rgb, 6);
        r->alpha[0] = 255;
        r->alpha[1] = 128;
        std::strcpy(r->fileName, "plan.png");
    };
    LoadRasterImage(raster);
    Anchor(10, 10, 0, 0);
    SetCorner(raster, 2, 5, 0);
    RasterRecord* copy = RasterCopy(raster);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->anchors->count, 0u);
    EXPECT_STREQ(copy->fileName, "plan.png");
    ASSERT_EQ(copy->width, 2);
    EXPECT_NE(copy->pixels, raster->pixels);
    EXPECT_EQ(std::memcmp(copy->pixels, raster->pixels, 6), 0);
    EXPECT_EQ(copy->alpha[1], 128);
    EXPECT_NEAR(RasterPixelSize(copy), 2.5, 1e-12);
    RasterDestroy(&copy);
}

TEST_F(RasterTest, CentreFollowsTheGeoreferenceSwitch)
{
    SetCorner(raster, 0, 0, 0);
    SetCorner(raster, 1, 2, 0);
    SetCorner(raster, 2, 2, 2);
    SetCorner(raster, 3, 0, 2);
    SetCorner(raster, 0, 10, 10, true);
    SetCorner(raster, 1, 14, 10, true);
    SetCorner(raster, 2, 14, 14, true);
    SetCorner(raster, 3, 10, 14, true);
    Vec4 c;
    int32_t saved = g_displayFlags.georeference;
    g_displayFlags.georeference = 0;
    ElementCentre(&c, raster);
    EXPECT_VEC2_NEAR(c, 1, 1);
    g_displayFlags.georeference = 1;
    ElementCentre(&c, raster);
    EXPECT_VEC2_NEAR(c, 12, 12);
    g_displayFlags.georeference = saved;
}

TEST_F(RasterTest, SelectionReachesAnchors)
{
    AnchorRecord* a = Anchor(1, 2, 3, 4);
    a->selected = 1;
    List* out = ListCreate(ListComparePointer, nullptr);
    SelectedObjects(out, KIND_ANCHOR);
    EXPECT_EQ(out->count, 1u);
    ListDestroy(&out);
    SelectionClear();
    EXPECT_EQ(a->selected, 0);
}

}  // namespace
