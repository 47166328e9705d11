#pragma once
// What one imported file made enters the document as one transaction, so that the import
// is undone in one step and marks the document modified. The readers of model/io make the
// records without linking them; the exchange commands hand them over here.
#include <cstdint>

#include "tools/journal.h"

// Takes every item of elements (unlinked element records) and solids (SolidRecords) over,
// emptying both lists (either may be null), and records and applies them as one
// transaction. Returns 1 when one was recorded, 0 when there was nothing to record or
// memory ran out; what was not recorded is destroyed.
int32_t ImportCommit(List* elements, List* solids);
// Links the elements and appends the solids to the document's solid list, or takes them
// out again.
void ImportHandler(Transaction* t);
// While undone the transaction owns the records it holds.
void ImportRelease(Transaction* t);
