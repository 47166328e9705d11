// Booleans at scale: a comb's teeth cut from a plate, the section of a slab of crowded
// holes and of a star of holes (each below), and the subtraction of one sphere from another at about 5,000,
// 50,000 and 500,000 triangles each. Face pairs are found through bounding-volume trees, so that ten times the
// triangles must cost well under fifteen times the time. Each size is also timed with
// the manifold-3d package under node (installed into the build tree on first use), and
// the ratio of the two times is reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/memory.h"
#include "geometry/solid_boolean.h"
#include "geometry/region.h"
#include "geometry/solid_primitives.h"

#include "bench/work_units.h"
#include "tests/geometry/slab_families.h"

namespace {

const double kOffset[3] = {0.5, 0.3, 0.2};

// The heap as the application sets it up at start-up: freed memory is kept for the next
// operation rather than faulted in afresh.
const bool s_memoryKept = (MemoryKeepFreed(), true);

// A unit sphere of n points around and m divisions, 2n(m - 1) triangles, as the node
// script lays out its own.
SolidRecord* MakeSphere(int n, int m, double cx, double cy, double cz)
{
    SolidRecord* s = SolidCreateSphere(1.0, static_cast<uint32_t>(n), static_cast<uint32_t>(m));
    SolidTranslate(s, cx, cy, cz);
    return s;
}

// Fastest time of the node script in milliseconds, or a negative value when node or the
// package cannot be had.
double ManifoldMilliseconds(int n, int m, int repeats)
{
    const std::string dir = OKF_BENCH_NODE_DIR;
    static bool ready = false;
    if (!ready) {
        std::ifstream installed(dir + "/node_modules/manifold-3d/package.json");
        if (!installed.good()) {
            std::string install = "npm install --prefix '" + dir +
                                  "' --no-audit --no-fund --loglevel=error manifold-3d@3.5.4 >&2";
            if (std::system(install.c_str()) != 0) return -1.0;
        }
        // The script resolves the package from its own folder, so it runs from the build tree.
        std::ifstream from(std::string(OKF_BENCH_SOURCE_DIR) + "/manifold_subtract.mjs", std::ios::binary);
        std::ofstream to(dir + "/manifold_subtract.mjs", std::ios::binary);
        to << from.rdbuf();
        ready = from.good() && to.good();
        if (!ready) return -1.0;
    }
    char command[1024];
    std::snprintf(command, sizeof command, "node '%s/manifold_subtract.mjs' %d %d %.17g %.17g %.17g %d", dir.c_str(), n,
                  m, kOffset[0], kOffset[1], kOffset[2], repeats);
    FILE* pipe = popen(command, "r");
    if (!pipe) return -1.0;
    double ms = -1.0;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1.0;
    pclose(pipe);
    return ms;
}

void BM_SubtractSpheres(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    SolidRecord* a = MakeSphere(n, m, 0, 0, 0);
    SolidRecord* b = MakeSphere(n, m, kOffset[0], kOffset[1], kOffset[2]);
    // One untimed run, so that the heap has grown to the operation's size before timing.
    SolidRecord* warm = SolidSubtract(a, b);
    SolidDestroy(&warm);
    double best = 1e300;
    size_t faces = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        SolidRecord* r = SolidSubtract(a, b);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        faces = r->faces->count;
        SolidDestroy(&r);
    }
    state.counters["triangles_each"] = static_cast<double>(a->faces->count);
    state.counters["result_triangles"] = static_cast<double>(faces);
    state.counters["best_ms"] = best;
    double manifold = ManifoldMilliseconds(n, m, static_cast<int>(std::max<benchmark::IterationCount>(state.iterations(), 3)));
    state.counters["manifold_ms"] = manifold;
    state.counters["ratio_to_manifold"] = manifold > 0 ? best / manifold : 0.0;
    SolidDestroy(&a);
    SolidDestroy(&b);
}

// A plate less one solid of n boxes through it side by side, as a script subtracts a
// comb: one face of the plate is cut by all the teeth, and its cuts are made edges by
// walks along its triangles, so that doubling the teeth about doubles the time.
void BM_SubtractComb(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SolidRecord* plate = SolidCreateBox(1 + 1.5 * n, 0.2, 3, 0);
    SolidRecord* comb = SolidCreate();
    for (int k = 0; k < n; k++) {
        const double x = 1 + 1.5 * k;
        const double corners[8][3] = {{x, -1, 0.9}, {x + 0.5, -1, 0.9}, {x + 0.5, 1, 0.9}, {x, 1, 0.9},
                                      {x, -1, 2.1}, {x + 0.5, -1, 2.1}, {x + 0.5, 1, 2.1}, {x, 1, 2.1}};
        PointNode* v[8];
        for (int i = 0; i < 8; i++) {
            Vec4 p = Vec4Make(corners[i][0], corners[i][1], corners[i][2]);
            v[i] = SolidAddVertex(comb, &p, 0);
        }
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& f : faces) SolidAddFace(comb, v[f[0]], v[f[1]], v[f[2]]);
    }
    BoundingBoxFromPoints(&comb->box, comb->vertices);
    size_t faces = 0;
    for (auto _ : state) {
        SolidRecord* r = SolidSubtract(plate, comb);
        faces = r ? r->faces->count : 0;
        SolidDestroy(&r);
    }
    state.counters["result_triangles"] = static_cast<double>(faces);
    state.SetComplexityN(n);
    SolidDestroy(&plate);
    SolidDestroy(&comb);
}

// The slab of the family's contours, 1 thick, less a box from the slab's near side to the
// plane x: the subtraction timed, with what it made and the work units it charged.
void SubtractBehindPlane(benchmark::State& state, const SlabFamily& family, double x, double margin)
{
    RegionRecord* region = RegionCreate();
    for (const auto& c : family.contours)
        ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
    SolidRecord* slab = SolidExtrude(region, 1, 1, 0);
    RegionDestroy(&region);
    SolidRecord* behind = SolidCreateBox(x + margin, 40 + 2 * margin, 1 + 2 * margin, 0);
    SolidTranslate(behind, -margin, -margin, -margin);
    size_t faces = 0;
    double volume = 0;
    uint64_t units = 0;
    for (auto _ : state) {
        CountedWork counted;
        SolidRecord* r = SolidSubtract(slab, behind);
        units = CountedWork::Units();
        faces = r ? r->faces->count : 0;
        volume = r ? SolidVolume(r) : 0;
        SolidDestroy(&r);
    }
    state.counters["slab_triangles"] = static_cast<double>(slab->faces->count);
    state.counters["result_triangles"] = static_cast<double>(faces);
    state.counters["volume"] = volume;
    state.counters["work_units"] = static_cast<double>(units);
    SolidDestroy(&slab);
    SolidDestroy(&behind);
}

// A slab of n nested C-shaped holes less a box behind a vertical plane through its middle:
// the plane crosses every hole, so the box's face in it gets some 4n points. The box
// reaches past the slab on every other side as the elevation's section makes it (flush 0),
// or is flush with the slab's extent (flush 1): its top and bottom then lie in the slab's
// caps, whose thousands of long slivers are each a cut of the box's faces.
void BM_SectionOfCrowdedSlab(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool flush = state.range(1) != 0;
    // The section's margin: a hundredth of the extent and 1 cm.
    SubtractBehindPlane(state, SlabFamilyNestedC(n), 20.001, flush ? 0.0 : 0.41);
    state.SetComplexityN(n);
}

// A slab of a star of n holes 1 m long sharing the slab's middle, which is then a corner of
// some 4n faces and its vertical edge one of 2n, less a box behind a vertical plane: beside
// the star (through 0), where the cut's flood of the slab's pieces is what costs, or through
// it 0.3 m from the middle (through 1). The box reaches past the slab as the section's does.
void BM_SectionOfStarSlab(benchmark::State& state)
{
    SubtractBehindPlane(state, SlabFamilySharedPoint(static_cast<int>(state.range(0)), 1.0), state.range(1) ? 20.3 : 30.0,
                        0.41);
    state.SetLabel(state.range(1) ? "through the star" : "beside the star");
}

}  // namespace

BENCHMARK(BM_SectionOfCrowdedSlab)
    ->ArgsProduct({{500, 1000, 2000, 4000, 8000}, {0}})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond);
// {holes, through}: stars of 10,000 to 30,000 beside the plane, and smaller ones through it.
BENCHMARK(BM_SectionOfStarSlab)
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({30000, 0})
    ->Args({2000, 1})
    ->Args({4000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtractComb)->RangeMultiplier(2)->Range(100, 1600)->Unit(benchmark::kMillisecond)->Complexity();

// {m, n}: 2n(m - 1) triangles per sphere.
BENCHMARK(BM_SubtractSpheres)->Args({26, 100})->Args({80, 316})->Args({251, 1000})->MinTime(3.0)->Unit(benchmark::kMillisecond);
