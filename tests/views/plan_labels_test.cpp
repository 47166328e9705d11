#include <gtest/gtest.h>

#include "model/optimiser.h"
#include "views/plan_labels.h"

namespace {

TEST(PlanLabels, DimensionShowsItsLengthUnlessItHasAText)
{
    const struct {
        const char* attribute;
        const char* text;
    } cases[] = {{nullptr, "5.00"}, {"", "5.00"}, {"hall", "hall"}};
    for (const auto& c : cases) {
        PlanDimensionLabel label = PlanDimensionLabelOf(Vec4Make(0, 0, 0), Vec4Make(3, 4, 0), c.attribute, 2);
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(static_cast<int32_t>(label.angle), 53);
    }
    EXPECT_EQ(PlanDimensionLabelOf(Vec4Make(1, 1, 0), Vec4Make(1, 3.5, 0), nullptr, 3).text, "2.500");

    int32_t dx = 0, dy = 0;
    PlanLabelCentring(Vec4Make(0, 0, 0), Vec4Make(3, 4, 0), 50, &dx, &dy);
    EXPECT_EQ(dx, -15);
    EXPECT_EQ(dy, -20);
    PlanLabelCentring(Vec4Make(1, 1, 0), Vec4Make(1, 1, 0), 50, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(PlanLabels, TextPointSizeFollowsTheZoom)
{
    const struct {
        double height, units;
        int32_t pt;
    } cases[] = {{0.5, 0.01, 40}, {0.5, 1.0, 0}, {0.5, 0.0, 0}, {12.0, 0.0, 12}, {0.5, 1e-300, 0}};
    for (const auto& c : cases) EXPECT_EQ(PlanTextPointSize(c.height, c.units), c.pt) << c.height << " " << c.units;
}

TEST(PlanLabels, CameraPathSamplesAtLeastOnePerCamera)
{
    const struct {
        uint32_t frames, cameras, samples;
    } cases[] = {{250, 2, 250}, {250, 50, 50}, {250, 6, 50}, {250, 1, 0}, {250, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(PlanCameraPathSamples(c.frames, c.cameras), c.samples) << c.cameras;

    std::vector<Vec4> body = PlanCameraBody(100, 50, M_PI / 2);
    ASSERT_EQ(body.size(), 8u);
    EXPECT_DOUBLE_EQ(body[3].x, 95.0);  // (-15, 5) turned a quarter
    EXPECT_DOUBLE_EQ(body[3].y, 35.0);
}

TEST(PlanLabels, SpaceLayoutReadsOnlyTheGenesItHas)
{
    int32_t genes[8] = {1, 2, 3, 4, 0, 0, 1, 1};
    Chromosome best{genes, 0.0, 0, 8};
    BoundingBox box{};
    box.min = Vec4Make(10, 20, 0);
    const struct {
        const Chromosome* best;
        int32_t spaces, rows;
        size_t rects;
    } cases[] = {{&best, 2, 5, 2}, {&best, 3, 5, 0}, {&best, 1, 5, 1}, {&best, 2, 0, 0}, {nullptr, 2, 5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlanSpaceLayout(c.best, c.spaces, c.rows, box, 0.5).size(), c.rects) << c.spaces;
    }
    std::vector<PlanRectangle> r = PlanSpaceLayout(&best, 2, 5, box, 0.5);
    EXPECT_DOUBLE_EQ(r[0].min.x, 10.5);
    EXPECT_DOUBLE_EQ(r[0].min.y, 21.0);
    EXPECT_DOUBLE_EQ(r[0].max.x, 12.0);
    EXPECT_DOUBLE_EQ(r[0].max.y, 23.0);
}

}  // namespace
