#include "tools/creation_gesture.h"

#include "base/services.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "tools/commit.h"

void PendingCreation::Record(int32_t type, void* r, void* previous)
{
    Forget();
    if (!r) return;
    Transaction* created = CommitBegin(type);
    if (!created || !CommitAdd(created, r) || (previous && !CommitAddValue(created, previous))) {
        // Not yet owned by the transaction when its first add failed.
        bool owned = created && ListItemAt(created->objects, 0) == r;
        TransactionDestroy(&created);
        if (!owned) ElementDestroy(r);
        return;
    }
    CommitPush(created);
    List* journal = g_document ? g_document->journal : nullptr;
    // The journal destroys what it can not keep, the record with it.
    if (!journal || !journal->tail || journal->tail->item != created) return;
    record = r;
    t = created;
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
        const CommitType* row = CommitTypeFind(t->type);
        CommitDrop(t);
        if (row && row->viewMask) UpdateViews(static_cast<int32_t>(row->viewMask), row->work);
    }
    Forget();
}
