#pragma once
// What a deletion may take out of the model. The deletion tool and the script's deletion
// primitive both pass their list through DeletionPrepare before they record it, so that
// the records the document cannot do without are refused whichever road the deletion
// takes, and the recorded list can be unlinked and relinked safely.
#include <cstdint>

#include "base/list.h"

// Makes `objects` (not owning, compared by identity) a list that a deletion may record:
// - a record named twice stays once; a record that is not linked in the model (already
//   deleted, or held by an undone creation) is taken out;
// - the protected records are taken out in this order, each unselected and announced:
//   the current task (140), floor (141), elevation (142) and camera (143), the first lamp
//   (144), the root task (145), the first space (146) and the first skill (147); while
//   connected also every user's floor (141), elevation (142) and camera (143);
// - a record whose wall, raster or floor is listed too is taken out: it leaves with its
//   container, and unlinking it on its own as well would link it twice on undo;
// - the dependencies of every listed task are appended, so that no dependency is left
//   pointing at a deleted task.
// Returns the number of protected records refused.
int32_t DeletionPrepare(List* objects, int32_t connected);

struct PathRecord;

// The point path a vertex deletion works on: a curve's path or a slab's first contour;
// null for other kinds.
PathRecord* DeletionVertexPath(const void* element);
// 1 when one vertex of the element may go: a curve keeps at least two points, a slab of a
// single contour at least three.
int32_t DeletionVertexAllowed(const void* element);
