/*
 * Checks the stress page's beam diagrams, from the scale arithmetic up to painted pixels. The
 * first tests open no window: they pass chosen bounds and hand-made beams to the scale, chain and
 * mapping functions and compare the results with fixed numbers. The later ones build a
 * PhysicsPageFrame first, then put beams into g_document, paint through DrawBeamDiagrams or the
 * page itself, and read back pixels, recorded texts or the tooltip. A beam has to be linked and
 * one selected before its diagrams appear, and a bitmap has to be released from its device context
 * before its pixels are read.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

#include "model/beam.h"
#include "pages/physics/beam_diagrams.h"
#include "pages/physics/beam_tables.h"
#include "pages/physics/chart_layouts.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"
#include "widgets/chart_drawing.h"
#include "widgets/texts.h"

namespace {

// A beam of n centimetres whose diagrams are given by functions of the sample.
BeamRecord* SampledBeam(double x0, double x1, int n, double (*f)(int))
{
    BeamRecord* b = BeamCreate();
    b->start = Vec4Make(x0, 0, 0);
    b->end = Vec4Make(x1, 0, 0);
    b->sampleCount = n;
    // All four curves get the same values, so any difference between them in a chain comes from
    // the chain's own reversing and sign changes. Both ends are sampled, hence n + 1 values: with
    // n = 200 the last index is 200.
    for (double** a : {&b->shear, &b->moment, &b->rotation, &b->deflection}) {
        *a = static_cast<double*>(std::calloc(n + 1, sizeof(double)));
        for (int j = 0; j <= n; j++) (*a)[j] = f(j);
    }
    return b;
}

}  // namespace

TEST(BeamDiagrams, ExtentsUnitsAndGrid)
{
    struct Case {
        bool small;
        double lo, hi, extent, unit;
        const char* text;
        std::vector<double> grid;
    } cases[] = {
        {true, -0.0023, 0.012, 0.02, 0.01, " [1e-02]", {-0.01, 0, 0.01}},
        {false, -12345, 8000, 20000, 10000, " [1e+04]", {-10000, 0, 10000}},
        {true, 0, 0, 1, 1, " [1e+00]", {0}},  // all zero: a finite scale
        {false, 0, 0, 1, 1, " [1e+00]", {0}},
        {false, -3, 7, 7, 1, " [1e+00]", {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        // The expected extent is the larger magnitude of the two bounds rounded up to whole units,
        // the unit being a power of ten: -12345..8000 gives 12345, unit 10000, extent 20000. A
        // whole multiple stays as it is, so -3..7 gives 7.
        const ScaleExtent s = c.small ? SmallQuantityExtent(c.lo, c.hi) : LargeQuantityExtent(c.lo, c.hi);
        EXPECT_NEAR(s.extent, c.extent, 1e-12) << c.lo << ".." << c.hi;
        EXPECT_NEAR(s.unit, c.unit, 1e-12) << c.lo << ".." << c.hi;
        EXPECT_EQ(ScaleUnitText(s.unit), c.text);
        // Grid values are the multiples of the unit strictly inside the extent, on both sides of
        // zero: extent 7 with unit 1 ends at 6, and extent 1 leaves only 0.
        const std::vector<double> grid = ScaleGridValues(s);
        ASSERT_EQ(grid.size(), c.grid.size()) << c.lo << ".." << c.hi;
        for (size_t i = 0; i < grid.size(); i++) EXPECT_NEAR(grid[i], c.grid[i], 1e-12);
    }
}

TEST(BeamDiagrams, ChainOrderSignsAndMapping)
{
    // Two beams along x; the second points back against the chain (its start is at the
    // far end), so its samples run reversed with shear and rotation turned.
    BeamRecord* a = SampledBeam(0, 2, 200, [](int j) { return static_cast<double>(j); });
    BeamRecord* b = SampledBeam(4, 2, 200, [](int j) { return 1000.0 + j; });
    const Vec4 supportA = a->start, supportB = a->end;
    BeamChain chain;
    // The first argument is the selected beam, here b, yet the parts follow the beams' places
    // along the axis, so b becomes parts[1]. Its offset is the 200 samples of a before it.
    BeamChainFrom(b, {a, b}, {&supportA, &supportB}, &chain);
    ASSERT_EQ(chain.parts.size(), 2u);
    EXPECT_EQ(chain.length, 400);
    EXPECT_FALSE(chain.parts[0].selected);
    EXPECT_TRUE(chain.parts[1].selected);
    EXPECT_EQ(chain.parts[1].offset, 200);
    EXPECT_EQ(chain.parts[0].shear[10], 10.0);
    EXPECT_EQ(chain.parts[0].deflection[10], -10.0);  // plotted downward
    // Sample 0 of this part is b's last one, 1000 + 200 = 1200, with its sign changed. The moment
    // is reversed too but keeps its sign, and rotation[200] is b's first sample, 1000, turned to
    // -1000.
    EXPECT_EQ(chain.parts[1].shear[0], -1200.0);      // reversed and turned
    EXPECT_EQ(chain.parts[1].moment[0], 1200.0);
    EXPECT_EQ(chain.parts[1].rotation[200], -1000.0);
    // The largest shear magnitude in the chain is 1200, which rounds up to 2000 in units of 1000.
    EXPECT_EQ(chain.shear.extent, 2000.0);

    // With 30-pixel margins, 460 pixels leave 400 for 400 samples, one pixel each. The axis lies
    // at 300 / 2 = 150, with 120 pixels to either edge. One transform serves two curves: y carries
    // shear and z carries moment.
    const BeamDiagramMapping m = BeamDiagramMappingOf(chain, 460, 300);
    Vec4 p = Vec4Make(0, 0, 0);
    Vec4Transform(&p, &m.force);
    EXPECT_NEAR(p.x, 30, 1e-9);
    EXPECT_NEAR(p.y, 150, 1e-9);
    EXPECT_NEAR(p.z, 150, 1e-9);
    p = Vec4Make(400, chain.shear.extent, chain.moment.extent);
    Vec4Transform(&p, &m.force);
    EXPECT_NEAR(p.x, 430, 1e-9);
    EXPECT_NEAR(p.y, 30, 1e-9);   // positive shear up to the top edge
    EXPECT_NEAR(p.z, 270, 1e-9);  // positive moment down to the bottom edge
    Vec4 back = Vec4Make(230, 150, 150);
    Vec4Transform(&back, &m.forceInverse);
    EXPECT_NEAR(back.x, 200, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    // An empty chain still maps finitely.
    const BeamDiagramMapping empty = BeamDiagramMappingOf(BeamChain{}, 460, 300);
    EXPECT_TRUE(std::isfinite(empty.sx));
    // Neither beam was handed to BeamLink, so the test destroys both itself.
    BeamDestroy(&a);
    BeamDestroy(&b);
}

TEST(StressPage, SaysWhatItNeedsWithoutASelectedBeamAndReadoutOverADrawnBeam)
{
    PhysicsPageFrame f(VIEW_STRESS, 2, wxSize(600, 400));
    wxBitmap bitmap(600, 400);
    const ViewTransform before = g_document->transforms[BEAM_FORCE_TRANSFORM];
    {
        // The inner block ends the device context's life, which releases the bitmap before
        // ConvertToImage reads it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawBeamDiagrams(dc);
    }
    // Painting without a selected beam must leave the document's stored force transform as it was.
    EXPECT_EQ(std::memcmp(&before, &g_document->transforms[BEAM_FORCE_TRANSFORM], sizeof before), 0);
    const wxImage blank = bitmap.ConvertToImage();
    EXPECT_EQ(blank.GetRed(30, 45), 255);  // no frame
    // Not a blank sheet: under the title, the selection the page needs.
    std::string note;
    const std::vector<ChartText>& said = LastChartTexts(CHART_TEXTS_STRESS).texts;
    // Text 0 is the title. The note may be wrapped over several lines, so these are joined with
    // single blanks before they are compared with the whole message.
    for (size_t i = 1; i < said.size(); i++) note += (note.empty() ? "" : " ") + said[i].text;
    EXPECT_EQ(note, TextToUtf8(MessageText(1273)));

    BeamRecord* beam = BeamCopy(g_document->beamTemplate);
    const Vec4 p = Vec4Make(0, 0, 0), q = Vec4Make(4, 0, 0);
    BeamSetEnds(beam, &p, &q);
    BeamLink(beam);
    beam->selected = 1;
    {
        wxMemoryDC dc(bitmap);
        dc.Clear();
        DrawBeamDiagrams(dc);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    EXPECT_LT(drawn.GetRed(30, 45), 100);  // the frame's left edge
    EXPECT_EQ(drawn.GetSize(), wxSize(600, 400));

    wxWindow* page = f.host->GetPage(3400);
    // Pending layout has to finish first, because the pointer position below is computed from the
    // page's client size.
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxSize size = page->GetClientSize();
    wxMouseEvent move(wxEVT_MOTION);
    // The plot runs from x = 30 to size.x - 30, so its middle is half of the 4 m beam, read out as
    // 2.00 m.
    move.SetPosition(wxPoint(30 + (size.x - 60) / 2, size.y / 2));  // the middle of the beam, on the axis
    page->GetEventHandler()->ProcessEvent(move);
    const wxString tip = page->GetToolTip() ? page->GetToolTip()->GetTip() : wxString();
    EXPECT_NE(tip.Find("Length: 2.00 (m)"), wxNOT_FOUND) << tip;
    EXPECT_NE(tip.Find("Shear force: 0.00e+00 (N)"), wxNOT_FOUND) << tip;
    // One pixel left of the frame's edge at x = 30 is already outside the plot, and the tooltip
    // has to go.
    move.SetPosition(wxPoint(29, 100));
    page->GetEventHandler()->ProcessEvent(move);
    EXPECT_EQ(page->GetToolTip(), nullptr);
}

TEST(ScreenshotStressPage, EnglishAndArabic)
{
    for (int language : {2, 1}) {
        PhysicsPageFrame f(VIEW_STRESS, language, wxSize(900, 600));
        SelectThreeBeams();
        f.host->GetPage(3400)->Refresh();
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(f.frame, language == 1 ? "physics_stress_arabic" : "physics_stress_english").empty());
    }
}

// Each legend swatch is drawn in the colour of its own curve: the swatch's pixel colour is
// found along the plot too, far more often than the swatch alone would give.
TEST(BeamDiagrams, LegendSwatchesTakeTheirCurvesColours)
{
    for (int language : {2, 1}) {
        PhysicsPageFrame f(VIEW_STRESS, language, wxSize(900, 600));
        const Vec4 points[] = {Vec4Make(0, 0, 0), Vec4Make(4, 0, 0), Vec4Make(9, 0, 0)};
        for (int k = 0; k < 2; k++) {
            BeamRecord* beam = BeamCopy(g_document->beamTemplate);
            BeamSetEnds(beam, &points[k], &points[k + 1]);
            BeamLink(beam);
            BeamJoinEnds(beam);
            // The two beams meet at x = 4, and only the first is selected, so the chain is drawn
            // around a single selected beam.
            beam->selected = k == 0 ? 1 : 0;
        }
        wxBitmap bitmap(900, 600, 24);
        BeamTextInput in;
        in.width = 900, in.height = 600;
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // This must be the same font as the one measured with below: the legend rows are found
            // from text extents, and another font would move the sampled pixels off the swatches.
            dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
            DrawBeamDiagrams(dc);
        }
        const int32_t kLegendMessages[4] = {813, 748, 805, 668};
        wxMemoryDC measuring(bitmap);
        measuring.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        const TextMeasurer measure = ContextMeasurer(measuring);
        for (int k = 0; k < 4; k++) in.legend[k] = std::string(MessageText(kLegendMessages[k]).utf8_str().data());
        int rows[4];
        for (int k = 0; k < 4; k++) rows[k] = BeamLegendTop(in, measure, k);
        measuring.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        const unsigned char expected[4][3] = {{127, 63, 0}, {204, 0, 0}, {76, 153, 0}, {0, 102, 204}};
        for (int k = 0; k < 4; k++) {
            const int row = rows[k];
            // The Arabic layout is mirrored, so the swatch is sampled at 900 - 105 = 795 instead
            // of 105.
            const int x = language == 1 ? 900 - 105 : 105;
            EXPECT_EQ(image.GetRed(x, row + 5), expected[k][0]) << k;
            EXPECT_EQ(image.GetGreen(x, row + 5), expected[k][1]) << k;
            EXPECT_EQ(image.GetBlue(x, row + 5), expected[k][2]) << k;
            // Only exact matches of all three channels count, within the 30-pixel margins; blended
            // edge pixels are passed over.
            int same = 0;
            for (int py = 30; py < 570; py++)
                for (int px = 30; px < 870; px++)
                    if (image.GetRed(px, py) == expected[k][0] && image.GetGreen(px, py) == expected[k][1] &&
                        image.GetBlue(px, py) == expected[k][2])
                        same++;
            EXPECT_GT(same, 200) << k;  // the curve, not only its swatch
        }
        EXPECT_GT(rows[0], 300);  // in the lower half, under the axis
    }
}
