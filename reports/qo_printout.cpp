/*
 * Draws the single printed page. OnPrintPage switches the active view for the length of DrawPage,
 * which fits the view's area to the page, clips to it, lets the drawing port paint and frames the
 * result.
 */
#include "reports/qo_printout.h"

#include <wx/dc.h>

#include "model/document.h"
#include "widgets/gl/printout_layout.h"
#include "widgets/ports.h"

void qoPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool qoPrintout::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    if (!dc) return false;
    const int32_t activeKind = g_document ? g_document->activeViewKind : 0;
    if (g_document && m_viewKind) g_document->activeViewKind = m_viewKind;
    DrawPage(dc);
    if (g_document) g_document->activeViewKind = activeKind;
    return true;
}

void qoPrintout::DrawPage(wxDC* dc)
{
    dc->Clear();
    int w = 0, h = 0, vw = 0, vh = 0;
    dc->GetSize(&w, &h);
    if (g_ports.printViewSize) g_ports.printViewSize(&vw, &vh);
    PrintArea area;
    // Without a usable area the page stays blank; returning here leaves no clipping or origin to
    // undo.
    if (!PrintoutArea(w, h, vw, vh, &area)) return;
    g_printRect = area.rect;
    dc->SetClippingRegion(area.left, area.top, area.width, area.height);
    dc->SetDeviceOrigin(area.left, area.top);
    ViewTransform* transform = PrintoutActiveTransform();
    if (transform && g_ports.printDrawView) {
        // The view on screen shares this transform, so the page scale must not outlast the
        // drawing.
        const ViewTransform kept = *transform;
        PrintoutScaleView(transform, area.scale);
        g_ports.printDrawView(dc);
        *transform = kept;
    }
    // The drawers leave the null pen behind them, which draws nothing.
    dc->SetPen(*wxBLACK_PEN);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(0, 0, area.width, area.height);
    dc->DestroyClippingRegion();
    dc->SetDeviceOrigin(0, 0);
}
