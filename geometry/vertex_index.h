#pragma once
// A solid's vertices by position, so that adding a vertex finds the one SolidAddVertex would
// find (the first of the list within EPSILON on x, y and z) without walking the whole list:
// filling a solid corner by corner through it takes time in proportion to the corners, not
// to their square.
#include <cstdint>

#include "geometry/solid.h"
#include "geometry/vector.h"

struct VertexIndex;

// An index of the solid's vertices as they stand; null when memory runs out or the work
// seam (base/work.h) says stop (a unit per vertex entered or compared, some eight per
// vertex added). Every vertex
// added to the solid while the index lives must go through VertexIndexAdd, and no vertex may
// be moved or removed meanwhile. expected, when
// known, is how many vertices will be added, to size the index once.
VertexIndex* VertexIndexCreate(SolidRecord* solid, uint32_t expected);
// Frees the index (not the solid) and nulls the pointer.
void VertexIndexDestroy(VertexIndex** index);
// The solid the index was made for.
SolidRecord* VertexIndexSolid(const VertexIndex* index);
// SolidAddVertex through the index: the same vertex found or appended, its mark set; null
// when memory runs out or the work seam says stop (the solid then unchanged).
PointNode* VertexIndexAdd(VertexIndex* index, const Vec4* point, int32_t mark);
// Charges the work not yet charged; 1 once the work seam has said stop to this index: every
// later add fails, and whatever the solid was being filled with is to be thrown away; else 0.
int32_t VertexIndexStopped(VertexIndex* index);
