#pragma once
// A planar area with holes: slab outlines, the zones slabs define, the input of the region
// booleans and of the extruded and lofted solids. Works in the x-y plane.
#include <cstdint>

#include "geometry/path.h"
#include "geometry/vector.h"
#include "base/list.h"

// A directed boundary edge of the region booleans; defined with them.
struct RegionEdge;

struct RegionRecord {
    List* contours;  // owned closed PathRecords: the outer boundary first, then the holes
    List* edges;     // owned RegionEdges, filled only by the region booleans
};

// Both lists empty; null when memory runs out.
RegionRecord* RegionCreate();
// Destroys both lists with their contents and nulls the pointer.
void RegionDestroy(RegionRecord** region);
// Copies of the contours in order; the edge list stays empty.
RegionRecord* RegionCopy(const RegionRecord* region);
// Signed area of the outline minus the signed areas of the holes.
double RegionArea(const RegionRecord* region);
double RegionPerimeter(const RegionRecord* region);
int32_t RegionPointCount(const RegionRecord* region);
// 1 inside, 2 outside or in a hole, 3 on the outline or a hole's boundary.
int32_t RegionPointClass(const RegionRecord* region, const Vec4* point);
int32_t RegionOverlapsPath(const RegionRecord* region, const PathRecord* path);
// RegionOverlapsPath of a with the outline of b; 0 when b has no contours.
int32_t RegionOverlapsRegion(const RegionRecord* a, const RegionRecord* b);
// Every contour of 3 or more points smoothed into a closed ring, the others copied. Null
// when memory runs out or the work seam (base/work.h) says stop.
RegionRecord* RegionSmooth(const RegionRecord* region, int32_t n);
// Counter-clockwise sections interpolated through a stack of corresponding contours. Null
// as RegionSmooth.
RegionRecord* RegionInterpolateContours(const RegionRecord* region, int32_t n);
