// The maquette of a building of rooms whose every wall has a window: the build should
// grow linearly with the number of walls. And the rebuild after a wall is added beside
// symbols whose procedure makes their solid: the user's, which runs every procedure
// again, and the one for a text from outside, which runs none. And the making of K walls
// ending at one point by the user's text, which should grow linearly with K too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

#include "bench/bench_rooms.h"
#include "bench/bench_script.h"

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

// K walls ending at one point, made by the user's own text (mitred there, justification 0,
// or centred, 1), in a fresh document: each joins the junction of those before it. Then
// the user undoes them one by one (untimed by the benchmark; undo_seconds). The walls 5 m
// long lie in a fan of a few degrees, over one another, their faces meeting past them; with
// 2, they are mitred round the whole point and 1 km long, every pair's faces meeting within
// them.
void BM_WallsEndingAtOnePoint(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int justification = static_cast<int>(state.range(1));
    static bool started = false;
    if (!started) {
        BenchScriptSetUp([](const wchar_t*) {});
        started = true;
    }
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    double seconds = 0.0, undoing = 0.0;
    uint32_t members = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Building building(0);
        const std::string c = std::to_string(ListIndexOf(g_document->composites, g_document->currentComposite));
        const bool round = justification == 2;
        const std::string turn =
            "(* n (/ " + std::string(round ? "360.0 " : "6.283185307179586 ") + std::to_string(count) + "))";
        const std::string length = round ? "1000" : "5";
        const std::string text = "(state (w n) (جدار 0 0 " + std::to_string(round ? 0 : justification) + " " + c +
                                 " 3 0 0 (* " + length + " (جتا " + turn + ")) (* " + length + " (جيب " + turn +
                                 ")))) (state (g n) (if (= n " + std::to_string(count) +
                                 ") 0 (g (+ n (if (w n) 1 1))))) (g 0)";
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        ScriptEvaluateScript(text.c_str(), 0);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const JunctionRecord* j = static_cast<const JunctionRecord*>(
            g_document->currentFloor->junctions->head ? g_document->currentFloor->junctions->head->item : nullptr);
        members = j ? j->walls->count : 0;
        start = std::chrono::steady_clock::now();
        for (int k = 0; k < count; k++) UndoTransaction();
        undoing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["seconds"] = seconds;
    state.counters["undo_seconds"] = undoing;
    state.counters["members"] = members;
    state.SetLabel(justification == 2 ? "mitred round the point" : justification ? "centred" : "mitred");
}

}  // namespace

BENCHMARK(BM_WallsEndingAtOnePoint)
    ->ArgsProduct({{3200, 6400, 12800}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaquetteRebuildAfterAWallAdded)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaquetteBuild)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MaquetteFirstBuild)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
