// The desk's list of the views and pages that the view refresh reaches, each with its
// own refresh: the refresh walks the list instead of knowing every window.
#include "mainwindow/desk.h"

#include <wx/weakref.h>

#include "mainwindow/prompt_box.h"

#include "base/list.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/face.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "pages/physics/mask_chart.h"
#include "pages/physics/qoCompositePage.h"
#include "pages/planning/planning_pages.h"
#include "views/elevation_canvas.h"
#include "views/model_canvas.h"
#include "widgets/texts.h"

namespace {

// Recomputes the sun exposure of each face of each solid from the document's sun table, moving the
// progress bar once per solid. The running sum stays a double and is cut to a whole percent only
// for display: with 8 solids the step is 12.5 and the bar shows 12, 25, 37 and so on up to 100,
// then 0.
void SunClasses()
{
    if (!g_document || !g_document->solids) {
        ShowProgress(0);
        return;
    }
    List* solids = g_document->solids;
    // An empty list gives a step of 0 instead of a division by zero.
    double step = solids->count ? 100.0 / solids->count : 0.0;
    double sum = 0.0;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        for (FaceRecord* face : ListItems<FaceRecord>(solid->faces)) FaceSunExposureWithTable(face, g_document->sunTable);
        sum += step;
        ShowProgress(static_cast<int32_t>(sum));
    }
    ShowProgress(0);
}

void Repaint(wxWindow* window, int32_t) { window->Refresh(true); }

// The canvas is refreshed first, so the notice is decided on the edge count that the refresh
// leaves. A window whose top-level parent is no qoDesk skips the notice.
void FacadeRefresh(wxWindow* window, int32_t)
{
    ElevationCanvasRefresh(window);
    if (auto* desk = dynamic_cast<qoDesk*>(wxGetTopLevelParent(window))) desk->KeepEdgesNotice();
}

// With the radiation switch on, every refresh of this view first walks all the faces, so its cost
// grows with the model.
void ModelRefresh(wxWindow* window, int32_t what)
{
    if (g_displayFlags.radiation) SunClasses();
    ModelCanvasRefresh(window, (what & REFRESH_RESET_3D) != 0);
}

void PlanningRefresh(wxWindow* window, int32_t) { PlanningPageRefresh(window); }

// The page id is a template argument so that each instance takes only the desk and fits the finder
// column of the table below.
template <int32_t pageId>
wxWindow* AnalysisPage(const qoDesk* d)
{
    return d->GetAnalysisCanvas() ? d->GetAnalysisCanvas()->GetPage(pageId) : nullptr;
}

// The planning pages live in the analysis host, found by their window ids.
template <int32_t id>
wxWindow* PlanningPageOf(const qoDesk* d)
{
    return PlanningPage(d->GetAnalysisCanvas(), id);
}

}  // namespace

// Runs after each facade refresh, so it must do nothing when the status bar already keeps this
// notice.
void qoDesk::KeepEdgesNotice()
{
    auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar());
    auto* canvas = dynamic_cast<qoElevationCanvas*>(m_elevationCanvas);
    const wxString notice = MessageText(MSG_EDGES_STOPPED);
    if (!bar || !canvas || !canvas->EdgesHeld() || bar->KeepsPrompt(notice)) return;
    // The status bar keeps both callbacks beyond this call. The weak reference turns null if the
    // canvas is destroyed first: the condition then yields false and the count reads 0.
    const wxWeakRef<qoElevationCanvas> view(canvas);
    bar->KeepPrompt(
        notice, [view] { return view && view->EdgesHeld() > 0; }, true,
        [view] { return wxString::Format("%zu", view ? view->EdgesHeld() : size_t{0}); });
}

// Built once, on the first call. The rows hold finders, not window pointers, so a page created or
// destroyed later is looked up afresh. The static_casts are unchecked: the finder of such a row
// must yield exactly that class.
const std::vector<RefreshableWindow>& qoDesk::RefreshableWindows() const
{
    static const std::vector<RefreshableWindow> windows = {
        {VIEW_PLAN, [](const qoDesk* d) -> wxWindow* { return d->GetFloorCanvas(); }, false, Repaint},
        {VIEW_FACADE, [](const qoDesk* d) -> wxWindow* { return d->GetElevationCanvas(); }, false, FacadeRefresh},
        {VIEW_3D, [](const qoDesk* d) -> wxWindow* { return d->GetModelCanvas(); }, false, ModelRefresh},
        {VIEW_CRITERIA, PlanningPageOf<4100>, true, PlanningRefresh},
        {VIEW_SCRIPT, [](const qoDesk* d) -> wxWindow* { return d->GetScriptPage(); }, true,
         [](wxWindow* w, int32_t) { static_cast<qoScriptPage*>(w)->UpdateBraceMatch(); }},
        {VIEW_COMPOSITE, AnalysisPage<2300>, true,
         [](wxWindow* w, int32_t) { static_cast<qoCompositePage*>(w)->FillComposites(); }},
        {VIEW_EXPERTISE, PlanningPageOf<3500>, true, PlanningRefresh},
        {VIEW_GROUP, PlanningPageOf<2200>, true, PlanningRefresh},
        {VIEW_SHADING_MASK, AnalysisPage<3600>, true, [](wxWindow* w, int32_t) { static_cast<qoMaskPage*>(w)->DrawMask(); }},
        {VIEW_OPTIMAL, PlanningPageOf<3700>, true, PlanningRefresh},
        {VIEW_LAYOUT, AnalysisPage<3800>, true, Repaint},
        {VIEW_PSYCHROMETRIC, AnalysisPage<3200>, true, Repaint},
        // No entry for the phase-shift page: a refresh never redraws it.
        {VIEW_REPORT, AnalysisPage<3100>, true, Repaint},
        {VIEW_RESOURCE, PlanningPageOf<3300>, true, PlanningRefresh},
        {VIEW_SCHEDULE, PlanningPageOf<1800>, true, PlanningRefresh},
        {VIEW_SOLVER, PlanningPageOf<4200>, true, PlanningRefresh},
        {VIEW_STRESS, AnalysisPage<3400>, true, Repaint},
    };
    return windows;
}

// The analysis host and the layout page are given only when `forSize` is true; callers must expect
// null.
wxWindow* qoDesk::ActiveViewWindow(int32_t viewKind, bool forSize) const
{
    switch (viewKind) {
    case VIEW_PLAN: return GetFloorCanvas();
    case VIEW_FACADE: return GetElevationCanvas();
    case VIEW_3D: return GetModelCanvas();
    case VIEW_ANALYSIS: return forSize ? GetAnalysisCanvas() : nullptr;
    case VIEW_LAYOUT: return forSize ? AnalysisPage<3800>(this) : nullptr;
    default: return nullptr;  // the schedule, criteria and solver pages come with the analysis host
    }
}
