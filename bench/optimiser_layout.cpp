// A space-layout run of the genetic optimiser: 50 generations of 50 variants over a
// programme of twelve related spaces. Each evaluation is O(spaces²) box tests and should
// allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/random.h"
#include "model/document.h"
#include "model/optimiser.h"
#include "model/settings.h"
#include "model/space.h"

namespace {

void BM_OptimiserLayoutRun(benchmark::State& state)
{
    DocumentCreate(0);
    int32_t spaces = static_cast<int32_t>(state.range(0));
    static_cast<SpaceRecord*>(g_document->spaces->head->item)->area = 12.0;
    for (int32_t i = 1; i < spaces; i++) {
        SpaceRecord* s = SpaceCopy(g_document->spaceTemplate);
        s->area = 8.0 + i % 5 * 4.0;
        for (int32_t k = 0; k < i; k++) {
            int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            *cell = (i + k) % 3;  // 0, 1 or 2
            ListAppend(s->relations, cell);
        }
        SpaceLink(s);
    }
    g_optimiserMode = 1;
    g_optimiserPopulation = 50;
    g_optimiserGenerations = 50;
    RandomSeed(1);
    for (auto _ : state) {
        List* before = g_document->generations;
        g_document->currentChromosome = nullptr;
        OptimiserRun();
        ListDestroy(&before);  // the optimiser tool's transaction would keep it
    }
    state.SetItemsProcessed(state.iterations() * 50 * 50);  // evaluations
    g_optimiserMode = 0;
    DocumentDestroy();
}
BENCHMARK(BM_OptimiserLayoutRun)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
