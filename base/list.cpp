#include "base/list.h"

#include <cstdlib>

List* ListCreate(ListCompareFn compare, ListFreeFn freeFn)
{
    List* list = static_cast<List*>(std::calloc(1, sizeof(List)));
    if (!list) return nullptr;
    list->compare = compare;
    list->free = freeFn;
    return list;
}

void ListDestroy(List** list)
{
    ListClear(*list);
    std::free(*list);
    *list = nullptr;
}

void FreeAndNull(void** block)
{
    std::free(*block);
    *block = nullptr;
}

ListNode* ListNodeCreate()
{
    return static_cast<ListNode*>(std::calloc(1, sizeof(ListNode)));
}

void ListNodeFree(ListNode** node)
{
    ListNode* n = *node;
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    std::free(n);
    *node = nullptr;
}

ListNode* ListPrepend(List* list, void* item)
{
    ListNode* node = ListNodeCreate();
    if (!node) return nullptr;  // out of memory: the list stays as it was
    node->item = item;
    node->next = list->head;
    if (list->head) list->head->prev = node;
    else list->tail = node;
    list->head = node;
    list->count++;
    return node;
}

ListNode* ListAppend(List* list, void* item)
{
    ListNode* node = ListNodeCreate();
    if (!node) return nullptr;  // out of memory: the list stays as it was
    node->item = item;
    node->prev = list->tail;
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
    ListNode* node = ListNodeCreate();
    if (!node) return nullptr;
    node->item = item;
    node->prev = before;
    node->next = before->next;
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
