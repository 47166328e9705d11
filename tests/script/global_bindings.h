#pragma once
// What the user's interpreter binds globally: each name with the very cell it holds, so that
// a check can tell whether a text from outside left anything of its own behind.
#include <utility>
#include <vector>

#include "script/script_cell.h"
#include "script/script_state.h"

inline std::vector<std::pair<ScriptCell*, ScriptCell*>> GlobalBindings()
{
    ScriptState* previous = ScriptStateSelect(ScriptStateDefault());
    std::vector<std::pair<ScriptCell*, ScriptCell*>> bindings;
    ScriptCell* frame = g_scriptGlobalEnv->pair.car;
    for (ScriptCell *vars = frame->pair.car, *vals = frame->pair.cdr; vars->type == SCRIPT_PAIR;
         vars = vars->pair.cdr, vals = vals->pair.cdr)
        bindings.emplace_back(vars->pair.car, vals->pair.car);
    ScriptStateSelect(previous);
    return bindings;
}
