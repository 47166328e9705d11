// What a unit of each primitive really costs: for every entry of the primitives' table, a
// peer's loop over the entry's sample call runs on the real entry point in a state of its
// own and a fresh document, with the follow-up build after it as the views' refresh makes
// it; its thread's processor time is divided by the units its share was charged, beside the
// plain loop's in the same run, measured just before and after it. Then the geometry's worst
// arrangements, each a peer's text of its own: hubs of many walls with openings of every
// style at the joint, slabs of many holes of every family, solids kept, smashed and arrayed,
// undo and redo of real steps, and refusals that write notes. A row outside 0.5 to 1.5 times
// the loop's is flagged.
//
// The whole table is measured twice: on a quiet core, then beside loaded ones. The
// benchmark's thread is pinned to a core of its own, and for the second pass
// PRIMITIVE_COST_BUSY threads (1 unless told; 0: no second pass) each pinned to a core
// beside it sweep 32 MB of memory without end, as a busy neighbour shares the caches and
// the memory's bandwidth; their own time is not the benchmark thread's.
//
//   build/bench_primitive_cost                             (every entry and arrangement)
//   PRIMITIVE_COST_ONLY=name build/bench_primitive_cost    (the loop, the entries of that
//                                                           name, the arrangements whose
//                                                           name holds it)
//   PRIMITIVE_COST_BUSY=3 build/bench_primitive_cost       (three loaded cores beside it)
//   PRIMITIVE_COST_HUBS="64 128" build/bench_primitive_cost (hubs of 64 and 128 walls; 16
//                                                           and 32 unless told)
//
// On a machine with no core to spare, run it quiet and loaded by hand instead:
//   taskset -c 0 build/bench_primitive_cost  (with PRIMITIVE_COST_BUSY=0)
//   taskset -c 1 sh -c 'while :; do :; done' & and the same again beside it.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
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
int32_t s_composite = 0;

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
    g_scriptPorts.document.journalStep = PostedJournalStep;
    g_scriptPorts.outermostEvaluation = FollowUp;
    s_composite = BenchDocumentOfOneLayer();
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
    double loop = 0;  // the plain loop's ns a unit, measured beside it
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

// The lowest id no element holds: the id of the next element made.
int32_t NextId()
{
    int32_t id = 1;
    while (ElementFromId(id)) ++id;
    return id;
}

std::string N(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// A slab of the 20 cm composite over `outer` with the holes the list expression `holes` makes.
std::string Slab(const std::string& outer, const std::string& holes)
{
    return "(تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي " + std::to_string(s_composite) + " (ثنائي 0 (ثنائي 0.2 (ثنائي (_ " +
           outer + ") " + holes + ")))))))";
}

// `walls` walls 6 m long from the origin, evenly round it, each with an opening from 0.3 to
// 1.1 m off the joint: `style` (0 rectangle, 1 ellipse, 2 arched top, 3 a door, 4 the four
// in turn).
std::string Hub(int walls, int style, int32_t first)
{
    const std::string d = N(360.0 / walls), c = std::to_string(s_composite);
    const std::string k4 = style == 4 ? "(% k 4)" : std::to_string(style);
    return "(state (hub k) (if (< k " + std::to_string(walls) + ") (hub (+ k (if (جدار 0 0 1 " + c +
           " 3 0 0 (* 6 (جتا (* k " + d + "))) (* 6 (جيب (* k " + d + ")))) 1 1))) 0)) (hub 0) "
           "(state (op k) (if (< k " + std::to_string(walls) + ") (op (+ k (if (فتحة 0 0 0 (+ " + std::to_string(first) +
           " k) 0.3 1.1 (if (= " + k4 + " 3) 0 0.9) (if (= " + k4 + " 3) 2.1 1.2) (% " + k4 + " 3)) 1 1))) 0)) (op 0)";
}

struct Arrangement {
    std::string name;
    std::string text;
    long count;  // the elements, holes or calls it makes
};

// Each list the texts build starts from its first element, made apart.
std::vector<Arrangement> Arrangements()
{
    Start();
    const int32_t first = NextId();
    std::vector<Arrangement> a;
    static const char* const kStyles[] = {"windows", "ellipses", "arches", "doors", "mix"};
    // PRIMITIVE_COST_HUBS: the hubs' sizes, "16 32" unless told: at 64 walls, ellipses at the
    // joint take minutes of processor time each.
    std::vector<int> hubs;
    if (const char* sizes = std::getenv("PRIMITIVE_COST_HUBS"))
        for (char* end = nullptr;; sizes = end) {
            const long walls = std::strtol(sizes, &end, 10);
            if (end == sizes) break;
            if (walls > 1) hubs.push_back(static_cast<int>(walls));
        }
    else
        hubs = {16, 32};
    for (int walls : hubs)
        for (int style = 0; style < 5; ++style)
            a.push_back({"hub " + std::to_string(walls) + " " + kStyles[style], Hub(walls, style, first), walls});
    // 1,600 24-gons of 30 cm in a 40 x 40 grid.
    a.push_back({"slab 1600 24-gons",
                 "(state (gon x y k acc) (if (= k 24) acc (gon x y (+ k 1) (ثنائي (+ x (* 0.3 (جتا (* 15 k)))) "
                 "(ثنائي (+ y (* 0.3 (جيب (* 15 k)))) acc))))) (state (h i j acc) (if (= i 40) acc (if (= j 40) "
                 "(h (+ i 1) 0 acc) (h i (+ j 1) (ثنائي (gon i j 1 (_ (+ i 0.3) j)) acc))))) " +
                     Slab("-1 -1 40 -1 40 40 -1 40", "(h 0 1 (_ (gon 0 0 1 (_ 0.3 0))))"),
                 1600});
    // 1,800 squares of 50 cm touching at their corners: the black squares of a 60 x 60 board.
    a.push_back({"slab 1800 corner squares",
                 "(state (sq i j acc) (if (= i 60) acc (if (= j 60) (sq (+ i 1) 0 acc) (sq i (+ j 1) (if (= (% (+ i "
                 "j) 2) 0) (ثنائي (_ (* i 0.5) (* j 0.5) (+ (* i 0.5) 0.5) (* j 0.5) (+ (* i 0.5) 0.5) (+ (* j 0.5) "
                 "0.5) (* i 0.5) (+ (* j 0.5) 0.5)) acc) acc))))) " +
                     Slab("-1 -1 31 -1 31 31 -1 31", "(sq 0 1 (_ (_ 0 0 0.5 0 0.5 0.5 0 0.5)))"),
                 1800});
    // 2,000 thin triangles sharing one corner at the centre.
    a.push_back({"slab 2000 triangles at a point",
                 "(state (tri k acc) (if (= k 2000) acc (tri (+ k 1) (ثنائي (_ 0 0 (* 10 (جتا (* k 0.18))) (* 10 "
                 "(جيب (* k 0.18))) (* 10 (جتا (+ (* k 0.18) 0.09))) (* 10 (جيب (+ (* k 0.18) 0.09)))) acc)))) " +
                     Slab("-12 -12 12 -12 12 12 -12 12", "(tri 1 (_ (_ 0 0 10 0 (* 10 (جتا 0.09)) (* 10 (جيب 0.09)))))"),
                 2000});
    // 150 slits across 150 others, 5 cm wide, 38 m long, and a small hole in a corner.
    a.push_back({"slab 150 x 150 crossing slits",
                 "(state D " + N(38.0 / 150) +
                     ") (state (h i acc) (if (= i 150) acc (h (+ i 1) (ثنائي (_ -19 (+ -19 (* i D)) 19 (+ -19 (* i "
                     "D)) 19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D))) (ثنائي (_ (+ -19 (* i D)) -19 (+ -18.95 (* i "
                     "D)) -19 (+ -18.95 (* i D)) 19 (+ -19 (* i D)) 19) acc))))) " +
                     Slab("-20 -20 20 -20 20 20 -20 20", "(h 0 (_ (_ -19.9 -19.9 -19.8 -19.9 -19.8 -19.8 -19.9 -19.8)))"),
                 301});
    a.push_back({"small sphere kept each step",
                 "(state (g n acc) (if (< n 20000) (g (+ n 1) (ثنائي (كرة 0.05 4) acc)) n)) (g 0 (_ 0))", 20000});
    a.push_back({"small sphere smashed", Loop(20000, "(تحطيم (كرة 0.05 4))"), 20000});
    a.push_back({"cube smashed", Loop(40000, "(تحطيم (مكعب 0.1))"), 40000});
    // As many copies as one call may make (SOLID_COPY_LIMIT), near enough.
    a.push_back({"array of a sphere", Loop(20, "(صفيف 1000 1 0.3 (كرة 0.05 8))"), 20000});
    a.push_back({"array of two spheres", Loop(20, "(صفيف 500 1 0.3 (ضم (كرة 0.05 8) (كرة 0.05 8)))"), 20000});
    a.push_back({"radial array of a sphere", Loop(20, "(شعاعي 1000 3 0.1 1 (كرة 0.05 8))"), 20000});
    // Undo and redo with a step to take back, which the table's samples never have.
    const std::string wall = "(جدار 0 0 1 " + std::to_string(s_composite) + " 3 (* 2 n) 0 (+ (* 2 n) 1) 0)";
    a.push_back({"wall made and undone", Loop(3000, "(if " + wall + " (إلغاء) 0)"), 3000});
    a.push_back({"wall undone and redone", "(state n 0) " + wall + " " + Loop(3000, "(if (إلغاء) (إعادة) 0)"), 3000});
    // Every refused kind in turn, each writing its note.
    a.push_back({"refusals writing notes",
                 Loop(200000, "(if (= (% n 4) 0) (أمر n) (if (= (% n 4) 1) (انتقاء \"a\" \"b\" \"c\" \"d\" \"e\") (if "
                              "(= (% n 4) 2) (إسم_مستخدم \"u\") (منظار \"\"))))"),
                 200000});
    return a;
}

// Threads sweeping memory on cores beside the benchmark's while they live.
class BusyNeighbours {
public:
    explicit BusyNeighbours(int count)
    {
        CPU_ZERO(&m_allowed);
        if (pthread_getaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed) != 0) return;
        std::vector<int> cpus;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &m_allowed)) cpus.push_back(c);
        if (cpus.empty()) return;
        m_pinned = true;
        Pin(pthread_self(), cpus[0]);
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                std::vector<uint64_t> memory(4u << 20);  // 32 MB, past the caches
                uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    for (size_t k = 0; k < memory.size(); k += 8) memory[k] = x = x * 6364136223846793005ull + k;
            });
            if (cpus.size() > 1) Pin(m_threads.back().native_handle(), cpus[1 + i % (cpus.size() - 1)]);
        }
    }
    ~BusyNeighbours()
    {
        m_stop = true;
        for (std::thread& t : m_threads) t.join();
        if (m_pinned) pthread_setaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed);
    }
    BusyNeighbours(const BusyNeighbours&) = delete;
    BusyNeighbours& operator=(const BusyNeighbours&) = delete;

private:
    static void Pin(pthread_t thread, int cpu)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(thread, sizeof one, &one);
    }
    cpu_set_t m_allowed;  // the thread's cores before: given back at the end
    bool m_pinned = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

const std::string kPlain = "(state (g n) (if (< n 5000000) (g (+ n 1)) n)) (g 0)";

// The less disturbed of two rows: the fewer seconds a unit.
Row Better(const Row& a, const Row& b)
{
    if (!a.units) return b;
    return b.units && b.seconds * static_cast<double>(a.units) < a.seconds * static_cast<double>(b.units) ? b : a;
}

double NsPerUnit(const Row& r) { return r.units ? r.seconds * 1e9 / static_cast<double>(r.units) : 0; }

// The row with the plain loop's ns a unit measured just before and after it (the less
// disturbed): a shared machine's load drifts over a pass of many minutes.
Row Beside(const std::function<Row()>& measure)
{
    constexpr long kTurns = 1000000;
    const std::string loop = "(state (g n) (if (< n " + std::to_string(kTurns) + ") (g (+ n 1)) n)) (g 0)";
    const Row before = Run("plain loop", loop, kTurns);
    Row row = measure();
    row.loop = NsPerUnit(Better(before, Run("plain loop", loop, kTurns)));
    return row;
}

// Every row of one pass; the loop's first, the least disturbed of its runs before and after.
std::vector<Row> Pass(const std::vector<Arrangement>& arrangements)
{
    constexpr uint64_t kUnits = 20000000;
    const char* only = std::getenv("PRIMITIVE_COST_ONLY");
    std::vector<Row> rows;
    Row loop = Run("plain loop", kPlain, 5000000);
    loop = Better(loop, Run("plain loop", kPlain, 5000000));
    rows.push_back(loop);
    size_t count = 0;
    const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
    for (size_t i = 0; i < count; ++i) {
        const std::string name = Utf8FromWide(table[i].name);
        if (only && name != only) continue;
        rows.push_back(Beside([&] { return Measure(name, table[i].sample, kUnits); }));
    }
    for (const Arrangement& a : arrangements) {
        if (only && a.name.find(only) == std::string::npos) continue;
        rows.push_back(Beside([&] {
            // A long one once: the disturbance is a small part of it.
            const Row once = Run(a.name, a.text, a.count);
            const Row row = once.seconds < 5 ? Better(once, Run(a.name, a.text, a.count)) : once;
            const FloorRecord* floor = g_document->currentFloor;
            std::fprintf(stderr, "%s: %.3f s, %llu units; %u walls, %u slabs, %u solids in the end\n", a.name.c_str(),
                         row.seconds, static_cast<unsigned long long>(row.units), floor->walls->count,
                         floor->slabs->count, g_document->solids->count);
            return row;
        }));
    }
    for (int k = 0; k < 2; ++k) rows[0] = Better(rows[0], Run("plain loop", kPlain, 5000000));
    return rows;
}

void PrimitiveCost(benchmark::State& state)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (auto _ : state) {
        const ScriptOutsideLimits kept = g_scriptOutsideLimits;
        g_scriptOutsideLimits.work = 20000000000ull;
        g_scriptOutsideLimits.bytes = 8ull << 30;
        const char* busyText = std::getenv("PRIMITIVE_COST_BUSY");
        const int busy = busyText ? std::max(0, std::atoi(busyText)) : 1;
        const std::vector<Arrangement> arrangements = Arrangements();
        std::vector<Row> quiet, loaded;
        {
            BusyNeighbours pinned(0);
            quiet = Pass(arrangements);
        }
        if (busy) {
            BusyNeighbours neighbours(busy);
            loaded = Pass(arrangements);
        }
        g_scriptOutsideLimits = kept;
        const double loop = NsPerUnit(quiet[0]);
        const double loopLoaded = loaded.empty() ? 0 : NsPerUnit(loaded[0]);
        std::printf("\n(x loop: beside the plain loop's ns a unit measured just before and after the row)\n");
        std::printf("%-32s %8s %12s %9s %8s %7s", "primitive", "turns", "units", "seconds", "ns/unit", "x loop");
        if (!loaded.empty()) std::printf(" %8s %7s  (beside %d busy)", "ns/unit", "x loop", busy);
        std::printf("\n");
        int outside = 0, outsideLoaded = 0;
        for (size_t i = 0; i < quiet.size(); ++i) {
            const Row& r = quiet[i];
            const double ratio = NsPerUnit(r) / (r.loop > 0 ? r.loop : loop);
            const bool flagged = ratio < 0.5 || ratio > 1.5;
            outside += flagged;
            // Arabic names take two bytes a letter: padded by their letters.
            const std::wstring wide = Utf8ToWide(r.name.c_str());
            const int pad = 32 - static_cast<int>(wide.size());
            std::printf("%s%*s %8ld %12llu %9.3f %8.1f %7.2f%s", r.name.c_str(), pad > 0 ? pad : 0, "", r.turns,
                        static_cast<unsigned long long>(r.units), r.seconds, NsPerUnit(r), ratio, flagged ? " <" : "  ");
            bool flaggedLoaded = false;
            if (i < loaded.size()) {
                const double ratioLoaded = NsPerUnit(loaded[i]) / (loaded[i].loop > 0 ? loaded[i].loop : loopLoaded);
                flaggedLoaded = ratioLoaded < 0.5 || ratioLoaded > 1.5;
                outsideLoaded += flaggedLoaded;
                std::printf(" %8.1f %7.2f%s", NsPerUnit(loaded[i]), ratioLoaded, flaggedLoaded ? " <" : "  ");
            }
            std::printf("%s%s%s\n", flagged || flaggedLoaded ? "  <-- outside 0.5-1.5" : "",
                        r.note.empty() ? "" : "  last note: ", Utf8FromWide(r.note).c_str());
        }
        std::printf("(a unit stands for %llu ns; %d rows outside 0.5-1.5 times the loop's on a quiet core",
                    static_cast<unsigned long long>(SCRIPT_NS_PER_UNIT), outside);
        if (!loaded.empty()) std::printf(", %d beside %d busy", outsideLoaded, busy);
        std::printf(")\n\n");
        state.counters["outside"] = outside;
        state.counters["outside_loaded"] = outsideLoaded;
        state.counters["loop_ns_per_unit"] = loop;
    }
}
BENCHMARK(PrimitiveCost)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
