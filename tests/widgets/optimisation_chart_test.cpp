/*
 * Checks the optimisation chart at two levels. The slot layout and the dot colour index are pure
 * functions compared with worked values, while the drawing test renders into a memory bitmap and
 * reads back both the view matrix and pixels. That last test works on globals, so it swaps in its
 * own document and restores the population afterwards.
 */
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "model/document.h"
#include "model/settings.h"
#include "widgets/optimisation_chart.h"
#include "widgets/optimisation_tables.h"

namespace {

// A fresh document for the chart to draw from, the open one put back afterwards.
struct FreshDocument {
    // Initialised before the constructor body runs, so it holds the open document before
    // g_document is cleared.
    DocumentState* saved = g_document;
    FreshDocument()
    {
        g_document = nullptr;
        DocumentCreate(0);
    }
    ~FreshDocument()
    {
        DocumentDestroy();
        g_document = saved;
    }
};

}  // namespace

TEST(OptimisationChart, GenerationLabelsAndLines)
{
    const OptimisationSlots s = OptimisationSlotsOf(12, 5);
    EXPECT_EQ(s.count, 60);
    // Each pair is slot and generation: generation 3 covers slots 24 to 36, so its label sits at
    // 24 + 12 / 2 = 30.
    const std::vector<std::pair<int32_t, int32_t>> labels = {{6, 1}, {18, 2}, {30, 3}, {42, 4}, {54, 5}};
    EXPECT_EQ(s.labels, labels);
    EXPECT_EQ(s.lines, (std::vector<int32_t>{12, 24, 36, 48}));

    // With one slot per generation the label for generation 1 is absent and no lines are expected.
    const OptimisationSlots single = OptimisationSlotsOf(1, 4);
    EXPECT_EQ(single.labels, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}, {3, 4}}));
    EXPECT_TRUE(single.lines.empty());

    for (auto sizes : {std::make_pair(0, 5), std::make_pair(12, 0), std::make_pair(-3, 5)}) {
        const OptimisationSlots none = OptimisationSlotsOf(sizes.first, sizes.second);
        EXPECT_EQ(none.count, 0);
        EXPECT_TRUE(none.labels.empty());
        EXPECT_TRUE(none.lines.empty());
    }
}

TEST(OptimisationChart, DotColoursStayOnTheRamp)
{
    struct Case {
        double evaluation;
        uint32_t index;
    } cases[] = {{0, 14}, {11.9, 14}, {50, 64}, {100, 144}, {143.9, 174}, {500, 174}, {-5, 14}, {NAN, 14}};
    for (const Case& c : cases) EXPECT_EQ(OptimisationDotColour(c.evaluation), c.index) << c.evaluation;
}

TEST(OptimisationChart, NoSlotsDrawsAFiniteFrameAndLeavesNoClipping)
{
    FreshDocument document;
    const int32_t population = g_optimiserPopulation;
    g_optimiserPopulation = 0;
    wxBitmap bitmap(400, 300);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DrawOptimisationChart(dc);
    const Matrix4& view = g_document->transforms[OPTIMISATION_TRANSFORM].view;
    for (double v : view.m) EXPECT_TRUE(std::isfinite(v));
    dc.SetPen(*wxRED_PEN);
    dc.DrawPoint(5, 295);  // outside the frame: no clipping stays behind
    // The bitmap must leave the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(5, 295), 255);
    // Green tells the red point from the white background, whose red is also 255.
    EXPECT_EQ(image.GetGreen(5, 295), 0);
    EXPECT_LT(image.GetRed(30, 100), 100);  // the frame
    g_optimiserPopulation = population;
}
