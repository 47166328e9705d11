#include "mainwindow/tool_commands.h"

#include "base/tool_ids.h"
#include "mainwindow/analysis_pages.h"

int32_t ToolCommandPage(int32_t tool)
{
    switch (tool) {
    case TOOL_TASK:
    case TOOL_DEPENDENCY: return PAGE_SCHEDULE;
    case TOOL_SKILL: return PAGE_SOLVER;
    case TOOL_SPACE: return PAGE_CRITERIA;
    case TOOL_VIEW: return PAGE_LAYOUT;
    default: return 0;
    }
}

bool OptimalModeForPage(int32_t page, int32_t* mode)
{
    switch (page) {
    case PAGE_CRITERIA: *mode = 1; return true;
    case PAGE_SCRIPT: *mode = 0; return true;
    // Its own results page runs it again from the source of those results.
    case PAGE_OPTIMAL: return true;
    default: return false;
    }
}
