#pragma once
// The element id table: slot k of the document's table holds the element whose id is k.
#include <cstdint>

struct ElementHeader;

// Gives the element the lowest free id and puts it in that slot (appending a slot
// when none is free). 1 when it has one; 0 when memory ran out, the element left without.
int32_t AssignId(void* element);
// Frees the element's slot when it holds the element; an id outside the table does nothing.
void ReleaseId(void* element);
// The element holding id, or null for a free or unknown id.
ElementHeader* ElementFromId(int32_t id);
// Frees the lookup aid of the table (the table itself belongs to the document).
struct ElementIdIndex;
void ElementIdIndexDestroy(ElementIdIndex** index);
