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
void RunModelProcedure();
void RunProjectScript();
void RunFitnessProcedure();
Transaction* JournalLastApplied();
time_t ClockNow();

// The display switches of the Display and Analysis menus, 0 off and 1 on. Only the
// main window's display commands write them; they are not saved with the project.
struct DisplayFlags {
    int32_t grid;          // 1040
    int32_t heliodon;      // 1041
    int32_t rose;          // 1042
    int32_t trajectory;    // 1043
    int32_t orthographic;  // 1044
    int32_t walk;          // 1045
    int32_t radiation;     // 1046
    int32_t thermal;       // 1047
    int32_t sequence;      // 1048
    int32_t georeference;  // 1050
    int32_t inspection;    // 1051
    int32_t distribution;  // 1052
    int32_t render;        // 1082
    int32_t animation;     // 1083
    int32_t simulation;    // 1092
    int32_t demo;          // 1093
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
