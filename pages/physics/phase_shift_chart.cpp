/*
 * Plots time lag against thickness for the materials and composites selected in the catalogue, and
 * shows the plot on a panel page. DrawPhaseShiftChart rebuilds the mapping from the size of the
 * context it is given, draws frame, grid and then the selected entries, so one function serves
 * both painting and snapshots. Materials become lines because their thickness is free; a composite
 * has one thickness and becomes a single square. The pointer read-out takes its values from the
 * page's size and the pointer position.
 */
#include "pages/physics/phase_shift_chart.h"

#include <cmath>

#include <wx/dcclient.h>

#include "base/list.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/palette.h"
#include "pages/physics/composite_tables.h"
#include "widgets/chart_drawing.h"
#include "widgets/chart_mapping.h"
#include "widgets/drawing.h"
#include "widgets/pointer_moves.h"
#include "widgets/texts.h"

// OnMouse has no entry here because the constructor hands it to FollowPointer.
wxBEGIN_EVENT_TABLE(qoPhaseShiftPage, wxPanel)
    EVT_PAINT(qoPhaseShiftPage::OnPaint)
    EVT_SIZE(qoPhaseShiftPage::OnSize)
wxEND_EVENT_TABLE()

void DrawPhaseShiftChart(wxDC& dc)
{
    // Constructed before a pen, text colour or clip is changed, and alive past the early return
    // below.
    ChartStateKeeper keep(dc);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    wxCoord tw = 0, th = 0;
    const wxPen dotted(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT);
    const wxPen solid(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);

    DrawChartTitle(dc, MessageText(766));
    // Too small a context has no chart to draw.
    if (w <= 60 || h <= 60) return;

    ChartMapping m;
    // X is thickness in millimetres, Y is time lag in minutes up to 900 (15 hours), so values in
    // metres are multiplied by 1000 and hours by 60 before mapping.
    ChartMappingMake(&m, w, h, 0.0, 500.0, 0.0, 900.0);
    StoreChartTransform(PHASE_SHIFT_TRANSFORM, m.view, m.inverse);
    // The bottom left, bottom right and top right corners; pixel y grows downward, so p2.y is the
    // smallest.
    const PixelPoint p0 = ChartPixel(&m, 0, 0), p1 = ChartPixel(&m, 500, 0), p2 = ChartPixel(&m, 500, 900);
    DrawChartFrame(dc, p0.x, p2.y, p1.x, p0.y);
    DrawAxisCaption(dc, MessageText(854) + MessageText(608), p2.x, p1.y);
    dc.DrawRotatedText(MessageText(855) + MessageText(595), p2.x + 30, p2.y, -90);

    for (int i = 50; i < 500; i += 50) {
        const PixelPoint p = ChartPixel(&m, i, 0);
        dc.SetPen(dotted);
        dc.DrawLine(p.x, p1.y, p.x, p2.y);
        const wxString label = wxString::Format("%d", i);
        dc.GetTextExtent(label, &tw, &th);
        dc.DrawText(label, p.x - tw / 2, p1.y);
    }
    // Steps of half an hour: 90 gives a dotted line without a number, 120 a solid one labelled 2.
    for (int j = 30; j < 900; j += 30) {
        const PixelPoint p = ChartPixel(&m, 500, j);
        const bool hour = j % 60 == 0;
        dc.SetPen(hour ? solid : dotted);
        dc.DrawLine(p0.x, p.y, p.x + 2, p.y);
        if (!hour) continue;
        const wxString label = wxString::Format("%d", j / 60);
        dc.GetTextExtent(label, &tw, &th);
        dc.DrawText(label, p.x + 2, p.y - th / 2);
    }

    // The extra pixel keeps the right and bottom edges inside the clip. Lags above 15 hours are
    // cut off here.
    dc.SetClippingRegion(wxRect(p0.x, p2.y, p2.x - p0.x + 1, p0.y - p2.y + 1));
    dc.SetTextForeground(*wxBLACK);
    int drawn = 0;
    if (g_document && g_document->materials) {
        dc.SetPen(wxPen(PaletteColour(153), 2, wxPENSTYLE_SOLID));
        for (MaterialRecord* material : ListItems<MaterialRecord>(g_document->materials)) {
            if (!g_catalogueSelection.materials.count(material)) continue;
            drawn++;
            // Only the lags at 10 mm and 500 mm are computed; the line between them is straight.
            const double top = 60.0 * MaterialPhaseShift(material, 0.5);
            const Vec4 a = ChartImage(&m, 10, 60.0 * MaterialPhaseShift(material, 0.01));
            const Vec4 b = ChartImage(&m, 500, top);
            dc.DrawLine(Trunc(a.x), Trunc(a.y), Trunc(b.x), Trunc(b.y));
            dc.DrawEllipse(Trunc(a.x) - 3, Trunc(a.y) - 3, 6, 6);
            // The angle is measured with y pointing down, while DrawRotatedText turns
            // counterclockwise, hence the negated angle for the name.
            const double angle = std::atan2(b.y - a.y, b.x - a.x);
            const wxString name = wxString::FromUTF8(material->name);
            dc.GetTextExtent(name, &tw, &th);
            const double c = std::cos(-angle), s = std::sin(-angle);
            // With lags of 24 minutes at 10 mm and 1200 at 500 mm, t is 876 / 1176, about 0.745,
            // and the line leaves the chart near 375 mm.
            if (top > 900.0) {
                // Where the line leaves through the top edge.
                const double t = (p2.y - a.y) / (b.y - a.y);
                const double ix = a.x + t * (b.x - a.x), iy = p2.y;
                dc.DrawEllipse(Trunc(ix) - 3, Trunc(iy) - 3, 6, 6);
                dc.DrawRotatedText(name, Trunc(ix - tw * c) - 30, Trunc(iy + tw * s), RadToDeg(-angle));
            } else {
                dc.DrawEllipse(Trunc(b.x) - 3, Trunc(b.y) - 3, 6, 6);
                dc.DrawRotatedText(name, Trunc(b.x - tw * c) - 10, Trunc(b.y + tw * s) - th, RadToDeg(-angle));
            }
        }
    }
    if (g_document && g_document->composites) {
        dc.SetPen(wxPen(PaletteColour(73), 2, wxPENSTYLE_SOLID));
        for (CompositeRecord* composite : ListItems<CompositeRecord>(g_document->composites)) {
            if (!g_catalogueSelection.composites.count(composite)) continue;
            drawn++;
            // A composite 0.2 m thick with a lag of 8 hours is centred at (200, 480).
            const PixelPoint p =
                ChartPixel(&m, 1000.0 * CompositeThickness(composite), 60.0 * CompositePhaseShift(composite));
            dc.DrawRectangle(p.x - 5, p.y - 5, 10, 10);
            const wxString name = wxString::FromUTF8(composite->name);
            dc.GetTextExtent(name, &tw, &th);
            dc.DrawText(name, p.x - tw / 2, p.y - th / 2 - 15);
        }
    }
    // Entries clipped out of view still count as drawn, so the prompt means that nothing is
    // selected or no document is open.
    if (!drawn) ShowPrompt(767, "");
}

qoPhaseShiftPage::qoPhaseShiftPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundColour(*wxWHITE);
    // wxWidgets mirrors coordinates in right-to-left windows, whereas the mapping counts pixels
    // from the left.
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    // The read-out follows the pointer to where it stops.
    FollowPointer(this, &qoPhaseShiftPage::OnMouse);
}

void qoPhaseShiftPage::OnPaint(wxPaintEvent&) { PaintChartPage(this, DrawPhaseShiftChart); }

wxImage qoPhaseShiftPage::Snapshot() { return ChartPageSnapshot(this, DrawPhaseShiftChart); }

void qoPhaseShiftPage::OnSize(wxSizeEvent&) { Refresh(true); }

void qoPhaseShiftPage::OnMouse(wxMouseEvent& event)
{
    // The stored view transform is not used here, since the last drawing may have been made on a
    // context of another size.
    const wxSize size = GetClientSize();
    double millimetres = 0.0, hours = 0.0;
    if (!PhaseShiftReadAt(size.x, size.y, event.GetX(), event.GetY(), &millimetres, &hours)) {
        UnsetToolTip();
        return;
    }
    ShowChartReadout(VIEW_PHASE_SHIFT, Vec4Make(millimetres, hours, 0.0));
    SetToolTip(MessageText(854) + ": " + wxString(NumberText(millimetres, g_decimals)) + MessageText(608) + "\n" +
               MessageText(855) + ": " + wxString(TimeLagText(hours)) + MessageText(595));
}
