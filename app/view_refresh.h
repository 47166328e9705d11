#pragma once
// The view refresh: the model work that a change asks for, then a repaint of the views
// and pages that show it.
#include <cstdint>
#include <vector>

class wxWindow;

// What UpdateViews reaches: `viewMask` is a set of ViewBit, `what` a set of RefreshWork.
void RefreshViews(int32_t viewMask, int32_t what);
// From now on the model work asked for while a script runs is done once, when its
// outermost evaluation ends.
void RefreshDeferDuringScripts();
// The windows that RefreshViews(viewMask, ...) acts on, in its order: the views and the
// shown pages named in the mask that have a refresh of their own.
std::vector<wxWindow*> RefreshedWindows(int32_t viewMask);
// Repaints the window of the active view kind.
void RefreshActiveView();
// The client size of the window of the active view kind; nothing written for a kind
// without a window.
void GetActiveViewSize(int32_t* width, int32_t* height);

// The maquette builder that the refresh runs; tests replace it.
extern void (*g_maquetteBuilder)();
