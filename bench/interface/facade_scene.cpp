// The elevation's repaint of a peer's star of holes, without the drawing calls: the creases
// and borders of a slab whose middle point is a corner of every hole, 4,000, 8,000 and
// 20,000 holes (some 16, 32 and 80 thousand faces at that point). Each size prints its time
// per face and its ratio to the size before it ("ratio", against "holes_ratio", the ratio of
// the holes): the time should grow with the faces, not with their square.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <map>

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

}  // namespace

BENCHMARK(FacadeRepaintOfAStar)->Arg(4000)->Arg(8000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond);
