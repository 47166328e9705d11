/*
 * Answers what a display switch refreshes, whether it may go on, which analysis page a command
 * shows and which day the Demo reaches next, mostly from small tables searched in order. The last
 * two functions lend the document's current tool to another one, act, and put the user's tool
 * back. Both work on the global document and do nothing without one.
 */
#include "mainwindow/display_commands.h"

#include <cfloat>

#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/task.h"
#include "tools/tool_dispatcher.h"

// The last column counts only for SWITCH_SETTINGS_PAGE rows and is 0 elsewhere.
const DisplaySwitch g_displaySwitches[] = {
    {CMD_GRID, VIEW_MODEL | VIEW_SCHEDULE | VIEW_LAYOUT, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_HELIODON, VIEW_MODEL | VIEW_LAYOUT, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_ROSE, VIEW_MODEL | VIEW_LAYOUT, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_TRAJECTORY, VIEW_MODEL | VIEW_LAYOUT, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_ORTHOGRAPHIC, 0, 0, SWITCH_RESET_3D, 0},
    {CMD_WALK, 0, 0, SWITCH_RESET_3D, 0},
    {CMD_RADIATION, VIEW_3D, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_THERMAL, VIEW_PLAN, REFRESH_PLAIN, SWITCH_THERMAL, 0},
    {CMD_SEQUENCE, VIEW_PLAN | VIEW_3D, REFRESH_MAQUETTE, SWITCH_REFRESH_ONLY, 0},
    {CMD_GEOREFERENCE, VIEW_PLAN | VIEW_3D | VIEW_LAYOUT, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_INSPECTION, VIEW_MODEL | VIEW_SCRIPT | VIEW_LAYOUT | VIEW_RESOURCE, REFRESH_PLAIN, SWITCH_REFRESH_ONLY, 0},
    {CMD_DISTRIBUTION, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN, SWITCH_DISTRIBUTION, 0},
    {CMD_RENDER, VIEW_3D, REFRESH_PLAIN, SWITCH_SETTINGS_PAGE, TOOL_RENDER},
    {CMD_ANIMATION, VIEW_PLAN | VIEW_3D, REFRESH_MAQUETTE, SWITCH_REFRESH_ONLY, 0},
    {CMD_SIMULATION, VIEW_FACADE, REFRESH_PLAIN, SWITCH_SETTINGS_PAGE, TOOL_SIMULATION},
    {CMD_DEMO, 0, 0, SWITCH_DEMO_TIMER, 0},
};
// Counted here because the header declares the array without its size.
const int32_t g_displaySwitchCount = sizeof(g_displaySwitches) / sizeof(g_displaySwitches[0]);

const DisplaySwitch* FindDisplaySwitch(int32_t id)
{
    for (const DisplaySwitch& row : g_displaySwitches) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

int32_t DisplaySwitchRefusal(int32_t id)
{
    // "Alert! The animation needs at least two cameras: ..."
    constexpr int32_t MSG_ANIMATION_CAMERAS = 1351;
    if (id != CMD_ANIMATION) return 0;
    // No document or no camera list counts as no cameras, so the switch is refused.
    const List* cameras = g_document ? g_document->cameras : nullptr;
    return cameras && cameras->count >= 2 ? 0 : MSG_ANIMATION_CAMERAS;
}

// With tasks running from day 10 to day 20, day 15 gives 16, day 20 gives 21 and so wraps to 10,
// and day 3 gives 4, which is also brought to 10.
double DemoNextDay(const List* tasks, double day, bool* stepped)
{
    // The bounds start reversed so that the first task replaces both.
    double earliest = DBL_MAX;
    double latest = -DBL_MAX;
    bool any = false;
    for (const TaskRecord* task : ListItems<const TaskRecord>(tasks)) {
        any = true;
        if (task->start.x < earliest) earliest = task->start.x;
        if (task->end.x > latest) latest = task->end.x;
    }
    if (stepped) *stepped = any;
    if (!any) return day;
    day += 1;
    if (day > latest || day < earliest) day = earliest;
    return day;
}

int32_t AnalysisPageOf(int32_t commandId)
{
    static const struct {
        int32_t command;
        int32_t page;
    } pages[] = {
        {1077, 2300}, {1074, 3500}, {1075, 2200}, {1076, 3600}, {1079, 3800}, {1080, 3200}, {1081, 3300},
        {1071, 1800}, {1073, 2000}, {1072, 4200}, {1070, 4100}, {1085, 3400}, {1078, 3900}, {1084, 3100},
    };
    for (const auto& row : pages) {
        if (row.command == commandId) return row.page;
    }
    return 0;
}

void RunToolOnce(int32_t tool)
{
    if (!g_document) return;
    const int32_t saved = g_document->currentTool;
    g_document->currentTool = tool;
    ToolDispatcher(0, 0, 2);
    // The tool may have left no document, so the pointer is tested again before the restore.
    if (!g_document) return;
    g_document->currentTool = saved;
    // What the tool refreshed in the inspector (an undo's handler does) was filled for the
    // one-off tool: fill it again for the user's own, so that it shows what is selected.
    UpdateParameterPage();
}

// Unlike RunToolOnce, this does not fill the inspector again after the restore: the settings of
// `tool` stay on show while the user's own tool is current.
void ShowToolSettings(int32_t tool)
{
    if (!g_document) return;
    const int32_t saved = g_document->currentTool;
    g_document->currentTool = tool;
    UpdateParameterPage();
    g_document->currentTool = saved;
}
