// A slab whose outline holds many small triangular holes: extruding it (joining the holes
// into the outline and cutting the caps) should grow gently with the number of holes, and
// so should the maquette build that makes it again each time the document is opened. Thin
// triangles that all share the slab's middle point should cost within a few times what as
// many triangles apart cost. Holes that cross each other or the outline, and contours of
// many points, should cost about what they make: each family at n and 2n prints the ratio,
// and beside it GEOS's union and difference of the same contours (without triangles), our
// time over GEOS's.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "model/floor.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"

#include "bench/bench_rooms.h"
#include "bench/bench_script.h"
#include "script/script_document.h"
#include "tools/posted_steps.h"
#include "tests/geometry/slab_families.h"
#include "tests/geometry/section_rounds.h"
#include "tests/geometry/slab_geos.h"
#include "tests/model/joined_wall_rounds.h"
#include "tests/support/scene_builders.h"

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

// GEOS's outline less the union of the holes (polygons as drawn, in floating point); its
// seconds, and the area in *area.
double GeosSeconds(const std::vector<std::vector<Vec4>>& contours, double* area)
{
    GeosContext geos;
    GEOSContextHandle_t h = geos.h;
    auto start = std::chrono::steady_clock::now();
    std::vector<GEOSGeometry*> holes;
    for (std::size_t k = 1; k < contours.size(); k++) holes.push_back(GeosPolygon(h, contours[k]));
    GEOSGeometry* outline = GeosPolygon(h, contours[0]);
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, holes.data(), static_cast<unsigned>(holes.size()));
    GEOSGeometry* united = GEOSUnaryUnion_r(h, all);
    GEOSGeometry* left = united ? GEOSDifference_r(h, outline, united) : nullptr;
    double seconds = Seconds(start);
    *area = 0;
    if (left) GEOSArea_r(h, left, area);
    for (GEOSGeometry* g : {left, united, all, outline})
        if (g) GEOSGeom_destroy_r(h, g);
    return seconds;
}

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
    double geosArea = 0;
    state.counters["vs_geos"] = each / GeosSeconds(slab.contours, &geosArea);
    state.counters["geos_area_error"] = std::fabs(geosArea - slab.area);
    state.SetComplexityN(n);
}

void BM_CrossingSlits(benchmark::State& state) { CapsOfCrossing(state, CROSSING_SLITS); }
void BM_StairOfSquares(benchmark::State& state) { CapsOfCrossing(state, STAIR); }
void BM_NotchesAcrossTheEdge(benchmark::State& state) { CapsOfCrossing(state, NOTCHES); }
void BM_CombHole(benchmark::State& state) { CapsOfCrossing(state, COMB); }
void BM_SlitsCrossedByAHole(benchmark::State& state) { CapsOfCrossing(state, SLITS_CROSSED); }
void BM_RingsOfPoints(benchmark::State& state) { CapsOfCrossing(state, RINGS); }
void BM_PointsInALine(benchmark::State& state) { CapsOfCrossing(state, LINE); }

// Random rounds of 2 to 60 holes of every kind (tests/geometry/slab_geos.h), the seeds 1 to n:
// each round's caps timed beside GEOS's making of the same region (each contour where it
// winds, the holes united and taken from the outline), then the caps checked against it as
// the tests check them. Counters: the milliseconds a round on average, ours and GEOS's, and
// the rounds that differ ("failed"), by kind; each failing round is printed with its seed.
void RoundsAgainstGeos(benchmark::State& state, SlabRound (*draw)(uint32_t))
{
    const int rounds = static_cast<int>(state.range(0));
    double ours = 0, theirs = 0;
    int failed = 0, crossing = 0, noCaps = 0, open = 0, area = 0, astray = 0, boundary = 0, geosFailed = 0;
    for (auto _ : state) {
        GeosContext geos;
        for (int seed = 1; seed <= rounds; seed++) {
            const SlabRound round = draw(static_cast<uint32_t>(seed));
            auto start = std::chrono::steady_clock::now();
            SlabCaps caps;
            WorkMeter meter;
            SlabCapsTriangulate(round.contours, SolidExtrudeShortest(SLAB_GEOS_HEIGHT), &caps, &meter);
            ours += Seconds(start);
            start = std::chrono::steady_clock::now();
            GEOSGeometry* region = SlabGeosRegion(geos.h, SlabGeosLocal(round.contours, round.contours[0][0]));
            theirs += Seconds(start);
            if (region) GEOSGeom_destroy_r(geos.h, region);
            const SlabCapsVerdict v = SlabCapsAgainstGeos(geos.h, round.contours);
            if (v.Right()) continue;
            failed++;
            crossing += round.crossing;
            noCaps += v.noCaps, open += v.open, area += v.area || v.folded, astray += v.astray, boundary += v.boundary;
            geosFailed += v.geosFailed;
            std::fprintf(stderr, "seed %d (%s): %s\n", seed, round.what.c_str(), v.what.c_str());
        }
    }
    const double each = static_cast<double>(state.iterations()) * rounds;
    state.counters["ours_ms"] = ours / each * 1000;
    state.counters["geos_ms"] = theirs / each * 1000;
    state.counters["vs_geos"] = ours / theirs;
    state.counters["failed"] = failed;
    state.counters["failed_self_crossing"] = crossing;
    state.counters["no_caps"] = noCaps;
    state.counters["open"] = open;
    state.counters["wrong_area"] = area;
    state.counters["edges_astray"] = astray;
    state.counters["wrong_boundary"] = boundary;
    state.counters["geos_failed"] = geosFailed;
}

void BM_RandomRoundsAgainstGeos(benchmark::State& state) { RoundsAgainstGeos(state, SlabRoundDraw); }

// The same of bundles of slits turned 1e-8 to 1e-13 rad apart (tests/geometry/slab_geos.h).
void BM_NearParallelRoundsAgainstGeos(benchmark::State& state) { RoundsAgainstGeos(state, SlabNearParallelRoundDraw); }

// A stop after so many seconds: the caps of the most crowded slits are given up there.
constexpr std::chrono::seconds SLITS_DEADLINE(60);
std::chrono::steady_clock::time_point s_slitsDeadline;
bool SlitsPastDeadline(uint64_t) { return std::chrono::steady_clock::now() > s_slitsDeadline; }

// The caps of contours whose holes cross at a hair's angle, timed beside GEOS's region of the
// same contours: the caps' seconds ("ours_s"; given up after SLITS_DEADLINE, "stopped"),
// whether they are made ("made") and GEOS's region ("right"), GEOS's union and difference
// ("geos_s") and our time over GEOS's ("vs_geos"); and, of a family (one kind of slab, its
// second argument the same) at n after n / 2, our time over the time there ("ratio": about
// 2.2 where the caps cost n log n, 4 where they cost n squared).
void CapsBesideGeos(benchmark::State& state, int family, const std::vector<std::vector<Vec4>>& contours)
{
    static std::map<std::array<int64_t, 3>, double> sizes;
    double ours = 0;
    bool made = false, stopped = false;
    for (auto _ : state) {
        bool (*outer)(uint64_t) = g_workShouldStop;
        s_slitsDeadline = std::chrono::steady_clock::now() + SLITS_DEADLINE;
        g_workShouldStop = SlitsPastDeadline;
        auto start = std::chrono::steady_clock::now();
        SlabCaps caps;
        WorkMeter meter;
        made = SlabCapsTriangulate(contours, SolidExtrudeShortest(SLAB_GEOS_HEIGHT), &caps, &meter) && !meter.Flush();
        ours += Seconds(start);
        stopped = meter.stopped;
        g_workShouldStop = outer;
    }
    ours /= static_cast<double>(state.iterations());
    double geosArea = 0;
    const double theirs = GeosSeconds(contours, &geosArea);
    const int64_t n = state.range(0), turn = state.range(1);
    sizes[{family, turn, n}] = ours;
    const auto half = sizes.find({family, turn, n / 2});
    if (half != sizes.end()) state.counters["ratio"] = ours / half->second;
    state.counters["ours_s"] = ours;
    state.counters["geos_s"] = theirs;
    state.counters["vs_geos"] = ours / theirs;
    state.counters["made"] = made;
    state.counters["stopped"] = stopped;
    state.counters["geos_area"] = geosArea;
    if (!stopped) {
        GeosContext geos;
        state.counters["right"] = made && SlabCapsAgainstGeos(geos.h, contours).Right();
    }
}

// n slits through the middle of a slab, each turned 1e-k rad from the last (k the second
// argument); up to 8,000 at 1e-6 and 1e-9, to read the growth from one doubling to the next.
void BM_TurnedSlits(benchmark::State& state)
{
    CapsBesideGeos(state, 0, SlabTurnedSlits(static_cast<int>(state.range(0)), std::pow(10.0, -static_cast<double>(state.range(1)))));
}

// 16 clusters of n slits, each turned 1e-k rad from the last in its cluster (k the second
// argument): 100 at 1e-10 are the reported 658-byte text's.
void BM_SlitClusters(benchmark::State& state)
{
    CapsBesideGeos(state, 1, SlabSlitClusters(16, static_cast<int>(state.range(0)), std::pow(10.0, -static_cast<double>(state.range(1)))));
}

// n slits 10 m long through one point, each turned 1e-k rad from the last: 2,000 at 1e-12
// are the reported fan's; 1,000 to 8,000 at 1e-6 and 1e-9 show the growth from one doubling
// to the next.
void BM_SlitFan(benchmark::State& state)
{
    CapsBesideGeos(state, 2, SlabSlitFan(static_cast<int>(state.range(0)), std::pow(10.0, -static_cast<double>(state.range(1)))));
}

// The script as the user's console has it, its steps going to the journal: once a run.
void StartUsersConsole()
{
    static bool started = false;
    if (started) return;
    DocumentFollowScriptHooks();
    BenchScriptSetUp([](const wchar_t*) {});
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    started = true;
}

// The user's text typed in a fresh document, then the user's rebuild: its seconds
// ("rebuild_s"), the text's own ("typed_s"), GEOS's region of the slab's contours ("geos_s")
// and the rebuild's time over GEOS's ("vs_geos"); "closed" when the slab's solid is.
void TypedRebuildBesideGeos(benchmark::State& state, const std::string& text)
{
    StartUsersConsole();
    double typed = 0, rebuilt = 0, theirs = 0;
    bool closed = false;
    for (auto _ : state) {
        DocumentCreate(0);
        auto start = std::chrono::steady_clock::now();
        ScriptEvaluateScript(text.c_str(), 0);
        typed += Seconds(start);
        start = std::chrono::steady_clock::now();
        MaquetteRebuild();
        rebuilt += Seconds(start);
        const SlabRecord* slab = g_document->currentFloor->slabs->count == 1
                                     ? static_cast<const SlabRecord*>(g_document->currentFloor->slabs->head->item)
                                     : nullptr;
        const SolidRecord* solid = nullptr;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (slab && s->ownerId == slab->id) solid = s;
        closed = solid && SolidIsClosedMesh(solid);
        if (slab) {
            std::vector<std::vector<Vec4>> contours;
            Matrix4 frame;
            SolidExtrudeContours(slab->contours, 1, 0.0, &contours, &frame);
            double area = 0;
            theirs += GeosSeconds(contours, &area);
        }
        DocumentDestroy();
    }
    const double each = static_cast<double>(state.iterations());
    state.counters["typed_s"] = typed / each;
    state.counters["rebuild_s"] = rebuilt / each;
    state.counters["geos_s"] = theirs / each;
    state.counters["vs_geos"] = rebuilt / theirs;
    state.counters["closed"] = closed;
}

// n slits turned a nanoradian apart (the second argument 9) or a microradian (6).
void BM_TypedSlitsRebuild(benchmark::State& state)
{
    TypedRebuildBesideGeos(state, SlabFamilyTurnedSlitsText(static_cast<int>(state.range(0)),
                                                            state.range(1) == 9 ? "0.0000000572957795" : "0.0000572957795"));
}

// The reported 16 clusters of n slits 1e-10 rad apart (658 bytes at 100).
void BM_TypedSlitClustersRebuild(benchmark::State& state)
{
    TypedRebuildBesideGeos(state, SlabFamilySlitClustersText(static_cast<int>(state.range(0))));
}

// The reported n slits through a point 1e-12 rad apart (2,000: the reporter's script's text).
void BM_TypedSlitFanRebuild(benchmark::State& state)
{
    TypedRebuildBesideGeos(state, SlabFamilySlitFanText(static_cast<int>(state.range(0)), 12));
}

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

// The dearest cut a slab waiting for its source's build is given for its area alone on the
// reader's time: as many points as that allows, in slits crossing in a grid (0) or in one hole
// that crosses itself as a star does, each edge over half the others (1). A few milliseconds.
void BM_WaitingSlabAreaAtTheBound(benchmark::State& state)
{
    DocumentCreate(0);
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    slab->smooth = 1;
    const auto box = [](double x0, double y0, double x1, double y1) {
        return Contour({Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)});
    };
    ListAppend(slab->contours->contours, box(0, 0, 40, 40));
    const int left = static_cast<int>(kSlabAreaCutPoints) - 4;
    if (state.range(0) == 0) {
        const int k = left / 8;
        for (int i = 0; i < k; ++i) {
            const double a = 1 + 38.0 * i / k;
            ListAppend(slab->contours->contours, box(0.5, a, 39.5, a + 0.01));
            ListAppend(slab->contours->contours, box(a, 0.5, a + 0.01, 39.5));
        }
    } else {
        const int n = left % 2 ? left : left - 1;
        PathRecord* star = PathCreate();
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * ((i * (n / 2)) % n) / n;
            PointNode* p = PointNodeCreate();
            p->position = Vec4Make(20 + 15 * std::cos(t), 20 + 15 * std::sin(t), 0);
            ListAppend(star->points, p);
        }
        ListAppend(slab->contours->contours, star);
    }
    SlabLink(slab);
    for (auto _ : state) {
        if (!SlabCapsMake(slab)) state.SkipWithError("not cut");
        state.PauseTiming();
        SlabCapsForget(slab);
        state.ResumeTiming();
    }
    DocumentDestroy();
}

// The section of a star's slab by an elevation line through its middle point, a corner of
// some 4 n faces, as the elevation shown cuts it on every rebuild: seconds per cut.
void BM_SectionThroughAStar(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DocumentCreate(0);
    SolidRecord* star = SceneStarSlab(n);
    const double half = SolidVolume(star) / 2;
    g_document->currentElevation->a = Vec4Make(20, 40, 0);
    g_document->currentElevation->b = Vec4Make(20, 0, 0);
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ListClear(g_document->solids);
        SolidRecord* slab = SolidCopy(star);
        slab->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(g_document->solids, slab);
        state.ResumeTiming();
        MaquetteClipAtElevation();
        kept = SolidVolume(static_cast<const SolidRecord*>(g_document->solids->head->item));
    }
    state.counters["kept"] = kept;
    state.counters["right"] = std::fabs(kept - half) < 1e-6;
    SolidDestroy(&star);
    DocumentDestroy();
}

// Whether every directed edge of the solid (its corners taken by position) comes back the
// other way as often.
bool ClosedMesh(const SolidRecord* solid) { return solid->faces->count > 0 && JoinedClosed(solid); }

// Random sections of slabs (tests/geometry/section_rounds.h: every kind of hole, one to three
// holes of any width besides, at the origin and far out), the rounds 0 to n - 1, each side of
// the line in turn: the section of the slab's solid as the elevation shown cuts it, timed beside
// GEOS's cut of the slab's region by the same half-plane. Counters: the milliseconds a side on
// average, ours and GEOS's, our time over GEOS's, and the sides that are open or not of the
// slab's thickness times GEOS's area ("failed", each printed with its round).
void BM_SectionRoundsAgainstGeos(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    constexpr double THICKNESS = 0.25;
    double ours = 0, theirs = 0;
    int failed = 0, open = 0, sides = 0;
    DocumentCreate(0);
    for (auto _ : state) {
        GeosContext geos;
        for (int r = 0; r < rounds; r++) {
            const SectionRound round = SectionRoundDraw(static_cast<uint32_t>(r));
            const std::vector<std::vector<Vec4>>& contours = round.slab.contours;
            RegionRecord* region = RegionCreate();
            for (const auto& c : contours) ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
            SolidRecord* slab = SolidExtrude(region, 1, THICKNESS, 0);
            RegionDestroy(&region);
            const Vec4 o = contours[0][0];
            GEOSGeometry* geosRegion = SlabGeosRegion(geos.h, SlabGeosLocal(contours, o));
            double whole = 0;
            if (geosRegion) GEOSArea_r(geos.h, geosRegion, &whole);
            if (!slab || !geosRegion) {
                SolidDestroy(&slab);
                if (geosRegion) GEOSGeom_destroy_r(geos.h, geosRegion);
                continue;
            }
            for (int side = 0; side < 2; side++) {
                ListClear(g_document->solids);
                SolidRecord* copy = SolidCopy(slab);
                copy->originFlags = SOLID_ORIGIN_MAQUETTE;
                ListAppend(g_document->solids, copy);
                g_document->currentElevation->a = side ? round.b : round.a;
                g_document->currentElevation->b = side ? round.a : round.b;
                auto start = std::chrono::steady_clock::now();
                MaquetteClipAtElevation();
                ours += Seconds(start);
                start = std::chrono::steady_clock::now();
                const double area = SectionGeosSideArea(geos.h, geosRegion, o, g_document->currentElevation->a,
                                                        g_document->currentElevation->b);
                theirs += Seconds(start);
                sides++;
                const SolidRecord* kept = static_cast<const SolidRecord*>(g_document->solids->head->item);
                const bool closed = !kept->faces->count || ClosedMesh(kept);
                const double volume = SolidVolume(kept);
                // As the tests allow: a billionth of the whole slab's area.
                if (closed && std::fabs(volume - THICKNESS * area) <= 1e-9 * std::fmax(1, whole)) continue;
                failed++;
                open += !closed;
                std::fprintf(stderr, "round %d side %d (%s): %s, volume %.12g for %.12g\n", r, side, round.slab.what.c_str(),
                             closed ? "closed" : "open", volume, THICKNESS * area);
            }
            GEOSGeom_destroy_r(geos.h, geosRegion);
            SolidDestroy(&slab);
        }
    }
    ListClear(g_document->solids);
    DocumentDestroy();
    state.counters["ours_ms"] = ours / sides * 1000;
    state.counters["geos_ms"] = theirs / sides * 1000;
    state.counters["vs_geos"] = ours / theirs;
    state.counters["sides"] = sides;
    state.counters["failed"] = failed;
    state.counters["open"] = open;
}

// Random sections through joined walls with openings near the joint (tests/model/
// joined_wall_rounds.h: L, T and X, mitres of 10 to 170 degrees, every justification and style
// of opening, at the origin and far out), the rounds 0 to n - 1, each side of the line in turn,
// typed as the user's text: the section's time beside GEOS's (each element's footprint and its
// part on either side of the line). Counters: the milliseconds a side on average, ours and
// GEOS's, and their ratio; the rounds the walls' build itself left open ("skipped"); the
// elements whose sides are wrong (open, larger than the whole, not making it, or not of GEOS's
// area where the element is an upright prism of its footprint) and open, each printed.
void BM_JoinedWallSectionRoundsAgainstGeos(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    StartUsersConsole();
    double ours = 0, theirs = 0;
    int elements = 0, wrong = 0, open = 0, skipped = 0, sides = 0;
    for (auto _ : state) {
        GeosContext geos;
        for (int r = 0; r < rounds; r++) {
            const JoinedWallRound round = JoinedWallRoundDraw(static_cast<uint32_t>(r));
            std::map<int32_t, JoinedElement> whole, kept[2];
            for (int side = 0; side < 2; side++) {
                DocumentCreate(0);
                JoinedWallsCut(round, side == 1, &whole, &kept[side], &ours);
                DocumentDestroy();
                sides++;
            }
            const JoinedVerdict verdict = JoinedJudge(geos.h, round, whole, kept);
            theirs += verdict.geosSeconds;
            if (!verdict.made) {
                skipped++;
                continue;
            }
            elements += verdict.elements;
            wrong += verdict.wrong;
            open += verdict.open;
            if (verdict.wrong)
                std::fprintf(stderr, "round %d (%s): %d wrong, %d open; %s\n", r, round.what.c_str(), verdict.wrong,
                             verdict.open, verdict.first.c_str());
        }
    }
    state.counters["ours_ms"] = ours / sides * 1000;
    state.counters["geos_ms"] = theirs / sides * 1000;
    state.counters["vs_geos"] = ours / theirs;
    state.counters["elements"] = elements;
    state.counters["skipped"] = skipped;
    state.counters["wrong"] = wrong;
    state.counters["open"] = open;
}

}  // namespace

BENCHMARK(BM_SectionRoundsAgainstGeos)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_JoinedWallSectionRoundsAgainstGeos)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SectionThroughAStar)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);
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
BENCHMARK(BM_RandomRoundsAgainstGeos)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_NearParallelRoundsAgainstGeos)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TurnedSlits)->ArgsProduct({{250, 500, 1000, 2000}, {6, 7, 9}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TurnedSlits)->ArgsProduct({{4000, 8000}, {6, 9}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SlitClusters)->ArgsProduct({{25, 50, 100}, {10}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SlitFan)->ArgsProduct({{500, 1000, 2000}, {12}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SlitFan)->ArgsProduct({{1000, 2000, 4000, 8000}, {6, 9}})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TypedSlitsRebuild)->ArgsProduct({{1000, 2000}, {6, 9}})->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_TypedSlitClustersRebuild)->Arg(100)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_TypedSlitFanRebuild)->Arg(2000)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_WaitingSlabAreaAtTheBound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaquetteOfHoledSlab)->Arg(2500)->Unit(benchmark::kMillisecond);
