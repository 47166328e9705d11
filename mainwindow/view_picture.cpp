#include "mainwindow/view_picture.h"

#include <memory>

#include "base/view_bits.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/desk.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "pages/physics/beam_diagrams.h"
#include "pages/physics/mask_chart.h"
#include "pages/physics/phase_shift_chart.h"
#include "pages/physics/qoPsychrometerPage.h"
#include "pages/planning/page_canvases.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"
#include "widgets/ports.h"

namespace {

template <typename Page>
wxImage SnapshotOf(wxWindow* page)
{
    auto* typed = dynamic_cast<Page*>(page);
    return typed ? typed->Snapshot() : wxImage();
}

// The picture of an analysis page that has one: the schedule's frame, or a chart drawn
// afresh at the page's size.
wxImage AnalysisPagePicture(qoDesk& desk, int32_t pageId)
{
    qoAnalysisCanvas* host = desk.GetAnalysisCanvas();
    wxWindow* page = host ? host->GetPage(pageId) : nullptr;
    switch (pageId) {
    case PAGE_SCHEDULE: return SnapshotOf<qoScheduleCanvas>(page);
    case PAGE_PSYCHROMETRIC: return SnapshotOf<qoPsychrometerPage>(page);
    case PAGE_PHASE_SHIFT: return SnapshotOf<qoPhaseShiftPage>(page);
    case PAGE_STRESS: return SnapshotOf<qoStressPage>(page);
    case PAGE_MASK: return SnapshotOf<qoMaskPage>(page);
    default: return wxImage();
    }
}

}  // namespace

wxImage DefaultActiveViewPicture(qoDesk& desk, int32_t viewKind)
{
    switch (viewKind) {
    case VIEW_PLAN: {
        auto* canvas = dynamic_cast<qoFloorCanvas*>(desk.GetFloorCanvas());
        std::unique_ptr<wxImage> picture(canvas ? canvas->Snapshot() : nullptr);
        return picture ? *picture : wxImage();
    }
    case VIEW_FACADE: return SnapshotOf<qoElevationCanvas>(desk.GetElevationCanvas());
    case VIEW_3D: return SnapshotOf<qoModelCanvas>(desk.GetModelCanvas());
    case VIEW_SCHEDULE: return AnalysisPagePicture(desk, PAGE_SCHEDULE);
    case VIEW_ANALYSIS: return AnalysisPagePicture(desk, desk.GetAnalysisPageId());
    default: return wxImage();
    }
}

wxImage ActiveViewPicture(qoDesk& desk, int32_t viewKind)
{
    return g_ports.activeViewPicture ? g_ports.activeViewPicture(desk, viewKind) : DefaultActiveViewPicture(desk, viewKind);
}
