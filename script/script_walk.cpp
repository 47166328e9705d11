/*
 * Measures a list before its elements are visited: the pair count is charged to the open account
 * first, and the walks then go by that count instead of looking for the list's end.
 */
#include "script/script_walk.h"

#include "script/script_runner.h"

bool ScriptWalkDistinctPairs(ScriptCell* list, size_t* pairs, bool* cyclic)
{
    bool circular = false;
    const size_t length = ScriptListPairs(list, &circular);
    if (cyclic) *cyclic = circular;
    if (circular) ReportInterpreterMessage(SCRIPT_CIRCULAR_LIST_NOTE, nullptr);
    *pairs = 0;
    if (!ScriptWork(length)) return false;
    *pairs = length;
    return true;
}

bool ScriptWalkPairs(ScriptCell* list, size_t* pairs)
{
    bool cyclic = false;
    // A circular list passes the first test once its single round is charged, so the flag must be
    // tested too.
    if (ScriptWalkDistinctPairs(list, pairs, &cyclic) && !cyclic) return true;
    *pairs = 0;
    return false;
}

bool ScriptWalkElements(ScriptCell* list, std::vector<ScriptCell*>* items)
{
    return ScriptWalkList(list, [items](ScriptCell* item) {
        items->push_back(item);
        return true;
    });
}

bool ScriptVisitSolid(const SolidRecord* solid) { return ScriptVisitItems(ScriptSolidItems(solid)); }
