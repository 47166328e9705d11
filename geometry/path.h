#pragma once
// The polyline and polygon of the system: slab outlines and holes, curve points, corners
// of rasters and sheet views, profiles of the primitives, pointer paths of the tools.
// Areas, centroids and the inside test work in the x-y plane; lengths are 3D.
#include <cstdint>

#include "geometry/point_node.h"
#include "geometry/segment.h"
#include "geometry/vector.h"
#include "base/list.h"

struct PathRecord {
    List* points;  // owned PointNodes; only their positions are used here
    int32_t open;  // 1 open polyline, 0 closed polygon (no repeated first point)
};

// Empty, open; null when memory runs out.
PathRecord* PathCreate();
// Destroys the points and the record and nulls the pointer.
void PathDestroy(PathRecord** path);
// New points at the same positions, same open flag; null when memory runs out.
PathRecord* PathCopy(const PathRecord* path);
// Shoelace area over the closed polygon, positive counter-clockwise.
double PathSignedArea(const PathRecord* path);
double PathLength(const PathRecord* path);
// Midpoint along an open path; area centroid of a closed one (out left alone when the
// area is zero).
void PathCentre(Vec4* out, const PathRecord* path);
// 1 inside, 2 outside, 3 on a vertex or an edge; the path is taken as closed.
int32_t PathPointClass(const PathRecord* path, const Vec4* point);
int32_t PathIntersectsSegment(const PathRecord* path, const SegmentRecord* segment);
// 2 when a is closed and a point of b is strictly inside a, else 1 when an edge of b meets
// a, else 0.
int32_t PathOverlap(const PathRecord* a, const PathRecord* b);
// 1 when two edges of the path cross, else 0; -1 when the work seam (base/work.h) said
// stop before the answer (about one unit per pair of edges), which callers take as a
// crossing: a path they could not check is refused.
int32_t PathSelfIntersects(const PathRecord* path);
// The pairs of edges PathSelfIntersects compares on a path of `points` points.
inline uint64_t PathEdgePairs(uint64_t points) { return points * (points - 1) / 2; }
// A closed path on copies of the positions; null when memory runs out.
PathRecord* PathCreateClosed(const Vec4* points, uint32_t count);
