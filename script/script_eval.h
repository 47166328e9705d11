#pragma once
// The evaluator: the value of one expression in an environment, with the special
// forms of every keyword language.
#include "script/script_cell.h"

// Nested evaluations deeper than this (counted in pending evaluator steps) are
// abandoned with the recursion note and yield the empty list.
constexpr size_t SCRIPT_EVAL_DEPTH_LIMIT = 200000;
// "Recursion too deep!"
constexpr int32_t SCRIPT_RECURSION_NOTE = 5;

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
