// The schedule's per-paint work over the document, without the drawing calls: the tree's
// texts (outline numbers, completions), every dependency's end points and colour, and the
// date grid. 1,000 and 5,000 tasks with two dependencies each; the time should grow
// with the count, not with its square.
#include <benchmark/benchmark.h>

#include "base/list.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/selection.h"
#include "model/task.h"
#include "pages/planning/schedule_dates.h"
#include "pages/planning/schedule_tasks.h"

namespace {

// Tasks in groups of ten under a chain of parents, each linked to the next two.
void BuildProject(int tasks)
{
    DocumentCreate(0);
    TaskRecord* root = g_document->currentTask;
    TaskRecord* parent = root;
    std::vector<TaskRecord*> all;
    for (int i = 0; i < tasks; ++i) {
        if (i % 10 == 0) parent = i % 100 == 0 ? root : all[static_cast<size_t>(i - 10)];
        DocumentSetCurrentTask(parent);
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->start = Vec4Make(i % 365, i, 0);
        t->end = Vec4Make(i % 365 + 5, i, 0);
        t->completion = i % 100;
        TaskLink(t);
        all.push_back(t);
    }
    for (int i = 0; i + 2 < tasks; ++i)
        for (int k = 1; k <= 2; ++k) {
            DependencyRecord* d = DependencyCopy(g_document->dependencyTemplate);
            d->predecessor = all[static_cast<size_t>(i)];
            d->successor = all[static_cast<size_t>(i + k)];
            d->type = (i + k) % 4;
            DependencyLink(d);
        }
}

void SchedulePaintWork(benchmark::State& state)
{
    BuildProject(static_cast<int>(state.range(0)));
    const CivilDate project{2024, 3, 4};
    for (auto _ : state) {
        const auto texts = ScheduleTaskTexts(g_document->tasks);
        int32_t red = 0;
        for (ListNode* n = g_document->dependencies->head; n; n = n->next) {
            const auto* d = static_cast<const DependencyRecord*>(n->item);
            Vec4 from = Vec4Make(0, 0, 0), to = Vec4Make(0, 0, 0);
            DependencyEndPoints(d, &from, &to);
            red += DependencyIsRespected(d) ? 0 : 1;
        }
        const ScheduleGrid grid = ScheduleGridOf(-300, 30, 1200, project, project, project);
        benchmark::DoNotOptimize(texts.size() + static_cast<size_t>(red) + grid.days.size());
    }
    state.counters["tasks"] = static_cast<double>(g_document->tasks->count);
    state.counters["dependencies"] = static_cast<double>(g_document->dependencies->count);
    DocumentDestroy();
}

BENCHMARK(SchedulePaintWork)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
