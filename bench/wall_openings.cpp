// The user's full rebuild of the maquette of one straight wall with K openings 0.5 m wide
// and 1 m apart, rectangular, elliptic or arched: cutting them should cost about K log K,
// so that each doubling of K about doubles the time, and the wall's solid should keep a
// number of faces proportional to K. Each run prints the faces of the wall's solid and
// the ratio of its time to that of the previous size of the same style, with the work
// units the rebuild charged, and whether the wall's solid came out closed (every edge
// used once each way) with exactly the openings' volume taken out (correct = 1).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>

#include "model/document.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/wall.h"

#include "bench/bench_rooms.h"
#include "bench/work_units.h"

namespace {

const double kWidth = 0.5, kGap = 1.0;

// One wall of the openings, in a fresh document.
WallRecord* WallOfOpenings(int32_t style, int count)
{
    DocumentCreate(0);
    BenchWallComposite();
    WallRecord* w = WallCopy(g_document->wallTemplate);
    w->height = 3.0;
    Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(kGap + count * (kWidth + kGap), 0, 0);
    WallSetEnds(w, &a, &b);
    WallLink(w);
    for (int k = 0; k < count; k++) {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = w;
        o->style = style;
        o->startOffset = kGap + k * (kWidth + kGap);
        o->endOffset = o->startOffset + kWidth;
        o->apron = 0.9;
        o->height = 1.2;
        OpeningLink(o);
    }
    return w;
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

// Every directed edge, by its ends' positions, used once and once the other way.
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
        if (count != 1 || back == uses.end() || back->second != 1) return false;
    }
    return !uses.empty();
}

// Seconds of the previous size of each style, for the ratio.
std::map<int64_t, double> s_previous;

void BM_WallOpeningsRebuild(benchmark::State& state)
{
    const int32_t style = static_cast<int32_t>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    double seconds = 0.0;
    uint32_t faces = 0;
    bool correct = false;
    uint64_t units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WallRecord* wall = WallOfOpenings(style, count);
        state.ResumeTiming();
        {
            CountedWork counted;
            auto start = std::chrono::steady_clock::now();
            MaquetteRebuild();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            units = CountedWork::Units();
        }
        state.PauseTiming();
        const double length = kGap + count * (kWidth + kGap);
        correct = false;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == wall->id) {
                faces = s->faces->count;
                // Points within a millionth of the coordinates of one another are one.
                correct = Closed(s) && std::fabs(SolidVolume(s) - ExpectedVolume(wall, length)) <= 1e-6 * length;
            }
        DocumentDestroy();
        state.ResumeTiming();
    }
    state.counters["wall_faces"] = faces;
    state.counters["work_units"] = static_cast<double>(units);
    state.counters["correct"] = correct ? 1 : 0;
    auto previous = s_previous.find(style);
    state.counters["time_ratio"] = previous != s_previous.end() ? seconds / previous->second : 0.0;
    s_previous[style] = seconds;
    state.SetLabel(style == 0 ? "rectangular" : style == 1 ? "elliptic" : "arched");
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
