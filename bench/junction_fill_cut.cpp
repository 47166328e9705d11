// The fill of eight walls at the origin whose eighteen openings reach it, built by the user's
// rebuild: the cut of the fill by the openings' union refuses there, and the fill is cut by
// each opening in turn. Its time, the work units it charges and the longest stretch between two
// reads of the stop seam (what Escape waits for at most), and whether the fill came out cut.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "base/work.h"
#include "geometry/path.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/element.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "script/script_runner.h"
#include "tools/posted_steps.h"

#include "bench/bench_script.h"

namespace {

// Each wall has one end at 0 0, given first for some and last for others, so all eight meet in one
// junction. The coordinates keep their full digits because the case hangs on this exact geometry:
// rounding them may give a union that cuts without refusing.
const char* const kEightWalls =
    "(جدار 0 0 2 0 3.375 0 0 7.1405954608459163 14.874874670549216) "
    "(جدار 0 0 0 0 3.375 -14.987563115023073 7.194690881003841 0 0) "
    "(جدار 0 0 0 0 3.375 -14.270014202509442 -5.0132145037070561 0 0) "
    "(جدار 0 0 0 0 3.375 0 0 -6.8701183600563001 -14.311432448179929) "
    "(جدار 0 0 0 0 3.375 -5.7288563377723021 -15.206666467742565 0 0) "
    "(جدار 0 0 0 0 3.375 14.036922893300829 -5.2881750810205874 0 0) "
    "(جدار 0 0 0 0 3.375 0 0 15.88884328987443 -4.4491188913999933) "
    "(جدار 0 0 0 0 3.375 16.338997309567453 -3.0704709602840334 0 0) "
    "(فتحة 0 0 0 7 0.0625 1.4375 -0.375 1.625 1) (فتحة 0 0 0 7 -0.625 -0.125 2.125 1.25 0) "
    "(فتحة 0 0 0 7 1.625 2.125 1.375 2 2) (فتحة 0 0 0 8 13.105845115052166 14.355845115052166 1 2.875 0) "
    "(فتحة 0 0 0 8 16.625 17 0 3.375 1) (فتحة 0 0 0 9 14.374999999999998 14.999999999999998 0 2.5 2) "
    "(فتحة 0 0 0 9 12.812499999999998 14.312499999999998 -0.375 0.5 1) "
    "(فتحة 0 0 0 9 12.687499999999998 13.312499999999998 0 3.375 2) (فتحة 0 0 0 10 -0 1.375 2 2.75 0) "
    "(فتحة 0 0 0 10 1 1.75 2.375 3.125 0) (فتحة 0 0 0 11 16 16.75 0.625 2.625 0) "
    "(فتحة 0 0 0 12 13.0625 14.4375 0.75 1 0) (فتحة 0 0 0 12 14 14.5 0 3.375 2) "
    "(فتحة 0 0 0 12 12.8125 13.3125 -0.5 2.75 0) (فتحة 0 0 0 13 2.125 2.625 -0.25 3.875 1) "
    "(فتحة 0 0 0 14 14.6875 14.9375 0.25 3.125 2) (فتحة 0 0 0 14 15.691040499286345 16.691040499286345 2.375 2.75 1) "
    "(فتحة 0 0 0 14 13.973707511818358 14.473707511818358 -0.25 3.875 0) "
    "(فتحة 0 0 0 14 15.625 16.75 1.125 2.25 0)";

using Clock = std::chrono::steady_clock;
// The stop seam is a plain function pointer with no argument for a context, so what Count gathers
// has to live at file level. It is reset before each rebuild.
uint64_t s_units = 0;
Clock::time_point s_last;
double s_longest = 0.0;

// Stands in for the stop seam during the rebuild and answers false each time, so the build runs to
// its end while being measured. Reads at 0, 2 and 5 ms leave a longest stretch of 3 ms.
bool Count(uint64_t units)
{
    const Clock::time_point now = Clock::now();
    s_longest = std::max(s_longest, std::chrono::duration<double>(now - s_last).count());
    s_last = now;
    s_units += units;
    return false;
}

void BM_EightWallsFillCut(benchmark::State& state)
{
    // The library may call this function more than once in a run; the script's set-up is done on
    // the first call only.
    static bool started = false;
    if (!started) {
        BenchScriptSetUp([](const wchar_t*) {});
        started = true;
    }
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    double seconds = 0.0;
    bool cut = false;
    for (auto _ : state) {
        state.PauseTiming();
        DocumentCreate(0);
        ScriptEvaluateScript(kEightWalls, 0);
        state.ResumeTiming();
        // The seam found here is put back after the rebuild, so that Count sees the rebuild's work
        // alone.
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = Count;
        // s_last has to start at the rebuild's own start, or the first stretch would take in the
        // time since an earlier read.
        s_units = 0, s_longest = 0.0, s_last = Clock::now();
        const Clock::time_point start = s_last;
        MaquetteRebuild();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        g_workShouldStop = outer;
        state.PauseTiming();
        // The fill is the solid of the junction's first wall within its outline's box.
        const JunctionRecord* j = static_cast<const JunctionRecord*>(g_document->currentFloor->junctions->head->item);
        const int32_t first = static_cast<const ElementHeader*>(j->walls->head->item)->id;
        // The box starts inside out, so the first point sets both its sides; with no points it
        // stays so and no solid can lie within it.
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const PointNode* p : ListItems<PointNode>(j->outline->points)) {
            lo[0] = std::min(lo[0], p->position.x), hi[0] = std::max(hi[0], p->position.x);
            lo[1] = std::min(lo[1], p->position.y), hi[1] = std::max(hi[1], p->position.y);
        }
        // The owner's id alone would also admit solids of that wall lying outside the junction,
        // hence the test against the box, in plan only and with 1e-6 of slack.
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == first && s->box.min.x >= lo[0] - 1e-6 && s->box.max.x <= hi[0] + 1e-6 &&
                s->box.min.y >= lo[1] - 1e-6 && s->box.max.y <= hi[1] + 1e-6)
                cut = cut || s->shapeCode == SOLID_SHAPE_SUBTRACTION;
        // The junction, its outline and the solids are read from the document, so it is destroyed
        // only after the search.
        DocumentDestroy();
        state.ResumeTiming();
    }
    state.counters["seconds"] = seconds;
    state.counters["units"] = static_cast<double>(s_units);
    state.counters["longest_unread_s"] = s_longest;
    state.counters["fill_cut"] = cut;
}

}  // namespace

// One pass is enough, and the time, units and longest stretch reported are those of the last pass.
BENCHMARK(BM_EightWallsFillCut)->Iterations(1)->Unit(benchmark::kMillisecond);
