#pragma once
// A slab's contours cleaned before they are extruded (repeated points and straight runs
// dropped, each turned the way asked), and the ear clipping that cuts a loft's caps.
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/work.h"
#include "geometry/path.h"
#include "geometry/vector.h"

// A cap's triangle, counter-clockwise, on indexes into the points it was cut from.
struct SlabTriangle {
    uint32_t a, b, c;
};

// z of (b - a) x (c - a): twice the signed plan area of the triangle.
inline double SlabContoursTurn(const Vec4& a, const Vec4& b, const Vec4& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline bool SlabContoursSamePlan(const Vec4& a, const Vec4& b)
{
    return std::fabs(a.x - b.x) < EPSILON && std::fabs(a.y - b.y) < EPSILON;
}

// Drops every point at the plan position of the one before it, the first point's repeat at
// the end included.
void SlabContoursDropRepeats(std::vector<Vec4>* pts);

// The contour's plan points without repeated points (the closing repeat of imported
// polygons included) and without the inner points of straight runs, counter-clockwise
// when ccw and clockwise otherwise. Neither adds to the shape, and both make every ear at
// them degenerate.
std::vector<Vec4> SlabContoursClean(const PathRecord* path, bool ccw);

// Ear clipping of the polygon that map runs over counter-clockwise (indexes into pts); the
// triangles come out counter-clockwise. False when it runs out of attempts, or when meter
// says stop.
bool SlabContoursEarClip(const std::vector<Vec4>& pts, const std::vector<uint32_t>& map, std::vector<SlabTriangle>* out,
                         WorkMeter* meter);

// The ear test of the cap triangulation: 1 when the mapped points i0 i1 i2 of the first
// count entries of map turn left in plan and no other of those points lies in their
// triangle or on its boundary (points coinciding with a corner do not count).
int32_t PolygonIsEar(const Vec4* points, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t count, const uint32_t* map);
