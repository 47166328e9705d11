#pragma once
// What the catalogue commands share: the pages post them with phase 2, y a row of the
// list the page shows and x a column; each turns one edit into one transaction. The
// commands range-check y and x themselves: an index past a list does nothing rather than
// reach past the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "tools/commit.h"
#include "tools/tool_dispatcher.h"

namespace catalogue {

constexpr int32_t TEXT_SIZE = 256;

// Only a release (phase 2) acts.
inline bool Posted() { return g_document && g_document->toolPhase == 2; }
inline bool Connected() { return g_document->connected == 1; }

// The posted row and column, truncated toward zero; -1 for a negative value.
inline int32_t Row() { return g_document->currentPoint.y < 0 ? -1 : static_cast<int32_t>(g_document->currentPoint.y); }
inline int32_t Column() { return g_document->currentPoint.x < 0 ? -1 : static_cast<int32_t>(g_document->currentPoint.x); }

// Item k of the list, or null when k is outside it.
template <typename T>
T* ItemAt(const List* list, int32_t k)
{
    return list && k >= 0 && static_cast<uint32_t>(k) < list->count ? ListItemAs<T>(list, static_cast<uint32_t>(k)) : nullptr;
}

// The first record whose leading 256-byte name equals the text byte for byte.
template <typename T>
T* FindNamed(const List* list, const char* name)
{
    for (T* item : ListItems<T>(list))
        if (item && std::strncmp(item->name, name, TEXT_SIZE) == 0) return item;
    return nullptr;
}

// Shows a refusal and redraws what its table names; nothing is recorded.
inline void Refuse(int32_t message, uint32_t viewMask)
{
    ShowPrompt(message, "");
    if (viewMask) UpdateViews(static_cast<int32_t>(viewMask), REFRESH_PLAIN);
}

// Copies a text into a 256-byte field, cut to fit and terminated.
inline void CopyText(char* field, const char* text)
{
    size_t n = text ? strnlen(text, TEXT_SIZE - 1) : 0;
    std::memcpy(field, text ? text : "", n);
    field[n] = '\0';
}

// Heap blocks the transactions keep and free (see the releases in journal.cpp).
inline char* NewText(const char* text)
{
    char* block = static_cast<char*>(std::calloc(TEXT_SIZE, 1));
    if (block) CopyText(block, text);
    return block;
}
inline int32_t* NewIndex(int32_t value)
{
    int32_t* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (block) *block = value;
    return block;
}
inline double* NewNumber(double value)
{
    double* block = static_cast<double*>(std::malloc(sizeof(double)));
    if (block) *block = value;
    return block;
}

// Exchanges two 256-byte texts in place, so that each keeps its own buffer.
inline void SwapText(char* a, char* b)
{
    char buffer[TEXT_SIZE];
    std::memcpy(buffer, a, TEXT_SIZE);
    std::memcpy(a, b, TEXT_SIZE);
    std::memcpy(b, buffer, TEXT_SIZE);
}
template <typename V>
void SwapValue(V* a, V* b)
{
    V v = *a;
    *a = *b;
    *b = v;
}

// A swap command: the value block goes into the record's field on apply and back on undo.
template <typename V>
void SwapHandlerOf(Transaction* t)
{
    V* field = static_cast<V*>(ListItemAt(t->objects, 0));
    V* value = static_cast<V*>(ListItemAt(t->values, 0));
    if (field && value) SwapValue(field, value);
}
inline void TextSwapHandler(Transaction* t, uint32_t objectIndex)
{
    char* field = static_cast<char*>(ListItemAt(t->objects, objectIndex));
    char* value = static_cast<char*>(ListItemAt(t->values, 0));
    if (field && value) SwapText(field, value);
}

// Hands a heap block to the transaction's values, or frees it when it can not be kept.
inline bool KeepValue(Transaction* t, void* block)
{
    if (t && block && CommitAddValue(t, block)) return true;
    std::free(block);
    return false;
}
inline bool KeepObject(Transaction* t, void* block)
{
    if (t && block && CommitAdd(t, block)) return true;
    std::free(block);
    return false;
}

// Records one object and one value block (freed with the transaction) and applies them;
// a block that could not be made drops the whole edit.
inline void PushPair(int32_t type, void* object, void* value)
{
    Transaction* t = CommitBegin(type);
    if (object && t && CommitAdd(t, object) && KeepValue(t, value)) {
        CommitPush(t);
        return;
    }
    if (!t || !t->objects->count) std::free(value);
    TransactionDestroy(&t);
}

// Position of item in the list by identity, or -1.
inline int32_t IndexOfItem(const List* list, const void* item)
{
    int32_t k = 0;
    for (const ListNode* node = list ? list->head : nullptr; node; node = node->next, k++)
        if (node->item == item) return k;
    return -1;
}

// Takes item out of a list that does not own it (by identity, from the tail).
inline void Unlist(List* list, const void* item)
{
    for (ListNode* node = list ? list->tail : nullptr; node; node = node->prev)
        if (node->item == item) {
            ListRemoveNode(list, node);
            return;
        }
}
// Puts item back at position k (the end when k is past it).
inline void Relist(List* list, void* item, int32_t k)
{
    if (k >= 0 && static_cast<uint32_t>(k) < list->count) ListInsertAt(list, item, static_cast<uint32_t>(k));
    else ListAppend(list, item);
}

}  // namespace catalogue
