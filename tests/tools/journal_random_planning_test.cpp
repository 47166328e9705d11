// Long random runs of the planning, make-current and deletion steps mixed with walls and
// openings, recorded through the tools themselves: after every step the document must
// equal the state recorded for its journal position, after every undo-all the starting
// state and after every redo-all the final one. Deletions are undone and dropped by later
// steps all along; the sanitizer build checks that nothing live is freed and nothing
// dropped is leaked.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "model/dependency.h"
#include "model/element_id.h"
#include "model/optimiser.h"
#include "model/skill.h"
#include "model/space.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/journal_random_walk.h"
#include "tools/commit.h"
#include "tools/deletion_tools.h"
#include "tools/geometral_tool.h"
#include "tools/planning_tools.h"
#include "tools/tool_dispatcher.h"

namespace {

void Event(void (*tool)(), int32_t phase, double x, double y, ElementHeader* under = nullptr)
{
    g_document->toolPhase = phase;
    g_document->currentPoint = Vec4Make(x, y, 0, 1);
    g_document->pointed = under;
    tool();
}

// Under a random parent, so that deletions meet trees.
bool RecordTask()
{
    Recorded recorded;
    TaskRecord* task = TaskCopy(g_document->taskTemplate);
    task->parent = RandomItem<TaskRecord>(g_document->tasks);
    task->start = Vec4Make(JournalRandomIn(20), JournalRandomIn(10), 0);
    task->end = Vec4Make(task->start.x + JournalRandomIn(5), task->start.y, 0);
    Transaction* t = CommitBegin(TOOL_TASK);
    CommitAdd(t, task);
    CommitAddValue(t, g_document->currentTask);
    CommitPush(t);
    return recorded();
}

bool RecordDependency()
{
    TaskRecord* a = RandomItem<TaskRecord>(g_document->tasks);
    TaskRecord* b = RandomItem<TaskRecord>(g_document->tasks);
    if (a == b) return false;
    Recorded recorded;
    Event(ToolDependency, 0, a->start.x, a->start.y, a);
    Event(ToolDependency, 1, b->end.x, b->end.y, b);
    Event(ToolDependency, 2, b->end.x, b->end.y, b);
    return recorded();
}

bool RecordSpace()
{
    Recorded recorded;
    g_document->activeViewKind = VIEW_CRITERIA;
    Event(ToolSpace, 0, 0, 0);
    Event(ToolSpace, 2, 0, 0);
    if (!recorded()) return false;
    // A relation value of its own, so that the matrix shows whether undo keeps it in place.
    SpaceRecord* space = static_cast<SpaceRecord*>(ListItemAt(static_cast<Transaction*>(g_document->journal->tail->item)->objects, 0));
    for (int32_t* cell : ListItems<int32_t>(space->relations)) *cell = JournalRandomIn(3);
    return true;
}

bool RecordSkill()
{
    Recorded recorded;
    g_document->activeViewKind = VIEW_SOLVER;
    Event(ToolSkill, 0, JournalRandomIn(10), JournalRandomIn(10));
    Event(ToolSkill, 2, 0, 0);
    return recorded();
}

bool RecordGeometral()
{
    FloorRecord* f = RandomItem<FloorRecord>(g_document->floors);
    if (f == g_document->currentFloor) return false;
    Recorded recorded;
    std::snprintf(g_toolText, TOOL_TEXT_SIZE, "0 128 %d %d", f->id, g_document->currentFloor->id);
    g_document->toolPhase = 2;
    ToolGeometral();
    return recorded();
}

bool RecordFloor()
{
    Recorded recorded;
    FloorRecord* f = FloorCopy(g_document->floorTemplate);
    f->level = 3.0 * (1 + JournalRandomIn(4));
    Transaction* t = CommitBegin(TOOL_FLOOR);
    CommitAdd(t, f);
    CommitAddValue(t, g_document->currentFloor);
    CommitPush(t);
    return recorded();
}

bool RecordOptimal()
{
    Recorded recorded;
    g_document->toolPhase = 2;
    ToolOptimal();
    return recorded();
}

// A few records of every kind the planning steps make, protected ones among them.
bool RecordDeletion()
{
    DocumentState* d = g_document;
    SelectionClear();
    for (int k = 1 + JournalRandomIn(3); k > 0; k--) {
        ElementHeader* e = nullptr;
        switch (JournalRandomIn(8)) {
        case 0: e = RandomItem<ElementHeader>(d->currentFloor->walls); break;
        case 1: {
            WallRecord* w = RandomItem<WallRecord>(d->currentFloor->walls);
            e = w ? RandomItem<ElementHeader>(w->openings) : nullptr;
            break;
        }
        case 2: case 3: e = RandomItem<ElementHeader>(d->tasks); break;
        case 4: e = RandomItem<ElementHeader>(d->dependencies); break;
        case 5: e = RandomItem<ElementHeader>(d->spaces); break;
        case 6: e = RandomItem<ElementHeader>(d->skills); break;
        case 7: e = RandomItem<ElementHeader>(d->floors); break;
        }
        if (e) e->selected = 1;
    }
    Recorded recorded;
    d->activeViewKind = VIEW_PLAN;
    Event(ToolDelete, 2, 0, 0);
    SelectionClear();
    return recorded();
}

const JournalRecorder kRecorders[] = {RecordWall, RecordOpening, RecordTask, RecordTask, RecordDependency, RecordSpace,
                               RecordSkill, RecordGeometral, RecordFloor, RecordOptimal, RecordDeletion, RecordDeletion,
                               RecordDeletion};

std::string Ids(const List* list, bool sorted)
{
    std::vector<int32_t> ids;
    for (ElementHeader* e : ListItems<ElementHeader>(list)) {
        ids.push_back(e->id);
        if (ElementFromId(e->id) != e) ids.push_back(-1);  // the id table lost it
    }
    // Undelete appends, as every link does: order inside those lists is free.
    if (sorted) std::sort(ids.begin(), ids.end());
    std::string s;
    for (int32_t id : ids) s += " " + std::to_string(id);
    return s + "\n";
}

// The items of a list by id: for the lists whose order undelete does not keep.
template <typename T>
std::vector<T*> ById(const List* list)
{
    std::vector<T*> items;
    for (T* item : ListItems<T>(list)) items.push_back(item);
    std::sort(items.begin(), items.end(), [](const T* a, const T* b) { return a->id < b->id; });
    return items;
}

std::string Fingerprint(const GroupRecord* group, const CompositeRecord* composite)
{
    DocumentState* d = g_document;
    // Floors of one level may come back in another order among themselves.
    std::string s = "floors" + Ids(d->floors, true);
    double level = -1e300;
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        if (f->level < level) s += "(out of level order)";
        level = f->level;
    }
    char line[160];
    for (FloorRecord* f : ById<FloorRecord>(d->floors)) {
        s += "floor " + std::to_string(f->id) + " walls" + Ids(f->walls, true);
        for (WallRecord* w : ById<WallRecord>(f->walls)) {
            std::snprintf(line, sizeof line, " wall %d %s%s task %d openings", w->id, w->startJunction ? "j" : "-",
                          w->endJunction ? "j" : "-", w->task ? w->task->id : -1);
            s += line + Ids(w->openings, true);
            for (OpeningRecord* o : ById<OpeningRecord>(w->openings))
                s += "  opening " + std::to_string(o->id) + " task " + std::to_string(o->task ? o->task->id : -1) + "\n";
        }
    }
    s += "current floor " + std::to_string(d->currentFloor->id) + " task " + std::to_string(d->currentTask->id) + "\n";
    s += "tasks" + Ids(d->tasks, false);
    for (TaskRecord* t : ListItems<TaskRecord>(d->tasks)) {
        s += "task " + std::to_string(t->id) + " parent " + std::to_string(t->parent ? t->parent->id : -1);
        s += " children" + Ids(t->children, false) + " elements" + Ids(t->elements, true);
        s += " dependencies" + Ids(t->dependencies, true);
    }
    s += "dependencies" + Ids(d->dependencies, true);
    for (DependencyRecord* dep : ById<DependencyRecord>(d->dependencies)) {
        std::snprintf(line, sizeof line, "dependency %d %d %d %d\n", dep->id, dep->predecessor->id, dep->successor->id,
                      dep->type);
        s += line;
    }
    s += "spaces" + Ids(d->spaces, false);
    for (SpaceRecord* space : ListItems<SpaceRecord>(d->spaces)) {
        s += "relations";
        for (int32_t* cell : ListItems<int32_t>(space->relations)) s += " " + std::to_string(*cell);
        s += "\n";
    }
    s += "skills" + Ids(d->skills, true);
    // Each run leaves a list of its own in force, showing the best of its last generation.
    const Generation* last = d->generations->tail ? static_cast<Generation*>(d->generations->tail->item) : nullptr;
    std::snprintf(line, sizeof line, "generations %p %u shown %d\n", static_cast<void*>(d->generations),
                  d->generations->count, last && d->currentChromosome == last->chromosomes->head->item ? 1 : 0);
    s += line;
    s += "members" + Ids(group->members, true);
    s += "users" + Ids(composite->users, true);
    return s;
}

class JournalRandomPlanningTest : public ModelTest {
protected:
    FakeServices fake;
    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        AddWall(0, 0, 4, 0);
        AddWall(4, 0, 4, 4);
        FloorRecord* upper = FloorCopy(g_document->floorTemplate);
        upper->level = 3;
        FloorLink(upper);
    }
    void TearDown() override
    {
        g_document->connected = 0;
        ModelTest::TearDown();
    }
};

TEST_F(JournalRandomPlanningTest, LongRandomRunsComeBackToEveryRecordedState)
{
    std::vector<JournalRecorder> recorders(std::begin(kRecorders), std::end(kRecorders));
    for (uint32_t seed : {20261212u, 7u}) {
        if (seed != 20261212u) {
            TearDown();  // a fresh document for each seed
            SetUp();
        }
        JournalWalkCounts counts = JournalRandomWalk(seed, 10000, recorders, [&] { return Fingerprint(group, composite); });
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        EXPECT_GT(counts.undoAlls, 10);
        EXPECT_GT(counts.redoAlls, 10);
        EXPECT_GT(counts.recorded, 500);
    }
}

}  // namespace
