#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

#include "pages/physics/mask_chart.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"
#include "tests/support/scene_builders.h"
#include "widgets/chart_drawing.h"
#include "widgets/drawing.h"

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

namespace {

bool NearColour(const wxImage& image, int x, int y, const wxColour& c, int tolerance = 20)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
    return std::abs(image.GetRed(x, y) - c.Red()) <= tolerance && std::abs(image.GetGreen(x, y) - c.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.Blue()) <= tolerance;
}

// How far from its own place the swatch of the legend row at y was drawn: the first shift
// toward the chart's middle at which the swatch's diagonal shows in the month's colour;
// -1 when it shows nowhere on the row.
int SwatchShift(const wxImage& image, int y, const wxColour& colour, bool arabic)
{
    const int w = image.GetWidth();
    for (int shift = 0; shift < w - 120; shift++) {
        const int x0 = arabic ? w - 50 - shift : 50 + shift, step = arabic ? -1 : 1;
        bool line = true;
        // Smoothed edges blend the pen with the page: a pixel of the diagonal or its
        // neighbour in the row comes near the colour.
        for (int k = 3; k <= 7 && line; k++) {
            const int x = x0 + step * k;
            line = NearColour(image, x, y + k, colour, 60) || NearColour(image, x + 1, y + k, colour, 60) ||
                   NearColour(image, x - 1, y + k, colour, 60);
        }
        if (line) return shift;
    }
    return -1;
}

}  // namespace

TEST(MaskPage, LegendRowsKeepTheirPlacesUnlessTheyWouldHideTheMask)
{
    g_maskPolar = false;
    for (int language : {2, 1}) {
        const bool arabic = language == 1;
        for (bool masked : {false, true}) {
            PhysicsPageFrame f(VIEW_SHADING_MASK, language, wxSize(760, 560));
            // Two blocks to the north-east and north-west hide the low sky where the
            // legend stands, on either side.
            if (masked) {
                ListAppend(g_document->solids, SceneBox(0.5, 1, 0, 50, 50, 30));
                ListAppend(g_document->solids, SceneBox(-50, 1, 0, -0.5, 50, 30));
            }
            // Days without samples (the sun rises after it sets): no dot in a month's colour
            // stands where the legend's swatches are looked for.
            for (int m = 0; m < 12; m++) {
                g_document->sunTable[m][12].sunrise = 13;
                g_document->sunTable[m][12].sunset = 11;
            }
            auto* page = static_cast<qoMaskPage*>(f.host->GetPage(3600));
            ASSERT_TRUE(RunEventsUntilSettled());
            page->DrawMask();
            const wxImage& picture = page->GetPicture();
            ASSERT_TRUE(picture.IsOk());
            const int h = picture.GetHeight();
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
            EXPECT_TRUE(picture.SaveFile(ScreenshotFolder() + "/mask_legend_" + (arabic ? "arabic" : "english") +
                                             (masked ? "_masked" : "_clear") + ".png",
                                         wxBITMAP_TYPE_PNG));
            // December's grey is too close to the mask's to tell apart.
            for (int m = 0; m < 11; m++) {
                const int y = h - 300 + 20 * m;
                const int shift = SwatchShift(picture, y, PaletteColour(g_monthColours[m]), arabic);
                const std::string where = (arabic ? "Arabic, " : "English, ") + std::string(masked ? "masked" : "clear") +
                                          ", month " + std::to_string(m);
                if (!masked) {
                    EXPECT_EQ(shift, 0) << where;
                    continue;
                }
                EXPECT_GT(shift, 0) << where;
                // Where it went, the row hides none of the mask: no patch of the mask's grey
                // (a smoothed letter may have a pixel or two of that very grey, never a block).
                const wxColour maskGrey(175, 175, 175);
                int grey = 0;
                for (int x = 50 + shift; x < 120 + shift; x++)
                    for (int dy = 0; dy < 12; dy++) {
                        const int px = arabic ? picture.GetWidth() - 1 - x : x;
                        grey += NearColour(picture, px, y + dy, maskGrey, 0) && NearColour(picture, px + 1, y + dy, maskGrey, 0) &&
                                NearColour(picture, px, y + dy + 1, maskGrey, 0) &&
                                NearColour(picture, px + 1, y + dy + 1, maskGrey, 0);
                    }
                EXPECT_EQ(grey, 0) << where;
            }
        }
    }
}

TEST(MaskPage, HourNumbersStandBesideTheirDots)
{
    struct Case {
        int hour, minute;
        bool numbered;
    } cases[] = {{9, 0, true}, {12, 0, true}, {15, 0, true}, {12, 5, false}, {10, 0, false}, {18, 0, false}};
    for (const Case& c : cases) {
        wxBitmap bitmap(100, 60, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetTextForeground(*wxBLACK);
            DrawHourLabel(dc, 40, 20, c.hour, c.minute);
        }
        const wxImage image = bitmap.ConvertToImage();
        // Ink only right of x + 5 and below y, as a text anchored at (x + 5, y) leaves it.
        int inside = 0, outside = 0;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 100; x++) {
                if (image.GetRed(x, y) > 128) continue;
                (x >= 45 && y >= 20 ? inside : outside)++;
            }
        EXPECT_EQ(inside > 0, c.numbered) << c.hour << ":" << c.minute;
        EXPECT_EQ(outside, 0) << c.hour << ":" << c.minute;
    }
}

TEST(MaskPage, LegendRowAtItsPlaceInEitherDirection)
{
    PhysicsPageFrame f(VIEW_PLAN);
    for (int language : {2, 1}) {
        g_language = language;
        wxBitmap bitmap(400, 300, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetTextForeground(*wxBLACK);
            dc.SetPen(wxPen(*wxRED, 2));
            DrawMonthLegendRow(dc, 2, 100);
        }
        const wxImage image = bitmap.ConvertToImage();
        // The swatch: red from (50, 100) to (60, 110), or from (350, 100) to (340, 110).
        const int x0 = language == 1 ? 350 : 50, step = language == 1 ? -1 : 1;
        for (int k = 2; k <= 8; k++)
            EXPECT_TRUE(NearColour(image, x0 + step * k, 100 + k, *wxRED, 60)) << language << " " << k;
        // The name's ink: from x 70 rightward, or ending 20 pixels before the swatch.
        int left = 400, right = -1;
        for (int y = 95; y < 130; y++)
            for (int x = 0; x < 400; x++)
                if (image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100) left = std::min(left, x), right = std::max(right, x);
        ASSERT_GE(right, 0) << language;
        if (language == 1) {
            EXPECT_LE(right, 330);
            EXPECT_GE(right, 320);
        } else {
            EXPECT_GE(left, 70);
            EXPECT_LE(left, 74);
        }
    }
}
