#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

#include "geometry/solar.h"
#include "pages/physics/psychrometric_chart.h"
#include "pages/physics/psychrometrics.h"
#include "pages/physics/qoPsychrometerPage.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"

namespace {

wxColour PixelOf(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void MoveTo(wxWindow* window, int x, int y)
{
    wxMouseEvent move(wxEVT_MOTION);
    move.SetEventObject(window);
    move.SetPosition(wxPoint(x, y));
    window->GetEventHandler()->ProcessEvent(move);
}

wxString TipOf(wxWindow* window) { return window->GetToolTip() ? window->GetToolTip()->GetTip() : wxString(); }

}  // namespace

TEST(PsychrometricChart, DrawsOnAMemoryContextAndLeavesItClean)
{
    PhysicsPageFrame f(VIEW_PLAN);
    g_siteAltitude = 0.0;
    wxBitmap bitmap(710, 560);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxPen red(*wxRED, 1);
    dc.SetPen(red);
    dc.SetTextForeground(*wxBLUE);
    DrawPsychrometricChart(dc);
    // Context state comes back; no clipping stays: a point outside the frame still shows.
    EXPECT_EQ(dc.GetPen().GetColour(), *wxRED);
    EXPECT_EQ(dc.GetTextForeground(), *wxBLUE);
    dc.DrawPoint(3, 555);
    dc.SelectObject(wxNullBitmap);

    EXPECT_EQ(PixelOf(bitmap, 3, 555), *wxRED);
    // The frame's left edge (2 pixels black) and the stored mapping of this context.
    EXPECT_EQ(PixelOf(bitmap, 30, 300), *wxBLACK);
    Vec4 zero = Vec4Make(0.0, 0.0, 0.0);
    Vec4Transform(&zero, &g_document->transforms[PSYCHROMETRIC_TRANSFORM].view);
    EXPECT_NEAR(zero.x, 130.0, 1e-9);
    EXPECT_NEAR(zero.y, 530.0, 1e-9);
    // The corner right of the title is left blank.
    EXPECT_EQ(PixelOf(bitmap, 700, 2), *wxWHITE);
}

TEST(PsychrometerPage, ReadoutFollowsThePointerAndOnlyItsOwnTooltipGoes)
{
    PhysicsPageFrame f(VIEW_PSYCHROMETRIC, 2, wxSize(710, 560));
    g_siteAltitude = 0.0;
    ASSERT_TRUE(RunEventsUntilSettled());
    wxWindow* page = f.host->GetPage(3200);
    ASSERT_TRUE(page->IsShown());
    ASSERT_EQ(page->GetClientSize(), wxSize(710, 560));
    // Another window's tooltip is none of the page's business.
    f.frame->SetToolTip("frame tip");

    MoveTo(page, 380, 430);  // 25 °C, 10 g/kg
    const wxString tip = TipOf(page);
    EXPECT_NE(tip.Find("Relative humidity: 51.04 (%)"), wxNOT_FOUND) << tip;
    EXPECT_NE(tip.Find("Enthalpy: 50.50 (kJ/kg)"), wxNOT_FOUND) << tip;
    EXPECT_NE(tip.Find("Dew point: 14.14 (°C)"), wxNOT_FOUND) << tip;
    EXPECT_EQ(tip.Freq('\n'), 5u);

    MoveTo(page, 200, 530);  // on the bottom edge: X = 0 has no dew point
    EXPECT_NE(TipOf(page).Find(wxString::FromUTF8("Dew point: \xE2\x80\x94")), wxNOT_FOUND) << TipOf(page);

    // Above the saturation curve (0 C and 30 g/kg) the page says so instead of
    // printing a relative humidity of hundreds of percent.
    MoveTo(page, 130, 230);
    const wxString above = TipOf(page);
    EXPECT_NE(above.Find("Above the saturation curve"), wxNOT_FOUND) << above;
    EXPECT_EQ(above.Find("Relative humidity"), wxNOT_FOUND) << above;
    EXPECT_EQ(above.Find("Dew point"), wxNOT_FOUND) << above;
    EXPECT_NE(above.Find("Air temperature: "), wxNOT_FOUND) << above;

    MoveTo(page, 29, 300);
    EXPECT_TRUE(TipOf(page).empty());
    EXPECT_EQ(TipOf(f.frame), "frame tip");
}
