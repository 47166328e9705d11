// A slab whose outline holds many small triangular holes: extruding it (joining the holes
// into the outline and cutting the caps) should grow gently with the number of holes, and
// so should the maquette build that makes it again each time the document is opened.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <map>

#include "geometry/region.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "model/slab.h"

#include "bench/bench_rooms.h"

namespace {

PathRecord* Contour(std::initializer_list<Vec4> pts)
{
    PathRecord* path = PathCreate();
    for (const Vec4& p : pts) {
        PointNode* n = PointNodeCreate();
        n->position = p;
        ListAppend(path->points, n);
    }
    return path;
}

// A square of 1 m cells, one triangle cut out of each of the first `holes` cells; lined up,
// a rectangle instead, all on the lines x + 0.2, x + 0.6, y + 0.2 and y + 0.7, so that
// every bridge runs in line with holes' edges.
void FillHoledSquare(RegionRecord* region, int holes, bool linedUp = false)
{
    int side = static_cast<int>(std::ceil(std::sqrt(holes)));
    double s = side;
    ListAppend(region->contours, Contour({Vec4Make(0, 0, 0), Vec4Make(s, 0, 0), Vec4Make(s, s, 0), Vec4Make(0, s, 0)}));
    for (int k = 0; k < holes; k++) {
        double x = k % side, y = k / side;
        ListAppend(region->contours,
                   linedUp ? Contour({Vec4Make(x + 0.2, y + 0.2, 0), Vec4Make(x + 0.2, y + 0.7, 0),
                                      Vec4Make(x + 0.6, y + 0.7, 0), Vec4Make(x + 0.6, y + 0.2, 0)})
                           : Contour({Vec4Make(x + 0.2, y + 0.2, 0), Vec4Make(x + 0.4, y + 0.7, 0),
                                      Vec4Make(x + 0.7, y + 0.3, 0)}));
    }
}

// Each size's time per iteration, to print its ratio to the size before it; one table for
// each kind of square.
void ReportRatio(benchmark::State& state, int n, double seconds, bool linedUp)
{
    static std::map<int, double> kinds[2];
    std::map<int, double>& all = kinds[linedUp];
    double each = seconds / static_cast<double>(state.iterations());
    all[n] = each;
    auto here = all.find(n);
    if (here != all.begin()) state.counters["ratio"] = each / std::prev(here)->second;
    state.SetComplexityN(n);
}

void ExtrudeSquare(benchmark::State& state, bool linedUp)
{
    int n = static_cast<int>(state.range(0));
    RegionRecord* region = RegionCreate();
    FillHoledSquare(region, n, linedUp);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        SolidRecord* solid = SolidExtrude(region, 1, 1, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!solid) state.SkipWithError("no solid");
        benchmark::DoNotOptimize(solid);
        SolidDestroy(&solid);
    }
    RegionDestroy(&region);
    ReportRatio(state, n, seconds, linedUp);
}

void BM_ExtrudeHoledSquare(benchmark::State& state) { ExtrudeSquare(state, false); }
void BM_ExtrudeLinedUpSquare(benchmark::State& state) { ExtrudeSquare(state, true); }

// The maquette of a document holding one such slab, as opening the document builds it.
void BM_MaquetteOfHoledSlab(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    DocumentCreate(0);
    BenchWallComposite();
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    FillHoledSquare(slab->contours, n);
    slab->height = 0.2;
    SlabLink(slab);
    for (auto _ : state) {
        MaquetteBuild();
        if (g_document->solids->count != 1) state.SkipWithError("no slab");
        state.PauseTiming();
        ListClear(g_document->solids);
        state.ResumeTiming();
    }
    DocumentDestroy();
}

}  // namespace

BENCHMARK(BM_ExtrudeHoledSquare)->Arg(625)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ExtrudeLinedUpSquare)->Arg(625)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MaquetteOfHoledSlab)->Arg(2500)->Unit(benchmark::kMillisecond);
