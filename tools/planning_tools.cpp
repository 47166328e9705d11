#include "tools/planning_tools.h"

#include <cstdlib>

#include "base/services.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/optimiser.h"
#include "model/selection.h"
#include "model/skill.h"
#include "model/space.h"
#include "model/task.h"
#include "tools/commit.h"

namespace {

// The gesture each tool is drawing, from its press to its release.
TaskRecord* s_task = nullptr;
SpaceRecord* s_space = nullptr;
SkillRecord* s_skill = nullptr;
struct DependencyGesture {
    DependencyRecord* dependency = nullptr;
    int32_t startSide = -1;  // 0 pressed nearer the predecessor's start, 1 nearer its end
    Vec4 bandEnd = Vec4Make(0, 0, 0, 1);
} s_link;

// Records and applies the creation of `record`, keeping `previous` (the record current
// until now) for the undo. The linked record, or null when nothing could be recorded; the
// record is freed then.
template <typename T>
T* RecordCreation(int32_t type, T* record, void* previous)
{
    if (!record) return nullptr;
    Transaction* t = CommitBegin(type);
    if (!t || !CommitAdd(t, record)) {
        TransactionDestroy(&t);
        ElementDestroy(record);
        return nullptr;
    }
    // From here the unapplied transaction owns the record.
    if (!CommitAddValue(t, previous)) {
        TransactionDestroy(&t);
        return nullptr;
    }
    CommitPush(t);
    const List* journal = g_document->journal;
    return journal->tail && journal->tail->item == t && t->applied ? record : nullptr;
}

template <typename T>
T* Created(const Transaction* t) { return static_cast<T*>(ListItemAt(t->objects, 0)); }
template <typename T>
T* Previous(const Transaction* t) { return static_cast<T*>(ListItemAt(t->values, 0)); }

// Links the created record, or unlinks it and, should it have become current since its
// creation, makes the record current again that was current then.
template <typename T, void (*Link)(T*), void (*Unlink)(T*), T* DocumentState::*Current, void (*SetCurrent)(T*)>
void CreationHandler(Transaction* t)
{
    T* record = Created<T>(t);
    if (!record) return;
    if (t->applied) {
        Link(record);
        return;
    }
    Unlink(record);
    if (g_document->*Current == record) SetCurrent(Previous<T>(t));
}

bool Connected() { return g_document->connected == 1; }

void DropDependency()
{
    if (s_link.dependency) DependencyDestroy(&s_link.dependency);
    s_link = DependencyGesture();
}

}  // namespace

void ToolTask()
{
    DocumentState* d = g_document;
    const bool inView = d->activeViewKind == VIEW_SCHEDULE;
    switch (d->toolPhase) {
    case 3: ShowPrompt(345, ""); break;
    case 0:
        s_task = nullptr;
        if (inView && !Connected()) {
            TaskRecord* task = TaskCopy(d->taskTemplate);
            if (task) task->start = task->end = Vec4Make(d->currentPoint.x, d->currentPoint.y, 0, 1);
            s_task = RecordCreation(TOOL_TASK, task, d->currentTask);
        }
        if (!s_task) ShowPrompt(350, "");
        break;
    case 1:
        if (!s_task || !inView) break;
        // The end date never goes before the start date; the row stays the press row.
        s_task->end.x = d->currentPoint.x > s_task->start.x ? d->currentPoint.x : s_task->start.x;
        ShowPrompt(346, "");
        ShowPointerReadout(&s_task->end);
        break;
    case 2:
        if (!s_task) break;
        if (s_task->start.x > s_task->end.x) {
            double x = s_task->start.x;
            s_task->start.x = s_task->end.x;
            s_task->end.x = x;
        }
        ShowPrompt(Vec4Compare(&s_task->start, &s_task->end) == 0 ? 349 : 347, "");
        UpdateViews(VIEW_SCHEDULE, REFRESH_PLAIN);
        s_task = nullptr;
        break;
    default: break;
    }
}

void ToolDependency()
{
    DocumentState* d = g_document;
    ElementHeader* under = d->pointed;
    TaskRecord* task = ElementKindOf(under) == static_cast<int32_t>(KIND_TASK) ? static_cast<TaskRecord*>(under) : nullptr;
    DependencyRecord* dep = s_link.dependency;
    switch (d->toolPhase) {
    case 3: ShowPrompt(363, ""); break;
    case 0:
        DropDependency();  // a gesture that never saw its release
        if (!task) {
            ShowPrompt(368, "");
            break;
        }
        dep = DependencyCopy(d->dependencyTemplate);
        if (!dep) {
            ShowPrompt(370, "");
            break;
        }
        s_link.dependency = dep;
        dep->predecessor = task;
        dep->successor = nullptr;
        s_link.startSide = Vec4Distance(&d->currentPoint, &task->start) < Vec4Distance(&d->currentPoint, &task->end) ? 0 : 1;
        ShowPrompt(364, "");
        break;
    case 1:
        if (!dep) break;
        if (!task) {
            dep->successor = nullptr;
            s_link.bandEnd = d->currentPoint;
            ShowPrompt(368, "");
        } else if (task == dep->predecessor) {
            dep->successor = nullptr;
            ShowPrompt(367, "");
        } else {
            dep->successor = task;
            bool nearStart = Vec4Distance(&d->currentPoint, &task->start) < Vec4Distance(&d->currentPoint, &task->end);
            s_link.bandEnd = nearStart ? task->start : task->end;
            dep->type = 2 * s_link.startSide + (nearStart ? 0 : 1);
            ShowPrompt(364, "");
        }
        ShowPointerReadout(&s_link.bandEnd);
        break;
    case 2:
        if (!dep) {
            UpdateViews(VIEW_SCHEDULE, REFRESH_PLAIN);
        } else if (!dep->predecessor || !dep->successor) {
            DropDependency();
            ShowPrompt(370, "");
            UpdateViews(VIEW_SCHEDULE, REFRESH_PLAIN);
        } else if (Connected()) {
            // The collaboration server does not carry dependencies: nothing references it.
            DropDependency();
        } else {
            s_link.dependency = nullptr;
            Transaction* t = CommitBegin(TOOL_DEPENDENCY);
            if (t && CommitAdd(t, dep)) {
                CommitPush(t);
            } else {
                TransactionDestroy(&t);
                DependencyDestroy(&dep);
            }
            DropDependency();
        }
        break;
    default: break;
    }
}

void ToolSpace()
{
    DocumentState* d = g_document;
    const bool inView = d->activeViewKind == VIEW_CRITERIA;
    switch (d->toolPhase) {
    case 3: ShowPrompt(332, ""); break;
    case 0: {
        s_space = nullptr;
        SpaceRecord* space = inView && !Connected() ? SpaceCopy(d->spaceTemplate) : nullptr;
        // One relation with every space already in the matrix.
        for (uint32_t k = 0; space && k < d->spaces->count; k++) {
            int32_t* cell = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
            if (!cell || !ListAppend(space->relations, cell)) {
                std::free(cell);
                SpaceDestroy(&space);
            }
        }
        if (space) s_space = RecordCreation(TOOL_SPACE, space, d->currentSpace);
        if (!s_space) ShowPrompt(336, "");
        break;
    }
    case 1:
        if (s_space && inView) ShowPrompt(333, "");
        break;
    case 2:
        if (!s_space) break;
        UpdateViews(VIEW_CRITERIA, REFRESH_PLAIN);
        s_space = nullptr;
        break;
    default: break;
    }
}

void ToolSkill()
{
    DocumentState* d = g_document;
    const bool inView = d->activeViewKind == VIEW_SOLVER;
    switch (d->toolPhase) {
    case 3: ShowPrompt(302, ""); break;
    case 0:
        s_skill = nullptr;
        if (!inView) break;
        if (!Connected()) {
            SkillRecord* skill = SkillCopy(d->skillTemplate);
            if (skill) {
                skill->position.x = d->currentPoint.x;
                skill->position.y = d->currentPoint.y;
            }
            s_skill = RecordCreation(TOOL_SKILL, skill, d->currentSkill);
        }
        if (!s_skill) ShowPrompt(306, "");
        break;
    case 1:
        if (!s_skill || !inView) break;
        ShowPrompt(303, "");
        s_skill->position = d->currentPoint;
        ShowPointerReadout(&d->currentPoint);
        break;
    case 2: s_skill = nullptr; break;
    default: break;
    }
}

void TaskHandler(Transaction* t)
{
    CreationHandler<TaskRecord, TaskLink, TaskUnlink, &DocumentState::currentTask, DocumentSetCurrentTask>(t);
    DocumentOrderTasks();
    UpdateParameterPage();
}

void DependencyHandler(Transaction* t)
{
    DependencyRecord* dep = Created<DependencyRecord>(t);
    if (!dep) return;
    if (t->applied) DependencyLink(dep);
    else DependencyUnlink(dep);
}

void SpaceHandler(Transaction* t)
{
    CreationHandler<SpaceRecord, SpaceLink, SpaceUnlink, &DocumentState::currentSpace, DocumentSetCurrentSpace>(t);
    UpdateParameterPage();
}

void SkillHandler(Transaction* t)
{
    CreationHandler<SkillRecord, SkillLink, SkillUnlink, &DocumentState::currentSkill, DocumentSetCurrentSkill>(t);
}

namespace {

// The best of the last generation of a list, or null for a list without generations.
Chromosome* BestOf(const List* generations)
{
    const Generation* last = generations && generations->tail ? static_cast<Generation*>(generations->tail->item) : nullptr;
    return last ? ListItemAs<Chromosome>(last->chromosomes, 0) : nullptr;
}

}  // namespace

void ToolOptimal()
{
    DocumentState* d = g_document;
    if (d->toolPhase != 2) return;
    List* before = d->generations;
    Transaction* t = CommitBegin(TOOL_OPTIMAL);
    if (!t || !CommitAdd(t, before)) {
        TransactionDestroy(&t);
        return;
    }
    // A run that bred nothing leaves the list in force: there is nothing to undo.
    if (!OptimiserRun() || d->generations == before) {
        d->generations = before;
        TransactionDestroy(&t);
        return;
    }
    if (!CommitAdd(t, d->generations)) {
        // Without the record the run cannot be undone: the earlier result stays in force.
        List* after = d->generations;
        d->generations = before;
        d->currentChromosome = BestOf(before);
        ListDestroy(&after);
        TransactionDestroy(&t);
        return;
    }
    CommitPush(t);
}

void OptimalHandler(Transaction* t)
{
    List* in = static_cast<List*>(ListItemAt(t->objects, t->applied ? 1 : 0));
    if (!in) return;
    g_document->generations = in;
    g_document->currentChromosome = BestOf(in);
}

void OptimalRelease(Transaction* t)
{
    // The list out of force: the earlier one while the run stands, the run's own once undone.
    List* out = static_cast<List*>(ListItemAt(t->objects, t->applied ? 0 : 1));
    if (out && (!g_document || out != g_document->generations)) ListDestroy(&out);
}
