// Critical-path dates of a schedule whose tasks come in pairs, each task linked to both
// tasks of the next pair: the paths double with every pair, the work should grow only
// with the tasks and links.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/dependency.h"
#include "model/document.h"
#include "model/task.h"

namespace {

struct Schedule {
    std::vector<TaskRecord*> tasks;

    explicit Schedule(int n)
    {
        DocumentCreate(0);
        for (int k = 0; k < n; k++) {
            TaskRecord* t = TaskCopy(g_document->taskTemplate);
            t->start.x = 2.0 * (k / 2);
            t->end.x = t->start.x + 1.0 + 0.5 * (k % 2);
            TaskLink(t);
            tasks.push_back(t);
        }
        for (int k = 0; k + 2 < n; k++)
            for (int next = (k / 2 + 1) * 2; next < (k / 2 + 2) * 2 && next < n; next++) {
                DependencyRecord* d = DependencyCopy(g_document->dependencyTemplate);
                d->predecessor = tasks[k];
                d->successor = tasks[next];
                DependencyLink(d);
            }
    }
    ~Schedule() { DocumentDestroy(); }
};

// One early start of the last task and one late finish of the first: each walks the whole
// schedule.
void BM_TaskDates(benchmark::State& state)
{
    Schedule s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TaskEarlyStart(s.tasks.back()));
        benchmark::DoNotOptimize(TaskLateFinish(s.tasks.front()));
    }
    state.SetItemsProcessed(state.iterations() * 2);  // dates
    state.counters["tasks"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TaskDates)->Arg(52)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
