#pragma once
// The arithmetic of the one-page printout: the print area where the active view's window
// lands, scaled to fit and centred, and the view transform scaled for drawing into it.
#include <cstdint>

struct Matrix4;
struct ViewTransform;

// The print area of the current page in device pixels; the sheet drawers clip to it.
struct PrintRect {
    double x = 0, y = 0, width = 0, height = 0;
};
extern PrintRect g_printRect;

struct PrintArea {
    double scale = 0;
    PrintRect rect;
    // Truncated toward zero, never rounded: the clip, the device origin and the frame.
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// Fits a view of vw x vh on a page of w x h. 0 (and nothing drawn) for an empty view or page.
int32_t PrintoutArea(double w, double h, double vw, double vh, PrintArea* area);

// Scales the transform so that every point lands at s times its view coordinates. The
// caller keeps a copy and puts it back afterwards, so printing leaves the view exactly
// as it was, not merely up to rounding.
void PrintoutScaleView(ViewTransform* transform, double s);

// The transform of the active view kind (1 plan, 2 facade, the sheet layout); null for any other.
ViewTransform* PrintoutActiveTransform();
