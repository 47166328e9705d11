/*
 * Takes records and single outline vertices out of the model and puts them back on undo. The two
 * tools act on toolPhase (3 before a press, 0 press, 1 drag, 2 release) and hand over to each
 * other through currentTool. A release either sends a text command, when connected is 1, or pushes
 * a transaction holding the records and what is needed to restore their places. The handlers read
 * t->applied: nonzero takes out, zero puts back. Records that are out stay alive for the undo
 * until DeleteRelease destroys them.
 */
#include "tools/deletion_tools.h"

#include <cstdlib>

#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/deletion.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/opening.h"
#include "model/raster.h"
#include "model/resource.h"
#include "model/selection.h"
#include "model/task.h"
#include "model/wall.h"
#include "tools/commit.h"
#include "tools/interface_seams.h"
#include "tools/tool_dispatcher.h"

namespace {

// Every kind a selection can hold.
constexpr uint32_t ALL_KINDS = 0x3fffff;

// What the delete-vertex tool pressed on.
struct VertexGesture {
    // Null when the press found no outline; the drag then shows no read-out and the release
    // refuses.
    ElementHeader* object = nullptr;
    // Place among the outline's points, which the undo needs to put the vertex back.
    int32_t index = -1;
    // The point itself, since the handler removes it by identity and not by index.
    PointNode* node = nullptr;
} s_vertex;

TaskRecord* RootTask() { return static_cast<TaskRecord*>(ListItemAt(g_document->tasks, 0)); }

// A null list is skipped, so callers need only check the record that holds the list.
void Relink(List* list, void* item, bool in)
{
    if (!list) return;
    if (in) ListAppend(list, item);
    else ListRemoveItemFromTail(list, item);
}

// A wall's openings stay in its list while it is deleted; the other lists that name
// them must forget them with the wall.
void RelinkOpenings(WallRecord* wall, bool in)
{
    for (OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        if (o->group) Relink(o->group->members, o, in);
        if (o->task) Relink(o->task->elements, o, in);
        if (o->frame) Relink(o->frame->users, o, in);
        if (o->glazing) Relink(o->glazing->users, o, in);
    }
}

// The groups, tasks and composites are relinked before the floor itself in both directions; the
// solids are remade only once the floor is in or out.
void RelinkFloor(FloorRecord* floor, bool in)
{
    int32_t flag = in ? 1 : 0;
    FloorRelinkGroups(floor, flag);
    FloorRelinkTasks(floor, flag);
    FloorRelinkComposites(floor, flag);
    if (in) FloorLink(floor);
    else FloorUnlink(floor);
    DocumentRemakeSolids();
    g_toolPorts.refreshBrowserBranches(KIND_FLOOR, 1);
}

// The task's elements and assignments go to the root task, its children to its parent;
// its own lists keep them for the undelete. position receives its place among its
// parent's children.
void TaskDelete(TaskRecord* task, int32_t* position)
{
    TaskRecord* root = RootTask();
    for (ElementHeader* e : ListItems<ElementHeader>(task->elements)) {
        ElementSetTask(e, root);
        if (root) ListAppend(root->elements, e);
    }
    for (AssignmentRecord* a : ListItems<AssignmentRecord>(task->assignments)) {
        a->task = root;
        if (root) ListAppend(root->assignments, a);
    }
    TaskRecord* parent = task->parent;
    // Measured before the children are appended, and they go to the end, so the index still names
    // the task when it is removed below. With siblings A, T, B and a child C of T, the place is 1,
    // the list grows to A, T, B, C and ends as A, B, C.
    int32_t at = parent ? ListIndexOf(parent->children, task) : -1;
    if (position) *position = at;
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) {
        child->parent = parent;
        if (parent) ListAppend(parent->children, child);
    }
    if (parent && at >= 0) ListRemoveAt(parent->children, static_cast<uint32_t>(at));
    ListRemoveItemFromTail(g_document->tasks, task);
    if (task->group) ListRemoveItemFromTail(task->group->members, task);
    DocumentOrderTasks();
}

// Mirrors TaskDelete from the task's own lists, which still name everything that was lent out. The
// children leave the parent's list before the task is inserted, so that the recorded place fits
// again: A, B, C becomes A, B, then A, T, B for place 1.
void TaskUndelete(TaskRecord* task, int32_t position)
{
    // The task is not yet back in the document's list, so the first item there is the task that
    // received its elements and assignments.
    TaskRecord* root = RootTask();
    for (ElementHeader* e : ListItems<ElementHeader>(task->elements)) {
        ElementSetTask(e, task);
        if (root) ListRemoveItemFromTail(root->elements, e);
    }
    for (AssignmentRecord* a : ListItems<AssignmentRecord>(task->assignments)) {
        a->task = task;
        if (root) ListRemoveItemFromTail(root->assignments, a);
    }
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) {
        if (child->parent) ListRemoveItemFromTail(child->parent->children, child);
        child->parent = task;
    }
    if (List* siblings = task->parent ? task->parent->children : nullptr) {
        // A place of -1, or one past the present end, means the end: place 4 among 2 siblings
        // inserts at 2.
        uint32_t at = position >= 0 && static_cast<uint32_t>(position) < siblings->count ? static_cast<uint32_t>(position)
                                                                                        : siblings->count;
        ListInsertAt(siblings, task, at);
    }
    ListAppend(g_document->tasks, task);
    if (task->group) ListAppend(task->group->members, task);
    DocumentOrderTasks();
}

// The deleted record must not stay current where nothing protects it.
void LeaveCurrent(ElementHeader* e)
{
    // RelinkRecord calls this after the record has been unlinked, so the first space or skill is
    // looked up in the list as it stands after the removal.
    DocumentState* d = g_document;
    if (d->pointed == e) d->pointed = nullptr;
    if (e == static_cast<void*>(d->currentSpace)) DocumentSetCurrentSpace(static_cast<SpaceRecord*>(ListItemAt(d->spaces, 0)));
    if (e == static_cast<void*>(d->currentSkill)) DocumentSetCurrentSkill(static_cast<SkillRecord*>(ListItemAt(d->skills, 0)));
}

// Takes the record out of the model (in false) or puts it back (in true); a task's place
// among its parent's children goes to and comes from `position`.
void RelinkRecord(ElementHeader* e, bool in, int32_t* position)
{
    switch (e->kind) {
    case KIND_BEAM: {
        BeamRecord* beam = static_cast<BeamRecord*>(e);
        // The old junctions are not stored: removal detaches them, and the return joins the ends
        // anew. Walls work the same way.
        if (in) {
            BeamLink(beam);
            BeamJoinEnds(beam);
        } else {
            BeamUnlink(beam);
            BeamDetachJunctions(beam);
        }
        break;
    }
    case KIND_WALL: {
        WallRecord* wall = static_cast<WallRecord*>(e);
        if (in) {
            WallLink(wall);
            WallJoinEnds(wall);
        } else {
            WallUnlink(wall);
            WallDetachJunctions(wall);
        }
        RelinkOpenings(wall, in);
        break;
    }
    case KIND_FLOOR: RelinkFloor(static_cast<FloorRecord*>(e), in); break;
    case KIND_RASTER: {
        RasterRecord* raster = static_cast<RasterRecord*>(e);
        if (in) RasterLink(raster);
        else RasterUnlink(raster);
        for (ElementHeader* a : ListItems<ElementHeader>(raster->anchors))
            if (a->group) Relink(a->group->members, a, in);
        break;
    }
    case KIND_TASK:
        if (in) TaskUndelete(static_cast<TaskRecord*>(e), position ? *position : -1);
        else TaskDelete(static_cast<TaskRecord*>(e), position);
        break;
    // Neither linked nor unlinked here, but a deletion still goes on to LeaveCurrent below.
    case KIND_LEGEND: break;
    default:
        if (in) ElementLink(e);
        else ElementUnlink(e);
        if (e->kind == KIND_CAMERA || e->kind == KIND_ELEVATION) g_toolPorts.refreshBrowserBranches(static_cast<int32_t>(e->kind), 1);
        break;
    }
    if (!in) LeaveCurrent(e);
}

uint32_t TaskCount(const List* objects)
{
    uint32_t n = 0;
    for (ElementHeader* e : ListItems<ElementHeader>(objects))
        if (e->kind == KIND_TASK) n++;
    return n;
}

// One position block per deleted task, in the order of the objects; false when memory
// runs out (the tasks then come back as their parent's last children).
bool PositionBlocks(Transaction* t)
{
    uint32_t tasks = TaskCount(t->objects);
    // Matching counts mean that the blocks of an earlier run are still there. They must be kept,
    // because the undo reads the places that the deletion wrote into them.
    if (t->values->count == tasks) return true;
    for (void* block : ListItems<void>(t->values)) std::free(block);
    ListClear(t->values);
    for (uint32_t k = 0; k < tasks; k++) {
        int32_t* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        if (!block || !ListAppend(t->values, block)) {
            // This block is in no list yet, or is null, so it is freed apart from the ones already
            // listed.
            std::free(block);
            for (void* b : ListItems<void>(t->values)) std::free(b);
            ListClear(t->values);
            return false;
        }
        *block = -1;
    }
    return true;
}

PointNode* VertexNode(const void* element, int32_t index)
{
    PathRecord* path = DeletionVertexPath(element);
    return path && index >= 0 ? static_cast<PointNode*>(ListItemAt(path->points, static_cast<uint32_t>(index))) : nullptr;
}

}  // namespace

void DeleteHandler(Transaction* t)
{
    // Out from the last record to the first, back in from the first to the last; the
    // position blocks follow the tasks the same way.
    bool in = t->applied == 0;
    ListNode* block = PositionBlocks(t) ? (in ? t->values->head : t->values->tail) : nullptr;
    // The reverse order makes the recorded places fit. With siblings T1, T2, T3 and the first two
    // deleted, T2 records 1 and then T1 records 0; going back, T1 enters at 0 and T2 at 1. Were T2
    // put back first, it would land behind T3.
    for (ListNode* node = in ? t->objects->head : t->objects->tail; node; node = in ? node->next : node->prev) {
        ElementHeader* e = static_cast<ElementHeader*>(node->item);
        int32_t* position = nullptr;
        // Only tasks use up a block; stepping for another kind would give later tasks the wrong
        // places.
        if (e->kind == KIND_TASK && block) {
            position = static_cast<int32_t*>(block->item);
            block = in ? block->next : block->prev;
        }
        RelinkRecord(e, in, position);
    }
}

void DeleteRelease(Transaction* t)
{
    // Only while the deletion is in effect do the records belong to the transaction. After an undo
    // they are in the model again and just the position blocks are freed.
    if (t->applied)
        for (ListNode* node = t->objects->head; node; node = node->next) {
            ElementHeader* e = static_cast<ElementHeader*>(node->item);
            if (e && e->kind == KIND_TASK) {
                // Lent to the root task and the parent: the task must not touch them as it goes.
                TaskRecord* task = static_cast<TaskRecord*>(e);
                ListClear(task->elements);
                ListClear(task->assignments);
                ListClear(task->children);
            }
            if (e) ElementDestroy(e);
        }
    for (void* block : ListItems<void>(t->values)) std::free(block);
}

std::wstring DeletionCommandText(const List* objects)
{
    // Ids follow in list order: records 12 and 7 give "(حذف 12 7)".
    std::wstring text = L"(حذف";
    for (ElementHeader* e : ListItems<ElementHeader>(objects)) text += L" " + std::to_wstring(e->id);
    return text + L")";
}

void ToolDelete()
{
    DocumentState* d = g_document;
    ElementHeader* under = d->pointed;
    switch (d->toolPhase) {
    case 3:
        // Over a vertex that can be spared the vertex tool takes over; its own phase 3 hands back
        // when this condition fails on an outline.
        if (d->snapKind == 0 && DeletionVertexAllowed(under)) d->currentTool = TOOL_DELETE_VERTEX;
        else ShowPrompt(136, "");
        break;
    case 0:
        if (!under) {
            ShowPrompt(64, "");
            break;
        }
        // The press only marks the record and clears no earlier marks; the release works on the
        // selection, even when the press hit nothing.
        under->selected = 1;
        ShowPrompt(137, "");
        break;
    case 1: ShowPointerReadout(&d->currentPoint); break;
    case 2: {
        // A deleted task takes its dependencies with it.
        for (TaskRecord* task : ListItems<TaskRecord>(d->tasks))
            if (task->selected && task != d->currentTask)
                for (ElementHeader* dep : ListItems<ElementHeader>(task->dependencies)) dep->selected = 1;
        // Owned by this function until the transaction takes it, so each exit before that destroys
        // it.
        List* objects = ListCreate(ListComparePointer, nullptr);
        if (!objects) break;
        SelectedObjects(objects, ALL_KINDS);
        if (objects->count == 0) {
            ListDestroy(&objects);
            break;
        }
        // May take records out of the list, hence the second test for an empty one. If some
        // remain, the deletion goes on with those.
        int32_t refused = DeletionPrepare(objects, d->connected);
        if (objects->count == 0) {
            ListDestroy(&objects);
            if (refused) {
                UpdateViews(VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_SCHEDULE | VIEW_CRITERIA | VIEW_SOLVER, REFRESH_PLAIN);
                DrawPointMarker(&d->markerPoint, 4);
            }
            break;
        }
        // In this case no transaction is made and no record is unlinked here; the command carries
        // the ids alone.
        if (d->connected == 1) {
            g_toolPorts.sendRemoteCommand(DeletionCommandText(objects).c_str());
            ListDestroy(&objects);
            break;
        }
        Transaction* t = CommitBegin(TOOL_DELETION);
        if (!t) {
            ListDestroy(&objects);
            break;
        }
        // The list that came with the transaction is replaced, not filled. This has to precede the
        // push, since DeleteHandler walks t->objects.
        ListDestroy(&t->objects);
        t->objects = objects;
        CommitPush(t);
        DrawPointMarker(&d->markerPoint, 4);
        break;
    }
    default: break;
    }
}

void ToolDeleteVertex()
{
    DocumentState* d = g_document;
    ElementHeader* under = d->pointed;
    switch (d->toolPhase) {
    case 3:
        // Hands back only over an element that has an outline; elsewhere the vertex tool stays
        // active and shows its prompt.
        if (DeletionVertexPath(under) && (d->snapKind != 0 || !DeletionVertexAllowed(under)))
            d->currentTool = TOOL_DELETION;
        else ShowPrompt(148, "");
        break;
    case 0:
        // Cleared first, so that a press off any outline cannot leave the vertex of an earlier
        // press for the release.
        s_vertex = VertexGesture();
        if (!DeletionVertexPath(under)) break;
        s_vertex.object = under;
        s_vertex.index = d->pickedVertex;
        s_vertex.node = VertexNode(under, d->pickedVertex);
        break;
    case 1:
        if (s_vertex.object) ShowPointerReadout(&d->currentPoint);
        break;
    case 2: {
        // Copied and cleared at once, so every way out of the release leaves no gesture behind.
        VertexGesture gesture = s_vertex;
        s_vertex = VertexGesture();
        // The press must have named a vertex that the outline can spare.
        if (!gesture.object || !gesture.node || !DeletionVertexAllowed(gesture.object)) {
            ShowPrompt(64, "");
            break;
        }
        if (d->connected == 1) {
            wchar_t text[TOOL_TEXT_SIZE];
            // Object id, then vertex index: vertex 2 of object 31 gives "(حذف_مقبض 31 2)".
            std::swprintf(text, TOOL_TEXT_SIZE, L"(حذف_مقبض %d %d)", gesture.object->id, gesture.index);
            g_toolPorts.sendRemoteCommand(text);
        } else {
            Transaction* t = CommitBegin(TOOL_DELETE_VERTEX);
            int32_t* index = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            if (index) *index = gesture.index;
            // The order of the values is fixed: DeleteVertexHandler reads the index at 0 and the
            // node at 1.
            if (t && index && CommitAdd(t, gesture.object) && CommitAddValue(t, index)) {
                index = nullptr;  // the transaction's now
                if (CommitAddValue(t, gesture.node)) CommitPush(t);
                else TransactionDestroy(&t);
            } else {
                TransactionDestroy(&t);
            }
            // Frees the index only if the transaction did not take it; otherwise the pointer is
            // null and this does nothing.
            std::free(index);
            DrawPointMarker(&d->markerPoint, 4);
        }
        // Reached after a command or a commit attempt, even a failed one; a refused vertex leaves
        // the vertex tool active.
        d->currentTool = TOOL_DELETION;
        break;
    }
    default: break;
    }
}

void DeleteVertexHandler(Transaction* t)
{
    PathRecord* path = DeletionVertexPath(ListItemAt(t->objects, 0));
    const int32_t* index = static_cast<const int32_t*>(ListItemAt(t->values, 0));
    void* node = ListItemAt(t->values, 1);
    if (!path || !index || !node) return;
    List* points = path->points;
    if (t->applied) {
        // By identity: the list compares points by position, and the node must leave.
        for (ListNode* n = points->head; n; n = n->next)
            if (n->item == node) {
                ListRemoveNode(points, n);
                break;
            }
    } else {
        // The recorded index restores the order of the outline: B taken from A, B, C, D at 1
        // returns between A and C. An index outside the list puts the point at the end.
        uint32_t at = *index >= 0 && static_cast<uint32_t>(*index) < points->count ? static_cast<uint32_t>(*index) : points->count;
        ListInsertAt(points, node, at);
    }
}
