// What a unit of each primitive really costs: for every entry of the primitives' table, a
// peer's loop over the entry's sample call runs on the real entry point in a state of its
// own and a fresh document, with the follow-up build after it as the views' refresh makes
// it; its thread's processor time is divided by the units its share was charged, beside the
// plain loop's in the same run. An entry outside 0.5 to 1.5 times the loop's is flagged.
//
//   build/bench_primitive_cost                           (every entry)
//   PRIMITIVE_COST_ONLY=name build/bench_primitive_cost  (the loop and the entries of that name)
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "model/material.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "model/text.h"
#include "script/script_account.h"
#include "script/script_primitive_table.h"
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

void FollowUp(int32_t begins)
{
    if (begins) return;
    ScriptState* source = ScriptOutsideSource();
    if (source) MaquetteRebuildNoted(source);
    else MaquetteRebuild();
    MaquetteClipAtElevationFor(source);
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

// A new document with a composite of one 20 cm layer, as the unit cost's families have.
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
    if (g_document) DocumentDestroy();
    DocumentCreate(0);
    if (g_document->materials->count == 0) ListAppend(g_document->materials, MaterialCreate());
    CompositeRecord* c = CompositeCreate();
    ListAppend(g_document->composites, c);
    MaterialRecord* material = MaterialCreate();
    ListAppend(g_document->materials, material);
    LayerRecord* layer = LayerCreate();
    layer->thickness = 0.2;
    layer->composite = c;
    layer->material = material;
    ListAppend(c->layers, layer);
    ListAppend(material->layers, layer);
    DocumentSetCurrentComposite(c, 7);
    s_lastNote.clear();
}

// A peer's loop of `turns` turns over `body`.
std::string Loop(long turns, const std::string& body)
{
    return "(state (g n) (if (< n " + std::to_string(turns) + ") (g (+ n (if (_ " + body + ") 1 1))) n)) (g 0)";
}

struct Row {
    std::string name;
    double seconds = 0;
    uint64_t units = 0;
    long turns = 0;
    std::wstring note;
};

Row Run(const std::string& name, const std::string& text, long turns)
{
    Start();
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const double cpu = CpuSeconds();
    ScriptEvaluateFrom(peer, text.c_str(), 0);
    Row row;
    row.name = name;
    row.seconds = CpuSeconds() - cpu;
    for (uint64_t w : peer->share.work) row.units += w;
    ScriptSourceEnd(peer);
    row.turns = turns;
    row.note = s_lastNote;
    return row;
}

// The loop over a sample, long enough for about `units` units: a short run tells a turn's.
Row Measure(const std::string& name, const std::string& sample, uint64_t units)
{
    constexpr long kProbe = 200;
    const Row probe = Run(name, Loop(kProbe, sample), kProbe);
    const double perTurn = std::max(1.0, static_cast<double>(probe.units) / kProbe);
    const long turns = std::clamp(static_cast<long>(static_cast<double>(units) / perTurn), kProbe, 3000000L);
    // The least disturbed of two runs: the machine is shared.
    Row best = Run(name, Loop(turns, sample), turns);
    const Row again = Run(name, Loop(turns, sample), turns);
    if (again.units && again.seconds * static_cast<double>(best.units) < best.seconds * static_cast<double>(again.units))
        best = again;
    return best;
}

void PrimitiveCost(benchmark::State& state)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (auto _ : state) {
        const ScriptOutsideLimits kept = g_scriptOutsideLimits;
        g_scriptOutsideLimits.work = 20000000000ull;
        g_scriptOutsideLimits.bytes = 8ull << 30;
        constexpr uint64_t kUnits = 20000000;
        const char* only = std::getenv("PRIMITIVE_COST_ONLY");
        std::vector<Row> rows;
        // The plain loop, as the unit cost's families have it beside them.
        const std::string plain = "(state (g n) (if (< n 5000000) (g (+ n 1)) n)) (g 0)";
        Row loopRow = Run("plain loop", plain, 5000000);
        const Row again = Run("plain loop", plain, 5000000);
        if (again.seconds * static_cast<double>(loopRow.units) < loopRow.seconds * static_cast<double>(again.units))
            loopRow = again;
        rows.push_back(loopRow);
        size_t count = 0;
        const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
        for (size_t i = 0; i < count; ++i) {
            const std::string name = Utf8FromWide(table[i].name);
            if (only && name != only) continue;
            rows.push_back(Measure(name, table[i].sample, kUnits));
        }
        g_scriptOutsideLimits = kept;
        const double loop = rows[0].seconds * 1e9 / static_cast<double>(rows[0].units);
        std::printf("\n%-26s %9s %12s %9s %8s %7s\n", "primitive", "turns", "units", "seconds", "ns/unit", "x loop");
        int outside = 0;
        for (const Row& r : rows) {
            const double ns = r.units ? r.seconds * 1e9 / static_cast<double>(r.units) : 0;
            const double ratio = ns / loop;
            const bool flagged = ratio < 0.5 || ratio > 1.5;
            outside += flagged;
            // Arabic names take two bytes a letter: padded by their letters.
            const std::wstring wide = Utf8ToWide(r.name.c_str());
            const int pad = 26 - static_cast<int>(wide.size());
            std::printf("%s%*s %9ld %12llu %9.3f %8.1f %7.2f%s%s%s\n", r.name.c_str(), pad > 0 ? pad : 0, "",
                        r.turns, static_cast<unsigned long long>(r.units), r.seconds, ns, ratio,
                        flagged ? "  <-- outside 0.5-1.5" : "", r.note.empty() ? "" : "  last note: ",
                        Utf8FromWide(r.note).c_str());
        }
        std::printf("(a unit stands for %llu ns; %d entries outside 0.5-1.5 times the loop's)\n\n",
                    static_cast<unsigned long long>(SCRIPT_NS_PER_UNIT), outside);
        state.counters["outside"] = outside;
        state.counters["loop_ns_per_unit"] = loop;
    }
}
BENCHMARK(PrimitiveCost)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
