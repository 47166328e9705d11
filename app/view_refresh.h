#pragma once
// The view refresh: the model work that a change asks for, then a repaint of the views
// and pages that show it.
#include <cstdint>

// What UpdateViews reaches: `viewMask` is a set of ViewBit, `what` a set of RefreshWork.
void RefreshViews(int32_t viewMask, int32_t what);
// Repaints the window of the active view kind.
void RefreshActiveView();
// The client size of the window of the active view kind; nothing written for a kind
// without a window.
void GetActiveViewSize(int32_t* width, int32_t* height);

// The maquette builder that the refresh runs; tests replace it.
extern void (*g_maquetteBuilder)();
