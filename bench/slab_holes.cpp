// A slab whose outline holds many small triangular holes: extruding it (joining the holes
// into the outline and cutting the caps) should grow gently with the number of holes, and
// so should the maquette build that makes it again each time the document is opened. Thin
// triangles that all share the slab's middle point should cost within a few times what as
// many triangles apart cost. Holes that cross each other or the outline, and contours of
// many points, should cost about what they make: each family at n and 2n prints the ratio,
// and beside it GEOS's union and difference of the same contours (without triangles), our
// time over GEOS's.
#include <benchmark/benchmark.h>
#ifdef OKF_HAVE_GEOS
#include <geos_c.h>
#endif

#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "model/slab.h"

#include "bench/bench_rooms.h"
#include "tests/geometry/slab_families.h"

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

// Extrudes the region once an iteration, and frees it; gives the seconds the extrusions took.
double ExtrudeEachIteration(benchmark::State& state, RegionRecord* region)
{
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
    return seconds;
}

void ExtrudeSquare(benchmark::State& state, bool linedUp)
{
    int n = static_cast<int>(state.range(0));
    RegionRecord* region = RegionCreate();
    FillHoledSquare(region, n, linedUp);
    ReportRatio(state, n, ExtrudeEachIteration(state, region), linedUp);
}

void BM_ExtrudeHoledSquare(benchmark::State& state) { ExtrudeSquare(state, false); }
void BM_ExtrudeLinedUpSquare(benchmark::State& state) { ExtrudeSquare(state, true); }

// A slab of 40 x 40 with n thin triangles cut out, 9.7 long: apart, side by side in four
// rows; or all sharing the slab's middle point, each half as wide as its share of the turn.
// The same count of edges of the same lengths: only the shared point differs.
void FillTriangles(RegionRecord* region, int n, bool sharing)
{
    ListAppend(region->contours, Contour({Vec4Make(0, 0, 0), Vec4Make(40, 0, 0), Vec4Make(40, 40, 0), Vec4Make(0, 40, 0)}));
    const double length = 9.7, turn = 6.283185307179586 / n;
    int perRow = (n + 3) / 4;
    double step = 39.0 / perRow;
    for (int k = 0; k < n; k++) {
        double x = 0.5 + k % perRow * step, y = 0.25 + k / perRow * 9.9, a = k * turn, b = a + turn / 2;
        ListAppend(region->contours,
                   sharing ? Contour({Vec4Make(20, 20, 0), Vec4Make(20 + length * std::cos(a), 20 + length * std::sin(a), 0),
                                      Vec4Make(20 + length * std::cos(b), 20 + length * std::sin(b), 0)})
                           : Contour({Vec4Make(x, y, 0), Vec4Make(x + step / 2, y, 0), Vec4Make(x + step / 4, y + length, 0)}));
    }
}

// Apart first: each count's time apart is kept, and the time sharing a point is given as a
// multiple of it ("vs_apart").
void ExtrudeTriangles(benchmark::State& state, bool sharing)
{
    static std::map<int, double> apart;
    int n = static_cast<int>(state.range(0));
    RegionRecord* region = RegionCreate();
    FillTriangles(region, n, sharing);
    double each = ExtrudeEachIteration(state, region) / static_cast<double>(state.iterations());
    if (!sharing) apart[n] = each;
    else if (apart.count(n)) state.counters["vs_apart"] = each / apart[n];
    state.SetComplexityN(n);
}

void BM_ExtrudeTrianglesApart(benchmark::State& state) { ExtrudeTriangles(state, false); }
void BM_ExtrudeTrianglesSharingAPoint(benchmark::State& state) { ExtrudeTriangles(state, true); }

// Every edge used as often one way as the other, by vertex: no cap triangle missing.
bool SolidIsClosedMesh(const SolidRecord* solid)
{
    std::map<std::pair<const PointNode*, const PointNode*>, int> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const PointNode* c[3] = {f->a, f->b, f->c};
        for (int i = 0; i < 3; i++) {
            uses[{c[i], c[(i + 1) % 3]}]++;
            uses[{c[(i + 1) % 3], c[i]}]--;
        }
    }
    for (const auto& use : uses)
        if (use.second != 0) return false;
    return solid->faces->count > 0;
}

// Families of n holes that crowd one place, each extruded once an iteration; each count's
// time with its holes apart is kept (apart runs first), and a family's time is given as a
// multiple of it ("vs_apart"). "closed" is 1 when the solid is closed.
enum Family { APART, SHARED_POINT, SLITS, NESTED_C };

void ExtrudeFamily(benchmark::State& state, Family family)
{
    static std::map<int, double> apart;
    int n = static_cast<int>(state.range(0));
    SlabFamily slab = family == APART          ? SlabFamilyApart(n)
                      : family == SHARED_POINT ? SlabFamilySharedPoint(n, 0.1)
                      : family == SLITS        ? SlabFamilySlits(n)
                                               : SlabFamilyNestedC(n);
    RegionRecord* region = RegionCreate();
    for (const auto& c : slab.contours) ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
    SolidRecord* solid = SolidExtrude(region, 1, 1, 0);
    state.counters["closed"] = solid && SolidIsClosedMesh(solid) ? 1 : 0;
    state.counters["area_error"] = solid ? std::fabs(SolidVolume(solid) - slab.area) : slab.area;
    SolidDestroy(&solid);
    double each = ExtrudeEachIteration(state, region) / static_cast<double>(state.iterations());
    if (family == APART) apart[n] = each;
    else if (apart.count(n)) state.counters["vs_apart"] = each / apart[n];
    state.SetComplexityN(n);
}

void BM_FamilyApart(benchmark::State& state) { ExtrudeFamily(state, APART); }
void BM_FamilySharedPoint(benchmark::State& state) { ExtrudeFamily(state, SHARED_POINT); }
void BM_FamilySlits(benchmark::State& state) { ExtrudeFamily(state, SLITS); }
void BM_FamilyNestedC(benchmark::State& state) { ExtrudeFamily(state, NESTED_C); }

// The crossing families and contours of many points: the caps of each at n and 2n ("ratio"
// to the size half as large), the slab's solid closed and of the right area (and the whole
// extrusion's time, the contours' cleaning included), and GEOS's outline less the union of
// the holes of the same contours ("vs_geos": the caps' time over GEOS's).
enum Crossing { CROSSING_SLITS, STAIR, NOTCHES, COMB, SLITS_CROSSED, RINGS, LINE, CROSSING_KINDS };

SlabFamily CrossingFamily(Crossing kind, int n)
{
    switch (kind) {
    case CROSSING_SLITS: return SlabFamilyCrossingSlits(n, 100);
    case STAIR: return SlabFamilyStair(n);
    case NOTCHES: return SlabFamilyNotches(n);
    case COMB: return SlabFamilyComb(n);
    case SLITS_CROSSED: return SlabFamilySlitsCrossedByAHole(n);
    case RINGS: return SlabFamilyRings(n);
    default: return SlabFamilyPointsInALine(n);
    }
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

#ifdef OKF_HAVE_GEOS
GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const std::vector<Vec4>& c)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(c.size() + 1), 2);
    for (std::size_t i = 0; i <= c.size(); i++) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), c[i % c.size()].x, c[i % c.size()].y);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

// GEOS's outline less the union of the holes; its seconds, and the area in *area.
double GeosSeconds(const SlabFamily& slab, double* area)
{
    GEOSContextHandle_t h = GEOS_init_r();
    auto start = std::chrono::steady_clock::now();
    std::vector<GEOSGeometry*> holes;
    for (std::size_t k = 1; k < slab.contours.size(); k++) holes.push_back(GeosPolygon(h, slab.contours[k]));
    GEOSGeometry* outline = GeosPolygon(h, slab.contours[0]);
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, holes.data(), static_cast<unsigned>(holes.size()));
    GEOSGeometry* united = GEOSUnaryUnion_r(h, all);
    GEOSGeometry* left = united ? GEOSDifference_r(h, outline, united) : nullptr;
    double seconds = Seconds(start);
    *area = 0;
    if (left) GEOSArea_r(h, left, area);
    for (GEOSGeometry* g : {left, united, all, outline})
        if (g) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    return seconds;
}
#endif

void CapsOfCrossing(benchmark::State& state, Crossing kind)
{
    static std::map<int, double> sizes[CROSSING_KINDS];
    const int n = static_cast<int>(state.range(0));
    SlabFamily slab = CrossingFamily(kind, n);
    RegionRecord* region = RegionCreate();
    for (const auto& c : slab.contours) ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
    auto start = std::chrono::steady_clock::now();
    SolidRecord* solid = SolidExtrude(region, 1, 1, 0);
    state.counters["extrude_ms"] = Seconds(start) * 1000;
    state.counters["closed"] = solid && SolidIsClosedMesh(solid) ? 1 : 0;
    state.counters["area_error"] = solid ? std::fabs(SolidVolume(solid) - slab.area) : slab.area;
    SolidDestroy(&solid);
    RegionDestroy(&region);
    // The caps alone are timed: the contours' cleaning before them is another step.
    double seconds = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        SlabCaps caps;
        if (!SlabCapsTriangulate(slab.contours, 1e-9, &caps, nullptr)) state.SkipWithError("no caps");
        seconds += Seconds(start);
        benchmark::DoNotOptimize(caps.triangles.data());
    }
    double each = seconds / static_cast<double>(state.iterations());
    std::map<int, double>& all = sizes[kind];
    all[n] = each;
    if (all.count(n / 2)) state.counters["ratio"] = each / all[n / 2];
#ifdef OKF_HAVE_GEOS
    double geosArea = 0;
    state.counters["vs_geos"] = each / GeosSeconds(slab, &geosArea);
    state.counters["geos_area_error"] = std::fabs(geosArea - slab.area);
#endif
    state.SetComplexityN(n);
}

void BM_CrossingSlits(benchmark::State& state) { CapsOfCrossing(state, CROSSING_SLITS); }
void BM_StairOfSquares(benchmark::State& state) { CapsOfCrossing(state, STAIR); }
void BM_NotchesAcrossTheEdge(benchmark::State& state) { CapsOfCrossing(state, NOTCHES); }
void BM_CombHole(benchmark::State& state) { CapsOfCrossing(state, COMB); }
void BM_SlitsCrossedByAHole(benchmark::State& state) { CapsOfCrossing(state, SLITS_CROSSED); }
void BM_RingsOfPoints(benchmark::State& state) { CapsOfCrossing(state, RINGS); }
void BM_PointsInALine(benchmark::State& state) { CapsOfCrossing(state, LINE); }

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
BENCHMARK(BM_ExtrudeTrianglesApart)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ExtrudeTrianglesSharingAPoint)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
#define FAMILY_SIZES ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FamilyApart) FAMILY_SIZES;
BENCHMARK(BM_FamilySharedPoint) FAMILY_SIZES;
BENCHMARK(BM_FamilySlits) FAMILY_SIZES;
BENCHMARK(BM_FamilyNestedC) FAMILY_SIZES;
#define CROSSING(name, n) BENCHMARK(name)->Arg(n)->Arg(2 * (n))->Iterations(1)->Unit(benchmark::kMillisecond)
CROSSING(BM_CrossingSlits, 150);
CROSSING(BM_StairOfSquares, 1000);
CROSSING(BM_NotchesAcrossTheEdge, 8000);
CROSSING(BM_CombHole, 4000);
CROSSING(BM_SlitsCrossedByAHole, 8000);
CROSSING(BM_RingsOfPoints, 16000);
CROSSING(BM_PointsInALine, 64000);
BENCHMARK(BM_MaquetteOfHoledSlab)->Arg(2500)->Unit(benchmark::kMillisecond);
