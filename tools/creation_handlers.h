#pragma once
// Undo handlers of the element creations: the new record is the first object of the
// transaction; apply links it into the model, undo unlinks it and keeps it in the
// transaction. The floor creation also records the floor that was current before.
// Their messages and refreshes are their rows in commit.cpp.
struct Transaction;

void BeamHandler(Transaction* t);     // TOOL_BEAM
void PostHandler(Transaction* t);     // TOOL_POST
void FloorHandler(Transaction* t);    // TOOL_FLOOR
void OpeningHandler(Transaction* t);  // TOOL_OPENING
void WallHandler(Transaction* t);     // TOOL_WALL
