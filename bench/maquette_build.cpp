// The maquette of a building of rooms whose every wall has a window: the build should
// grow linearly with the number of walls.
#include <benchmark/benchmark.h>

#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/maquette.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/task.h"
#include "model/wall.h"

#include "bench/bench_rooms.h"

namespace {

struct Building {
    explicit Building(int walls)
    {
        DocumentCreate(0);
        BenchWallComposite();

        BenchRooms(walls, 20);
    }
    ~Building() { DocumentDestroy(); }
};

// A rebuild, as every refresh of the views does it: the heap already holds the memory of
// the previous maquette.
void BM_MaquetteBuild(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    Building building(n);
    MaquetteBuild();
    ListClear(g_document->solids);
    for (auto _ : state) {
        MaquetteBuild();
        state.PauseTiming();
        ListClear(g_document->solids);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

// The first build after the building was made: the heap grows for every solid.
void BM_MaquetteFirstBuild(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    Building building(n);
    for (auto _ : state) MaquetteBuild();
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_MaquetteBuild)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MaquetteFirstBuild)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
