#include "model/element_id.h"

#include <algorithm>
#include <functional>
#include <new>
#include <vector>

#include "model/document.h"
#include "model/element.h"

// Direct access to the table's nodes and the free slots in a min-heap, so that taking
// the lowest free id and finding an element by id cost no walk over the table. Heap
// entries are checked against the slot when they are taken, so a stale one is harmless.
// The heap always has room for every slot of the table, taken when a slot is added: giving
// an id back never asks for memory, since a merge that ran out of memory gives its ids back
// then. A release that still finds no room (stale entries fill it) marks the heap for a
// rebuild from the table at its next use.
struct ElementIdIndex {
    std::vector<ListNode*> nodes;
    std::vector<int32_t> free;
    bool rebuild = false;
};

namespace {

bool InSync(const ElementIdIndex* index, const List* table)
{
    if (index->nodes.size() != table->count) return false;
    if (table->count == 0) return true;
    return index->nodes.front() == table->head && index->nodes.back() == table->tail;
}

void PushFree(ElementIdIndex* index, int32_t k)
{
    index->free.push_back(k);
    std::push_heap(index->free.begin(), index->free.end(), std::greater<int32_t>());
}

// Fills the index from the table within the room it has; false (and nothing done) when
// that room is too small.
bool Refill(ElementIdIndex* index, const List* table)
{
    if (index->nodes.capacity() < table->count || index->free.capacity() < table->count) return false;
    index->nodes.clear();
    index->free.clear();
    int32_t k = 0;
    for (ListNode* node = table->head; node; node = node->next, k++) {
        index->nodes.push_back(node);
        if (!node->item) PushFree(index, k);
    }
    index->rebuild = false;
    return true;
}

// Returns the index, rebuilt when the table changed outside AssignId and ReleaseId
// (a new document clears it, a reader may fill it); null when memory runs out for it.
ElementIdIndex* Index()
{
    if (!g_document || !g_document->elementIds) return nullptr;
    ElementIdIndex*& index = g_document->idIndex;
    if (!index) index = new (std::nothrow) ElementIdIndex();
    if (!index) return nullptr;
    List* table = g_document->elementIds;
    if (InSync(index, table) && !index->rebuild) return index;
    try {
        index->nodes.reserve(table->count);
        index->free.reserve(table->count);
    } catch (const std::bad_alloc&) {
        index->rebuild = true;
        return nullptr;
    }
    Refill(index, table);
    return index;
}

// Room for one more slot in the index and in the free heap, grown by half again so that
// adding slots one by one stays linear; false when memory runs out.
bool RoomForSlot(ElementIdIndex* index)
{
    size_t need = index->nodes.size() + 1;
    try {
        if (index->nodes.capacity() < need) index->nodes.reserve(need + need / 2);
        if (index->free.capacity() < need) index->free.reserve(need + need / 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

int32_t AssignId(void* element)
{
    ElementHeader* header = static_cast<ElementHeader*>(element);
    ElementIdIndex* index = Index();
    if (!index) return 0;
    while (!index->free.empty()) {
        std::pop_heap(index->free.begin(), index->free.end(), std::greater<int32_t>());
        int32_t k = index->free.back();
        index->free.pop_back();
        if (k < static_cast<int32_t>(index->nodes.size()) && !index->nodes[k]->item) {
            index->nodes[k]->item = header;
            header->id = k;
            return 1;
        }
    }
    if (!RoomForSlot(index)) return 0;
    List* table = g_document->elementIds;
    ListNode* node = ListAppend(table, header);
    if (!node) return 0;
    header->id = static_cast<int32_t>(table->count) - 1;
    index->nodes.push_back(node);
    return 1;
}

void ReleaseId(void* element)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    if (!g_document || !g_document->elementIds || header->id < 0) return;
    List* table = g_document->elementIds;
    if (header->id >= static_cast<int32_t>(table->count)) return;
    // Nothing here takes memory: an index out of step with the table is refilled within
    // the room it has, or else the slot is found by a walk and the index rebuilt later.
    ElementIdIndex* index = g_document->idIndex;
    bool synced = index && InSync(index, table);
    if (index && !synced) synced = Refill(index, table);
    ListNode* node = synced ? index->nodes[header->id] : ListNodeAt(table, static_cast<uint32_t>(header->id));
    // Only the element's own slot: a record that never had an id must not free
    // another element's.
    if (!node || node->item != header) return;
    node->item = nullptr;
    if (!synced) return;
    if (index->free.size() < index->free.capacity()) PushFree(index, header->id);
    else index->rebuild = true;
}

ElementHeader* ElementFromId(int32_t id)
{
    ElementIdIndex* index = Index();
    if (!index || id < 0 || id >= static_cast<int32_t>(index->nodes.size())) return nullptr;
    return static_cast<ElementHeader*>(index->nodes[id]->item);
}

void ElementIdIndexDestroy(ElementIdIndex** index)
{
    delete *index;
    *index = nullptr;
}
