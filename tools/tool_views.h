#pragma once
// What the tools need of the views that dispatch to them: window and model coordinates of
// the active view, its size, its modelview for pan and zoom, and the feedback drawn on
// it. The views install their own functions; the defaults work through the current
// OpenGL context, and tests install fakes so that the tools run headless.
#include <cstdint>

#include "geometry/vector.h"

struct ToolViewServices {
    // The model point under window pixel (x, y), y from the bottom, at window depth 0.
    void (*Unproject)(Vec4* out, double x, double y);
    // The window coordinates of a model point.
    void (*Project)(double* x, double* y, const Vec4* point);
    // Client size in pixels of the view of that kind (a view bit); the default answers the
    // current context's viewport whatever the kind.
    void (*ViewSize)(int32_t viewKind, int32_t* width, int32_t* height);
    // Multiply the active view's current modelview, as glTranslate and glScale do.
    void (*Translate)(double x, double y, double z);
    void (*Scale)(double x, double y, double z);
    // The active view's scale into the status bar.
    void (*ShowZoomScale)();
    // Drawn again with the same corners, the band is erased.
    void (*DrawRubberBand)(const Vec4* from, const Vec4* to);
    // Re-lists the browser branches of the kinds in the mask, cleared first on rebuild 1.
    void (*RefreshBrowserBranches)(uint32_t kindMask, int32_t rebuild);
};

extern ToolViewServices g_toolViews;
// Puts the OpenGL defaults back.
void ToolViewsReset();

// Index into DocumentState::transforms of a view kind's transform, -1 for a kind without one.
int32_t ToolViewTransformIndex(int32_t viewKind);
