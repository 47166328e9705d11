#pragma once
// The geometric steps the transform tools share: moving, turning and mirroring an
// element by a matrix, the sliding of an opening along its wall, and the re-linking of
// copies made by the copy tools.
#include <cstdint>

#include "base/list.h"
#include "geometry/vector.h"

struct OpeningRecord;
struct Transaction;

// Transforms the element's points by m (row vectors, Vec4Transform) through its kind's
// transform and re-derives what depends on them: wall and beam junctions, a camera's
// view, a dimension's line. Kinds without points of their own (floors, openings,
// anchors, dependencies, legends, spaces) are left alone.
void ElementTransformPoints(void* element, const Matrix4* m);
// The drag step of a kind: floors move by d.z only, every other kind in the ground plane.
Vec4 ElementDragStep(const void* element, const Vec4* d);
// Both offsets + s, as a recorded slide is replayed.
void OpeningShiftBy(OpeningRecord* opening, double s);
// Moves the element by d (already a drag step) through its kind's translate: a floor's
// level by d.z, an opening along its wall; the other kinds' points as
// ElementTransformPoints. Returns the opening's shift actually made, 0 for other kinds.
double ElementTranslate(void* element, const Vec4* d);
struct FloorRecord;
// After a change of its level: the floor takes its place in level order again, the floor
// solids are rebuilt and the browser lists the floors anew.
void FloorReorder(FloorRecord* floor);
// Copies of the copy tools entering (link 1) or leaving (0) the model through their
// kind's relink (joined at their ends, the current camera, elevation and floor never
// left on a copy that has left, the browser re-listed) or else its link and unlink.
void CopiesRelink(const List* copies, int32_t link);
