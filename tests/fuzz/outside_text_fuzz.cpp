// libFuzzer target of the evaluation of texts from outside (a peer's text, a server's
// script link, an imported script file): whatever the text, no menu command runs, no
// setting changes, the user's global definitions stay the very cells they were, the
// user's model procedure stays the one that runs, and the text keeps to its budget of
// steps and cells (checked whenever the evaluator polls the keys) or the fuzzer's timeout
// and memory limit catch it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/settings.h"
#include "script/script_cell.h"
#include "script/script_eval.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "tests/script/global_bindings.h"

namespace {

// Small budgets keep each run short; the oracle holds the sandbox to them.
constexpr uint64_t kSteps = 200000;
constexpr size_t kCells = 1u << 16;
// A pool past its cap grows by a few cells at a time until the next safe point.
constexpr size_t kCellSlack = kCells / 4;

char s_host[SETTING_TEXT_SIZE];
std::string s_path;
char s_viewer[SETTING_TEXT_SIZE];
int32_t s_flag = 0;

// Polled by the evaluator every few thousand steps: a sandbox past its budget that did
// not stop is a failure.
int32_t KeyDown(int32_t)
{
    const ScriptState* state = g_scriptState;
    if (state->home) {
        if (state->steps > kSteps + SCRIPT_INTERRUPT_POLL_STEPS) std::abort();
        if (state->poolCells > kCells + kCellSlack) std::abort();
    }
    return 0;
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

void Setup()
{
    ScriptInitKeywords();
    ScriptInstallServices();
    g_services.IsKeyDown = KeyDown;
    g_services.UpdateViews = RefreshViews;
    g_scriptOutsideLimits = ScriptOutsideLimits{kSteps, kCells};
    DocumentCreate(0);
    JournalInstall();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    g_scriptPorts.document.runMenuCommand = [](int32_t) { std::abort(); };
    g_scriptPorts.document.addBrowserTopic = [](const char*, const char*) { std::abort(); };
    g_scriptPorts.document.postTool = [](int32_t, const char*) {};
    std::memcpy(s_host, g_pluginHost, sizeof s_host);
    s_path = g_pluginPath;
    std::memcpy(s_viewer, g_pdfViewer, sizeof s_viewer);
    s_flag = g_pluginFlag;
    // The user's own project: a model procedure that counts its runs in a cell it keeps.
    EvaluateScript("(state runs (_ 0)) (state (model) (غير-قبل! runs (+ (قبل runs) 1)))", 0);
}

double ModelRuns()
{
    ScriptState* previous = ScriptStateSelect(ScriptStateDefault());
    ScriptCell* runs = ScriptLookupVariable(ScriptIntern(L"runs"), g_scriptGlobalEnv);
    double n = runs->type == SCRIPT_PAIR && runs->pair.car->type == SCRIPT_NUMBER ? runs->pair.car->number : -1;
    ScriptStateSelect(previous);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    // A document that has grown with many inputs is started afresh.
    if (!g_document || g_document->journal->count > 2000) {
        DocumentDestroy();
        DocumentCreate(0);
    }
    const auto before = GlobalBindings();
    const std::string text(reinterpret_cast<const char*>(data), size);
    EvaluateRemoteScript(text.c_str(), 1);
    if (g_scriptState != ScriptStateDefault()) std::abort();

    // The later paths that run the user's code.
    const double runs = ModelRuns();
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    RunModelProcedure();
    if (ModelRuns() != runs + 2) std::abort();
    if (GlobalBindings() != before) std::abort();
    if (std::strcmp(g_pluginHost, s_host) != 0 || g_pluginPath != s_path || g_pluginFlag != s_flag ||
        std::strcmp(g_pdfViewer, s_viewer) != 0)
        std::abort();
    if (g_viewRefreshEnabled != 1) std::abort();
    return 0;
}
