/*
 * Draws the layout sheet into a wxDC from back to front: shadow, paper and margin under a clip,
 * then one outline per view with the clip removed. The one-argument form only supplies the
 * document's stored sheet transform; the other makes the checks and does the drawing. Each helper
 * sets the pen and brush it needs and resets them, so neither relies on what the other left
 * selected.
 */
#include "views/sheet_drawing.h"

#include <wx/dc.h>

#include "base/view_bits.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "widgets/gl/layout_sheet.h"
#include "widgets/gl/printout_layout.h"

namespace {


void DrawSheetPaper(wxDC& dc, const Matrix4& sheet)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DestroyClippingRegion();
    // The drawing area is in device pixels; the printout moves the device origin to its corner.
    const SheetRect clip = SheetClipRect(g_printRect.x, g_printRect.y, g_printRect.width, g_printRect.height);
    // wxDC clips in logical units, so the device rectangle is converted; corner and size need
    // different calls because only the corner depends on the origin.
    dc.SetClippingRegion(dc.DeviceToLogicalX(clip.x), dc.DeviceToLogicalY(clip.y), dc.DeviceToLogicalXRel(clip.width),
                         dc.DeviceToLogicalYRel(clip.height));
    const SheetPaperFigure f = SheetPaperFigureOf(g_pageSetup, sheet);
    dc.SetBrush(wxBrush(wxColour(108, 108, 108)));
    dc.DrawRectangle(f.shadow.x, f.shadow.y, f.shadow.width, f.shadow.height);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(f.paper.x, f.paper.y, f.paper.width, f.paper.height);
    dc.SetPen(wxPen(wxColour(192, 192, 192), 1));
    // The white brush is still selected, so this fills the margin area white inside its grey line.
    dc.DrawRectangle(f.margin.x, f.margin.y, f.margin.width, f.margin.height);
    dc.DestroyClippingRegion();
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void DrawViewFrame(wxDC& dc, const SheetViewFrame& f)
{
    const wxPen pen(f.selected ? wxColour(0, 255, 255) : wxColour(0, 0, 0), 1);
    dc.SetLogicalFunction(wxCOPY);
    // The frame's contents are not drawn; whatever clipped the paper does not clip the outline.
    dc.DestroyClippingRegion();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(pen);
    // Four separate corners allow a frame that is not parallel to the axes.
    const wxPoint corners[4] = {{f.x[0], f.y[0]}, {f.x[1], f.y[1]}, {f.x[2], f.y[2]}, {f.x[3], f.y[3]}};
    dc.DrawPolygon(4, corners);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

}  // namespace

void DrawLayoutSheet(wxDC* dc)
{
    if (g_document) DrawLayoutSheet(dc, g_document->transforms[SHEET_TRANSFORM].view);
}

void DrawLayoutSheet(wxDC* dc, const Matrix4& sheet)
{
    if (!dc || !g_document || g_document->activeViewKind != static_cast<int32_t>(VIEW_LAYOUT)) return;
    DrawSheetPaper(*dc, sheet);
    for (const SheetViewFrame& f : SheetViewFrames(g_document->views, sheet)) DrawViewFrame(*dc, f);
}
