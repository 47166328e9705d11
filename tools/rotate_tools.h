#pragma once
// The tools that turn, stretch and mirror: rotation of the selection about the press
// point (50), expansion of one end, edge, vertex or relation (51) and mirror copies of
// the selection (52), with the handlers of their transactions.
#include <cstdint>

#include "geometry/vector.h"

struct Transaction;

void ToolRotate();
void ToolExpand();
void ToolSymmetry();
void RotateHandler(Transaction* t);
void ExpandHandler(Transaction* t);
void SymmetryHandler(Transaction* t);
// Drops what a gesture without its release left behind.
void RotateToolsReset();

// The second value of an expansion: what the handler needs to repeat the gesture
// exactly, beyond the handle index of the first value.
struct ExpansionValue {
    Vec4 delta;            // current handle point minus the handle point at the press
    double lengthChange;   // a wall dragged at its start: how far its openings slid
    double offsets[2][2];  // an opening's start and end offsets before [0] and after [1]
    int32_t reversed;      // a slab whose outline was turned round at the release
};
