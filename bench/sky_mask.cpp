// Rays of a 720 x 360 rectangular shading mask per second, from a point at the corner of a
// generated town of about 24,000 triangles (the faces of some 2,000 walls) and of ten times
// as many triangles. The spatial index must keep the time nearly flat as the model grows:
// at most twice the time for ten times the faces.
#include <benchmark/benchmark.h>

#include "base/list.h"
#include "geometry/solid.h"
#include "pages/physics/sky_mask.h"
#include "tests/support/scene_builders.h"

namespace {

constexpr int32_t kWidth = 720, kHeight = 360;

void BM_MaskRays(benchmark::State& state)
{
    List* solids = ListCreate(nullptr, nullptr);
    SceneTown(solids, static_cast<int32_t>(state.range(0)));
    SkyIndex* index = SkyIndexBuild(solids);
    const Vec4 o = Vec4Make(-1.0, -1.0, 1.5);
    ChartMapping m;
    MaskRectMapping(&m, kWidth + 60, kHeight + 60);
    int64_t rays = 0, hidden = 0;
    for (auto _ : state) {
        for (int32_t x = 30; x < kWidth + 30; x++)
            for (int32_t y = 30; y < kHeight + 30; y++) {
                const Vec4 p = ChartPoint(&m, x, y);
                hidden += SkyIsObstructed(index, o, SkyDirection(p.x, p.y)) ? 1 : 0;
            }
        rays += kWidth * kHeight;
    }
    state.SetItemsProcessed(rays);
    state.counters["hidden share"] = static_cast<double>(hidden) / rays;
    SkyIndexDestroy(&index);
    for (SolidRecord* s : ListItems<SolidRecord>(solids)) SolidDestroy(&s);
    ListDestroy(&solids);
}

}  // namespace

BENCHMARK(BM_MaskRays)->Arg(24000)->Arg(240000)->Unit(benchmark::kMillisecond);
