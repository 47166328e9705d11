/*
 * Gives the shared view values their state before the first paint: identity matrices, an empty
 * viewport, and one unit per pixel rather than zero.
 */
#include "views/plan_view_state.h"

double g_planModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
double g_planProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int32_t g_planViewport[4] = {0, 0, 0, 0};
double g_planOriginWindow[3] = {0, 0, 0};
double g_planPixelsPerStep[2] = {0, 0};
double g_planUnitsPerPixel[2] = {1, 1};
int32_t g_planPointer[2] = {0, 0};

float g_clearColour[3] = {1.0f, 1.0f, 1.0f};
float g_selectionColour[3] = {0.0f, 0.8f, 0.8f};
