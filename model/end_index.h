#pragma once
// A spatial index of the end points of the walls (or beams) of one floor, so that
// joining an element finds the elements ending at the same point without walking the
// whole list. The list stays the truth: the index follows its appends, and rebuilds
// itself when the list was changed in another way.
#include <cstdint>

#include "geometry/vector.h"
#include "base/list.h"

struct EndIndex;
struct WorkMeter;

// Reads the two end points of an element of the indexed list.
typedef void (*EndIndexEndsFn)(const void* element, Vec4* start, Vec4* end);

EndIndex* EndIndexCreate(EndIndexEndsFn ends);
void EndIndexDestroy(EndIndex** index);
// The first element of the list, in list order, other than skip and not of zero length,
// with an end that
// coincides with point (Vec4Compare); *atStart tells which of its ends (the start is
// tried first). Null when none. Charges the meter (if any) a unit for each end looked at.
void* EndIndexFind(EndIndex* index, const List* list, const Vec4* point, const void* skip, int32_t* atStart,
                   WorkMeter* meter = nullptr);
// Removes element from the list (searching from the tail) and from the index.
void EndIndexRemove(EndIndex* index, List* list, const void* element);
// Makes room for count elements in all, so that filing them one by one never rehashes; a
// hint only: nothing changes when memory is short.
void EndIndexReserve(EndIndex* index, uint32_t count);
// Starts fetching the cells that an element with these ends will be filed in, so that the
// filing, some work later, finds them in the cache: reading a large project files its
// walls one after another, and the cells of a large floor are spread over megabytes.
// Changes nothing.
void EndIndexPrefetch(const EndIndex* index, const Vec4* start, const Vec4* end);
// Tells the index that an element of the list has new end points.
void EndIndexMoved(EndIndex* index, const List* list, const void* element);
