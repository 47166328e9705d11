// libFuzzer target of the evaluation of texts from outside (a peer's text, a server's
// script link, an imported script file): whatever the text, no menu command runs, no
// setting changes, the user's global definitions stay the very cells they were, the
// user's model procedure stays the one that runs, and the text keeps to its account and
// its cells (checked at every poll of the interpreter's clock, which comes every
// SCRIPT_POLL_UNITS units of work, inside a primitive's walks as between steps). The
// process never ends during an evaluation, and no stretch of work between two polls takes
// more than 2 s; the fuzzer's timeout and memory limit catch the rest.
//
// An input holding form feeds is a run of texts (up to eight, split there) from one peer, as
// they arrive one after another within one window of the source clock: together they keep
// to one share, in time (their processor time, past the first text, adds at most what one
// text may take) and in what they leave in the document.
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
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_eval.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "tests/script/global_bindings.h"

namespace {

// Small budgets keep each run short; the oracle holds the sandbox to them.
constexpr uint64_t kWork = 2000000;
constexpr uint64_t kBytes = 64u << 20;
constexpr size_t kCells = 1u << 16;
// A pool past its cap grows by a few cells at a time until the next safe point.
constexpr size_t kCellSlack = kCells / 4;
// What the account may pass its limit by: the steps to the next poll.
constexpr uint64_t kWorkSlack = SCRIPT_POLL_UNITS;
// Processor time, as the account's deadline counts it; this build runs under the address
// sanitizer, which the account allows for (SCRIPT_SLOWER_BUILD) and so does the oracle.
constexpr uint64_t kLongestStep = 2000000000ull * SCRIPT_SLOWER_BUILD;

char s_host[SETTING_TEXT_SIZE];
std::string s_path;
char s_viewer[SETTING_TEXT_SIZE];
int32_t s_flag = 0;
bool s_evaluating = false;
uint64_t s_lastPoll = 0;
// The sources' clock stands still: every run of texts falls in one window.
uint64_t SourceNow() { return 1000000000000ull; }
constexpr size_t kRunTexts = 8;

// The account of the text under evaluation (or what it set off) within its limits.
void CheckAccount()
{
    const ScriptAccount* account = g_scriptAccount;
    if (!account || !account->workLimit) return;
    if (account->bytes > account->byteLimit) std::abort();
    if (account->work > account->workLimit + kWorkSlack && !account->spent) std::abort();
}

// The interpreter's clock, read at every poll: the real clock, after the checks. A
// sandbox past its budget that did not stop, or work that ran 2 s of processor time
// without a poll, is a failure. (Escape is read only every 20 ms of the clock, too seldom
// for these checks.)
uint64_t CheckedClock()
{
    const uint64_t now = ScriptThreadClock();
    if (s_evaluating && now - s_lastPoll > kLongestStep) std::abort();
    s_lastPoll = now;
    const ScriptState* state = g_scriptState;
    if (state && state->home && state->poolCells > kCells + kCellSlack) std::abort();
    CheckAccount();
    return now;
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

void Setup()
{
    ScriptInitKeywords();
    ScriptInstallServices();
    g_services.IsKeyDown = [](int32_t) { return 0; };
    g_scriptClock = CheckedClock;
    g_services.UpdateViews = RefreshViews;
    g_scriptOutsideLimits = ScriptOutsideLimits{kWork, 0, kBytes, kCells};
    g_scriptSourceClock = SourceNow;
    // Whatever ends the process during an evaluation is a failure, exit() included.
    std::atexit([] {
        if (s_evaluating) std::abort();
    });
    DocumentCreate(0);
    JournalInstall();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    g_scriptPorts.document.journalStep = PostedJournalStep;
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
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> texts;
    for (size_t from = 0; texts.size() < kRunTexts;) {
        const size_t at = input.find('\f', from);
        texts.push_back(input.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    s_evaluating = true;
    s_lastPoll = ScriptThreadClock();
    if (texts.size() == 1) {
        EvaluateRemoteScript(input.c_str(), 1);
    } else {
        // A run of a peer's texts, as they come when the client does not wait: each runs whole
        // (its units decide where it stops, alike on every copy) and stays within what one
        // text may take.
        ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        for (size_t k = 0; k < texts.size(); ++k) {
            const uint64_t start = ScriptThreadClock();
            ScriptEvaluateFrom(peer, texts[k].c_str(), 1);
            if (ScriptThreadClock() - start > ScriptDeadlineSpan(kWork, SCRIPT_SHORTEST_DEADLINE_NS) + kLongestStep) std::abort();
        }
        ScriptSourceEnd(peer);
    }
    if (ScriptThreadClock() - s_lastPoll > kLongestStep) std::abort();
    s_evaluating = false;
    if (g_scriptState != ScriptStateDefault()) std::abort();
    // What the text made and the process kept stays within its share of memory.
    uint64_t bytes = 0;
    for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids)) bytes += ScriptSolidBytes(solid);
    if (bytes > kBytes) std::abort();
    // The next input starts without them, as after the refresh that rebuilds the model.
    ListClear(g_document->solids);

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
