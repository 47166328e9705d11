/*
 * Fits the active view to what it shows, and sends a query about a pressed element. Both tools are
 * driven by the tool phase in the document. For the fit, one box builder per view kind feeds
 * points into an ExtentsBox, which decides by itself whether everything or only the selection
 * counts, and the result goes to ToolViewFit. For the query, the element is remembered in one
 * phase and its form is posted in a later one.
 */
#include "tools/extents_tools.h"

#include <algorithm>
#include <cstdio>

#include "base/services.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/messages.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/text_escape.h"
#include "model/view.h"
#include "model/wall.h"
#include "tools/interface_seams.h"
#include "tools/selection_tools.h"
#include "tools/tool_snap.h"

namespace {

// Taken from the pointed element in phase 0 and used in phase 2. It is a borrowed pointer, so
// ExtentsToolsReset must drop it when the element may no longer exist.
const ElementHeader* s_informed = nullptr;

// The box of the elements a view shows: everything until the first selected element,
// then that element and the selected ones after it only.
struct ExtentsBox {
    Vec4 lo = Vec4Make(0, 0, 0, 1), hi = Vec4Make(0, 0, 0, 1);
    // False while lo and hi hold only their initial origin, which must not become part of the box.
    bool started = false;
    // Set by the first selected element; from then on unselected elements are skipped.
    bool found = false;
    bool counting = false;  // whether the element being added extends the box

    // Must be called before the points of each element are added. Take elements in the order A, B,
    // C, D with B and D selected: A extends the box, B discards what A gave and starts afresh, C
    // is skipped and D extends it, so the box covers B and D. One pass is enough, whatever the
    // order.
    void Begin(const void* element)
    {
        bool selected = element && static_cast<const ElementHeader*>(element)->selected;
        counting = !found || selected;
        if (selected && !found) {
            found = true;
            started = false;
        }
    }
    void Add(const Vec4& p)
    {
        // Points of a skipped element are dropped here, so the builders need not test the
        // selection themselves.
        if (!counting) return;
        if (!started) {
            lo = hi = p;
            started = true;
            return;
        }
        lo = Vec4Make(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec4Make(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    void AddPath(const PathRecord* path)
    {
        if (path)
            for (const PointNode* n : ListItems<PointNode>(path->points)) Add(n->position);
    }
};

template <typename T>
void AddPositions(ExtentsBox& box, const List* list)
{
    for (const T* r : ListItems<T>(list)) {
        box.Begin(r);
        box.Add(r->position);
    }
}

template <typename T>
void AddEnds(ExtentsBox& box, const List* list)
{
    for (const T* r : ListItems<T>(list)) {
        box.Begin(r);
        box.Add(r->start);
        box.Add(r->end);
    }
}

void PlanBox(ExtentsBox& box)
{
    DocumentState* d = g_document;
    if (d->currentElevation) {
        // A null element counts as unselected, so this point is dropped again as soon as something
        // selected is met.
        box.Begin(nullptr);
        box.Add(d->currentElevation->a);
    }
    for (const CameraRecord* c : ListItems<CameraRecord>(d->cameras)) {
        box.Begin(c);
        box.Add(c->eye);
        box.Add(c->target);
    }
    for (const ElevationRecord* e : ListItems<ElevationRecord>(d->elevations)) {
        box.Begin(e);
        box.Add(e->a);
        box.Add(e->b);
    }
    AddPositions<LampRecord>(box, d->lamps);
    const FloorRecord* f = d->currentFloor;
    // Without a current floor the box rests on the elevations, cameras and lamps alone.
    if (!f) return;
    AddEnds<BeamRecord>(box, f->beams);
    AddPositions<PostRecord>(box, f->posts);
    for (const CurveRecord* c : ListItems<CurveRecord>(f->curves)) {
        box.Begin(c);
        box.AddPath(c->path);
    }
    AddEnds<DimensionRecord>(box, f->dimensions);
    AddPositions<PartRecord>(box, f->parts);
    for (const RasterRecord* r : ListItems<RasterRecord>(f->rasters)) {
        box.Begin(r);
        box.AddPath(r->corners);
    }
    for (const SlabRecord* s : ListItems<SlabRecord>(f->slabs)) {
        box.Begin(s);
        if (s->contours)
            for (const PathRecord* p : ListItems<PathRecord>(s->contours->contours)) box.AddPath(p);
    }
    AddPositions<SymbolRecord>(box, f->symbols);
    AddPositions<TextRecord>(box, f->texts);
    for (const WallRecord* w : ListItems<WallRecord>(f->walls)) {
        box.Begin(w);
        for (const Vec4& c : w->corners) box.Add(c);
    }
}

void FacadeBox(ExtentsBox& box)
{
    DocumentState* d = g_document;
    // A floor shows as its level line along the facade line.
    const ElevationRecord* e = d->currentElevation;
    // Without a current elevation both ends lie at the origin, so a floor then contributes only
    // its level.
    Vec4 a = e ? e->a : Vec4Make(0, 0, 0, 1), b = e ? e->b : Vec4Make(0, 0, 0, 1);
    for (const FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        box.Begin(f);
        box.Add(Vec4Make(a.x, a.y, f->level, 1));
        box.Add(Vec4Make(b.x, b.y, f->level, 1));
    }
    for (const SolidRecord* s : ListItems<SolidRecord>(d->solids)) {
        // Solids are added as unselected. Once a floor is selected they no longer count, and the
        // box is made of the selected floors' lines alone.
        box.Begin(nullptr);
        box.Add(s->box.min);
        box.Add(s->box.max);
    }
}

// The current task's start goes in as an unselected point, so it counts only until a selected task
// is found.
void ScheduleBox(ExtentsBox& box)
{
    DocumentState* d = g_document;
    if (d->currentTask) {
        box.Begin(nullptr);
        box.Add(d->currentTask->start);
    }
    AddEnds<TaskRecord>(box, d->tasks);
}

// Each space takes one row. With a label width of 100 and a row height of 10, the third space (i =
// 2) spans x from 0 to 105 and y from 20 to 30. The row number also advances for spaces that do
// not count, so a selected space keeps its true place.
void CriteriaBox(ExtentsBox& box)
{
    const double w = g_criteriaLabelWidth, r = g_criteriaRowHeight;
    int32_t i = 0;
    for (const SpaceRecord* s : ListItems<SpaceRecord>(g_document->spaces)) {
        box.Begin(s);
        box.Add(Vec4Make(0, i * r, 0, 1));
        box.Add(Vec4Make(w + r / 2, (i + 1) * r, 0, 1));
        i++;
    }
}

void LayoutBox(ExtentsBox& box)
{
    for (const ViewRecord* v : ListItems<ViewRecord>(g_document->views)) {
        box.Begin(v);
        box.AddPath(v->corners);
    }
}

}  // namespace

void ExtentsToolsReset() { s_informed = nullptr; }

// Phase 3 shows the tool's prompt, phase 1 the pointer position, and phase 2 does the fit.
void ToolViewToExtents()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(181, ""); break;
    case 1: ShowPointerReadout(&d->currentPoint); break;
    case 2: {
        ExtentsBox box;
        switch (d->activeViewKind) {
        case VIEW_PLAN: PlanBox(box); break;
        case VIEW_FACADE: FacadeBox(box); break;
        case VIEW_SCHEDULE: ScheduleBox(box); break;
        case VIEW_CRITERIA: CriteriaBox(box); break;
        case VIEW_SOLVER: AddPositions<SkillRecord>(box, d->skills); break;
        case VIEW_LAYOUT: LayoutBox(box); break;
        default: return;  // no view transform to change
        }
        // Equal corners mean a single point or an empty box. An empty box is refused by the
        // started test; a single point is accepted only when it comes from a selected element, and
        // otherwise gives message 184.
        bool point = Vec4Compare(&box.lo, &box.hi) == 0;
        if (!box.started || (point && !box.found)) {
            ShowPrompt(184, "");
            break;
        }
        // One point is brought to the centre without a change of scale.
        if (ToolViewFit(box.lo, box.hi, true, 1.0, true)) ShowPrompt(183, "");
        else ShowPrompt(184, "");
        break;
    }
    default: break;
    }
}

std::string WebQueryBody(const ElementHeader* element)
{
    DocumentState* d = g_document;
    // The first attribute value whenever there is one.
    const char* first = element ? static_cast<const char*>(ListItemAt(element->attributes, 0)) : nullptr;
    // A missing user, group or attribute is replaced by a literal, so no null pointer is read or
    // passed on.
    return TextEscapeFormHead(d && d->currentUser ? d->currentUser->name : "", 0,
                              element && element->group ? element->group->name : "", first ? first : "",
                              g_language);
}

void PostWebQuery(const ElementHeader* element)
{
    if (g_pluginFlag != 1 || !element) return;
    g_toolPorts.postPluginForm(WebQueryBody(element).c_str());
}

void ToolInformation()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(187, ""); break;
    case 0:
        // Phase 2 asks about this remembered element, not about whatever is pointed at by then.
        s_informed = d->pointed;
        ShowPrompt(s_informed ? 188 : 64, "");
        break;
    case 1: ShowPointerReadout(&d->currentPoint); break;
    case 2:
        if (s_informed) PostWebQuery(s_informed);
        else ShowPrompt(64, "");
        // Cleared after use, so that a phase 2 without a new phase 0 gives message 64 instead of
        // repeating the query.
        s_informed = nullptr;
        break;
    default: break;
    }
}
