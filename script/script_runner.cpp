#include "script/script_runner.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/messages.h"
#include "model/text.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_eval.h"
#include "script/script_primitives.h"
#include "script/script_printer.h"
#include "script/script_reader.h"

namespace {

// The prelude's model procedures do nothing: a body of empty lists only.
bool BuildsNothing(const ScriptCell* procedure)
{
    for (const ScriptCell* body = procedure->compound.body; body->type == SCRIPT_PAIR; body = body->pair.cdr)
        if (body->pair.car->type != SCRIPT_EMPTY) return false;
    return true;
}

ScriptCell* GlobalValue(const wchar_t* name)
{
    return ScriptLookupVariable(ScriptIntern(name), g_scriptState->globalEnv);
}

}  // namespace

ScriptOutsideLimits g_scriptOutsideLimits = {SCRIPT_OUTSIDE_STEP_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};

const wchar_t* const SCRIPT_PRELUDE =
    L"(عرف مجسم (دالة () ()))(state model (function () ()))(retiens maquette (fonction () ()))"
    L"(reten maqueta (función () ()))(عرف ملاءمة (دالة () ))";

namespace {

// While a text is read through before it runs: the first note the reader writes, and
// where. Nothing is written to the console then.
struct ReadThrough {
    bool failed = false;
    int32_t message = 0;
    int32_t offset = 0;
};
ReadThrough* s_readThrough = nullptr;

int32_t ReadOffset()
{
    const ScriptState& state = *g_scriptState;
    return (state.text && state.readPos) ? static_cast<int32_t>(state.readPos - state.text) : 0;
}

}  // namespace

void ReportInterpreterMessage(int32_t message, const wchar_t* detail)
{
    if (s_readThrough) {
        if (!s_readThrough->failed) {
            s_readThrough->failed = true;
            s_readThrough->message = message;
            s_readThrough->offset = ReadOffset();
        }
        return;
    }
    if (!g_scriptConsoleSink) return;
    const wchar_t* text = nullptr;
    if (g_scriptPorts.messageSource && message >= 0 && message < MESSAGE_COUNT) text = g_scriptPorts.messageSource(message);
    std::wstring line = text ? text : L"";
    if (detail) line += detail;
    g_scriptConsoleSink(line.c_str());
}

void ShowScriptPosition(int32_t offset)
{
    // The read-through shows the place of its error once, when it reports it.
    if (s_readThrough) return;
    if (g_scriptPorts.showPosition) g_scriptPorts.showPosition(offset);
}

void ScriptModelWorkNow()
{
    if (g_scriptPorts.modelWorkNow) g_scriptPorts.modelWorkNow();
}

namespace {

// How many texts are under evaluation, in every state.
int32_t s_evaluationDepth = 0;

// How many texts from outside are under evaluation, their sandboxes and everything they
// set off in the user's state included.
int32_t s_outsideDepth = 0;

// The innermost sandbox under evaluation, and what its text's changes of the document
// go through while it runs: the user's own hooks, charged to the text's step budget.
ScriptState* s_sandbox = nullptr;
ScriptDocumentHooks s_userHooks;
void (*s_userUpdateViews)(int32_t, int32_t) = nullptr;

// A change of the document costs far more than an evaluator step (and grows with the
// document): it is charged as many steps, so that the budget bounds it too. Returns
// false once the budget is spent, and the change is not made.
bool Charge(uint64_t steps)
{
    ScriptState* sandbox = s_sandbox;
    if (!sandbox || !sandbox->stepLimit) return true;
    if (sandbox->interrupted) return false;
    sandbox->steps += steps;
    if (sandbox->steps <= sandbox->stepLimit) return true;
    sandbox->interrupted = true;
    ReportInterpreterMessage(SCRIPT_STEP_BUDGET_NOTE, nullptr);
    return false;
}

int32_t ChargedRecordStep(int32_t type, List* objects, List* values)
{
    if (!Charge(SCRIPT_OUTSIDE_STEPS_PER_CHANGE) || !s_userHooks.recordStep) return 0;
    return s_userHooks.recordStep(type, objects, values);
}

void ChargedUndo()
{
    if (Charge(SCRIPT_OUTSIDE_STEPS_PER_CHANGE) && s_userHooks.undo) s_userHooks.undo();
}

void ChargedRedo()
{
    if (Charge(SCRIPT_OUTSIDE_STEPS_PER_CHANGE) && s_userHooks.redo) s_userHooks.redo();
}

void ChargedPostTool(int32_t tool, const char* text)
{
    if (Charge(SCRIPT_OUTSIDE_STEPS_PER_CHANGE) && s_userHooks.postTool) s_userHooks.postTool(tool, text);
}

void ChargedUpdateViews(int32_t mask, int32_t what)
{
    const uint64_t cost = (what & REFRESH_MODEL_PROCEDURE) ? SCRIPT_OUTSIDE_STEPS_PER_REFRESH : 1;
    if (Charge(cost) && s_userUpdateViews) s_userUpdateViews(mask, what);
}

// Blanks and comments before the next expression; false at the end of the text, so that
// a text ending in a comment is complete.
bool AtExpression()
{
    ScriptSkipBlanks();
    const ScriptState& state = *g_scriptState;
    return state.readPos && *state.readPos;
}

int32_t LineOf(const wchar_t* text, int32_t offset)
{
    int32_t line = 1;
    for (int32_t k = 0; k < offset && text[k]; ++k)
        if (text[k] == L'\n') ++line;
    return line;
}

// Reads every expression of the state's text, running none: true when all of them read.
// Otherwise the reader's first note is written with the line of the error (for an error
// met at the end of the text, the line where the unfinished expression began), its
// place is shown, and the text must not run.
bool ReadsThrough(ScriptState& state)
{
    ReadThrough check;
    ReadThrough* outer = s_readThrough;
    s_readThrough = &check;
    int32_t start = 0;
    state.readPos = state.text;
    while (!check.failed && !ScriptInterrupted() && AtExpression()) {
        start = ReadOffset();
        if (!ScriptRead() && !check.failed) {
            check.failed = true;
            check.message = SCRIPT_INCOMPLETE_NOTE;
            check.offset = ReadOffset();
        }
        // What was read is garbage already; every live cell is rooted here, as at the
        // start of any evaluation.
        if (ScriptGcDue()) ScriptCollect();
    }
    s_readThrough = outer;
    state.readPos = state.text;
    if (!check.failed) return !ScriptInterrupted();
    const int32_t length = static_cast<int32_t>(wcslen(state.text));
    const int32_t at = check.offset >= length ? start : check.offset;
    std::wstring where;
    if (const wchar_t* text = g_scriptPorts.messageSource ? g_scriptPorts.messageSource(SCRIPT_NOTHING_RUN_MESSAGE) : nullptr)
        where = text;
    where += std::to_wstring(LineOf(state.text, at));
    ReportInterpreterMessage(check.message, where.c_str());
    ShowScriptPosition(at);
    return false;
}

// Evaluates a text in the current state: all of it, or nothing of it when it does not read.
void EvaluateText(const char* text, int32_t print)
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    ScriptState& state = *g_scriptState;
    if (state.nesting >= SCRIPT_NESTING_LIMIT) {
        // A script that keeps re-running itself through the views would never end.
        ReportInterpreterMessage(SCRIPT_RECURSION_NOTE, nullptr);
        return;
    }
    // The hook is read once: the end is told to whoever was told the beginning.
    void (*outermost)(int32_t) = s_evaluationDepth == 0 ? g_scriptPorts.outermostEvaluation : nullptr;
    if (outermost) outermost(1);
    ++s_evaluationDepth;
    // A malformed byte reads as U+FFFD, so that the valid rest is still evaluated.
    std::wstring wide = Utf8ToWide(text, UTF8_MALFORMED_REPLACE);
    size_t end = wide.size();
    while (end > 0 && (wide[end - 1] == L' ' || wide[end - 1] == L'\t' || wide[end - 1] == L'\n' ||
                       wide[end - 1] == L'\r'))
        --end;
    wide.resize(end);

    // A nested text (a refresh, a menu command, undo from a script) reads with a reader
    // state of its own; the outer text's is put back afterwards so that it goes on.
    std::vector<wchar_t> buffer(wide.begin(), wide.end());
    buffer.push_back(0);
    wchar_t* outerText = state.text;
    const wchar_t* outerPos = state.readPos;
    if (state.nesting == 0) ScriptInterruptClear();
    ++state.nesting;
    state.text = buffer.data();
    state.readPos = nullptr;
    if (!wide.empty() && ReadsThrough(state)) {
        // An interrupt ends the outer texts as well as the one it stopped.
        while (!ScriptInterrupted() && AtExpression()) {
            ScriptCell* expression = ScriptRead();
            if (!expression) break;
            ScriptCell* value = ScriptEval(expression, state.globalEnv);
            if (print == 1 && !ScriptInterrupted()) ScriptWrite(value);
        }
    }
    --state.nesting;
    state.readPos = outerPos;
    state.text = outerText;
    if (state.nesting == 0) {
        // What the stopped evaluation held is garbage now: give it back before the next
        // text, and keep cells in reserve again for the next time memory runs out.
        if (state.outOfMemory) ScriptCollect();
        ScriptInterruptClear();
        ScriptReserveRefill();
    }
    --s_evaluationDepth;
    if (outermost) outermost(0);
}

}  // namespace

// Every evaluation that the rest of the system asks for (a part's script, an element's
// procedure, a menu command's text) runs in the user's state, even when a text from
// outside set it off: the outside text's sandbox is never where the user's code runs.
void ScriptEvaluateScript(const char* text, int32_t print)
{
    ScriptState* previous = ScriptStateSelect(ScriptStateHome());
    EvaluateText(text, print);
    ScriptStateSelect(previous);
}

void ScriptEvaluateRestricted(const char* text, int32_t print)
{
    ScriptState* home = ScriptStateHome();
    if (s_outsideDepth >= SCRIPT_NESTING_LIMIT) {
        ReportInterpreterMessage(SCRIPT_RECURSION_NOTE, nullptr);
        return;
    }
    // A sandbox of its own for each text: whatever the text defines or redefines lives
    // there and goes with it, so that nothing of it can run later with the user's rights.
    ScriptState* sandbox = ScriptStateCreate();
    sandbox->home = home;
    sandbox->consoleSink = home->consoleSink;
    sandbox->stepLimit = g_scriptOutsideLimits.steps;
    sandbox->cellLimit = g_scriptOutsideLimits.cells;
    // The text may switch the view refresh off for its own work, not for the user's.
    const int32_t refresh = g_viewRefreshEnabled;
    if (s_outsideDepth == 0) {
        s_userHooks = g_scriptPorts.document;
        s_userUpdateViews = g_services.UpdateViews;
        if (g_scriptPorts.document.recordStep) g_scriptPorts.document.recordStep = ChargedRecordStep;
        if (g_scriptPorts.document.undo) g_scriptPorts.document.undo = ChargedUndo;
        if (g_scriptPorts.document.redo) g_scriptPorts.document.redo = ChargedRedo;
        if (g_scriptPorts.document.postTool) g_scriptPorts.document.postTool = ChargedPostTool;
        if (g_services.UpdateViews) g_services.UpdateViews = ChargedUpdateViews;
    }
    ScriptState* outerSandbox = s_sandbox;
    s_sandbox = sandbox;
    ++s_outsideDepth;
    ScriptState* previous = ScriptStateSelect(sandbox);
    EvaluateText(text, print);
    ScriptStateSelect(previous);
    --s_outsideDepth;
    s_sandbox = outerSandbox;
    if (s_outsideDepth == 0) {
        g_scriptPorts.document.recordStep = s_userHooks.recordStep;
        g_scriptPorts.document.undo = s_userHooks.undo;
        g_scriptPorts.document.redo = s_userHooks.redo;
        g_scriptPorts.document.postTool = s_userHooks.postTool;
        g_services.UpdateViews = s_userUpdateViews;
    }
    ScriptStateDestroy(sandbox);
    g_viewRefreshEnabled = refresh;
}

int32_t ScriptRefuseRestricted(const wchar_t* name)
{
    if (s_outsideDepth == 0) return 0;
    ReportInterpreterMessage(SCRIPT_RESTRICTED_NOTE, name);
    return 1;
}

int32_t ScriptFileIsText(const char* bytes, size_t size)
{
    int32_t line = 1;
    for (size_t at = 0; at < size;) {
        if (bytes[at] == '\n') {
            ++line;
            ++at;
            continue;
        }
        uint32_t code = 0;
        // The decoder stops at a NUL: the bytes are copied so that a sequence cut by the
        // end of the file is not read past it.
        char sequence[5] = {};
        for (size_t k = 0; k < 4 && at + k < size; ++k) sequence[k] = bytes[at + k];
        const int32_t length = bytes[at] ? Utf8DecodeOne(sequence, &code) : 0;
        if (length <= 0) {
            ReportInterpreterMessage(SCRIPT_NOT_TEXT_NOTE, std::to_wstring(line).c_str());
            return 0;
        }
        at += static_cast<size_t>(length);
    }
    return 1;
}

int32_t ScriptOutsideTextRunning() { return s_outsideDepth > 0 ? 1 : 0; }

void ScriptStateEvaluate(ScriptState* state, const char* text, int32_t print)
{
    ScriptState* previous = ScriptStateSelect(state);
    ScriptEvaluateScript(text, print);
    ScriptStateSelect(previous);
}

void RunScriptPrelude()
{
    ScriptEvaluateScript(Utf8FromWide(SCRIPT_PRELUDE).c_str(), 0);
}

void ScriptRunProjectScript()
{
    // A held Ctrl skips the script; the prelude is skipped with it, so that a run that
    // does not happen leaves the procedures the user has defined as they are.
    if (IsKeyDown(0)) return;
    RunScriptPrelude();
    const char* text = g_scriptPorts.projectText ? g_scriptPorts.projectText() : nullptr;
    ScriptEvaluateScript(text ? text : "", 0);
}

// A project may define the model procedure under any of its four names: call the one it
// defined, the interface language's first, so that a project written in one language
// builds its model under every other.
void ScriptRunModelProcedure()
{
    static const wchar_t* const kNames[4] = {L"مجسم", L"model", L"maquette", L"maqueta"};
    static const char* const kCalls[4] = {"(مجسم)", "(model)", "(maquette)", "(maqueta)"};
    if (g_language < 1 || g_language > 4) return;
    // The user's model procedure, whoever asks for it.
    ScriptState* previous = ScriptStateSelect(ScriptStateHome());
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    int32_t chosen = -1;
    for (int32_t k = 0; k < 4 && chosen < 0; ++k) {
        int32_t i = (g_language - 1 + k) % 4;
        ScriptCell* value = GlobalValue(kNames[i]);
        if (value->type == SCRIPT_COMPOUND && !BuildsNothing(value)) chosen = i;
    }
    if (chosen < 0) {
        // The empty procedures of the prelude build nothing, and calling one would only
        // evaluate its empty body, a note in the console on every refresh of the views.
        if (GlobalValue(kNames[g_language - 1])->type == SCRIPT_COMPOUND) return;
        chosen = g_language - 1;
    }
    ScriptEvaluateScript(kCalls[chosen], 0);
    ScriptStateSelect(previous);
}

void ScriptRunFitnessProcedure() { ScriptEvaluateScript("(ملاءمة)", 0); }

int32_t ScriptFitnessProcedureDefined()
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    ScriptCell* value = GlobalValue(L"ملاءمة");
    return value->type == SCRIPT_COMPOUND && !BuildsNothing(value) ? 1 : 0;
}

void ScriptInstallServices()
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    g_services.EvaluateScript = ScriptEvaluateScript;
    g_services.EvaluateRemoteScript = ScriptEvaluateRestricted;
    g_services.RunModelProcedure = ScriptRunModelProcedure;
    g_services.RunProjectScript = ScriptRunProjectScript;
    g_services.RunFitnessProcedure = ScriptRunFitnessProcedure;
    DocumentFollowScriptHooks();
}
