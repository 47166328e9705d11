#include "model/task.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/view_bits.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/resource.h"

TaskRecord* TaskCreate()
{
    TaskRecord* task = static_cast<TaskRecord*>(std::calloc(1, sizeof(TaskRecord)));
    if (!task) return nullptr;
    int32_t ok = ElementHeaderCreate(task, KIND_TASK);
    task->children = ListCreate(ListComparePointer, nullptr);
    task->dependencies = ListCreate(ListComparePointer, nullptr);
    task->assignments = ListCreate(ListComparePointer, nullptr);
    task->elements = ListCreate(ListComparePointer, nullptr);
    if (!ok || !task->children || !task->dependencies || !task->assignments || !task->elements) {
        TaskDestroy(&task);
        return nullptr;
    }
    TaskInit(task);
    return task;
}

void TaskDestroy(TaskRecord** task)
{
    TaskRecord* t = *task;
    if (!t) return;
    ElementHeaderDestroy(t);
    // Assignments are owned by their resources and outlive the task: forget it.
    if (t->assignments)
        for (AssignmentRecord* a : ListItems<AssignmentRecord>(t->assignments)) a->task = nullptr;
    if (t->children) ListDestroy(&t->children);
    if (t->dependencies) ListDestroy(&t->dependencies);
    if (t->assignments) ListDestroy(&t->assignments);
    if (t->elements) ListDestroy(&t->elements);
    std::free(t);
    *task = nullptr;
}

void TaskInit(TaskRecord* task)
{
    task->selected = 0;
    task->group = nullptr;
    task->start = Vec4Make(0, 0, 0, 1);
    task->end = Vec4Make(0, 0, 0, 1);
    task->type = 1;
    task->priority = 2;
    task->completion = 0.0;
    task->parent = nullptr;
    task->weight = 100.0;
}

TaskRecord* TaskCopy(const TaskRecord* task)
{
    TaskRecord* copy = TaskCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, task)) {
        TaskDestroy(&copy);
        return nullptr;
    }
    copy->parent = task->parent;
    copy->start = task->start;
    copy->end = task->end;
    copy->type = task->type;
    copy->priority = task->priority;
    copy->completion = task->completion;
    copy->weight = task->weight;
    return copy;
}

void TaskLink(TaskRecord* task)
{
    ListAppend(task->group->members, task);
    ListAppend(task->parent->children, task);
    ListAppend(g_document->tasks, task);
}

void TaskUnlink(TaskRecord* task)
{
    ListRemoveItemFromTail(task->group->members, task);
    ListRemoveItemFromTail(task->parent->children, task);
    ListRemoveItemFromTail(g_document->tasks, task);
}

double TaskDuration(const TaskRecord* task)
{
    return std::fabs(task->end.x - task->start.x);
}

int32_t TaskDepth(const TaskRecord* task)
{
    int32_t depth = 0;
    for (const TaskRecord* p = task->parent; p && p != task; p = p->parent) depth++;
    return depth;
}

int32_t TaskDescendantCount(const TaskRecord* task)
{
    int32_t count = 0;
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) count += 1 + TaskDescendantCount(child);
    return count;
}

int32_t TaskIsAncestor(const TaskRecord* ancestor, const TaskRecord* task)
{
    for (const TaskRecord* p = task->parent; p; p = p->parent) {
        if (p == ancestor) return 1;
        if (p == task) break;  // a parent loop read from a damaged file
    }
    return 0;
}

void TaskOutlineNumber(const TaskRecord* task, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    out[0] = '\0';
    if (!task->parent) {
        std::snprintf(out, static_cast<size_t>(size), "1");
        return;
    }
    TaskOutlineNumber(task->parent, out, size);
    int32_t position = ListIndexOf(task->parent->children, task) + 1;
    size_t used = std::strlen(out);
    if (used + 1 < static_cast<size_t>(size))
        std::snprintf(out + used, static_cast<size_t>(size) - used, ".%d", position);
}

uint64_t g_taskDateSteps = 0;

namespace {

bool TakesPart(const DependencyRecord* d)
{
    return d->type == 2 && DependencyIsRespected(d);
}

// The task on the far side of d when d carries dates to `task`: its predecessor for the
// early dates, its successor for the late ones; null when d does not take part.
const TaskRecord* Neighbour(const DependencyRecord* d, const TaskRecord* task, bool early)
{
    if (early) return d->successor == task && d->predecessor && TakesPart(d) ? d->predecessor : nullptr;
    return d->predecessor == task && d->successor && TakesPart(d) ? d->successor : nullptr;
}

// The early start (early) or late finish (!early) of task. Each task reachable through
// the links is finished once, its neighbours first, so the work is linear in the tasks
// and links walked rather than in the paths between them; the walk keeps its own stack
// so that a long chain cannot exhaust the call stack. A neighbour still on the walk's
// path closes a loop (the dependency tool refuses them, a damaged file may hold one):
// it counts with its own start (early) or end (late) date, which ends the walk.
double LinkedDate(const TaskRecord* task, bool early)
{
    struct Frame {
        const TaskRecord* task;
        ListNode* next;  // next dependency to look through
    };
    std::unordered_map<const TaskRecord*, double> finished;
    std::unordered_set<const TaskRecord*> onPath;
    std::vector<Frame> path;
    auto enter = [&](const TaskRecord* t) {
        onPath.insert(t);
        path.push_back({t, t->dependencies->head});
    };
    enter(task);
    while (!path.empty()) {
        Frame& frame = path.back();
        const TaskRecord* pending = nullptr;
        while (frame.next && !pending) {
            const DependencyRecord* d = static_cast<const DependencyRecord*>(frame.next->item);
            frame.next = frame.next->next;
            g_taskDateSteps++;
            const TaskRecord* n = Neighbour(d, frame.task, early);
            if (n && !finished.count(n) && !onPath.count(n)) pending = n;
        }
        if (pending) {
            enter(pending);
            continue;
        }
        // Every neighbour is finished or closes a loop.
        const TaskRecord* t = frame.task;
        bool found = false;
        double best = 0.0;
        for (const DependencyRecord* d : ListItems<DependencyRecord>(t->dependencies)) {
            g_taskDateSteps++;
            const TaskRecord* n = Neighbour(d, t, early);
            if (!n) continue;
            auto done = finished.find(n);
            double date = done != finished.end() ? done->second : (early ? n->start.x : n->end.x);
            double v = early ? date + TaskDuration(n) : date - TaskDuration(n);
            if (!found || (early ? v > best : v < best)) best = v;
            found = true;
        }
        finished[t] = found ? best : (early ? t->start.x : t->end.x);
        onPath.erase(t);
        path.pop_back();
    }
    return finished[task];
}

}  // namespace

double TaskEarlyStart(const TaskRecord* task) { return LinkedDate(task, true); }
double TaskEarlyFinish(const TaskRecord* task) { return LinkedDate(task, true) + TaskDuration(task); }
double TaskLateStart(const TaskRecord* task) { return LinkedDate(task, false) - TaskDuration(task); }
double TaskLateFinish(const TaskRecord* task) { return LinkedDate(task, false); }

double TaskCost(const TaskRecord* task)
{
    double cost = 0.0;
    if (task->children->count > 0) {
        for (TaskRecord* child : ListItems<TaskRecord>(task->children)) cost += TaskCost(child);
    } else {
        for (AssignmentRecord* a : ListItems<AssignmentRecord>(task->assignments)) cost += AssignmentCost(a);
    }
    return cost;
}

double TaskCommitment(const TaskRecord* task)
{
    double sum = 0.0;
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) {
        if (child->type == 7) sum += child->assignments->count > 0 ? TaskCost(child) : 0.0;
        else sum += TaskCommitment(child);
    }
    return sum;
}

double TaskExpense(const TaskRecord* task)
{
    double sum = 0.0;
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) {
        if (child->type == 7 && child->completion == 100.0)
            sum += child->assignments->count > 0 ? TaskCost(child) : 0.0;
        else
            sum += TaskExpense(child);
    }
    return sum;
}

double TaskPending(const TaskRecord* task)
{
    return TaskCommitment(task) - TaskExpense(task);
}

double TaskCompletion(const TaskRecord* task)
{
    uint32_t n = task->children->count;
    if (n == 0) return task->weight * task->completion / 100.0;
    double sum = 0.0;
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) {
        if (child->children->count > 0) sum += TaskCompletion(child) * 100.0;
        else sum += child->weight * child->completion;
    }
    return sum / (static_cast<double>(n) * 100.0);
}

double TaskEarnedValue(const TaskRecord* task)
{
    return TaskCost(task) * TaskCompletion(task);
}

namespace {

void CollectTree(List* list, TaskRecord* task, std::unordered_set<const TaskRecord*>& seen)
{
    // A task reached twice (a child list loop read from a damaged file) is taken once.
    if (!seen.insert(task).second) return;
    ListAppend(list, task);
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) CollectTree(list, child, seen);
}

}  // namespace

void TaskCollectTree(List* list, TaskRecord* task)
{
    std::unordered_set<const TaskRecord*> seen;
    CollectTree(list, task, seen);
}

namespace {

// The children, dependencies, assignments and elements are lists the links keep.
constexpr ElementFieldDescriptor kTaskFields[] = {
    {ELEMENT_FIELD(TaskRecord, start), 528, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TaskRecord, end), 531, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TaskRecord, type), 861, -1, ROLE_NONE, element_kind::Range(0, 9)},
    {ELEMENT_FIELD(TaskRecord, priority), 771, -1, ROLE_NONE, element_kind::Range(0, 4)},
    {ELEMENT_FIELD(TaskRecord, completion), 653, 589, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TaskRecord, parent), 803, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(TaskRecord, weight), 874, 589, ROLE_NONE, element_kind::kAny},
};

// A bar's end moves by whole days and never past its other end; the bar keeps its row.
bool TaskDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
{
    TaskRecord* t = static_cast<TaskRecord*>(element);
    double x = std::round(point->x);
    if (drag->handle == 0 && x > t->end.x) x = t->end.x;
    if (drag->handle == 1 && x < t->start.x) x = t->start.x;
    *point = Vec4Make(x, t->start.y, 0, 1);
    (drag->handle ? t->end : t->start) = *point;
    return true;
}

constexpr ElementHandleSlots kTaskHandles = {
    element_kind::PressEnds<TaskRecord, &TaskRecord::start, &TaskRecord::end>, TaskDrag, nullptr,
    element_kind::ReplayGroundEnd<TaskRecord, &TaskRecord::start, &TaskRecord::end>, VIEW_SCHEDULE | VIEW_LAYOUT, REFRESH_PLAIN,
};

}  // namespace

const ElementKindDescriptor kTaskDescriptor = {
    KIND_TASK, "task", 343, ELEMENT_LIFE(TaskRecord, Task), nullptr, nullptr,
    kTaskFields, element_kind::CountOf(kTaskFields), nullptr,
    element_kind::TransformPoints<TaskRecord, &TaskRecord::start, &TaskRecord::end>, nullptr, nullptr, nullptr,
    &kTaskHandles,
};
