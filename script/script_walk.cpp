#include "script/script_walk.h"

#include "geometry/solid.h"
#include "script/script_runner.h"

bool ScriptWalkPairs(ScriptCell* list, size_t* pairs)
{
    bool cyclic = false;
    const size_t length = ScriptListPairs(list, &cyclic);
    *pairs = 0;
    if (cyclic) {
        ReportInterpreterMessage(SCRIPT_CIRCULAR_LIST_NOTE, nullptr);
        return false;
    }
    if (!ScriptWork(length)) return false;
    *pairs = length;
    return true;
}

bool ScriptVisitSolid(const SolidRecord* solid)
{
    const uint64_t items = solid ? (solid->vertices ? solid->vertices->count : 0) + (solid->faces ? solid->faces->count : 0) : 0;
    return ScriptVisitItems(items);
}
