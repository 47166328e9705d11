#pragma once
// The built-in procedures of the language and the ways they reach the document and
// the interface.
#include <cstdint>

#include "base/services.h"
#include "script/script_cell.h"

// What the core primitives need of the document, the journal and the main window.
// The document module installs these; each null member does nothing (or reads as
// described beside it).
struct ScriptDocumentHooks {
    // The script variables (g_variables): their values and count; null or 0 when none.
    double* (*variables)(uint32_t* count);
    // Shows a changed script variable: the variables tool (28) made current for the
    // parameter page's rebuild and the previous tool restored. Null: UpdateParameterPage().
    void (*showVariables)();
    void (*setSnapStep)(double x, double y, double z);
    void (*setGridStep)(double x, double y, double z);
    void (*runMenuCommand)(int32_t id);
    void (*redo)();  // apply the next transaction of the journal
    void (*undo)();  // undo the last transaction
    // The date of the site's sun record. Null: the date of ClockNow() in UTC.
    void (*siteDate)(int32_t* year, int32_t* month, int32_t* day);
};
extern ScriptDocumentHooks g_scriptHooks;


// Binds every primitive in env.
void RegisterPrimitives(ScriptCell* env);
// Binds one primitive under a name (interned) in env.
void ScriptDefinePrimitive(ScriptCell* env, const wchar_t* name, ScriptPrimitiveFn function);

// The apply primitive; the evaluator handles it and never calls it.
ScriptCell* ScriptPrimitiveApply(ScriptCell* arguments);

// The message the remainder by zero writes: "Division by zero!"
constexpr int32_t SCRIPT_DIVISION_NOTE = 6;
