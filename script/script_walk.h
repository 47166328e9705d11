#pragma once
// How a primitive walks what it was handed or what already exists: every loop over a list
// operand, a solid's vertices and faces, a curve's points, charges its work to the open
// account as it goes (script_account.h), so that one call can neither run for ever nor
// outrun Escape, and a list that comes back on itself is never walked round and round.
//
// A walk that is told to stop has written its note (the account's, Escape's, the circular
// list's); the primitive leaves its work undone and yields the empty list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/work_prices.h"
#include "script/script_account.h"
#include "script/script_cell.h"

struct SolidRecord;

// "[Note 1030] A circular list: the walk stopped where the list comes back on itself!"
constexpr int32_t SCRIPT_CIRCULAR_LIST_NOTE = 1204;

// The distinct pairs of `list` before its end (a list that does not end in the empty list
// ends at its first non-pair), each charged one unit; a list that comes back on itself is
// taken once round, after the circular-list note, and *cyclic (when given) says so. False
// when the work must stop.
bool ScriptWalkDistinctPairs(ScriptCell* list, size_t* pairs, bool* cyclic = nullptr);

// The pairs of `list` before its end, as ScriptWalkDistinctPairs. False, after the
// circular-list note, when the list comes back on itself, and false when the work must
// stop.
bool ScriptWalkPairs(ScriptCell* list, size_t* pairs);

// Calls `visit(element)` for each element of `list`, in order, after ScriptWalkPairs. The
// visit returns false to end the walk early (it has written its own note). False when the
// walk did not reach the end.
template <class Visit>
bool ScriptWalkList(ScriptCell* list, Visit&& visit)
{
    size_t pairs = 0;
    if (!ScriptWalkPairs(list, &pairs)) return false;
    for (; pairs > 0; --pairs, list = list->pair.cdr)
        if (!visit(list->pair.car)) return false;
    return true;
}

// The elements of `list`, in order, appended to *items; false when the walk stopped.
bool ScriptWalkElements(ScriptCell* list, std::vector<ScriptCell*>* items);

// Charges a pass over the vertices and faces of an existing solid; false: stop now.
bool ScriptVisitSolid(const SolidRecord* solid);
// Charges a pass over `items` points, edges or other parts of one element; false: stop now.
inline bool ScriptVisitItems(uint64_t items) { return ScriptWork(1 + SCRIPT_WORK_PER_VISITED_ITEM * items); }
