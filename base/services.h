#pragma once
// The kernel's only way out: the services that the application shell, the views, the
// interpreter and the journal provide. Each is a replaceable function pointer with a
// harmless default, so the kernel runs headless and tests install recording fakes.
//
// Kernel code calls the free functions below (ShowPrompt, UpdateViews, ...); the
// application (or a test) assigns the members of g_services.
#include <cstdint>
#include <ctime>

#include "base/view_bits.h"

struct Vec4;
struct RasterRecord;
struct Transaction;

struct KernelServices {
    // Application shell: prompt line, read-outs, progress, keys, refresh.
    void (*ShowPrompt)(int32_t message, const char* text);
    void (*ShowPointerReadout)(const Vec4* point);
    void (*DrawPointMarker)(const Vec4* point, int32_t shape);
    void (*UpdateParameterPage)();
    void (*ShowProgress)(int32_t percent);
    int32_t (*IsKeyDown)(int32_t which);  // 0 Ctrl, 1 Escape, 2 Shift
    void (*UpdateViews)(int32_t viewMask, int32_t what);
    void (*MakeThumbnail)();
    void (*LoadRasterImage)(RasterRecord* raster);
    void (*RotateRasterImage)(RasterRecord* raster);
    // Interpreter.
    void (*EvaluateScript)(const char* text, int32_t printResults);
    void (*RunModelProcedure)();
    void (*RunProjectScript)();
    void (*RunFitnessProcedure)();
    // Undo journal: the newest applied transaction, or null.
    Transaction* (*JournalLastApplied)();
    // The clock: "now", injected so that dated output is reproducible.
    time_t (*Now)();
    // Interpreter, for texts from outside the user's own console, editor and project
    // (collaboration server, report links): evaluated without the primitives that launch
    // programs, change servers or run menu commands.
    void (*EvaluateRemoteScript)(const char* text, int32_t printResults);
};

extern KernelServices g_services;

// Puts every service back to its harmless default.
void ServicesReset();

void ShowPrompt(int32_t message, const char* text);
void ShowPointerReadout(const Vec4* point);
void DrawPointMarker(const Vec4* point, int32_t shape);
void UpdateParameterPage();
void ShowProgress(int32_t percent);
int32_t IsKeyDown(int32_t which);
void UpdateViews(int32_t viewMask, int32_t what);
void MakeThumbnail();
void LoadRasterImage(RasterRecord* raster);
void RotateRasterImage(RasterRecord* raster);
void EvaluateScript(const char* text, int32_t printResults);
void EvaluateRemoteScript(const char* text, int32_t printResults);
void RunModelProcedure();
void RunProjectScript();
void RunFitnessProcedure();
Transaction* JournalLastApplied();
time_t ClockNow();

// The commands of the display switches: the main window's ids for them, and the keys of
// DisplayFlagById.
enum DisplaySwitchCommand : int32_t {
    CMD_GRID = 1040,
    CMD_HELIODON = 1041,
    CMD_ROSE = 1042,
    CMD_TRAJECTORY = 1043,
    CMD_ORTHOGRAPHIC = 1044,
    CMD_WALK = 1045,
    CMD_RADIATION = 1046,
    CMD_THERMAL = 1047,
    CMD_SEQUENCE = 1048,
    CMD_GEOREFERENCE = 1050,
    CMD_INSPECTION = 1051,
    CMD_DISTRIBUTION = 1052,
    CMD_RENDER = 1082,
    CMD_ANIMATION = 1083,
    CMD_SIMULATION = 1092,
    CMD_DEMO = 1093,
};

// The display switches of the Display and Analysis menus, 0 off and 1 on. Only the
// main window's display commands write them; they are not saved with the project.
struct DisplayFlags {
    int32_t grid;
    int32_t heliodon;
    int32_t rose;
    int32_t trajectory;
    int32_t orthographic;
    int32_t walk;
    int32_t radiation;
    int32_t thermal;
    int32_t sequence;
    int32_t georeference;
    int32_t inspection;
    int32_t distribution;
    int32_t render;
    int32_t animation;
    int32_t simulation;
    int32_t demo;
};
extern DisplayFlags g_displayFlags;
// The switch of a display command id, or null for any other id.
int32_t* DisplayFlagById(int32_t commandId);
// Grid and Heliodon on, every other switch off: the state at program start.
void DisplayFlagsReset();

// The day that the "Demo" timer advances over the task dates.
extern double g_animationDay;

// The view-mode word: one ViewBit per pane or page that is shown. The project file stores
// it; the main window builds its panes from it.
constexpr uint32_t VIEW_MODE_INITIAL = VIEW_MODEL | VIEW_ANALYSIS | VIEW_SCHEDULE | VIEW_TOOLS | VIEW_BROWSER |
                                       VIEW_INSPECTOR | VIEW_CONSOLE;
extern uint32_t g_viewMode;
// 0 while a script has switched the view refresh off; 1 at program start.
extern int32_t g_viewRefreshEnabled;
// The number of decimals of printed numbers; 2 at program start.
extern int32_t g_decimals;
