#pragma once
// What the schedule shows of each task that depends on the whole tree, worked out once
// per paint: the outline number and the completion (the weighted completion of a parent's
// subtree). Asking the tree task by task would walk each parent's children for every
// child and each subtree for every ancestor.
#include <string>
#include <unordered_map>

struct List;
struct TaskRecord;

struct ScheduleTaskText {
    std::string outline;  // "1.2.1"
    double completion;    // percent
};

std::unordered_map<const TaskRecord*, ScheduleTaskText> ScheduleTaskTexts(const List* tasks);
