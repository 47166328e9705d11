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
// Takes `item` out of `from` and appends it to `to` (either may be null).
inline void Move(List* from, List* to, void* item)
{
    if (to) ListAppend(to, item);
    if (from) Unlist(from, item);
}
// Puts item back at position k (the end when k is past it).
inline void Relist(List* list, void* item, int32_t k)
{
    if (k >= 0 && static_cast<uint32_t>(k) < list->count) ListInsertAt(list, item, static_cast<uint32_t>(k));
    else ListAppend(list, item);
}

// Moves item from the former owner's list to the new owner's (apply), noting in *place
// where it stood, or back to that very place (undo).
inline void MoveKeepingPlace(List* former, List* next, void* item, int32_t* place, bool apply)
{
    if (apply) {
        if (former) {
            *place = IndexOfItem(former, item);
            Unlist(former, item);
        }
        ListAppend(next, item);
    } else {
        Unlist(next, item);
        if (former) Relist(former, item, *place);
    }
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

// Links the record an insertion keeps in its values into a document list, or unlinks it.
template <List* DocumentState::*Records>
void ListInsertionHandler(Transaction* t)
{
    void* record = ListItemAt(t->values, 0);
    if (t->applied) ListAppend(g_document->*Records, record);
    else Unlist(g_document->*Records, record);
}

// A record moves from the owner it had (objects, after the record) to the new one
// (values) on apply, and back on undo, leaving one owner's list for the other's.
template <typename R, typename O, O* R::*Owner, List* O::*Members>
void MoveHandler(Transaction* t)
{
    R* record = ListItemAs<R>(t->objects, 0);
    O* former = ListItemAs<O>(t->objects, 1);
    O* next = ListItemAs<O>(t->values, 0);
    O* from = t->applied ? former : next;
    O* to = t->applied ? next : former;
    record->*Owner = to;
    Move(from ? from->*Members : nullptr, to ? to->*Members : nullptr, record);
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

// Commands whose transaction is a record, the record it replaces and its new
// counterpart (the concept of a fact, the task of an assignment, the material of a
// layer): objects hold the record and the former one, values the new one.
inline void PushMove(int32_t type, void* record, void* former, void* next)
{
    Transaction* t = CommitBegin(type);
    if (t && CommitAdd(t, record) && CommitAdd(t, former) && CommitAddValue(t, next)) CommitPush(t);
    else TransactionDestroy(&t);
}
// The removal of the record at row `index` of its list; extra (the record current before,
// not owned) follows the index when given.
inline void PushRemoval(int32_t type, void* record, int32_t index, void* const* extra = nullptr)
{
    Transaction* t = CommitBegin(type);
    if (t && CommitAdd(t, record) && KeepValue(t, NewIndex(index)) && (!extra || CommitAddValue(t, *extra))) CommitPush(t);
    else TransactionDestroy(&t);
}
// The insertion of a new record, which the transaction owns until it is applied: in
// objects (then values keep `previous` when given) or, with inValues, in values (then
// `previous` follows it). The record is freed when it can not be recorded.
template <typename T, void (*Destroy)(T**)>
void PushInsertion(int32_t type, T* record, bool inValues, void* const* previous = nullptr)
{
    if (!record) return;
    Transaction* t = CommitBegin(type);
    if (!t || !(inValues ? CommitAddValue(t, record) : CommitAdd(t, record))) {
        TransactionDestroy(&t);
        Destroy(&record);
        return;
    }
    if (!previous || CommitAddValue(t, *previous)) CommitPush(t);
    else TransactionDestroy(&t);
}
// The insertion of a new record named g_toolText.
template <typename T, T* (*Create)(), void (*Destroy)(T**)>
void PushNamedInsertion(int32_t type, bool inValues, void* const* previous = nullptr)
{
    T* record = Create();
    if (record) CopyText(record->name, g_toolText);
    PushInsertion<T, Destroy>(type, record, inValues, previous);
}

}  // namespace catalogue
