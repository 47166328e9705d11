#pragma once
// The built-in procedures of the language and the ways they reach the document and
// the interface.
#include <cstddef>
#include <cstdint>

#include "base/list.h"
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
    // Records a step of the model-building primitives as the tool of that type records
    // it: a transaction of the type takes both lists over (values may be null), is pushed
    // and applied by the type's handler; 0 when it cannot, the lists staying the caller's.
    int32_t (*recordStep)(int32_t type, List* objects, List* values);
    // Re-lists the project browser's branches of the kinds (RefreshBrowserBranches).
    void (*refreshBrowser)(int32_t kindMask, int32_t rebuild);
    // Posts a tool as the pages post their edits: the text in g_toolText, the tool made
    // current for one release dispatch, the previous tool restored.
    void (*postTool)(int32_t tool, const char* text);
    // Adds a topic with its subtopic to the project browser unless it is there.
    void (*addBrowserTopic)(const char* topic, const char* subtopic);
    // The day the construction playback shows. Null: 0.
    double (*playbackDay)();
    // The date of the site's sun record. Null: the date of ClockNow() in UTC.
    void (*siteDate)(int32_t* year, int32_t* month, int32_t* day);
};
extern ScriptDocumentHooks g_scriptHooks;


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
void RegisterSolidPrimitives(ScriptCell* env);
void RegisterSolidOperationPrimitives(ScriptCell* env);
void RegisterInterfacePrimitives(ScriptCell* env);

// The apply primitive; the evaluator handles it and never calls it.
ScriptCell* ScriptPrimitiveApply(ScriptCell* arguments);

// The message the remainder by zero writes: "Division by zero!"
constexpr int32_t SCRIPT_DIVISION_NOTE = 6;
