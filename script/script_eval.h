#pragma once
// The evaluator: the value of one expression in an environment, with the special
// forms of every keyword language.
#include "model/messages.h"
#include "script/script_cell.h"

// Nested evaluations deeper than this (counted in pending evaluator steps) are
// abandoned with the recursion note and yield the empty list.
constexpr size_t SCRIPT_EVAL_DEPTH_LIMIT = 200000;
// "Recursion too deep!"
constexpr int32_t SCRIPT_RECURSION_NOTE = 1235;

// The evaluator asks whether Escape is held (IsKeyDown(1)) as the account's poll says
// (script_account.h): by processor time, every few hundredths of a second of work. When it
// is, every evaluation under way stops between two steps, or where a primitive's work is
// charged, so that no primitive is left half done, and the interrupt note is written once.
// "Interrupted by the user!"
constexpr int32_t SCRIPT_INTERRUPT_NOTE = MSG_INTERRUPTED;
// "A text from outside used up its steps and was stopped!": a text whose account
// (script_account.h) has passed its limit of work stops every evaluation under way, as an
// interrupt does.
constexpr int32_t SCRIPT_STEP_BUDGET_NOTE = 1200;
// True from an interrupt until ScriptInterruptClear: evaluations return the empty list
// at once. The runner clears it around each outermost text.
bool ScriptInterrupted();
// Also makes the next poll come at once and read Escape.
void ScriptInterruptClear();

// Never fails: every error writes a note and yields a cell.
ScriptCell* ScriptEval(ScriptCell* expression, ScriptCell* environment);

bool ScriptIsSelfEvaluating(const ScriptCell* cell);
bool ScriptIsTaggedList(const ScriptCell* cell, int32_t form);
ScriptCell* ScriptListOfValues(ScriptCell* operands, ScriptCell* env);
ScriptCell* ScriptApplyOperands(ScriptCell* operands);
ScriptCell* ScriptCondToIf(ScriptCell* clauses);
ScriptCell* ScriptSequenceToExp(ScriptCell* sequence);
ScriptCell* ScriptLetParameters(ScriptCell* bindings);
ScriptCell* ScriptLetArguments(ScriptCell* bindings);
ScriptCell* ScriptMakeLambda(ScriptCell* params, ScriptCell* body);
ScriptCell* ScriptMakeBegin(ScriptCell* sequence);
ScriptCell* ScriptMakeIf(ScriptCell* pred, ScriptCell* conseq, ScriptCell* alt);
