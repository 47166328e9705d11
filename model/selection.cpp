#include "model/selection.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/segment.h"
#include "model/beam.h"
#include "model/beam_analysis.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/maquette.h"
#include "model/model_ports.h"
#include "model/opening.h"
#include "model/raster.h"
#include "model/task.h"
#include "model/wall.h"

int32_t g_variableCount = 12;
double* g_variables = nullptr;

namespace {

bool OutsideText() { return g_modelPorts.outsideTextRunning && g_modelPorts.outsideTextRunning(); }

void SetFloorOf(void* element, FloorRecord* floor)
{
    const ElementFieldDescriptor* field = ElementFieldWithRole(ElementDescriptorFor(element), ROLE_FLOOR);
    if (field) *static_cast<FloorRecord**>(field->slot(element)) = floor;
}

void SetCompositeOf(void* element, CompositeRecord* composite, int32_t slot)
{
    if (element) ElementSetComposite(element, composite, slot);
}

void SetTaskOf(void* element, TaskRecord* task)
{
    if (element) ElementSetTask(element, task);
}

void Unselect(const List* list)
{
    for (ElementHeader* e : ListItems<ElementHeader>(list)) e->selected = 0;
}

void AppendSelected(List* out, const List* list, uint32_t kind, uint32_t mask)
{
    if (!(kind & mask) || !list) return;
    for (ElementHeader* e : ListItems<ElementHeader>(list))
        if (e->selected) ListAppend(out, e);
}

void AppendSelected(List* out, const List* list)
{
    AppendSelected(out, list, 1, 1);
}

}  // namespace

void DocumentSetCurrentComposite(CompositeRecord* composite, int32_t flags)
{
    DocumentState* d = g_document;
    d->currentComposite = composite;
    if (flags & 1) {
        SetCompositeOf(d->beamTemplate, composite, 0);
        SetCompositeOf(d->postTemplate, composite, 0);
        SetCompositeOf(d->slabTemplate, composite, 0);
        SetCompositeOf(d->wallTemplate, composite, 0);
    }
    if (flags & 2) SetCompositeOf(d->openingTemplate, composite, 2);
    if (flags & 4) SetCompositeOf(d->openingTemplate, composite, 1);
}

void DocumentSetCurrentFloor(FloorRecord* floor)
{
    DocumentState* d = g_document;
    d->currentFloor = floor;
    void* templates[] = {d->beamTemplate, d->postTemplate, d->curveTemplate, d->slabTemplate, d->symbolTemplate,
                         d->textTemplate, d->wallTemplate, d->dimensionTemplate, d->legendTemplate,
                         d->rasterTemplate};
    for (void* t : templates) SetFloorOf(t, floor);
    if (g_parts)
        for (ElementHeader* part : ListItems<ElementHeader>(g_parts)) SetFloorOf(part, floor);
}

void DocumentSetCurrentElevation(ElevationRecord* elevation)
{
    DocumentState* d = g_document;
    d->currentElevation = elevation;
    const ElevationRecord* line = elevation;
    SegmentRecord facade;
    SegmentThroughPoints(&facade, &line->a, &line->b);
    Vec4 n;
    ElevationNormal(&n, elevation);
    double a = Vec4AngleBetween(&n, &line->a);
    Vec4 origin = Vec4Make(0, 0, 0, 1), foot;
    SegmentProjectPoint(&facade, &origin, &foot, nullptr);
    double distance = Vec4Length(&foot);
    if (a > PI / 2.0) distance = -distance;
    Matrix4& view = d->transforms[1].view;
    double s[3], r[3], t[3];
    Mat4DecomposeInverse(s, r, t, &view);
    Matrix4 x;
    Mat4Identity(&view);
    Mat4Scaling(&x, s[0], s[1], s[2]);
    Mat4Multiply(&view, &x, &view);
    Mat4Translation(&x, t[0], t[1], distance);
    Mat4Multiply(&view, &x, &view);
    Mat4Rotation(&x, r[0], 0, 0);
    Mat4Multiply(&view, &x, &view);
    Mat4Rotation(&x, 0, r[1], 0);
    Mat4Multiply(&view, &x, &view);
    Mat4Rotation(&x, 0, 0, PI / 2.0 - Vec4Angle(&n, 1));
    Mat4Multiply(&view, &x, &view);
}

void DocumentSetCurrentCamera(CameraRecord* camera)
{
    g_document->currentCamera = camera;
    ListClear(g_document->segments2);
    // A text from outside (a peer's step) leaves the user's procedures' solids to the
    // refresh after it, which makes the maquette again as the user's.
    if (OutsideText()) {
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        return;
    }
    // Only what the build makes again: imported and script-made solids would be lost.
    MaquetteRemove();
    MaquetteBuild();
}

void DocumentRemakeSolids()
{
    if (OutsideText()) {
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        return;
    }
    // Through the maquette, which keeps the places of its solids in the list.
    MaquetteRemove();
    ListClear(g_document->solids);
    RunModelProcedure();
}

void DocumentSetCurrentSkill(SkillRecord* skill) { g_document->currentSkill = skill; }
void DocumentSetCurrentSpace(SpaceRecord* space) { g_document->currentSpace = space; }

void DocumentSetCurrentTask(TaskRecord* task)
{
    DocumentState* d = g_document;
    d->currentTask = task;
    void* templates[] = {d->beamTemplate, d->postTemplate, d->curveTemplate, d->openingTemplate, d->symbolTemplate,
                         d->skillTemplate, d->slabTemplate, d->spaceTemplate, d->textTemplate, d->wallTemplate};
    for (void* t : templates) SetTaskOf(t, task);
    if (g_parts)
        for (ElementHeader* part : ListItems<ElementHeader>(g_parts)) SetTaskOf(part, task);
    if (d->taskTemplate) d->taskTemplate->parent = task;
}

void DocumentSetCurrentGroup(GroupRecord* group)
{
    DocumentState* d = g_document;
    d->currentGroup = group;
    void* templates[] = {d->anchorTemplate, d->beamTemplate, d->cameraTemplate, d->postTemplate,
                         d->curveTemplate, d->dimensionTemplate, d->elevationTemplate, d->floorTemplate,
                         d->legendTemplate, d->lampTemplate, d->dependencyTemplate, d->openingTemplate,
                         d->rasterTemplate, d->symbolTemplate, d->skillTemplate, d->slabTemplate,
                         d->spaceTemplate, d->textTemplate, d->viewTemplate, d->wallTemplate, d->taskTemplate};
    auto reset = [group](ElementHeader* e) {
        e->group = group;
        ListClear(e->attributes);
        for (ListNode* field = group->fields->head; field; field = field->next) {
            char* value = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
            if (value && !ListAppend(e->attributes, value)) std::free(value);
        }
    };
    for (void* t : templates)
        if (t) reset(static_cast<ElementHeader*>(t));
    if (g_parts)
        for (ElementHeader* part : ListItems<ElementHeader>(g_parts)) reset(part);
}

void SelectionClear()
{
    DocumentState* d = g_document;
    Unselect(d->cameras);
    Unselect(d->elevations);
    Unselect(d->lamps);
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        f->selected = 0;
        Unselect(f->beams);
        Unselect(f->posts);
        Unselect(f->curves);
        Unselect(f->dimensions);
        Unselect(f->parts);
        for (RasterRecord* raster : ListItems<RasterRecord>(f->rasters)) {
            raster->selected = 0;
            Unselect(raster->anchors);
        }
        Unselect(f->slabs);
        Unselect(f->symbols);
        Unselect(f->texts);
        for (WallRecord* w : ListItems<WallRecord>(f->walls)) {
            w->selected = 0;
            Unselect(w->openings);
        }
    }
    Unselect(d->tasks);
    Unselect(d->dependencies);
    Unselect(d->spaces);
    Unselect(d->skills);
    Unselect(d->views);
}

void SelectedObjects(List* out, uint32_t mask)
{
    DocumentState* d = g_document;
    AppendSelected(out, d->cameras, KIND_CAMERA, mask);
    AppendSelected(out, d->elevations, KIND_ELEVATION, mask);
    AppendSelected(out, d->lamps, KIND_LAMP, mask);
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        if ((mask & KIND_FLOOR) && f->selected) ListAppend(out, f);
        AppendSelected(out, f->beams, KIND_BEAM, mask);
        AppendSelected(out, f->posts, KIND_POST, mask);
        AppendSelected(out, f->curves, KIND_CURVE, mask);
        AppendSelected(out, f->dimensions, KIND_DIMENSION, mask);
        AppendSelected(out, f->parts, KIND_PART, mask);
        if (mask & (KIND_RASTER | KIND_ANCHOR))
            for (RasterRecord* raster : ListItems<RasterRecord>(f->rasters)) {
                if ((mask & KIND_RASTER) && raster->selected) ListAppend(out, raster);
                AppendSelected(out, raster->anchors, KIND_ANCHOR, mask);
            }
        AppendSelected(out, f->slabs, KIND_SLAB, mask);
        AppendSelected(out, f->symbols, KIND_SYMBOL, mask);
        AppendSelected(out, f->texts, KIND_TEXT, mask);
        if (mask & (KIND_WALL | KIND_OPENING))
            for (WallRecord* w : ListItems<WallRecord>(f->walls)) {
                if ((mask & KIND_WALL) && w->selected) ListAppend(out, w);
                AppendSelected(out, w->openings, KIND_OPENING, mask);
            }
    }
    AppendSelected(out, d->tasks, KIND_TASK, mask);
    AppendSelected(out, d->dependencies, KIND_DEPENDENCY, mask);
    AppendSelected(out, d->spaces, KIND_SPACE, mask);
    AppendSelected(out, d->skills, KIND_SKILL, mask);
    AppendSelected(out, d->views, KIND_VIEW, mask);
}

void SelectedObjectsInView(List* out)
{
    DocumentState* d = g_document;
    switch (d->activeViewKind) {
    case VIEW_PLAN:
        AppendSelected(out, d->cameras);
        AppendSelected(out, d->elevations);
        AppendSelected(out, d->lamps);
        for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
            AppendSelected(out, f->beams);
            AppendSelected(out, f->posts);
            AppendSelected(out, f->curves);
            AppendSelected(out, f->dimensions);
            AppendSelected(out, f->parts);
            for (RasterRecord* raster : ListItems<RasterRecord>(f->rasters)) {
                if (raster->selected) ListAppend(out, raster);
                else AppendSelected(out, raster->anchors);
            }
            AppendSelected(out, f->slabs);
            AppendSelected(out, f->symbols);
            AppendSelected(out, f->texts);
            for (WallRecord* w : ListItems<WallRecord>(f->walls)) {
                if (w->selected) ListAppend(out, w);
                else AppendSelected(out, w->openings);
            }
        }
        break;
    case VIEW_FACADE:
        AppendSelected(out, d->floors);
        break;
    case VIEW_SCHEDULE:
        AppendSelected(out, d->tasks);
        AppendSelected(out, d->dependencies);
        break;
    case VIEW_LAYOUT:
        AppendSelected(out, d->views);
        break;
    case VIEW_CRITERIA:
        AppendSelected(out, d->spaces);
        break;
    case VIEW_SOLVER:
        AppendSelected(out, d->skills);
        break;
    default:
        break;
    }
}

int32_t SelectionCount()
{
    List* list = ListCreate(ListComparePointer, nullptr);
    if (!list) return 0;
    SelectedObjectsInView(list);
    int32_t count = static_cast<int32_t>(list->count);
    ListDestroy(&list);
    return count;
}

void DocumentAnalyseBeams(uint32_t kindMask)
{
    if (!(kindMask & KIND_BEAM)) return;
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors))
        for (BeamRecord* b : ListItems<BeamRecord>(f->beams)) BeamAnalyse(b);
}

void DocumentOrderTasks()
{
    DocumentState* d = g_document;
    List* ordered = ListCreate(ListComparePointer, ListFreeAs<TaskRecord, TaskDestroy>);
    if (!ordered) return;
    if (d->tasks->head) TaskCollectTree(ordered, static_cast<TaskRecord*>(d->tasks->head->item));
    // Tasks outside the root's tree keep their place after it: dropping them from the
    // only list that owns them would lose them.
    std::unordered_set<const TaskRecord*> placed;
    for (TaskRecord* t : ListItems<TaskRecord>(ordered)) placed.insert(t);
    for (TaskRecord* t : ListItems<TaskRecord>(d->tasks))
        if (placed.insert(t).second) ListAppend(ordered, t);
    d->tasks->free = nullptr;
    ListDestroy(&d->tasks);
    d->tasks = ordered;
}

void VariablesReset()
{
    std::free(g_variables);
    g_variables = nullptr;
    if (g_variableCount <= 0) {
        // An empty array, but a real one, so that readers need no special case.
        g_variables = static_cast<double*>(std::malloc(sizeof(double)));
        return;
    }
    g_variables = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(g_variableCount)));
    if (!g_variables) return;
    for (int32_t i = 0; i < g_variableCount; i++) g_variables[i] = 1.0;
}
