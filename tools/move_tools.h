#pragma once
// The tools that change where things are: the site origin (40), the displacement of the
// selection (41) and its duplication (42), with the handlers of their transactions.
#include <cstdint>

#include "geometry/vector.h"

struct Transaction;

void ToolOrigin();
void ToolDisplace();
void ToolDuplicate();
void DisplaceHandler(Transaction* t);
void DuplicateHandler(Transaction* t);
// Drops what a gesture without its release left behind.
void MoveToolsReset();

// Message shown when a tool whose change the collaboration server cannot carry is used
// while connected: the change would stay on this machine only.
constexpr int32_t MOVE_REFUSED_CONNECTED = 33;

// The value of a displacement: the drag vector, then the shift each opening of the
// objects list actually made along its wall, in list order (an opening stops at its
// wall's ends, so the vector alone cannot replay it).
struct DisplacementValue {
    Vec4 vector;
    uint32_t openings;
    double shift[1];
};
