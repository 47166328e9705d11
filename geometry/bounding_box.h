#pragma once
// Axis-aligned boxes of solids, faces, octree cells and placed spaces.
#include "geometry/point_node.h"
#include "geometry/vector.h"
#include "base/list.h"

struct BoundingBox {
    Vec4 min;
    Vec4 max;
    int32_t mark;  // free for the renderer; no box operation touches it
};

void BoundingBoxFromPoints(BoundingBox* box, const List* points);
void BoundingBoxExtend(BoundingBox* box, const Vec4* point);
int32_t BoundingBoxContains(const BoundingBox* outer, const BoundingBox* inner);
int32_t BoundingBoxContainsLoosely(const BoundingBox* outer, const BoundingBox* inner);
int32_t BoundingBoxOverlap(const BoundingBox* a, const BoundingBox* b);
int32_t BoundingBoxOverlapsStrictly(const BoundingBox* a, const BoundingBox* b);
// 1..6 for the -x, +x, -y, +y, -z, +z face of a that b lies against; 0 otherwise.
int32_t BoundingBoxTouchingFace(const BoundingBox* a, const BoundingBox* b);
