#include "tools/property_tools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/services.h"
#include "model/model_view.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/end_index.h"
#include "model/floor.h"
#include "model/raster.h"
#include "model/selection.h"
#include "model/skill.h"
#include "model/wall.h"
#include "tools/commit.h"

CameraRecord* g_toolWalkCamera = &g_walkCamera;

namespace {

enum Placement : int32_t { PLACE_NONE, PLACE_BEAM, PLACE_WALL, PLACE_CAMERA, PLACE_DIMENSION, PLACE_RASTER };

#define EDIT_ROW(id, kinds, field, Template, placement) \
    {id, kinds, field, []() -> void* { return g_document->Template; }, placement}

// Constant data: the tool table is filled from it while static objects are being built.
constexpr PropertyEditRow kRows[] = {
    EDIT_ROW(TOOL_ANCHOR_ABSCISSA, KIND_ANCHOR, "worldPoint.x", anchorTemplate, PLACE_RASTER),
    EDIT_ROW(TOOL_ANCHOR_ORDINATE, KIND_ANCHOR, "worldPoint.y", anchorTemplate, PLACE_RASTER),
    EDIT_ROW(TOOL_BEAM_HEIGHT, KIND_BEAM, "height", beamTemplate, PLACE_BEAM),
    EDIT_ROW(TOOL_CAMERA_VIEWER_HEIGHT, KIND_CAMERA, "eye.z", cameraTemplate, PLACE_CAMERA),
    EDIT_ROW(TOOL_CAMERA_TARGET_HEIGHT, KIND_CAMERA, "target.z", cameraTemplate, PLACE_CAMERA),
    EDIT_ROW(TOOL_POST_LENGTH, KIND_POST, "length", postTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_POST_HEIGHT, KIND_POST, "height", postTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_POST_ANGLE, KIND_POST, "angle", postTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_DIMENSION_DISTANCE, KIND_DIMENSION, "distance", dimensionTemplate, PLACE_DIMENSION),
    EDIT_ROW(TOOL_FLOOR_MAJOR_SCALE, 0, "majorScale", floorTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_FLOOR_MINOR_SCALE, 0, "minorScale", floorTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_LAMP_HEIGHT, KIND_LAMP, "position.z", lampTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_OPENING_APRON, KIND_OPENING, "apron", openingTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_OPENING_HEIGHT, KIND_OPENING, "height", openingTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_OPENING_ANGLE, KIND_OPENING, "angle", openingTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_OPENING_STYLE, KIND_OPENING, "style", openingTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_OPENING_HINGE, KIND_OPENING, "hinge", openingTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SYMBOL_HEIGHT, KIND_SYMBOL, "position.z", symbolTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SYMBOL_STYLE, KIND_SYMBOL, "style", symbolTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SKILL_PREMISE, KIND_SKILL, "premiseCount", skillTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SKILL_CONSEQUENCE, KIND_SKILL, "consequenceCount", skillTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SKILL_RENAME, KIND_SKILL, "name", skillTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SLAB_HEIGHT, KIND_SLAB, "height", slabTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SLAB_INFLUENCE, KIND_SLAB, "influence", slabTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SLAB_INCLINATION, KIND_SLAB, "inclination", slabTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SPACE_AREA, KIND_SPACE, "area", spaceTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SPACE_HEIGHT, KIND_SPACE, "height", spaceTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_SPACE_RENAME, KIND_SPACE, "name", spaceTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TASK_STYLE, KIND_TASK, "type", taskTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TASK_PRIORITY, KIND_TASK, "priority", taskTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TASK_COMPLETION, KIND_TASK, "completion", taskTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TASK_WEIGHT, KIND_TASK, "weight", taskTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TEXT_HEIGHT, KIND_TEXT, "height", textTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TEXT_ANGLE, KIND_TEXT, "angle", textTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_TEXT_RENAME, KIND_TEXT, "text", textTemplate, PLACE_NONE),
    EDIT_ROW(TOOL_WALL_HEIGHT, KIND_WALL, "height", wallTemplate, PLACE_WALL),
    EDIT_ROW(TOOL_WALL_INCLINATION, KIND_WALL, "inclination", wallTemplate, PLACE_NONE),
};

#undef EDIT_ROW

bool Connected() { return g_document->connected == 1; }

// A skill's training rows and network are the shared document's, and no text of the session
// carries their change: while connected it would change this copy alone.
bool RefusedWhileConnected()
{
    if (!Connected()) return false;
    ShowPrompt(PROPERTY_EDIT_WHILE_CONNECTED, "");
    return true;
}

// The field of the row's kind: the walk camera has no kind of its own, so the objects'
// fields are all reached through it.
const ElementFieldDescriptor* RowField(const PropertyEditRow& row)
{
    return ElementFieldNamed(ElementDescriptorFor(row.source()), row.field);
}

// Appends a cell with the object's present value and the object.
bool AppendPair(Transaction* t, void* object, const ElementFieldDescriptor* field)
{
    void* old = std::malloc(field->size);
    if (!old) return false;
    ElementFieldRead(object, field, old);
    if (!CommitAdd(t, old)) {
        std::free(old);
        return false;
    }
    return CommitAdd(t, object) != 0;
}

// The pairs of a value edit; false when nothing is to change.
bool RecordEdit(Transaction* t, const PropertyEditRow& row, const ElementFieldDescriptor* field)
{
    DocumentState* d = g_document;
    if (!row.kinds) {
        // The selected floors are taken whatever their value.
        for (FloorRecord* f : ListItems<FloorRecord>(d->floors))
            if (f->selected && !AppendPair(t, f, field)) return false;
    } else {
        List* selected = ListCreate(ListComparePointer, nullptr);
        if (!selected) return false;
        SelectedObjects(selected, row.kinds);
        // A skill's training rows are as wide as its premises and consequences were when they
        // were taken: its counts stay while it has rows, or training would read past a row.
        if (row.type == TOOL_SKILL_PREMISE || row.type == TOOL_SKILL_CONSEQUENCE)
            for (ListNode* node = selected->head; node;) {
                ListNode* next = node->next;
                if (static_cast<SkillRecord*>(node->item)->rows->count > 0) ListRemoveNode(selected, node);
                node = next;
            }
        PropertyEditRecord(t, selected, row.source(), row.field);
        ListDestroy(&selected);
    }
    const bool camera = row.type == TOOL_CAMERA_VIEWER_HEIGHT || row.type == TOOL_CAMERA_TARGET_HEIGHT;
    if (camera && g_displayFlags.walk && g_toolWalkCamera && !AppendPair(t, g_toolWalkCamera, field)) return false;
    return t->objects->count > 0;
}

// A beam or wall leaves its junctions and sets its ends again, which recomputes its
// outline; joining it again is the caller's next step.
template <typename R, void (*Detach)(R*), void (*SetEnds)(R*, const Vec4*, const Vec4*)>
void Unjoin(void* element)
{
    R* r = static_cast<R*>(element);
    Detach(r);
    Vec4 start = r->start, end = r->end;
    SetEnds(r, &start, &end);
}
constexpr auto UnjoinBeam = Unjoin<BeamRecord, BeamDetachJunctions, BeamSetEnds>;
constexpr auto UnjoinWall = Unjoin<WallRecord, WallDetachJunctions, WallSetEnds>;

void PlaceAgain(void* object, int32_t placement)
{
    switch (placement) {
    case PLACE_BEAM:
        UnjoinBeam(object);
        BeamJoinEnds(static_cast<BeamRecord*>(object));
        break;
    case PLACE_WALL:
        UnjoinWall(object);
        WallJoinEnds(static_cast<WallRecord*>(object));
        break;
    case PLACE_CAMERA: {
        CameraRecord* c = static_cast<CameraRecord*>(object);
        Vec4 eye = c->eye, target = c->target;
        CameraLookAt(c, &eye, &target);
        break;
    }
    case PLACE_DIMENSION: {
        DimensionRecord* m = static_cast<DimensionRecord*>(object);
        Vec4 start = m->start, end = m->end;
        DimensionSetEnds(m, &start, &end, m->distance);
        break;
    }
    default: break;
    }
}

// Whether the edit changes an element of the document: the walk camera is this copy's own.
bool EditsTheDocument(const Transaction* t)
{
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next)
        if (node->next->item != g_toolWalkCamera) return true;
    return false;
}

bool SkillQualifies(const SkillRecord* s)
{
    // A skill may use every script variable: its row is then the whole variable list.
    return s->premiseCount > 0 && s->consequenceCount > 0 &&
           static_cast<int64_t>(s->premiseCount) + s->consequenceCount <= g_variableCount && g_variables;
}

}  // namespace

const PropertyEditRow* PropertyEditRowFind(int32_t type)
{
    for (const PropertyEditRow& row : kRows)
        if (row.type == type) return &row;
    return nullptr;
}

void ToolPropertyEdit()
{
    DocumentState* d = g_document;
    if (d->toolPhase != 2) return;
    const PropertyEditRow* row = PropertyEditRowFind(d->currentTool);
    if (!row) return;
    // The floor scales are shared with the collaboration server, which does not take them.
    if (!row->kinds && Connected()) return;
    const ElementFieldDescriptor* field = RowField(*row);
    Transaction* t = field ? CommitBegin(row->type) : nullptr;
    if (!t) return;
    if (!RecordEdit(t, *row, field)) {
        TransactionDestroy(&t);
        ShowPrompt(64, "");
        return;
    }
    // No text of the shared session carries a field's edit: made while connected, it would
    // change this copy alone, and a peer's undo would then take it back here only.
    if (Connected() && EditsTheDocument(t)) {
        TransactionDestroy(&t);
        ShowPrompt(PROPERTY_EDIT_WHILE_CONNECTED, "");
        return;
    }
    // The selection's pairs bring the value cell along; the floors and the walk camera alone do not.
    if (!t->values->count) {
        void* value = std::malloc(field->size);
        if (!value || !CommitAddValue(t, value)) {
            std::free(value);
            TransactionDestroy(&t);
            return;
        }
        ElementFieldRead(row->source(), field, value);
    }
    CommitPush(t);
    if (row->type != TOOL_SKILL_PREMISE && row->type != TOOL_SKILL_CONSEQUENCE && row->type != TOOL_SKILL_RENAME)
        DrawPointMarker(&d->markerPoint, 4);
}

void PropertyEditHandler(Transaction* t)
{
    const PropertyEditRow* row = PropertyEditRowFind(t->type);
    const ElementFieldDescriptor* field = row ? RowField(*row) : nullptr;
    const void* value = ListItemAt(t->values, 0);
    if (!field || !value) return;
    void* last = nullptr;
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next) {
        void* object = node->next->item;
        ElementFieldWrite(object, field, t->applied ? value : node->item);
        PlaceAgain(object, row->placement);
        last = object;
    }
    // Its undone text is not of the "... is undone" form that the commit table holds.
    if (t->type == TOOL_TASK_WEIGHT) ShowPrompt(t->applied ? 359 : 360, "");
    DocumentState* d = g_document;
    d->pointed = static_cast<ElementHeader*>(last);
    UpdateParameterPage();
    if (t->type == TOOL_SPACE_AREA) d->currentChromosome = nullptr;  // the result on show no longer fits
    if (row->placement == PLACE_RASTER) {
        // The image of every raster whose anchors moved, each once.
        std::vector<RasterRecord*> rebuilt;
        for (ListNode* node = t->objects->head; node && node->next; node = node->next->next) {
            RasterRecord* raster = static_cast<AnchorRecord*>(node->next->item)->raster;
            if (!raster || std::find(rebuilt.begin(), rebuilt.end(), raster) != rebuilt.end()) continue;
            rebuilt.push_back(raster);
            RotateRasterImage(raster);
        }
    }
}

void ToolMoveToCurrentFloor()
{
    DocumentState* d = g_document;
    if (d->toolPhase != 2 || Connected()) return;
    Transaction* t = CommitBegin(TOOL_MOVE_TO_FLOOR);
    List* selected = ListCreate(ListComparePointer, nullptr);
    bool ok = t && selected && CommitAdd(t, d->currentFloor);
    if (ok) {
        SelectedObjects(selected, KIND_BEAM | KIND_POST | KIND_DIMENSION | KIND_CURVE | KIND_RASTER | KIND_SYMBOL |
                                      KIND_SLAB | KIND_WALL);
        for (void* element : ListItems<void>(selected))
            if (!CommitAddValue(t, element) || !CommitAddValue(t, ElementGetFloor(element))) ok = false;
    }
    if (selected) ListDestroy(&selected);
    if (!ok || t->values->count == 0) {
        if (ok) ShowPrompt(64, "");
        TransactionDestroy(&t);
        return;
    }
    CommitPush(t);
}

namespace {

// The list of the floor that holds elements of the element's kind; null for another kind.
List* FloorListOf(FloorRecord* floor, int32_t kind)
{
    switch (kind) {
    case KIND_BEAM: return floor->beams;
    case KIND_POST: return floor->posts;
    case KIND_DIMENSION: return floor->dimensions;
    case KIND_CURVE: return floor->curves;
    case KIND_RASTER: return floor->rasters;
    case KIND_SYMBOL: return floor->symbols;
    case KIND_SLAB: return floor->slabs;
    case KIND_WALL: return floor->walls;
    default: return nullptr;
    }
}

void MoveToFloor(void* element, FloorRecord* to)
{
    const int32_t kind = ElementKindOf(element);
    FloorRecord* from = ElementGetFloor(element);
    const ElementFieldDescriptor* floorField = ElementFieldWithRole(ElementDescriptorFor(element), ROLE_FLOOR);
    if (!from || !to || !floorField || !FloorListOf(to, kind)) return;
    if (kind == KIND_BEAM) {
        UnjoinBeam(element);
        EndIndexRemove(from->beamEnds, from->beams, element);
    } else if (kind == KIND_WALL) {
        UnjoinWall(element);
        EndIndexRemove(from->wallEnds, from->walls, element);
    } else {
        ListRemoveItemFromTail(FloorListOf(from, kind), element);
    }
    ListAppend(FloorListOf(to, kind), element);
    ElementFieldWrite(element, floorField, &to);
    if (kind == KIND_BEAM) BeamJoinEnds(static_cast<BeamRecord*>(element));
    if (kind == KIND_WALL) WallJoinEnds(static_cast<WallRecord*>(element));
}

}  // namespace

void MoveToCurrentFloorHandler(Transaction* t)
{
    FloorRecord* target = static_cast<FloorRecord*>(ListItemAt(t->objects, 0));
    for (ListNode* node = t->values->head; node && node->next; node = node->next->next)
        MoveToFloor(node->item, t->applied ? target : static_cast<FloorRecord*>(node->next->item));
    UpdateViews(static_cast<int32_t>(VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT | VIEW_NO_WINDOW), REFRESH_MAQUETTE);
}

void ToolSkillLearning()
{
    DocumentState* d = g_document;
    if (d->toolPhase != 2) return;
    if (RefusedWhileConnected()) return;
    Transaction* t = CommitBegin(TOOL_SKILL_LEARNING);
    List* selected = ListCreate(ListComparePointer, nullptr);
    bool ok = t && selected;
    if (!ok) {
        if (selected) ListDestroy(&selected);
        TransactionDestroy(&t);
        return;
    }
    SelectedObjects(selected, KIND_SKILL);
    for (SkillRecord* skill : ListItems<SkillRecord>(selected)) {
        if (!SkillQualifies(skill)) continue;
        const size_t n = static_cast<size_t>(skill->premiseCount) + static_cast<size_t>(skill->consequenceCount);
        double* row = static_cast<double*>(std::malloc(n * sizeof(double)));
        if (row) std::memcpy(row, g_variables, n * sizeof(double));
        if (!row || !CommitAdd(t, row)) {
            std::free(row);
            ok = false;
            break;
        }
        if (!CommitAdd(t, skill)) {
            ok = false;
            break;
        }
    }
    ListDestroy(&selected);
    if (!ok || t->objects->count == 0) {
        if (ok) ShowPrompt(64, "");
        TransactionDestroy(&t);
        return;
    }
    CommitPush(t);
}

void SkillLearningHandler(Transaction* t)
{
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next) {
        SkillRecord* skill = static_cast<SkillRecord*>(node->next->item);
        if (t->applied) ListAppend(skill->rows, node->item);
        else ListRemoveItemFromTail(skill->rows, node->item);  // the row goes back to the entry
    }
}

void ToolSkillRevision()
{
    DocumentState* d = g_document;
    if (d->toolPhase != 2) return;
    if (RefusedWhileConnected()) return;
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (!selected) return;
    SelectedObjects(selected, KIND_SKILL);
    SkillRecord* skill = ListItemAs<SkillRecord>(selected, 0);
    ListDestroy(&selected);
    if (!skill || !SkillQualifies(skill)) {
        ShowPrompt(64, "");
        return;
    }
    // Training replaces the network: the present one is kept aside for the undo. A skill
    // without training rows gets no new network and nothing is recorded, so an entry never
    // holds a network that a skill is using.
    LearningNetwork* kept = skill->network;
    skill->network = nullptr;
    SkillTrain(skill);
    if (!skill->network) {
        skill->network = kept;
        ShowPrompt(64, "");
        return;
    }
    Transaction* t = CommitBegin(TOOL_SKILL_REVISION);
    if (!CommitAdd(t, skill) || !CommitAddValue(t, kept)) {
        // Unrecorded, the new network could never be undone: the skill keeps its own.
        NetworkDestroy(&skill->network);
        skill->network = kept;
        TransactionDestroy(&t);
        return;
    }
    CommitPushApplied(t);
    CommitAnnounce(t);
}

void SkillRevisionHandler(Transaction* t)
{
    SkillRecord* skill = static_cast<SkillRecord*>(ListItemAt(t->objects, 0));
    ListNode* held = t->values->head;
    if (!skill || !held) return;
    LearningNetwork* other = static_cast<LearningNetwork*>(held->item);
    held->item = skill->network;
    skill->network = other;
}
