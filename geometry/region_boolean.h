#pragma once
// Intersection, subtraction, union and exclusion of two planar regions, for the slab
// boolean tool. Each region's boundary is split where it crosses the other's, every edge is
// classified against the other region, and the kept edges are traced into closed loops
// that are grouped into new regions (largest loop first, the loops inside it as holes).
// The inputs are not changed; the regions appended to out are new, with empty edge lists,
// and belong to the caller. Nothing is appended when no edge qualifies, nor when the work
// seam (base/work.h) says stop (about one unit per pair of points or edges compared). Contours may run
// either way round. Points and edges within the tolerance of the operands' size
// (boolean_tolerance.h) of the other region's outline are taken to lie on it.
#include <cstdint>

#include "geometry/point_node.h"
#include "geometry/region.h"
#include "base/list.h"

// A directed boundary edge of a region copy: the outline runs counter-clockwise and the
// holes clockwise, so that the region lies on the left.
struct RegionEdge {
    PointNode* start;  // contour points of the copy, not owned
    PointNode* end;
    int32_t status;    // FaceStatus against the other region
};

void RegionIntersect(const RegionRecord* a, const RegionRecord* b, List* out);
void RegionSubtract(const RegionRecord* a, const RegionRecord* b, List* out);
void RegionUnite(const RegionRecord* a, const RegionRecord* b, List* out);
void RegionExclude(const RegionRecord* a, const RegionRecord* b, List* out);
