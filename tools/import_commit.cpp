#include "tools/import_commit.h"

#include "geometry/solid.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "tools/commit.h"
#include "tools/element_motion.h"

namespace {

void DestroySolid(void* record)
{
    SolidRecord* s = static_cast<SolidRecord*>(record);
    SolidDestroy(&s);
}

// Moves the list's items into the transaction's list; what does not fit is destroyed.
void TakeOver(List* from, List* into, void (*destroy)(void*))
{
    if (!from) return;
    for (ListNode* n = from->head; n; n = n->next)
        if (!into || !ListAppend(into, n->item)) destroy(n->item);
    ListClear(from);
}

}  // namespace

int32_t ImportCommit(List* elements, List* solids)
{
    if ((!elements || !elements->count) && (!solids || !solids->count)) return 0;
    Transaction* t = CommitBegin(TOOL_IMPORT);
    TakeOver(elements, t ? t->objects : nullptr, ElementDestroy);
    TakeOver(solids, t ? t->values : nullptr, DestroySolid);
    if (!t) return 0;
    CommitPush(t);
    return 1;
}

void ImportHandler(Transaction* t)
{
    // Imported elements come and go as copies do: walls and beams join, current records
    // never stay on a record taken out.
    CopiesRelink(t->objects, t->applied);
    if (t->applied) {
        for (ListNode* n = t->values->head; n; n = n->next) ListAppend(g_document->solids, n->item);
        return;
    }
    for (ListNode* n = t->values->tail; n; n = n->prev) {
        for (ListNode* s = g_document->solids->tail; s; s = s->prev) {
            if (s->item != n->item) continue;
            ListRemoveNode(g_document->solids, s);
            break;
        }
    }
}

void ImportRelease(Transaction* t)
{
    if (t->applied) return;
    for (ListNode* n = t->objects->head; n; n = n->next) ElementDestroy(n->item);
    for (ListNode* n = t->values->head; n; n = n->next) DestroySolid(n->item);
}
