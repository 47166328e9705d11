/*
 * Inserts a new record at the press of a drawing gesture and either keeps or withdraws it at the
 * release. Record and RecordQuietly build the transaction and push it, then remember it only if it
 * became the journal's newest entry. Live should be asked before the pending record is used, and
 * Finish needs a pending transaction when the result is not sound.
 */
#include "tools/creation_gesture.h"

#include "base/services.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "tools/commit.h"
#include "tools/journal.h"

namespace {

// The transaction inserting r (and the value previous, when given); null, with r destroyed,
// without memory for it.
Transaction* Insertion(int32_t type, void* r, void* previous)
{
    Transaction* created = CommitBegin(type);
    if (!created || !CommitAdd(created, r) || (previous && !CommitAddValue(created, previous))) {
        // Not yet owned by the transaction when its first add failed.
        bool owned = created && ListItemAt(created->objects, 0) == r;
        // Read before the destruction below, which empties the list and takes an owned record with
        // it.
        TransactionDestroy(&created);
        if (!owned) ElementDestroy(r);
        return nullptr;
    }
    return created;
}

}  // namespace

void PendingCreation::Record(int32_t type, void* r, void* previous)
{
    Forget();
    if (!r) return;
    Transaction* created = Insertion(type, r, previous);
    if (!created) return;
    CommitPush(created);
    List* journal = g_document ? g_document->journal : nullptr;
    // The journal destroys what it can not keep, the record with it.
    if (!journal || !journal->tail || journal->tail->item != created) return;
    record = r;
    t = created;
}

void PendingCreation::RecordQuietly(int32_t type, void* r)
{
    Forget();
    if (!r) return;
    Transaction* created = Insertion(type, r, nullptr);
    if (!created) return;
    created->applied = 1;
    // Run by hand because CommitPushApplied does not call the handler; applied is already 1, so
    // the handler links the record.
    if (type >= 0 && type < TOOL_COUNT && g_undoHandlers[type]) g_undoHandlers[type](created);
    CommitPushApplied(created);
    List* journal = g_document ? g_document->journal : nullptr;
    if (!journal || !journal->tail || journal->tail->item != created) return;
    record = r;
    t = created;
    const CommitType* row = CommitTypeFind(type);
    if (row && row->viewMask) UpdateViews(static_cast<int32_t>(row->viewMask), row->work);
}

bool PendingCreation::Live() const
{
    const List* journal = g_document ? g_document->journal : nullptr;
    return record && t && journal && journal->tail && journal->tail->item == t && t->applied;
}

void PendingCreation::Finish(bool sound, int32_t doneMessage, int32_t refusedMessage)
{
    if (sound) {
        if (doneMessage) ShowPrompt(doneMessage, "");
    } else {
        ShowPrompt(refusedMessage, "");
        // Looked up first, since CommitDrop destroys t and its type with it.
        const CommitType* row = CommitTypeFind(t->type);
        CommitDrop(t);
        if (row && row->viewMask) UpdateViews(static_cast<int32_t>(row->viewMask), row->work);
    }
    Forget();
}
