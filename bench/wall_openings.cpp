// The user's full rebuild of the maquette of one straight wall with K openings 0.5 m wide
// and 1 m apart, rectangular, elliptic or arched: cutting them should cost about K log K,
// so that each doubling of K about doubles the time, and the wall's solid should keep a
// number of faces proportional to K. Each run prints the faces of the wall's solid and
// the ratio of its time to that of the previous size of the same style, with the work
// units the rebuild charged, and whether the wall's solid came out closed (every edge
// used as often each way) with exactly the openings' volume taken out (correct = 1).
//
// Then openings that overlap or reach past the wall's top, in every style, at K and 2K:
// a stair of K openings each 0.1 m along and a little up from the one before (each overlaps
// the next few), K side by side (each touching the next) and K apart, both reaching past the
// top of the wall; K openings on a 4 m wall, every two of them overlapping; and K
// rectangular openings all in one place, at 6,400 to 25,600. Their union
// is what comes out; the volume it should take is worked out in the wall's plane apart from
// the build (tests/model/opening_outlines.h), and correct = 1 when the wall's solid is closed
// with that volume taken.
//
// Then K walls from one point, each with an opening near the joint (windows, ellipses, arches
// or their mix with doors), its cut reaching the junction's fill, and K overlapping ellipses
// over a fill and past it: the fill's cut should cost about its faces. Then the worst of many
// random joints and random-angle stars, printed with its text.
//
// Last, thousands of random walls typed as the user's text, straight and joined, near the
// origin and far out, each rebuilt beside GEOS's volume of its walls.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <array>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/wall.h"

#include "bench/bench_rooms.h"
#include "bench/bench_script.h"
#include "script/script_document.h"
#include "tools/posted_steps.h"
#include "bench/work_units.h"
#include "tests/model/opening_outlines.h"
#include "tests/model/wall_rounds.h"

namespace {

const double kWidth = 0.5, kGap = 1.0;

// One wall of the given length, in a fresh document, with count openings placed by place(k, opening).
template <typename Place>
WallRecord* WallOf(int32_t style, int count, double length, Place place, double width = kWidth)
{
    DocumentCreate(0);
    BenchWallComposite();
    WallRecord* w = WallCopy(g_document->wallTemplate);
    w->height = 3.0;
    Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(length, 0, 0);
    WallSetEnds(w, &a, &b);
    WallLink(w);
    for (int k = 0; k < count; k++) {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = w;
        o->style = style;
        place(k, o);
        o->endOffset = o->startOffset + width;
        OpeningLink(o);
    }
    return w;
}

// One wall of the openings, in a fresh document.
WallRecord* WallOfOpenings(int32_t style, int count)
{
    return WallOf(style, count, kGap + count * (kWidth + kGap), [](int k, OpeningRecord* o) {
        o->startOffset = kGap + k * (kWidth + kGap);
        o->apron = 0.9;
        o->height = 1.2;
    });
}

// The volume of one wall without openings less that of every opening's own cut solid.
double ExpectedVolume(const WallRecord* w, double length)
{
    double volume = length * 0.2 * w->height;  // the composite is one layer 0.2 thick
    for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
        SolidRecord *cut = nullptr, *frame = nullptr, *glazing = nullptr;
        OpeningSolidBuilders[o->style](o, &cut, &frame, &glazing);
        if (cut) volume -= SolidVolume(cut);
        for (SolidRecord* s : {cut, frame, glazing}) SolidDestroy(&s);
    }
    return volume;
}

// Every directed edge, by its ends' positions, used as often as the other way: once, or
// twice each way where two openings touch at a point and the wall between them narrows to
// that point's edge across the wall.
bool Closed(const SolidRecord* solid)
{
    std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> uses;
    auto key = [](const PointNode* p) { return std::array<double, 3>{p->position.x, p->position.y, p->position.z}; };
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        uses[{key(f->a), key(f->b)}]++;
        uses[{key(f->b), key(f->c)}]++;
        uses[{key(f->c), key(f->a)}]++;
    }
    for (const auto& [edge, count] : uses) {
        auto back = uses.find({edge.second, edge.first});
        if (back == uses.end() || back->second != count) return false;
    }
    return !uses.empty();
}

// Seconds and work units of the previous size of each family, for the ratios.
std::map<int64_t, std::pair<double, uint64_t>> s_previous;

// The user's full rebuild of the wall made by make (which gives the wall's length), timed and
// counted; correct when the wall's solid is closed and as large as expected(wall, length) says.
template <typename Make, typename Expected>
void RebuildAndCheck(benchmark::State& state, int64_t family, Make make, Expected expected)
{
    double seconds = 0.0;
    uint32_t faces = 0;
    bool correct = false, closed = false;
    double error = 0.0;
    uint64_t units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double length = 0.0;
        WallRecord* wall = make(&length);
        state.ResumeTiming();
        {
            CountedWork counted;
            auto start = std::chrono::steady_clock::now();
            MaquetteRebuild();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            units = CountedWork::Units();
        }
        state.PauseTiming();
        correct = false;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == wall->id) {
                faces = s->faces->count;
                // Points within a millionth of the coordinates of one another are one.
                closed = Closed(s);
                error = SolidVolume(s) - expected(wall, length);
                correct = closed && std::fabs(error) <= 1e-6 * length;
            }
        DocumentDestroy();
        state.ResumeTiming();
    }
    state.counters["closed"] = closed ? 1 : 0;
    state.counters["volume_error"] = error;
    state.counters["wall_faces"] = faces;
    state.counters["work_units"] = static_cast<double>(units);
    state.counters["correct"] = correct ? 1 : 0;
    auto previous = s_previous.find(family);
    const bool first = previous == s_previous.end();
    state.counters["time_ratio"] = first ? 0.0 : seconds / previous->second.first;
    state.counters["units_ratio"] = first ? 0.0 : static_cast<double>(units) / static_cast<double>(previous->second.second);
    s_previous[family] = {seconds, units};
}

const char* StyleName(int32_t style) { return style == 0 ? "rectangular" : style == 1 ? "elliptic" : "arched"; }

void BM_WallOpeningsRebuild(benchmark::State& state)
{
    const int32_t style = static_cast<int32_t>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    RebuildAndCheck(
        state, style,
        [&](double* length) {
            *length = kGap + count * (kWidth + kGap);
            return WallOfOpenings(style, count);
        },
        ExpectedVolume);
    state.SetLabel(StyleName(style));
}

// What the openings take out of the wall, worked out in its plane.
double ExpectedOfRow(const WallRecord* w, double length)
{
    return 0.2 * (length * w->height - RowOfOpeningsArea(w, length));
}

enum Arrangement { STAIR, SIDE_BY_SIDE_PAST_TOP, APART_PAST_TOP, CROWD, COINCIDING };

void BM_WallOpeningsOverlapping(benchmark::State& state)
{
    const int32_t style = static_cast<int32_t>(state.range(0));
    const int arrangement = static_cast<int>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    RebuildAndCheck(
        state, 16 * arrangement + style,
        [&](double* length) {
            if (arrangement == COINCIDING) {
                // Openings all in one place, 1 m wide, on a 4 m wall.
                *length = 4.0;
                return WallOf(
                    style, count, *length,
                    [](int, OpeningRecord* o) {
                        o->startOffset = 1.0;
                        o->apron = 0.9;
                        o->height = 1.2;
                    },
                    1.0);
            }
            if (arrangement == CROWD) {
                // Openings 1 m wide on a 4 m wall, every two overlapping: the stair climbs and
                // runs 0.8 m whatever its length.
                *length = 4.0;
                return WallOf(
                    style, count, *length,
                    [&](int k, OpeningRecord* o) {
                        o->startOffset = 0.5 + k * 0.8 / count;
                        o->apron = 0.5 + k * 0.8 / count;
                        o->height = 1.2;
                    },
                    1.0);
            }
            const double step = arrangement == STAIR ? 0.1 : arrangement == SIDE_BY_SIDE_PAST_TOP ? kWidth : kWidth + kGap;
            *length = 2 * kGap + kWidth + (count - 1) * step;
            return WallOf(style, count, *length, [&](int k, OpeningRecord* o) {
                o->startOffset = kGap + k * step;
                // A stair climbs a metre whatever its length; the others reach half a metre past the top.
                o->apron = arrangement == STAIR ? 0.5 + k * (1.0 / count) : 2.0;
                o->height = 1.5;
            });
        },
        ExpectedOfRow);
    static const char* const kArrangements[] = {"stair", "side by side past the top", "apart past the top",
                                                "every two overlapping on a 4 m wall", "all in one place on a 4 m wall"};
    state.SetLabel(std::string(StyleName(style)) + ", " + kArrangements[arrangement]);
}

}  // namespace

// {style, openings}: 0 rectangular, 1 elliptic, 2 arched.
BENCHMARK(BM_WallOpeningsRebuild)
    ->Args({0, 100})
    ->Args({0, 200})
    ->Args({0, 400})
    ->Args({0, 800})
    ->Args({0, 1600})
    ->Args({1, 100})
    ->Args({1, 200})
    ->Args({1, 400})
    ->Args({1, 800})
    ->Args({2, 100})
    ->Args({2, 200})
    ->Args({2, 400})
    ->Args({2, 800})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// {style, arrangement, openings}: each family at 400 to 3,200 openings, doubling; every two
// overlapping at 20 to 160; all in one place at 6,400 to 25,600.
void OverlappingSizes(benchmark::internal::Benchmark* b)
{
    for (int style = 0; style < 3; style++)
        for (int arrangement : {STAIR, SIDE_BY_SIDE_PAST_TOP, APART_PAST_TOP})
            for (int count = 400; count <= 3200; count *= 2) b->Args({style, arrangement, count});
    for (int style = 0; style < 3; style++)
        for (int count = 20; count <= 160; count *= 2) b->Args({style, CROWD, count});
    for (int count = 6400; count <= 25600; count *= 2) b->Args({0, COINCIDING, count});
}
BENCHMARK(BM_WallOpeningsOverlapping)->Apply(OverlappingSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

// The longest time between two charges of the stop seam while it is in place: how long Escape
// may go unread.
class ChargeGaps {
public:
    ChargeGaps() : outer_(g_workShouldStop)
    {
        units_ = 0;
        longest_ = 0.0;
        last_ = std::chrono::steady_clock::now();
        g_workShouldStop = Count;
    }
    ~ChargeGaps() { g_workShouldStop = outer_; }
    ChargeGaps(const ChargeGaps&) = delete;
    ChargeGaps& operator=(const ChargeGaps&) = delete;
    static uint64_t Units() { return units_; }
    static double Longest()
    {
        return std::max(longest_, std::chrono::duration<double>(std::chrono::steady_clock::now() - last_).count());
    }

private:
    static bool Count(uint64_t units)
    {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        units_ += units;
        return false;
    }
    inline static uint64_t units_ = 0;
    inline static double longest_ = 0.0;
    inline static std::chrono::steady_clock::time_point last_;
    bool (*outer_)(uint64_t);
};

// The user's full rebuild of the round typed as the user's text, timed, with its work units,
// the processor time a unit stands for, the longest stretch between two charges (Escape is
// read at a charge), whether the junction's fill came out cut and closed, its faces and the
// time a face. `family` keys the time ratio to the previous size of the same family.
void HubRebuild(benchmark::State& state, const WallRound& round, int64_t family)
{
    BenchScriptSetUp(nullptr);
    DocumentFollowScriptHooks();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    double seconds = 0.0, longest = 0.0;
    uint64_t units = 0;
    bool cut = false, closed = false;
    uint32_t fillFaces = 0;
    for (auto _ : state) {
        DocumentCreate(0);
        JournalInstall();
        const std::vector<WallRecord*> walls = WallRoundType(round);
        {
            ChargeGaps gaps;
            const std::clock_t processor = std::clock();
            MaquetteRebuild();
            seconds = static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC;
            units = ChargeGaps::Units();
            longest = ChargeGaps::Longest();
        }
        cut = closed = false;
        fillFaces = 0;
        // The fill: the one solid of a wall none of whose points reaches the walls' far ends.
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            if (std::none_of(walls.begin(), walls.end(), [&](const WallRecord* w) { return w->id == s->ownerId; })) continue;
            double reach = 0.0;
            for (const PointNode* v : ListItems<PointNode>(s->vertices))
                reach = std::max(reach, std::hypot(v->position.x, v->position.y));
            if (s->faces->count && reach < 7.5) {
                cut = s->shapeCode == SOLID_SHAPE_SUBTRACTION;
                closed = Closed(s);
                fillFaces = s->faces->count;
            }
        }
        DocumentDestroy();
    }
    g_scriptPorts.document = ScriptDocumentHooks{};
    auto previous = s_previous.find(family);
    state.counters["seconds"] = seconds;
    state.counters["time_ratio"] = previous == s_previous.end() ? 0.0 : seconds / previous->second.first;
    s_previous[family] = {seconds, units};
    state.counters["work_units"] = static_cast<double>(units);
    state.counters["ns_per_unit"] = units ? 1e9 * seconds / static_cast<double>(units) : 0.0;
    state.counters["longest_unread_s"] = longest;
    state.counters["fill_cut"] = cut ? 1 : 0;
    state.counters["closed"] = closed ? 1 : 0;
    state.counters["fill_faces"] = fillFaces;
    state.counters["ms_per_face"] = fillFaces ? 1e3 * seconds / fillFaces : 0.0;
}

// K walls 8 m long from one point, evenly turned, each with an opening 0.1 to 0.9 m from the
// joint: a window (style 0), an ellipse (1) or an arch (2), or their mix (3): a window, an
// ellipse, an arch reaching the wall's top and a door standing on the floor in turn.
void BM_WallHubOpenings(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0)), style = static_cast<int>(state.range(1));
    WallRound round;
    for (int k = 0; k < count; k++) {
        const double a = 2 * PI * k / count;
        round.walls.push_back({0.0, 0.0, 8.0 * std::cos(a), 8.0 * std::sin(a), 0});
        if (style < 3) {
            round.openings.push_back({static_cast<size_t>(k), style, 0.1, 0.9, 0.5, 1.5});
            continue;
        }
        static const WallRoundOpening kMix[] = {{0, 0, 0.1, 0.9, 0.9, 1.2}, {0, 1, 0.1, 0.9, 0.5, 1.5},
                                                {0, 2, 0.1, 0.9, 1.0, 2.0}, {0, 0, 0.1, 0.9, 0.0, 2.1}};
        WallRoundOpening o = kMix[k % 4];
        o.wall = static_cast<size_t>(k);
        round.openings.push_back(o);
    }
    HubRebuild(state, round, -1 - style);
    static const char* const kStyles[] = {"windows", "ellipses", "arches", "the mix"};
    state.SetLabel(kStyles[style]);
}

// Eight walls from one point, the first 24 m long with K ellipses 1 m wide, each 0.4/K m along
// and a little up from the one before, all overlapping: over the junction's fill (from 0.05 m
// of the joint) or 10 m past it. Over the fill should cost about as past it.
void BM_FillOverlappingEllipses(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool past = state.range(1) != 0;
    WallRound round;
    for (int k = 0; k < 8; k++) {
        const double a = 2 * PI * k / 8, length = k == 0 ? 24.0 : 8.0;
        round.walls.push_back({0.0, 0.0, length * std::cos(a), length * std::sin(a), 0});
    }
    for (int k = 0; k < count; k++) {
        const double start = (past ? 10.05 : 0.05) + 0.4 * k / count;
        round.openings.push_back({0, 1, start, start + 1.0, 0.5 + 0.5 * k / count, 1.5});
    }
    HubRebuild(state, round, past ? -101 : -100);
    state.SetLabel(past ? "past the fill" : "over the fill");
}

}  // namespace

// Joints drawn at random, typed as the user's text: `stars` false, two to seven walls from one
// point at any angles, each with up to four openings of any style near or across the joint, in
// clusters, standing on the floor, sunk below it, up to the top or past it; true, stars of 8 to
// `most` walls at random angles, each wall with an opening of one style near the joint (the
// touching mix: an arch to the top, an ellipse on the floor, a sunk door, a window to the top).
// Each joint's user's full rebuild is timed; the worst is printed with its text, its time, work
// units, processor time a unit and longest stretch between two reads of the stop seam, besides
// the worst stretch and the most and least time a unit of all the joints.
struct DrawnJoint {
    std::string walls, what;
    std::vector<std::pair<int, std::string>> openings;
};

DrawnJoint DrawJoint(OutlineDraws& next, bool star, int most)
{
    using wall_round::Number;
    DrawnJoint joint;
    const int count = star ? 8 << next(1 + static_cast<uint32_t>(std::log2(std::max(8, most) / 8))) : 2 + next(6);
    const double height = 2.5 + 0.125 * next(9);
    const int style = next(4);
    std::vector<double> angles;
    for (int w = 0; w < count; w++) angles.push_back(2 * PI * next(65536) / 65536.0);
    std::sort(angles.begin(), angles.end());
    for (int w = 0; w < count; w++) {
        const double length = 4.0 + 0.125 * next(32);
        joint.walls += "(جدار 0 0 0 0 " + Number(height) + " 0 0 " + Number(length * std::cos(angles[w])) + " " +
                       Number(length * std::sin(angles[w])) + ") ";
        const int openings = star ? 1 : next(5);
        for (int n = 0; n < openings; n++) {
            // A star's kinds: a window to the top, an ellipse on the floor, an arch to the top, a sunk door.
            static const int kStands[4] = {2, 0, 2, 1};
            const int kind = star ? (style == 3 ? w % 4 : style) : next(4);
            double from = 0.125 * next(14) - 0.75, width = 0.25 + 0.125 * next(12), apron = 0.125 * next(12),
                   tall = 0.5 + 0.125 * next(12);
            if (star) from = 0.1, width = 0.8;
            const int stands = star ? kStands[kind] : next(5);
            if (stands == 0) apron = 0.0;                        // on the floor
            else if (stands == 1) apron = -0.25;                 // sunk below it
            else if (stands == 2) tall = height - apron;         // up to the top
            else if (stands == 3) tall = height + 0.5 - apron;   // past it
            joint.openings.push_back({w, Number(from) + " " + Number(from + width) + " " + Number(apron) + " " +
                                             Number(tall) + " " + std::to_string(kind % 3)});
        }
    }
    return joint;
}

void BM_RandomJointsWorst(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0)), most = static_cast<int>(state.range(1));
    const bool stars = most > 0;
    BenchScriptSetUp(nullptr);
    DocumentFollowScriptHooks();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    double worst = -1.0, worstNs = 0.0, worstLongest = 0.0, longest = 0.0, mostNs = 0.0, leastNs = 1e300;
    uint64_t worstUnits = 0;
    std::string worstText;
    int wrong = 0;
    for (auto _ : state) {
        OutlineDraws next;
        next.seed = stars ? 881 : 443;
        for (int k = 0; k < rounds; k++) {
            const DrawnJoint joint = DrawJoint(next, stars, most);
            DocumentCreate(0);
            JournalInstall();
            ScriptEvaluateScript(joint.walls.c_str(), 0);
            std::vector<int32_t> ids;
            for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) ids.push_back(w->id);
            std::string text = joint.walls, openings;
            for (const auto& [host, numbers] : joint.openings)
                if (static_cast<size_t>(host) < ids.size())
                    openings += "(فتحة 0 0 0 " + std::to_string(ids[host]) + " " + numbers + ") ";
            ScriptEvaluateScript(openings.c_str(), 0);
            text += openings;
            double seconds = 0.0, gap = 0.0;
            uint64_t units = 0;
            {
                ChargeGaps gaps;
                const std::clock_t processor = std::clock();
                MaquetteRebuild();
                seconds = static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC;
                units = ChargeGaps::Units();
                gap = ChargeGaps::Longest();
            }
            for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                if (s->faces->count && !Closed(s)) {
                    wrong++;
                    break;
                }
            DocumentDestroy();
            const double ns = units ? 1e9 * seconds / static_cast<double>(units) : 0.0;
            longest = std::max(longest, gap);
            // Joints that take little time tell nothing of a unit's time: the timer's grain.
            if (seconds >= 0.05) mostNs = std::max(mostNs, ns), leastNs = std::min(leastNs, ns);
            if (seconds > worst) worst = seconds, worstUnits = units, worstNs = ns, worstLongest = gap, worstText = text;
        }
    }
    g_scriptPorts.document = ScriptDocumentHooks{};
    std::printf("The worst of %d %s (%.3f s, %llu units, %.1f ns a unit, Escape unread %.3f s at most):\n%s\n", rounds,
                stars ? "random-angle stars" : "random joints", worst, static_cast<unsigned long long>(worstUnits), worstNs,
                worstLongest, worstText.c_str());
    state.counters["worst_seconds"] = worst;
    state.counters["worst_ns_per_unit"] = worstNs;
    state.counters["most_ns_per_unit"] = mostNs;
    state.counters["least_ns_per_unit"] = leastNs < 1e300 ? leastNs : 0.0;
    state.counters["longest_unread_s"] = longest;
    state.counters["rounds_open"] = wrong;
    state.SetLabel(stars ? "random-angle stars" : "random joints");
}

// Windows (style 0), ellipses (1), arches (2) and their mix (3) at 8 to 128 walls.
BENCHMARK(BM_WallHubOpenings)
    ->ArgNames({"walls", "style"})
    ->ArgsProduct({{8, 16, 32, 64, 128}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// {joints, most walls of a star}: 200 random joints of 2 to 7 walls; 40 random-angle stars of 8
// to 64 walls.
BENCHMARK(BM_RandomJointsWorst)
    ->ArgNames({"joints", "star_walls"})
    ->Args({200, 0})
    ->Args({40, 64})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// K = 8 to 64 overlapping ellipses over the fill (0) and past it (1).
BENCHMARK(BM_FillOverlappingEllipses)
    ->ArgNames({"ellipses", "past"})
    ->ArgsProduct({{8, 16, 32, 64}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

namespace {

// Random walls of every family (straight, L, T, X, mitres of 10 and 170 degrees; varied, also
// hairpins of 1 to 5 degrees and walls at a point, each wall of a thickness from 0.1 to 0.35 m
// and a justification drawn), with openings of every style past their ends, top and bottom,
// coinciding and touching, near the joint too, on an eighth of a metre's grid or off it, at the
// origin, a national grid's coordinates and 1e7, typed as the user's text
// (tests/model/wall_rounds.h): the user's full rebuild of each beside GEOS's volume of its
// walls, timed apart. Prints the time per round of each, their ratio, and how many rounds fail
// (a solid open, a wall's volume not GEOS's, a membrane left across an opening, or a point of a
// wall off its bottom or top by a rounding).
void BM_WallRoundsAgainstGeos(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    const bool varied = state.range(1) != 0;
    // The script as the user's console has it: the steps a text records go to the journal.
    BenchScriptSetUp(nullptr);
    DocumentFollowScriptHooks();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    GEOSContextHandle_t h = GEOS_init_r();
    double ours = 0.0, geos = 0.0;
    int wrong = 0;
    for (auto _ : state) {
        OutlineDraws next;
        next.seed = 77;
        ours = geos = 0.0;
        wrong = 0;
        for (int k = 0; k < rounds; k++) {
            const WallRound round = WallRoundDraw(next, -1, -1, -1, varied);
            DocumentCreate(0);
            JournalInstall();
            const std::vector<WallRecord*> walls = WallRoundType(round);
            auto start = std::chrono::steady_clock::now();
            MaquetteRebuild();
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            bool right = !walls.empty();
            for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                right = right && (s->faces->count == 0 || Closed(s));
            for (const WallRecord* w : walls) {
                start = std::chrono::steady_clock::now();
                const double reference = WallVolumeByGeos(h, w);
                geos += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const SolidRecord* solid = nullptr;
                for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                    if (s->ownerId == w->id) solid = s;
                Vec4 off;
                // A neighbour's opening that reaches in takes its part too.
                const double rounding = solid ? 1e-8 * reference + 4.0 * SolidArea(solid) * WallRoundResolution(solid) : 0.0;
                right = right && solid && WallMembraneArea(w, solid) == 0.0 && !WallOffItsPlanes(w, solid, &off) &&
                        (WallNeighboursReach(h, w) ? SolidVolume(solid) <= reference + rounding
                                                   : std::fabs(SolidVolume(solid) - reference) <= rounding);
            }
            if (!right) wrong++;
            DocumentDestroy();
        }
    }
    GEOS_finish_r(h);
    g_scriptPorts.document = ScriptDocumentHooks{};
    state.counters["ours_ms_per_round"] = 1e3 * ours / rounds;
    state.counters["geos_ms_per_round"] = 1e3 * geos / rounds;
    state.counters["ratio"] = geos > 0.0 ? ours / geos : 0.0;
    state.counters["rounds_wrong"] = wrong;
}

}  // namespace

BENCHMARK(BM_WallRoundsAgainstGeos)
    ->ArgsProduct({{3000, 10000}, {0, 1}})
    ->ArgNames({"rounds", "varied"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
