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

// What the use of a tool does to the document the copies of a shared session hold alike.
// Every entry of the table has one; the dispatcher reads it, so that no tool changes the
// document on this copy alone while it is connected.
enum ToolSharedUse : int32_t {
    TOOL_USE_NONE,    // no tool of its own (ToolNoOp)
    TOOL_USE_LOCAL,   // changes nothing the copies share: the views, the selection, what is
                      // shown, this copy's own origin
    TOOL_USE_SENT,    // while connected, sends its change to the session as a text and changes
                      // nothing here until the text comes back
    TOOL_USE_CHANGE,  // changes the shared document with no text of the session to carry it:
                      // while connected, its use is refused and said (ToolSharedRefusal)
};
ToolSharedUse ToolSharedUseOf(int32_t id);
// What refuses a use of tool `id` while connected: the creation tools' 1343, the others'
// "Disconnect from server" (33); 0 for a tool whose use is not refused.
int32_t ToolSharedRefusal(int32_t id);
// Whether a use of tool `id` now would change the document on this copy alone; if so, says
// so. For the commands that prepare a tool's work before they dispatch it.
bool ToolRefusedWhileShared(int32_t id);

// phase: 0 press, 1 drag, 2 release, 3 hover. Ids above 58 take (x, y) as they are.
// While connected, a press or a posted release of a TOOL_USE_CHANGE tool does not reach
// the tool: it is refused with ToolSharedRefusal (its drag and release then do nothing);
// its hover still shows the tool's invitation.
void ToolDispatcher(int32_t x, int32_t y, int32_t phase);

// Blanks the prompt line: the modes that only choose what the inspector shows.
void ToolNoOp();
// Ids 2 and 3, on release only: redo and undo, or their script call to the server while
// connected.
void ToolRedo();
void ToolUndo();
