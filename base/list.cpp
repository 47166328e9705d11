#include "base/list.h"

#include <cstdlib>
#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define OKF_LIST_PLAIN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OKF_LIST_PLAIN_MALLOC 1
#endif
#endif

#ifndef OKF_LIST_PLAIN_MALLOC
// Lists and their nodes are made and freed one at a time, several per element: a project
// of a million elements makes millions of them. Blocks of one size carved from large
// chunks and kept on a free list cost a few instructions each where malloc costs
// hundreds, and no per-block header. Chunks are kept for the next document. The kernel
// runs on one thread.
template <size_t Size>
class BlockPool {
public:
    void* Take()
    {
        if (!free_ && !Grow()) return nullptr;
        Block* block = free_;
        free_ = block->next;
        return block;
    }
    void Give(void* p)
    {
        Block* block = static_cast<Block*>(p);
        block->next = free_;
        free_ = block;
    }

private:
    union Block {
        Block* next;
        alignas(alignof(void*)) unsigned char bytes[Size];
    };
    static constexpr size_t CHUNK_BLOCKS = (64 * 1024 - 64) / sizeof(Block);
    // The chunk's first block links the chunks, so that they stay reachable.
    Block* free_ = nullptr;
    Block* chunks_ = nullptr;

    bool Grow()
    {
        Block* chunk = static_cast<Block*>(std::malloc(CHUNK_BLOCKS * sizeof(Block)));
        if (!chunk) return false;
        chunk[0].next = chunks_;
        chunks_ = chunk;
        // Handed out in address order, so that a list built at once lies in one run.
        for (size_t i = CHUNK_BLOCKS - 1; i >= 1; i--) Give(&chunk[i]);
        return true;
    }
};

BlockPool<sizeof(ListNode)> s_nodes;
BlockPool<sizeof(List)> s_lists;

void* TakeNode() { return s_nodes.Take(); }
void GiveNode(void* node) { s_nodes.Give(node); }
void* TakeList() { return s_lists.Take(); }
void GiveList(void* list) { s_lists.Give(list); }
#else
// Under the address sanitizer every block is its own allocation, so that a node or list
// used after it was freed is still reported.
void* TakeNode() { return std::malloc(sizeof(ListNode)); }
void GiveNode(void* node) { std::free(node); }
void* TakeList() { return std::malloc(sizeof(List)); }
void GiveList(void* list) { std::free(list); }
#endif

ListNode* NewNode(void* item, ListNode* prev, ListNode* next)
{
    ListNode* node = static_cast<ListNode*>(TakeNode());
    if (!node) return nullptr;
    node->next = next;
    node->prev = prev;
    node->item = item;
    return node;
}

}  // namespace

List* ListCreate(ListCompareFn compare, ListFreeFn freeFn)
{
    List* list = static_cast<List*>(TakeList());
    if (!list) return nullptr;
    std::memset(list, 0, sizeof(List));
    list->compare = compare;
    list->free = freeFn;
    return list;
}

void ListDestroy(List** list)
{
    ListClear(*list);
    GiveList(*list);
    *list = nullptr;
}

void FreeAndNull(void** block)
{
    std::free(*block);
    *block = nullptr;
}

ListNode* ListNodeCreate() { return NewNode(nullptr, nullptr, nullptr); }

void ListNodeFree(ListNode** node)
{
    ListNode* n = *node;
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    GiveNode(n);
    *node = nullptr;
}

ListNode* ListPrepend(List* list, void* item)
{
    ListNode* node = NewNode(item, nullptr, list->head);
    if (!node) return nullptr;  // out of memory: the list stays as it was
    if (list->head) list->head->prev = node;
    else list->tail = node;
    list->head = node;
    list->count++;
    return node;
}

ListNode* ListAppend(List* list, void* item)
{
    ListNode* node = NewNode(item, list->tail, nullptr);
    if (!node) return nullptr;  // out of memory: the list stays as it was
    if (list->tail) list->tail->next = node;
    else list->head = node;
    list->tail = node;
    list->count++;
    return node;
}

ListNode* ListInsertAt(List* list, void* item, uint32_t index)
{
    if (index > list->count) return nullptr;
    if (index == 0) return ListPrepend(list, item);
    if (index == list->count) return ListAppend(list, item);
    ListNode* before = list->head;
    for (uint32_t i = 1; i < index; i++) before = before->next;
    ListNode* node = NewNode(item, before, before->next);
    if (!node) return nullptr;
    before->next->prev = node;
    before->next = node;
    list->count++;
    return node;
}

uint32_t ListRemoveHead(List* list)
{
    if (!list->head) return 0;
    ListNode* node = list->head;
    list->head = node->next;
    ListNodeFree(&node);
    if (--list->count == 0) list->tail = nullptr;
    return list->count;
}

uint32_t ListRemoveTail(List* list)
{
    if (!list->tail) return 0;
    ListNode* node = list->tail;
    list->tail = node->prev;
    ListNodeFree(&node);
    if (--list->count == 0) list->head = nullptr;
    return list->count;
}

uint32_t ListRemoveNode(List* list, ListNode* node)
{
    if (node == list->head) return ListRemoveHead(list);
    if (node == list->tail) return ListRemoveTail(list);
    ListNodeFree(&node);
    return --list->count;
}

uint32_t ListRemoveAt(List* list, uint32_t index)
{
    if (index >= list->count) return list->count;
    return ListRemoveNode(list, ListNodeAt(list, index));
}

uint32_t ListRemoveItem(List* list, const void* key)
{
    if (!list->compare) return list->count;
    for (ListNode* node = list->head; node; node = node->next)
        if (list->compare(node->item, key) == 0) return ListRemoveNode(list, node);
    return list->count;
}

ListNode* ListMoveToHead(List* list, ListNode* node)
{
    if (node == list->head) return node;
    if (node == list->tail) list->tail = node->prev;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = list->head;
    list->head->prev = node;
    list->head = node;
    return node;
}

ListNode* ListMoveToTail(List* list, ListNode* node)
{
    if (node == list->tail) return node;
    if (node == list->head) list->head = node->next;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = list->tail;
    list->tail->next = node;
    list->tail = node;
    return node;
}

void ListRotateLeft(List* list, uint32_t n)
{
    if (list->count == 0 || n == 0 || n >= list->count) return;
    for (uint32_t i = 0; i < n; i++) ListMoveToTail(list, list->head);
}

void ListRotateRight(List* list, uint32_t n)
{
    if (list->count == 0 || n == 0 || n >= list->count) return;
    for (uint32_t i = 0; i < n; i++) ListMoveToHead(list, list->tail);
}

ListNode* ListNodeAt(const List* list, uint32_t index)
{
    if (index >= list->count) return nullptr;
    ListNode* node = list->head;
    for (uint32_t i = 0; i < index; i++) node = node->next;
    return node;
}

void* ListItemAt(const List* list, uint32_t index)
{
    ListNode* node = ListNodeAt(list, index);
    return node ? node->item : nullptr;
}

int32_t ListIndexOf(const List* list, const void* key)
{
    if (!list->compare) return -1;
    int32_t index = 0;
    for (ListNode* node = list->head; node; node = node->next, index++)
        if (list->compare(node->item, key) == 0) return index;
    return -1;
}

void* ListFind(const List* list, const void* key)
{
    if (!list->compare) return nullptr;
    for (ListNode* node = list->head; node; node = node->next)
        if (list->compare(node->item, key) == 0) return node->item;
    return nullptr;
}

void ListReverse(List* list)
{
    if (list->count < 2) return;
    for (ListNode* node = list->head; node;) {
        ListNode* next = node->next;
        node->next = node->prev;
        node->prev = next;
        node = next;
    }
    ListNode* head = list->head;
    list->head = list->tail;
    list->tail = head;
}

void ListClear(List* list)
{
    while (list->count > 0) {
        if (list->free && list->head->item) list->free(&list->head->item);
        ListRemoveHead(list);
    }
}

int32_t ListCompareInt(const void* a, const void* b)
{
    if (!a || !b) return 0;
    int32_t x = *static_cast<const int32_t*>(a);
    int32_t y = *static_cast<const int32_t*>(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

int32_t ListComparePointer(const void* a, const void* b)
{
    uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}
