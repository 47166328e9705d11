/*
 * Draws the psychrometric chart for the site's altitude and monthly climate, with the bioclimatic
 * zones, the months' lines and the building recommendations. The air pressure is computed once and
 * feeds the humidity formulas. Lines go straight to the context, while texts are collected in one
 * input structure with their anchor positions. Only when that is complete does PsychroChartTexts
 * lay everything out, after which the month swatches and the texts are drawn. The zones must be
 * computed before the climate is classified, because the classification uses their hottest month.
 */
#include "pages/physics/psychrometric_chart.h"

#include <cmath>

#include <wx/dc.h>
#include <wx/filename.h>

#include "geometry/solar.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/physics/chart_layouts.h"
#include "pages/physics/psychrometrics.h"
#include "widgets/chart_drawing.h"
#include "widgets/drawing.h"
#include "widgets/texts.h"

namespace {

// Row k stands for k - 10 °C, so row 0 is -10 and row 65 is 55. BioclimaticZonesLayout expects a
// saturation array of exactly this length and order.
constexpr int ROWS = 66;  // whole degrees from -10 to 55 °C

bool Arabic() { return g_language == 1; }

// One family of curves: `column(c, t)` gives X at T for curve c (1..11 or 2..11). The
// curves are drawn; their labels are laid out with the chart's other texts.
template <typename Column, typename Label>
void DrawFamily(wxDC& dc, const PsychroMapping& m, int family, int first, Column column, Label label,
                std::vector<PsychroTextInput::Curve>* curves)
{
    // Each curve is sampled once per degree and drawn as segments joining neighbouring samples.
    // The unrounded points are kept for placing the labels. Samples may lie far outside the frame,
    // so the caller must have set the clip.
    for (int c = first; c <= 11; c++) {
        PsychroTextInput::Curve curve{family, label(c).utf8_str().data(), {}};
        for (int k = 0; k < ROWS; k++) {
            const Vec4 p = PsychroImage(&m, k - 10, column(c, k - 10.0));
            curve.points.emplace_back(p.x, p.y);
            if (k > 0) {
                const auto& a = curve.points[k - 1];
                dc.DrawLine(Trunc(a.first), Trunc(a.second), Trunc(p.x), Trunc(p.y));
            }
        }
        curves->push_back(curve);
    }
}

}  // namespace

void DrawPsychrometricChart(wxDC& dc)
{
    // In mmHg, 760 at altitude 0; the formulas in psychrometrics.cpp expect this unit.
    const double p = PsychroPressure(g_siteAltitude);
    ChartStateKeeper keep(dc);
    dc.SetPen(*wxBLACK_PEN);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);

    PsychroTextInput texts;
    texts.width = w, texts.height = h, texts.arabic = Arabic();
    wxString title = MessageText(637) + " [";
    // GetName drops the folder and the extension; without a document the brackets stay empty.
    if (g_document) title += wxFileName(wxString(DocumentPath(g_document))).GetName();
    texts.title = TextToUtf8(title + "]" + (Arabic() ? wxString::FromUTF8("\xDB\x94") : wxString()));

    PsychroMapping m;
    PsychroMappingMake(&m, w, h);
    StoreChartTransform(PSYCHROMETRIC_TRANSFORM, m.view, m.inverse);
    const PsychroFrame f = PsychroFrameOf(&m);
    DrawChartFrame(dc, f.left, f.top, f.right, f.bottom);
    texts.frame = {f.left, f.top, f.right, f.bottom};

    if (g_language >= 1 && g_language <= 4) {
        texts.temperatureCaption = TextToUtf8(MessageText(629) + MessageText(593));
        texts.captionShift = g_language <= 2 ? 25 : 35;
    }
    texts.humidityCaption = TextToUtf8(MessageText(623) + MessageText(594));
    texts.dewCaption = TextToUtf8(MessageText(674) + MessageText(593));

    const wxPen gridPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT);
    // The frame already draws -10 and 55. Multiples of 5 get a grid line and a number, the other
    // degrees a short tick below the frame; the remainder test also holds for negative i, as -5 %
    // 5 is 0 and -7 % 5 is -2.
    for (int i = -9; i <= 54; i++) {
        const int x = PsychroPixel(&m, i, 0).x;
        if (i % 5) {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(x, f.bottom, x, f.bottom + 5);
            continue;
        }
        dc.SetPen(gridPen);
        dc.DrawLine(x, f.bottom, x, f.top);
        texts.temperatureTicks.push_back({x, TextToUtf8(wxString::Format("%d", i))});
    }
    // The humidity scale stands on the right edge, so its ticks start at 55 °C and point outward.
    for (int j = 1; j <= 49; j++) {
        const PixelPoint q = PsychroPixel(&m, 55, j);
        if (j % 5) {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(q.x, q.y, q.x + 5, q.y);
            continue;
        }
        dc.SetPen(gridPen);
        dc.DrawLine(f.left, q.y, q.x + 2, q.y);
        texts.humidityTicks.push_back({q.y, TextToUtf8(wxString::Format("%d", j))});
    }

    // Needed because the curves run over the whole temperature range: at 760 mmHg saturated air at
    // 55 °C holds about 113 g/kg, far above the chart's top of 50.
    dc.SetClippingRegion(wxRect(f.left, f.top, f.right - f.left + 1, f.bottom - f.top + 1));
    const wxPen curvePen(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);
    dc.SetPen(curvePen);

    double saturation[ROWS];
    for (int k = 0; k < ROWS; k++) saturation[k] = PsychroHumidity(k - 10.0, 100.0, p);
    // Relative humidity from 10 % (c = 2) to 100 % (c = 11). Curve 1 would be 0 %, which coincides
    // with the bottom axis.
    DrawFamily(
        dc, m, 0, 2, [p](int c, double t) { return PsychroHumidity(t, 10.0 * (c - 1), p); },
        [](int c) { return wxString::Format("%d %%", 10 * (c - 1)); }, &texts.curves);

    // The bioclimatic zones, clipped like the curves.
    const ClimateView climate{g_climateMonthly};
    const BioclimaticZones zones = BioclimaticZonesCompute(climate, p);
    const ZoneDrawing layout = BioclimaticZonesLayout(&m, zones, saturation, p);
    dc.SetPen(wxPen(*wxBLACK, 3, wxPENSTYLE_SOLID));
    auto zoneLabel = [](int zone) { return zone ? wxString::Format("[%d]", zone) : wxString("[*]"); };
    // Without a transparent brush the comfort polygon would paint over the curves already drawn.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPoint corners[4];
    for (int i = 0; i < 4; i++) corners[i] = wxPoint(layout.comfort[i].x, layout.comfort[i].y);
    dc.DrawPolygon(4, corners, 0, 0, wxODDEVEN_RULE);
    dc.SetPen(wxPen(*wxBLACK, 3, wxPENSTYLE_DOT));
    for (const auto& line : layout.lines) dc.DrawLine(line.first.x, line.first.y, line.second.x, line.second.y);
    for (const auto& label : layout.labels) texts.zones.push_back({label.at.x, label.at.y, TextToUtf8(zoneLabel(label.zone))});

    // The zones left a thick dotted pen selected.
    dc.SetPen(curvePen);
    // Enthalpy from 0 to 150 in steps of 15.
    DrawFamily(
        dc, m, 1, 1, [](int c, double t) { return PsychroEnthalpyLine(15.0 * (c - 1), t); },
        [](int c) { return wxString::Format("%d", 15 * (c - 1)) + MessageText(599); }, &texts.curves);
    // The labelled volumes multiplied by 0.018, as PsychroVolumeLine takes them: 0.775 gives
    // 0.01395 and 1.025 gives 0.01845. The label formula below must stay in step with this table.
    static const double kVolume018[11] = {0.01395, 0.0144, 0.01485, 0.0153, 0.01575, 0.0162,
                                          0.01665, 0.0171, 0.01755, 0.018,  0.01845};
    DrawFamily(
        dc, m, 2, 1, [p](int c, double t) { return PsychroVolumeLine(kVolume018[c - 1], t, p); },
        [](int c) { return wxString::Format("%.3f", 0.775 + 0.025 * (c - 1)) + MessageText(607); }, &texts.curves);
    DrawFamily(
        dc, m, 3, 1, [p](int c, double t) { return PsychroWetBulbLine(5.0 * (c - 1), t, p); },
        [](int c) { return wxString::Format("%.3f", 5.0 * (c - 1)) + MessageText(593); }, &texts.curves);
    dc.DestroyClippingRegion();

    // The dew-point scale, left of the frame.
    dc.SetPen(*wxLIGHT_GREY_PEN);
    for (int td = -10; td <= 50; td += 5) {
        // The water content of saturated air at td, the same value as PsychroHumidity(td, 100, p).
        const double x = 620.69 / (p / PsychroSaturation(td) - 1.0);
        // Drops marks above the chart: at 760 mmHg 40 °C gives about 48 and stays, 45 °C gives
        // about 64 and goes. The negated test also drops a NaN.
        if (!(x <= 50.0)) continue;
        const int y = PsychroPixel(&m, 0.0, x).y;
        dc.DrawLine(f.left, y, f.right, y);
        texts.dewTicks.push_back({y, TextToUtf8(wxString::Format("%d", td))});
    }

    for (int i = 0; i <= 9; i++) {
        texts.zoneLabels[i] = TextToUtf8(zoneLabel(i));
        texts.zoneNames[i] = TextToUtf8(MessageText(896 + i));
    }
    // The months' lines, from the hot dry afternoon to the cool humid night.
    for (int month = 0; month < 12; month++) {
        dc.SetPen(wxPen(PaletteColour(g_monthColours[month]), 3, wxPENSTYLE_SOLID));
        // Climate rows 0 and 1 are the month's low and high temperature. Row 2 is the humidity
        // that goes with the high, row 3 the one that goes with the low.
        const double low = climate.at(0, month), high = climate.at(1, month);
        const PixelPoint a = PsychroPixel(&m, high, PsychroHumidity(high, climate.at(2, month), p));
        const PixelPoint z = PsychroPixel(&m, low, PsychroHumidity(low, climate.at(3, month), p));
        dc.DrawLine(a.x, a.y, z.x, z.y);
        texts.months[month] = TextToUtf8(MessageText(473 + month));
    }

    // The building recommendations, one column under their headings.
    const ClimateClassification classes = ClimateClassify(climate, zones.hottestMax, zones.hottestMin);
    for (const RecommendationLine& line : RecommendationLines(classes))
        texts.recommendations.push_back({TextToUtf8(MessageText(line.message)), line.heading != 0});

    // Every text must have been collected by now; widths are measured on this same context.
    const PsychroTexts laid = PsychroChartTexts(texts, ContextMeasurer(dc));
    for (int month = 0; month < 12; month++) {
        dc.SetPen(wxPen(PaletteColour(g_monthColours[month]), 3, wxPENSTYLE_SOLID));
        const int x = laid.monthSwatchX[month], y = laid.monthSwatchY[month];
        if (x == PSYCHRO_NO_SWATCH) continue;
        // The swatch falls to the right when it stands on the left, and rises to the right
        // otherwise.
        if (laid.swatchLeft) dc.DrawLine(x, y, x + 10, y + 10);
        else dc.DrawLine(x + 10, y, x, y + 10);
    }
    DrawChartTexts(dc, CHART_TEXTS_PSYCHROMETRIC, laid.texts,
                   [](int32_t colour) { return colour == TEXT_LIGHT_GREY ? *wxLIGHT_GREY : *wxBLACK; });
}
