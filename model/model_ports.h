#pragma once
// What the model asks of the layers above it, gathered in one record. The interpreter
// fills it (DocumentFollowScriptHooks); every port is null until then, and a null port
// does what its comment says.
#include <cstdint>

struct ModelPorts {
    // Called with 1 once a new document's lists exist (before its default project is
    // installed) and with 0 when it is gone, so that the interpreter can point its readers
    // at the document. Null: nobody listens.
    void (*documentLife)(int32_t alive);
    // The interpreter keeps the model procedure's definition across a library part's
    // script, which defines a model procedure of its own: keep returns a token, restore
    // puts the definition back and releases the token. Null: the maquette build cannot
    // keep it and leaves the part's script solids out.
    void* (*keepModelProcedure)();
    void (*restoreModelProcedure)(void* token);
    // 1 while a text from outside the user's own console, editor and project (a peer's, an
    // imported file's, a script link's) is under evaluation, what it set off included.
    // Null: none is.
    int32_t (*outsideTextRunning)();
    // The source of the text from outside under evaluation (what its deferred builds are
    // kept under), null when none is. Null port: none is.
    const void* (*outsideSource)();
};

extern ModelPorts g_modelPorts;

// How deep the maquette build is in the user's own procedures (an element's, a part's script):
// while connected, what they would change of the document is refused (the interpreter reads it).
extern int32_t g_maquetteUserProcedures;
// How deep the maquette build is in a part's script, whose script variables are then the
// part's own values copied for the run and freed after it: no document state, so setting
// them is never refused.
extern int32_t g_maquettePartVariables;
