// The arithmetic of grids sized to their measured texts: columns grow to their widest
// text within a limit, the fill column takes the rest, the inspector's label column stays
// within half the panel.
#include <gtest/gtest.h>

#include "widgets/grid_text_fit.h"

namespace {

TEST(GridTextFit, ColumnsGrowToTheirTextsWithinTheLimit)
{
    struct Case {
        const char* what;
        std::vector<int32_t> base, need;
        int32_t fill, limit, width;
        std::vector<int32_t> widths;
    } cases[] = {
        {"texts narrower than the columns: the widths stay", {60, 70, 40}, {30, 50, 20}, 0, 300, 300, {189, 70, 40}},
        {"a long number widens its column, the fill column gives way", {60, 70, 40}, {30, 110, 20}, 0, 300, 300,
         {149, 110, 40}},
        {"the fill column keeps its least width: the grid scrolls", {60, 70, 40}, {30, 250, 20}, 0, 300, 300,
         {60, 250, 40}},
        {"the fill column keeps its own text", {60, 70, 40}, {240, 250, 20}, 0, 300, 300, {240, 250, 40}},
        {"no column beyond the limit", {60, 70, 40}, {900, 900, 20}, 0, 320, 300, {320, 320, 40}},
        {"no fill column", {70, 70}, {10, 100}, -1, 320, 500, {70, 100}},
        {"needs missing for some columns", {60, 70, 40}, {}, 0, 320, 200, {89, 70, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitColumnWidths(c.base, c.need, c.fill, c.limit, c.width), c.widths) << c.what;
}

TEST(GridTextFit, LabelColumnFollowsItsLabelsWithinHalfThePanel)
{
    struct Case {
        int32_t need, minimum, width, label;
    } cases[] = {
        {60, 100, 340, 100},   // short labels: the least width
        {130, 100, 340, 130},  // "Panel (Composite)" gets its room
        {400, 100, 340, 170},  // half the panel at most
        {400, 100, 150, 100},  // a narrow panel still keeps the least width
        {0, 25, 340, 25},      // the legend's swatch column
    };
    for (const Case& c : cases) EXPECT_EQ(FitLabelWidth(c.need, c.minimum, c.width), c.label) << c.need << " " << c.width;
}

}  // namespace
