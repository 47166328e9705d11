// The figures of the runaways a text may try, on the entry points the program really
// uses (the user's console, a peer's text in its connection's state, an imported script
// file in the document's state of files, an accepted script link), and of the ordinary
// work that must still pass:
// - cpu_s: processor time of the text, to its note for a runaway;
// - growth_MB: growth of the resident set's peak over the text;
// - escape_s: for the user's runaways, processor time from Escape going down (after 0.1 s
//   of work) to the end of the text;
// - per-refresh figures for a source's model procedure that loops.
// Each case runs in a child process of its own, so that its memory starts fresh, under a
// processor-time limit of 60 s: a case still unbounded shows as "killed" with that time.
// The interpreter's own speed is bench/script_vs_tinyscheme.cpp's.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "base/services.h"
#include "bench/bench_script.h"
#include "base/view_bits.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/settings.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

namespace {

constexpr rlim_t kCpuSeconds = 60;

enum Entry { kUser, kPeer, kFile, kLink };

struct Figures {
    double cpu = 0;
    double growthMB = 0;
    double escape = 0;
    double first = 0;  // the first of the refreshes, for the model procedure's case
    double later = 0;  // the mean of the nine refreshes after it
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

uint64_t WatchedClock()
{
    s_clockNow = ScriptThreadClock();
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
    if (g_document) DocumentDestroy();
    DocumentCreate(0);
    ListClear(g_document->solids);
    if (g_document->materials->count == 0) ListAppend(g_document->materials, MaterialCreate());
    CompositeRecord* c = CompositeCreate();
    ListAppend(g_document->composites, c);
    MaterialRecord* material = MaterialCreate();
    ListAppend(g_document->materials, material);
    LayerRecord* layer = LayerCreate();
    layer->thickness = 0.2;
    layer->composite = c;
    layer->material = material;
    ListAppend(c->layers, layer);
    ListAppend(material->layers, layer);
    DocumentSetCurrentComposite(c, 7);
    s_composite = ListIndexOf(g_document->composites, c);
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
void UserAdditionsFromPeer(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    Report(state, __func__, [count] { return Measure(kPeer, "", Additions(count), false); });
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
BENCHMARK(UserAdditionsFromPeer)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WallsFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WallsFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayOfCubesOfTheUser)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EightLoopingTextsFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EightLoopingTextsFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PaddedLoopFromPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PaddedLoopFromFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TenFillingTextsFromPeer)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
