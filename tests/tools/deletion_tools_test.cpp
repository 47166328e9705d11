/*
 * Drives the deletion tool and the delete-vertex tool the way the dispatcher would, by filling the
 * document's input fields and calling the tool function. Each test links records to the fixture's
 * project, sends events, then reads the outcome from the model's lists, the recorded prompts and
 * the journal. While the document is connected, the outcome is instead the text held by the remote
 * recorder, and the model must stay as it was. Most local deletions are also undone, to see that
 * records return to their lists and places. Some tests call DeletionPrepare or DeletionCommandText
 * directly on a list they build themselves.
 */
#include "tools/deletion_tools.h"

#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/deletion.h"
#include "model/dependency.h"
#include "model/elevation.h"
#include "model/lamp.h"
#include "model/resource.h"
#include "model/slab.h"
#include "tests/tools/handler_fixture.h"
#include "tests/tools/remote_recorder.h"
#include "tools/commit.h"
#include "tools/tool_dispatcher.h"

namespace {

class DeletionTest : public HandlerTest {
protected:
    RemoteRecorder remote;
    // Bound to a member of remote, so remote has to stay declared above it: members are
    // initialized in declaration order.
    std::vector<std::wstring>& sent = remote.sent;

    // Tools take no arguments and read their input from the document, so all the fields are
    // written before the call. The defaults (null, -1, -1) also wipe what an earlier event left
    // there, so a case cannot pass on stale input.
    void Event(void (*tool)(), int32_t phase, ElementHeader* under = nullptr, int32_t snapKind = -1, int32_t vertex = -1)
    {
        g_document->toolPhase = phase;
        g_document->pointed = under;
        g_document->snapKind = snapKind;
        g_document->pickedVertex = vertex;
        tool();
    }
    // Press on `under` (or on nothing) and release: the deletion of the selection.
    void Delete(ElementHeader* under = nullptr)
    {
        // With nothing under the pointer the press is skipped, and the release acts on records
        // whose selected flag the test set by hand. With a record given, the press adds it to that
        // selection, so Delete(x) can remove x together with others.
        if (under) Event(ToolDelete, 0, under);
        Event(ToolDelete, 2, under);
    }
    std::vector<int32_t> Prompts() const
    {
        std::vector<int32_t> out;
        for (const FakeServices::Prompt& p : fake.prompts) out.push_back(p.message);
        return out;
    }
    // The wall and both offsets must be in place before OpeningLink, which enters the opening in
    // the lists the tests search. a and b are the start and end offsets along the wall.
    OpeningRecord* AddOpening(WallRecord* wall, double a, double b)
    {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = wall;
        o->startOffset = a;
        o->endOffset = b;
        OpeningLink(o);
        return o;
    }
    TaskRecord* AddTask(TaskRecord* parent)
    {
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        // The parent is set before linking, and the document's task list is put in order
        // afterwards, since one test compares that whole order before a deletion and after its
        // undo.
        t->parent = parent;
        TaskLink(t);
        DocumentOrderTasks();
        return t;
    }
    PathRecord* Points(PathRecord* path, int n)
    {
        for (int k = 0; k < n; k++) {
            PointNode* p = PointNodeCreate();
            // The product is taken before the remainder, so y runs 0, 1, 1, 0 for k = 0 to 3. The
            // first three or four points therefore never lie on one line, and a contour made from
            // them has an area.
            p->position = Vec4Make(k, k * k % 3, 0);
            ListAppend(path->points, p);
        }
        return path;
    }
    CurveRecord* AddCurve(int points)
    {
        CurveRecord* c = CurveCopy(g_document->curveTemplate);
        Points(c->path, points);
        CurveLink(c);
        return c;
    }
    SlabRecord* AddSlab(int points)
    {
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        PathRecord* contour = PathCreate();
        // The contour is marked closed before the slab is linked. It is the slab's one contour, so
        // its number of points decides whether a vertex can be spared.
        contour->open = 0;
        ListAppend(s->contours->contours, Points(contour, points));
        SlabLink(s);
        return s;
    }
    // Copies the pointers out, so the order held before a deletion can still be compared after the
    // list has changed.
    static std::vector<TaskRecord*> Tasks()
    {
        std::vector<TaskRecord*> out;
        for (TaskRecord* t : ListItems<TaskRecord>(g_document->tasks)) out.push_back(t);
        return out;
    }
    template <typename T>
    static bool In(const List* list, const T* item) { return ListIndexOf(list, item) >= 0; }
};

TEST_F(DeletionTest, ProtectedRecordsAreRefusedInTurnAndNothingIsRecorded)
{
    DocumentState* d = g_document;
    LampRecord* firstLamp = ListItemAs<LampRecord>(d->lamps, 0);
    // The new task becomes the current one, so root and the current task are two different records
    // and each gets its own refusal.
    TaskRecord* child = AddTask(root);
    DocumentSetCurrentTask(child);  // the root is then protected as the root, not as current
    ElementHeader* protectedRecords[] = {child, d->currentFloor, d->currentElevation, d->currentCamera, firstLamp,
                                         root, ListItemAs<ElementHeader>(d->spaces, 0),
                                         ListItemAs<ElementHeader>(d->skills, 0)};
    for (ElementHeader* e : protectedRecords) e->selected = 1;
    uint32_t journal = d->journal->count;
    Delete();
    // Eight protected records give eight prompts, one for each, in a fixed order. If a record were
    // refused twice or skipped, the whole sequence would differ.
    EXPECT_EQ(Prompts(), (std::vector<int32_t>{140, 141, 142, 143, 144, 145, 146, 147}));
    EXPECT_EQ(d->journal->count, journal);
    // A refusal also takes the record out of the selection, so the next deletion does not meet it
    // again.
    for (ElementHeader* e : protectedRecords) EXPECT_EQ(e->selected, 0);
    ASSERT_FALSE(fake.updates.empty());
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x1800017, 1));
}

TEST_F(DeletionTest, RefusedFloorLeavesTheLampToDelete)
{
    LampRecord* lamp = LampCopy(g_document->lampTemplate);
    LampLink(lamp);
    // The floor is the current one and so refused, while the lamp is a second lamp and may go. One
    // refusal must not cancel the rest of the selection.
    floor->selected = 1;
    Delete(lamp);
    // 141 is the refusal of the current floor, as in the test above. It falls between 137 and 138,
    // and the undo below prompts 139.
    EXPECT_EQ(Prompts(), (std::vector<int32_t>{137, 141, 138}));
    EXPECT_FALSE(In(g_document->lamps, lamp));
    EXPECT_TRUE(In(g_document->floors, floor));
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x1804317, 2));
    UndoTransaction();
    EXPECT_TRUE(In(g_document->lamps, lamp));
    EXPECT_EQ(fake.prompts.back().message, 139);
}

TEST_F(DeletionTest, WallLeavesWithItsOpeningsFromEveryListAndComesBackJoined)
{
    // The host runs from (0,0) to (6,0) and this wall starts at (6,0), so the two share a
    // junction.
    WallRecord* next = AddWall(6, 0, 6, 4);
    // Checked first, because the later test for a null junction would prove nothing if the walls
    // had never been joined.
    ASSERT_NE(host->endJunction, nullptr);
    OpeningRecord* openings[] = {AddOpening(host, 1, 2), AddOpening(host, 3, 4)};
    PostRecord* post = PostCopy(g_document->postTemplate);
    PostLink(post);
    // The wall is selected and the post is pressed, so both leave in one step and the single undo
    // below must bring both back.
    host->selected = 1;
    Delete(post);
    EXPECT_FALSE(In(floor->walls, host));
    EXPECT_FALSE(In(floor->posts, post));
    EXPECT_EQ(host->endJunction, nullptr);
    for (OpeningRecord* o : openings) {
        EXPECT_TRUE(In(host->openings, o));  // kept for the undelete
        // The openings were never selected. They leave the group, the task and the composite
        // because their wall does.
        EXPECT_FALSE(In(group->members, o));
        EXPECT_FALSE(In(root->elements, o));
        EXPECT_FALSE(In(composite->users, o));
    }
    UndoTransaction();
    EXPECT_TRUE(In(floor->walls, host));
    EXPECT_TRUE(In(floor->posts, post));
    EXPECT_NE(host->endJunction, nullptr);
    // Being non-null is not enough: both walls must point to the same junction again, or they
    // would only look joined.
    EXPECT_EQ(host->endJunction, next->startJunction);
    for (OpeningRecord* o : openings) {
        EXPECT_TRUE(In(group->members, o));
        EXPECT_TRUE(In(root->elements, o));
        EXPECT_TRUE(In(composite->users, o));
    }
}

TEST_F(DeletionTest, DeletedFloorLeavesItsGroupAndItsElementsLists)
{
    FloorRecord* upper = FloorCopy(g_document->floorTemplate);
    upper->level = 3;
    FloorLink(upper);
    // AddWall builds on the current floor, so upper is made current for one call. It is then
    // switched back, because the current floor is protected and Delete would refuse it.
    DocumentSetCurrentFloor(upper);
    WallRecord* w = AddWall(0, 0, 2, 0);
    DocumentSetCurrentFloor(floor);
    Delete(upper);
    EXPECT_FALSE(In(g_document->floors, upper));
    EXPECT_FALSE(In(group->members, upper));
    EXPECT_FALSE(In(group->members, w));
    EXPECT_FALSE(In(root->elements, w));
    EXPECT_FALSE(In(composite->users, w));
    EXPECT_EQ(fake.modelProcedureRuns, 1);
    UndoTransaction();
    // Undo puts the floor back at its old place, index 1 behind the fixture's floor, and not just
    // somewhere in the list.
    EXPECT_EQ(ListIndexOf(g_document->floors, upper), 1);
    EXPECT_TRUE(In(group->members, upper));
    EXPECT_TRUE(In(group->members, w));
    EXPECT_TRUE(In(root->elements, w));
}

TEST_F(DeletionTest, DeletedTaskLendsItsWorkToTheRootAndItsChildrenToItsParentUntilUndone)
{
    // The tree is root with first, task and last; child is under task, and grandchild under child.
    // Three siblings let the undo show that task returns to the middle.
    TaskRecord* first = AddTask(root);
    TaskRecord* task = AddTask(root);
    TaskRecord* last = AddTask(root);
    TaskRecord* child = AddTask(task);
    TaskRecord* grandchild = AddTask(child);
    // Moving the wall by hand means changing three things together: its task pointer, the old
    // task's list and the new task's list. The assignment below is likewise entered on both the
    // resource and the task.
    host->task = task;
    ListRemoveItem(root->elements, host);
    ListAppend(task->elements, host);
    ResourceRecord* resource = ResourceCreate();
    ListAppend(g_document->resources, resource);
    AssignmentRecord* a = AssignmentCreate();
    a->resource = resource;
    a->task = task;
    ListAppend(resource->assignments, a);
    ListAppend(task->assignments, a);
    DependencyRecord* dep = DependencyCopy(g_document->dependencyTemplate);
    dep->predecessor = first;
    dep->successor = task;
    DependencyLink(dep);
    std::vector<TaskRecord*> order = Tasks();

    child->selected = 1;  // a selected child goes too, its own child moves up twice
    // Task and child go together, so grandchild passes from child to task and from task to root.
    // The wall and the assignment pass straight to root.
    Delete(task);
    EXPECT_EQ(host->task, root);
    EXPECT_TRUE(In(root->elements, host));
    EXPECT_EQ(a->task, root);
    EXPECT_TRUE(In(root->assignments, a));
    EXPECT_EQ(grandchild->parent, root);
    EXPECT_TRUE(In(root->children, grandchild));
    EXPECT_FALSE(In(g_document->tasks, task));
    EXPECT_FALSE(In(g_document->dependencies, dep));
    // The predecessor survives, yet it must lose the dependency too, or its list would keep a link
    // to a deleted task.
    EXPECT_FALSE(In(first->dependencies, dep));
    EXPECT_FALSE(In(group->members, task));

    UndoTransaction();
    EXPECT_EQ(host->task, task);
    EXPECT_FALSE(In(root->elements, host));
    EXPECT_EQ(a->task, task);
    // Undo has to unwind both moves of grandchild, back to child and not merely to task.
    EXPECT_EQ(grandchild->parent, child);
    EXPECT_EQ(child->parent, task);
    EXPECT_EQ(ListIndexOf(root->children, task), 1);  // between first and last again
    EXPECT_EQ(ListIndexOf(root->children, last), 2);
    EXPECT_EQ(Tasks(), order);
    EXPECT_TRUE(In(first->dependencies, dep));
    EXPECT_TRUE(In(task->dependencies, dep));

    // Redone and dropped with the document, the task must not touch what it lent.
    ApplyTransaction();
}

TEST_F(DeletionTest, ConnectedDeletionSendsEveryIdAndChangesNothing)
{
    g_document->connected = 1;
    std::vector<PostRecord*> posts;
    // A large selection shows that the text has no length limit that 3000 ids would reach, and
    // that it is sent as one message rather than one per record.
    for (int k = 0; k < 3000; k++) {
        PostRecord* p = PostCopy(g_document->postTemplate);
        PostLink(p);
        p->selected = 1;
        posts.push_back(p);
    }
    floor->selected = 1;  // the user's floor stays
    std::wstring expected = L"(حذف";
    // The ids are expected in the order the posts were linked, each with one space before it. The
    // floor's id is absent because it is refused before the text is built.
    for (PostRecord* p : posts) expected += L" " + std::to_wstring(p->id);
    expected += L")";
    uint32_t journal = g_document->journal->count;
    Delete();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(floor->posts->count, 3000u);
    EXPECT_EQ(floor->selected, 0);
}

TEST_F(DeletionTest, ConnectedTextOfTwoRecordsNamesThemInOrder)
{
    List* objects = ListCreate(ListComparePointer, nullptr);
    // These headers live on the stack with only an id filled in, so the list must not free them
    // and the text may rely on nothing but the ids.
    ElementHeader a{}, b{};
    a.id = 5;
    b.id = 9;
    ListAppend(objects, &a);
    ListAppend(objects, &b);
    EXPECT_EQ(DeletionCommandText(objects), L"(حذف 5 9)");
    ListDestroy(&objects);
}

TEST_F(DeletionTest, ScriptListIsCleanedBeforeItIsRecorded)
{
    OpeningRecord* o = AddOpening(host, 1, 2);
    PostRecord* unlinked = PostCopy(g_document->postTemplate);
    List* objects = ListCreate(ListComparePointer, nullptr);
    // Six entries go in and one stays: the opening is covered by its wall, the second host is a
    // duplicate, the unlinked post is not in the model, and root and floor are protected.
    for (void* e : {static_cast<void*>(o), static_cast<void*>(host), static_cast<void*>(host),
                    static_cast<void*>(unlinked), static_cast<void*>(root), static_cast<void*>(floor)})
        ListAppend(objects, e);
    // The result counts refused records only. The opening, the duplicate and the unlinked post are
    // dropped without being counted.
    EXPECT_EQ(DeletionPrepare(objects, 0), 2);  // the root task (as current) and the current floor
    ASSERT_EQ(objects->count, 1u);
    EXPECT_EQ(objects->head->item, host);  // its opening goes with it
    ListDestroy(&objects);
    // The post was never linked, so no document list owns it and the test frees it.
    PostDestroy(&unlinked);
}

// Kept at file level because the seam takes a plain function, which has no other place to add up
// the units.
uint64_t g_deletionUnits = 0;
bool StopAfterCounting(uint64_t units)
{
    g_deletionUnits += units;
    // True asks the work to stop at the first charge, after the units have been counted.
    return true;
}

// Telling which named records are linked passes the model's lists: that walk is charged, and
// a stop there leaves nothing to record rather than a list half checked.
TEST_F(DeletionTest, LookAlongTheModelIsChargedAndAStopLeavesNothing)
{
    // Enough links to make the walk cost something: the bound below expects at least one unit for
    // every DELETION_LINKS_PASSED_PER_UNIT of these 200 openings.
    for (int i = 0; i < 200; i++) AddOpening(host, 1, 2);
    List* objects = ListCreate(ListComparePointer, nullptr);
    ListAppend(objects, host);
    g_deletionUnits = 0;
    WorkSeam outer = WorkSeamInstall(StopAfterCounting);
    EXPECT_EQ(DeletionPrepare(objects, 0), 0);
    WorkSeamRestore(outer);
    EXPECT_EQ(objects->count, 0u);
    EXPECT_GE(g_deletionUnits, 200u / DELETION_LINKS_PASSED_PER_UNIT);
    // The same call without the seam keeps the wall, which shows that the stop emptied the list
    // and not a fault in the input.
    ListAppend(objects, host);
    EXPECT_EQ(DeletionPrepare(objects, 0), 0);
    EXPECT_EQ(objects->count, 1u);
    ListDestroy(&objects);
}

TEST_F(DeletionTest, VertexToolTakesOverOnASpareVertexAndHandsBack)
{
    CurveRecord* three = AddCurve(3);
    CurveRecord* two = AddCurve(2);
    SlabRecord* triangle = AddSlab(3);
    SlabRecord* square = AddSlab(4);
    struct Case {
        ElementHeader* under;
        int32_t snapKind;
        int32_t tool;
    };
    // A curve can spare a vertex above two points and a slab contour above three, so three and
    // square switch tools while two and triangle do not. The second case has the same curve with
    // another snap kind, and stays with deletion.
    const Case cases[] = {{three, 0, TOOL_DELETE_VERTEX}, {three, 2, TOOL_DELETION}, {two, 0, TOOL_DELETION},
                          {square, 0, TOOL_DELETE_VERTEX}, {triangle, 0, TOOL_DELETION}};
    for (const Case& c : cases) {
        // Reset for each case, since the one before may have switched the tool.
        g_document->currentTool = TOOL_DELETION;
        Event(ToolDelete, 3, c.under, c.snapKind, 1);
        EXPECT_EQ(g_document->currentTool, c.tool) << c.under->id;
    }

    g_document->currentTool = TOOL_DELETE_VERTEX;
    PointNode* middle = ListItemAs<PointNode>(three->path->points, 1);
    Event(ToolDeleteVertex, 0, three, 0, 1);
    Event(ToolDeleteVertex, 2, three, 0, 1);
    EXPECT_EQ(fake.prompts.back().message, 149);
    EXPECT_EQ(g_document->currentTool, TOOL_DELETION);
    EXPECT_EQ(three->path->points->count, 2u);
    EXPECT_FALSE(In(three->path->points, middle));
    UndoTransaction();
    EXPECT_EQ(fake.prompts.back().message, 150);
    // The very same node comes back at index 1, not a new one with equal coordinates.
    EXPECT_EQ(ListItemAs<PointNode>(three->path->points, 1), middle);

    // Off the vertex the delete-vertex tool hands back; a triangle's vertex is refused.
    g_document->currentTool = TOOL_DELETE_VERTEX;
    Event(ToolDeleteVertex, 3, triangle, 0, 1);
    EXPECT_EQ(g_document->currentTool, TOOL_DELETION);
    uint32_t journal = g_document->journal->count;
    // The press and release are sent although the tool has handed back, so the refusal is tested
    // in the tool function itself: message 64, with the contour and the journal unchanged.
    Event(ToolDeleteVertex, 0, triangle, 0, 1);
    Event(ToolDeleteVertex, 2, triangle, 0, 1);
    EXPECT_EQ(fake.prompts.back().message, 64);
    EXPECT_EQ(triangle->contours->contours->count, 1u);
    EXPECT_EQ(ListItemAs<PathRecord>(triangle->contours->contours, 0)->points->count, 3u);
    EXPECT_EQ(g_document->journal->count, journal);
    // Connected: the call goes to the server.
    g_document->connected = 1;
    Event(ToolDeleteVertex, 0, square, 0, 2);
    Event(ToolDeleteVertex, 2, square, 0, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], L"(حذف_مقبض " + std::to_wstring(square->id) + L" 2)");
}

TEST_F(DeletionTest, DroppedUndoneDeletionsFreeNoLiveRecord)
{
    // Each kind the tool deletes, deleted and undone, then dropped by a later step: every
    // record must still be usable (the sanitizer reports a use after a wrong free).
    TaskRecord* task = AddTask(root);
    WallRecord* wall = AddWall(0, 3, 3, 3);
    OpeningRecord* o = AddOpening(wall, 1, 2);
    CurveRecord* curve = AddCurve(4);
    ElementHeader* records[] = {task, wall, curve, o};
    for (ElementHeader* e : records) {
        Delete(e);
        UndoTransaction();
        // Without this a restored record that is still selected could join the next deletion, and
        // the rounds would no longer test one kind each.
        SelectionClear();
    }
    for (int k = 0; k < 3; k++) {
        Event(ToolDeleteVertex, 0, curve, 0, 1);
        Event(ToolDeleteVertex, 2, curve, 0, 1);
        UndoTransaction();
    }
    PostRecord* post = PostCopy(g_document->postTemplate);
    PostLink(post);
    Delete(post);  // drops every undone step above
    // Just the post's step is left, so the undone ones are gone and whatever they held has been
    // released.
    EXPECT_EQ(g_document->journal->count, 1u);
    EXPECT_EQ(curve->path->points->count, 4u);
    // Selects the wall and its own opening together, so the opening is reached both directly and
    // through the wall, and must still come back once.
    for (ElementHeader* e : records) e->selected = 1;
    Delete();
    UndoTransaction();
    EXPECT_TRUE(In(wall->openings, o));
    EXPECT_TRUE(In(g_document->tasks, task));
}

}  // namespace
