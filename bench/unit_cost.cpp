// What a work unit really costs, family by family: each text runs as a peer's, on the real
// entry point, in a state of its own (fresh memory, as a peer's first text has), with its
// follow-up build after it as the views' refresh makes it; its thread's processor time is
// divided by the units its account was charged. A unit stands for SCRIPT_NS_PER_UNIT; every
// family is meant to cost about what the plain loop's unit costs, and one outside 0.5 to 1.5
// times the loop's is flagged. Then three peer's texts run with a whole share each (a plain
// loop, a loop that makes a wall every 200,000 turns, a 40 m slab of 500 x 500 slits): the
// time the share's units take.
//
//   build/bench_unit_cost                     (the table, then the whole shares)
//   UNIT_COST_QUICK=1 build/bench_unit_cost   (the table alone)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "bench/bench_script.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/element_id.h"
#include "model/floor.h"
#include "model/material.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "script/script_account.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "tools/posted_steps.h"

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::wstring s_lastNote;

// What the follow-up of a text took: its maquette's build and the section after it, each in
// processor time and units.
struct Spent {
    double seconds = 0;
    uint64_t units = 0;
};
Spent s_build, s_section;

uint64_t Units() { return g_scriptAccount ? g_scriptAccount->work : 0; }

// The views' follow-up of a text from outside, as the application's refresh makes it: the
// maquette of what the text made, then the section at the current elevation.
void FollowUp(int32_t begins)
{
    if (begins) return;
    ScriptState* source = ScriptOutsideSource();
    double cpu = CpuSeconds();
    uint64_t units = Units();
    if (source) MaquetteRebuildNoted(source);
    else MaquetteRebuild();
    s_build.seconds += CpuSeconds() - cpu;
    s_build.units += Units() - units;
    cpu = CpuSeconds();
    units = Units();
    MaquetteClipAtElevationFor(source);
    s_section.seconds += CpuSeconds() - cpu;
    s_section.units += Units() - units;
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

int32_t s_composite = 0;

// A document of its own for each family, with a composite of one 20 cm layer.
void Start()
{
    static bool started = false;
    if (!started) {
        BenchScriptSetUp([](const wchar_t* line) { s_lastNote = line; });
        started = true;
    }
    g_services.UpdateViews = RefreshViews;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    g_scriptPorts.outermostEvaluation = FollowUp;
    s_composite = BenchDocumentOfOneLayer();
    s_lastNote.clear();
}

enum class Part { Whole, Build, Section };

struct Family {
    const char* name;
    std::string setup;  // the user's own text first
    std::string text;   // the peer's
    Part part;
};

std::string C() { return std::to_string(s_composite); }

// A loop of `turns` turns whose body is `body` (of n), as a peer writes one.
std::string Loop(int turns, const std::string& body)
{
    return "(state (g n) (if (< n " + std::to_string(turns) + ") (g (+ n (if " + body + " 1 1))) n)) (g 0)";
}

// The repro's slab: a 40 m slab cut by `slits` x `slits` crossing slits.
std::string Slab(int slits)
{
    const std::string d = std::to_string(38.0 / slits);
    return "(state D " + d + ") (state (h i acc) (if (= i " + std::to_string(slits) +
           ") acc (h (+ i 1) (ثنائي (_ -19 (+ -19 (* i D)) 19 (+ -19 (* i D)) 19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i "
           "D))) (ثنائي (_ (+ -19 (* i D)) -19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D)) 19 (+ -19 (* i D)) 19) acc))))) "
           "(تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي " +
           C() +
           " (ثنائي 0 (ثنائي 0.2 (ثنائي (_ -20 -20 20 -20 20 20 -20 20) (h 0 (_ (_ -19.9 -19.9 -19.8 -19.9 -19.8 "
           "-19.8 -19.9 -19.8))))))))))";
}

// The lowest id no element holds: the id of the next element made.
int32_t NextId()
{
    int32_t id = 1;
    while (ElementFromId(id)) ++id;
    return id;
}

// The families, each measured in a fresh document (Start), where the next element made takes
// the same id.
std::vector<Family> Families()
{
    Start();
    const int32_t first = NextId();
    const std::string wall = "(جدار 0 0 1 " + C() + " 3 ";
    return {
        {"plain loop", "", "(state (g n) (if (< n 5000000) (g (+ n 1)) n)) (g 0)", Part::Whole},
        {"recursion (first, deep)", "", "(state (r n) (if (= n 0) 0 (+ 1 (r (- n 1))))) (r 190000) (r 190000)", Part::Whole},
        {"symbols and strings", "", Loop(300000, "(جملة->رمز (عدد->جملة (* 1.5 n)))"), Part::Whole},
        {"lists (element 0 of 500,000)", "",
         "(state (mk n acc) (if (= n 0) acc (mk (- n 1) (ثنائي 0 acc)))) (state L (mk 500000 (_ 0))) " +
             Loop(3000000, "(رتبة L 0)"),
         Part::Whole},
        {"walls", "", Loop(3000, wall + "(* 2 n) 0 (+ (* 2 n) 1) 0)"), Part::Whole},
        {"walls and pyramids", "", Loop(3000, "(if " + wall + "(* 2 n) 0 (+ (* 2 n) 1) 0) (هرم 1) 0)"), Part::Whole},
        {"walls with openings", "",
         Loop(600, wall + "(* 12 n) 0 (+ (* 12 n) 10) 0)") +
             " (state (op w k) (if (< k 4) (op w (+ k (if (فتحة 0 0 0 w (+ 1 (* 2 k)) (+ 1.8 (* 2 k)) 0.9 1.2 0) 1 1))) "
             "0)) (state (ws w) (if (< w " + std::to_string(first + 600) + ") (ws (+ w (if (op w 0) 1 1))) 0)) (ws " +
             std::to_string(first) + ")",
         Part::Whole},
        {"junctions", "", Loop(3000, wall + "n (% n 2) (+ n 1) (% (+ n 1) 2))"), Part::Whole},
        {"slabs of holes (150 x 150 slits)", "", Slab(150), Part::Whole},
        {"slabs of holes (500 x 500 slits)", "", Slab(500), Part::Whole},
        {"solids (pyramids)", "", Loop(20000, "(هرم 1)"), Part::Whole},
        {"solids (spheres of 256 x 256)", "", Loop(3, "(كرة 1 256)"), Part::Whole},
        {"booleans", "", Loop(300, "(طرح (كرة 1 24) (مكعب 1))"), Part::Whole},
        {"sections", "(واجهة 0 -10 5 10000 5)", Loop(3000, wall + "(* 2 n) 0 (* 2 n) 10)"), Part::Section},
        {"follow-up build", "",
         Loop(2000, wall + "(* 3 n) 0 (+ (* 3 n) 2) 0)") + " (state (ws w) (if (< w " + std::to_string(first + 2000) +
             ") (ws (+ w (if (فتحة 0 0 0 w 0.5 1.3 0.9 1.2 0) 1 1))) 0)) (ws " + std::to_string(first) + ") " + Slab(40),
         Part::Build},
    };
}

struct Row {
    std::string name;
    double seconds;
    uint64_t units;
};

// Runs the peer's text of the family in a state of its own; what the family measures.
Row Measure(const Family& family)
{
    Start();
    if (!family.setup.empty()) EvaluateScript(family.setup.c_str(), 0);
    s_build = s_section = Spent{};
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const double cpu = CpuSeconds();
    ScriptEvaluateFrom(peer, family.text.c_str(), 0);
    const double seconds = CpuSeconds() - cpu;
    uint64_t units = 0;
    for (uint64_t w : peer->share.work) units += w;
    ScriptSourceEnd(peer);
    if (std::getenv("UNIT_COST_DEBUG"))
        std::printf("  (%s: %u solids, %u walls; build %.3f s %llu units, section %.3f s %llu units)\n", family.name,
                    g_document->solids->count, g_document->currentFloor->walls->count, s_build.seconds,
                    static_cast<unsigned long long>(s_build.units), s_section.seconds,
                    static_cast<unsigned long long>(s_section.units));
    if (!s_lastNote.empty()) std::printf("  (%s: %ls)\n", family.name, s_lastNote.c_str());
    switch (family.part) {
    case Part::Build: return {family.name, s_build.seconds, s_build.units};
    case Part::Section: return {family.name, s_section.seconds, s_section.units};
    default: return {family.name, seconds, units};
    }
}

void UnitCost(benchmark::State& state)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (auto _ : state) {
        // Every family is measured, never stopped: the limits are far beyond its work.
        const ScriptOutsideLimits kept = g_scriptOutsideLimits;
        g_scriptOutsideLimits.work = 20000000000ull;
        g_scriptOutsideLimits.bytes = 8ull << 30;
        std::vector<Row> rows;
        // UNIT_COST_ONLY=text: the plain loop and the families whose name holds the text.
        const char* only = std::getenv("UNIT_COST_ONLY");
        for (const Family& family : Families())
            if (rows.empty() || !only || std::strstr(family.name, only)) {
                // The least disturbed of three runs: the machine is shared.
                Row best = Measure(family);
                for (int k = 0; k < 2; ++k) {
                    const Row again = Measure(family);
                    if (again.seconds * static_cast<double>(best.units) < best.seconds * static_cast<double>(again.units))
                        best = again;
                }
                rows.push_back(best);
            }
        g_scriptOutsideLimits = kept;
        const double loop = rows[0].seconds * 1e9 / static_cast<double>(rows[0].units);
        std::printf("\n%-36s %12s %10s %10s %8s\n", "family", "units", "seconds", "ns/unit", "x loop");
        int outside = 0;
        for (const Row& r : rows) {
            const double ns = r.units ? r.seconds * 1e9 / static_cast<double>(r.units) : 0;
            const double ratio = ns / loop;
            const bool flagged = ratio < 0.5 || ratio > 1.5;
            outside += flagged;
            std::printf("%-36s %12llu %10.3f %10.1f %8.2f%s\n", r.name.c_str(), static_cast<unsigned long long>(r.units),
                        r.seconds, ns, ratio, flagged ? "  <-- outside 0.5-1.5" : "");
        }
        std::printf("(a unit stands for %llu ns; %d families outside 0.5-1.5 times the loop's)\n\n",
                    static_cast<unsigned long long>(SCRIPT_NS_PER_UNIT), outside);
        state.counters["outside"] = outside;
        state.counters["loop_ns_per_unit"] = loop;
        if (std::getenv("UNIT_COST_QUICK")) continue;
        // The repro's texts with the whole share of a peer's text.
        const std::pair<const char*, std::string> shares[] = {
            {"a plain loop", "(state (g n) (if (< n 1000000000) (g (+ n 1)) n)) (g 0)"},
            {"a wall every 200,000 turns",
             "(state (g n) (if (= 0 (% n 200000)) (جدار 0 0 1 0 3 (/ n 200000) 10 (+ (/ n 200000) 0.5) 10) 0) "
             "(g (+ n 1))) (g 1)"},
            {"a slab of 500 x 500 slits", ""},
        };
        for (const auto& [name, text] : shares) {
            Start();
            ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
            const double cpu = CpuSeconds();
            ScriptEvaluateFrom(peer, (text.empty() ? Slab(500) : text).c_str(), 0);
            const double seconds = CpuSeconds() - cpu;
            uint64_t units = 0;
            for (uint64_t w : peer->share.work) units += w;
            ScriptSourceEnd(peer);
            std::printf("whole share, %-28s %6.2f s for %llu units (%.1f ns a unit), %u walls: %ls\n", name, seconds,
                        static_cast<unsigned long long>(units), seconds * 1e9 / static_cast<double>(units),
                        g_document->currentFloor->walls->count, s_lastNote.c_str());
        }
    }
}
BENCHMARK(UnitCost)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
