#include "script/script_runner.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/messages.h"
#include "base/services.h"
#include "model/text.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_eval.h"
#include "script/script_printer.h"
#include "script/script_reader.h"

namespace {

const char* NoProjectText() { return ""; }

// Every malformed sequence (overlong forms, surrogates, values above U+10FFFF, broken
// sequences) becomes U+FFFD, one per byte, so that the valid rest is still evaluated.
std::wstring DecodeUtf8(const char* text)
{
    std::wstring out;
    for (const char* p = text ? text : ""; *p;) {
        uint32_t c = 0;
        int32_t length = Utf8DecodeOne(p, &c);
        if (length <= 0) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++p;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            p += length;
        }
    }
    return out;
}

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

const wchar_t* (*g_scriptMessageSource)(int32_t message) = GetMessageRaw;
const char* (*g_scriptProjectText)() = NoProjectText;
void (*g_scriptShowPosition)(int32_t offset) = nullptr;

const wchar_t* const SCRIPT_PRELUDE =
    L"(عرف مجسم (دالة () ()))(state model (function () ()))(retiens maquette (fonction () ()))"
    L"(reten maqueta (función () ()))(عرف ملاءمة (دالة () ))";

void ReportInterpreterMessage(int32_t message, const wchar_t* detail)
{
    if (!g_scriptConsoleSink) return;
    const wchar_t* text = nullptr;
    if (g_scriptMessageSource && message >= 0 && message < MESSAGE_COUNT) text = g_scriptMessageSource(message);
    std::wstring line = text ? text : L"";
    if (detail) line += detail;
    g_scriptConsoleSink(line.c_str());
}

void ShowScriptPosition(int32_t offset)
{
    if (g_scriptShowPosition) g_scriptShowPosition(offset);
}

void ScriptEvaluateScript(const char* text, int32_t print)
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    ScriptState& state = *g_scriptState;
    if (state.nesting >= SCRIPT_NESTING_LIMIT) {
        // A script that keeps re-running itself through the views would never end.
        ReportInterpreterMessage(SCRIPT_RECURSION_NOTE, nullptr);
        return;
    }
    std::wstring wide = DecodeUtf8(text);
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
    if (!wide.empty()) {
        state.readPos = state.text;
        // An interrupt ends the outer texts as well as the one it stopped.
        while (state.readPos && *state.readPos && !ScriptInterrupted()) {
            ScriptCell* expression = ScriptRead();
            if (!expression) break;
            ScriptCell* value = ScriptEval(expression, state.globalEnv);
            if (print == 1 && !ScriptInterrupted()) ScriptWrite(value);
        }
    }
    --state.nesting;
    if (state.nesting == 0) ScriptInterruptClear();
    state.readPos = outerPos;
    state.text = outerText;
}

void ScriptEvaluateRestricted(const char* text, int32_t print)
{
    ScriptState& state = *g_scriptState;
    int32_t outer = state.restricted;
    state.restricted = 1;
    ScriptEvaluateScript(text, print);
    state.restricted = outer;
}

int32_t ScriptRefuseRestricted(const wchar_t* name)
{
    if (!g_scriptState->restricted) return 0;
    std::wstring detail = L" ";
    detail += name;
    ReportInterpreterMessage(SCRIPT_RESTRICTED_NOTE, detail.c_str());
    return 1;
}

void ScriptStateEvaluate(ScriptState* state, const char* text, int32_t print)
{
    ScriptState* previous = ScriptStateSelect(state);
    ScriptEvaluateScript(text, print);
    ScriptStateSelect(previous);
}

void RunScriptPrelude()
{
    std::vector<char> utf8(wcslen(SCRIPT_PRELUDE) * 4 + 1);
    CopyWideToUtf8(utf8.data(), SCRIPT_PRELUDE);
    ScriptEvaluateScript(utf8.data(), 0);
}

void ScriptRunProjectScript()
{
    RunScriptPrelude();
    if (IsKeyDown(0)) return;
    const char* text = g_scriptProjectText ? g_scriptProjectText() : nullptr;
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
