#pragma once
// What the interpreter asks of the document, the journal and the windows, gathered in one
// record. The application fills it at start-up and the document module fills the
// document's part; every port has a harmless default (null does what its comment says),
// so the interpreter runs headless and tests install recording fakes.
#include <cstdint>

#include "base/list.h"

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
    // The step undo (redo 0) or redo (1) would take now: its type, the records it acts on and
    // its values (the journal's own lists, read only); 0 when there is none. Null: not known.
    int32_t (*journalStep)(int32_t redo, int32_t* type, List** objects, List** values);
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

struct ScriptPorts {
    // The catalogue text of a message in the interface language; GetMessageRaw by default.
    // Null: the interpreter's notes are written without their text.
    const wchar_t* (*messageSource)(int32_t message);
    // The project's script text (UTF-8); the document installs it. Default: no text.
    const char* (*projectText)();
    // Shows a character offset of the text under evaluation in the script page; null none.
    void (*showPosition)(int32_t offset);
    // Told 1 as the outermost evaluation begins, whatever its state, and 0 once it has
    // ended: the view refresh does the model work its primitives ask for once, at the end,
    // rather than after every primitive. Null (the default): nothing is told.
    void (*outermostEvaluation)(int32_t begins);
    // Does the model work that waits for the end of the script now. Called before a
    // primitive reads, numbers or acts on the solid list, so that it sees the solids it
    // would have seen had nothing waited. Null (the default): nothing waits.
    void (*modelWorkNow)();
    // The document's and the main window's part, for the primitives.
    ScriptDocumentHooks document;
};

extern ScriptPorts g_scriptPorts;
