#include "base/list.h"

#include "base/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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
// of a million elements makes millions of them. Blocks of one size are carved from
// aligned 64 KiB chunks: a few instructions a block where malloc takes hundreds, and no
// header per block. What is built together must lie together, or every walk of a list
// misses the cache: a chunk hands out its blocks in address order, and once all of them
// are free again (the previous document is gone) it starts over from its first block,
// instead of in the order they were freed. A block finds its chunk by its address. Chunks
// are kept for the next document, but for those ListGiveBackFree finds empty. The kernel
// runs on one thread.
template <size_t Size>
class BlockPool {
public:
    void* Take()
    {
        Chunk* chunk = partial_;
        if (!chunk && !(chunk = Grow())) return nullptr;
        Block* block = chunk->free;
        if (block) {
            chunk->free = block->next;
        } else {
            block = chunk->next;
            chunk->next++;
        }
        chunk->live++;
        if (!chunk->free && chunk->next == chunk->end) {
            partial_ = chunk->nextPartial;
            chunk->partial = false;
        }
        return block;
    }
    void Give(void* p)
    {
        Chunk* chunk = ChunkOf(p);
        if (--chunk->live == 0) {
            chunk->free = nullptr;
            chunk->next = chunk->begin;
        } else {
            Block* block = static_cast<Block*>(p);
            block->next = chunk->free;
            chunk->free = block;
        }
        if (!chunk->partial) {
            chunk->partial = true;
            chunk->nextPartial = partial_;
            partial_ = chunk;
        }
    }
    // Takes out every chunk none of whose blocks is handed out, its memory appended to `out`
    // for the caller to free; the others keep their order.
    void TakeOutEmpty(std::vector<void*>& out)
    {
        Chunk** link = &chunks_;
        Chunk* partial = nullptr;
        Chunk** partialEnd = &partial;
        while (Chunk* chunk = *link) {
            if (chunk->live == 0) {
                *link = chunk->nextChunk;
                out.push_back(Memory(chunk));
                continue;
            }
            if (chunk->partial) {
                *partialEnd = chunk;
                partialEnd = &chunk->nextPartial;
            }
            link = &chunk->nextChunk;
        }
        *partialEnd = nullptr;
        partial_ = partial;
    }

private:
    static constexpr size_t CHUNK_BYTES = 64 * 1024;
    // Chunks aligned to their size would put every header in one cache set: each chunk's
    // header takes one of the first HEADER_SLOTS lines, chosen by the chunk's address.
    static constexpr size_t LINE = 64, HEADER_SLOTS = 16;
    union Block {
        Block* next;
        alignas(alignof(void*)) unsigned char bytes[Size];
    };
    struct Chunk {
        Block* free;         // blocks given back while others are still out
        Block* next;         // the blocks from here to end were never handed out since the chunk was last empty
        Block* begin;
        Block* end;
        Chunk* nextPartial;  // the next chunk with free blocks
        Chunk* nextChunk;    // every chunk, so that they stay reachable
        uint32_t live;       // blocks handed out
        bool partial;        // on the chain of chunks with free blocks
    };
    static_assert(sizeof(Chunk) <= LINE, "a chunk's header fits its line");
    Chunk* partial_ = nullptr;  // the chunk blocks are taken from first
    Chunk* chunks_ = nullptr;

    static void* Memory(const Chunk* chunk)
    {
        return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(chunk) & ~(CHUNK_BYTES - 1));
    }
    static Chunk* ChunkOf(const void* p)
    {
        const uintptr_t base = reinterpret_cast<uintptr_t>(p) & ~(CHUNK_BYTES - 1);
        return reinterpret_cast<Chunk*>(base + (base / CHUNK_BYTES) % HEADER_SLOTS * LINE);
    }
    Chunk* Grow()
    {
        unsigned char* memory = static_cast<unsigned char*>(std::aligned_alloc(CHUNK_BYTES, CHUNK_BYTES));
        if (!memory) return nullptr;
        // Chunks come as the document grows: a good moment to look at the heap.
        MemoryAdviseHeap();
        Chunk* chunk = ChunkOf(memory);
        chunk->free = nullptr;
        chunk->begin = chunk->next = reinterpret_cast<Block*>(memory + HEADER_SLOTS * LINE);
        chunk->end = chunk->begin + (CHUNK_BYTES - HEADER_SLOTS * LINE) / sizeof(Block);
        chunk->live = 0;
        chunk->nextChunk = chunks_;
        chunks_ = chunk;
        chunk->partial = true;
        chunk->nextPartial = partial_;
        partial_ = chunk;
        return chunk;
    }
};

BlockPool<sizeof(ListNode)> s_nodes;
BlockPool<sizeof(List)> s_lists;

void* TakeNode() { return s_nodes.Take(); }
void GiveNode(void* node) { s_nodes.Give(node); }
void* TakeList() { return s_lists.Take(); }
void GiveList(void* list) { s_lists.Give(list); }
// The empty chunks taken out of the pools and not yet freed.
std::vector<void*> s_emptyChunks;

size_t GiveBackPools(size_t chunks)
{
    if (s_emptyChunks.empty()) {
        s_nodes.TakeOutEmpty(s_emptyChunks);
        s_lists.TakeOutEmpty(s_emptyChunks);
    }
    for (; chunks > 0 && !s_emptyChunks.empty(); --chunks) {
        std::free(s_emptyChunks.back());
        s_emptyChunks.pop_back();
    }
    return s_emptyChunks.size();
}
#else
// Under the address sanitizer every block is its own allocation, so that a node or list
// used after it was freed is still reported.
void* TakeNode() { return std::malloc(sizeof(ListNode)); }
void GiveNode(void* node) { std::free(node); }
void* TakeList() { return std::malloc(sizeof(List)); }
void GiveList(void* list) { std::free(list); }
size_t GiveBackPools(size_t) { return 0; }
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

void ListGiveBackFree() { GiveBackPools(SIZE_MAX); }

size_t ListGiveBackFreeSome(size_t chunks) { return GiveBackPools(chunks); }

void ListClear(List* list)
{
    while (list->count > 0) {
        if (list->free && list->head->item) list->free(&list->head->item);
        ListRemoveHead(list);
    }
}

void ListClearTogether(List* const* lists, uint32_t count)
{
    constexpr uint32_t BATCH = 64;  // walks in flight at once: enough to fill the memory queues
    ListNode* walks[BATCH];
    for (uint32_t first = 0; first < count; first += BATCH) {
        uint32_t live = 0;
        for (uint32_t i = first; i < count && i < first + BATCH; i++) {
            List* list = lists[i];
            if (!list) continue;
            if (list->head) walks[live++] = list->head;
            list->head = list->tail = nullptr;
            list->count = 0;
        }
        while (live > 0) {
            for (uint32_t w = 0; w < live;) {
                ListNode* node = walks[w];
                ListNode* next = node->next;
                GiveNode(node);
                if (next) {
                    walks[w++] = next;
                } else {
                    walks[w] = walks[--live];
                }
            }
        }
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
