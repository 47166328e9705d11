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
