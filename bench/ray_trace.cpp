// Primary rays per second of the ray-cast picture, one thread, over a generated town of
// blocks and balls of 10,000 and 100,000 triangles. The octree must keep the cost of a ray
// nearly flat as the town grows: at most twice per ray for ten times the triangles.
//
// Two views: "street" looks from the town's corner across it, the same view whatever its
// size (the larger town stands further behind); "whole" frames the whole town, so that
// each pixel covers ten times the triangles in the larger one.
#include <benchmark/benchmark.h>

#include "model/camera.h"
#include "model/document.h"
#include "model/ray_trace.h"
#include "tests/support/scene_builders.h"

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

void SetUpTown(int32_t triangles, bool whole)
{
    if (g_document) DocumentDestroy();
    DocumentCreate(0);
    double side = SceneTown(g_document->solids, triangles);
    Vec4 eye = Vec4Make(-15, -15, 30), target = Vec4Make(30, 30, 0);
    if (whole) {
        eye = Vec4Make(-0.3 * side, -0.3 * side, 0.6 * side);
        target = Vec4Make(0.5 * side, 0.5 * side, 0);
    }
    CameraLookAt(g_document->currentCamera, &eye, &target);
    g_siteSun.zenith = 40;
    g_siteSun.azimuth = 200;
    g_renderThreads = 1;
    RayTraceBegin(kWidth, kHeight);
}

// Traces every pixel's primary ray with `trace` over and over, counting the rays.
template <typename Trace>
void TraceRays(benchmark::State& state, Trace trace)
{
    SetUpTown(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    int64_t rays = 0;
    for (auto _ : state) {
        for (int32_t row = 0; row < kHeight; row++)
            for (int32_t column = 0; column < kWidth; column++) {
                SegmentRecord ray;
                RayTracePrimaryRay(&ray, row, column);
                trace(ray);
            }
        rays += kWidth * kHeight;
    }
    state.SetItemsProcessed(rays);
    state.counters["triangles"] = g_traceRecordCount - 1;
}

// The nearest-hit search of every pixel's primary ray.
void BM_PrimaryRays(benchmark::State& state)
{
    TraceRays(state, [](const SegmentRecord& ray) {
        Vec4 point;
        double depth, start = 0;
        int32_t index;
        RayNearestHit(&ray, &point, &depth, &index, &start);
        benchmark::DoNotOptimize(index);
    });
}

// Whole pixels: the primary ray, its shading and its shadow ray.
void BM_ShadedPixels(benchmark::State& state)
{
    TraceRays(state, [](const SegmentRecord& ray) {
        Vec4 point;
        double depth;
        int32_t index;
        uint8_t colour[3];
        RayTracePixel(&ray, &point, &depth, &index, colour);
        benchmark::DoNotOptimize(colour);
    });
}

// Each with the street view and the whole town, at both sizes.
BENCHMARK(BM_PrimaryRays)
    ->ArgNames({"triangles", "whole"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadedPixels)
    ->ArgNames({"triangles", "whole"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
