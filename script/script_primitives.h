#pragma once
// The built-in procedures of the language and the ways they reach the document and
// the interface.
#include <cstddef>
#include <cstdint>

#include "base/list.h"
#include "base/services.h"
#include "script/script_cell.h"
#include "script/script_ports.h"



// Binds every primitive of the primitives' table (script/script_primitive_table.h) in env.
void RegisterPrimitives(ScriptCell* env);
struct SolidRecord;

// Appends a solid the text under evaluation made to the document's solid list; its number
// there as that text sees the list (a text every copy applies counts only the solids texts
// every copy applies made, never the maquette's nor those the user's own texts made).
int32_t ScriptSolidAppend(SolidRecord* solid);

// The apply primitive; the evaluator handles it and never calls it.
ScriptCell* ScriptPrimitiveApply(ScriptCell* arguments);

// The message the remainder by zero writes: "Division by zero!"
constexpr int32_t SCRIPT_DIVISION_NOTE = 1236;
// The date a text every copy of a shared document applies reads (year, month, day): no
// copy's site date or clock, which are each copy's own.
constexpr int32_t SCRIPT_SHARED_DATE[3] = {2000, 1, 1};
