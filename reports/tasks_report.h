#pragma once
// The tasks report: one row per selected task, in outline order, with its measures and
// the four dates of the schedule computation.
#include <string>

struct TaskRecord;

// The rows of the task's subtree: its own row when selected, then its children's.
std::wstring TasksReportRows(const TaskRecord* task);
// The whole page for the document's task list.
std::wstring TasksReport();
