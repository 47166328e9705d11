// The figures of the runaways a text may try, on the entry points the program really
// uses (the user's console, a peer's text in its connection's state, an imported script
// file in the document's state of files, an accepted script link), and of the ordinary
// work that must still pass:
// - cpu_s: processor time of the text, to its note for a runaway;
// - growth_MB: growth of the resident set's peak over the text;
// - escape_s: for the user's runaways, processor time from Escape going down (after 0.1 s
//   of work) to the end of the text;
// - per-refresh figures for a source's model procedure that loops;
// - longest_stretch_s: the longest stretch of processor time between two questions to the
//   stop seam, which nothing could stop (what a share may be overrun by, or Escape wait);
// - for a peer's text whose maquette its share stops, the text's time and its follow-ups'
//   beside the time a share stands for (share_s).
// Each case runs in a child process of its own, so that its memory starts fresh, under a
// processor-time limit of 60 s: a case still unbounded shows as "killed" with that time.
// The interpreter's own speed is bench/script_vs_tinyscheme.cpp's.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "base/services.h"
#include "base/work.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "bench/bench_script.h"
#include "base/view_bits.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/element.h"
#include "model/material.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/slab.h"
#include "model/settings.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "tests/geometry/slab_families.h"

namespace {

constexpr rlim_t kCpuSeconds = 60;

enum Entry { kUser, kPeer, kFile, kLink };

struct Figures {
    double cpu = 0;
    double growthMB = 0;
    double escape = 0;
    double first = 0;  // the first of the refreshes, for the model procedure's case
    double later = 0;  // the mean of the nine refreshes after it
    double stretch = 0;  // the longest stretch between two readings of the clock
    char note[256] = {};
};

std::wstring s_lastNote;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ResidentMB()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident * static_cast<size_t>(sysconf(_SC_PAGESIZE))) / (1 << 20);
}

// The peak of the resident set, reset before each text: memory a text takes and gives back
// counts as much as memory it keeps.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return static_cast<double>(std::stoull(line.substr(6))) / 1024;
    return 0;
}

uint64_t s_clockNow = 0;
uint64_t s_escapeFrom = ~0ull;
uint64_t s_escapeHeldAt = 0;

// The longest stretch of processor time between two readings of the clock: the work done
// between two questions of the evaluator or the kernel (each reads it every
// SCRIPT_POLL_UNITS units charged), which nothing could stop.
uint64_t s_longestStretch = 0;

uint64_t WatchedClock()
{
    const uint64_t now = ScriptThreadClock();
    if (s_clockNow && now > s_clockNow) s_longestStretch = std::max(s_longestStretch, now - s_clockNow);
    s_clockNow = now;
    return s_clockNow;
}

int32_t EscapeHeldLater(int32_t which)
{
    if (which != 1 || s_clockNow < s_escapeFrom) return 0;
    if (!s_escapeHeldAt) s_escapeHeldAt = s_clockNow;
    return 1;
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) {
        // The rebuild drops the solids the last run made, as the application's does.
        ListClear(g_document->solids);
        RunModelProcedure();
    }
}

int32_t s_composite = 0;

void Start()
{
    static bool started = false;
    if (!started) {
        BenchScriptSetUp([](const wchar_t* line) {
            if (std::wcsstr(line, L"[Note")) s_lastNote = line;
        });
        started = true;
    }
    g_services.UpdateViews = RefreshViews;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    s_composite = BenchDocumentOfOneLayer();
    ListClear(g_document->solids);
    s_lastNote.clear();
}

void Evaluate(Entry entry, ScriptState* peer, const std::string& text)
{
    switch (entry) {
    case kUser: ScriptEvaluateScript(text.c_str(), 1); break;
    case kPeer: ScriptEvaluateFrom(peer, text.c_str(), 0); break;
    case kFile:
        if (ScriptFileSizeFits(static_cast<int64_t>(text.size())) && ScriptFileIsText(text.data(), text.size()))
            ScriptEvaluateFrom(ScriptDocumentSource(SCRIPT_SOURCE_FILE), text.c_str(), 0);
        break;
    case kLink: ScriptEvaluateLink(text.c_str()); break;
    }
}

// The case in a child: set-up typed by the user, then the text on its entry point, then
// what `after` measures (the refreshes).
Figures Measure(Entry entry, const std::string& setup, const std::string& text, bool escape,
                const std::function<void(Figures*)>& after = nullptr)
{
    Start();
    ScriptEvaluateScript(setup.c_str(), 0);
    ScriptState* peer = entry == kPeer ? ScriptSourceBegin(SCRIPT_SOURCE_PEER) : nullptr;
    g_scriptClock = WatchedClock;
    g_services.IsKeyDown = EscapeHeldLater;
    s_escapeHeldAt = 0;
    s_escapeFrom = escape ? ScriptThreadClock() + 100000000 : ~0ull;
    s_lastNote.clear();
    Figures f;
    ResetPeak();
    const double resident = ResidentMB();
    const double cpu = CpuSeconds();
    Evaluate(entry, peer, text);
    f.cpu = CpuSeconds() - cpu;
    f.growthMB = PeakMB() - resident;
    if (s_escapeHeldAt) f.escape = static_cast<double>(ScriptThreadClock() - s_escapeFrom) * 1e-9;
    s_escapeFrom = ~0ull;
    if (after) after(&f);
    std::snprintf(f.note, sizeof f.note, "%ls", s_lastNote.c_str());
    return f;
}

// Runs Measure in a child under the processor-time limit and sets the benchmark's counters.
void Report(benchmark::State& state, const char* name, const std::function<Figures()>& measure)
{
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const rlimit cpu{kCpuSeconds, kCpuSeconds + 5};
            setrlimit(RLIMIT_CPU, &cpu);
            const Figures f = measure();
            if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(3);
            _exit(0);
        }
        close(fds[1]);
        Figures f;
        const ssize_t got = read(fds[0], &f, sizeof f);
        close(fds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (got != static_cast<ssize_t>(sizeof f)) {
            const double spent = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec * 1e-6;
            state.counters["killed_after_cpu_s"] = spent;
            std::printf("%s: killed (signal %d) after %.1f s of processor time\n", name,
                        WIFSIGNALED(status) ? WTERMSIG(status) : 0, spent);
            continue;
        }
        state.counters["cpu_s"] = f.cpu;
        state.counters["growth_MB"] = f.growthMB;
        if (f.escape > 0) state.counters["escape_s"] = f.escape;
        if (f.stretch > 0) state.counters["longest_stretch_s"] = f.stretch;
        if (f.first > 0) {
            state.counters["first_refresh_s"] = f.first;
            state.counters["later_refresh_s"] = f.later;
        }
        std::printf("%s: %s\n", name, f.note[0] ? f.note : "(no note)");
    }
}

const std::string kRepeat = "(state (rep n x l) (if (= n 0) l (rep (- n 1) x (ثنائي x l)))) ";
const std::string kRing = "(state ring (_ (_ 0 0 0) (_ 1 0 0) (_ 1 1 0))) (غير-فضل! (فضل ring 2) ring) ";

std::string Walls(int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += "(جدار 0 0 1 " + std::to_string(s_composite) + " 3 " + std::to_string(i) + " 0 " +
                std::to_string(i + 1) + " 0)\n";
    return text;
}

void CircularAreaFromPeer(benchmark::State& state)
{
    Report(state, __func__, [] { return Measure(kPeer, "(مكعب 1)", kRing + "(مساحة ring)", false); });
}
void CircularAreaOfTheUser(benchmark::State& state)
{
    Report(state, __func__, [] { return Measure(kUser, "(مكعب 1)", kRing + "(مساحة ring)", true); });
}

// The long works on existing data, from a peer and from the user (answered by Escape), by
// their argument: 0 one call naming a sphere of 65,536 vertices 200,000 times, 1 the area
// of a list naming it 1,000 times in a loop, 2 a terrain over 60,000 points in a loop, 3
// the last element of a list of 500,000 in a loop.
const std::pair<const char*, std::string> kLongWorks[] = {
    {"(كرة 1 256)", kRepeat + "(مساحة (rep 199999 1 (_ 1)))"},
    {"(كرة 1 256)", kRepeat + "(state big (rep 999 1 (_ 1))) (state (loop) (مساحة big) (loop)) (loop)"},
    {"", "(state (pts n l) (if (= n 0) l (pts (- n 1) (ثنائي (_ n (* n 0.5) (% n 7)) l))))"
         "(state big (pts 60000 (_ (_ 0 0 0)))) (state (loop) (تضاريس 10 10 0.01 big) (loop)) (loop)"},
    {"", kRepeat + "(state big (rep 499999 1 (_ 1))) (state (loop) (رتبة big 499999) (loop)) (loop)"},
};

void LongWorkFromPeer(benchmark::State& state)
{
    const auto& work = kLongWorks[state.range(0)];
    Report(state, __func__, [&work] { return Measure(kPeer, work.first, work.second, false); });
}
void LongWorkOfTheUser(benchmark::State& state)
{
    const auto& work = kLongWorks[state.range(0)];
    Report(state, __func__, [&work] { return Measure(kUser, work.first, work.second, true); });
}

// A source's model procedure that loops, then ten refreshes of the user; beside it, ten
// refreshes with the user's procedure alone.
void LoopingModelProcedure(benchmark::State& state, const char* name, Entry entry, bool withSource)
{
    Report(state, name, [entry, withSource] {
        const std::string text = withSource ? "(state (spin) (spin)) (state model (function () (spin)))" : "(+ 1 2)";
        return Measure(entry, "(state (spin n) (if (< n 20000) (spin (+ n 1)) n)) (state (model) (spin 0))", text,
                       false, [](Figures* f) {
                           for (int32_t refresh = 0; refresh < 10; ++refresh) {
                               const double start = CpuSeconds();
                               UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
                               const double spent = CpuSeconds() - start;
                               if (refresh == 0) f->first = spent;
                               else f->later += spent / 9;
                           }
                       });
    });
}
void LoopingModelProcedureFromFile(benchmark::State& state) { LoopingModelProcedure(state, __func__, kFile, true); }
void LoopingModelProcedureFromPeer(benchmark::State& state) { LoopingModelProcedure(state, __func__, kPeer, true); }
void RefreshesWithoutASource(benchmark::State& state) { LoopingModelProcedure(state, __func__, kFile, false); }

void KeptStringCopiesFromPeer(benchmark::State& state)
{
    Report(state, __func__, [] {
        return Measure(kPeer, "", "(state (keep l) (keep (ثنائي (رمز->جملة '" + std::string(999, 'a') + ") l))) (keep (_ 0))",
                       false);
    });
}

void OpeningParentheses(benchmark::State& state, const char* name, Entry entry)
{
    Report(state, name, [entry] { return Measure(entry, "", std::string(size_t{16} << 20, '('), false); });
}
void OpeningParenthesesFromFile(benchmark::State& state) { OpeningParentheses(state, __func__, kFile); }
void OpeningParenthesesFromPeer(benchmark::State& state) { OpeningParentheses(state, __func__, kPeer); }

std::string Additions(int32_t count)
{
    return "(state (add n) (ربط_مستخدم (عدد->جملة n) 0 0 0 0) (if (< n " + std::to_string(count) +
           ") (add (+ n 1)) n)) (add 1)";
}
// A peer's text may not add users (each copy's own): an imported file's may.
void UserAdditionsFromFile(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    Report(state, __func__, [count] { return Measure(kFile, "", Additions(count), false); });
}

void WallsFromFile(benchmark::State& state)
{
    Report(state, __func__, [] {
        Start();
        return Measure(kFile, "", Walls(100000), false);
    });
}
void WallsFromPeer(benchmark::State& state)
{
    Report(state, __func__, [] {
        Start();
        return Measure(kPeer, "", Walls(10000), false);
    });
}
void ArrayOfCubesOfTheUser(benchmark::State& state)
{
    Report(state, __func__, [] { return Measure(kUser, "", "(صفيف 600 1 2 (مكعب 1))", false); });
}

// A run of texts from one source, one after another as they arrive: `count` times the
// text from one peer (or the document's source of files or links), the figures over all.
Figures MeasureRun(Entry entry, const std::string& text, int32_t count)
{
    return Measure(entry, "", "", false, [entry, text, count](Figures* f) {
        ScriptState* source = entry == kPeer ? ScriptSourceBegin(SCRIPT_SOURCE_PEER)
                                             : ScriptDocumentSource(entry == kFile ? SCRIPT_SOURCE_FILE : SCRIPT_SOURCE_LINK);
        s_lastNote.clear();
        ResetPeak();
        const double resident = ResidentMB();
        const double cpu = CpuSeconds();
        for (int32_t k = 0; k < count; ++k) Evaluate(entry, source, text);
        f->cpu = CpuSeconds() - cpu;
        f->growthMB = PeakMB() - resident;
        if (entry == kPeer) ScriptSourceEnd(source);
    });
}

void EightLoopingTextsFromPeer(benchmark::State& state)
{
    Report(state, __func__, [] { return MeasureRun(kPeer, "(state (spin) (spin)) (spin)", 8); });
}
void EightLoopingTextsFromFile(benchmark::State& state)
{
    Report(state, __func__, [] { return MeasureRun(kFile, "(state (spin) (spin)) (spin)", 8); });
}

// A text whose first expression loops, padded by a comment to the 16 MiB of a frame or file.
std::string PaddedLoop()
{
    std::string text = "(state (spin) (spin)) (spin) ;";
    text.resize(size_t{16} << 20, 'x');
    return text;
}
void PaddedLoopFromPeer(benchmark::State& state)
{
    Report(state, __func__, [] { return Measure(kPeer, "", PaddedLoop(), false); });
}
void PaddedLoopFromFile(benchmark::State& state)
{
    Report(state, __func__, [] { return Measure(kFile, "", PaddedLoop(), false); });
}

// Ten texts of one peer, each filling the document to its limit: 0 curves of 100,000
// points, 1 walls.
void TenFillingTextsFromPeer(benchmark::State& state)
{
    const bool walls = state.range(0) == 1;
    Report(state, __func__, [walls] {
        Start();
        const std::string text =
            walls ? "(state (g n) (جدار 0 0 1 " + std::to_string(s_composite) + " 3 n 0 (+ n 1) 0) (g (+ n 1))) (g 0)"
                  : "(state (pts n l) (if (= n 0) l (pts (- n 1) (ثنائي n (ثنائي (% n 7) l))))) (state p (pts 100000 (_ 0 0)))"
                    " (state (g) (منحنى 0 0 1 0 p) (g)) (g)";
        Figures f = MeasureRun(kPeer, text, 10);
        std::printf("TenFillingTextsFromPeer/%d: %u walls, %u curves\n", walls ? 1 : 0, g_document->currentFloor->walls->count,
                    g_document->currentFloor->curves ? g_document->currentFloor->curves->count : 0u);
        std::fflush(stdout);
        return f;
    });
}

// ---- A peer's text whose maquette costs more than it seems: its elements are made once it
// ends, within its account, and what that stops is made by its follow-ups, each within a
// share of its own (as the views' refresh runs them). Figures: the processor time of the
// text with its maquette ("text_s"), of its longest follow-up ("longest_follow_up_s"), how
// many follow-ups it took and the time a share stands for ("share_s").

uint64_t s_sourceNow = 1000000000000ull;
uint64_t SourceNow() { return s_sourceNow; }

void MaquetteAfterText(int32_t begins)
{
    if (begins) return;
    if (ScriptState* source = ScriptOutsideSource()) MaquetteRebuildNoted(source);
    else MaquetteRebuild();
}

void BuildDeferred(void* source)
{
    MaquetteBuildDeferred(source);
    MaquetteClipAtElevationFor(source);
}

// The peer's text (made by `text` from the id of the last wall the setup made), then its
// follow-ups until one is done or gives up, the source clock moved a window on before each.
Figures MeasureFollowUps(const std::string& setup, const std::function<std::string(int32_t)>& text)
{
    Start();
    ScriptEvaluateScript(setup.c_str(), 0);
    MaquetteRebuild();
    const List* walls = g_document->currentFloor->walls;
    const int32_t wall = walls->tail ? static_cast<const ElementHeader*>(walls->tail->item)->id : 0;
    g_scriptSourceClock = SourceNow;
    g_scriptClock = WatchedClock;
    s_clockNow = s_longestStretch = 0;
    g_scriptPorts.outermostEvaluation = MaquetteAfterText;
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    Figures f;
    ResetPeak();
    const double resident = ResidentMB();
    double cpu = CpuSeconds();
    Evaluate(kPeer, peer, text(wall));
    f.cpu = CpuSeconds() - cpu;
    int32_t followUps = 0;
    while (MaquetteDeferredCount(peer) && followUps < 20) {
        s_sourceNow += (SCRIPT_SHARE_WINDOW_SECONDS + 1) * 1000000000ull;
        cpu = CpuSeconds();
        const int32_t outcome = ScriptSourceFollowUp(peer, BuildDeferred, peer);
        f.first = std::max(f.first, CpuSeconds() - cpu);
        ++followUps;
        if (outcome == SCRIPT_FOLLOW_UP_NEVER) MaquetteAbandonDeferred(peer);
        if (outcome != SCRIPT_FOLLOW_UP_AGAIN) break;
    }
    f.growthMB = PeakMB() - resident;
    std::printf("peak resident set %.0f MB (%.0f MB before the text)\n", PeakMB(), resident);
    f.later = followUps;
    f.stretch = static_cast<double>(s_longestStretch) * 1e-9;
    g_scriptPorts.outermostEvaluation = nullptr;
    std::printf("%u solids, %zu elements given up to the user\n", g_document->solids->count, MaquetteGivenUpCount());
    std::fflush(stdout);
    return f;
}

void ReportFollowUps(benchmark::State& state, const char* name, const std::function<Figures()>& measure)
{
    Report(state, name, measure);
    // Report's counters of the model procedure's case are the follow-ups' here.
    if (state.counters.count("first_refresh_s")) {
        state.counters["longest_follow_up_s"] = state.counters["first_refresh_s"];
        state.counters["follow_ups"] = state.counters["later_refresh_s"];
        state.counters.erase("first_refresh_s");
        state.counters.erase("later_refresh_s");
    }
    state.counters["text_s"] = state.counters["cpu_s"];
    state.counters.erase("cpu_s");
    state.counters["share_s"] =
        static_cast<double>(ScriptDeadlineSpan(SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_SHORTEST_DEADLINE_NS)) * 1e-9;
}

// A slab of 40 x 40 m whose holes lie in a grid: `grid` slits 38 m long and 5 cm wide along
// x crossing as many along y, with a cluster of `cluster` x `cluster` squares of 4 mm, 8 mm
// apart, in one of the grid's cells.
std::string GridWithACluster(int32_t grid, int32_t cluster)
{
    const std::string g = std::to_string(grid), c = std::to_string(cluster), step = std::to_string(38.0 / grid);
    return "(state (sq x y s) (_ x y (+ x s) y (+ x s) (+ y s) x (+ y s)))"
           "(state (row x y n step s acc) (if (= n 0) acc (row (+ x step) y (- n 1) step s (ثنائي (sq x y s) acc))))"
           "(state (rows x y n m step s acc) (if (= n 0) acc (rows x (+ y step) (- n 1) m step s (row x y m step s acc))))"
           "(state D " + step + ")"
           "(state (h i acc) (if (= i " + g + ") acc (h (+ i 1)"
           " (ثنائي (_ -19 (+ -19 (* i D)) 19 (+ -19 (* i D)) 19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D)))"
           " (ثنائي (_ (+ -19 (* i D)) -19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D)) 19 (+ -19 (* i D)) 19) acc)))))"
           "(تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0.2 (ثنائي (_ -20 -20 20 -20 20 20 -20 20)"
           " (rows 0.001 0.001 " + c + " " + c + " 0.008 0.004 (h 0 (_ (sq -19.9 -19.9 0.05)))))))))))";
}

void GridWithAClusterFromPeer(benchmark::State& state)
{
    const int32_t grid = static_cast<int32_t>(state.range(0)), cluster = static_cast<int32_t>(state.range(1));
    ReportFollowUps(state, __func__, [grid, cluster] {
        return MeasureFollowUps("", [grid, cluster](int32_t) { return GridWithACluster(grid, cluster); });
    });
    state.counters["text_bytes"] = static_cast<double>(GridWithACluster(grid, cluster).size());
}

// The peer's loop of 20,000 openings, each where the last is, in a wall of 400 m of the user's.
void CoincidingOpeningsFromPeer(benchmark::State& state)
{
    ReportFollowUps(state, __func__, [] {
        return MeasureFollowUps("(جدار 0 0 1 " + std::to_string(s_composite) + " 3 0 0 400 0)", [](int32_t wall) {
            return "(state (op n) (فتحة 0 0 0 " + std::to_string(wall) +
                   " 10 11 0.9 1.2 0) (if (< n 20000) (op (+ n 1)) n)) (op 0)";
        });
    });
}

// A peer's text that makes one wall n times, every one at the same joint, with the peer's
// limits: its follow-ups build what it deferred, each within a share. 1: the text then loops
// until its units are spent, so that the maquette of every wall is left to the follow-ups.
void SameWallFromPeer(benchmark::State& state)
{
    const std::string n = std::to_string(state.range(0));
    const std::string spin = state.range(1) ? " (state (spin) (spin)) (spin)" : "";
    ReportFollowUps(state, __func__, [n, spin] {
        return MeasureFollowUps("", [n, spin](int32_t) {
            return "(state (h k) (جدار 0 0 1 " + std::to_string(s_composite) +
                   " 3 0 0 4 0) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g " + n + ")" + spin;
        });
    });
}

// The user's build of a slab of k x k crossing slits (tests/geometry/slab_families.h), as Run
// makes what was given up: the longest stretch of processor time between two questions to
// the stop seam ("longest_stretch_s", what Escape may wait for at worst), the build's
// ("build_s") and the units it charged.
uint64_t s_seamLast = 0, s_seamLongest = 0, s_seamUnits = 0;

bool WatchedSeam(uint64_t units)
{
    const uint64_t now = ScriptThreadClock();
    s_seamLongest = std::max(s_seamLongest, now - s_seamLast);
    s_seamLast = now;
    s_seamUnits += units;
    return false;
}

void CrossingSlitsBuiltByTheUser(benchmark::State& state)
{
    const int32_t k = static_cast<int32_t>(state.range(0));
    Report(state, __func__, [k] {
        Start();
        SlabRecord* slab = SlabCopy(g_document->slabTemplate);
        for (const auto& contour : SlabFamilyCrossingSlits(k).contours)
            ListAppend(slab->contours->contours, PathCreateClosed(contour.data(), static_cast<uint32_t>(contour.size())));
        slab->height = 0.2;
        SlabLink(slab);
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = WatchedSeam;
        Figures f;
        const double cpu = CpuSeconds();
        s_seamLast = ScriptThreadClock();
        s_seamLongest = s_seamUnits = 0;
        MaquetteRebuild();
        WatchedSeam(0);
        f.cpu = CpuSeconds() - cpu;
        g_workShouldStop = outer;
        f.stretch = static_cast<double>(s_seamLongest) * 1e-9;
        f.first = static_cast<double>(s_seamUnits);
        std::printf("%s/%d: %u solids, %.0f units charged\n", __func__, k, g_document->solids->count, f.first);
        return f;
    });
    state.counters["build_s"] = state.counters["cpu_s"];
    state.counters.erase("cpu_s");
    state.counters.erase("first_refresh_s");
    state.counters.erase("later_refresh_s");
}

BENCHMARK(CircularAreaFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CircularAreaOfTheUser)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LongWorkFromPeer)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LongWorkOfTheUser)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopingModelProcedureFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopingModelProcedureFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefreshesWithoutASource)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(KeptStringCopiesFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpeningParenthesesFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpeningParenthesesFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(UserAdditionsFromFile)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WallsFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WallsFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayOfCubesOfTheUser)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EightLoopingTextsFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EightLoopingTextsFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PaddedLoopFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PaddedLoopFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TenFillingTextsFromPeer)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GridWithAClusterFromPeer)->Args({330, 20})->Args({360, 20})->Args({400, 20})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CoincidingOpeningsFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SameWallFromPeer)->ArgsProduct({{12000, 16000}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CrossingSlitsBuiltByTheUser)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
