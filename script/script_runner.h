#pragma once
// The runner: the interpreter's entry for the rest of the system. Evaluates texts,
// runs the prelude, the project's script, the model and fitness procedures, and writes
// the interpreter's notes and printed values to the console.
//
// The rest of the kernel reaches these through the services (EvaluateScript,
// RunModelProcedure, RunProjectScript, RunFitnessProcedure in base/services.h) once
// ScriptInstallServices has run.
#include <cstdint>

#include "script/script_state.h"

// Receives each console line of the current state, without its line end. Null (the
// default, before the console exists) drops the lines.
inline constexpr ScriptStateField<void (*)(const wchar_t*), &ScriptState::consoleSink> g_scriptConsoleSink{};

// The application's seams below (messages, project text, script page) serve every state.
// The catalogue text of a message in the interface language; GetMessageRaw by default.
extern const wchar_t* (*g_scriptMessageSource)(int32_t message);
// The project's script text (UTF-8); the document installs it. Default: no text.
extern const char* (*g_scriptProjectText)();
// Shows a character offset of the text under evaluation in the script page; default none.
extern void (*g_scriptShowPosition)(int32_t offset);

// The prelude, evaluated verbatim: the model procedure in four languages and the fitness procedure.
extern const wchar_t* const SCRIPT_PRELUDE;
// Evaluations started from inside an evaluation (a primitive that re-runs the model
// procedure, and so on) nest at most this deep; a deeper one is refused with the
// recursion note (SCRIPT_RECURSION_NOTE).
constexpr int32_t SCRIPT_NESTING_LIMIT = 64;

void ReportInterpreterMessage(int32_t message, const wchar_t* detail);
void ShowScriptPosition(int32_t offset);

// Evaluates a text in the current state's global environment.
void ScriptEvaluateScript(const char* text, int32_t print);
// The same for a text from outside the user's own console, editor and project (the
// collaboration server, report links): the primitives that launch programs, change
// servers or run menu commands refuse, with the alert SCRIPT_RESTRICTED_NOTE and their
// name. Evaluations nested in it stay restricted.
void ScriptEvaluateRestricted(const char* text, int32_t print);
// For those primitives: 1, after writing the note with the primitive's name, while the
// text under evaluation is restricted; else 0.
int32_t ScriptRefuseRestricted(const wchar_t* name);
// "Alert!"
constexpr int32_t SCRIPT_RESTRICTED_NOTE = 3;
// "[Note 1002] String too long!", also for a text too long for its field.
constexpr int32_t SCRIPT_TOO_LONG_NOTE = 1106;
// The same in another state, which is current for the time of the call only.
void ScriptStateEvaluate(ScriptState* state, const char* text, int32_t print);
void RunScriptPrelude();
void ScriptRunProjectScript();
void ScriptRunModelProcedure();
void ScriptRunFitnessProcedure();
// 1 when the project's script has given the fitness procedure a body (the prelude's one
// has none, and scoring every result with it would rank nothing).
int32_t ScriptFitnessProcedureDefined();

// Makes the services EvaluateScript, RunModelProcedure, RunProjectScript and
// RunFitnessProcedure reach this runner, and starts the interpreter if it is not running.
void ScriptInstallServices();
