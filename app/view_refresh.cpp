#include "app/view_refresh.h"

#include <unordered_map>
#include <unordered_set>

#include <wx/glcanvas.h>

#include "app/application.h"
#include "app/pending_kernel.h"
#include "geometry/face.h"
#include "geometry/solid.h"
#include "mainwindow/desk.h"
#include "base/services.h"
#include "script/script_primitives.h"

void (*g_maquetteBuilder)() = MaquetteBuild;

namespace {

// The solids of origin 8 that the last maquette build made (elements' own procedures),
// with their owners. They share the flag with the model procedure's solids, so only this
// record tells the two apart: a maquette rebuild replaces these, a model-procedure re-run
// the others.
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
    RemoveSolids(solids, [](SolidRecord* s) {
        return (s->originFlags & (SOLID_ORIGIN_MAQUETTE | SOLID_ORIGIN_PART_SCRIPT)) != 0 || FromMaquetteProcedure(s);
    });
    s_maquetteProcedureSolids.clear();
    std::unordered_set<SolidRecord*> before = SolidsNow(solids);
    if (g_maquetteBuilder) g_maquetteBuilder();
    if (!g_document || g_document->solids != solids) return;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        if (solid->originFlags == SOLID_ORIGIN_PROCEDURE && !before.count(solid)) {
            s_maquetteProcedureSolids[solid] = solid->ownerId;
        }
    }
}

void ModelWork(int32_t what)
{
    if (!g_document || !g_document->solids) return;
    List* solids = g_document->solids;
    // Forget solids that something else has freed since (a new document, an undo).
    std::unordered_set<SolidRecord*> present = SolidsNow(solids);
    for (auto it = s_maquetteProcedureSolids.begin(); it != s_maquetteProcedureSolids.end();) {
        it = present.count(it->first) ? std::next(it) : s_maquetteProcedureSolids.erase(it);
    }
    s_inModelWork = true;
    if (what & 4) RerunModelProcedure(solids);
    if ((what & 2) && g_document && g_document->solids == solids) RebuildMaquette(solids);
    s_inModelWork = false;
    if (what & 6) MaquetteClipAtElevation();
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

// The analysis host's pages land with their own modules; until then no page exists and
// their rows of the refresh are skipped.
wxWindow* NoPage(qoDesk*) { return nullptr; }

struct RefreshRow {
    int32_t bit;
    wxWindow* (*window)(qoDesk*);
    bool onlyWhenShown;
    void (*action)(qoDesk*, wxWindow*);
};

void RepaintAction(qoDesk*, wxWindow* w) { Repaint(w); }
// Pages that are refilled from the document instead of repainted; their fillers come
// with the pages.
void RefillAction(qoDesk*, wxWindow*) {}

// The facade's flow experiment (Simulation switch) and the 3D view's ray-traced image
// (Render switch) run here once those views have landed.
void ModelViewAction(qoDesk*, wxWindow* w)
{
    if (g_displayFlags.radiation) SunClasses();
    Repaint(w);
}

const RefreshRow kRows[] = {
    {0x1, [](qoDesk* d) -> wxWindow* { return d->GetFloorCanvas(); }, false, RepaintAction},
    {0x2, [](qoDesk* d) -> wxWindow* { return d->GetElevationCanvas(); }, false, RepaintAction},
    {0x4, [](qoDesk* d) -> wxWindow* { return d->GetModelCanvas(); }, false, ModelViewAction},
    {0x800000, NoPage, true, RepaintAction},  // criteria
    {0x40, NoPage, true, RefillAction},       // script: brace match
    {0x400, NoPage, true, RefillAction},      // composite
    {0x40000, NoPage, true, RefillAction},    // expertise
    {0x1000, NoPage, true, RefillAction},     // group
    {0x100, NoPage, true, RefillAction},      // mask
    {0x8000, NoPage, true, RepaintAction},    // optimal
    {0x200, NoPage, true, RepaintAction},     // layout
    {0x80, NoPage, true, RepaintAction},      // psychrometric
    {0x20, NoPage, true, RepaintAction},      // report
    {0x2000, NoPage, true, RefillAction},     // resource
    {0x10, NoPage, true, RepaintAction},      // schedule
    {0x1000000, NoPage, true, RepaintAction}, // solver
    {0x20000, NoPage, true, RepaintAction},   // stress
};

wxWindow* ActiveViewWindow(qoDesk* desk, bool forSize)
{
    switch (g_document ? g_document->activeViewKind : 0) {
    case 0x1: return desk->GetFloorCanvas();
    case 0x2: return desk->GetElevationCanvas();
    case 0x4: return desk->GetModelCanvas();
    case 0x8: return forSize ? desk->GetAnalysisCanvas() : nullptr;
    default: return nullptr;  // the schedule, layout, criteria and solver pages come with the analysis host
    }
}

}  // namespace

void RefreshViews(int32_t viewMask, int32_t what)
{
    // The interpreter's refresh primitive still writes a switch of its own.
    if (g_viewRefreshEnabled == 0) return;
    const int32_t savedKind = g_document ? g_document->activeViewKind : 0;

    // The 3D view's reset from the camera (what 1 + 8 with the 3D view in the mask) comes
    // with the 3D view itself.
    if ((what & 6) && !s_inModelWork) ModelWork(what);

    if (qoDesk* desk = CurrentDesk()) {
        for (const RefreshRow& row : kRows) {
            if (!(viewMask & row.bit)) continue;
            wxWindow* window = row.window(desk);
            if (!window) continue;
            if (row.onlyWhenShown && !window->IsShown()) continue;
            row.action(desk, window);
        }
    }
    if (g_document) g_document->activeViewKind = savedKind;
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
