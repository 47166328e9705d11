// Primary rays per second of the ray-cast picture, one thread, over a generated town of
// blocks and balls of 10,000 and 100,000 triangles, beside a reference ray caster's rate on
// the same triangles and rays when it is installed; then a whole picture of the larger
// town on one core and on all of them. The ratios are printed at the end.
//
// Two views: "street" looks from the town's corner across it, the same view whatever its
// size (the larger town stands further behind); "whole" frames the whole town, so that
// each pixel covers ten times the triangles in the larger one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "geometry/face.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/ray_trace.h"
#include "tests/support/scene_builders.h"

#ifdef OKF_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;
// The rates of the last run of each benchmark, by name, for the ratios.
std::map<std::string, double> s_rates;
// Rays the last TraceRays traced.
int64_t s_traced = 0;

std::string Key(const char* what, const benchmark::State& state)
{
    return std::string(what) + "/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1));
}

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
void TraceRays(benchmark::State& state, const char* name, Trace trace)
{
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
    s_traced = rays;
}

// Keeps the best rate of a benchmark's runs (repetitions included): the machine is shared,
// and the best run is the one least disturbed by others.
void KeepRate(benchmark::State& state, const char* name, double count, double seconds)
{
    if (!(seconds > 0)) return;
    double& kept = s_rates[Key(name, state)];
    kept = std::max(kept, count / seconds);
}

// The nearest-hit search of every pixel's primary ray.
void BM_PrimaryRays(benchmark::State& state)
{
    SetUpTown(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    auto start = std::chrono::steady_clock::now();
    TraceRays(state, "ours", [](const SegmentRecord& ray) {
        Vec4 point;
        double depth, from = 0;
        int32_t index;
        RayNearestHit(&ray, &point, &depth, &index, &from);
        benchmark::DoNotOptimize(index);
    });
    KeepRate(state, "ours", s_traced, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

#ifdef OKF_HAVE_EMBREE
// The reference: the same triangles (in single precision, both sides, which is its
// default) and the same primary rays, one ray at a time on this thread.
void BM_EmbreePrimaryRays(benchmark::State& state)
{
    SetUpTown(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = rtcNewScene(device);
    RTCGeometry mesh = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    std::vector<const FaceRecord*> faces;
    for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids))
        for (const FaceRecord* face : ListItems<FaceRecord>(solid->faces)) faces.push_back(face);
    float* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                                  3 * sizeof(float), 3 * faces.size()));
    unsigned* triangles = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), faces.size()));
    for (size_t k = 0; k < faces.size(); k++) {
        const Vec4* corners[3] = {&faces[k]->a->position, &faces[k]->b->position, &faces[k]->c->position};
        for (int i = 0; i < 3; i++) {
            vertices[9 * k + 3 * i] = static_cast<float>(corners[i]->x);
            vertices[9 * k + 3 * i + 1] = static_cast<float>(corners[i]->y);
            vertices[9 * k + 3 * i + 2] = static_cast<float>(corners[i]->z);
            triangles[3 * k + i] = static_cast<unsigned>(3 * k + i);
        }
    }
    rtcCommitGeometry(mesh);
    rtcAttachGeometry(scene, mesh);
    rtcReleaseGeometry(mesh);
    rtcCommitScene(scene);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    auto start = std::chrono::steady_clock::now();
    TraceRays(state, "embree", [&](const SegmentRecord& ray) {
        RTCRayHit hit = {};
        hit.ray.org_x = static_cast<float>(ray.origin.x);
        hit.ray.org_y = static_cast<float>(ray.origin.y);
        hit.ray.org_z = static_cast<float>(ray.origin.z);
        hit.ray.dir_x = static_cast<float>(ray.direction.x);
        hit.ray.dir_y = static_cast<float>(ray.direction.y);
        hit.ray.dir_z = static_cast<float>(ray.direction.z);
        hit.ray.tnear = 0;
        hit.ray.tfar = std::numeric_limits<float>::infinity();
        hit.ray.mask = ~0u;
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &hit);
        benchmark::DoNotOptimize(hit.hit.primID);
    });
    KeepRate(state, "embree", s_traced,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}
#endif

// Whole pixels: the primary ray, its shading and its shadow ray.
void BM_ShadedPixels(benchmark::State& state)
{
    SetUpTown(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    TraceRays(state, "shaded", [](const SegmentRecord& ray) {
        Vec4 point;
        double depth;
        int32_t index;
        uint8_t colour[3];
        RayTracePixel(&ray, &point, &depth, &index, colour);
        benchmark::DoNotOptimize(colour);
    });
}

// A whole 640 x 480 picture of the larger town framed whole on state.range(1) threads (0:
// every core); state.range(2) 1 moves a solid between pictures, so that each builds its
// search tree anew, 0 keeps them standing (the frames of an animation).
void BM_Picture(benchmark::State& state)
{
    SetUpTown(static_cast<int32_t>(state.range(0)), true);
    g_renderThreads = static_cast<int32_t>(state.range(1));
    SolidRecord* moved = ListItemAs<SolidRecord>(g_document->solids, 0);
    double step = 1;
    double seconds = 0;
    for (auto _ : state) {
        if (state.range(2)) {
            SolidTranslate(moved, step, 0, 0);
            step = -step;
        }
        auto start = std::chrono::steady_clock::now();
        uint8_t* picture = RayTraceModel(640, 480);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(picture);
        std::free(picture);
    }
    KeepRate(state, state.range(2) ? "first picture" : "picture", static_cast<double>(state.iterations()), seconds);
    g_renderThreads = 1;
}

// Each with the street view and the whole town, at both sizes.
BENCHMARK(BM_PrimaryRays)
    ->ArgNames({"triangles", "whole"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
#ifdef OKF_HAVE_EMBREE
BENCHMARK(BM_EmbreePrimaryRays)
    ->ArgNames({"triangles", "whole"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_ShadedPixels)
    ->ArgNames({"triangles", "whole"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picture)
    ->ArgNames({"triangles", "threads", "rebuilt"})
    ->ArgsProduct({{100000}, {1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PrintRatios()
{
    double load[3] = {0, 0, 0};
    int loads = getloadavg(load, 3);
    // Cores this run may use (taskset narrows them), beside the machine's.
    int usable = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) usable = CPU_COUNT(&set);
#endif
    std::printf("\n%u cores, %d of them for this run, load average %.2f (other builds share the machine)\n",
                std::thread::hardware_concurrency(), usable, loads > 0 ? load[0] : -1.0);
    for (const char* view : {"0", "1"})
        for (const char* size : {"10000", "100000"}) {
            std::string tail = std::string("/") + size + "/" + view;
            auto ours = s_rates.find("ours" + tail), reference = s_rates.find("embree" + tail);
            if (ours == s_rates.end()) continue;
            std::printf("%s view, %s triangles: %.2f M primary rays/s on one thread", view[0] == '1' ? "whole" : "street",
                        size, ours->second / 1e6);
            if (reference != s_rates.end() && reference->second > 0)
                std::printf(", reference %.2f M/s, ratio %.2f", reference->second / 1e6,
                            ours->second / reference->second);
            std::printf("\n");
        }
    for (const char* kind : {"first picture", "picture"}) {
        auto one = s_rates.find(std::string(kind) + "/100000/1"), all = s_rates.find(std::string(kind) + "/100000/0");
        if (one != s_rates.end() && all != s_rates.end() && one->second > 0)
            std::printf("640 x 480 %s of 100000 triangles (%s): %.3f s on one core, %.3f s on all, speed-up %.2f\n",
                        kind, kind[0] == 'f' ? "search tree built" : "search tree kept", 1 / one->second,
                        1 / all->second, all->second / one->second);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
