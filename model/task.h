#pragma once
// Tasks: the planning tree. Every building element names the task that builds it.
#include <cstdint>

#include "model/element.h"

struct TaskRecord : ElementHeader {
    Vec4 start;  // x: start date, days
    Vec4 end;    // x: end date, days
    int32_t type;      // 0 Program ... 7 Constraint ... 9 Activity
    int32_t priority;  // 0 Major ... 4 Minor
    double completion; // percent
    TaskRecord* parent;
    List* children;      // not owning, outline order
    List* dependencies;  // not owning
    List* assignments;   // not owning
    List* elements;      // not owning
    double weight;       // percent weight in the parent's completion
};

TaskRecord* TaskCreate();
void TaskDestroy(TaskRecord** task);
void TaskInit(TaskRecord* task);
TaskRecord* TaskCopy(const TaskRecord* task);
void TaskLink(TaskRecord* task);
void TaskUnlink(TaskRecord* task);
int32_t TaskDepth(const TaskRecord* task);
int32_t TaskDescendantCount(const TaskRecord* task);
int32_t TaskIsAncestor(const TaskRecord* ancestor, const TaskRecord* task);
// Writes the outline number ("1", "1.2", "1.2.1") into out, which holds `size` bytes.
void TaskOutlineNumber(const TaskRecord* task, char* out, int32_t size);
// Critical-path dates over the respected finish-to-start links.
double TaskEarlyStart(const TaskRecord* task);
double TaskEarlyFinish(const TaskRecord* task);
double TaskLateStart(const TaskRecord* task);
double TaskLateFinish(const TaskRecord* task);
// Dependencies looked through by the four dates since start-up, for tests that check the
// work grows with the links and not with the paths between them.
extern uint64_t g_taskDateSteps;
double TaskCost(const TaskRecord* task);
double TaskCommitment(const TaskRecord* task);
double TaskExpense(const TaskRecord* task);
double TaskPending(const TaskRecord* task);
double TaskCompletion(const TaskRecord* task);
double TaskEarnedValue(const TaskRecord* task);
// Appends the task, then its subtree depth first, children in order.
void TaskCollectTree(List* list, TaskRecord* task);
double TaskDuration(const TaskRecord* task);
