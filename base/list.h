#pragma once
// The doubly linked list behind every collection of the model. A list owns its
// items only when it was created with a free function.
#include <cstddef>
#include <cstdint>

struct ListNode {
    ListNode* next;
    ListNode* prev;
    void* item;
};

typedef int32_t (*ListCompareFn)(const void* item, const void* key);
typedef void (*ListFreeFn)(void** itemSlot);

struct List {
    ListNode* head;
    ListNode* tail;
    uint32_t count;
    ListCompareFn compare;
    ListFreeFn free;
};

List* ListCreate(ListCompareFn compare, ListFreeFn freeFn);
void ListDestroy(List** list);
void FreeAndNull(void** block);

ListNode* ListPrepend(List* list, void* item);
ListNode* ListAppend(List* list, void* item);
ListNode* ListInsertAt(List* list, void* item, uint32_t index);

uint32_t ListRemoveHead(List* list);
uint32_t ListRemoveTail(List* list);
uint32_t ListRemoveAt(List* list, uint32_t index);
uint32_t ListRemoveNode(List* list, ListNode* node);
uint32_t ListRemoveItem(List* list, const void* key);

ListNode* ListMoveToHead(List* list, ListNode* node);
ListNode* ListMoveToTail(List* list, ListNode* node);
void ListRotateLeft(List* list, uint32_t n);
void ListRotateRight(List* list, uint32_t n);

ListNode* ListNodeAt(const List* list, uint32_t index);
void* ListItemAt(const List* list, uint32_t index);
int32_t ListIndexOf(const List* list, const void* key);
void* ListFind(const List* list, const void* key);

void ListReverse(List* list);
void ListClear(List* list);
// Empties every list of lists, which own none of their items, taking one node of each in
// turn, so that the walks of many lists wait on memory together rather than one after
// another: a list whose items were added in turn with other lists' has its nodes scattered.
// Null lists are passed over.
void ListClearTogether(List* const* lists, uint32_t count);

// Gives the blocks of lists and nodes that nothing holds back to the heap, which keeps them
// for the next document otherwise: a long build given up leaves no chunk of its own behind.
void ListGiveBackFree();
// ListGiveBackFree a part at a time: the chunks found empty at the first call (or the first
// after all of them were given back) go back at most `chunks` at each call. Returns how many
// are left for the next calls.
size_t ListGiveBackFreeSome(size_t chunks);

ListNode* ListNodeCreate();
void ListNodeFree(ListNode** node);

int32_t ListCompareInt(const void* a, const void* b);
int32_t ListComparePointer(const void* a, const void* b);

// Typed helpers for the common "free the record and null the slot" pattern.
template <typename T>
inline T* ListItemAs(const List* list, uint32_t index) { return static_cast<T*>(ListItemAt(list, index)); }

// Iterates the items of a list in order: for (T* x : ListItems<T>(list)).
template <typename T>
struct ListItems {
    const List* list;
    explicit ListItems(const List* l) : list(l) {}
    struct iterator {
        ListNode* node;
        T* operator*() const { return static_cast<T*>(node->item); }
        iterator& operator++() { node = node->next; return *this; }
        bool operator!=(const iterator& o) const { return node != o.node; }
    };
    iterator begin() const { return iterator{list ? list->head : nullptr}; }
    iterator end() const { return iterator{nullptr}; }
};
