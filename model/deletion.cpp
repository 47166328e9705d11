#include "model/deletion.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/services.h"
#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/raster.h"
#include "model/slab.h"
#include "model/task.h"
#include "model/wall.h"

namespace {

typedef std::unordered_set<const void*> RecordSet;

// The records a deletion names, sorted, each marked once it is found linked in the model.
struct Named {
    std::vector<const void*> records;
    std::vector<char> found;
    uint64_t passed = 0;

    void Look(const List* list)
    {
        if (!list) return;
        for (const ListNode* node = list->head; node; node = node->next, ++passed) {
            auto at = std::lower_bound(records.begin(), records.end(), node->item);
            if (at != records.end() && *at == node->item) found[at - records.begin()] = 1;
        }
    }
    bool Linked(const void* record) const
    {
        auto at = std::lower_bound(records.begin(), records.end(), record);
        return at != records.end() && *at == record && found[at - records.begin()];
    }
};

// Marks which of the named records a deletion can reach and undo can put back. The walk
// passes the model's lists node by node, comparing each with the few records named, and is
// charged as it goes; false when the work seam says stop.
bool FindLinked(Named& named)
{
    DocumentState* d = g_document;
    for (List* list : {d->cameras, d->elevations, d->lamps, d->floors, d->tasks, d->dependencies, d->spaces,
                       d->skills, d->views})
        named.Look(list);
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        for (List* list : {f->beams, f->posts, f->curves, f->dimensions, f->parts, f->rasters, f->slabs, f->symbols,
                           f->texts, f->walls})
            named.Look(list);
        for (RasterRecord* r : ListItems<RasterRecord>(f->rasters)) named.Look(r->anchors);
        for (WallRecord* w : ListItems<WallRecord>(f->walls)) named.Look(w->openings);
    }
    uint64_t units = (named.passed + DELETION_LINKS_PASSED_PER_UNIT - 1) / DELETION_LINKS_PASSED_PER_UNIT;
    return !WorkShouldStop(units);
}

// The record that takes the element out of the model with it, or null.
const void* ContainerOf(const ElementHeader* e)
{
    switch (e->kind) {
    case KIND_OPENING: return static_cast<const OpeningRecord*>(e)->wall;
    case KIND_ANCHOR: return static_cast<const AnchorRecord*>(e)->raster;
    default: return ElementGetFloor(e);
    }
}

bool ContainerListed(const ElementHeader* e, const RecordSet& listed)
{
    for (const void* c = ContainerOf(e); c; c = ContainerOf(static_cast<const ElementHeader*>(c)))
        if (listed.count(c)) return true;
    return false;
}

// Removes the record from the list when it is there; 1 when it was.
int32_t Refuse(List* objects, RecordSet& listed, void* record, int32_t message)
{
    if (!record || !listed.count(record)) return 0;
    ListRemoveItem(objects, record);
    listed.erase(record);
    static_cast<ElementHeader*>(record)->selected = 0;
    ShowPrompt(message, "");
    return 1;
}

void* First(const List* list) { return list && list->head ? list->head->item : nullptr; }

}  // namespace

int32_t DeletionPrepare(List* objects, int32_t connected)
{
    DocumentState* d = g_document;
    if (!d || !objects) return 0;
    Named named;
    for (void* item : ListItems<void>(objects))
        if (item) named.records.push_back(item);
    std::sort(named.records.begin(), named.records.end());
    named.found.assign(named.records.size(), 0);
    if (!FindLinked(named)) {
        while (objects->head) ListRemoveNode(objects, objects->head);
        return 0;
    }
    RecordSet listed;
    for (ListNode* node = objects->head; node;) {
        ListNode* next = node->next;
        if (!node->item || !named.Linked(node->item) || !listed.insert(node->item).second)
            ListRemoveNode(objects, node);
        node = next;
    }

    int32_t refused = 0;
    refused += Refuse(objects, listed, d->currentTask, 140);
    refused += Refuse(objects, listed, d->currentFloor, 141);
    refused += Refuse(objects, listed, d->currentElevation, 142);
    refused += Refuse(objects, listed, d->currentCamera, 143);
    refused += Refuse(objects, listed, First(d->lamps), 144);
    refused += Refuse(objects, listed, First(d->tasks), 145);
    refused += Refuse(objects, listed, First(d->spaces), 146);
    refused += Refuse(objects, listed, First(d->skills), 147);
    if (connected == 1)
        for (UserRecord* u : ListItems<UserRecord>(d->users)) {
            refused += Refuse(objects, listed, ElementFromId(u->floorId), 141);
            refused += Refuse(objects, listed, ElementFromId(u->elevationId), 142);
            refused += Refuse(objects, listed, ElementFromId(u->cameraId), 143);
        }

    for (ListNode* node = objects->head; node;) {
        ListNode* next = node->next;
        if (ContainerListed(static_cast<ElementHeader*>(node->item), listed)) ListRemoveNode(objects, node);
        node = next;
    }
    // No dependency was taken out above, so `listed` tells which ones the list holds.
    for (ListNode* node = objects->head; node; node = node->next) {
        ElementHeader* e = static_cast<ElementHeader*>(node->item);
        if (e->kind != KIND_TASK) continue;
        for (ElementHeader* dep : ListItems<ElementHeader>(static_cast<TaskRecord*>(e)->dependencies))
            if (listed.insert(dep).second) ListAppend(objects, dep);
    }
    return refused;
}

PathRecord* DeletionVertexPath(const void* element)
{
    switch (ElementKindOf(element)) {
    case KIND_CURVE: return static_cast<const CurveRecord*>(element)->path;
    case KIND_SLAB: {
        const RegionRecord* region = static_cast<const SlabRecord*>(element)->contours;
        return region ? static_cast<PathRecord*>(ListItemAt(region->contours, 0)) : nullptr;
    }
    default: return nullptr;
    }
}

int32_t DeletionVertexAllowed(const void* element)
{
    const PathRecord* path = DeletionVertexPath(element);
    if (!path || !path->points) return 0;
    if (ElementKindOf(element) == static_cast<int32_t>(KIND_CURVE)) return path->points->count > 2 ? 1 : 0;
    return static_cast<const SlabRecord*>(element)->contours->contours->count == 1 && path->points->count > 3 ? 1 : 0;
}
