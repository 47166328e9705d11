#pragma once
// The geometric steps the transform tools share: moving, turning and mirroring an
// element by a matrix, the sliding of an opening along its wall, and the re-linking of
// copies made by the copy tools.
#include <cstdint>

#include "base/list.h"
#include "geometry/vector.h"

struct OpeningRecord;
struct PathRecord;
struct Transaction;

// Transforms every point of the path in place.
void PathTransformPoints(PathRecord* path, const Matrix4* m);
// Transforms the element's points by m (row vectors, Vec4Transform) and re-derives what
// depends on them: wall and beam junctions, a camera's view, a dimension's line. Floors,
// openings, anchors, dependencies, legends and spaces are left alone.
void ElementTransformPoints(void* element, const Matrix4* m);
// The drag step of a kind: floors move by d.z only, every other kind in the ground plane.
Vec4 ElementDragStep(const void* element, const Vec4* d);
// The signed length of d along the opening's wall axis, and the shift of the opening by
// s clamped so that both offsets stay within the wall: the shift actually made.
double OpeningAxisShift(const OpeningRecord* opening, const Vec4* d);
double OpeningSlide(OpeningRecord* opening, double s);
// Both offsets + s, as a recorded slide is replayed.
void OpeningShiftBy(OpeningRecord* opening, double s);
// Moves the element by d (already a drag step): points as ElementTransformPoints, a
// floor's level by d.z (re-sorted in the floor list), an opening along its wall. Returns
// the opening's shift actually made, 0 for other kinds.
double ElementTranslate(void* element, const Vec4* d);
struct FloorRecord;
// After a change of its level: the floor takes its place in level order again, the floor
// solids are rebuilt and the browser lists the floors anew.
void FloorReorder(FloorRecord* floor);
// Copies of the copy tools entering (link 1) or leaving (0) the model: linked through
// the kind's own steps, joined at their ends, with the current camera, elevation and
// floor never left on a copy that has left.
void CopiesRelink(const List* copies, int32_t link);
