/*
 * Edits the construction plan through undoable transactions. A command checks that it was posted,
 * finds its target from the posted row and column or the current records, and packs the change
 * into a transaction; the handler then carries it out, forwards when applied is set and backwards
 * when it is not. The order of the objects and values lists is the contract between the two, so a
 * command and its handler must change together. New names and numbers arrive in g_toolText and
 * g_toolValue.
 */
#include "tools/planning_commands.h"

#include "model/element.h"
#include "model/resource.h"
#include "model/selection.h"
#include "model/task.h"
#include "tools/catalogue_common.h"
#include "tools/interface_seams.h"

using namespace catalogue;

namespace {

// Posts, openings, curves, symbols, slabs, spaces and walls.
constexpr uint32_t TASK_KINDS = 0x235408;

// The selected elements of the kinds, or null when there are none.
List* Selected(uint32_t kinds)
{
    // The caller owns the list and must destroy it on each path. An empty list is destroyed here,
    // and the return relies on ListDestroy clearing the pointer, so that callers need a single
    // null test.
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (selected) SelectedObjects(selected, kinds);
    if (selected && !selected->count) ListDestroy(&selected);
    return selected;
}

ResourceRecord* PostedResource() { return ItemAt<ResourceRecord>(g_document->resources, Row()); }

AssignmentRecord* PostedAssignment()
{
    // The row counts within the current resource's assignments, so it means nothing without a
    // current resource.
    ResourceRecord* r = g_document->currentResource;
    return r ? ItemAt<AssignmentRecord>(r->assignments, Row()) : nullptr;
}

}  // namespace

void TaskAssignCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    List* selected = Selected(TASK_KINDS);
    if (!selected) return;
    TaskRecord* task = d->currentTask;
    if (Connected() || !task) {
        ListDestroy(&selected);
        return;
    }
    Transaction* t = CommitBegin(TOOL_TASK_CHANGE);
    bool ok = t && CommitAddValue(t, task);
    // Each element goes in together with its former task, because the handler reads the objects
    // two at a time. Three selected elements of which one already has the task give 4 entries. One
    // failed add drops the whole transaction, so no half pair is recorded.
    for (void* e : ListItems<void>(selected))
        if (ok && ElementGetTask(e) != task) ok = CommitAdd(t, e) && CommitAdd(t, ElementGetTask(e));
    ListDestroy(&selected);
    // Recorded even when every element already had the task: its undo shows nothing.
    if (ok) CommitPush(t);
    else TransactionDestroy(&t);
}

void TaskAssignHandler(Transaction* t)
{
    TaskRecord* task = ListItemAs<TaskRecord>(t->values, 0);
    void* last = nullptr;
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next) {
        void* e = node->item;
        TaskRecord* former = static_cast<TaskRecord*>(node->next->item);
        // Applying moves the element from its former task to the new one, and undoing swaps the
        // two. The former task may be null: the element then leaves no list when applied and joins
        // none when undone.
        TaskRecord* from = t->applied ? former : task;
        TaskRecord* to = t->applied ? task : former;
        if (from) Unlist(from->elements, e);
        ElementSetTask(e, to);
        if (to) ListAppend(to->elements, e);
        ShowPrompt(t->applied ? 971 : 972, "");
        last = e;
    }
    // Without a pair nothing moved, so the pointed element and the views stay as they are.
    if (!last) return;
    g_document->pointed = static_cast<ElementHeader*>(last);
    UpdateParameterPage();
    UpdateViews(static_cast<int32_t>(VIEW_PLAN | VIEW_3D), REFRESH_PLAIN);
}

void TaskReparentCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    List* selected = Selected(KIND_TASK);
    if (!selected) {
        if (!Connected()) Refuse(975, VIEW_SCHEDULE);
        return;
    }
    TaskRecord* parent = d->currentTask;
    if (Connected() || !parent) {
        ListDestroy(&selected);
        return;
    }
    Transaction* t = CommitBegin(TOOL_TASK_CHANGE_2);
    bool ok = t && CommitAddValue(t, parent);
    for (TaskRecord* s : ListItems<TaskRecord>(selected)) {
        // The root never moves and no task moves under its own descendant.
        if (!ok || s == parent || s->parent == parent || TaskIsAncestor(s, parent)) continue;
        // Each moved task adds two objects and one value, and the handler relies on that step: the
        // second task (k = 1) has objects 2 and 3 and value 2, since value 0 is the new parent.
        // The place starts at -1 and is handed to MoveKeepingPlace by address.
        ok = CommitAdd(t, s) && CommitAdd(t, s->parent) && KeepValue(t, NewIndex(-1));
    }
    ListDestroy(&selected);
    // A selection in which no task can move is refused with a message, while a transaction that
    // could not be built is dropped silently. The flag ok tells them apart after t is gone.
    if (ok && t->objects->count) return CommitPush(t);
    TransactionDestroy(&t);
    if (ok) Refuse(975, VIEW_SCHEDULE);
}

void TaskReparentHandler(Transaction* t)
{
    TaskRecord* parent = ListItemAs<TaskRecord>(t->values, 0);
    uint32_t pairs = t->objects->count / 2;
    TaskRecord* last = nullptr;
    // Undo walks back, so that each task regains its own place among its former siblings.
    for (uint32_t n = 0; n < pairs; n++) {
        // With three pairs, applying takes k = 0, 1, 2 and undoing takes k = 2, 1, 0.
        uint32_t k = t->applied ? n : pairs - 1 - n;
        TaskRecord* s = ListItemAs<TaskRecord>(t->objects, 2 * k);
        TaskRecord* former = ListItemAs<TaskRecord>(t->objects, 2 * k + 1);
        int32_t* place = ListItemAs<int32_t>(t->values, k + 1);
        MoveKeepingPlace(former ? former->children : nullptr, parent->children, s, place, t->applied != 0);
        s->parent = t->applied ? parent : former;
        ShowPrompt(t->applied ? 971 : 972, "");
        last = s;
    }
    // The task list stays in tree order, which the schedule and the project file follow.
    DocumentOrderTasks();
    g_document->pointed = last;
    UpdateParameterPage();
}

void ResourceInsertCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    // The name is checked before the connection, so a name already taken is reported even while
    // connected.
    if (FindNamed<ResourceRecord>(d->resources, g_toolText)) return Refuse(979, VIEW_RESOURCE);
    if (Connected()) return;
    // The resource current now goes into the transaction's values, where the undo finds it.
    void* current = d->currentResource;
    PushNamedInsertion<ResourceRecord, ResourceCreate, ResourceDestroy>(TOOL_RESOURCE_INSERTION, false, &current);
}

void ResourceInsertHandler(Transaction* t)
{
    DocumentState* d = g_document;
    ResourceRecord* r = ListItemAs<ResourceRecord>(t->objects, 0);
    if (t->applied) {
        ListAppend(d->resources, r);
    } else {
        Unlist(d->resources, r);
        // The page may have made it current: never leave the record the journal frees current.
        if (d->currentResource == r) d->currentResource = ListItemAs<ResourceRecord>(t->values, 0);
    }
    UpdateParameterPage();
}

void ResourceRenameCommand()
{
    if (!Posted()) return;
    ResourceRecord* r = PostedResource();
    if (!r) return;
    // The search covers the whole list, the renamed resource included, so its own present name is
    // refused as well.
    if (FindNamed<ResourceRecord>(g_document->resources, g_toolText)) return Refuse(982, VIEW_RESOURCE);
    if (Connected()) return;
    PushPair(TOOL_RESOURCE_RENAME, r->name, NewText(g_toolText));
}

void ResourceRenameHandler(Transaction* t) { TextSwapHandler(t, 0); }

void ResourceUpdateCommand()
{
    if (!Posted()) return;
    ResourceRecord* r = PostedResource();
    if (!r) return;
    int32_t x = Column();
    // Column 0 is the style, 1 the unit and 2 to 5 the four prices, so column 4 edits prices[2].
    // Other columns give null and are refused.
    double* field = x == 0 ? &r->style : x == 1 ? &r->unit : x >= 2 && x <= 5 ? &r->prices[x - 2] : nullptr;
    if (!field) return Refuse(985, VIEW_RESOURCE);
    if (Connected()) return;
    PushPair(TOOL_RESOURCE_UPDATE, field, NewNumber(g_toolValue));
}

void ResourceUpdateHandler(Transaction* t)
{
    // The field and the saved number trade places, so applying and undoing are the same step. The
    // transaction points into the record itself, which must therefore outlive it; the removal
    // handlers only unlist records and do not free them.
    SwapHandlerOf<double>(t);
    UpdateParameterPage();
}

// The price kind and the rate are doubles like the resource's fields, so the same swap serves
// them.
void AssignmentRateHandler(Transaction* t) { ResourceUpdateHandler(t); }

void ResourceRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    ResourceRecord* r = PostedResource();
    if (!r) return;
    // The first resource cannot be removed here, which leaves ResourceRemoveHandler an entry to
    // fall back on as the current one.
    if (y == 0) {
        ShowPrompt(988, "");
        g_toolPorts.refreshActiveView();
        return;
    }
    if (Connected()) return;
    void* current = g_document->currentResource;
    PushRemoval(TOOL_RESOURCE_REMOVE, r, y, &current);
}

void ResourceRemoveHandler(Transaction* t)
{
    DocumentState* d = g_document;
    ResourceRecord* r = ListItemAs<ResourceRecord>(t->objects, 0);
    if (t->applied) {
        Unlist(d->resources, r);
        // The assignments leave their tasks' lists but stay in the resource's own list, which is
        // how the undo finds them again.
        for (AssignmentRecord* a : ListItems<AssignmentRecord>(r->assignments))
            if (a->task) Unlist(a->task->assignments, a);
        if (d->currentResource == r) d->currentResource = ListItemAs<ResourceRecord>(d->resources, 0);
    } else {
        // The saved index puts the resource back in its old row, and value 1 then makes current
        // again the one that was current before the removal.
        Relist(d->resources, r, *ListItemAs<int32_t>(t->values, 0));
        for (AssignmentRecord* a : ListItems<AssignmentRecord>(r->assignments))
            if (a->task) ListAppend(a->task->assignments, a);
        d->currentResource = ListItemAs<ResourceRecord>(t->values, 1);
    }
    UpdateParameterPage();
}

void AssignmentInsertCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    // An assignment joins a resource to a task, so both must be current. AssignmentInsertHandler
    // relies on this and uses the two without a test.
    if (Connected() || !d->currentResource || !d->currentTask) return;
    AssignmentRecord* a = AssignmentCreate();
    if (a) {
        a->resource = d->currentResource;
        a->task = d->currentTask;  // not in its list yet, so freeing it leaves the list alone
    }
    PushInsertion<AssignmentRecord, AssignmentDestroy>(TOOL_ASSIGNMENT_INSERTION, a, true);
}

void AssignmentInsertHandler(Transaction* t)
{
    AssignmentRecord* a = ListItemAs<AssignmentRecord>(t->values, 0);
    if (t->applied) {
        // The assignment stands in two lists, its resource's and its task's, and must enter or
        // leave both together.
        ListAppend(a->resource->assignments, a);
        ListAppend(a->task->assignments, a);
    } else {
        Unlist(a->resource->assignments, a);
        Unlist(a->task->assignments, a);
    }
}

void AssignmentUpdateCommand()
{
    if (!Posted()) return;
    AssignmentRecord* a = PostedAssignment();
    TaskRecord* task = g_document->currentTask;
    if (!a || !task) return;
    if (Connected()) return;
    // Only the task changes: the assignment keeps its resource and its row there. The former task
    // is saved for the undo.
    PushMove(TOOL_ASSIGNMENT_UPDATE, a, a->task, task);
}

void AssignmentUpdateHandler(Transaction* t)
{
    MoveHandler<AssignmentRecord, TaskRecord, &AssignmentRecord::task, &TaskRecord::assignments>(t);
    UpdateParameterPage();
}

void AssignmentRateCommand()
{
    if (!Posted()) return;
    AssignmentRecord* a = PostedAssignment();
    if (!a) return;
    int32_t x = Column();
    double value = g_toolValue;
    // The price kind chooses one of the four unit prices.
    bool kind = x == 0 && value == static_cast<int32_t>(value) && value >= 0 && value <= 3;
    if (!kind && x != 1) return Refuse(998, VIEW_RESOURCE);
    if (Connected()) return;
    PushPair(TOOL_ASSIGNMENT_RATE, x == 0 ? &a->priceKind : &a->rate, NewNumber(value));
}

void AssignmentRemoveCommand()
{
    if (!Posted()) return;
    AssignmentRecord* a = PostedAssignment();
    if (!a || Connected()) return;
    // The saved place is the assignment's own, so that undo puts it back exactly there.
    PushRemoval(TOOL_ASSIGNMENT_REMOVE, a, Row());
}

void AssignmentRemoveHandler(Transaction* t)
{
    AssignmentRecord* a = ListItemAs<AssignmentRecord>(t->objects, 0);
    if (t->applied) {
        Unlist(a->resource->assignments, a);
        // An assignment may have no task, and then only its resource's list changes.
        if (a->task) Unlist(a->task->assignments, a);
    } else {
        Relist(a->resource->assignments, a, *ListItemAs<int32_t>(t->values, 0));
        if (a->task) ListAppend(a->task->assignments, a);
    }
    UpdateParameterPage();
}
