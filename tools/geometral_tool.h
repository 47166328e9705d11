#pragma once
// The make-current step of the project browser (tool and transaction type 4): another
// floor, elevation or camera becomes current, undoably; while connected, the choice goes
// to the collaboration server and comes back as the script call that records it.
#include <cstdint>

struct Transaction;

// On a release: reads "user kind newId previousId" from g_toolText. Text that is not
// exactly four integers, a kind other than 4, 64 and 128, a user index outside the
// document's users (while connected; 0 otherwise) or an id that names no linked record of
// the kind is refused with message 64 and records nothing.
void ToolGeometral();
// Objects: one-int blocks user index and kind; values: one-int blocks new and previous id.
void GeometralHandler(Transaction* t);

// The floor (128), elevation (64) or camera (4) with that element id, linked in the
// document; null for anything else.
void* GeometralRecord(int32_t kind, int32_t id);
// Reads exactly four decimal integers separated by blanks; 0 for any other text.
int32_t GeometralParse(const char* text, int32_t values[4]);
