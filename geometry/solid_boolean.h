#pragma once
// Booleans of closed triangle-mesh solids: each solid's triangles are split along the
// other's surface, every piece is classified against the other solid (inside, outside,
// or on its surface facing the same or the opposite way), and the result is assembled
// from the pieces the operation keeps. Points within the tolerance of the operands' size
// (boolean_tolerance.h) of the other solid's surface are taken to lie on it. The operands
// are never changed; the caller owns the new solid, or null when memory ran out or the
// work seam (base/work.h) said stop (about two units per face or pair of faces looked at).
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "geometry/solid.h"

struct WorkMeter;

// Faces of a inside b or on its surface facing the same way, with the faces of b inside
// a. Shape code 16, origin flags of a.
SolidRecord* SolidIntersect(const SolidRecord* a, const SolidRecord* b);
// Faces of a outside b or on its surface facing the other way, with the faces of b
// inside a turned over. Shape code 8, origin flags of a.
SolidRecord* SolidSubtract(const SolidRecord* a, const SolidRecord* b);
// Faces of a outside b or on its surface facing the same way, with the faces of b
// outside a. Shape code 4, origin flags of a.
SolidRecord* SolidUnite(const SolidRecord* a, const SolidRecord* b);
// a less the union of the cuts, which may overlap one another and stick out of a: cuts
// whose boxes overlap or touch are united first, then a's faces are split in one pass by
// every cut that reaches them, so that many cuts cost about their number (times its
// logarithm), not one subtraction each from a solid that grows with every cut. Null and
// empty cuts are passed over. As SolidSubtract otherwise.
SolidRecord* SolidSubtractAll(const SolidRecord* a, const SolidRecord* const* cuts, size_t count);

// FaceStatus of the face's centroid against the closed solid other: same or opposite
// when the face lies on a face of other, else inside or outside by a ray from the
// centroid. A ray that grazes a face or meets an edge is cast again in another
// direction, so that the answer is never unclassified (unless memory runs out).
int32_t FaceRayClassify(const FaceRecord* face, const SolidRecord* other);

// Splits the faces of an indexed triangle mesh (three vertex indexes per face, vertices
// numbered below vertexCount) into the regions reachable from one another across edges
// that are not cut. Edges are keyed by BooleanEdgeKey; cutEdges may be null. Writes the
// region of every face and returns the number of regions. The walk keeps its own work
// list, so that a mesh of millions of faces needs no deep call stack, and crosses each edge
// once through an index of the edges' faces. Charges the meter as it goes (none: never
// stops); out of memory or told to stop, no regions (0).
uint32_t BooleanFloodRegions(const std::vector<int32_t>& triangles, int32_t vertexCount,
                             const std::unordered_set<uint64_t>* cutEdges, std::vector<int32_t>* region,
                             WorkMeter* meter = nullptr);
inline uint64_t BooleanEdgeKey(int32_t u, int32_t v)
{
    uint32_t lo = static_cast<uint32_t>(u < v ? u : v), hi = static_cast<uint32_t>(u < v ? v : u);
    return (static_cast<uint64_t>(lo) << 32) | hi;
}
