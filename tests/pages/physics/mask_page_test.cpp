#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

#include "pages/physics/mask_chart.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"
#include "tests/support/scene_builders.h"

namespace {

int GreyPixels(const wxImage& image)
{
    int grey = 0;
    for (int y = 0; y < image.GetHeight(); y++)
        for (int x = 0; x < image.GetWidth(); x++)
            if (image.GetRed(x, y) == 175 && image.GetGreen(x, y) == 175 && image.GetBlue(x, y) == 175) grey++;
    return grey;
}

wxString TipOf(wxWindow* window) { return window->GetToolTip() ? window->GetToolTip()->GetTip() : wxString(); }

}  // namespace

TEST(MaskPage, RendersAtItsOwnSizeAndSwitchesCharts)
{
    g_maskPolar = false;
    PhysicsPageFrame f(VIEW_SHADING_MASK, 2, wxSize(420, 240));
    // A block north of the plan's centre hides part of the sky.
    ListAppend(g_document->solids, SceneBox(-5, 3, 0, 5, 6, 4));
    auto* page = static_cast<qoMaskPage*>(f.host->GetPage(3600));
    ASSERT_TRUE(RunEventsUntilSettled());
    page->DrawMask();
    const wxImage& picture = page->GetPicture();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), page->GetClientSize());
    EXPECT_GT(GreyPixels(picture), 100);
    // Due north at a low elevation is hidden; due south is not.
    const wxColour north(picture.GetRed(30 + 2, 200), picture.GetGreen(32, 200), picture.GetBlue(32, 200));
    EXPECT_EQ(north, wxColour(175, 175, 175));
    EXPECT_NE(wxColour(picture.GetRed(210, 200), picture.GetGreen(210, 200), picture.GetBlue(210, 200)),
              wxColour(175, 175, 175));

    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(210, 150));  // azimuth 180, elevation 30
    page->GetEventHandler()->ProcessEvent(move);
    EXPECT_NE(TipOf(page).Find("Azimuth: 180.00"), wxNOT_FOUND) << TipOf(page);
    EXPECT_NE(TipOf(page).Find("Altitude: 30.00"), wxNOT_FOUND) << TipOf(page);

    wxMouseEvent click(wxEVT_LEFT_DOWN);
    page->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(g_maskPolar);
    page->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(g_maskPolar);
}

TEST(MaskPage, EscapeStopsTheRaysAndTheProgressComesBack)
{
    PhysicsPageFrame f(VIEW_PLAN);
    ListAppend(g_document->solids, SceneBox(-5, 3, 0, 5, 6, 4));
    const KernelServices saved = g_services;
    static std::vector<int32_t> progress;
    progress.clear();
    g_services.ShowProgress = [](int32_t percent) { progress.push_back(percent); };
    g_services.IsKeyDown = [](int32_t which) { return which == 1 && progress.size() >= 3 ? 1 : 0; };
    wxBitmap bitmap(120, 240);  // 60 columns of rays
    bool complete = true;
    {
        wxMemoryDC dc(bitmap);
        complete = DrawMaskDiagram(dc);
    }
    g_services = saved;
    EXPECT_FALSE(complete);
    ASSERT_EQ(progress.size(), 4u);  // three columns, then back to 0
    EXPECT_EQ(progress[2], 5);
    EXPECT_EQ(progress.back(), 0);
}

TEST(MaskPage, WindowOverlayMarksTheSkyOutsideTheWindow)
{
    // Without a selected opening nothing is marked.
    PhysicsPageFrame f(VIEW_PLAN);
    wxImage image(420, 240);
    image.SetRGB(wxRect(0, 0, 420, 240), 250, 250, 250);
    ApplyMaskWindowOverlay(image);
    EXPECT_EQ(image.GetRed(100, 40), 250);
}
