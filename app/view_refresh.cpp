#include "app/view_refresh.h"

#include <unordered_map>
#include <unordered_set>

#include <wx/glcanvas.h>

#include "app/application.h"
#include "app/pending_kernel.h"
#include "geometry/face.h"
#include "geometry/solid.h"
#include "mainwindow/desk.h"
#include "pages/physics/mask_chart.h"
#include "pages/physics/qoCompositePage.h"
#include "pages/planning/planning_pages.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "views/elevation_canvas.h"
#include "views/model_canvas.h"

void (*g_maquetteBuilder)() = MaquetteBuild;

namespace {

// The solids of origin 8 that the last maquette build made, with their owners. The build
// tags its procedures' solids with an origin of their own; a builder that leaves them at
// 8 shares the flag with the model procedure's solids, and only this record tells the two
// apart: a maquette rebuild replaces these, a model-procedure re-run the others.
std::unordered_map<SolidRecord*, int32_t> s_maquetteProcedureSolids;

bool FromMaquetteProcedure(SolidRecord* s)
{
    auto it = s_maquetteProcedureSolids.find(s);
    // A freed solid's address may come back for another solid: the owner must match too.
    return it != s_maquetteProcedureSolids.end() && s->originFlags == SOLID_ORIGIN_PROCEDURE &&
           s->ownerId == it->second;
}
// Set while the model procedure or the maquette runs: a script that asks for a refresh
// from inside them gets its windows repainted but starts no second round of model work.
bool s_inModelWork = false;

std::unordered_set<SolidRecord*> SolidsNow(List* solids)
{
    std::unordered_set<SolidRecord*> present;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) present.insert(solid);
    return present;
}

template <typename Test>
void RemoveSolids(List* solids, Test test)
{
    ListNode* node = solids->head;
    while (node) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        if (test(solid)) {
            ListRemoveNode(solids, node);
            s_maquetteProcedureSolids.erase(solid);
            SolidDestroy(&solid);
        }
        node = next;
    }
}

void RerunModelProcedure(List* solids)
{
    RemoveSolids(solids, [](SolidRecord* s) {
        return s->originFlags == SOLID_ORIGIN_PROCEDURE && !FromMaquetteProcedure(s);
    });
    // The renderer's quadrics come from the script alone: rebuilt with its solids rather
    // than piling up one more set on every refresh.
    if (g_document && g_document->csgTrees) ListClear(g_document->csgTrees);
    std::unordered_set<SolidRecord*> before = SolidsNow(solids);
    RunModelProcedure();
    if (!g_document || g_document->solids != solids) return;

    Matrix4 rotation, translation, placement;
    Mat4Rotation(&rotation, 0.0, 0.0, g_siteHeading);
    const Vec4 origin = g_document->currentUser ? g_document->currentUser->origin : Vec4{0, 0, 0, 1};
    Mat4Translation(&translation, origin.x, origin.y, origin.z);
    Mat4Multiply(&placement, &rotation, &translation);
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        if (solid->originFlags == SOLID_ORIGIN_PROCEDURE && !before.count(solid)) SolidTransform(solid, &placement);
    }
}

void RebuildMaquette(List* solids)
{
    // The document's own builder keeps the solids of the elements an edit left alone;
    // it takes out, and destroys, what it does not keep itself.
    const bool keeping = g_maquetteBuilder == MaquetteBuild;
    RemoveSolids(solids, [keeping](SolidRecord* s) {
        return (!keeping && (s->originFlags & MAQUETTE_ORIGINS) != 0) || FromMaquetteProcedure(s);
    });
    s_maquetteProcedureSolids.clear();
    if (keeping) {
        // The document's builder tags its procedures' solids with their own origin: it
        // leaves none at 8 for the record below.
        MaquetteRebuild();
        return;
    }
    std::unordered_set<SolidRecord*> before = SolidsNow(solids);
    if (g_maquetteBuilder) g_maquetteBuilder();
    if (!g_document || g_document->solids != solids) return;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        if (solid->originFlags == SOLID_ORIGIN_PROCEDURE && !before.count(solid)) {
            s_maquetteProcedureSolids[solid] = solid->ownerId;
        }
    }
}

// The requests that change the solids before the repaint.
constexpr int32_t MODEL_WORK = REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE;

void ModelWork(int32_t what)
{
    if (!g_document || !g_document->solids) return;
    List* solids = g_document->solids;
    // Forget solids that something else has freed since (a new document, an undo).
    if (!s_maquetteProcedureSolids.empty()) {
        std::unordered_set<SolidRecord*> present = SolidsNow(solids);
        for (auto it = s_maquetteProcedureSolids.begin(); it != s_maquetteProcedureSolids.end();) {
            it = present.count(it->first) ? std::next(it) : s_maquetteProcedureSolids.erase(it);
        }
    }
    s_inModelWork = true;
    if (what & REFRESH_MODEL_PROCEDURE) RerunModelProcedure(solids);
    if ((what & REFRESH_MAQUETTE) && g_document && g_document->solids == solids) RebuildMaquette(solids);
    s_inModelWork = false;
    if (what & MODEL_WORK) MaquetteClipAtElevation();
}

// While a script runs, the model work its primitives ask for waits for the end of the
// outermost evaluation and is done there once, for the union of the requests: a script
// that builds two thousand walls rebuilds the maquette once, not two thousand times.
int32_t s_deferring = 0;
int32_t s_deferredMask = 0;
int32_t s_deferredWork = 0;

void RunRefresh(int32_t viewMask, int32_t what);

void ScriptOutermostEvaluation(int32_t begins)
{
    if (begins) {
        ++s_deferring;
        return;
    }
    if (s_deferring > 0) --s_deferring;
    if (s_deferring > 0 || !s_deferredWork) return;
    const int32_t mask = s_deferredMask, what = s_deferredWork;
    s_deferredMask = s_deferredWork = 0;
    // Asked for while refreshing was on: done even when the script switched it off since.
    RunRefresh(mask, what);
}

// What waits is done at once, and the script goes on deferring what it asks next.
void DeferredWorkNow()
{
    if (!s_deferring || !s_deferredWork || s_inModelWork) return;
    const int32_t mask = s_deferredMask, what = s_deferredWork;
    s_deferredMask = s_deferredWork = 0;
    RunRefresh(mask, what);
}

void SunClasses()
{
    if (!g_document || !g_document->solids) {
        ShowProgress(0);
        return;
    }
    List* solids = g_document->solids;
    double step = solids->count ? 100.0 / solids->count : 0.0;
    double sum = 0.0;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        for (FaceRecord* face : ListItems<FaceRecord>(solid->faces)) FaceSunExposureWithTable(face, g_document->sunTable);
        sum += step;
        ShowProgress(static_cast<int32_t>(sum));
    }
    ShowProgress(0);
}

void Repaint(wxWindow* window)
{
    if (window) window->Refresh(true);
}

template <int32_t pageId>
wxWindow* AnalysisPage(qoDesk* d)
{
    return d->GetAnalysisCanvas() ? d->GetAnalysisCanvas()->GetPage(pageId) : nullptr;
}

struct RefreshRow {
    uint32_t bit;
    wxWindow* (*window)(qoDesk*);
    bool onlyWhenShown;
    void (*action)(qoDesk*, wxWindow*);
};

void RepaintAction(qoDesk*, wxWindow* w) { Repaint(w); }
// Set by RefreshViews for the rows of one refresh: the 3D view is reset from the camera.
bool s_reset3d = false;

void FacadeViewAction(qoDesk*, wxWindow* w) { ElevationCanvasRefresh(w); }

void ModelViewAction(qoDesk*, wxWindow* w)
{
    if (g_displayFlags.radiation) SunClasses();
    ModelCanvasRefresh(w, s_reset3d);
}

// The planning pages live in the analysis host, found by their window ids.
template <int32_t id>
wxWindow* PlanningPageOf(qoDesk* d)
{
    return PlanningPage(d->GetAnalysisCanvas(), id);
}

void PlanningRefresh(qoDesk*, wxWindow* w) { PlanningPageRefresh(w); }

const RefreshRow kRows[] = {
    {VIEW_PLAN, [](qoDesk* d) -> wxWindow* { return d->GetFloorCanvas(); }, false, RepaintAction},
    {VIEW_FACADE, [](qoDesk* d) -> wxWindow* { return d->GetElevationCanvas(); }, false, FacadeViewAction},
    {VIEW_3D, [](qoDesk* d) -> wxWindow* { return d->GetModelCanvas(); }, false, ModelViewAction},
    {VIEW_CRITERIA, PlanningPageOf<4100>, true, PlanningRefresh},
    {VIEW_SCRIPT, [](qoDesk* d) -> wxWindow* { return d->GetScriptPage(); }, true,
     [](qoDesk*, wxWindow* w) { static_cast<qoScriptPage*>(w)->UpdateBraceMatch(); }},
    {VIEW_COMPOSITE, AnalysisPage<2300>, true,
     [](qoDesk*, wxWindow* w) { static_cast<qoCompositePage*>(w)->FillComposites(); }},
    {VIEW_EXPERTISE, PlanningPageOf<3500>, true, PlanningRefresh},
    {VIEW_GROUP, PlanningPageOf<2200>, true, PlanningRefresh},
    {VIEW_SHADING_MASK, AnalysisPage<3600>, true, [](qoDesk*, wxWindow* w) { static_cast<qoMaskPage*>(w)->DrawMask(); }},
    {VIEW_OPTIMAL, PlanningPageOf<3700>, true, PlanningRefresh},
    {VIEW_LAYOUT, AnalysisPage<3800>, true, RepaintAction},
    {VIEW_PSYCHROMETRIC, AnalysisPage<3200>, true, RepaintAction},
    // No row for the phase-shift page: a refresh never redraws it.
    {VIEW_REPORT, AnalysisPage<3100>, true, RepaintAction},
    {VIEW_RESOURCE, PlanningPageOf<3300>, true, PlanningRefresh},
    {VIEW_SCHEDULE, PlanningPageOf<1800>, true, PlanningRefresh},
    {VIEW_SOLVER, PlanningPageOf<4200>, true, PlanningRefresh},
    {VIEW_STRESS, AnalysisPage<3400>, true, RepaintAction},
};

// The window that the row acts on for viewMask, or null when the row is skipped.
wxWindow* RowWindow(const RefreshRow& row, qoDesk* desk, int32_t viewMask)
{
    if (!(viewMask & row.bit)) return nullptr;
    wxWindow* window = row.window(desk);
    if (!window || (row.onlyWhenShown && !window->IsShown())) return nullptr;
    return window;
}

wxWindow* ActiveViewWindow(qoDesk* desk, bool forSize)
{
    switch (g_document ? g_document->activeViewKind : 0) {
    case VIEW_PLAN: return desk->GetFloorCanvas();
    case VIEW_FACADE: return desk->GetElevationCanvas();
    case VIEW_3D: return desk->GetModelCanvas();
    case VIEW_ANALYSIS: return forSize ? desk->GetAnalysisCanvas() : nullptr;
    case VIEW_LAYOUT: return forSize ? AnalysisPage<3800>(desk) : nullptr;
    default: return nullptr;  // the schedule, criteria and solver pages come with the analysis host
    }
}

}  // namespace

void RefreshViews(int32_t viewMask, int32_t what)
{
    // The interpreter's refresh primitive still writes a switch of its own.
    if (g_viewRefreshEnabled == 0) return;
    if (s_deferring && (what & MODEL_WORK) && !s_inModelWork) {
        s_deferredMask |= viewMask;
        s_deferredWork |= what;
        return;
    }
    RunRefresh(viewMask, what);
}

void RefreshDeferDuringScripts()
{
    g_scriptOutermostEvaluation = ScriptOutermostEvaluation;
    g_scriptModelWorkNow = DeferredWorkNow;
}

namespace {

void RunRefresh(int32_t viewMask, int32_t what)
{
    const int32_t savedKind = g_document ? g_document->activeViewKind : 0;

    if ((what & MODEL_WORK) && !s_inModelWork) ModelWork(what);
    s_reset3d = (what & REFRESH_RESET_3D) != 0;

    if (qoDesk* desk = CurrentDesk()) {
        for (const RefreshRow& row : kRows) {
            if (wxWindow* window = RowWindow(row, desk, viewMask)) row.action(desk, window);
        }
    }
    if (g_document) g_document->activeViewKind = savedKind;
}

}  // namespace

std::vector<wxWindow*> RefreshedWindows(int32_t viewMask)
{
    std::vector<wxWindow*> windows;
    qoDesk* desk = CurrentDesk();
    if (!desk) return windows;
    for (const RefreshRow& row : kRows) {
        if (wxWindow* window = RowWindow(row, desk, viewMask)) windows.push_back(window);
    }
    return windows;
}

void RefreshActiveView()
{
    qoDesk* desk = CurrentDesk();
    if (desk) Repaint(ActiveViewWindow(desk, false));
}

void GetActiveViewSize(int32_t* width, int32_t* height)
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    wxWindow* window = ActiveViewWindow(desk, true);
    if (!window) return;
    wxSize size = window->GetClientSize();
    if (width) *width = size.x;
    if (height) *height = size.y;
}
