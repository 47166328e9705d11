// The figures of the import of an interoperable script file at the size limit, all blank
// lines but a lamp at its end, read from the disk as the Import command reads it:
// - BlankLinesScript: the file read and made into its script, before anything runs;
// - BlankLinesFile: the whole import, the lamp made (wall-clock time per iteration; cpu_s is
//   the processor time, growth_MB the growth of the resident set's peak over it);
// - EscapeDuringBlankLinesFile/N: Escape goes down after N ms of the import's processor
//   time; escape_ms is the processor time from then to the end of the import, lamps what
//   it made all the same (0: it was stopped).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "base/services.h"
#include "bench/bench_script.h"
#include "base/view_bits.h"
#include "mainwindow/exchange_commands.h"
#include "model/document.h"
#include "model/messages.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

namespace {

uint64_t CpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double MB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::string(field).size();
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return static_cast<double>(std::stoull(line.substr(length))) / 1024;
    return 0;
}

const std::string& BlankLinesPath()
{
    static std::string path;
    if (path.empty()) {
        const std::string lamp = "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)\n";
        path = "/tmp/okf_bench_blank_lines_" + std::to_string(getpid()) + ".qox";
        std::ofstream(path, std::ios::binary)
            << std::string(static_cast<size_t>(SCRIPT_FILE_SIZE_LIMIT) - lamp.size(), '\n') << lamp;
    }
    return path;
}

void Start()
{
    static bool started = false;
    if (!started) {
        BenchScriptSetUp([](const wchar_t*) {});
        DocumentCreate(0);
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        BlankLinesPath();
        started = true;
    }
}

// The file read by `run` as the command reads it once the file is open and its size
// measured.
void Read(const std::function<void(const std::function<size_t(char*, size_t)>&, size_t)>& run)
{
    std::FILE* file = std::fopen(BlankLinesPath().c_str(), "rb");
    if (!file) return;
    run([file](char* into, size_t room) { return std::fread(into, 1, room, file); }, static_cast<size_t>(SCRIPT_FILE_SIZE_LIMIT));
    std::fclose(file);
}

// The import; the lamps it made.
uint32_t Import()
{
    const uint32_t lamps = g_document->lamps->count;
    Read(InteroperableFileRun);
    return g_document->lamps->count - lamps;
}

uint64_t s_downAt = ~0ull;

int32_t EscapeDownLater(int32_t which) { return which == 1 && CpuNs() >= s_downAt ? 1 : 0; }

void BlankLinesScript(benchmark::State& state)
{
    Start();
    g_services.IsKeyDown = [](int32_t) { return 0; };
    size_t size = 0;
    for (auto _ : state) {
        std::string script;
        Read([&](const std::function<size_t(char*, size_t)>& read, size_t length) {
            InteroperableScript(read, length, &script);
        });
        size = script.size();
    }
    state.counters["script_MB"] = static_cast<double>(size) / (1 << 20);
}

void BlankLinesFile(benchmark::State& state)
{
    Start();
    g_services.IsKeyDown = [](int32_t) { return 0; };
    double cpu = 0, growth = 0, lamps = 0;
    for (auto _ : state) {
        ResetPeak();
        const double resident = MB("VmRSS:");
        const uint64_t start = CpuNs();
        lamps += Import();
        cpu += static_cast<double>(CpuNs() - start) * 1e-9;
        growth = std::max(growth, MB("VmHWM:") - resident);
    }
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["growth_MB"] = growth;
    state.counters["lamps"] = lamps / static_cast<double>(state.iterations());
}

void EscapeDuringBlankLinesFile(benchmark::State& state)
{
    Start();
    g_services.IsKeyDown = EscapeDownLater;
    double escape = 0, lamps = 0;
    for (auto _ : state) {
        s_downAt = CpuNs() + static_cast<uint64_t>(state.range(0)) * 1000000ull;
        lamps += Import();
        const uint64_t end = CpuNs();
        escape = std::max(escape, end > s_downAt ? static_cast<double>(end - s_downAt) * 1e-6 : 0.0);
        s_downAt = ~0ull;
    }
    state.counters["escape_ms"] = escape;
    state.counters["lamps"] = lamps / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BlankLinesScript)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BlankLinesFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(EscapeDuringBlankLinesFile)
    ->Arg(0)
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Arg(100)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
