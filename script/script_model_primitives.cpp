// The primitives that build and edit the model: each copies the template of its kind,
// fills the copy from its operands and records it through the journal seam, so that the
// tool's handler links it, announces it and refreshes the views as after the tool itself.
#include <cstdlib>
#include <vector>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/work_prices.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/curve.h"
#include "model/deletion.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/vertex_insertion.h"
#include "model/wall.h"
#include "script/script_primitive_args.h"
#include "script/script_primitives.h"
#include "script/script_walk.h"

// The primitives of this family, named by the primitives' table.
namespace script_model {

template <typename T>
T* At(List* list, double index)
{
    int32_t i = ScriptTruncate(index);
    if (!list || i < 0) return nullptr;
    return static_cast<T*>(ListItemAt(list, static_cast<uint32_t>(i)));
}

// A list that a refused step leaves to the primitive; it may never have been made.
void DropList(List** list)
{
    if (*list) ListDestroy(list);
}

// Records one step through the seam; without it (or a document) nothing is recorded and
// the copy is freed.
ScriptCell* Record(int32_t type, void* created, List* values)
{
    List* objects = ListCreate(ListComparePointer, nullptr);
    if (objects && created) ListAppend(objects, created);
    if (objects && g_scriptPorts.document.recordStep && g_scriptPorts.document.recordStep(type, objects, values)) return g_scriptTrue;
    DropList(&objects);
    DropList(&values);
    if (created) ElementDestroy(created);
    return g_scriptFalse;
}

List* PreviousCurrent(void* previous)
{
    List* values = ListCreate(ListComparePointer, nullptr);
    if (values && previous) ListAppend(values, previous);
    return values;
}

// The group at index, or null; the caller refuses on null.
GroupRecord* Group(double index) { return At<GroupRecord>(g_document->groups, index); }
FloorRecord* Floor(double index) { return At<FloorRecord>(g_document->floors, index); }
CompositeRecord* Composite(double index) { return At<CompositeRecord>(g_document->composites, index); }

Vec4 Point(double x, double y, double z = 0) { return Vec4{x, y, z, 1}; }

// A closed path of the numbers read in pairs; null when one is not a number or fewer
// than `least` points were read.
PathRecord* PairsPath(const std::vector<ScriptCell*>& cells, size_t from, size_t least)
{
    if ((cells.size() - from) % 2 != 0) return nullptr;
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    path->open = 0;
    for (size_t i = from; i + 1 < cells.size(); i += 2) {
        PointNode* node = nullptr;
        if (cells[i]->type != SCRIPT_NUMBER || cells[i + 1]->type != SCRIPT_NUMBER || !(node = PointNodeCreate())) {
            PathDestroy(&path);
            return nullptr;
        }
        node->position = Point(cells[i]->number, cells[i + 1]->number);
        ListAppend(path->points, node);
    }
    if (path->points->count < least) PathDestroy(&path);
    return path;
}

// ---- Creations

// What a creation makes current for its copy, each looked up by its operand's index (a
// negative position: not used); an index past the end of its list refuses the call.
struct Designated {
    GroupRecord* group = nullptr;
    FloorRecord* floor = nullptr;
    CompositeRecord* composite = nullptr;
    CompositeRecord* frame = nullptr;  // the opening's frame composite
    bool ok = false;
};

Designated Designate(const double* v, int32_t group, int32_t floor, int32_t composite, int32_t frame = -1)
{
    Designated d;
    d.group = Group(v[group]);
    d.floor = floor >= 0 ? Floor(v[floor]) : nullptr;
    d.composite = composite >= 0 ? Composite(v[composite]) : nullptr;
    d.frame = frame >= 0 ? Composite(v[frame]) : nullptr;
    d.ok = d.group && (floor < 0 || d.floor) && (composite < 0 || d.composite) && (frame < 0 || d.frame);
    return d;
}

// A kind's template and how to make and free a record of it.
template <typename T>
struct Kind {
    T* (*copy)(const T*);
    T* (*create)();
    void (*destroy)(T**);
    T* DocumentState::*slot;
};

// A text every copy of a shared document applies makes its element from the kind's defaults,
// never from this copy's template (the user's settings of the tool, the current task, the
// glazing chosen), which the other copies do not share: for the time of the creation a fresh
// template stands in the document's, in the root task with the first composite, as a new
// document's templates start.
template <typename T>
struct SharedTemplate {
    const Kind<T>& kind;
    T* kept = nullptr;
    explicit SharedTemplate(const Kind<T>& k) : kind(k)
    {
        DocumentState* doc = g_document;
        T* fresh = ScriptEveryCopyText() ? kind.create() : nullptr;
        if (!fresh) return;
        TaskRecord* root = doc->tasks ? static_cast<TaskRecord*>(ListItemAt(doc->tasks, 0)) : nullptr;
        CompositeRecord* first = doc->composites ? static_cast<CompositeRecord*>(ListItemAt(doc->composites, 0)) : nullptr;
        ElementSetTask(fresh, root);
        for (int32_t slot = 0; slot < 3; ++slot) ElementSetComposite(fresh, first, slot);
        kept = doc->*kind.slot;
        doc->*kind.slot = fresh;
    }
    ~SharedTemplate()
    {
        if (!kept) return;
        T* fresh = g_document->*kind.slot;
        g_document->*kind.slot = kept;
        kind.destroy(&fresh);
    }
    SharedTemplate(const SharedTemplate&) = delete;
    SharedTemplate& operator=(const SharedTemplate&) = delete;
};

// Makes the designated records current, copies the kind's template with them, lets fill
// complete the copy (fill also gets null when the copy could not be made, to free what it
// was to take), puts the current records back and records the copy with the values. The
// template keeps its own frame composite: the opening's is the copy's alone.
template <typename T, typename Fill>
ScriptCell* Create(int32_t type, const Designated& d, const Kind<T>& kind, Fill fill, List* values = nullptr)
{
    DocumentState* doc = g_document;
    GroupRecord* group = doc->currentGroup;
    FloorRecord* floor = doc->currentFloor;
    CompositeRecord* composite = doc->currentComposite;
    T* r = nullptr;
    {
        SharedTemplate<T> shared(kind);
        T* tmpl = doc->*kind.slot;
        CompositeRecord* frame = ElementGetComposite(tmpl, 2);
        DocumentSetCurrentGroup(d.group);
        if (d.floor) DocumentSetCurrentFloor(d.floor);
        if (d.frame) DocumentSetCurrentComposite(d.frame, 2);
        if (d.composite) DocumentSetCurrentComposite(d.composite, 1);
        r = kind.copy(tmpl);
        fill(r);
        if (group) DocumentSetCurrentGroup(group);
        if (floor) DocumentSetCurrentFloor(floor);
        if (d.frame) ElementSetComposite(tmpl, frame, 2);
        DocumentSetCurrentComposite(composite, 1);
    }
    if (r) return Record(type, r, values);
    DropList(&values);
    return g_scriptFalse;
}

const Kind<WallRecord> kWall{WallCopy, WallCreate, WallDestroy, &DocumentState::wallTemplate};
const Kind<PostRecord> kPost{PostCopy, PostCreate, PostDestroy, &DocumentState::postTemplate};
const Kind<CameraRecord> kCamera{CameraCopy, CameraCreate, CameraDestroy, &DocumentState::cameraTemplate};
const Kind<ElevationRecord> kElevation{ElevationCopy, ElevationCreate, ElevationDestroy, &DocumentState::elevationTemplate};
const Kind<FloorRecord> kFloor{FloorCopy, FloorCreate, FloorDestroy, &DocumentState::floorTemplate};
const Kind<LampRecord> kLamp{LampCopy, LampCreate, LampDestroy, &DocumentState::lampTemplate};
const Kind<OpeningRecord> kOpening{OpeningCopy, OpeningCreate, OpeningDestroy, &DocumentState::openingTemplate};
const Kind<CurveRecord> kCurve{CurveCopy, CurveCreate, CurveDestroy, &DocumentState::curveTemplate};
const Kind<SymbolRecord> kSymbol{SymbolCopy, SymbolCreate, SymbolDestroy, &DocumentState::symbolTemplate};
const Kind<SlabRecord> kSlab{SlabCopy, SlabCreate, SlabDestroy, &DocumentState::slabTemplate};
const Kind<DimensionRecord> kDimension{DimensionCopy, DimensionCreate, DimensionDestroy, &DocumentState::dimensionTemplate};

ScriptCell* PrimWall(ScriptCell* a)
{
    double v[9];
    if (!g_document || !ScriptReadNumbers(a, v, 9)) return g_scriptFalse;
    Designated d = Designate(v, 0, 1, 3);
    if (!d.ok) return g_scriptFalse;
    return Create(TOOL_WALL, d, kWall, [&](WallRecord* w) {
        if (!w) return;
        w->justification = ScriptTruncate(v[2]);
        w->height = v[4];
        Vec4 start = Point(v[5], v[6]), end = Point(v[7], v[8]);
        WallSetEnds(w, &start, &end);
    });
}

ScriptCell* PrimPost(ScriptCell* a)
{
    double v[6];
    if (!g_document || !ScriptReadNumbers(a, v, 6)) return g_scriptFalse;
    Designated d = Designate(v, 0, 1, 2);
    if (!d.ok) return g_scriptFalse;
    return Create(TOOL_POST, d, kPost, [&](PostRecord* p) {
        if (!p) return;
        p->height = v[3];
        p->position = Point(v[4], v[5]);
    });
}

ScriptCell* PrimCamera(ScriptCell* a)
{
    double v[7];
    if (!g_document || !ScriptReadNumbers(a, v, 7)) return g_scriptFalse;
    Designated d = Designate(v, 0, -1, -1);
    if (!d.ok) return g_scriptFalse;
    auto fill = [&](CameraRecord* c) {
        if (!c) return;
        Vec4 eye = Point(v[1], v[2], v[3]), target = Point(v[4], v[5], v[6]);
        CameraLookAt(c, &eye, &target);
    };
    return Create(TOOL_CAMERA, d, kCamera, fill,
                  PreviousCurrent(g_document->currentCamera));
}

ScriptCell* PrimElevation(ScriptCell* a)
{
    double v[5];
    if (!g_document || !ScriptReadNumbers(a, v, 5)) return g_scriptFalse;
    Designated d = Designate(v, 0, -1, -1);
    if (!d.ok) return g_scriptFalse;
    auto fill = [&](ElevationRecord* e) {
        if (!e) return;
        e->a = Point(v[1], v[2]);
        e->b = Point(v[3], v[4]);
    };
    return Create(TOOL_ELEVATION, d, kElevation, fill,
                  PreviousCurrent(g_document->currentElevation));
}

ScriptCell* PrimFloor(ScriptCell* a)
{
    double v[4];
    if (!g_document || !ScriptReadNumbers(a, v, 4)) return g_scriptFalse;
    Designated d = Designate(v, 0, -1, -1);
    if (!d.ok) return g_scriptFalse;
    for (ListNode* n = g_document->floors->head; n; n = n->next) {
        FloorRecord* existing = static_cast<FloorRecord*>(n->item);
        if (existing->level != v[1]) continue;
        // A level can hold one floor: the existing one is shown instead, and the call,
        // having recorded nothing, reports its refusal.
        DocumentSetCurrentFloor(existing);
        if (g_scriptPorts.document.refreshBrowser) g_scriptPorts.document.refreshBrowser(128, 0);
        UpdateViews(7, 1);
        ShowPrompt(443, "");
        return g_scriptFalse;
    }
    auto fill = [&](FloorRecord* f) {
        if (!f) return;
        f->level = v[1];
        f->majorScale = v[2];
        f->minorScale = v[3];
    };
    return Create(TOOL_FLOOR, d, kFloor, fill, PreviousCurrent(g_document->currentFloor));
}

ScriptCell* PrimLamp(ScriptCell* a)
{
    double v[4];
    if (!g_document || !ScriptReadNumbers(a, v, 4)) return g_scriptFalse;
    Designated d = Designate(v, 0, -1, -1);
    if (!d.ok) return g_scriptFalse;
    return Create(TOOL_LAMP, d, kLamp, [&](LampRecord* l) {
        if (l) l->position = Point(v[1], v[2], v[3]);
    });
}

ScriptCell* PrimOpening(ScriptCell* a)
{
    double v[9];
    if (!g_document || !ScriptReadNumbers(a, v, 9)) return g_scriptFalse;
    Designated d = Designate(v, 0, -1, 2, 1);
    ElementHeader* wall = ElementFromId(ScriptTruncate(v[3]));
    if (!d.ok || ElementKindOf(wall) != KIND_WALL) return g_scriptFalse;
    return Create(TOOL_OPENING, d, kOpening, [&](OpeningRecord* o) {
        if (!o) return;
        o->wall = static_cast<WallRecord*>(static_cast<void*>(wall));
        o->startOffset = v[4];
        o->endOffset = v[5];
        o->apron = v[6];
        o->height = v[7];
        o->style = ScriptTruncate(v[8]);
    });
}

ScriptCell* PrimCurve(ScriptCell* a)
{
    std::vector<ScriptCell*> cells = ScriptOperands(a);
    double v[4];
    if (!g_document || !ScriptReadNumbers(a, v, 4)) return g_scriptFalse;
    Designated d = Designate(v, 0, 1, -1);
    if (!d.ok) return g_scriptFalse;
    PathRecord* path = PairsPath(cells, 4, 1);
    if (!path) return g_scriptFalse;
    return Create(TOOL_CURVE, d, kCurve, [&](CurveRecord* c) {
        if (!c) {
            PathDestroy(&path);
            return;
        }
        c->colour = ScriptTruncate(v[2]);
        c->width = ScriptTruncate(v[3]);
        PathDestroy(&c->path);
        c->path = path;
    });
}

ScriptCell* PrimSymbol(ScriptCell* a)
{
    double v[6];
    if (!g_document || !ScriptReadNumbers(a, v, 6)) return g_scriptFalse;
    Designated d = Designate(v, 0, 1, -1);
    if (!d.ok) return g_scriptFalse;
    return Create(TOOL_SYMBOL, d, kSymbol, [&](SymbolRecord* s) {
        if (!s) return;
        s->style = ScriptTruncate(v[2]);
        s->flood = ScriptTruncate(v[3]);
        s->position = Point(v[4], v[5]);
    });
}

ScriptCell* PrimSlab(ScriptCell* a)
{
    std::vector<ScriptCell*> cells = ScriptOperands(a);
    double v[5];
    if (!g_document || !ScriptReadNumbers(a, v, 5) || cells.size() < 6) return g_scriptFalse;
    Designated d = Designate(v, 0, 1, 2);
    if (!d.ok) return g_scriptFalse;
    RegionRecord* region = RegionCreate();
    if (!region) return g_scriptFalse;
    for (size_t i = 5; i < cells.size(); ++i) {
        // A contour's numbers are walked once (a circular list stops with its note), and the
        // pairs of edges the check compares are charged before it runs.
        std::vector<ScriptCell*> numbers;
        const bool walked = ScriptWalkElements(cells[i], &numbers);
        PathRecord* path = walked && cells[i]->type == SCRIPT_PAIR ? PairsPath(numbers, 0, 3) : nullptr;
        const uint64_t n = path ? path->points->count : 0;
        if (!path || !ScriptVisitItems(n) || !ScriptWork(PATH_EDGE_PAIR_WORK * PathEdgePairs(n)) ||
            PathSelfIntersects(path)) {
            PathDestroy(&path);
            RegionDestroy(&region);
            return g_scriptFalse;
        }
        ListAppend(region->contours, path);
    }
    return Create(TOOL_SLAB, d, kSlab, [&](SlabRecord* s) {
        if (!s) {
            RegionDestroy(&region);
            return;
        }
        s->flood = ScriptTruncate(v[3]);
        RegionDestroy(&s->contours);
        s->contours = region;
    });
}

ScriptCell* PrimDimension(ScriptCell* a)
{
    double v[7];
    if (!g_document || !ScriptReadNumbers(a, v, 7)) return g_scriptFalse;
    Designated d = Designate(v, 0, 1, -1);
    if (!d.ok) return g_scriptFalse;
    return Create(TOOL_DIMENSION, d, kDimension, [&](DimensionRecord* r) {
        if (!r) return;
        Vec4 start = Point(v[3], v[4]), end = Point(v[5], v[6]);
        DimensionSetEnds(r, &start, &end, v[2]);
    });
}

// ---- Steps on existing records

bool AppendBlock(List* list, int32_t value)
{
    int32_t* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (!block) return false;
    *block = value;
    if (ListAppend(list, block)) return true;
    std::free(block);
    return false;
}

ScriptCell* PrimGeometral(ScriptCell* a)
{
    double v[4];
    if (!g_document || !g_scriptPorts.document.recordStep || !ScriptReadNumbers(a, v, 4)) return g_scriptFalse;
    int32_t kind = ScriptTruncate(v[1]);
    // Both ids must name a record of the kind: undo makes the previous one current again.
    ElementHeader* chosen = ElementFromId(ScriptTruncate(v[2]));
    ElementHeader* previous = ElementFromId(ScriptTruncate(v[3]));
    if ((kind != KIND_CAMERA && kind != KIND_ELEVATION && kind != KIND_FLOOR) || ElementKindOf(chosen) != kind ||
        ElementKindOf(previous) != kind)
        return g_scriptFalse;
    List* objects = ListCreate(nullptr, nullptr);
    List* values = ListCreate(nullptr, nullptr);
    bool ok = objects && values && AppendBlock(objects, ScriptTruncate(v[0])) && AppendBlock(objects, kind) &&
              AppendBlock(values, ScriptTruncate(v[2])) && AppendBlock(values, ScriptTruncate(v[3]));
    if (ok && g_scriptPorts.document.recordStep(TOOL_GEOMETRAL, objects, values)) return g_scriptTrue;
    for (List* list : {objects, values})
        for (ListNode* n = list ? list->head : nullptr; n; n = n->next) std::free(n->item);
    DropList(&objects);
    DropList(&values);
    return g_scriptFalse;
}

// The deletion goes through DeletionPrepare like the deletion tool's: the records the
// document cannot do without are refused on this road too.
// What this copy has current (its task, floor, elevation, camera) is its own, and a deletion
// refuses it: before a deletion that every copy applies, the first of its kind that the
// deletion leaves becomes current here, or, when it leaves none, the first of its kind, which
// the deletion then leaves on every copy alike.
template <typename T>
void CurrentAside(List* objects, const List* kinds, T* current, void (*make)(T*))
{
    if (!current || !kinds || !kinds->head || ListIndexOf(objects, current) < 0) return;
    T* other = static_cast<T*>(kinds->head->item);
    for (T* candidate : ListItems<T>(const_cast<List*>(kinds)))
        if (ListIndexOf(objects, candidate) < 0) {
            other = candidate;
            break;
        }
    if (other != current) make(other);
}

void CurrentsAside(List* objects)
{
    DocumentState* d = g_document;
    CurrentAside(objects, d->tasks, d->currentTask, DocumentSetCurrentTask);
    CurrentAside(objects, d->floors, d->currentFloor, DocumentSetCurrentFloor);
    CurrentAside(objects, d->elevations, d->currentElevation, DocumentSetCurrentElevation);
    CurrentAside(objects, d->cameras, d->currentCamera, DocumentSetCurrentCamera);
}

ScriptCell* PrimDelete(ScriptCell* a)
{
    if (!g_document || !g_scriptPorts.document.recordStep) return g_scriptFalse;
    List* objects = ListCreate(ListComparePointer, nullptr);
    if (!objects) return g_scriptFalse;
    for (ScriptCell* c : ScriptOperands(a)) {
        if (c->type != SCRIPT_NUMBER) break;
        ElementHeader* e = ElementFromId(ScriptTruncate(c->number));
        if (e) ListAppend(objects, e);
    }
    if (ScriptEveryCopyText()) CurrentsAside(objects);
    DeletionPrepare(objects, g_document->connected);
    if (objects->count == 0) {
        DropList(&objects);
        return g_scriptFalse;
    }
    if (g_scriptPorts.document.recordStep(TOOL_DELETION, objects, nullptr)) return g_scriptTrue;
    DropList(&objects);
    return g_scriptFalse;
}

// The curve or slab with the id whose path (a curve's, a slab's first contour) the vertex
// primitives work on; null for any other element.
PathRecord* VertexPath(double id, void** element)
{
    *element = ElementFromId(ScriptTruncate(id));
    int32_t kind = ElementKindOf(*element);
    return kind == KIND_CURVE || kind == KIND_SLAB ? DeletionVertexPath(*element) : nullptr;
}

// Records a step of the type on an existing curve or slab with the values: a block
// holding the index first, then the point node. When it cannot be recorded the block is
// freed, and the node too when it is a new one.
ScriptCell* RecordVertexStep(int32_t type, void* element, void* block, PointNode* node, bool newNode)
{
    List* objects = ListCreate(ListComparePointer, nullptr);
    List* values = ListCreate(nullptr, nullptr);
    if (objects && values && block && node && ListAppend(objects, element) && ListAppend(values, block) &&
        ListAppend(values, node) && g_scriptPorts.document.recordStep(type, objects, values))
        return g_scriptTrue;
    DropList(&objects);
    DropList(&values);
    std::free(block);
    if (newNode) PointNodeDestroy(&node);
    return g_scriptFalse;
}

// Inserts a vertex at an index from 0 to the number of points (the last appends); an
// index past that would record a step that inserts nothing, so it is refused.
ScriptCell* PrimVertex(ScriptCell* a)
{
    double v[4];
    void* element = nullptr;
    if (!g_document || !g_scriptPorts.document.recordStep || !ScriptReadNumbers(a, v, 4)) return g_scriptFalse;
    PathRecord* path = VertexPath(v[0], &element);
    int32_t index = ScriptTruncate(v[1]);
    if (!path || index < 0 || static_cast<uint32_t>(index) > path->points->count) return g_scriptFalse;
    VertexInsertion* at = static_cast<VertexInsertion*>(std::malloc(sizeof(VertexInsertion)));
    if (at) *at = {index, 0};
    PointNode* node = PointNodeCreate();
    if (node) node->position = Point(v[2], v[3]);
    return RecordVertexStep(TOOL_VERTEX, element, at, node, true);
}

ScriptCell* PrimDeleteVertex(ScriptCell* a)
{
    double v[2];
    void* element = nullptr;
    if (!g_document || !g_scriptPorts.document.recordStep || !ScriptReadNumbers(a, v, 2)) return g_scriptFalse;
    PathRecord* path = VertexPath(v[0], &element);
    int32_t index = ScriptTruncate(v[1]);
    if (!path || index < 0 || static_cast<uint32_t>(index) >= path->points->count ||
        !DeletionVertexAllowed(element))
        return g_scriptFalse;
    int32_t* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (block) *block = index;
    PointNode* node = static_cast<PointNode*>(ListItemAt(path->points, static_cast<uint32_t>(index)));
    return RecordVertexStep(TOOL_DELETE_VERTEX, element, block, node, false);
}

}  // namespace script_model

