// The plan's fill of a slab and the cleaning of contours of many points.
//
// Cleaning: a 40 m square with n points along each side, a circle of radius 1 and n points
// (every point kept), and a slab smoothed s times (smoothing and cleaning, as its extrusion
// does them); each size's time is printed as a ratio to the size before it ("ratio", 2 for a
// doubling when it costs in proportion).
//
// The plan's fill of a 40 x 40 slab with K slits along it crossing K slits across it: the
// plan's arrays built from the caps the maquette's build cut ("after_build"), against the
// same arrays when the plan has to cut them itself ("cut_by_plan", what every paint did
// before the caps were shared), and when the slab's build waits for its source
// ("waiting": its outline alone). "ratio": K against K / 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/work.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/slab_contours.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "views/plan_geometry.h"

namespace {

PathRecord* Path(const std::vector<Vec4>& pts) { return PathCreateClosed(pts.data(), static_cast<uint32_t>(pts.size())); }

std::vector<Vec4> Box(double x0, double y0, double x1, double y1)
{
    return {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
}

// Each family's time per iteration by size, to print the ratio to the size before it.
void Ratio(benchmark::State& state, const std::string& family, int n, double seconds)
{
    static std::map<std::string, std::map<int, double>> all;
    std::map<int, double>& sizes = all[family];
    const double each = seconds / static_cast<double>(state.iterations());
    sizes[n] = each;
    auto here = sizes.find(n);
    if (here != sizes.begin()) state.counters["ratio"] = each / std::prev(here)->second;
    state.counters["n"] = n;
}

template <typename F>
double Timed(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Clean(benchmark::State& state, const std::string& family, const std::vector<Vec4>& pts)
{
    PathRecord* path = Path(pts);
    double seconds = 0;
    size_t kept = 0;
    for (auto _ : state) seconds += Timed([&] { kept = SlabContoursClean(path, true).size(); });
    PathDestroy(&path);
    state.counters["kept"] = static_cast<double>(kept);
    Ratio(state, family, static_cast<int>(state.range(0)), seconds);
}

void BM_CleanSquareOfManyPoints(benchmark::State& state)
{
    const int per = static_cast<int>(state.range(0));
    std::vector<Vec4> pts;
    const std::vector<Vec4> corners = Box(0, 0, 40, 40);
    for (int k = 0; k < 4; k++)
        for (int i = 0; i < per; i++) {
            const Vec4 &a = corners[k], &b = corners[(k + 1) % 4];
            const double t = static_cast<double>(i) / per;
            pts.push_back(Vec4Make(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0));
        }
    Clean(state, "square", pts);
}

void BM_CleanFineCircle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Vec4> pts;
    for (int k = 0; k < n; k++) {
        const double a = 6.283185307179586 * k / n;
        pts.push_back(Vec4Make(std::cos(a), std::sin(a), 0));
    }
    Clean(state, "circle", pts);
}

// A 40 m square with a 10 m square hole, smoothed s times: the contours its extrusion cuts.
void BM_SmoothAndCleanSlab(benchmark::State& state)
{
    const int s = static_cast<int>(state.range(0));
    RegionRecord* region = RegionCreate();
    ListAppend(region->contours, Path(Box(0, 0, 40, 40)));
    ListAppend(region->contours, Path(Box(15, 25, 25, 15)));
    double seconds = 0;
    size_t points = 0;
    for (auto _ : state) {
        std::vector<std::vector<Vec4>> contours;
        Matrix4 frame;
        seconds += Timed([&] { SolidExtrudeContours(region, static_cast<uint32_t>(s), 0, &contours, &frame); });
        points = 0;
        for (const auto& c : contours) points += c.size();
    }
    RegionDestroy(&region);
    state.counters["points"] = static_cast<double>(points);
    Ratio(state, "smoothed", s, seconds);
}

// One slab of K slits along crossing K slits across in a document of its own.
SlabRecord* CrossingSlitsDocument(int k)
{
    DocumentCreate(0);
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    ListAppend(slab->contours->contours, Path(Box(0, 0, 40, 40)));
    for (int i = 0; i < k; i++) {
        const double at = 1 + 38.0 * (i + 0.5) / k;
        ListAppend(slab->contours->contours, Path(Box(1, at, 39, at + 0.02)));
        ListAppend(slab->contours->contours, Path(Box(at, 1, at + 0.02, 39)));
    }
    slab->flood = 34;
    SlabLink(slab);
    return slab;
}

const PlanDrawSettings kSettings{0, PlanColour{0, 0.8, 0.8}, PlanColour{1, 1, 1}};

bool StopAtOnce(uint64_t) { return true; }

enum Fill { AFTER_BUILD, CUT_BY_PLAN, WAITING };

void PlanFill(benchmark::State& state, Fill fill)
{
    const int k = static_cast<int>(state.range(0));
    SlabRecord* slab = CrossingSlitsDocument(k);
    const int owner = 0;
    if (fill == AFTER_BUILD) {
        state.counters["build_s"] = Timed([] { MaquetteRebuild(); });
    } else if (fill == WAITING) {
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = StopAtOnce;
        MaquetteRebuildOutside(&owner);
        g_workShouldStop = outer;
        if (!SlabCapsWait(slab)) state.SkipWithError("the slab does not wait");
    }
    double seconds = 0;
    size_t vertices = 0;
    for (auto _ : state) {
        if (fill == CUT_BY_PLAN) SlabCapsForget(slab);
        PlanGeometry g;
        seconds += Timed([&] { PlanGeometryBuild(g_document, kSettings, &g); });
        vertices = g.vertices.size();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    static const char* const names[] = {"after_build", "cut_by_plan", "waiting"};
    Ratio(state, names[fill], k, seconds);
    DocumentDestroy();
}

void BM_PlanFillAfterTheBuild(benchmark::State& state) { PlanFill(state, AFTER_BUILD); }
void BM_PlanFillCutByThePlan(benchmark::State& state) { PlanFill(state, CUT_BY_PLAN); }
void BM_PlanOutlineWhileTheBuildWaits(benchmark::State& state) { PlanFill(state, WAITING); }

}  // namespace

BENCHMARK(BM_CleanSquareOfManyPoints)->Arg(32000)->Arg(64000)->Arg(128000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanFineCircle)->Arg(64000)->Arg(128000)->Arg(256000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothAndCleanSlab)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanFillAfterTheBuild)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlanFillCutByThePlan)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlanOutlineWhileTheBuildWaits)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);
