// Chart texts laid out by their measured extent: boxes, shortening, wrapping and
// placement with fixed metrics, and the boxes checked against what a real context draws.
#include <algorithm>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "pages/physics/chart_layouts.h"
#include "widgets/chart_drawing.h"
#include "widgets/chart_text.h"
#include "widgets/optimisation_tables.h"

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

// Each chart's texts with fixed metrics, in the crowded cases users met: every box
// inside the page, none over another.
namespace {

void ExpectClean(const std::vector<ChartText>& texts, int32_t w, int32_t h, const char* what)
{
    for (const ChartTextFault& f : ChartTextFaults(texts, {0, 0, w, h}))
        ADD_FAILURE() << what << ": '" << texts[f.first].text << "' "
                      << (f.second < 0 ? std::string("leaves the page") : "covers '" + texts[f.second].text + "'");
}

}  // namespace

TEST(ChartText, CompositeSectionKeepsBoundaryTemperaturesWhole)
{
    for (int32_t direction : {0, 1, 2}) {
        SectionTextInput in;
        in.width = 300, in.height = 240, in.direction = direction;
        in.title = "Heat flow 60.26 (w/m\xC2\xB2)";
        in.inside = "Inside", in.outside = "Outside", in.insideValue = "18.5 (\xC2\xB0)", in.outsideValue = "-5.0 (\xC2\xB0)";
        // Thin layers: four boundaries within a few pixels of each other.
        in.boundaries = {37, 39, 41, 44, 200};
        in.temperatures = {"10.7 (\xC2\xB0)", "9.9 (\xC2\xB0)", "8.1 (\xC2\xB0)", "3.0 (\xC2\xB0)", "-0.2 (\xC2\xB0)"};
        const std::vector<ChartText> texts = CompositeSectionTexts(in, FixedMeasure);
        EXPECT_EQ(texts.size(), 1u + 4u + 5u - (direction == 0 ? 0u : 2u));
        ExpectClean(texts, in.width, in.height, "section");
    }
}

TEST(ChartText, StressTitlesShareTheirSideWithoutMeeting)
{
    BeamTextInput in;
    in.width = 420, in.height = 260;
    in.title = "Stress";
    in.lengthCaption = "Length (m)";
    for (int m = 1; m < 12; m++) in.lengthTicks.push_back({30 + m * 33, std::to_string(m)});
    const char* titles[4] = {"Rotation [1e-07] (rad)", "Deflection [1e-07] (m)", "Shear force [1e+00] (N)",
                             "Bending moment [1e+00] (Nm)"};
    for (int q = 0; q < 4; q++) {
        in.scaleTitles[q] = titles[q];
        in.scaleLabels[q] = {{130, "0"}, {q % 2 ? 180 : 80, "1"}};
    }
    const char* legend[4] = {"Shear force", "Bending moment", "Rotation", "Deflection"};
    for (int k = 0; k < 4; k++) in.legend[k] = legend[k];
    const std::vector<ChartText> texts = BeamDiagramTexts(in, FixedMeasure);
    ExpectClean(texts, in.width, in.height, "stress");
    int shortened = 0;
    for (const ChartText& t : texts) shortened += t.text != t.full;
    EXPECT_EQ(shortened, 4);  // 100 pixels of side each: every title ends in an ellipsis
}

TEST(ChartText, MaskCaptionsKeepClearOfWhatTheChartDraws)
{
    MaskTextInput in;
    in.width = 600, in.height = 500;
    in.chart = {30, 30, 570, 470};
    in.title = "Mask shadow 20.92% | 2.30%";
    in.azimuthCaption = "Azimuth (\xC2\xB0)";
    in.elevationCaption = "Altitude (\xC2\xB0)";
    for (int a = 15; a < 360; a += 15)
        in.azimuthLabels.push_back({30 + a * 540 / 360, 470, a % 45 ? std::to_string(a) : "North-East", a % 45 ? 2 : 1});
    for (int e = 5; e < 90; e += 5) in.elevationLabels.push_back({572, 470 - e * 440 / 90, std::to_string(e), e % 10 ? 2 : 1});
    // Four months rising at nearly the same azimuth, as the solstices and equinoxes do.
    for (int m = 0; m < 4; m++) in.captions.push_back({120 + m, 470, m ? "21/" + std::to_string(m) : "Summer solstice", true, 0});
    // The legend's rows and two hour numbers, one of them where a caption would stand.
    for (int m = 0; m < 12; m++) in.drawn.push_back({50, 200 + 20 * m, 170, 214 + 20 * m});
    in.drawn.push_back({100, 420, 116, 434});
    in.drawn.push_back({300, 100, 308, 114});
    const std::vector<ChartText> texts = MaskChartTexts(in, FixedMeasure);
    ExpectClean(texts, in.width, in.height, "mask");
    int captions = 0;
    for (const ChartText& t : texts) {
        captions += t.angle == 90.0;
        EXPECT_FALSE(t.text.empty()) << "what the chart draws is not laid out again";
        for (const TextRect& drawn : in.drawn)
            EXPECT_FALSE(TextRectsOverlap(ChartTextBox(t), drawn)) << t.text << " covers " << drawn.left << "," << drawn.top;
    }
    EXPECT_EQ(captions, 4);  // moved, not dropped
}

TEST(ChartText, MaskLegendRowMovesOnlyOffTheMask)
{
    const TextRect chart{30, 30, 570, 470};
    const TextRect english{50, 200, 150, 214}, arabic{450, 200, 550, 214};
    // The mask as columns of hidden pixels from `from` to `to`, over the whole height.
    struct Case {
        const char* name;
        TextRect row;
        bool arabic;
        int32_t from, to;
        int32_t shift;
    } cases[] = {
        {"no mask", english, false, 0, 0, 0},
        {"a mask beside the row", english, false, 200, 300, 0},
        {"a mask under the row's end", english, false, 140, 200, 150},
        {"a mask under the whole row", english, false, 30, 250, 200},
        {"Arabic, a mask under the row", arabic, true, 500, 560, 50},
        {"Arabic, a mask beside it", arabic, true, 100, 300, 0},
        {"a mask everywhere: it stays", english, false, 0, 600, 0},
    };
    for (const Case& c : cases) {
        const auto hidden = [&c](const TextRect& box) {
            return static_cast<long>(std::max(0, std::min(box.right, c.to) - std::max(box.left, c.from)));
        };
        EXPECT_EQ(MaskLegendRowShift(c.row, c.arabic, chart, hidden), c.shift) << c.name;
    }
    // No place clear of the mask: the row goes where it hides least.
    const auto leftHeavy = [](const TextRect& box) { return static_cast<long>(std::max(1, 600 - box.left)); };
    EXPECT_EQ(MaskLegendRowShift(english, false, chart, leftHeavy), 420);
}

namespace {

// The psychrometric chart's texts at their most crowded: long zone names, months and
// recommendations, on a page of w x h with the usual 30-pixel frame.
PsychroTextInput CrowdedPsychroInput(int32_t w, int32_t h, const std::string& title)
{
    PsychroTextInput in;
    in.width = w, in.height = h;
    in.frame = {30, 30, w - 30, h - 30};
    in.title = title;
    in.temperatureCaption = "Air temperature (\xC2\xB0" "c)";
    in.humidityCaption = "Absolute humidity (g/kg)";
    in.dewCaption = "Dew point (\xC2\xB0" "c)";
    for (int i = 0; i < 10; i++) {
        in.zoneLabels[i] = i ? "[" + std::to_string(i) + "]" : "[*]";
        in.zoneNames[i] = "Mass effet with night ventilation";
    }
    for (int m = 0; m < 12; m++) in.months[m] = "September";
    for (int r = 0; r < 6; r++) {
        in.recommendations.push_back({"Layout", true});
        in.recommendations.push_back({"Orienting building along axis Est-West and reduce sun exposition", false});
    }
    return in;
}

}  // namespace

TEST(ChartText, PsychrometricColumnWrapsAndCurveLabelsDoNotPile)
{
    PsychroTextInput in = CrowdedPsychroInput(800, 560, "Bioclimatic recommendations []");
    // Eleven curves close together, all entering at the top edge, as the enthalpy and
    // volume lines do.
    for (int c = 0; c < 11; c++) {
        PsychroTextInput::Curve curve{1, std::to_string(15 * c) + " (kj/kg)", {}};
        for (int k = 0; k < 66; k++) curve.points.emplace_back(30 + c * 6 + k * 11.2, 10 + k * 8.0);
        in.curves.push_back(curve);
    }
    const PsychroTexts texts = PsychroChartTexts(in, FixedMeasure);
    ExpectClean(texts.texts, in.width, in.height, "psychrometric");
    bool wrapped = false;
    for (const ChartText& t : texts.texts) wrapped |= t.text == "exposition" || t.text.rfind("sun exposition") != std::string::npos;
    EXPECT_TRUE(wrapped);
}

// Wrapping that keeps every word whole: lines within the width, the words in order, and
// nothing at all when one word cannot stand on a line.
TEST(ChartText, WrapWholeKeepsEveryWordOrNone)
{
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Select exactly one beam", 400, {"Select exactly one beam"}},
        {"Select exactly one beam", 120, {"Select exactly", "one beam"}},
        {"Select  exactly one   beam ", 60, {"Select", "exactly", "one", "beam"}},
        {"Select exactly one beam", 50, {}},  // "exactly" is 56 pixels wide
        {"", 100, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextWrapWhole(c.text, c.width, FixedMeasure), c.lines) << c.text << " / " << c.width;
}

// The stress page without its one beam says what it needs under the title: the note
// wraps to the page, every word whole, or is left out whole where the page is too small.
TEST(ChartText, StressNoteWrapsWholeOrIsLeftOut)
{
    const std::string note = "The Stress page draws the diagrams of one beam: select exactly one beam.";
    const struct {
        int32_t w, h;
        bool shown;
    } cases[] = {{800, 400, true}, {300, 300, true}, {160, 400, true}, {60, 400, false}, {300, 60, false}};
    for (const auto& c : cases) {
        BeamTextInput in;
        in.width = c.w, in.height = c.h;
        in.title = "Stress";
        in.note = note;
        const std::vector<ChartText> texts = BeamDiagramTexts(in, FixedMeasure);
        ExpectClean(texts, c.w, c.h, "stress note");
        std::string shown;
        for (size_t i = 1; i < texts.size(); i++) {
            EXPECT_EQ(texts[i].text, texts[i].full);
            shown += (shown.empty() ? "" : " ") + texts[i].text;
        }
        EXPECT_EQ(shown, c.shown ? note : "") << c.w << "x" << c.h;
    }
}

// The optimisation chart's texts, as the page draws them at the sizes users meet: none
// over another or off the page, each whole; the captions stand where there is room.
TEST(ChartText, OptimisationAxisTextsKeepApart)
{
    const struct {
        int32_t w, h;
        const char *generation, *evaluation, *element;
        bool allCaptions;
    } cases[] = {
        {600, 400, "Generation", "Evaluation (%)", "Element", true},
        {420, 240, "Generation", "Evaluation (%)", "Element", true},
        {300, 150, "Generation", "Evaluation (%)", "Element", false},  // no room beside the caption below
        {300, 120, "Generation", "Evaluation (%) of the chromosomes", "Element", false},
        {900, 700, "Generaci\xC3\xB3n", "Evaluaci\xC3\xB3n (%)", "Elemento", true},
    };
    for (const auto& c : cases) {
        OptimisationTextInput in;
        in.width = c.w, in.height = c.h;
        in.title = "Evaluation";
        in.generationCaption = c.generation;
        in.evaluationCaption = c.evaluation;
        in.elementCaption = c.element;
        const int32_t slots = 60;
        for (int g = 0; g < 5; g++) in.generations.push_back({30 + (c.w - 60) * (12 * g + 6) / slots, std::to_string(g + 1)});
        for (int j = 5; j < 100; j += 5) in.evaluations.push_back({c.h - 30 - (c.h - 60) * j / 100, std::to_string(j)});
        const std::vector<ChartText> texts = OptimisationChartTexts(in, FixedMeasure);
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
        ExpectClean(texts, c.w, c.h, where.c_str());
        int captions = 0;
        for (const ChartText& t : texts) {
            EXPECT_EQ(t.text, t.full) << where;
            captions += t.text == c.generation || t.text == c.evaluation || t.text == c.element;
        }
        if (c.allCaptions) EXPECT_EQ(captions, 3) << where;
        EXPECT_GE(texts.size(), 1u + 5u) << where << ": the title and the generations' numbers";
    }
}

// The psychrometric chart on the page of the four-pane layout: what fits stands whole,
// the rest is left out whole (a month's name with its swatch, a heading with its first
// recommendation); nothing cut, nothing over another.
TEST(ChartText, PsychrometricFourPaneSizeLeavesOutWholeTexts)
{
    for (const auto& size : {std::pair<int32_t, int32_t>{640, 380}, {520, 300}, {800, 560}}) {
        const PsychroTextInput in =
            CrowdedPsychroInput(size.first, size.second, "Bioclimatic recommendations [a rather long project name]");
        const PsychroTexts texts = PsychroChartTexts(in, FixedMeasure);
        const std::string where = std::to_string(in.width) + "x" + std::to_string(in.height);
        ExpectClean(texts.texts, in.width, in.height, where.c_str());
        int months = 0;
        for (const ChartText& t : texts.texts) {
            EXPECT_EQ(t.text, t.full) << where << ": cut";
            months += t.text == "September";
        }
        int swatches = 0;
        for (int m = 0; m < 12; m++) swatches += texts.monthSwatchX[m] != PSYCHRO_NO_SWATCH;
        EXPECT_EQ(swatches, months) << where << ": a swatch for every month shown, none for one left out";
        // The last recommendation line shown is not a heading standing alone.
        const ChartText* last = nullptr;
        for (const ChartText& t : texts.texts)
            if (t.text == "[Layout]" || t.text.find("exposition") != std::string::npos || t.text.find("Orienting") == 0) last = &t;
        if (in.width >= 800) ASSERT_NE(last, nullptr) << where << ": room for the recommendations";
        if (last) EXPECT_NE(last->text, "[Layout]") << where;
    }
}
