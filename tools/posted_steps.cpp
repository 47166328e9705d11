/*
 * Lets callers outside the tools record, look up and run tool steps through the journal and
 * dispatcher.
 */
#include "tools/posted_steps.h"

#include <cstring>

#include "model/document.h"
#include "tools/commit.h"
#include "tools/journal.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_views.h"

int32_t PostedStepRecord(int32_t type, List* objects, List* values)
{
    Transaction* t = CommitBegin(type);
    if (!t) return 0;
    // The transaction's own list goes first, or replacing the pointer would leak it.
    ListDestroy(&t->objects);
    t->objects = objects;
    if (values) {
        ListDestroy(&t->values);
        t->values = values;
    }
    CommitPush(t);
    return 1;
}

int32_t PostedJournalStep(int32_t redo, int32_t* type, List** objects, List** values)
{
    // The lists handed out remain the transaction's; the caller must not free them.
    const Transaction* t = redo ? JournalFirstUnapplied() : JournalFindLastApplied();
    if (!t) return 0;
    *type = t->type;
    *objects = t->objects;
    *values = t->values;
    return 1;
}

void PostedToolRun(int32_t tool, const char* text)
{
    if (!g_document) return;
    std::strncpy(g_toolText, text ? text : "", TOOL_TEXT_SIZE - 1);
    // strncpy writes no terminator when the text fills the limit.
    g_toolText[TOOL_TEXT_SIZE - 1] = 0;
    // Restored after the dispatch, even if the tool changed currentTool itself.
    int32_t kept = g_document->currentTool;
    g_document->currentTool = tool;
    ToolDispatcher(0, 0, 2);
    g_document->currentTool = kept;
}

void PostedBrowserRefresh(int32_t kindMask, int32_t rebuild)
{
    if (g_toolViews.RefreshBrowserBranches) g_toolViews.RefreshBrowserBranches(static_cast<uint32_t>(kindMask), rebuild);
}
