// The copy and the mirror of a sphere at growing segment counts, merging the copy's corners
// through the vertex index (SolidCopy) and, for comparison, by walking the vertex list for
// each corner as the copy once did. The index's time grows with the vertices; the walk's
// with their square, which is why it stops at 128 segments: at 256 one copy takes minutes.
#include <benchmark/benchmark.h>

#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "tests/support/solid_list_walk.h"

namespace {

// The mirror primitive's work: a copy turned over on the x axis.
template <SolidRecord* (*Copy)(const SolidRecord*)>
SolidRecord* Mirror(const SolidRecord* solid)
{
    SolidRecord* c = Copy(solid);
    SolidScale(c, -1, 1, 1);
    return c;
}

// far moves the sphere 10^12 m out, where the coordinates of its vertices are
// a few units of the last place apart.
template <SolidRecord* (*Copy)(const SolidRecord*)>
void Run(benchmark::State& state, double far = 0)
{
    uint32_t n = static_cast<uint32_t>(state.range(0));
    SolidRecord* sphere = SolidCreateSphere(1, n, n);
    if (far != 0) SolidTranslate(sphere, far, far, far);
    for (auto _ : state) {
        SolidRecord* c = Copy(sphere);
        benchmark::DoNotOptimize(c);
        state.PauseTiming();
        SolidDestroy(&c);
        state.ResumeTiming();
    }
    state.counters["vertices"] = sphere->vertices->count;
    state.counters["faces"] = sphere->faces->count;
    SolidDestroy(&sphere);
}

void BM_CopyIndexed(benchmark::State& state) { Run<SolidCopy>(state); }
void BM_MirrorIndexed(benchmark::State& state) { Run<Mirror<SolidCopy>>(state); }
void BM_CopyIndexedFarOut(benchmark::State& state) { Run<SolidCopy>(state, 1e12); }
void BM_CopyListWalk(benchmark::State& state) { Run<SolidCopyByListWalk>(state); }
void BM_MirrorListWalk(benchmark::State& state) { Run<Mirror<SolidCopyByListWalk>>(state); }

}  // namespace

BENCHMARK(BM_CopyIndexed)->RangeMultiplier(2)->Range(32, 256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorIndexed)->RangeMultiplier(2)->Range(32, 256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyIndexedFarOut)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyListWalk)->RangeMultiplier(2)->Range(32, 128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorListWalk)->RangeMultiplier(2)->Range(32, 128)->Unit(benchmark::kMillisecond);
