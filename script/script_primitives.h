#pragma once
// The built-in procedures of the language and the ways they reach the document and
// the interface.
#include <cstddef>
#include <cstdint>

#include "base/list.h"
#include "base/services.h"
#include "script/script_cell.h"
#include "script/script_ports.h"



// Binds every primitive in env.
void RegisterPrimitives(ScriptCell* env);
// Binds one primitive under a name (interned) in env.
void ScriptDefinePrimitive(ScriptCell* env, const wchar_t* name, ScriptPrimitiveFn function);
// A primitive's name and function, for the tables each family registers.
struct ScriptPrimitiveEntry {
    const wchar_t* name;
    ScriptPrimitiveFn function;
};
template <size_t N>
void ScriptDefinePrimitives(ScriptCell* env, const ScriptPrimitiveEntry (&entries)[N])
{
    for (const ScriptPrimitiveEntry& e : entries) ScriptDefinePrimitive(env, e.name, e.function);
}
// The families of primitives beside the core ones, each in its own file.
void RegisterModelPrimitives(ScriptCell* env);
struct SolidRecord;

void RegisterSolidPrimitives(ScriptCell* env);
void RegisterSolidOperationPrimitives(ScriptCell* env);

// Appends a solid the text under evaluation made to the document's solid list; its number
// there as that text sees the list (a text every copy applies counts only the solids every
// copy has, never those the user's own texts made on this copy).
int32_t ScriptSolidAppend(SolidRecord* solid);
void RegisterInterfacePrimitives(ScriptCell* env);

// The apply primitive; the evaluator handles it and never calls it.
ScriptCell* ScriptPrimitiveApply(ScriptCell* arguments);

// The message the remainder by zero writes: "Division by zero!"
constexpr int32_t SCRIPT_DIVISION_NOTE = 1236;
// The date a text every copy of a shared document applies reads (year, month, day): no
// copy's site date or clock, which are each copy's own.
constexpr int32_t SCRIPT_SHARED_DATE[3] = {2000, 1, 1};
