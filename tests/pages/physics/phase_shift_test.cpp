/*
 * Checks the phase shift chart from both ends: reading a thickness and a time lag back from a
 * pixel, and drawing the materials chosen in the global catalogue selection. With nothing selected
 * the drawing raises a prompt, which PromptRecorder catches in place of the real service.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "base/list.h"
#include "model/material.h"
#include "pages/physics/composite_tables.h"
#include "pages/physics/phase_shift_chart.h"
#include "physics_page_support.h"

namespace {

// The list is static because the replacement lambda captures nothing; it outlives each recorder,
// so the constructor empties it.
struct PromptRecorder {
    KernelServices saved = g_services;
    static std::vector<int32_t>& Prompts()
    {
        static std::vector<int32_t> prompts;
        return prompts;
    }
    PromptRecorder()
    {
        Prompts().clear();
        g_services.ShowPrompt = [](int32_t message, const char*) { Prompts().push_back(message); };
    }
    ~PromptRecorder() { g_services = saved; }
};

}  // namespace

TEST(PhaseShift, ReadoutAcrossTheFrame)
{
    // A margin of 30 leaves 500 by 900 pixels for 500 mm and 15 h, with hours counted upward from
    // y = 930: (280, 480) reads 250 mm and 450 / 60 = 7.5 h.
    struct Case {
        int x, y;
        bool inside;
        double millimetres, hours;
    } cases[] = {{30, 930, true, 0, 0}, {530, 30, true, 500, 15}, {280, 480, true, 250, 7.5}, {29, 400, false, 0, 0}};
    for (const Case& c : cases) {
        double mm = -1, h = -1;
        ASSERT_EQ(PhaseShiftReadAt(560, 960, c.x, c.y, &mm, &h), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_NEAR(mm, c.millimetres, 1e-9);
        EXPECT_NEAR(h, c.hours, 1e-9);
    }
    EXPECT_EQ(TimeLagText(7.5), "7:30");
}

TEST(PhaseShift, WarnsWhenNothingIsSelectedAndDrawsSelectedMaterials)
{
    PhysicsPageFrame f(VIEW_PLAN);
    PromptRecorder prompts;
    g_catalogueSelection = {};
    wxBitmap bitmap(560, 960);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawPhaseShiftChart(dc);
    }
    ASSERT_EQ(PromptRecorder::Prompts().size(), 1u);
    EXPECT_EQ(PromptRecorder::Prompts()[0], 767);

    MaterialRecord* material = static_cast<MaterialRecord*>(ListItemAt(g_document->materials, 0));
    g_catalogueSelection.materials.insert(material);
    {
        wxMemoryDC dc(bitmap);
        DrawPhaseShiftChart(dc);
    }
    EXPECT_EQ(PromptRecorder::Prompts().size(), 1u);  // a material counts as drawn
    // Its circle at 10 mm: x = 30 + 10, at the height of its time lag.
    const double lag = 60.0 * MaterialPhaseShift(material, 0.01);
    // The chart has 60 pixels to the hour, so the lag is already in pixels.
    const int y = static_cast<int>(930 - lag);
    const wxImage image = bitmap.ConvertToImage();
    // Rows from 930 down are skipped to keep the axis out of the count.
    int blue = 0;
    for (int dy = -4; dy <= 4; dy++)
        for (int dx = -4; dx <= 4; dx++)
            if (y + dy < 930 && image.GetBlue(40 + dx, y + dy) > 150 && image.GetRed(40 + dx, y + dy) < 50) blue++;
    EXPECT_GT(blue, 3);
    g_catalogueSelection = {};
}
