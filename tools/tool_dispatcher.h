#pragma once
// The one entry of every interactive edit: the views dispatch their pointer events and
// the pages post their commands through ToolDispatcher, which converts and snaps the
// point and runs the ToolTable entry of the current tool id.
#include <cstdint>

#include "geometry/vector.h"
#include "tools/journal.h"

typedef void (*ToolFunction)();

// Indexed by tool or command id; entry 0 stays empty.
extern ToolFunction ToolTable[TOOL_COUNT];
// Puts every entry back to the tools the kernel has; ids without a tool of their own
// run ToolNoOp.
void ToolTableReset();

// Arguments of the commands that pages post.
constexpr int32_t TOOL_TEXT_SIZE = 256;
extern char g_toolText[TOOL_TEXT_SIZE];  // UTF-8
extern double g_toolValue;

// phase: 0 press, 1 drag, 2 release, 3 hover. Ids above 58 take (x, y) as they are.
void ToolDispatcher(int32_t x, int32_t y, int32_t phase);

// Blanks the prompt line: the modes that only choose what the inspector shows.
void ToolNoOp();
// Ids 2 and 3, on release only: redo and undo, or their script call to the server while
// connected.
void ToolRedo();
void ToolUndo();
