#include "app/schedule_ruler.h"

#include <wx/dcclient.h>

#include "app/application.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/desk.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "pages/planning/page_canvases.h"
#include "pages/planning/schedule_ruler.h"

void DrawScheduleDateRuler()
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    qoAnalysisCanvas* host = desk->GetAnalysisCanvas();
    auto* canvas = host ? dynamic_cast<qoScheduleCanvas*>(host->GetPage(PAGE_SCHEDULE)) : nullptr;
    if (!canvas) return;
    // The ruler is laid over the page as it stands, whichever context receives it.
    const wxSize size = canvas->GetClientSize();
    if (wxDC* dc = desk->GetDrawingDC()) {
        DrawScheduleDateRulerInto(*dc, size.x, size.y);
        return;
    }
    wxClientDC dc(canvas);
    canvas->PrepareDC(dc);
    DrawScheduleDateRulerInto(dc, size.x, size.y);
}
