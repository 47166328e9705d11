#pragma once
// The window's loop during a build the user started (Run, a project opened, the user's own
// change or text). The build runs on the main thread and reads Escape as it goes; at those
// reads, once a pass is due, the window takes a pass of its loop:
// - the menus open and answer: the presses on their bar, and every key and press while one
//   is open, go to them (Escape then closes the menu and stops nothing); the build waits while
//   a menu is open;
// - a command chosen from a menu meanwhile runs nothing: the prompt line says that the build
//   takes no command, and how to end it;
// - the rest of the window's input waits, in its order, for the build's end, and is handed on
//   then as it came (a press of Escape among it is the build's, read as it came);
// - the paints and sizes of the windows that draw the document wait too (they are drawn and
//   laid out once the build is over), and so do the timers' ticks (told once then); the
//   prompt line, the gauge and the menus are drawn as they change. Nothing posted to the
//   window's queue runs before the build is over.
#include <cstdint>

// "The build under way takes no command: press Escape to stop it, or wait for its end."
constexpr int32_t MSG_BUILD_TAKES_NO_COMMAND = 1388;

// The longest stretch of the build between two passes of the window's loop, in milliseconds:
// a click on a menu opens it within about that, however long the build.
constexpr int BUILD_PASS_MS = 40;

// The user's build begins and ends; one within another is part of the outer one.
void BuildPassesBegin();
void BuildPassesEnd();
// While a user's build is under way.
bool BuildPassesUnderWay();
// At a read of Escape: a pass of the window's loop when one is due. It runs every event the
// display server sent so far, as said above, and returns once no menu is open.
void BuildPassIfDue();
// The least time between two passes (BUILD_PASS_MS): tests set 0, a pass at every read.
void BuildPassesEvery(int milliseconds);
// How many passes the builds have taken, ever.
uint64_t BuildPassesTaken();

// The gauge of a build the user started: the build tells it in stretches (the walk of the
// model, the given-up elements after it, the section, the views), each from 1 to 99 and then
// 0; shown, it never goes back while the build goes on. Each stretch takes three quarters of
// what is left of the gauge from where the last one left it.
struct BuildGauge {
    int32_t shown = 0;  // the percentage shown
    int32_t base = 0;   // where the current stretch began
    int32_t told = 0;   // the last percentage the current stretch told
    bool open = false;  // a stretch is under way (told above 0 since its last 0)
};
// The percentage to show once the build tells `told` (0: its stretch ended); free of the
// toolkit.
int32_t BuildGaugeStep(BuildGauge* gauge, int32_t told);
// What the status services show for `told` while a user's build is under way (else `told`).
int32_t BuildGaugeShown(int32_t told);
