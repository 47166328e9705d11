/*
 * Runs the task, dependency, space, skill and optimal tools by calling their handlers directly,
 * without dispatcher or snap. A gesture is a series of events with phase 0 for the press, 1 for
 * the drag and 2 for the release, and what the press begins is carried to the later events, so
 * their order matters. The tests then compare the document's lists, its current records, the
 * journal and the prompts, and use undo and redo to check that every link made is taken out and
 * put back.
 */
#include "tools/planning_tools.h"

#include <string>
#include <vector>

#include "model/dependency.h"
#include "model/optimiser.h"
#include "model/skill.h"
#include "model/space.h"
#include "tests/tools/handler_fixture.h"
#include "tests/tools/remote_recorder.h"
#include "tools/tool_dispatcher.h"

namespace {

class PlanningToolTest : public HandlerTest {
protected:
    RemoteRecorder remote;
    // A reference into remote, which must stay declared first: members are initialised in the
    // order of their declaration.
    std::vector<std::wstring>& sent = remote.sent;

    // One pointer event as the dispatcher hands it over, after the snap.
    void Event(void (*tool)(), int32_t phase, double x, double y, ElementHeader* under = nullptr)
    {
        // The handlers take no arguments and read the document instead, so all three fields are
        // set before the call. Leaving out under clears the element of the previous event.
        g_document->toolPhase = phase;
        g_document->currentPoint = Vec4Make(x, y, 0, 1);
        g_document->pointed = under;
        tool();
    }
    // Returns -1 when nothing was said, since back() on an empty vector is undefined.
    int32_t LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }

    // Start and end are positions along x, the row is the y they share. The task is a copy of the
    // template and is linked only once its place is set.
    TaskRecord* AddTask(double start, double end, double row)
    {
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->start = Vec4Make(start, row, 0, 1);
        t->end = Vec4Make(end, row, 0, 1);
        TaskLink(t);
        return t;
    }
};

TEST_F(PlanningToolTest, TaskBarNeverEndsBeforeItsStartAndUndoRedoLinkIt)
{
    g_document->activeViewKind = VIEW_SCHEDULE;
    uint32_t tasks = g_document->tasks->count;
    Event(ToolTask, 0, 10, 2);
    // New tasks are appended, so the tail is the one this press made.
    TaskRecord* task = static_cast<TaskRecord*>(g_document->tasks->tail->item);
    ASSERT_EQ(g_document->tasks->count, tasks + 1);
    EXPECT_EQ(task->parent, root);
    EXPECT_EQ(g_document->currentTask, root);  // a new task does not become current
    Event(ToolTask, 1, 4, 5);
    // The pointer went back to x = 4, but the end is held at the start, 10. It also keeps the row
    // of the press, 2, though the pointer is at 5.
    EXPECT_EQ(task->end.x, 10);
    EXPECT_EQ(task->end.y, 2);
    Event(ToolTask, 2, 4, 5);
    EXPECT_EQ(LastPrompt(), 349);  // zero duration

    // Made current in the meantime, the undone task hands currency back.
    DocumentSetCurrentTask(task);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 348);
    EXPECT_EQ(g_document->tasks->count, tasks);
    EXPECT_EQ(ListIndexOf(root->children, task), -1);
    // Without this hand-over the document would go on naming a task that is no longer in its
    // lists.
    EXPECT_EQ(g_document->currentTask, root);
    ApplyTransaction();
    EXPECT_EQ(LastPrompt(), 347);
    // The same pointer is looked up again, so the record has to outlive its undo.
    EXPECT_NE(ListIndexOf(root->children, task), -1);
}

TEST_F(PlanningToolTest, CreationPressesOutsideTheirViewOrWhileConnectedRecordNothing)
{
    struct Case {
        void (*tool)();
        int32_t view;
        int32_t connected;
        int32_t message;  // -1: no message
    };
    // Each tool appears twice: in a view it does not work in, then in its own view while
    // connected.
    const Case cases[] = {
        {ToolTask, VIEW_PLAN, 0, 350},      {ToolTask, VIEW_SCHEDULE, 1, 350},
        {ToolSpace, VIEW_PLAN, 0, 336},     {ToolSpace, VIEW_CRITERIA, 1, 336},
        {ToolSkill, VIEW_PLAN, 0, -1},      {ToolSkill, VIEW_SOLVER, 1, 306},
    };
    for (const Case& c : cases) {
        // The first prompt is compared below, so those of the previous case have to go.
        fake.prompts.clear();
        g_document->activeViewKind = c.view;
        g_document->connected = c.connected;
        uint32_t journal = g_document->journal->count;
        Event(c.tool, 0, 1, 1);
        // The drag and release still arrive after a refused press, and must cope with no element
        // having been begun.
        Event(c.tool, 1, 2, 1);
        Event(c.tool, 2, 2, 1);
        EXPECT_EQ(g_document->journal->count, journal);
        EXPECT_EQ(fake.prompts.empty() ? -1 : fake.prompts.front().message, c.message) << c.view;
    }
}

TEST_F(PlanningToolTest, DependencyTypeFollowsTheEndsPressedAndReleased)
{
    TaskRecord* a = AddTask(0, 4, 1);
    TaskRecord* b = AddTask(6, 9, 2);
    struct Case {
        double pressX, releaseX;
        int32_t type;
    };
    // Near A's start (0) or end (4), then near B's start (6) or end (9).
    const Case cases[] = {{0.5, 6.5, 0}, {0.5, 8.5, 1}, {3.5, 6.5, 2}, {3.5, 8.5, 3}};
    for (const Case& c : cases) {
        Event(ToolDependency, 0, c.pressX, 1, a);
        Event(ToolDependency, 1, c.releaseX, 2, b);
        Event(ToolDependency, 2, c.releaseX, 2, b);
        ASSERT_EQ(LastPrompt(), 365);
        DependencyRecord* d = static_cast<DependencyRecord*>(g_document->dependencies->tail->item);
        EXPECT_EQ(d->type, c.type) << c.pressX << " " << c.releaseX;
        EXPECT_EQ(d->predecessor, a);
        EXPECT_EQ(d->successor, b);
    }
    // The fourth dependency between the same two tasks: an existing one does not stop another from
    // being made.
    DependencyRecord* last = static_cast<DependencyRecord*>(g_document->dependencies->tail->item);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 366);
    // A dependency is held by three lists, those of both tasks and the document's; undo has to
    // clear all of them and redo has to fill them again.
    EXPECT_EQ(ListIndexOf(a->dependencies, last), -1);
    EXPECT_EQ(ListIndexOf(b->dependencies, last), -1);
    EXPECT_EQ(ListIndexOf(g_document->dependencies, last), -1);
    ApplyTransaction();
    EXPECT_NE(ListIndexOf(a->dependencies, last), -1);
    EXPECT_NE(ListIndexOf(b->dependencies, last), -1);
}

TEST_F(PlanningToolTest, DependencyWithoutTwoTasksOrWhileConnectedIsDroppedWhole)
{
    TaskRecord* a = AddTask(0, 4, 1);
    TaskRecord* b = AddTask(6, 9, 2);
    // Taken after the tasks are in place, so that what follows is measured against the gestures
    // alone.
    uint32_t journal = g_document->journal->count;

    Event(ToolDependency, 0, 5, 5, nullptr);
    EXPECT_EQ(LastPrompt(), 368);
    Event(ToolDependency, 0, 3.5, 1, a);
    Event(ToolDependency, 1, 6.5, 2, b);
    // The drag comes back to the task it began on. That leaves no second task, so the release
    // drops the dependency although B was under the pointer on the way.
    Event(ToolDependency, 1, 2, 1, a);
    EXPECT_EQ(LastPrompt(), 367);
    Event(ToolDependency, 2, 2, 1, a);
    EXPECT_EQ(LastPrompt(), 370);

    // Connected: nothing recorded, nothing linked, and (under the sanitizer) nothing leaked.
    g_document->connected = 1;
    Event(ToolDependency, 0, 3.5, 1, a);
    Event(ToolDependency, 1, 6.5, 2, b);
    Event(ToolDependency, 2, 6.5, 2, b);
    // A press whose release never came leaves its dependency to the next press.
    Event(ToolDependency, 0, 3.5, 1, a);
    Event(ToolDependency, 0, 3.5, 1, a);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(g_document->dependencies->count, 0u);
    EXPECT_EQ(a->dependencies->count, 0u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(PlanningToolTest, NewSpaceHoldsOneEmptyRelationPerSpaceAndUndoKeepsTheMatrix)
{
    g_document->activeViewKind = VIEW_CRITERIA;
    for (int k = 0; k < 2; k++) {
        Event(ToolSpace, 0, 0, 0);
        Event(ToolSpace, 2, 0, 0);
    }
    // One space is there from the start and the loop adds two.
    ASSERT_EQ(g_document->spaces->count, 3u);
    // Creating a space does not make it current, so this is also what the undo further down must
    // restore.
    SpaceRecord* previous = g_document->currentSpace;
    *static_cast<int32_t*>(ListItemAt(ListItemAs<SpaceRecord>(g_document->spaces, 2)->relations, 1)) = 2;
    uint32_t templateCells = g_document->spaceTemplate->relations->count;
    Event(ToolSpace, 0, 0, 0);
    Event(ToolSpace, 2, 0, 0);
    SpaceRecord* fourth = static_cast<SpaceRecord*>(g_document->spaces->tail->item);
    // One cell for each of the three spaces already present, on top of as many as the template
    // has.
    ASSERT_EQ(fourth->relations->count, 3u + templateCells);
    for (int32_t* cell : ListItems<int32_t>(fourth->relations)) EXPECT_EQ(*cell, 0);
    EXPECT_EQ(LastPrompt(), 334);

    // Made current on purpose: the undo then has to give up the record it is removing.
    DocumentSetCurrentSpace(fourth);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 335);
    EXPECT_EQ(g_document->spaces->count, 3u);
    EXPECT_EQ(g_document->currentSpace, previous);  // current when the fourth was made
    // Reads back the 2 written above. Cells added or removed for the fourth space must not shift
    // those of the others.
    EXPECT_EQ(SpaceRelation(ListItemAs<SpaceRecord>(g_document->spaces, 2), ListItemAs<SpaceRecord>(g_document->spaces, 0)), 2);
    ApplyTransaction();
    EXPECT_EQ(g_document->spaces->count, 4u);
    // The count is the same as before the undo, so redo must not add the cells a second time.
    EXPECT_EQ(fourth->relations->count, 3u + templateCells);
}

TEST_F(PlanningToolTest, SkillFollowsThePointerUntilReleased)
{
    g_document->activeViewKind = VIEW_SOLVER;
    SkillRecord* previous = g_document->currentSkill;
    Event(ToolSkill, 0, 2, 3);
    SkillRecord* skill = static_cast<SkillRecord*>(g_document->skills->tail->item);
    // Rules out that the tail is still the skill that was current before the press.
    ASSERT_NE(skill, previous);
    EXPECT_EQ(skill->position.x, 2);
    EXPECT_EQ(skill->position.y, 3);
    Event(ToolSkill, 1, 5, 7);
    Event(ToolSkill, 2, 5, 7);
    Event(ToolSkill, 1, 9, 9);  // after the release nothing moves it
    EXPECT_EQ(skill->position.x, 5);
    EXPECT_EQ(skill->position.y, 7);
    // As with tasks and spaces, the undo is tried on the current record, the case in which
    // currency has to go back.
    DocumentSetCurrentSkill(skill);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 305);
    EXPECT_EQ(ListIndexOf(g_document->skills, skill), -1);
    EXPECT_EQ(g_document->currentSkill, previous);
}

TEST_F(PlanningToolTest, OptimalRunIsUndoneToTheResultShownBefore)
{
    DocumentState* d = g_document;
    // The result shown is the first chromosome of the last generation. Both lists must hold
    // something, as tail and head are followed unchecked.
    auto best = [](const List* generations) {
        const Generation* last = static_cast<Generation*>(generations->tail->item);
        return static_cast<Chromosome*>(last->chromosomes->head->item);
    };
    // Only the release starts a run; the press, the drag and the hover leave the document and the
    // prompts alone.
    for (int32_t phase : {0, 1, 3}) Event(ToolOptimal, phase, 0, 0);
    EXPECT_TRUE(fake.prompts.empty());
    // Kept by address: the last undo must bring back this very list and not merely another empty
    // one.
    List* empty = d->generations;
    ASSERT_EQ(empty->count, 0u);

    Event(ToolOptimal, 2, 0, 0);
    List* first = d->generations;
    // A run puts a new list in place instead of filling the old one, which is what lets undo swap
    // whole results.
    ASSERT_NE(first, empty);
    EXPECT_EQ(d->currentChromosome, best(first));
    EXPECT_EQ(LastPrompt(), 244);
    Event(ToolOptimal, 2, 0, 0);
    List* second = d->generations;
    ASSERT_NE(second, first);

    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 245);
    EXPECT_EQ(d->generations, first);
    EXPECT_EQ(d->currentChromosome, best(first));
    UndoTransaction();
    EXPECT_EQ(d->generations, empty);
    EXPECT_EQ(d->currentChromosome, nullptr);  // before the first run nothing was shown
    // A single redo brings the first run back and leaves the second undone, which sets up the new
    // run below.
    ApplyTransaction();
    EXPECT_EQ(d->generations, first);
    // The model follows the result in force, and so does its chart.
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x8007, 6));

    // A new run drops the undone second one with its list; the sanitizer build checks
    // that each list is freed once, by whoever holds it out of force.
    Event(ToolOptimal, 2, 0, 0);
    EXPECT_NE(d->generations, first);
    UndoTransaction();
    // The step before the new run is the first result; the second is no longer part of the
    // history.
    EXPECT_EQ(d->generations, first);
}

}  // namespace
