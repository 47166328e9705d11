#include "model/space.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/view_bits.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/slab.h"
#include "model/task.h"

double g_layoutCellSize = 1.0;
double g_layoutRatio = 1.6180339;

namespace {

int32_t* NewCell(int32_t value)
{
    int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (cell) *cell = value;
    return cell;
}

int32_t CellValue(const ListNode* node) { return *static_cast<const int32_t*>(node->item); }

// A cell count from a ceiling; a negative area or cell size would otherwise give NaN or
// infinity, whose conversion to an integer is undefined.
int32_t CellCount(double cells)
{
    if (!(cells > 0.0)) return 0;
    if (cells >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(std::ceil(cells));
}

}  // namespace

SpaceRecord* SpaceCreate()
{
    SpaceRecord* s = static_cast<SpaceRecord*>(std::calloc(1, sizeof(SpaceRecord)));
    if (!s) return nullptr;
    int32_t ok = ElementHeaderCreate(s, KIND_SPACE);
    s->relations = ListCreate(ListComparePointer, FreeAndNull);
    if (!ok || !s->relations) {
        SpaceDestroy(&s);
        return nullptr;
    }
    SpaceInit(s);
    return s;
}

void SpaceDestroy(SpaceRecord** space)
{
    SpaceRecord* s = *space;
    if (!s) return;
    ElementHeaderDestroy(s);
    if (s->relations) ListDestroy(&s->relations);
    std::free(s);
    *space = nullptr;
}

void SpaceInit(SpaceRecord* space)
{
    space->selected = 0;
    space->group = nullptr;
    space->task = nullptr;
    space->flood = 8;
    space->area = 0.0;
    space->height = 3.0;
    std::strcpy(space->name, "-");
}

SpaceRecord* SpaceCopy(const SpaceRecord* space)
{
    SpaceRecord* copy = SpaceCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, space)) {
        SpaceDestroy(&copy);
        return nullptr;
    }
    copy->task = space->task;
    copy->flood = space->flood;
    copy->area = space->area;
    copy->height = space->height;
    std::memcpy(copy->name, space->name, sizeof copy->name);
    for (ListNode* n = space->relations->head; n; n = n->next) {
        int32_t* cell = NewCell(CellValue(n));
        if (!cell || !ListAppend(copy->relations, cell)) {
            std::free(cell);
            SpaceDestroy(&copy);
            return nullptr;
        }
    }
    return copy;
}

void SpaceLink(SpaceRecord* space)
{
    List* spaces = g_document->spaces;
    List* own = space->relations;
    ListNode* marker = own->head;
    uint32_t m = 0;
    while (marker && CellValue(marker) != SPACE_RELATION_MARKER) {
        marker = marker->next;
        m++;
    }
    if (marker) {
        // Give every later space back the cell it kept for this one, at the same place.
        uint32_t j = 0;
        for (ListNode* n = marker->next; n; n = n->next, j++) {
            SpaceRecord* later = static_cast<SpaceRecord*>(ListItemAt(spaces, m + j));
            bool placed = false;
            if (later) {
                List* theirs = later->relations;
                placed = ListInsertAt(theirs, n->item, j < theirs->count ? j : theirs->count) != nullptr;
            }
            if (!placed) std::free(n->item);  // the space it belonged to is gone
            n->item = nullptr;
        }
        std::free(marker->item);
        marker->item = nullptr;
        while (own->count > m) ListRemoveTail(own);
        if (!ListInsertAt(spaces, space, m < spaces->count ? m : spaces->count)) ListAppend(spaces, space);
    } else {
        ListAppend(spaces, space);
    }
    ListAppend(space->group->members, space);
    ListAppend(space->task->elements, space);
}

void SpaceUnlink(SpaceRecord* space)
{
    List* spaces = g_document->spaces;
    int32_t i = ListIndexOf(spaces, space);
    if (i >= 0) {
        // The marker's place is where the space goes back: a missing cell reads as 0 anyway.
        while (space->relations->count < static_cast<uint32_t>(i)) {
            int32_t* zero = NewCell(0);
            if (!zero || !ListAppend(space->relations, zero)) {
                std::free(zero);
                return;
            }
        }
        int32_t* marker = NewCell(SPACE_RELATION_MARKER);
        // Without the marker the next link could not put the cells back: keep the space in.
        if (!marker || !ListAppend(space->relations, marker)) {
            std::free(marker);
            return;
        }
        ListNode* node = ListNodeAt(spaces, static_cast<uint32_t>(i))->next;
        for (uint32_t j = 0; node; node = node->next, j++) {
            SpaceRecord* later = static_cast<SpaceRecord*>(node->item);
            ListNode* cell = ListNodeAt(later->relations, j);
            // A later space short of cells still gets one back, so positions stay aligned.
            void* item = cell ? cell->item : NewCell(0);
            if (!item || !ListAppend(space->relations, item)) {
                if (!cell) std::free(item);
                continue;
            }
            if (cell) ListRemoveNode(later->relations, cell);
        }
        ListRemoveAt(spaces, static_cast<uint32_t>(i));
    }
    ListRemoveItemFromTail(space->group->members, space);
    ListRemoveItemFromTail(space->task->elements, space);
}

int32_t SpaceRelation(const SpaceRecord* a, const SpaceRecord* b)
{
    int32_t ia = ListIndexOf(g_document->spaces, a);
    int32_t ib = ListIndexOf(g_document->spaces, b);
    if (ia < 0 || ib < 0 || ia == ib) return 0;
    const SpaceRecord* later = ia > ib ? a : b;
    int32_t k = (ia > ib ? ia - ib : ib - ia) - 1;
    const int32_t* cell = static_cast<const int32_t*>(ListItemAt(later->relations, static_cast<uint32_t>(k)));
    return cell ? *cell : 0;
}

const PathRecord* SpaceLayoutSite(double totalArea)
{
    FloorRecord* floor = g_document->currentFloor;
    if (!floor || !floor->slabs) return nullptr;
    for (SlabRecord* slab : ListItems<SlabRecord>(floor->slabs)) {
        if (!slab->selected) continue;
        const RegionRecord* region = slab->contours;
        if (!region || !region->contours->head || !(RegionArea(region) > totalArea)) continue;
        return static_cast<const PathRecord*>(region->contours->head->item);
    }
    return nullptr;
}

void SpaceLayoutGrid(double* totalArea, int32_t* columns, int32_t* rows, BoundingBox* box)
{
    double total = 0.0;
    for (SpaceRecord* s : ListItems<SpaceRecord>(g_document->spaces)) total += s->area;
    *totalArea = total;
    double cell = g_layoutCellSize;
    if (const PathRecord* outline = SpaceLayoutSite(total)) {
        BoundingBoxFromPoints(box, outline->points);
        *columns = CellCount((box->max.x - box->min.x) / cell);
        *rows = CellCount((box->max.y - box->min.y) / cell);
        return;
    }
    *rows = CellCount(std::sqrt(3.0 * total / g_layoutRatio) / cell);
    *columns = CellCount(*rows * g_layoutRatio);
    box->min = Vec4Make(0, 0, 0, 1);
    box->max = Vec4Make(*columns * cell, *rows * cell, 0, 1);
}

namespace {

// The relations are owned cells, not a field.
constexpr ElementFieldDescriptor kSpaceFields[] = {
    {ELEMENT_FIELD(SpaceRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(SpaceRecord, flood), -1, -1, ROLE_FLOOD, element_kind::kColour},
    {ELEMENT_FIELD(SpaceRecord, area), 634, 603, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SpaceRecord, height), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SpaceRecord, name), 840, -1, ROLE_NONE, element_kind::kAny},
};

// A handle of a space is one cell of the criteria matrix: it steps 0 -> 1 -> 2 -> 0
// forwards and back again; other values stay. The press steps it at once.
void SpaceRelationStep(SpaceRecord* space, int32_t cell, bool forwards)
{
    auto* value = space ? static_cast<int32_t*>(ListItemAt(space->relations, static_cast<uint32_t>(cell))) : nullptr;
    if (!value || *value < 0 || *value > 2) return;
    *value = forwards ? (*value + 1) % 3 : (*value + 2) % 3;
    g_document->currentChromosome = nullptr;
}

bool SpacePress(void* element, const Vec4*, int32_t pickedVertex, double, ElementHandleDrag* drag)
{
    drag->handle = pickedVertex;
    SpaceRelationStep(static_cast<SpaceRecord*>(element), drag->handle, true);
    return true;
}

void SpaceReplay(void* element, int32_t handle, const ExpansionValue*, bool redo)
{
    SpaceRelationStep(static_cast<SpaceRecord*>(element), handle, redo);
}

constexpr ElementHandleSlots kSpaceHandles = {
    SpacePress, nullptr, nullptr, SpaceReplay, VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_LAYOUT | VIEW_CRITERIA,
    REFRESH_PLAIN | REFRESH_MAQUETTE,
};

}  // namespace

const ElementKindDescriptor kSpaceDescriptor = {
    KIND_SPACE, "space", 330, ELEMENT_LIFE(SpaceRecord, Space), nullptr, nullptr,
    kSpaceFields, element_kind::CountOf(kSpaceFields), nullptr,
    nullptr, nullptr, nullptr, nullptr, &kSpaceHandles,
};
