#pragma once
// Every port through which the kernel calls the window (the members of the services'
// records and the single callbacks the window installs), each with what the window does
// when it is called while a text from outside (a peer's, an imported file's, a link's)
// runs. Such a text calls some of them at each step without returning to the event loop:
// what the window shows for it is asked there and done once the loop comes round, for the
// state then; the rest costs the window nothing a step's price does not hold.
#include <cstdint>

// The record a port is a member of.
enum WindowPortRecord : int32_t {
    PORT_RECORD_SERVICES,    // g_services (KernelServices)
    PORT_RECORD_TOOLS,       // g_toolPorts (ToolPorts)
    PORT_RECORD_TOOL_VIEWS,  // g_toolViews (ToolViewServices)
    PORT_RECORD_SCRIPT,      // g_scriptPorts (ScriptPorts, its document's hooks included)
    PORT_RECORD_CALLBACK,    // a single callback of its own
};

enum WindowPortWhileOutside : int32_t {
    // Marked for the loop's pass: the window keeps what was asked and does it once the event
    // loop comes round, for the state then, never inside the text's step.
    PORT_AT_LOOP_PASS,
    // Done at once and priced: what it costs is within the price of the step that calls it
    // (or no text from outside reaches it).
    PORT_DONE_AND_PRICED,
};

// In the order of the rows, and of each record's members.
enum WindowPort : int32_t {
    WINDOW_PORT_SHOW_PROMPT,
    WINDOW_PORT_SHOW_POINTER_READOUT,
    WINDOW_PORT_DRAW_POINT_MARKER,
    WINDOW_PORT_UPDATE_PARAMETER_PAGE,
    WINDOW_PORT_SHOW_PROGRESS,
    WINDOW_PORT_IS_KEY_DOWN,
    WINDOW_PORT_UPDATE_VIEWS,
    WINDOW_PORT_MAKE_THUMBNAIL,
    WINDOW_PORT_LOAD_RASTER_IMAGE,
    WINDOW_PORT_ROTATE_RASTER_IMAGE,
    WINDOW_PORT_EVALUATE_SCRIPT,
    WINDOW_PORT_RUN_MODEL_PROCEDURE,
    WINDOW_PORT_RUN_PROJECT_SCRIPT,
    WINDOW_PORT_RUN_FITNESS_PROCEDURE,
    WINDOW_PORT_JOURNAL_LAST_APPLIED,
    WINDOW_PORT_NOW,
    WINDOW_PORT_EVALUATE_REMOTE_SCRIPT,
    WINDOW_PORT_SEND_REMOTE_COMMAND,
    WINDOW_PORT_REFRESH_BROWSER_BRANCHES,
    WINDOW_PORT_REFRESH_ACTIVE_VIEW,
    WINDOW_PORT_POST_PLUGIN_FORM,
    WINDOW_PORT_UNPROJECT,
    WINDOW_PORT_PROJECT,
    WINDOW_PORT_VIEW_SIZE,
    WINDOW_PORT_TRANSLATE,
    WINDOW_PORT_SCALE,
    WINDOW_PORT_SHOW_ZOOM_SCALE,
    WINDOW_PORT_DRAW_RUBBER_BAND,
    WINDOW_PORT_VIEWS_REFRESH_BROWSER,
    WINDOW_PORT_MESSAGE_SOURCE,
    WINDOW_PORT_PROJECT_TEXT,
    WINDOW_PORT_SHOW_POSITION,
    WINDOW_PORT_OUTERMOST_EVALUATION,
    WINDOW_PORT_MODEL_WORK_NOW,
    WINDOW_PORT_VARIABLES,
    WINDOW_PORT_SHOW_VARIABLES,
    WINDOW_PORT_SET_SNAP_STEP,
    WINDOW_PORT_SET_GRID_STEP,
    WINDOW_PORT_RUN_MENU_COMMAND,
    WINDOW_PORT_REDO,
    WINDOW_PORT_UNDO,
    WINDOW_PORT_JOURNAL_STEP,
    WINDOW_PORT_RECORD_STEP,
    WINDOW_PORT_REFRESH_BROWSER,
    WINDOW_PORT_POST_TOOL,
    WINDOW_PORT_ADD_BROWSER_TOPIC,
    WINDOW_PORT_PLAYBACK_DAY,
    WINDOW_PORT_SITE_DATE,
    WINDOW_PORT_SOLID_DROPS_WAIT,
    WINDOW_PORT_CONSOLE_SINK,
    WINDOW_PORT_COUNT
};

struct WindowPortRow {
    WindowPort port;
    WindowPortRecord record;
    const char* name;  // the member or the callback, as the kernel names it
    WindowPortWhileOutside whileOutside;
    const char* what;  // what the window does while a text from outside runs
};

extern const WindowPortRow kWindowPorts[WINDOW_PORT_COUNT];

// Whether the window answers the port once the loop comes round while a text from outside runs.
bool WindowPortAtLoopPass(WindowPort port);

// Told, with its port, each time the window does the work it answers a port with; null (the
// default) tells nobody. The tests watch where that work is done.
extern void (*g_windowPortAnswered)(WindowPort port);
void WindowPortAnswered(WindowPort port);
