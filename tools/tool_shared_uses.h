#pragma once
// What the use of each tool of the table does to the document the copies of a shared session
// hold alike. Every entry of the table has one; the dispatcher (ToolDispatcher) reads it, so
// that no tool changes the document on this copy alone while it is connected: a press or a
// posted release of a TOOL_USE_CHANGE tool does not reach the tool then, but is refused with
// ToolSharedRefusal (its drag and release do nothing more); its hover still invites.
#include <cstdint>

enum ToolSharedUse : int32_t {
    TOOL_USE_NONE,    // no tool of its own (ToolNoOp)
    TOOL_USE_LOCAL,   // changes nothing the copies share: the views, the selection, what is
                      // shown, this copy's own origin
    TOOL_USE_SENT,    // while connected, sends its change to the session as a text and changes
                      // nothing here until the text comes back
    TOOL_USE_CHANGE,  // changes the shared document with no text of the session to carry it:
                      // while connected, its use is refused and said
};
// A tool added to the table changes the document until it is known to do otherwise.
ToolSharedUse ToolSharedUseOf(int32_t id);
// What refuses a use of tool `id` while connected: the creation tools' 1343, the others'
// "Disconnect from server" (33); 0 for a tool whose use is not refused.
int32_t ToolSharedRefusal(int32_t id);
// Whether a use of tool `id` now would change the document on this copy alone; if so, says
// so. For the commands that prepare a tool's work before they dispatch it.
bool ToolRefusedWhileShared(int32_t id);
