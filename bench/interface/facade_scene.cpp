// The elevation's repaint of a peer's star of holes, without the drawing calls: the creases
// and borders of a slab whose middle point is a corner of every hole, 4,000, 8,000 and
// 20,000 holes (some 16, 32 and 80 thousand faces at that point). Each size prints its time
// per face and its ratio to the size before it ("ratio", against "holes_ratio", the ratio of
// the holes): the time should grow with the faces, not with their square.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <map>

#include "geometry/solid.h"
#include "views/facade_scene.h"

#include "tests/support/scene_builders.h"

namespace {

void FacadeRepaintOfAStar(benchmark::State& state)
{
    static std::map<int64_t, double> seconds;
    const int64_t holes = state.range(0);
    SolidRecord* star = SceneStarSlab(static_cast<int32_t>(holes));
    if (!star) {
        state.SkipWithError("no solid");
        return;
    }
    const Vec4 normal = Vec4Make(0, 1, 0, 0), offset = FacadeEdgeOffset(normal, 0.1);
    double total = 0;
    size_t segments = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        segments = FacadeEdgeSegments(star, normal, offset).size();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double each = total / static_cast<double>(state.iterations());
    seconds[holes] = each;
    auto here = seconds.find(holes);
    if (here != seconds.begin()) {
        state.counters["ratio"] = each / std::prev(here)->second;
        state.counters["holes_ratio"] = static_cast<double>(holes) / static_cast<double>(std::prev(here)->first);
    }
    state.counters["faces"] = static_cast<double>(star->faces->count);
    state.counters["at_middle"] = static_cast<double>(SceneFacesAt(star, Vec4Make(20, 20, 0)));
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["ns_per_face"] = each * 1e9 / static_cast<double>(star->faces->count);
    SolidDestroy(&star);
}

// The same repaint with the edges kept from the one before (nothing changed: the lists are
// compared, the edges not found again), and the first paint after an edit (compared, found
// and recorded), against finding them alone.
void FacadeRepaintKept(benchmark::State& state)
{
    const bool edited = state.range(1) != 0;
    SolidRecord* star = SceneStarSlab(static_cast<int32_t>(state.range(0)));
    if (!star) {
        state.SkipWithError("no solid");
        return;
    }
    const Vec4 normal = Vec4Make(0, 1, 0, 0), offset = FacadeEdgeOffset(normal, 0.1);
    FacadeEdgeCache cache;
    cache.Segments(star, normal, offset);
    for (auto _ : state) {
        if (edited) {
            state.PauseTiming();
            SolidTranslate(star, 1e-3, 0, 0);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(cache.Segments(star, normal, offset).size());
    }
    state.counters["faces"] = static_cast<double>(star->faces->count);
    state.counters["found"] = static_cast<double>(cache.Found());
    SolidDestroy(&star);
}

}  // namespace

BENCHMARK(FacadeRepaintKept)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(FacadeRepaintOfAStar)->Arg(4000)->Arg(8000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);
