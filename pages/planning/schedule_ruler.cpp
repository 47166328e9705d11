/*
 * Draws the calendar ruler onto a device context and adjusts the document's snapping step to the
 * zoom. The view matrix gives the pixel size of one column and its inverse the visible range;
 * RulerColumnsOf turns these into columns, which are projected back to pixels and drawn. The pen
 * and text colour are changed on the way and restored at the end, so the caller gets its context
 * back as it was set.
 */
#include "pages/planning/schedule_ruler.h"

#include <cmath>
#include <ctime>

#include <wx/dc.h>

#include "base/services.h"
#include "geometry/solar.h"
#include "model/document.h"
#include "model/messages.h"
#include "pages/planning/schedule_dates.h"

namespace {

// Window pixel (y from the top) of a schedule point through a view matrix and the
// planning canvases' projection: the width spans two units of view space.
void ToWindow(const Matrix4& view, int32_t w, int32_t h, double x, double y, double* px, double* py)
{
    // The matrix is stored by columns, with the translation in m[12] and m[13]. Both axes scale by
    // w / 2, which keeps proportions, and y is flipped: at 800 x 600, view point (1, 0.5) lands on
    // pixel (800, 100).
    const double* m = view.m;
    const double vx = m[0] * x + m[4] * y + m[12], vy = m[1] * x + m[5] * y + m[13];
    *px = (vx + 1) * w / 2.0;
    *py = h / 2.0 - vy * w / 2.0;
}

void FromWindow(const Matrix4& inverse, int32_t w, int32_t h, double px, double py, double* x, double* y)
{
    // Exact reverse of ToWindow's scaling, so it needs a nonzero w and the inverse of the same
    // view matrix.
    const double vx = 2.0 * px / w - 1, vy = (h / 2.0 - py) * 2.0 / w;
    const double* m = inverse.m;
    *x = m[0] * vx + m[4] * vy + m[12];
    *y = m[1] * vx + m[5] * vy + m[13];
}

CivilDate Today()
{
    const time_t now = ClockNow();
    struct tm local {};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0, while CivilDate takes the plain year and
    // months from 1.
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

void DrawScheduleDateRulerInto(wxDC& dc, int32_t w, int32_t h)
{
    DocumentState* d = g_document;
    if (!d || w <= 0 || h <= 0) return;
    const ViewTransform& t = d->transforms[2];
    const double f = d->grid.w;
    // Columns need a width: none, or a negative one, would draw nothing sensible.
    if (!(f > 0) || !std::isfinite(f)) return;
    double ox = 0, oy = 0, fx = 0, fy = 0;
    ToWindow(t.view, w, h, 0, 0, &ox, &oy);
    // Projecting two points one column width apart and subtracting cancels the translation,
    // leaving the size of a column in pixels.
    ToWindow(t.view, w, h, f, f, &fx, &fy);
    const double dx = std::fabs(fx - ox), dy = std::fabs(fy - oy);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    FromWindow(t.inverse, w, h, 0, 0, &x0, &y0);
    FromWindow(t.inverse, w, h, w, h, &x1, &y1);
    const Vec4& s = d->startDate;
    const CivilDate project{static_cast<int32_t>(s.x), static_cast<int32_t>(s.y), static_cast<int32_t>(s.z)};
    const CivilDate sun{g_siteSun.year, g_siteSun.month, g_siteSun.day};
    // No more columns than pixels: beyond that the lines would only overdraw each other.
    const std::vector<RulerColumn> columns =
        RulerColumnsOf(x0, x1 - x0, f, dx, dy, project, Today(), sun, static_cast<int64_t>(w) + 2);

    const wxPen savedPen = dc.GetPen();
    const wxBrush savedBrush = dc.GetBrush();
    const wxColour savedText = dc.GetTextForeground();
    const wxColour light = *wxLIGHT_GREY, darker(175, 175, 175);
    const wxPen lightPen(light, 1, wxPENSTYLE_DOT), darkerPen(darker, 1, wxPENSTYLE_DOT);
    dc.SetPen(lightPen);
    dc.SetTextForeground(light);
    for (const RulerColumn& column : columns) {
        double px = 0, py = 0, nx = 0, ny = 0;
        ToWindow(t.view, w, h, column.column * f, y0, &px, &py);
        ToWindow(t.view, w, h, (column.column + 1) * f, y0, &nx, &ny);
        const int32_t X = static_cast<int32_t>(px), next = static_cast<int32_t>(nx);
        // The darker colours cover only today's line and date; they are reset before the name and
        // the hour lines are drawn.
        if (column.today) {
            dc.SetPen(darkerPen);
            dc.SetTextForeground(darker);
        }
        if (column.line) dc.DrawLine(X, 0, X, h);
        if (column.dated) {
            const wxString label = wxString::FromUTF8(CivilDateText(column.date));
            // Turned by -90 degrees the text reads downward and its height extends to the left of
            // the anchor, so X + th keeps it right of the line. The offset from the top leaves
            // room for the name drawn at y 0.
            const int32_t th = dc.GetTextExtent(label).y;
            dc.DrawRotatedText(label, X + th, 20 + th / 4, -90);
        }
        if (column.today) {
            dc.SetPen(lightPen);
            dc.SetTextForeground(light);
        }
        if (column.nameMessage) dc.DrawText(wxString(GetMessageRaw(column.nameMessage)), X + 5, 0);
        for (int32_t k = 0; k < column.hourLines; ++k) {
            const int32_t hx = X + static_cast<int32_t>(k * (next - X) / 24.0);
            dc.DrawLine(hx, 0, hx, h);
            dc.DrawText(wxString::Format("%d", k), hx, 0);
            // Starts at 5 because the hour line already marks minute 0; 1440 is the number of
            // minutes in a day.
            for (int32_t minute = 5; column.minuteLines && minute < 60; minute += 5) {
                const int32_t mx = hx + static_cast<int32_t>(minute * (next - X) / 1440.0);
                dc.DrawLine(mx, 0, mx, h);
                dc.DrawText(wxString::Format(":%d", minute), mx, 0);
            }
        }
    }
    dc.SetPen(savedPen);
    dc.SetBrush(savedBrush);
    dc.SetTextForeground(savedText);
    // Also reached when there are no columns; the early returns above leave the step unchanged.
    d->snapStep.w = RulerTimeStep(dx, dy, d->snapStep.w);
}
