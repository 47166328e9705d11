// Saving, opening and merging a generated project, each beside a plain read of the same
// file: "MB/s" is the project file's bytes over the operation's time, "raw MB/s" the same
// bytes read into memory, "x raw" how many times slower than that the operation runs.
// All three should grow linearly with the number of elements. "peak MB" is the process's
// peak resident size so far (sizes run smallest first, so it is the largest size's peak),
// "heap MB" the heap in use once the operation is done, "faults" the page faults of one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/project_file.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/wall.h"

namespace {

// n elements in thirds of walls, posts and symbols, spread over n / 100 tasks and groups.
void Generate(int n)
{
    DocumentCreate(0);
    DocumentState* d = g_document;
    TaskRecord* root = static_cast<TaskRecord*>(d->tasks->head->item);
    std::vector<TaskRecord*> tasks{root};
    std::vector<GroupRecord*> groups{static_cast<GroupRecord*>(d->groups->head->item)};
    for (int i = 1; i < n / 100; i++) {
        TaskRecord* t = TaskCopy(d->taskTemplate);
        t->parent = root;
        TaskLink(t);
        tasks.push_back(t);
        GroupRecord* g = GroupCreate();
        ListAppend(d->groups, g);
        groups.push_back(g);
    }
    DocumentOrderTasks();
    for (int i = 0; i < n; i++) {
        const double x = (i % 300) * 2.0, y = (i / 300) * 2.0;
        ElementHeader* e = nullptr;
        switch (i % 3) {
        case 0: {
            WallRecord* w = WallCopy(d->wallTemplate);
            Vec4 a = Vec4Make(x, y, 0, 1), b = Vec4Make(x + 1, y, 0, 1);
            WallSetEnds(w, &a, &b);
            e = w;
            break;
        }
        case 1: {
            PostRecord* p = PostCopy(d->postTemplate);
            p->position = Vec4Make(x, y + 1, 0, 1);
            e = p;
            break;
        }
        default: {
            SymbolRecord* s = SymbolCopy(d->symbolTemplate);
            s->position = Vec4Make(x + 1, y + 1, 0, 1);
            e = s;
        }
        }
        e->group = groups[static_cast<size_t>(i) % groups.size()];
        ElementSetTask(e, tasks[static_cast<size_t>(i) % tasks.size()]);
        switch (i % 3) {
        case 0: WallLink(static_cast<WallRecord*>(e)); break;
        case 1: PostLink(static_cast<PostRecord*>(e)); break;
        default: SymbolLink(static_cast<SymbolRecord*>(e));
        }
    }
}

// As the application does at start-up.
const bool s_memoryKept = (MemoryKeepFreed(), true);

const char* kFile = "/tmp/okf_bench_project.okf";
const wchar_t* kPath = L"/tmp/okf_bench_project.okf";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Best of a few plain reads of the whole file into memory, in seconds.
double RawRead(size_t size)
{
    std::vector<char> buffer(size);
    double best = 1e30;
    for (int round = 0; round < 5; round++) {
        auto start = std::chrono::steady_clock::now();
        int fd = open(kFile, O_RDONLY);
        size_t done = 0;
        while (fd >= 0 && done < size) {
            ssize_t n = read(fd, buffer.data() + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (fd >= 0) close(fd);
        benchmark::DoNotOptimize(buffer.data());
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

size_t FileSize()
{
    FILE* f = std::fopen(kFile, "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

// Every fault on memory the process had not touched yet, or had given back, costs tens
// of microseconds on some machines: they tell time lost to the system from time lost here.
long MinorFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times the operation by hand, each run after its own untimed preparation.
template <typename Prepare, typename Run>
void Measure(benchmark::State& state, Prepare prepare, Run run)
{
    Generate(static_cast<int>(state.range(0)));
    ProjectFileWrite(kPath);
    const size_t size = FileSize();
    // The first run in a process also takes the heap's pages from the system; it is
    // timed apart, so that few runs of a large size and many of a small one compare.
    prepare();
    auto first = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run());
    const double firstSeconds = Seconds(std::chrono::steady_clock::now() - first);
    double total = 0;
    long faults = 0;
    for (auto _ : state) {
        prepare();
        const long before = MinorFaults();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run());
        double seconds = Seconds(std::chrono::steady_clock::now() - start);
        faults += MinorFaults() - before;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mb = static_cast<double>(size) / 1e6;
    const double each = total / static_cast<double>(state.iterations());
    const double raw = RawRead(size);
    state.counters["file MB"] = mb;
    state.counters["first ms"] = firstSeconds * 1e3;
    state.counters["MB/s"] = mb / each;
    state.counters["raw MB/s"] = mb / raw;
    state.counters["x raw"] = each / raw;
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    struct mallinfo2 heap = mallinfo2();
    state.counters["heap MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / 1e6;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
    std::remove(kFile);
    DocumentDestroy();
}

void BM_ProjectOpen(benchmark::State& state)
{
    Measure(state, [] {}, [] { return ProjectFileRead(kPath, 0); });
}

// Into a new document each time, so that every run merges into the same project.
void BM_ProjectMerge(benchmark::State& state)
{
    Measure(state, [] { NewDocument(); }, [] { return ProjectFileRead(kPath, 1); });
}

void BM_ProjectSave(benchmark::State& state)
{
    Measure(state, [] {}, [] { return ProjectFileWrite(kPath); });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
}

// A million elements takes seconds to generate; a few runs are enough.
void Large(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1000000)->Iterations(3);
}

}  // namespace

BENCHMARK(BM_ProjectOpen)->Apply(Sizes);
BENCHMARK(BM_ProjectOpen)->Apply(Large);
BENCHMARK(BM_ProjectMerge)->Apply(Sizes);
BENCHMARK(BM_ProjectMerge)->Apply(Large);
BENCHMARK(BM_ProjectSave)->Apply(Sizes);
BENCHMARK(BM_ProjectSave)->Apply(Large);
