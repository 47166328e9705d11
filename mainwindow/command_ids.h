#pragma once
// The ids of the main window's commands and windows. One command has one id wherever it
// is issued: menu item, toolbar tool, tools-pane button and key. The document commands
// carry the toolkit's stock ids (wxID_NEW, wxID_OPEN, ...) and the tool commands the ids
// of their tools (ToolId).
#include <cstdint>

#include "base/services.h"
#include "base/tool_ids.h"

enum CommandId : int32_t {
    // File.
    CMD_MERGE = 1020,
    CMD_CONNECT = 1021,
    CMD_DISCONNECT = 1022,
    CMD_IMPORT = 1024,
    CMD_EXPORT = 1025,
    CMD_LAYOUT = 1079,
    // Display: the pane arrangements and the panes.
    CMD_FLOOR_VIEW = 1031,
    CMD_ELEVATION_VIEW = 1032,
    CMD_PERSPECTIVE_VIEW = 1033,
    CMD_ANALYSIS_VIEW = 1034,
    CMD_TOOLS_PANE = 1037,
    CMD_ATTRIBUTE_PANES = 1038,
    // The display switches' ids (CMD_GRID ... CMD_DEMO) stand beside their switches.
    CMD_RUN = 1049,
    // The toggles that fold the tools pane's groups.
    CMD_INSERTION_GROUP = 1060,
    CMD_MODIFICATION_GROUP = 1061,
    CMD_DISPLAY_GROUP = 1062,
    CMD_SETTING_GROUP = 1063,
    // Analysis pages and reports.
    CMD_CRITERIA_PAGE = 1070,
    CMD_SCHEDULING_PAGE = 1071,
    CMD_SOLVER_PAGE = 1072,
    CMD_SCRIPT_PAGE = 1073,
    CMD_EXPERTISE_PAGE = 1074,
    CMD_GROUP_PAGE = 1075,
    CMD_MASK_PAGE = 1076,
    CMD_COMPOSITE_PAGE = 1077,
    CMD_PHASE_SHIFT_PAGE = 1078,
    CMD_PSYCHROMETER_PAGE = 1080,
    CMD_RESOURCE_PAGE = 1081,
    CMD_REPORT_PAGE = 1084,
    CMD_STRESS_PAGE = 1085,
    CMD_ELEMENT_REPORT = 1088,
    CMD_COMPONENTS_REPORT = 1089,
    CMD_TASKS_REPORT = 1090,
    CMD_THERMAL_PERFORMANCE = 1091,
    CMD_REVISION = 1201,
    CMD_SOLVE = 1202,
    // Interface languages, in the order of g_language (1 Arabic ... 4 Spanish).
    CMD_ARABIC = 1101,
    CMD_ENGLISH = 1102,
    CMD_FRENCH = 1103,
    CMD_SPANISH = 1104,
};

// The command that switches to `language` (1-4), and the language of such a command
// (0 for any other id).
constexpr int32_t LanguageCommand(int32_t language) { return CMD_ARABIC - 1 + language; }
constexpr int32_t CommandLanguage(int32_t id) { return id >= CMD_ARABIC && id <= CMD_SPANISH ? id - CMD_ARABIC + 1 : 0; }

// Ids of the main window's own windows.
enum WindowId : int32_t {
    WINDOW_SOCKET = 1023,  // the collaboration socket's notifications
    WINDOW_BROWSER = 1100,
    WINDOW_FLOOR_CANVAS = 1200,
    WINDOW_MODEL_CANVAS = 1400,
    WINDOW_PROMPT = 1600,
    WINDOW_SCRIPT_PAGE = 2000,  // the analysis page of the script editor
    WINDOW_VARIATION_PAGE = 3500,  // the inspector's variables page
    WINDOW_ELEVATION_CANVAS = 1900,
    WINDOW_PARAMETER = 2100,
    WINDOW_ANALYSIS_CANVAS = 2900,
};
