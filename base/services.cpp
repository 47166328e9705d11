#include "base/services.h"

#include <cstddef>

namespace {

void NoPrompt(int32_t, const char*) {}
void NoReadout(const Vec4*) {}
void NoMarker(const Vec4*, int32_t) {}
void NoAction() {}
void NoProgress(int32_t) {}
int32_t NoKey(int32_t) { return 0; }
void NoUpdate(int32_t, int32_t) {}
void NoRaster(RasterRecord*) {}
void NoScript(const char*, int32_t) {}
Transaction* NoTransaction() { return nullptr; }
time_t SystemNow() { return time(nullptr); }

// Filled by position, in the member order of KernelServices: EvaluateRemoteScript is declared
// last, hence the NoScript after SystemNow. Several members share a signature, so two entries
// swapped between them would still compile.
constexpr KernelServices kDefaults = {
    NoPrompt, NoReadout, NoMarker, NoAction, NoProgress, NoKey, NoUpdate, NoAction,
    NoRaster, NoRaster, NoScript, NoAction, NoAction, NoAction, NoTransaction, SystemNow, NoScript,
};

}  // namespace

// Copied from a constant, so it is filled before the constructors of global objects run.
KernelServices g_services = kDefaults;

// Drops every installed function at once; a caller who wants them back must copy g_services first.
void ServicesReset() { g_services = kDefaults; }

// A service left null counts as its default, so that a test can blank one member.
void ShowPrompt(int32_t message, const char* text) { if (g_services.ShowPrompt) g_services.ShowPrompt(message, text); }
void ShowPointerReadout(const Vec4* p) { if (g_services.ShowPointerReadout) g_services.ShowPointerReadout(p); }
void DrawPointMarker(const Vec4* p, int32_t shape) { if (g_services.DrawPointMarker) g_services.DrawPointMarker(p, shape); }
void UpdateParameterPage() { if (g_services.UpdateParameterPage) g_services.UpdateParameterPage(); }
void ShowProgress(int32_t percent) { if (g_services.ShowProgress) g_services.ShowProgress(percent); }
// Without a service the key reads as up, so work that polls Escape simply runs on.
int32_t IsKeyDown(int32_t which) { return g_services.IsKeyDown ? g_services.IsKeyDown(which) : 0; }
void UpdateViews(int32_t mask, int32_t what) { if (g_services.UpdateViews) g_services.UpdateViews(mask, what); }
void MakeThumbnail() { if (g_services.MakeThumbnail) g_services.MakeThumbnail(); }
void LoadRasterImage(RasterRecord* r) { if (g_services.LoadRasterImage) g_services.LoadRasterImage(r); }
void RotateRasterImage(RasterRecord* r) { if (g_services.RotateRasterImage) g_services.RotateRasterImage(r); }
void EvaluateScript(const char* text, int32_t print) { if (g_services.EvaluateScript) g_services.EvaluateScript(text, print); }
void EvaluateRemoteScript(const char* text, int32_t print)
{
    if (g_services.EvaluateRemoteScript) g_services.EvaluateRemoteScript(text, print);
}
void RunModelProcedure() { if (g_services.RunModelProcedure) g_services.RunModelProcedure(); }
void RunProjectScript() { if (g_services.RunProjectScript) g_services.RunProjectScript(); }
void RunFitnessProcedure() { if (g_services.RunFitnessProcedure) g_services.RunFitnessProcedure(); }
Transaction* JournalLastApplied() { return g_services.JournalLastApplied ? g_services.JournalLastApplied() : nullptr; }
time_t ClockNow() { return g_services.Now ? g_services.Now() : time(nullptr); }

// The two ones are grid and heliodon, the first members. DisplayFlagsReset repeats the list, so a
// switch added or moved must be followed in both.
DisplayFlags g_displayFlags = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
double g_animationDay = 0.0;

void DisplayFlagsReset() { g_displayFlags = DisplayFlags{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

// The pointer leads into g_displayFlags itself: writing through it sets the live switch, and it
// stays valid across DisplayFlagsReset, which assigns in place. The ids have gaps (1048 is
// followed by 1050, 1052 by 1082), so a member cannot be found by its distance from CMD_GRID.
int32_t* DisplayFlagById(int32_t id)
{
    DisplayFlags& f = g_displayFlags;
    switch (id) {
    case CMD_GRID: return &f.grid;
    case CMD_HELIODON: return &f.heliodon;
    case CMD_ROSE: return &f.rose;
    case CMD_TRAJECTORY: return &f.trajectory;
    case CMD_ORTHOGRAPHIC: return &f.orthographic;
    case CMD_WALK: return &f.walk;
    case CMD_RADIATION: return &f.radiation;
    case CMD_THERMAL: return &f.thermal;
    case CMD_SEQUENCE: return &f.sequence;
    case CMD_GEOREFERENCE: return &f.georeference;
    case CMD_INSPECTION: return &f.inspection;
    case CMD_DISTRIBUTION: return &f.distribution;
    case CMD_RENDER: return &f.render;
    case CMD_ANIMATION: return &f.animation;
    case CMD_SIMULATION: return &f.simulation;
    case CMD_DEMO: return &f.demo;
    default: return nullptr;
    }
}

uint32_t g_viewMode = VIEW_MODE_INITIAL;
int32_t g_viewRefreshEnabled = 1;
int32_t g_decimals = 2;
