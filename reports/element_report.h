#pragma once
// The element report: the management sheet of one operation task (type 3) with the
// lists of its emission (type 5, "Operation") and control (type 6, "Commitment") sub-tasks.
#include <string>

#include "base/list.h"

struct TaskRecord;

std::wstring ElementReport(const TaskRecord* task);

// What the element report command shows for a selection: 0 when it does not hold
// exactly one object (the no-report page is due, nothing is published); else 1 and
// the page to publish, empty for anything but a task of type 3.
int ElementReportForSelection(const List* selection, std::wstring* page);

// The command body: reads the selection of the active view, then shows or publishes.
void ShowElementReport();
