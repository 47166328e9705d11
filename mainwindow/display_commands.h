#pragma once
// The display switches apart from the windows: what flipping each one refreshes and what
// else it does, and the Demo switch's day counter.
#include <cstdint>

struct List;

enum SwitchAction : int32_t {
    SWITCH_REFRESH_ONLY,
    SWITCH_RESET_3D,       // Orthographic, Walk: the 3D view from the current camera
    SWITCH_THERMAL,        // the plan view's thermal hook when the switch goes on
    SWITCH_DISTRIBUTION,   // inspector and page follow the switch
    SWITCH_SETTINGS_PAGE,  // Render, Simulation: their settings in the inspector
    SWITCH_DEMO_TIMER,     // the Demo timer starts or stops
};

struct DisplaySwitch {
    int32_t id;
    uint32_t refreshMask;  // UpdateViews mask after a change; 0 for none
    int32_t refreshWhat;
    SwitchAction action;
    int32_t settingsTool;  // the inspector page of SWITCH_SETTINGS_PAGE
};

extern const DisplaySwitch g_displaySwitches[];
extern const int32_t g_displaySwitchCount;
// The row of a display switch command, or null for another id.
const DisplaySwitch* FindDisplaySwitch(int32_t id);

// The message that says why switch `id` cannot be turned on now, or 0 when it can: the
// Animation switch needs two cameras to move between.
int32_t DisplaySwitchRefusal(int32_t id);

// The Demo switch's next day: one day on, back to the earliest start once past the latest
// end or before the earliest start. `tasks` holds TaskRecord. Without a task there are no
// dates to step through: the day stays and `stepped` is false.
double DemoNextDay(const List* tasks, double day, bool* stepped);

// The analysis page (1800 schedule ... 4200 solver) that a page command shows; 0 for
// another id.
int32_t AnalysisPageOf(int32_t commandId);

// Runs `tool` once, at once (its release with no pointer), and puts the current tool back:
// how commands and pages apply a tool without choosing it.
void RunToolOnce(int32_t tool);
// Shows the settings page of `tool` in the inspector, leaving the current tool as it was.
void ShowToolSettings(int32_t tool);
