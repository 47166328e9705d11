#pragma once
// What the interpreter's model-building and interface primitives ask of the tools, in the
// form its seams take (the interface installs these into them): record a prepared step
// as the tool of its type records it, post a tool as the pages do, re-list the browser.
#include <cstdint>

#include "base/list.h"

// A transaction of the type takes both lists over (values may be null), is pushed and
// applied by the type's handler. 0 when it cannot be made: the lists stay the caller's.
int32_t PostedStepRecord(int32_t type, List* objects, List* values);
// The step UndoTransaction (redo 0) or ApplyTransaction (1) would take: its type, objects and
// values, left in the journal; 0 when there is none.
int32_t PostedJournalStep(int32_t redo, int32_t* type, List** objects, List** values);
// The text in g_toolText (at most 255 bytes), the tool current for one release dispatch,
// then the previous tool back.
void PostedToolRun(int32_t tool, const char* text);
// RefreshBrowserBranches of the view services.
void PostedBrowserRefresh(int32_t kindMask, int32_t rebuild);
