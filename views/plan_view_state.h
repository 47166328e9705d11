#pragma once
// What the plan view's scene pass leaves for its paint handler, its drawers and the
// overlays: the matrices and viewport it drew with, where the model origin fell, and the
// pixel size of a grid step and of a model unit. Overwritten by every paint.
#include <cstdint>

extern double g_planModelview[16];
extern double g_planProjection[16];
extern int32_t g_planViewport[4];
extern double g_planOriginWindow[3];
extern double g_planPixelsPerStep[2];
// Model units per pixel along x and y: what keeps pictograms at one size on the screen.
extern double g_planUnitsPerPixel[2];
// The last pointer position in OpenGL window coordinates (y up from the bottom row).
extern int32_t g_planPointer[2];

// The background of the views (white at start) and the colour of selected elements.
extern float g_clearColour[3];
extern float g_selectionColour[3];
