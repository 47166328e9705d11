#pragma once
// The view-mode bits: one bit per view, page or pane. The same bits make up the shown
// panes of g_viewMode, the masks of UpdateViews and the active view kind.
#include <cstdint>

enum ViewBit : uint32_t {
    VIEW_PLAN = 0x1,
    VIEW_FACADE = 0x2,
    VIEW_3D = 0x4,
    VIEW_ANALYSIS = 0x8,
    VIEW_SCHEDULE = 0x10,
    VIEW_REPORT = 0x20,
    VIEW_SCRIPT = 0x40,
    VIEW_PSYCHROMETRIC = 0x80,
    VIEW_SHADING_MASK = 0x100,
    VIEW_LAYOUT = 0x200,
    VIEW_COMPOSITE = 0x400,
    VIEW_PHASE_SHIFT = 0x800,
    VIEW_GROUP = 0x1000,
    VIEW_RESOURCE = 0x2000,
    // Carried in the refresh masks of most model edits; no window answers to it.
    VIEW_NO_WINDOW = 0x4000,
    VIEW_OPTIMAL = 0x8000,
    VIEW_STRESS = 0x20000,
    VIEW_EXPERTISE = 0x40000,
    VIEW_TOOLS = 0x80000,
    VIEW_BROWSER = 0x100000,
    VIEW_INSPECTOR = 0x200000,
    VIEW_CONSOLE = 0x400000,
    VIEW_CRITERIA = 0x800000,
    VIEW_SOLVER = 0x1000000,
};

// The plan, facade and 3D views together: what most model edits redraw.
constexpr uint32_t VIEW_MODEL = VIEW_PLAN | VIEW_FACADE | VIEW_3D;

// What UpdateViews does before it redraws (its `what` argument), as bits.
enum RefreshWork : int32_t {
    REFRESH_PLAIN = 1,            // redraw only
    REFRESH_MAQUETTE = 2,         // rebuild the solids of the elements
    REFRESH_MODEL_PROCEDURE = 4,  // re-run the project's model procedure
    REFRESH_RESET_3D = 8,         // with REFRESH_PLAIN and the 3D view: reset it from the camera
    REFRESH_GIVEN_UP = 16,        // with REFRESH_MAQUETTE, the user's: build what texts from outside gave up
};
