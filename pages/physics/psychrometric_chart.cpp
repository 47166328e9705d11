#include "pages/physics/psychrometric_chart.h"

#include <cmath>

#include <wx/dc.h>
#include <wx/filename.h>

#include "geometry/solar.h"
#include "mainwindow/texts.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/settings.h"
#include "pages/physics/chart_drawing.h"
#include "pages/physics/psychrometrics.h"

namespace {

constexpr int ROWS = 66;  // whole degrees from -10 to 55 °C

bool Arabic() { return g_language == 1; }

int Trunc(double v) { return static_cast<int>(v); }

// One family of curves: `column(c, t)` gives X at T for curve c (1..11 or 2..11), and
// `place` decides where a curve's label goes from the segment P1-P2.
template <typename Column, typename Label, typename Place>
void DrawFamily(wxDC& dc, const PsychroMapping& m, int first, Column column, Label label, Place place)
{
    for (int c = first; c <= 11; c++) {
        bool labelled = false;
        const wxString text = label(c);
        for (int k = 1; k < ROWS; k++) {
            const Vec4 p1 = PsychroImage(&m, k - 11, column(c, k - 11.0));
            const Vec4 p2 = PsychroImage(&m, k - 10, column(c, k - 10.0));
            dc.DrawLine(Trunc(p1.x), Trunc(p1.y), Trunc(p2.x), Trunc(p2.y));
            if (!labelled) labelled = place(text, p1, p2);
        }
    }
}

// The angle, in degrees, that makes a label run along the segment on screen.
double AlongAngle(const Vec4& p1, const Vec4& p2) { return -RadToDeg(std::atan2(p2.y - p1.y, p2.x - p1.x)); }

// The meeting point of the segment's line with the frame's top edge.
Vec4 OnTopEdge(const Vec4& p1, const Vec4& p2, int top)
{
    if (p2.y == p1.y) return p1;
    const double t = (top - p1.y) / (p2.y - p1.y);
    return Vec4Make(p1.x + t * (p2.x - p1.x), top, 0.0);
}

}  // namespace

void DrawPsychrometricChart(wxDC& dc)
{
    const double p = PsychroPressure(g_siteAltitude);
    ChartStateKeeper keep(dc);
    dc.SetPen(*wxBLACK_PEN);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    wxCoord tw = 0, th = 0;

    wxString title = MessageText(637) + " [";
    if (g_document) title += wxFileName(wxString(DocumentPath(g_document))).GetName();
    DrawChartTitle(dc, title + "]", true);

    PsychroMapping m;
    PsychroMappingMake(&m, w, h);
    StoreChartTransform(PSYCHROMETRIC_TRANSFORM, m.view, m.inverse);
    const PsychroFrame f = PsychroFrameOf(&m);
    DrawChartFrame(dc, f.left, f.top, f.right, f.bottom);

    dc.SetTextForeground(*wxBLACK);
    DrawAxisCaption(dc, MessageText(629) + MessageText(593), f.right, f.bottom);
    dc.DrawRotatedText(MessageText(623) + MessageText(594), f.right + 30, f.top, -90);
    dc.DrawRotatedText(MessageText(674) + MessageText(593), f.left - 15, f.top, -90);

    const wxPen gridPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT);
    for (int i = -9; i <= 54; i++) {
        const int x = PsychroPixel(&m, i, 0).x;
        if (i % 5) {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(x, f.bottom, x, f.bottom + 5);
            continue;
        }
        dc.SetPen(gridPen);
        dc.DrawLine(x, f.bottom, x, f.top);
        const wxString label = wxString::Format("%d", i);
        dc.GetTextExtent(label, &tw, &th);
        dc.DrawText(label, x - tw / 2, f.bottom);
    }
    for (int j = 1; j <= 49; j++) {
        const PixelPoint q = PsychroPixel(&m, 55, j);
        if (j % 5) {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(q.x, q.y, q.x + 5, q.y);
            continue;
        }
        dc.SetPen(gridPen);
        dc.DrawLine(f.left, q.y, q.x + 2, q.y);
        const wxString label = wxString::Format("%d", j);
        dc.GetTextExtent(label, &tw, &th);
        dc.DrawText(label, q.x + 2, q.y - th / 2);
    }

    dc.SetClippingRegion(wxRect(f.left, f.top, f.right - f.left + 1, f.bottom - f.top + 1));
    const wxPen curvePen(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);
    dc.SetPen(curvePen);
    dc.SetTextForeground(*wxLIGHT_GREY);

    double saturation[ROWS];
    for (int k = 0; k < ROWS; k++) saturation[k] = PsychroHumidity(k - 10.0, 100.0, p);
    DrawFamily(
        dc, m, 2, [p](int c, double t) { return PsychroHumidity(t, 10.0 * (c - 1), p); },
        [](int c) { return wxString::Format("%d %%", 10 * (c - 1)); },
        [&](const wxString& text, const Vec4& p1, const Vec4& p2) {
            dc.GetTextExtent(text, &tw, &th);
            if (Trunc(p1.y) >= f.top && Trunc(p2.y) <= f.top) {
                dc.DrawText(text, Trunc(p1.x) - tw, f.top);
                return true;
            }
            if (Trunc(p2.x) == f.right) {
                dc.DrawText(text, Trunc(p2.x) - tw, Trunc(p2.y) - th / 2);
                return true;
            }
            return false;
        });

    // The bioclimatic zones, clipped like the curves.
    const ClimateView climate{g_climateMonthly};
    const BioclimaticZones zones = BioclimaticZonesCompute(climate, p);
    const ZoneDrawing layout = BioclimaticZonesLayout(&m, zones, saturation, p);
    dc.SetPen(wxPen(*wxBLACK, 3, wxPENSTYLE_SOLID));
    dc.SetTextForeground(*wxBLACK);
    auto zoneLabel = [](int zone) { return zone ? wxString::Format("[%d]", zone) : wxString("[*]"); };
    dc.DrawText(zoneLabel(0), layout.labels[0].at.x, layout.labels[0].at.y);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPoint corners[4];
    for (int i = 0; i < 4; i++) corners[i] = wxPoint(layout.comfort[i].x, layout.comfort[i].y);
    dc.DrawPolygon(4, corners, 0, 0, wxODDEVEN_RULE);
    dc.SetPen(wxPen(*wxBLACK, 3, wxPENSTYLE_DOT));
    for (const auto& line : layout.lines) dc.DrawLine(line.first.x, line.first.y, line.second.x, line.second.y);
    for (size_t i = 1; i < layout.labels.size(); i++)
        dc.DrawText(zoneLabel(layout.labels[i].zone), layout.labels[i].at.x, layout.labels[i].at.y);

    dc.SetPen(curvePen);
    dc.SetTextForeground(*wxLIGHT_GREY);
    // The line families share their label placement: at the left edge, or where the line
    // enters through the top edge.
    auto placeAlong = [&](int leftDx, int leftDy, int topDx, int topDy, bool atMeeting) {
        return [&, leftDx, leftDy, topDx, topDy, atMeeting](const wxString& text, const Vec4& p1, const Vec4& p2) {
            const double angle = AlongAngle(p1, p2);
            if (Trunc(p1.x) == f.left && Trunc(p1.y) >= f.top) {
                dc.DrawRotatedText(text, Trunc(p1.x) + leftDx, Trunc(p1.y) + leftDy, angle);
                return true;
            }
            if (Trunc(p1.y) <= f.top && f.top <= Trunc(p2.y)) {
                if (atMeeting) {
                    const Vec4 i = OnTopEdge(p1, p2, f.top);
                    dc.DrawRotatedText(text, Trunc(i.x) + topDx, Trunc(i.y) + topDy, angle);
                } else {
                    dc.DrawRotatedText(text, Trunc(p2.x) + topDx, f.top + topDy, angle);
                }
                return true;
            }
            return false;
        };
    };
    DrawFamily(
        dc, m, 1, [](int c, double t) { return PsychroEnthalpyLine(15.0 * (c - 1), t); },
        [](int c) { return wxString::Format("%d", 15 * (c - 1)) + MessageText(599); }, placeAlong(5, 5, 5, 5, false));
    static const double kVolume018[11] = {0.01395, 0.0144, 0.01485, 0.0153, 0.01575, 0.0162,
                                          0.01665, 0.0171, 0.01755, 0.018,  0.01845};
    DrawFamily(
        dc, m, 1, [p](int c, double t) { return PsychroVolumeLine(kVolume018[c - 1], t, p); },
        [](int c) { return wxString::Format("%.3f", 0.775 + 0.025 * (c - 1)) + MessageText(607); },
        placeAlong(15, -5, 20, 0, true));
    DrawFamily(
        dc, m, 1, [p](int c, double t) { return PsychroWetBulbLine(5.0 * (c - 1), t, p); },
        [](int c) { return wxString::Format("%.3f", 5.0 * (c - 1)) + MessageText(593); },
        placeAlong(5, 5, 5, 5, true));
    dc.DestroyClippingRegion();

    // The dew-point scale, left of the frame.
    dc.SetPen(*wxLIGHT_GREY_PEN);
    dc.SetTextForeground(*wxBLACK);
    for (int td = -10; td <= 50; td += 5) {
        const double x = 620.69 / (p / PsychroSaturation(td) - 1.0);
        if (!(x <= 50.0)) continue;
        const int y = PsychroPixel(&m, 0.0, x).y;
        dc.DrawLine(f.left, y, f.right, y);
        const wxString label = wxString::Format("%d", td);
        dc.GetTextExtent(label, &tw, &th);
        dc.DrawText(label, f.left - tw - 2, y - th / 2);
    }

    // The zones' legend.
    for (int i = 0; i <= 9; i++) {
        const int y = 60 + 20 * i;
        const wxString label = zoneLabel(i), name = MessageText(896 + i);
        if (!Arabic()) {
            dc.DrawText(label, 95, y);
            dc.DrawText(name, 120, y);
        } else {
            dc.GetTextExtent(label, &tw, &th);
            dc.DrawText(label, w - 95 - tw, y);
            wxCoord nw = 0;
            dc.GetTextExtent(name, &nw, &th);
            dc.DrawText(name, w - 95 - nw - 25, y);
        }
    }

    // The months' lines, from the hot dry afternoon to the cool humid night.
    for (int month = 0; month < 12; month++) {
        dc.SetPen(wxPen(PaletteColour(g_monthColours[month]), 3, wxPENSTYLE_SOLID));
        const double low = climate.at(0, month), high = climate.at(1, month);
        const PixelPoint a = PsychroPixel(&m, high, PsychroHumidity(high, climate.at(2, month), p));
        const PixelPoint z = PsychroPixel(&m, low, PsychroHumidity(low, climate.at(3, month), p));
        dc.DrawLine(a.x, a.y, z.x, z.y);
        const int y = 280 + 20 * month;
        const wxString name = MessageText(473 + month);
        if (!Arabic()) {
            dc.DrawLine(100, y, 110, y + 10);
            dc.DrawText(name, 120, y);
        } else {
            dc.DrawLine(w - 100, y, w - 110, y + 10);
            dc.GetTextExtent(name, &tw, &th);
            dc.DrawText(name, w - 100 - tw - 20, y);
        }
    }

    // The building recommendations, one column under their headings.
    const ClimateClassification classes = ClimateClassify(climate, zones.hottestMax, zones.hottestMin);
    const int x0 = Arabic() ? 350 : 500;
    int y = 60;
    for (const RecommendationLine& line : RecommendationLines(classes)) {
        const wxString text = line.heading ? "[" + MessageText(line.message) + "]" : MessageText(line.message);
        const int indent = line.heading ? 0 : 20;
        dc.GetTextExtent(text, &tw, &th);
        dc.DrawText(text, Arabic() ? w - x0 - tw - indent : x0 + indent, y);
        y += 20;
    }
}
