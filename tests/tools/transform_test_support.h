#pragma once
// Pointer events straight into one tool, with the fields the dispatcher would fill, and
// slabs made the way the slab tool leaves them: what the transform tool tests share.
#include <cmath>

#include "geometry/path.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/slab.h"

// phase 0 sets the gesture start, phase 1 the drag vector, as ToolDispatcher does.
inline void ToolEvent(void (*tool)(), int32_t phase, double x, double y, ElementHeader* under = nullptr)
{
    DocumentState* d = g_document;
    d->toolPhase = phase;
    d->currentPoint = Vec4Make(x, y, 0);
    d->pointed = under;
    if (phase == 0) d->gestureStart = d->currentPoint;
    if (phase == 1) {
        Vec4Subtract(&d->dragVector, &d->currentPoint, &d->gestureStart);
        d->dragVector.w = 1.0;
    }
    tool();
}

inline void ToolGesture(void (*tool)(), double ax, double ay, double bx, double by, ElementHeader* under = nullptr)
{
    ToolEvent(tool, 0, ax, ay, under);
    ToolEvent(tool, 1, bx, by, under);
    ToolEvent(tool, 2, bx, by, under);
}

// A linked slab of the current floor over the given outline (counter-clockwise).
inline SlabRecord* AddSlabOutline(const Vec4* points, uint32_t count)
{
    SlabRecord* s = SlabCopy(g_document->slabTemplate);
    RegionDestroy(&s->contours);
    s->contours = RegionCreate();
    ListAppend(s->contours->contours, PathCreateClosed(points, count));
    s->floor = g_document->currentFloor;
    SlabLink(s);
    return s;
}

inline SlabRecord* AddSlabRect(double x0, double y0, double x1, double y1)
{
    const Vec4 p[4] = {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
    return AddSlabOutline(p, 4);
}
