// The maquette of a building of rooms whose every wall has a window: the build should
// grow linearly with the number of walls. And the rebuild after a wall is added beside
// symbols whose procedure makes their solid: the user's, which runs every procedure
// again, and the one for a text from outside, which runs none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/maquette.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/wall.h"
#include "script/script_runner.h"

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

// Symbols in rows of 100 beside the rooms, each with the procedure `tree`, which makes a box.
void ProcedureSymbols(int count)
{
    g_language = 2;  // the procedure field is "Procedure"
    GroupRecord* group = g_document->currentGroup;
    char* field = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
    std::strcpy(field, "Procedure");
    ListAppend(group->fields, field);
    for (int k = 0; k < count; k++) {
        SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
        s->group = group;
        s->position = Vec4Make(2.0 * (k % 100), -10.0 - 2.0 * (k / 100), 0);
        SymbolLink(s);
        while (s->attributes->count < group->fields->count)
            ListAppend(s->attributes, std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        std::strcpy(ElementGetAttribute(s, "Procedure"), "tree");
    }
    ScriptInstallServices();
    ScriptEvaluateScript("(عرف tree (دالة () (متوج 1 1 2 0)))", 0);
}

// One wall added to 20,000 walls and, for the first two, 1,000 symbols with a procedure:
// 0 the user's rebuild, 1 the rebuild for a text from outside, 2 the user's rebuild
// without the symbols (its element part).
void BM_MaquetteRebuildAfterAWallAdded(benchmark::State& state)
{
    const int64_t mode = state.range(0);
    Building building(20000);
    if (mode != 2) ProcedureSymbols(1000);
    MaquetteRebuild();
    for (auto _ : state) {
        state.PauseTiming();
        WallRecord* w = WallCopy(g_document->wallTemplate);
        w->height = 3.0;
        Vec4 a = Vec4Make(-20, 0, 0), b = Vec4Make(-20, 4, 0);
        WallSetEnds(w, &a, &b);
        WallLink(w);
        WallJoinEnds(w);
        state.ResumeTiming();
        if (mode == 1) benchmark::DoNotOptimize(MaquetteRebuildOutside());
        else MaquetteRebuild();
        state.PauseTiming();
        int procedureSolids = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            procedureSolids += s->originFlags == SOLID_ORIGIN_ELEMENT_PROCEDURE;
        state.counters["procedure_solids"] = procedureSolids;
        WallUnlink(w);
        WallDetachJunctions(w);
        WallDestroy(&w);
        MaquetteRebuild();
        state.ResumeTiming();
    }
    state.SetLabel(mode == 0 ? "user's" : mode == 1 ? "outside" : "user's, no symbols");
}

}  // namespace

BENCHMARK(BM_MaquetteRebuildAfterAWallAdded)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaquetteBuild)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MaquetteFirstBuild)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
