/*
 * Holds a constant table that tells, for each port from the kernel to the window, which record it
 * belongs to and how it is answered while a text from outside runs. WindowPortAtLoopPass looks a
 * port up in it, using the WindowPort value itself as the index, so the rows and the enum must
 * keep the same order. WindowPortAnswered stands apart from the table: it passes the port on to a
 * replaceable hook, the one thing here that can change at run time.
 */
#include "base/window_ports.h"

namespace {

// Short names for the second column of the table. They sit in the unnamed namespace, so words as
// plain as TOOLS or SCRIPT cannot clash at link time with the same words in another source file.
constexpr WindowPortRecord SERVICES = PORT_RECORD_SERVICES;
constexpr WindowPortRecord TOOLS = PORT_RECORD_TOOLS;
// TOOLS and VIEWS are two records with a similar member each: refreshBrowserBranches is in the
// first, RefreshBrowserBranches in the second. The second, like document.refreshBrowser of SCRIPT,
// is described as going through the first, so the three rows carry the same mark and should change
// together.
constexpr WindowPortRecord VIEWS = PORT_RECORD_TOOL_VIEWS;
constexpr WindowPortRecord SCRIPT = PORT_RECORD_SCRIPT;
constexpr WindowPortRecord CALLBACK = PORT_RECORD_CALLBACK;
// This enum value is 0, which is also what a row left out of the table would hold. The array has a
// fixed size of WINDOW_PORT_COUNT, so one row too many does not compile, but one too few does: the
// rows after the gap move up by one and the last is filled with zeros, its name and text null.
constexpr WindowPortWhileOutside PASS = PORT_AT_LOOP_PASS;
// Covers several cases that the last column tells apart: reads that draw nothing, work already
// within a step's price, and requests that a text from outside is refused or has no way to make.
// When a port changes from one mark to the other, its text has to change with it.
constexpr WindowPortWhileOutside PRICED = PORT_DONE_AND_PRICED;

}  // namespace

// clang-format off
const WindowPortRow kWindowPorts[WINDOW_PORT_COUNT] = {
    {WINDOW_PORT_SHOW_PROMPT, SERVICES, "ShowPrompt", PASS,
     "the prompt line: the words kept at once, the line drawn once for the last of them"},
    {WINDOW_PORT_SHOW_POINTER_READOUT, SERVICES, "ShowPointerReadout", PASS,
     "the read-outs of a point: written once for the last point"},
    {WINDOW_PORT_DRAW_POINT_MARKER, SERVICES, "DrawPointMarker", PRICED,
     "a tool's mark under the user's pointer, drawn in pairs that undo each other; a posted step's tool draws none"},
    {WINDOW_PORT_UPDATE_PARAMETER_PAGE, SERVICES, "UpdateParameterPage", PASS,
     "the parameter page (the inspector's form, a tool's page, the variables page) filled once, for the tool last asked"},
    {WINDOW_PORT_SHOW_PROGRESS, SERVICES, "ShowProgress", PASS,
     "the gauge drawn once for the last value; the user's own builds and texts paint it as they go"},
    {WINDOW_PORT_IS_KEY_DOWN, SERVICES, "IsKeyDown", PRICED,
     "reads the keys' state, nothing drawn; only the user's own build gives the loop a pass as it reads Escape"},
    {WINDOW_PORT_UPDATE_VIEWS, SERVICES, "UpdateViews", PASS,
     "asked of the views after the text, on its account; the inspector checked once the loop comes round"},
    {WINDOW_PORT_MAKE_THUMBNAIL, SERVICES, "MakeThumbnail", PRICED,
     "saving's thumbnail: saving is the user's command, refused to every text from outside"},
    {WINDOW_PORT_LOAD_RASTER_IMAGE, SERVICES, "LoadRasterImage", PRICED,
     "a raster's picture read as a project file is read: no primitive reaches it"},
    {WINDOW_PORT_ROTATE_RASTER_IMAGE, SERVICES, "RotateRasterImage", PRICED,
     "a raster's picture turned with its element, within the price of the step that turns it"},
    {WINDOW_PORT_EVALUATE_SCRIPT, SERVICES, "EvaluateScript", PRICED, "the interpreter, on the account of the text it serves"},
    {WINDOW_PORT_RUN_MODEL_PROCEDURE, SERVICES, "RunModelProcedure", PRICED, "the interpreter, on the text's account"},
    {WINDOW_PORT_RUN_PROJECT_SCRIPT, SERVICES, "RunProjectScript", PRICED, "the interpreter, for the user's own project"},
    {WINDOW_PORT_RUN_FITNESS_PROCEDURE, SERVICES, "RunFitnessProcedure", PRICED,
     "the interpreter, for the user's own optimiser run"},
    {WINDOW_PORT_JOURNAL_LAST_APPLIED, SERVICES, "JournalLastApplied", PRICED, "reads the journal, nothing drawn"},
    {WINDOW_PORT_NOW, SERVICES, "Now", PRICED, "reads the clock, nothing drawn"},
    {WINDOW_PORT_EVALUATE_REMOTE_SCRIPT, SERVICES, "EvaluateRemoteScript", PRICED,
     "the interpreter, on the account of the text's source"},
    {WINDOW_PORT_SEND_REMOTE_COMMAND, TOOLS, "sendRemoteCommand", PRICED,
     "sends the user's change to the server; a text from outside is applied, never sent"},
    {WINDOW_PORT_REFRESH_BROWSER_BRANCHES, TOOLS, "refreshBrowserBranches", PASS,
     "the browser's branches listed once, for the kinds asked meanwhile and the records then"},
    {WINDOW_PORT_REFRESH_ACTIVE_VIEW, TOOLS, "refreshActiveView", PASS, "the active view marked, painted by the loop"},
    {WINDOW_PORT_POST_PLUGIN_FORM, TOOLS, "postPluginForm", PRICED,
     "posts to the plug-in server, a tool of the user's own: no text from outside reaches it"},
    {WINDOW_PORT_UNPROJECT, VIEWS, "Unproject", PRICED, "reads the active view's transform, nothing drawn"},
    {WINDOW_PORT_PROJECT, VIEWS, "Project", PRICED, "reads the active view's transform, nothing drawn"},
    {WINDOW_PORT_VIEW_SIZE, VIEWS, "ViewSize", PRICED, "reads a view's size, nothing drawn"},
    {WINDOW_PORT_TRANSLATE, VIEWS, "Translate", PRICED, "changes the active view's transform in memory, nothing drawn"},
    {WINDOW_PORT_SCALE, VIEWS, "Scale", PRICED, "changes the active view's transform in memory, nothing drawn"},
    {WINDOW_PORT_SHOW_ZOOM_SCALE, VIEWS, "ShowZoomScale", PRICED,
     "nothing: the scale is written with the pointer's read-outs"},
    {WINDOW_PORT_DRAW_RUBBER_BAND, VIEWS, "DrawRubberBand", PRICED,
     "the band of the user's drag, drawn in pairs that undo each other: no primitive reaches it"},
    {WINDOW_PORT_VIEWS_REFRESH_BROWSER, VIEWS, "RefreshBrowserBranches", PASS, "through refreshBrowserBranches"},
    {WINDOW_PORT_MESSAGE_SOURCE, SCRIPT, "messageSource", PRICED, "reads the catalogue, nothing drawn"},
    {WINDOW_PORT_PROJECT_TEXT, SCRIPT, "projectText", PRICED, "reads the document's script, nothing drawn"},
    {WINDOW_PORT_SHOW_POSITION, SCRIPT, "showPosition", PASS,
     "the script page shows the last place a text stopped at"},
    {WINDOW_PORT_OUTERMOST_EVALUATION, SCRIPT, "outermostEvaluation", PRICED,
     "tells the view refresh a text begins or ends, nothing drawn"},
    {WINDOW_PORT_MODEL_WORK_NOW, SCRIPT, "modelWorkNow", PRICED,
     "the model work the text asked for, on its account; the views follow after the text"},
    {WINDOW_PORT_VARIABLES, SCRIPT, "document.variables", PRICED, "the document's variables, nothing drawn"},
    {WINDOW_PORT_SHOW_VARIABLES, SCRIPT, "document.showVariables", PASS,
     "the variables page rebuilt once, for the values then"},
    {WINDOW_PORT_SET_SNAP_STEP, SCRIPT, "document.setSnapStep", PRICED, "the user's setting, refused to every text from outside"},
    {WINDOW_PORT_SET_GRID_STEP, SCRIPT, "document.setGridStep", PRICED, "the user's setting, refused to every text from outside"},
    {WINDOW_PORT_RUN_MENU_COMMAND, SCRIPT, "document.runMenuCommand", PRICED,
     "a menu command, refused to every text from outside"},
    {WINDOW_PORT_REDO, SCRIPT, "document.redo", PRICED,
     "the journal's step, priced with it; what it asks of the window goes through the ports here"},
    {WINDOW_PORT_UNDO, SCRIPT, "document.undo", PRICED,
     "the journal's step, priced with it; what it asks of the window goes through the ports here"},
    {WINDOW_PORT_JOURNAL_STEP, SCRIPT, "document.journalStep", PRICED, "reads the journal, nothing drawn"},
    {WINDOW_PORT_RECORD_STEP, SCRIPT, "document.recordStep", PRICED,
     "a tool's step, priced with it; what it asks of the window goes through the ports here"},
    {WINDOW_PORT_REFRESH_BROWSER, SCRIPT, "document.refreshBrowser", PASS, "through refreshBrowserBranches"},
    {WINDOW_PORT_POST_TOOL, SCRIPT, "document.postTool", PRICED,
     "a tool's step, priced with it; what it asks of the window goes through the ports here"},
    {WINDOW_PORT_ADD_BROWSER_TOPIC, SCRIPT, "document.addBrowserTopic", PRICED,
     "a browser topic, refused to every text from outside"},
    {WINDOW_PORT_PLAYBACK_DAY, SCRIPT, "document.playbackDay", PRICED, "reads the playback's day, nothing drawn"},
    {WINDOW_PORT_SITE_DATE, SCRIPT, "document.siteDate", PRICED, "reads the site's date, nothing drawn"},
    {WINDOW_PORT_SOLID_DROPS_WAIT, CALLBACK, "g_solidDropsWait", PRICED,
     "the user's build leaves its dropped solids for the idle turns, nothing drawn"},
    {WINDOW_PORT_CONSOLE_SINK, CALLBACK, "g_scriptConsoleSink", PRICED,
     "the console's line, added at once, each priced (SCRIPT_WORK_PER_CONSOLE_LINE)"},
};
// clang-format on

bool WindowPortAtLoopPass(WindowPort port)
{
    // The range is tested before the table is indexed, and && stops there, so a negative value or
    // WINDOW_PORT_COUNT itself gives false and reads no row. WINDOW_PORT_SHOW_PROGRESS is 4 and
    // row 4 is marked PASS, giving true; WINDOW_PORT_IS_KEY_DOWN is 5 and its row is PRICED,
    // giving false. The row's own port field is not compared with the index, so a row out of place
    // would answer for the wrong port without a sign.
    return port >= 0 && port < WINDOW_PORT_COUNT && kWindowPorts[port].whileOutside == PORT_AT_LOOP_PASS;
}

// There is one slot, not a list: assigning a second watcher replaces the first. Whoever sets it
// must put the former value back before the function it points to goes out of use.
void (*g_windowPortAnswered)(WindowPort port) = nullptr;

void WindowPortAnswered(WindowPort port)
{
    // Runs the watcher before returning to the code that reports. The port is handed on unchecked,
    // so a watcher that indexes by it must test the range itself.
    if (g_windowPortAnswered) g_windowPortAnswered(port);
}
