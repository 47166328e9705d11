// What texts really cost against what their account charges them, and how long the
// runaways that texts from outside may try run before their account stops them:
// - Calibration: an evaluator loop, a sphere of 65,536 vertices and a wall each, in
//   nanoseconds per work unit they are charged (the units are meant to be equal in time).
// - SphereLoopFromOutside: (عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0), with the
//   limits of every text: seconds to its note, the growth of the resident set, the bytes
//   the account counted.
// - RefreshStormFromOutside: (عرف ح (دالة () (تجديد 1) (هرم 1) (ح)))(ح) with a user's
//   model procedure of about 12 ms.
// - HundredThousandWalls: an imported flat text of 100,000 wall calls, every wall built.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/services.h"
#include "base/view_bits.h"
#include "bench/bench_script.h"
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
#include "tools/journal.h"
#include "tools/posted_steps.h"

namespace {

using Clock = std::chrono::steady_clock;

std::wstring s_lastNote;
int32_t s_runs = 0;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The time of this thread on its core: the machine the figures are taken on is shared.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) {
        ++s_runs;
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
        BenchScriptSetUp([](const wchar_t* line) { s_lastNote = line; });
        started = true;
    }
    g_services.UpdateViews = RefreshViews;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    s_composite = BenchDocumentOfOneLayer();
    s_lastNote.clear();
    s_runs = 0;
}

std::string Wall(int32_t i)
{
    return "(جدار 0 0 1 " + std::to_string(s_composite) + " 3 " + std::to_string(i) + " 0 " + std::to_string(i + 1) +
           " 0)\n";
}

// A user's text under an account of the bench's own: seconds and units charged.
void Charged(const std::string& text, double* seconds, uint64_t* work, uint64_t* bytes)
{
    ScriptAccount account;
    g_scriptAccount = &account;
    const double start = CpuSeconds();
    EvaluateScript(text.c_str(), 0);
    *seconds = CpuSeconds() - start;
    g_scriptAccount = nullptr;
    *work = account.work;
    *bytes = account.bytes;
}

void CalibrateLoop(benchmark::State& state)
{
    for (auto _ : state) {
        Start();
        double seconds = 0;
        uint64_t work = 0, bytes = 0;
        Charged("(state (count n) (if (< n 3000000) (count (+ n 1)) n)) (count 0)", &seconds, &work, &bytes);
        state.counters["ns_per_unit"] = seconds * 1e9 / static_cast<double>(work);
    }
}
BENCHMARK(CalibrateLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void CalibrateSphere(benchmark::State& state)
{
    for (auto _ : state) {
        Start();
        double seconds = 0;
        uint64_t work = 0, bytes = 0;
        const size_t resident = ResidentBytes();
        Charged("(كرة 1 256) (كرة 1 256) (كرة 1 256) (كرة 1 256)", &seconds, &work, &bytes);
        state.counters["ns_per_unit"] = seconds * 1e9 / static_cast<double>(work);
        state.counters["seconds_each"] = seconds / 4;
        state.counters["bytes_counted"] = static_cast<double>(bytes) / 4;
        state.counters["bytes_resident"] = static_cast<double>(ResidentBytes() - resident) / 4;
    }
}
BENCHMARK(CalibrateSphere)->Iterations(1)->Unit(benchmark::kMillisecond);

void CalibrateWall(benchmark::State& state)
{
    for (auto _ : state) {
        Start();
        std::string walls;
        for (int32_t i = 0; i < 20000; ++i) walls += Wall(i);
        const double start = CpuSeconds();
        EvaluateRemoteScript(walls.c_str(), 0);
        const double seconds = CpuSeconds() - start;
        state.counters["us_each"] = seconds * 1e6 / 20000;
        state.counters["ns_per_unit"] = seconds * 1e9 / (20000.0 * static_cast<double>(SCRIPT_WORK_PER_CHANGE));
        state.counters["walls_built"] = g_document->currentFloor->walls->count;
    }
}
BENCHMARK(CalibrateWall)->Iterations(1)->Unit(benchmark::kMillisecond);

void SphereLoopFromOutside(benchmark::State& state)
{
    for (auto _ : state) {
        Start();
        const size_t resident = ResidentBytes();
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        EvaluateRemoteScript("(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)", 0);
        state.counters["seconds"] = Seconds(start);
        state.counters["cpu_seconds"] = CpuSeconds() - cpu;
        state.counters["growth_MB"] = static_cast<double>(ResidentBytes() - resident) / (1 << 20);
        state.counters["solids"] = g_document->solids->count;
        std::printf("sphere loop from outside: %ls\n", s_lastNote.c_str());
    }
}
BENCHMARK(SphereLoopFromOutside)->Iterations(1)->Unit(benchmark::kMillisecond);

void RefreshStormFromOutside(benchmark::State& state)
{
    for (auto _ : state) {
        Start();
        // A model procedure of about 12 ms: a spin and a sphere of 48 segments.
        EvaluateScript("(state (spin n) (if (< n 120000) (spin (+ n 1)) n))"
                       "(state (model) (spin 0) (كرة 1 48))",
                       0);
        auto start = Clock::now();
        RunModelProcedure();
        state.counters["model_ms"] = Seconds(start) * 1000;
        start = Clock::now();
        const double cpu = CpuSeconds();
        EvaluateRemoteScript("(عرف ح (دالة () (تجديد 1) (هرم 1) (ح)))(ح)", 0);
        state.counters["seconds"] = Seconds(start);
        state.counters["cpu_seconds"] = CpuSeconds() - cpu;
        state.counters["refreshes"] = s_runs;
        std::printf("refresh storm from outside: %ls\n", s_lastNote.c_str());
    }
}
BENCHMARK(RefreshStormFromOutside)->Iterations(1)->Unit(benchmark::kMillisecond);

void HundredThousandWalls(benchmark::State& state)
{
    for (auto _ : state) {
        Start();
        std::string text;
        for (int32_t i = 0; i < 100000; ++i) text += Wall(i);
        const auto start = Clock::now();
        const double cpu = CpuSeconds();
        const size_t resident = ResidentBytes();
        EvaluateRemoteScript(text.c_str(), 0);
        state.counters["seconds"] = Seconds(start);
        state.counters["cpu_seconds"] = CpuSeconds() - cpu;
        state.counters["growth_MB"] = static_cast<double>(ResidentBytes() - resident) / (1 << 20);
        state.counters["walls_built"] = g_document->currentFloor->walls->count;
        state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
        std::printf("100,000 walls from outside: %ls\n", s_lastNote.c_str());
    }
}
BENCHMARK(HundredThousandWalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
