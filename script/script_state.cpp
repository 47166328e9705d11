#include "script/script_state.h"

#include "script/script_cell.h"

namespace {

// Lives as long as the process; its pool is given back at exit, so that leak checkers
// see only real leaks.
ScriptState s_processState;

}  // namespace

ScriptState* g_scriptState = &s_processState;

ScriptState::~ScriptState() { ScriptPoolRelease(*this); }

ScriptState* ScriptStateCreate()
{
    ScriptState* state = new ScriptState;
    ScriptState* previous = ScriptStateSelect(state);
    ScriptInitKeywords();
    ScriptStateSelect(previous);
    return state;
}

void ScriptStateDestroy(ScriptState* state)
{
    if (!state || state == &s_processState) return;
    if (g_scriptState == state) g_scriptState = &s_processState;
    delete state;
}

ScriptState* ScriptStateSelect(ScriptState* state)
{
    ScriptState* previous = g_scriptState;
    if (state) g_scriptState = state;
    return previous;
}

ScriptState* ScriptStateDefault() { return &s_processState; }

ScriptState* ScriptStateHome()
{
    ScriptState* state = g_scriptState;
    while (state->home) state = state->home;
    return state;
}
