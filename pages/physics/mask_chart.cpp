/*
 * Draws which directions of the sky the document's solids hide from the observation point, with
 * the sun's path for each month on top, as a rectangular or a polar chart. RenderMask draws the
 * chart into a bitmap and then tints it for the selected opening; the page keeps the result and
 * painting merely copies it. While a chart is drawn, its texts and the boxes already taken gather
 * in a MaskTextInput, and they are laid out last so that they can avoid each other. g_maskPolar
 * picks the projection for drawing, tinting and the pointer read-out alike.
 */
#include "pages/physics/mask_chart.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/palette.h"
#include "model/wall.h"
#include "pages/physics/chart_layouts.h"
#include "pages/physics/sky_mask.h"
#include "widgets/chart_drawing.h"
#include "widgets/pointer_moves.h"
#include "widgets/texts.h"

// Shared by the whole program, not kept per page. A change shows up after the next DrawMask, yet
// OnMouse reads it at once, so set it and redraw together.
bool g_maskPolar = false;

wxBEGIN_EVENT_TABLE(qoMaskPage, wxPanel)
    EVT_PAINT(qoMaskPage::OnPaint)
    EVT_SIZE(qoMaskPage::OnSize)
wxEND_EVENT_TABLE()

namespace {

const wxColour kMaskGrey(175, 175, 175);
const wxColour kTurquoise(64, 224, 208);

wxPen MonthPen(int m) { return wxPen(PaletteColour(g_monthColours[m]), 2, wxPENSTYLE_SOLID); }

// m counts from 0, so without a message of its own January reads "21/1".
wxString MonthCaption(int m)
{
    const int32_t message = MonthCaptionMessage(m);
    return message ? MessageText(message) : wxString::Format("21/%d", m + 1);
}

// The hour number beside a sun sample: on the whole hours 9, 12 and 15 only.
wxString HourLabelText(int hour, int minute)
{
    return minute == 0 && (hour == 9 || hour == 12 || hour == 15) ? wxString::Format("%d", hour) : wxString();
}

wxString MonthLegendText(int m) { return wxString::FromUTF8("\xDB\x94" "21 ") + MessageText(473 + m); }

// What the texts of both charts share: the title and the caption's language rule.
MaskTextInput MaskTextsStart(int w, int h, bool polar, const ChartMapping& m)
{
    MaskTextInput in;
    in.width = w, in.height = h, in.polar = polar, in.arabic = g_language == 1;
    const PixelPoint p0 = ChartPixel(&m, 0, 0), p2 = ChartPixel(&m, 360, 90);
    // Left, top, right, bottom. Elevation 90 lies at the top of the chart, so the top edge comes
    // from p2 and the bottom edge from p0.
    in.chart = {p0.x, p2.y, p2.x, p0.y};
    return in;
}

// A sun sample with its hour number, which the other texts then keep clear of.
void DrawSample(wxDC& dc, int x, int y, int hour, int minute, MaskTextInput* texts)
{
    DrawSunDot(dc, x, y, minute);
    DrawHourLabel(dc, x, y, hour, minute);
    const wxString label = HourLabelText(hour, minute);
    if (label.empty()) return;
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(label, &tw, &th);
    // The offsets repeat those of DrawHourLabel; if the label moves there, this box has to move
    // with it or other texts will overlap the number.
    texts->drawn.push_back({x + 5, y, x + 5 + tw, y + th});
}

// The mask's pixels in a box of a w x h grid of hidden directions.
std::function<long(const TextRect&)> HiddenPixels(const std::vector<unsigned char>& grid, int w, int h)
{
    // The grid is captured by reference: it must outlive the returned function, and pixels marked
    // later are counted too. Right and bottom edges are exclusive, and the parts of a box outside
    // the grid are cut off.
    return [&grid, w, h](const TextRect& box) {
        long n = 0;
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, h); y++)
            for (int x = std::max(box.left, 0); x < std::min(box.right, w); x++) n += grid[static_cast<size_t>(y) * w + x];
        return n;
    };
}

// The legend row of month m at its own place, or beside it where that place would hide
// part of the mask; the other texts then keep clear of it.
void DrawLegendRow(wxDC& dc, int m, int w, int h, const TextRect& chart,
                   const std::function<long(const TextRect&)>& hidden, MaskTextInput* texts)
{
    const wxString text = MonthLegendText(m);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(text, &tw, &th);
    const bool arabic = g_language == 1;
    // January's row starts at h - 300 and December's at h - 80. The row is at least 10 high
    // because the sloping key line needs that much even beside a lower text.
    const int y = h - 300 + 20 * m, bottom = y + std::max(10, static_cast<int>(th));
    // The key line takes the first 10 pixels from x = 50 and the text starts at 70; in Arabic the
    // same layout is mirrored from the right edge. DrawMonthLegendRow uses the same numbers, so
    // change both together.
    const TextRect row = arabic ? TextRect{w - 50 - tw - 20, y, w - 50, bottom} : TextRect{50, y, 70 + tw, bottom};
    const int shift = MaskLegendRowShift(row, arabic, chart, hidden);
    DrawMonthLegendRow(dc, m, y, shift);
    // A positive shift moves the row away from its own side of the chart: to the right normally,
    // to the left in Arabic.
    const int dx = arabic ? -shift : shift;
    texts->drawn.push_back({row.left + dx, y, row.right + dx, y + std::max(th, 10)});
}

// Lays out and draws the gathered texts under the key CHART_TEXTS_MASK, the same key OnMouse uses
// to find the text under the pointer. Call it after the samples and legend rows have added their
// boxes to `drawn`.
void DrawMaskTexts(wxDC& dc, const MaskTextInput& in)
{
    DrawChartTexts(dc, CHART_TEXTS_MASK, MaskChartTexts(in, ContextMeasurer(dc)), [](int32_t) { return *wxBLACK; });
}

void DrawSunSymbol(wxDC& dc, int x, int y)
{
    dc.DrawEllipse(x - 5, y - 5, 10, 10);
    // Start and end offsets of each ray from the centre: they begin about at the circle's edge and
    // reach roughly twice as far.
    const int rays[8][4] = {{5, 0, 10, 0},   {4, 4, 8, 8},     {0, 5, 0, 10},  {-4, 4, -8, 8},
                            {-5, 0, -10, 0}, {-4, -4, -8, -8}, {0, -5, 0, -10}, {4, -4, 8, -8}};
    for (const auto& r : rays) dc.DrawLine(x + r[0], y + r[1], x + r[2], y + r[3]);
}

// The rays of the mask, one column of pixels at a time, with progress and Escape.
// `visit(x, y)` returns whether the pixel is hidden. False when Escape stopped it.
template <typename Visit>
bool CastMask(int x0, int x1, int y0, int y1, Visit visit)
{
    const int columns = x1 - x0;
    for (int x = x0; x < x1; x++) {
        for (int y = y0; y < y1; y++) visit(x, y);
        // Progress and the key are handled once per column, so a stop leaves whole columns drawn.
        // With no columns the loop never runs and the division is not reached.
        ShowProgress(static_cast<int32_t>(100.0 * (x - x0 + 1) / columns));
        if (IsKeyDown(1)) {
            ShowProgress(0);
            return false;
        }
    }
    ShowProgress(0);
    return true;
}

// The rectangular chart's mapping, stored in the document, and its frame; the pixel of
// (0, 0).
PixelPoint MaskRectFrame(wxDC& dc, ChartMapping* m, int w, int h)
{
    MaskRectMapping(m, w, h);
    // The polar chart calls this as well, so the transform stored is the rectangular one whichever
    // chart is drawn.
    StoreChartTransform(MASK_TRANSFORM, m->view, m->inverse);
    const PixelPoint p0 = ChartPixel(m, 0, 0), p2 = ChartPixel(m, 360, 90);
    DrawChartFrame(dc, p0.x, p2.y, p2.x, p0.y);
    return p0;
}

wxString Share(double value) { return wxString::Format(" %.*f", static_cast<int>(g_decimals), value) + "%"; }

// A picture ANDed with turquoise wherever `shapes` paints: the shapes are drawn black on
// white into a stencil of the picture's size.
template <typename Shapes>
void AndTurquoise(wxImage& image, Shapes shapes)
{
    // The block below ends the memory DC before the stencil is converted, because a bitmap should
    // not be read while a DC still has it selected.
    wxBitmap stencil(image.GetWidth(), image.GetHeight(), 24);
    {
        wxMemoryDC dc(stencil);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        shapes(dc);
    }
    const wxImage marks = stencil.ConvertToImage();
    unsigned char* out = image.GetData();
    const unsigned char* in = marks.GetData();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    const unsigned char t[3] = {kTurquoise.Red(), kTurquoise.Green(), kTurquoise.Blue()};
    // The stencil is black on white, so one channel tells whether a pixel is marked. ANDing keeps
    // the picture readable under the tint: the background 250, 250, 250 becomes 64, 224, 208,
    // while mask grey 175, 175, 175 becomes the darker 0, 160, 128.
    for (size_t i = 0; i < count; i++)
        if (in[3 * i] < 128)
            for (int c = 0; c < 3; c++) out[3 * i + c] &= t[c];
}

// An orientation of 0 is a valid angle, so callers have to test `found` and not the result. An
// opening without a wall counts as not found.
double OpeningOrientation(bool* found)
{
    const OpeningRecord* opening = MaskSelectedOpening();
    *found = opening && opening->wall;
    return *found ? WallOrientation(opening->wall) : 0.0;
}

}  // namespace

// Draws one row, a sloping key line and the month's text, with the pen the caller has set; the
// month's pen must therefore be selected first. In Arabic the row hangs from the right edge, with
// the text ending 20 pixels left of the key line's outer end.
void DrawMonthLegendRow(wxDC& dc, int m, int y, int shift)
{
    const wxString text = MonthLegendText(m);
    if (g_language != 1) {
        dc.DrawLine(50 + shift, y, 60 + shift, y + 10);
        dc.DrawText(text, 70 + shift, y);
        return;
    }
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(text, &tw, &th);
    dc.DrawLine(w - 50 - shift, y, w - 60 - shift, y + 10);
    dc.DrawText(text, w - 50 - tw - 20 - shift, y);
}

// Whole hours get a dot of radius 4, the samples between them one of radius 2, so the hours can be
// counted along a path.
void DrawSunDot(wxDC& dc, int x, int y, int minute)
{
    const int r = minute == 0 ? 4 : 2;
    dc.DrawEllipse(x - r, y - r, 2 * r, 2 * r);
}

void DrawHourLabel(wxDC& dc, int x, int y, int hour, int minute)
{
    const wxString label = HourLabelText(hour, minute);
    if (!label.empty()) dc.DrawText(label, x + 5, y);
}

// Draws the rectangular chart in an order that later steps depend on: the rays fill `grid`, the
// sun samples and legend rows look up hidden pixels in it, and the texts come last, once the
// occupied boxes are known. Returns false when Escape stopped the rays; the rest of the chart is
// still drawn, with shares based on the columns finished by then.
bool DrawMaskDiagram(wxDC& dc)
{
    ChartStateKeeper keep(dc);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    ChartMapping m;
    const PixelPoint p0 = MaskRectFrame(dc, &m, w, h);
    const PixelPoint p1 = ChartPixel(&m, 360, 0), p2 = ChartPixel(&m, 360, 90);
    const wxPen dotted(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT), solid(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);
    MaskTextInput texts = MaskTextsStart(w, h, false, m);
    if (g_language >= 1 && g_language <= 4) {
        texts.azimuthCaption = TextToUtf8(MessageText(636) + MessageText(592));
        texts.captionShift = g_language <= 2 ? 25 : 35;
    }
    // The vertical axis carries the elevation (0 on the horizon), so it says so.
    texts.elevationCaption = TextToUtf8(MessageText(630) + MessageText(592));

    for (int a = 15; a < 360; a += 15) {
        const PixelPoint p = ChartPixel(&m, a, 0);
        // Multiples of 45 take their names from messages 512 to 518, so 90 uses 513, while 105 is
        // printed as a number.
        const wxString label = a % 45 == 0 ? MessageText(511 + a / 45) : wxString::Format("%d", a);
        dc.SetPen(dotted);
        dc.DrawLine(p.x, p1.y, p.x, p2.y);
        // The compass names come first; a number that would cover one is left out.
        texts.azimuthLabels.push_back({p.x, p1.y, TextToUtf8(label), a % 90 == 0 ? 0 : (a % 45 == 0 ? 1 : 2)});
    }
    for (int e = 5; e < 90; e += 5) {
        const PixelPoint p = ChartPixel(&m, 360, e);
        dc.SetPen(e == 30 || e == 60 ? solid : dotted);
        dc.DrawLine(p0.x, p.y, p.x + 2, p.y);
        // The last value ranks the label as on the other axis, lowest first: 30 and 60 get 0, the
        // other tens 1, and odd fives such as 45 get 2.
        texts.elevationLabels.push_back(
            {p.x + 2, p.y, TextToUtf8(wxString::Format("%d", e)), e % 30 == 0 ? 0 : (e % 10 == 0 ? 1 : 2)});
    }

    // The extra pixel keeps the right and bottom frame lines inside the region. It limits rays,
    // samples and legend rows, and is lifted before the texts, which also stand outside the frame.
    dc.SetClippingRegion(wxRect(p0.x, p2.y, p2.x - p0.x + 1, p0.y - p2.y + 1));
    const Vec4 o = MaskObservationPoint();
    std::vector<unsigned char> grid(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0), 0);
    long hidden = 0;
    bool complete = true;
    SkyIndex* index = g_document ? SkyIndexBuild(g_document->solids) : nullptr;
    // The rays leave a margin of 30 pixels on each side, so a chart of 60 pixels or less in either
    // direction has nothing to cast. Without a document there is no index and the mask stays
    // empty.
    if (index && w > 60 && h > 60) {
        dc.SetPen(wxPen(kMaskGrey, 1, wxPENSTYLE_SOLID));
        complete = CastMask(30, w - 30, 30, h - 30, [&](int x, int y) {
            const Vec4 p = ChartPoint(&m, x, y);
            if (!SkyIsObstructed(index, o, SkyDirection(p.x, p.y))) return;
            dc.DrawPoint(x, y);
            // Marked together with the drawn point, so the counts below need not read pixels back
            // from the DC.
            grid[static_cast<size_t>(y) * w + x] = 1;
            hidden++;
        });
    }
    // The index is needed for the rays alone; from here on `grid` answers what is hidden.
    SkyIndexDestroy(&index);

    const double pressure = SolarPressureAtAltitude(g_siteAltitude);
    long samples = 0, hiddenSamples = 0;
    const auto hiddenIn = HiddenPixels(grid, w, h);
    for (int month = 0; month < 12; month++) {
        dc.SetPen(MonthPen(month));
        if (!g_document) {
            DrawLegendRow(dc, month, w, h, texts.chart, hiddenIn, &texts);
            continue;
        }
        const SpaData& noon = g_document->sunTable[month][12];
        for (const SunTime& t : SunSampleTimes(noon.sunrise, noon.sunset)) {
            SpaData sun;
            // A nonzero result means that no position could be computed, and the sample is
            // skipped.
            if (SunSample(month + 1, t.hour, t.minute, pressure, &sun)) continue;
            const PixelPoint s = ChartPixel(&m, sun.azimuth, 90.0 - sun.zenith);
            // Samples on or below the bottom margin are dropped and do not enter the share of
            // hidden samples.
            if (s.y >= h - 30) continue;
            DrawSample(dc, s.x, s.y, t.hour, t.minute, &texts);
            samples++;
            if (s.x >= 0 && s.x < w && s.y >= 0 && s.y < h && grid[static_cast<size_t>(s.y) * w + s.x]) hiddenSamples++;
        }
        // The first six months are captioned at the sunrise end of their path, the others at the
        // sunset end, which spreads the twelve captions over both sides. Entries 24 and 26 of the
        // sun table hold those two positions.
        const bool sunrise = month <= 5;
        const PixelPoint r = ChartPixel(&m, g_document->sunTable[month][sunrise ? 24 : 26].azimuth, 0);
        texts.captions.push_back({r.x, r.y, TextToUtf8(MonthCaption(month)), sunrise, 0});
        DrawLegendRow(dc, month, w, h, texts.chart, hiddenIn, &texts);
    }
    const PixelPoint sun = ChartPixel(&m, g_siteSun.azimuth, 90.0 - g_siteSun.zenith);
    DrawSunSymbol(dc, sun.x, sun.y);
    dc.DestroyClippingRegion();

    wxString title = MessageText(746);
    // The divisor is the number of rays of a full cast: at 660 x 360 pixels that is 600 * 300 =
    // 180000, so 45000 hidden pixels read as 25 per cent.
    if (w > 60 && h > 60) title += Share(100.0 * hidden / (static_cast<double>(w - 60) * (h - 60)));
    // The second share is the part of the sun samples that fall on hidden pixels; without samples
    // it is left out, which also avoids dividing by zero.
    if (samples) title += " |" + Share(100.0 * hiddenSamples / samples);
    texts.title = TextToUtf8(title);
    DrawMaskTexts(dc, texts);
    return complete;
}

// Tints the finished rectangular chart for the selected opening; without one the image stays as it
// is. It rebuilds the mapping from the image's size, so the image must have the size the chart was
// drawn at.
void ApplyMaskWindowOverlay(wxImage& image)
{
    bool found = false;
    const double orientation = OpeningOrientation(&found);
    if (!found) return;
    double a1 = 0.0, a2 = 0.0;
    MaskWindowAzimuths(orientation, &a1, &a2);
    ChartMapping m;
    MaskRectMapping(&m, image.GetWidth(), image.GetHeight());
    const PixelPoint q0 = ChartPixel(&m, 0, 90), q1 = ChartPixel(&m, 360, 60), q2 = ChartPixel(&m, a1, 0),
                     q3 = ChartPixel(&m, a2, 0), q4 = ChartPixel(&m, 360, 0);
    AndTurquoise(image, [&](wxDC& dc) {
        // The band from elevation 90 down to 60, across all azimuths.
        dc.DrawRectangle(q0.x, q0.y, q1.x - q0.x, q1.y - q0.y);
        // With a1 = 100 and a2 = 220 the tint covers 0 to 100 and 220 to 360. When the range
        // passes through 0, as with a1 = 310 and a2 = 70, the part left over is the single block
        // from 70 to 310.
        if (a2 > a1) {
            dc.DrawRectangle(q0.x, q0.y, q2.x - q0.x, q2.y - q0.y);
            dc.DrawRectangle(q3.x, q0.y, q4.x - q3.x, q4.y - q0.y);
        } else {
            dc.DrawRectangle(q3.x, q0.y, q2.x - q3.x, q2.y - q0.y);
        }
    });
}

// Draws the polar chart, with the zenith at the centre and the horizon on the circle of radius R.
// Returns false when Escape stopped the rays, as the rectangular chart does; when there is no room
// for a circle it draws the frame and texts and reports success.
bool DrawMaskDiagramPolar(wxDC& dc)
{
    ChartStateKeeper keep(dc);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    wxCoord tw = 0, th = 0;
    const wxPen frame(*wxBLACK, 2, wxPENSTYLE_SOLID);
    const wxPen dotted(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT), solid(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);
    dc.SetPen(frame);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    ChartMapping m;
    MaskRectFrame(dc, &m, w, h);
    MaskTextInput texts = MaskTextsStart(w, h, true, m);
    texts.title = TextToUtf8(MessageText(746));

    const PolarChart chart = PolarChartOf(w, h);
    const int cx = chart.cx, cy = chart.cy;
    const double R = chart.r;
    if (R <= 0.0) {
        DrawMaskTexts(dc, texts);
        return true;
    }
    const Vec4 o = MaskObservationPoint();
    bool complete = true;
    std::vector<unsigned char> grid(static_cast<size_t>(w) * h, 0);
    SkyIndex* index = g_document ? SkyIndexBuild(g_document->solids) : nullptr;
    if (index) {
        dc.SetPen(wxPen(kMaskGrey, 1, wxPENSTYLE_SOLID));
        const int r = static_cast<int>(R);
        complete = CastMask(cx - r, cx + r, cy - r, cy + r, [&](int x, int y) {
            // Screen y grows downwards, so it is flipped before the angle is taken.
            const double dx = x - cx, dy = -(y - cy);
            const double d = std::hypot(dx, dy);
            if (d > R) return;
            // Turns an angle counterclockwise from the right into an azimuth clockwise from the
            // top: a pixel straight to the right has atan2 = 0 and gets 90. Elevation falls evenly
            // with the distance, from 90 at the centre through 45 at R / 2 to 0 at the rim.
            const double azimuth = RadToDeg(WrapRadians(PI / 2 - std::atan2(dy, dx)));
            if (!SkyIsObstructed(index, o, SkyDirection(azimuth, (1.0 - d / R) * 90.0))) return;
            dc.DrawPoint(x, y);
            if (x >= 0 && x < w && y >= 0 && y < h) grid[static_cast<size_t>(y) * w + x] = 1;
        });
    }
    SkyIndexDestroy(&index);

    const int r5 = static_cast<int>(R + 5), r0 = static_cast<int>(R);
    dc.SetPen(frame);
    dc.DrawEllipse(cx - r5, cy - r5, 2 * r5, 2 * r5);
    dc.SetPen(solid);
    dc.DrawEllipse(cx - r0, cy - r0, 2 * r0, 2 * r0);
    // The pixel at an azimuth and a distance from the centre: 0 is up and 90 to the right,
    // matching the directions the rays were cast in.
    auto at = [&](double azimuth, double radius) {
        const double a = DegToRad(azimuth);
        return wxPoint(cx + static_cast<int>(radius * std::sin(a)), cy + static_cast<int>(-radius * std::cos(a)));
    };
    for (int a = 0; a < 360; a += 5) {
        dc.DrawLine(at(a, R), at(a, R + 5));
        if (a % 15) continue;
        dc.DrawLine(at(a, R + 5), at(a, R + 10));
        const wxString label = a % 45 == 0 ? MessageText(511 + a / 45) : wxString::Format("%d", a) + wxString::FromUTF8("\xC2\xB0");
        dc.GetTextExtent(label, &tw, &th);
        const wxPoint p = at(a, R + 15);
        // Labels grow away from the circle: centred above and below it, starting at the tick on
        // the right half, ending at it on the left half.
        const int x = (a == 0 || a == 180) ? p.x - tw / 2 : (a < 180 ? p.x : p.x - tw);
        texts.azimuthLabels.push_back({x, p.y - th / 2, TextToUtf8(label), a % 90 == 0 ? 0 : (a % 45 == 0 ? 1 : 2)});
    }
    dc.DrawLine(cx, cy, cx, cy + r0);
    for (int j = 5; j < 90; j += 5) {
        // j is the distance from the zenith, so the radius is j / 90 of R and the label is 90 - j:
        // the ring for j = 30 lies at R / 3 and reads 60.
        const int r = static_cast<int>(j * (R / 9) / 10);
        dc.SetPen(j == 30 || j == 60 ? solid : dotted);
        dc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
        const wxString label = wxString::Format("%d", 90 - j) + wxString::FromUTF8("\xC2\xB0");
        texts.elevationLabels.push_back({cx + 10, cy + r, TextToUtf8(label), j % 30 == 0 ? 0 : (j % 10 == 0 ? 1 : 2)});
    }

    const double pressure = SolarPressureAtAltitude(g_siteAltitude);
    const auto hiddenIn = HiddenPixels(grid, w, h);
    for (int month = 0; month < 12; month++) {
        const std::string caption = TextToUtf8(MonthCaption(month));
        dc.SetPen(MonthPen(month));
        if (g_document) {
            const SpaData& rise = g_document->sunTable[month][24];
            const PixelPoint sr = PolarPixel(chart, rise.azimuth, rise.zenith);
            dc.DrawEllipse(sr.x - 2, sr.y - 2, 4, 4);
            if (month <= 5) texts.captions.push_back({sr.x, sr.y, caption, true, 0});
            const SpaData& noon = g_document->sunTable[month][12];
            for (const SunTime& t : SunSampleTimes(noon.sunrise, noon.sunset)) {
                SpaData sun;
                if (SunSample(month + 1, t.hour, t.minute, pressure, &sun)) continue;
                const PixelPoint s = PolarPixel(chart, sun.azimuth, sun.zenith);
                // Samples on the rim or beyond it are at or below the horizon and are not drawn.
                if (std::hypot(s.x - cx, s.y - cy) >= R) continue;
                DrawSample(dc, s.x, s.y, t.hour, t.minute, &texts);
            }
            const SpaData& set = g_document->sunTable[month][26];
            const PixelPoint ss = PolarPixel(chart, set.azimuth, set.zenith);
            dc.DrawEllipse(ss.x - 2, ss.y - 2, 4, 4);
            if (month >= 6) texts.captions.push_back({ss.x, ss.y, caption, false, 0});
        }
        DrawLegendRow(dc, month, w, h, texts.chart, hiddenIn, &texts);
    }
    // SunSample takes no day or second, so they are filled in from the site's sun and the position
    // is computed again. If either call fails, no sun symbol is drawn.
    SpaData now;
    if (!SunSample(g_siteSun.month, g_siteSun.hour, g_siteSun.minute, pressure, &now)) {
        now.day = g_siteSun.day;
        now.second = g_siteSun.second;
        if (!SolarPosition(&now)) {
            const PixelPoint s = PolarPixel(chart, now.azimuth, now.zenith);
            DrawSunSymbol(dc, s.x, s.y);
        }
    }
    DrawMaskTexts(dc, texts);
    return complete;
}

namespace {

// The sky directions seen under the profile angle v from a wall facing `orientation`,
// from 90 degrees left of its normal to 90 degrees right, on the chart's own projection.
std::vector<wxPoint> ProfileCurve(const PolarChart& chart, double orientation, double v)
{
    std::vector<wxPoint> points;
    // At phi = 0 and v = 60 the direction is x = 0.5, y = 0, z = 0.87: elevation 60 at the wall's
    // own azimuth. At both ends x and z vanish, so each curve meets the horizon 90 degrees to
    // either side of the normal.
    for (int phi = -90; phi <= 90; phi += 5) {
        // In the wall's frame: x along the normal, y along the wall, z up.
        const double f = DegToRad(phi), p = DegToRad(v);
        const double x = std::cos(f) * std::cos(p), y = std::sin(f), z = std::cos(f) * std::sin(p);
        const double length = std::sqrt(x * x + y * y + z * z);
        const double elevation = RadToDeg(std::asin(z / length));
        // The normal points at the orientation's azimuth; y runs counterclockwise from it.
        const double azimuth = orientation - RadToDeg(std::atan2(y, x));
        const PixelPoint q = PolarPixel(chart, azimuth, 90.0 - elevation);
        points.emplace_back(q.x, q.y);
    }
    return points;
}

}  // namespace

// Adds the profile-angle curves and the turquoise tint for the selected opening to a finished
// polar chart. Without an opening on a wall, or without room for the circle, the image is left
// unchanged.
void ApplyMaskWindowOverlayPolar(wxImage& image)
{
    bool found = false;
    const double orientation = OpeningOrientation(&found);
    if (!found) return;
    const PolarChart chart = PolarChartOf(image.GetWidth(), image.GetHeight());
    if (chart.r <= 0.0) return;
    // The profile-angle curves, drawn in light grey over the chart.
    {
        wxBitmap bitmap(image);
        wxMemoryDC dc(bitmap);
        dc.SetPen(wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID));
        // Polygons would otherwise be filled and cover the chart. DrawPolygon also joins the last
        // point to the first, which adds the line along the wall.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        for (int v = 15; v <= 75; v += 15) {
            const std::vector<wxPoint> curve = ProfileCurve(chart, orientation, v);
            dc.DrawPolygon(static_cast<int>(curve.size()), curve.data(), 0, 0, wxODDEVEN_RULE);
        }
        // Releases the bitmap so that its pixels can be read back into the image.
        dc.SelectObject(wxNullBitmap);
        image = bitmap.ConvertToImage();
    }
    const std::vector<wxPoint> high = ProfileCurve(chart, orientation, 60);
    AndTurquoise(image, [&](wxDC& dc) {
        dc.DrawPolygon(static_cast<int>(high.size()), high.data(), 0, 0, wxODDEVEN_RULE);
        const PixelPoint from = PolarPixel(chart, orientation + 60.0, 90.0);
        const PixelPoint to = PolarPixel(chart, orientation - 60.0, 90.0);
        dc.DrawArc(from.x, from.y, to.x, to.y, chart.cx, chart.cy);
    });
}

qoMaskPage::qoMaskPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundColour(*wxWHITE);
    // Keeps wxWidgets from mirroring the panel in Arabic. The charts place their Arabic texts
    // themselves, and the pointer's x has to match the picture's.
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    // The read-out follows the pointer to where it stops.
    FollowPointer(this, &qoMaskPage::OnMouse);
}

// Renders before the panel appears, since OnSize skips the work while it is hidden and the kept
// picture may have the wrong size or content.
bool qoMaskPage::Show(bool show)
{
    if (show) DrawMask();
    return wxPanel::Show(show);
}

namespace {

// The current chart at that size with the window's overlay; complete is false when
// Escape stopped the rays.
wxImage RenderMask(const wxSize& size, bool* complete)
{
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(250, 250, 250)));
        dc.Clear();
        dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        *complete = g_maskPolar ? DrawMaskDiagramPolar(dc) : DrawMaskDiagram(dc);
    }
    // The tint works on image pixels, so it comes after the drawing and must use the same
    // projection. It is applied to a stopped chart as well.
    wxImage picture = bitmap.ConvertToImage();
    if (g_maskPolar) ApplyMaskWindowOverlayPolar(picture);
    else ApplyMaskWindowOverlay(picture);
    return picture;
}

}  // namespace

// Replaces the kept picture and asks for a repaint. A chart stopped by Escape is kept and shown as
// far as it got, so `complete` is not looked at; an empty window leaves the old picture in place.
void qoMaskPage::DrawMask()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    bool complete = false;
    // The picture keeps the size it was rendered at.
    m_picture = RenderMask(size, &complete);
    Refresh(true);
}

// Renders a new picture at the window's size without touching the one on screen. The result is an
// invalid image when the window is empty or Escape stopped the rays, so callers should test IsOk.
wxImage qoMaskPage::Snapshot()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return wxImage();
    bool complete = false;
    wxImage picture = RenderMask(size, &complete);
    return complete ? picture : wxImage();
}

// Copies the kept picture without casting rays, which keeps repaints cheap. The background is
// cleared first because the picture may be smaller than the window.
void qoMaskPage::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_picture.IsOk()) dc.DrawBitmap(wxBitmap(m_picture), 0, 0, false);
}

// Each size change of a shown page casts all rays again; a hidden page waits for Show.
void qoMaskPage::OnSize(wxSizeEvent&)
{
    if (IsShown()) DrawMask();
}

// A left click switches between the two charts and renders at once. Any other pointer event sets
// the tooltip, first for a text under the pointer, then for the direction there, and removes it
// outside the chart.
void qoMaskPage::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) {
        g_maskPolar = !g_maskPolar;
        DrawMask();
        return;
    }
    // A text shortened to fit the chart shows itself whole under the pointer.
    const std::string full = ChartTextTooltipAt(LastChartTexts(CHART_TEXTS_MASK).texts, event.GetX(), event.GetY());
    if (!full.empty()) {
        SetToolTip(wxString::FromUTF8(full));
        return;
    }
    const wxSize size = GetClientSize();
    double azimuth = 0.0, elevation = 0.0;
    const bool over = g_maskPolar ? MaskPolarReadAt(size.x, size.y, event.GetX(), event.GetY(), &azimuth, &elevation)
                                  : MaskRectReadAt(size.x, size.y, event.GetX(), event.GetY(), &azimuth, &elevation);
    if (!over) {
        UnsetToolTip();
        return;
    }
    ShowChartReadout(VIEW_SHADING_MASK, Vec4Make(azimuth, elevation, 0.0));
    // The format is built in two steps: "%%" turns into a plain "%", so with one decimal the
    // result is ": %.1f", which then prints both angles.
    const wxString format = wxString::Format(": %%.%df", static_cast<int>(g_decimals));
    SetToolTip(MessageText(636) + wxString::Format(format, azimuth) + MessageText(592) + "\n" + MessageText(630) +
               wxString::Format(format, elevation) + MessageText(592));
}
