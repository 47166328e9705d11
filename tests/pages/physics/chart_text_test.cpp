// Chart texts laid out by their measured extent: boxes, shortening, wrapping and
// placement with fixed metrics, and the boxes checked against what a real context draws.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "pages/physics/chart_drawing.h"
#include "pages/physics/chart_text.h"

namespace {

// 8 × 14 pixels per character (a UTF-8 character counts once).
TextExtent FixedMeasure(const std::string& text)
{
    int32_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) n++;
    return {8 * n, 14};
}

}  // namespace

TEST(ChartText, BoxesOfTurnedTexts)
{
    struct Case {
        double angle;
        TextRect box;
    } cases[] = {
        {0, {100, 50, 180, 64}},     // 10 characters to the right
        {90, {100, -30, 114, 50}},   // reading upward, standing right of the anchor
        {-90, {86, 50, 100, 130}},   // reading downward, standing left of the anchor
        {180, {20, 36, 100, 50}},
    };
    for (const Case& c : cases) {
        ChartText t;
        t.x = 100, t.y = 50, t.angle = c.angle, t.extent = {80, 14};
        const TextRect b = ChartTextBox(t);
        EXPECT_EQ(b.left, c.box.left) << c.angle;
        EXPECT_EQ(b.top, c.box.top) << c.angle;
        EXPECT_EQ(b.right, c.box.right) << c.angle;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.angle;
    }
}

TEST(ChartText, ShortenWrapAndPlace)
{
    EXPECT_EQ(TextFitWidth("Winter solstice", 200, FixedMeasure), "Winter solstice");
    EXPECT_EQ(TextFitWidth("Winter solstice", 64, FixedMeasure), "Winter\xE2\x80\xA6");  // no blank before it
    EXPECT_EQ(TextFitWidth("\xD8\xA7\xD9\x84\xD8\xB4\xD9\x85\xD8\xB3", 24, FixedMeasure),
              "\xD8\xA7\xD9\x84\xE2\x80\xA6");  // whole Arabic letters
    EXPECT_EQ(TextFitWidth("abc", 4, FixedMeasure), "");

    const std::vector<std::string> lines =
        TextWrap("Orienting building along axis Est-West and reduce sun exposition", 200, FixedMeasure);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Orienting building along");
    for (const std::string& line : lines) EXPECT_LE(FixedMeasure(line).w, 200);
    EXPECT_EQ(TextWrap("Supercalifragilistic", 64, FixedMeasure)[0], "Superca\xE2\x80\xA6");

    ChartTextLayout layout({0, 0, 200, 100}, FixedMeasure);
    EXPECT_TRUE(layout.Place(layout.Make("first", 10, 10)));
    EXPECT_FALSE(layout.Place(layout.Make("second", 20, 15)));                             // on the first
    EXPECT_FALSE(layout.Place(layout.Make("outside", 150, 10)));                           // past the right edge
    EXPECT_FALSE(layout.Place(layout.Make("second", 20, 24)));  // touching: neighbours keep 2 pixels apart
    EXPECT_TRUE(layout.PlaceFirst({layout.Make("second", 20, 15), layout.Make("second", 20, 26)}));
    EXPECT_TRUE(ChartTextFaults(layout.Texts(), layout.Frame()).empty());
    layout.Force(layout.Make("third", 12, 14));
    const std::vector<ChartTextFault> faults = ChartTextFaults(layout.Texts(), layout.Frame());
    ASSERT_EQ(faults.size(), 2u);  // on both others, each fault named by its pair
    EXPECT_EQ(faults[0].first, 0);
    EXPECT_EQ(faults[0].second, 2);
    EXPECT_EQ(faults[1].first, 1);
    EXPECT_EQ(faults[1].second, 2);

    ChartText shortened = layout.Make(TextFitWidth("Winter solstice", 64, FixedMeasure), 50, 60);
    shortened.full = "Winter solstice";
    EXPECT_EQ(ChartTextTooltipAt({shortened}, 55, 65), "Winter solstice");
    EXPECT_EQ(ChartTextTooltipAt({shortened}, 45, 65), "");
    EXPECT_EQ(ChartTextTooltipAt(layout.Texts(), 12, 12), "");  // whole texts give no tooltip
}

// The boxes must hold what the toolkit really draws, turned or not, in Latin and Arabic
// letters: every inked pixel lies inside the text's box.
TEST(ChartText, RealContextDrawsInsideTheBoxes)
{
    const char* texts[] = {"-10.7 (\xC2\xB0)", "Winter solstice",
                           "\xD8\xA7\xD9\x84\xD8\xA7\xD9\x86\xD9\x82\xD9\x84\xD8\xA7\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB4\xD8\xAA\xD9\x88\xD9\x8A"};
    // The fixed-pitch font of the chart pages and the panel's own font of the section.
    const wxFont fonts[] = {wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL), *wxNORMAL_FONT};
    for (const wxFont& font : fonts)
    for (const char* text : texts)
        for (double angle : {0.0, 90.0, -90.0, 30.0, -30.0}) {
            wxBitmap bitmap(400, 400, 24);
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(font);
            ChartTextLayout layout({0, 0, 400, 400}, ContextMeasurer(dc));
            const ChartText t = layout.Make(text, 200, 200, angle);
            DrawChartTexts(dc, CHART_TEXTS_MASK, {t},
                           [](int32_t) { return *wxBLACK; });
            dc.SelectObject(wxNullBitmap);
            const wxImage image = bitmap.ConvertToImage();
            const TextRect box = ChartTextBox(t);
            int outside = 0, inked = 0;
            for (int y = 0; y < 400; y++)
                for (int x = 0; x < 400; x++) {
                    if (image.GetRed(x, y) > 160) continue;
                    inked++;
                    if (x < box.left - 1 || x > box.right || y < box.top - 1 || y > box.bottom) outside++;
                }
            EXPECT_GT(inked, 0);
            EXPECT_EQ(outside, 0) << text << " at " << angle << " box " << box.left << "," << box.top << "-"
                                  << box.right << "," << box.bottom;
        }
}
