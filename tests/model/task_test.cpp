/*
 * Builds small task trees in the global document and checks what the model computes from them:
 * outline numbers, critical path dates, link end points, completion, costs and list order. The
 * fixture's helpers make the linked records, and the tests then change dates, types or prices in
 * place and ask again. The date tests go from hand-worked graphs to random ones compared with a
 * plain recursion, then to large graphs where a step counter bounds the work. Loops are tested
 * apart, because the plain recursion would not end on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "model/dependency.h"
#include "base/random.h"
#include "model/resource.h"
#include "model/task.h"
#include "tests/model/model_fixture.h"

namespace {

class TaskTest : public ModelTest {
protected:
    // TaskLink is given no parent, so the new task lands under whichever task is current; that is
    // why the parent is made current first. The current task stays changed afterwards, and
    // siblings are numbered in the order of the calls.
    TaskRecord* Child(TaskRecord* parent, double start, double end)
    {
        DocumentSetCurrentTask(parent);
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->start.x = start;
        t->end.x = end;
        TaskLink(t);
        return t;
    }
    // The default type 2 ties the finish of p to the start of s, and is the one type the date walk
    // follows. Both ends are set before DependencyLink, which enters the record in the lists of
    // both tasks and of the document.
    DependencyRecord* Link(TaskRecord* p, TaskRecord* s, int32_t type = 2)
    {
        DependencyRecord* d = DependencyCopy(g_document->dependencyTemplate);
        d->predecessor = p;
        d->successor = s;
        d->type = type;
        DependencyLink(d);
        return d;
    }
    // The cost is rate times price, so a price of 12 at the default rate gives 5 x 12 = 60. The
    // price goes in the slot that priceKind selects; kind indexes the array unchecked, so it must
    // be a valid slot. The assignment is entered in the resource's list and in the task's, so that
    // ResourceCost and TaskCost both find it.
    AssignmentRecord* Assign(TaskRecord* t, double price, double rate = 5.0, int32_t kind = 0)
    {
        ResourceRecord* r = ResourceCreate();
        ListAppend(g_document->resources, r);
        r->prices[kind] = price;
        AssignmentRecord* a = AssignmentCreate();
        a->resource = r;
        a->task = t;
        a->rate = rate;
        a->priceKind = kind;
        ListAppend(r->assignments, a);
        ListAppend(t->assignments, a);
        return a;
    }
};

TEST_F(TaskTest, OutlineNumbersDepthAndAncestry)
{
    TaskRecord* a = Child(root, 0, 1);
    TaskRecord* b = Child(root, 0, 1);
    TaskRecord* c = Child(b, 0, 1);
    char text[32];
    TaskOutlineNumber(root, text, sizeof text);
    EXPECT_STREQ(text, "1");
    TaskOutlineNumber(a, text, sizeof text);
    EXPECT_STREQ(text, "1.1");
    TaskOutlineNumber(b, text, sizeof text);
    EXPECT_STREQ(text, "1.2");
    TaskOutlineNumber(c, text, sizeof text);
    EXPECT_STREQ(text, "1.2.1");
    // Room for three characters and the closing zero, so "1.2.1" comes out as "1.2", which reads
    // the same as b's number.
    char small[4];
    TaskOutlineNumber(c, small, sizeof small);  // cut short, never overrun
    EXPECT_STREQ(small, "1.2");
    EXPECT_EQ(TaskDepth(c), 2);
    EXPECT_EQ(TaskDescendantCount(root), 3);
    EXPECT_EQ(TaskIsAncestor(root, c), 1);
    EXPECT_EQ(TaskIsAncestor(a, c), 0);
    // Ancestry is strict: a task is not its own ancestor.
    EXPECT_EQ(TaskIsAncestor(c, c), 0);
}

TEST_F(TaskTest, CriticalPathOfAFinishStartLink)
{
    TaskRecord* p = Child(root, 0, 5);
    TaskRecord* s = Child(root, 7, 9);
    DependencyRecord* d = Link(p, s);
    EXPECT_EQ(DependencyIsRespected(d), 1);
    // The early dates come from p: it finishes at 0 + 5 = 5, so s could start at 5 rather than 7
    // and, being 2 long, finish at 7. The late dates come from s: it must start by 9 - 2 = 7, so p
    // may finish at 7 and start at 7 - 5 = 2.
    EXPECT_DOUBLE_EQ(TaskEarlyStart(s), 5.0);
    EXPECT_DOUBLE_EQ(TaskEarlyFinish(s), 7.0);
    EXPECT_DOUBLE_EQ(TaskLateFinish(p), 7.0);
    EXPECT_DOUBLE_EQ(TaskLateStart(p), 2.0);
    // Now s starts before p finishes at 5, so the link is no longer respected and drops out of the
    // walk. The early start falls back to the date written in s.
    s->start.x = 4;
    EXPECT_EQ(DependencyIsRespected(d), 0);
    EXPECT_DOUBLE_EQ(TaskEarlyStart(s), 4.0);
}

TEST_F(TaskTest, DependencyLoopEndsTheWalk)
{
    // Respected both ways because the dates run backwards: a loop a file may hold.
    TaskRecord* a = Child(root, 5, 0);
    TaskRecord* b = Child(root, 0, 5);
    Link(a, b);
    Link(b, a);
    // The walk goes from b to a and meets b again, where it has to stop. The expected 10 is a's
    // early start of 5 plus a length of 5, although a's end lies before its start.
    EXPECT_DOUBLE_EQ(TaskEarlyStart(b), 5.0 + 5.0);
    EXPECT_TRUE(std::isfinite(TaskLateFinish(a)));
}

// The dates as first written: a plain recursion over every path, exponential in the
// paths, kept here as the reference the linear walk must agree with on graphs without loops.
namespace reference {

// The reference shares DependencyIsRespected and TaskDuration with the code under test, so
// agreement proves the walk over the links and says nothing about those two.
bool TakesPart(const DependencyRecord* d) { return d->type == 2 && DependencyIsRespected(d); }

// A task's list holds its links in both directions, so links where t is the predecessor are
// skipped. The latest finish among the remaining predecessors wins: with finishes at 5 and 3, the
// start is 5. A task with no such link keeps its written start.
double EarlyStart(const TaskRecord* t)
{
    // A flag marks the first candidate, since 0 in best could not be told from a real date and
    // would hide negative ones.
    bool found = false;
    double best = 0.0;
    for (DependencyRecord* d : ListItems<DependencyRecord>(t->dependencies)) {
        if (d->successor != t || !d->predecessor || !TakesPart(d)) continue;
        double f = EarlyStart(d->predecessor) + TaskDuration(d->predecessor);
        if (!found || f > best) best = f;
        found = true;
    }
    return found ? best : t->start.x;
}

// The mirror of EarlyStart: it follows links out of t and keeps the smallest late start among the
// successors, because t must be done before the first of them has to begin. Without a link that
// takes part, the written end stands.
double LateFinish(const TaskRecord* t)
{
    bool found = false;
    double best = 0.0;
    for (DependencyRecord* d : ListItems<DependencyRecord>(t->dependencies)) {
        if (d->predecessor != t || !d->successor || !TakesPart(d)) continue;
        double s = LateFinish(d->successor) - TaskDuration(d->successor);
        if (!found || s < best) best = s;
        found = true;
    }
    return found ? best : t->end.x;
}

}  // namespace reference

struct Bar {
    double start, end;
};
// The ends are indexes into the bars given to Build along with the arrows, so they must be below
// the number of bars.
struct Arrow {
    int from, to, type;
};
struct Dates {
    double earlyStart, earlyFinish, lateStart, lateFinish;
    bool critical;  // no slack: the late start is the early start
};

class CriticalPathTest : public TaskTest {
protected:
    // The tasks come back in the order of the bars, so index k means the same task in the bars,
    // the arrows and the expected dates.
    std::vector<TaskRecord*> Build(const std::vector<Bar>& bars, const std::vector<Arrow>& arrows)
    {
        std::vector<TaskRecord*> tasks;
        for (const Bar& b : bars) tasks.push_back(Child(root, b.start, b.end));
        for (const Arrow& a : arrows) Link(tasks[a.from], tasks[a.to], a.type);
        return tasks;
    }
};

TEST_F(CriticalPathTest, SmallGraphsGiveTheirKnownDates)
{
    struct Case {
        const char* name;
        std::vector<Bar> bars;
        std::vector<Arrow> arrows;
        std::vector<Dates> dates;
    };
    // In the diamond, the third bar (2 to 3) must finish before the last one starts at 6 - 1 = 5,
    // so its late start is 4 against an early start of 2. In the third case the first link fails,
    // as 4 is after 3, and the second has type 0, so the bars keep their own dates.
    const std::vector<Case> cases = {
        {"diamond",
         {{0, 2}, {2, 5}, {2, 3}, {5, 6}},
         {{0, 1, 2}, {0, 2, 2}, {1, 3, 2}, {2, 3, 2}},
         {{0, 2, 0, 2, true}, {2, 5, 2, 5, true}, {2, 3, 4, 5, false}, {5, 6, 5, 6, true}}},
        {"slack after a finish-start link",
         {{0, 5}, {7, 9}},
         {{0, 1, 2}},
         {{0, 5, 2, 7, false}, {5, 7, 7, 9, false}}},
        {"a link not respected and a start-start link take no part",
         {{0, 4}, {3, 6}, {6, 8}},
         {{0, 1, 2}, {1, 2, 0}},
         {{0, 4, 0, 4, true}, {3, 6, 3, 6, true}, {6, 8, 6, 8, true}}},
        {"fan in then fan out",
         {{0, 1}, {0, 3}, {3, 4}, {4, 10}, {4, 5}},
         {{0, 2, 2}, {1, 2, 2}, {2, 3, 2}, {2, 4, 2}},
         {{0, 1, 2, 3, false},
          {0, 3, 0, 3, true},
          {3, 4, 3, 4, true},
          {4, 10, 4, 10, true},
          {4, 5, 4, 5, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TaskRecord*> tasks = Build(c.bars, c.arrows);
        for (size_t k = 0; k < tasks.size(); k++) {
            const TaskRecord* t = tasks[k];
            const Dates& e = c.dates[k];
            SCOPED_TRACE(k);
            EXPECT_DOUBLE_EQ(TaskEarlyStart(t), e.earlyStart);
            EXPECT_DOUBLE_EQ(TaskEarlyFinish(t), e.earlyFinish);
            EXPECT_DOUBLE_EQ(TaskLateStart(t), e.lateStart);
            EXPECT_DOUBLE_EQ(TaskLateFinish(t), e.lateFinish);
            // Exact comparison of doubles holds here because the dates are small whole numbers,
            // whose sums and differences carry no rounding.
            EXPECT_EQ(TaskLateStart(t) == TaskEarlyStart(t), e.critical);
            EXPECT_DOUBLE_EQ(TaskEarlyStart(t), reference::EarlyStart(t));
            EXPECT_DOUBLE_EQ(TaskLateFinish(t), reference::LateFinish(t));
        }
    }
}

// Random graphs without loops (links only from a lower to a higher index), with dates that
// leave some links unrespected and some link types that take no part.
TEST_F(CriticalPathTest, RandomGraphsAgreeWithThePlainRecursion)
{
    // A fixed seed makes the run repeat the same graph and dates, so a failure can be reproduced.
    RandomSeed(1234);
    std::vector<TaskRecord*> tasks;
    for (int k = 0; k < 12; k++) {
        // Starts fall in 0 to 19 and lengths in 0 to 5, so bars of zero length occur and many
        // pairs overlap.
        double start = RandomNext() % 20;
        tasks.push_back(Child(root, start, start + RandomNext() % 6));
    }
    for (int k = 0; k < 40; k++) {
        int a = RandomNext() % 12, b = RandomNext() % 12;
        if (a == b) continue;
        // Ordering the two indexes keeps the graph free of loops, without which the reference
        // would never return. Four draws in five give type 2; the rest pick from 0 to 3, which can
        // give 2 again. The same pair may be linked twice.
        Link(tasks[std::min(a, b)], tasks[std::max(a, b)], RandomNext() % 5 ? 2 : RandomNext() % 4);
    }
    // The links stay and only the dates change, so a result remembered from an earlier round would
    // show up as a disagreement.
    for (int round = 0; round < 20; round++) {
        for (TaskRecord* t : tasks) {
            EXPECT_DOUBLE_EQ(TaskEarlyStart(t), reference::EarlyStart(t));
            EXPECT_DOUBLE_EQ(TaskLateFinish(t), reference::LateFinish(t));
        }
        // New dates over the same links for the next round.
        for (TaskRecord* t : tasks) {
            t->start.x = RandomNext() % 20;
            t->end.x = t->start.x + RandomNext() % 6;
        }
    }
}

// Layers of three tasks, each linked to all three of the next layer: 3^39 paths from the
// first layer to the last, which the plain recursion would walk one by one.
TEST_F(CriticalPathTest, WideGraphIsWalkedOncePerLink)
{
    const int layers = 40;
    const double durations[3] = {1.0, 1.5, 0.5};
    std::vector<std::vector<TaskRecord*>> grid(layers);
    // Layers start 2 apart and the longest bar is 1.5, so each link is respected and takes part.
    for (int l = 0; l < layers; l++)
        for (double d : durations) grid[l].push_back(Child(root, 2.0 * l, 2.0 * l + d));
    uint64_t links = 0;
    for (int l = 0; l + 1 < layers; l++)
        for (TaskRecord* p : grid[l])
            for (TaskRecord* s : grid[l + 1]) {
                Link(p, s);
                links++;
            }
    // Each task lists its links in and out, and is looked through twice.
    uint64_t before = g_taskDateSteps;
    // Each layer adds its longest bar, 1.5, giving 1.5 x 39 = 58.5 at the last layer.
    EXPECT_DOUBLE_EQ(TaskEarlyStart(grid[layers - 1][2]), 1.5 * (layers - 1));
    // There are 39 x 9 = 351 links, so the limit is 1404 steps. The counter is global and keeps
    // running, hence the difference from a reading taken just before.
    EXPECT_LE(g_taskDateSteps - before, 4 * links);
    before = g_taskDateSteps;
    // Bars of the last layer have a late start of 78, their written start. Going back, each of the
    // 38 layers in between takes off 1.5, which leaves 78 - 57 = 21.
    EXPECT_DOUBLE_EQ(TaskLateFinish(grid[0][0]), 2.0 * (layers - 1) - 1.5 * (layers - 2));
    EXPECT_LE(g_taskDateSteps - before, 4 * links);
    EXPECT_DOUBLE_EQ(TaskLateStart(grid[0][1]), 2.0 * (layers - 1) - 1.5 * (layers - 2) - 1.5);
}

// Deeper than any call stack would take one frame per task.
TEST_F(CriticalPathTest, TenThousandTaskChain)
{
    const int n = 10000;
    std::vector<TaskRecord*> chain;
    // Each bar ends exactly where the next begins, which still counts as respected, so the whole
    // chain takes part and its early and late dates equal the written ones.
    for (int k = 0; k < n; k++) chain.push_back(Child(root, k, k + 1));
    for (int k = 0; k + 1 < n; k++) Link(chain[k], chain[k + 1]);
    uint64_t before = g_taskDateSteps;
    EXPECT_DOUBLE_EQ(TaskEarlyStart(chain[n - 1]), n - 1.0);
    EXPECT_DOUBLE_EQ(TaskEarlyFinish(chain[n - 1]), n);
    EXPECT_DOUBLE_EQ(TaskLateFinish(chain[0]), 1.0);
    EXPECT_DOUBLE_EQ(TaskLateStart(chain[0]), 0.0);
    // Four date calls were made since the reading, each allowed four steps per link.
    EXPECT_LE(g_taskDateSteps - before, 4u * 4u * (n - 1));
}

TEST_F(TaskTest, LongerLoopsEndTheWalkToo)
{
    // Three tasks whose dates run backwards so that every link of the loop is respected.
    TaskRecord* a = Child(root, 9, 0);
    TaskRecord* b = Child(root, 6, 0);
    TaskRecord* c = Child(root, 3, 0);
    Link(a, b);
    Link(b, c);
    Link(c, a);
    // Starting from each of the three enters the loop at a different task. Only a finite result is
    // asked for, not a particular date.
    for (TaskRecord* t : {a, b, c}) {
        EXPECT_TRUE(std::isfinite(TaskEarlyStart(t)));
        EXPECT_TRUE(std::isfinite(TaskLateFinish(t)));
    }
}

TEST_F(TaskTest, DependencyEndPointsAndLinks)
{
    TaskRecord* p = Child(root, 0, 5);
    TaskRecord* s = Child(root, 7, 9);
    DependencyRecord* d = Link(p, s, 0);
    Vec4 from, to;
    // Rows are indexed by type: start to start, start to finish, finish to start, finish to
    // finish.
    const double expected[4][2] = {{0, 7}, {0, 9}, {5, 7}, {5, 9}};
    for (int type = 0; type < 4; type++) {
        d->type = type;
        DependencyEndPoints(d, &from, &to);
        EXPECT_EQ(from.x, expected[type][0]);
        EXPECT_EQ(to.x, expected[type][1]);
    }
    // An unknown type must leave the output as it was, so a caller has to set the points
    // beforehand.
    d->type = 9;
    from.x = to.x = -1;
    DependencyEndPoints(d, &from, &to);
    EXPECT_EQ(from.x, -1);
    EXPECT_EQ(p->dependencies->count, 1u);
    EXPECT_EQ(g_document->dependencies->count, 1u);
    // Unlinking empties all three lists the record was in, so none still points to it when it is
    // destroyed.
    DependencyUnlink(d);
    EXPECT_EQ(p->dependencies->count, 0u);
    EXPECT_EQ(s->dependencies->count, 0u);
    EXPECT_EQ(g_document->dependencies->count, 0u);
    DependencyDestroy(&d);
}

TEST_F(TaskTest, WeightedCompletion)
{
    TaskRecord* a = Child(root, 0, 1);
    TaskRecord* b = Child(root, 0, 1);
    a->completion = 50;
    b->completion = 100;
    // Both children have the same dates and the template's weight, so the result is the plain
    // mean, (50 + 100) / 2.
    EXPECT_DOUBLE_EQ(TaskCompletion(root), 75.0);
    EXPECT_DOUBLE_EQ(TaskCompletion(a), 50.0);
}

TEST_F(TaskTest, CostsCommitmentAndExpense)
{
    TaskRecord* phase = Child(root, 0, 10);
    TaskRecord* order = Child(phase, 0, 1);
    order->type = 7;
    // Nothing is assigned yet, so there is no cost to commit. The later totals reach the root
    // through phase, two levels up from order.
    EXPECT_DOUBLE_EQ(TaskCommitment(root), 0.0);
    Assign(order, 60.0);  // 5 x 60
    order->completion = 100;
    EXPECT_DOUBLE_EQ(TaskCost(root), 300.0);
    EXPECT_DOUBLE_EQ(TaskCommitment(root), 300.0);
    EXPECT_DOUBLE_EQ(TaskExpense(root), 300.0);
    // Expense is all or nothing: at 99 percent none of the 300 is spent, and the whole amount is
    // pending while the commitment stays.
    order->completion = 99;
    EXPECT_DOUBLE_EQ(TaskCommitment(root), 300.0);
    EXPECT_DOUBLE_EQ(TaskExpense(root), 0.0);
    EXPECT_DOUBLE_EQ(TaskPending(root), 300.0);
    EXPECT_DOUBLE_EQ(TaskEarnedValue(order), 300.0 * 99.0);
}

TEST_F(TaskTest, AssignmentCostByPriceKind)
{
    TaskRecord* t = Child(root, 0, 1);
    AssignmentRecord* a = Assign(t, 12.0, 5.0, 2);
    EXPECT_DOUBLE_EQ(AssignmentCost(a), 60.0);
    EXPECT_DOUBLE_EQ(ResourceCost(a->resource), 60.0);
    // The price of 12 sits in slot 2, and must not serve as a fallback for another kind or for an
    // assignment without a resource.
    a->priceKind = 4;
    EXPECT_DOUBLE_EQ(AssignmentCost(a), 0.0);
    a->resource = nullptr;
    EXPECT_DOUBLE_EQ(AssignmentCost(a), 0.0);
}

TEST_F(TaskTest, DestroyingAResourceLeavesNoDanglingAssignmentInItsTask)
{
    TaskRecord* t = Child(root, 0, 1);
    AssignmentRecord* a = Assign(t, 1.0);
    ResourceRecord* r = a->resource;
    // The document's list must let go of the resource first, as ResourceDestroy is relied on here
    // only for the task's side.
    ListRemoveItemFromTail(g_document->resources, r);
    ResourceDestroy(&r);
    EXPECT_EQ(t->assignments->count, 0u);
}

TEST_F(TaskTest, LinkUnlinkAndTreeOrder)
{
    TaskRecord* a = Child(root, 0, 1);
    TaskRecord* b = Child(root, 0, 1);
    TaskRecord* c = Child(a, 0, 1);  // appended after b in the document list
    ASSERT_EQ(g_document->tasks->count, 4u);
    EXPECT_EQ(ListItemAt(g_document->tasks, 3), c);
    // Ordering turns creation order into a walk down the tree, each task followed by its children:
    // c moves from after b to just behind its parent a.
    DocumentOrderTasks();
    EXPECT_EQ(ListItemAt(g_document->tasks, 0), root);
    EXPECT_EQ(ListItemAt(g_document->tasks, 1), a);
    EXPECT_EQ(ListItemAt(g_document->tasks, 2), c);
    EXPECT_EQ(ListItemAt(g_document->tasks, 3), b);
    // A task outside the root's tree stays owned by the list, after the tree.
    TaskRecord* stray = TaskCopy(g_document->taskTemplate);
    stray->parent = nullptr;
    ListAppend(g_document->tasks, stray);
    TaskRecord* lone = Child(b, 0, 1);
    // Unlinking b takes it from the document's list and from root's children, but its child lone
    // stays in the list, now cut off from the root. The two tasks outside the tree keep their
    // relative order, stray before lone.
    TaskUnlink(b);
    DocumentOrderTasks();
    ASSERT_EQ(g_document->tasks->count, 5u);
    EXPECT_EQ(ListItemAt(g_document->tasks, 2), c);
    EXPECT_EQ(ListItemAt(g_document->tasks, 3), stray);
    EXPECT_EQ(ListItemAt(g_document->tasks, 4), lone);
    EXPECT_EQ(root->children->count, 1u);
    // No list owns b after the unlink, so the test has to destroy it.
    TaskDestroy(&b);
}

TEST(Task, Defaults)
{
    TaskRecord* t = TaskCreate();
    EXPECT_EQ(t->type, 1);
    EXPECT_EQ(t->priority, 2);
    EXPECT_EQ(t->weight, 100.0);
    // A new task has no valid id yet; -1 marks that.
    EXPECT_EQ(t->id, -1);
    TaskDestroy(&t);
    AssignmentRecord* a = AssignmentCreate();
    EXPECT_EQ(a->rate, 5.0);
    AssignmentDestroy(&a);
    DependencyRecord* d = DependencyCreate();
    EXPECT_EQ(d->type, 2);
    DependencyDestroy(&d);
}

}  // namespace
