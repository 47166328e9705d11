#pragma once
// Dense polylines through sparse points, and curved grids spanned between guide curves.
// Every operation returns new paths and leaves its input alone. A resolution below 1 is
// taken as 1.
#include <cstdint>

#include "geometry/path.h"
#include "geometry/vector.h"
#include "base/list.h"

// With p2: 2n + 1 samples of the quadratic that starts at p0, passes through p1 at its
// midpoint and ends at p2. Without p2: n + 1 samples of the straight p0 -> p1.
PathRecord* PathCurveThrough(const Vec4* p0, const Vec4* p1, const Vec4* p2, int32_t n);
// Open curve through the path's points: straight for 2, quadratic for 3, Catmull-Rom
// with doubled ends for more; empty for fewer than 2. Null when memory runs out or the
// work seam (base/work.h) says stop, a few units per sample.
PathRecord* PathSmooth(const PathRecord* path, int32_t n);
// Closed Catmull-Rom ring through the points (empty below 3). The result is still marked
// open; the caller marks it closed. Null as PathSmooth.
PathRecord* PathSmoothClosed(const PathRecord* path, int32_t n);
// A grid is a list of transversal paths spanned between the guides (p0 p1 p2), (p3 p4 p5)
// and, when p6 is given, (p6 p7 p8); a null third point makes its guide straight. The
// owner destroys the list with ListDestroy.
List* PathGridCreate(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4, const Vec4* p5,
                     const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv);
// One path per strip of the grid: the cell centres moved off by thickness along the cell
// normals (a thickness below EPSILON counts as 1).
List* PathGridOffset(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4,
                     const Vec4* p5, const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv,
                     double thickness);
// The grid of the surface moved off by thickness (below EPSILON counts as 1) along its
// normal, on the side of the cell normals of PathGridOffset.
List* PathGridShell(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4,
                    const Vec4* p5, const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv,
                    double thickness);
