// What a peer's text sets off once it ends (the maquette of what it made) stops where the
// text's share ends, whichever stage of an element's build that falls in: the extrusion of a
// slab's caps, the openings of a wall. Each case runs on the real entry point in a forked
// child (tests/script/runaway_harness.h), under the work clock: the share is set in units
// from what the text and the element's stages are charged, measured in the child first.
#include "tests/script/runaway_harness.h"

#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid_primitives.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/wall.h"
#include "model/element_id.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_families.h"
#include "tests/support/source_clock.h"

namespace {

using namespace runaway_test;

// The maquette of a text from outside's noted elements once it ends, within its account, as
// the views' refresh makes it.
void RebuildAfterText(int32_t begins)
{
    if (begins) return;
    if (ScriptState* source = ScriptOutsideSource()) MaquetteRebuildNoted(source);
    else MaquetteRebuild();
}

// What the text alone is charged, from a peer of its own with no maquette after it; what it
// made is then built on the user's time.
uint64_t TextAloneWork(const std::string& text)
{
    g_scriptPorts.outermostEvaluation = nullptr;
    ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ScriptEvaluateFrom(measure, text.c_str(), 0);
    const uint64_t spent = ShareWorkSpent(measure);
    ScriptSourceEnd(measure);
    MaquetteRebuild();
    return spent;
}

uint32_t SolidsOf(int32_t owner)
{
    uint32_t n = 0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) n += s->ownerId == owner;
    return n;
}

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// "(بلاطة 0 0 composite 1 0 outline holes...)" of the family.
std::string SlabText(const std::string& composite, const SlabFamily& family)
{
    std::string text = "(بلاطة 0 0 " + composite + " 1 0";
    for (const auto& contour : family.contours) {
        text += " (_";
        for (const Vec4& p : contour) text += " " + Number(p.x) + " " + Number(p.y);
        text += ")";
    }
    return text + ")";
}

class PeerBuildShareTest : public RunawayTest {};

// A peer's slab of crossing slits under a share that holds the text, the caps' cut and a few
// polls' more, which its thousands of vertices and faces pass many times over: the slab is
// left without solids for the peer's follow-up, with the note. The extrusion once charged
// nothing, and the slab was made whole past the share.
TEST_F(PeerBuildShareTest, APeersSlabStopsInItsExtrusionWhereItsShareEnds)
{
    const SlabFamily slits = SlabFamilyCrossingSlits(RandomRounds(30, 24));
    const std::string text = SlabText(std::to_string(ListIndexOf(g_document->composites, composite)), slits);
    const auto check = [](ScriptState* source) -> std::string {
        g_scriptPorts.outermostEvaluation = nullptr;
        const List* slabs = g_document->currentFloor->slabs;
        if (slabs->count != 2) return "the slab was not recorded";
        const int32_t slab = static_cast<const SlabRecord*>(slabs->tail->item)->id;
        if (SolidsOf(slab)) return "the slab was made past the share";
        if (!MaquetteDeferredCount(source)) return "the slab was not left to the peer's follow-up";
        return "";
    };
    const auto prepare = [text, slits] {
        StillSourceClock();
        g_scriptOutsideLimits.workPerByte = 0;
        const uint64_t alone = TextAloneWork(text);
        // The caps' cut of the same contours alone, and what it leaves to extrude.
        SlabCaps caps;
        CountedWork counted;
        WorkMeter meter;
        SlabCapsTriangulate(slits.contours, SolidExtrudeShortest(1), &caps, &meter);
        meter.Flush();
        // Thousands of points, each two vertices and a few faces: far more than the margin.
        if (caps.points.size() < 2000) std::abort();
        g_scriptOutsideLimits.work = alone + CountedWork::Units() + 4 * SCRIPT_POLL_UNITS;
        g_scriptPorts.outermostEvaluation = RebuildAfterText;
    };
    Run(Case{"a slab of crossing slits", Entry::Peer, "", text, {kSteps}, false, 0, false, check, prepare});
}

// The repro's loop of openings, each where the last is, in the user's wall of 40 m, under a
// share that ends as the wall's build begins: told to stop, the build asks no more. The
// openings once went on being made, each frame's cut asking again and being told to stop,
// all the way through the loop.
TEST_F(PeerBuildShareTest, APeersOpeningsStopWhereTheirShareEnds)
{
    constexpr int kOpenings = 300;
    const WallRecord* wall = AddWall(0, 10, 40, 10);
    const WallRecord* other = AddWall(0, 20, 40, 20);
    const auto loop = [](int32_t id) {
        return "(state (op n) (فتحة 0 0 0 " + std::to_string(id) + " 10 11 0.9 1.2 0) (if (< n " +
               std::to_string(kOpenings - 1) + ") (op (+ n 1)) n)) (op 0)";
    };
    static uint64_t s_stops = 0;
    const int32_t id = wall->id;
    const auto check = [id](ScriptState* source) -> std::string {
        g_scriptPorts.outermostEvaluation = nullptr;
        if (static_cast<const WallRecord*>(static_cast<const void*>(ElementFromId(id)))->openings->count != kOpenings)
            return "the openings were not all made";
        if (SolidsOf(id)) return "the wall was made past the share";
        const uint64_t stops = g_workStops - s_stops;
        if (stops > 4) return "told to stop " + std::to_string(stops) + " times: the build went on past its share";
        return "";
    };
    const auto prepare = [loop, other, id] {
        StillSourceClock();
        g_scriptOutsideLimits.workPerByte = 0;
        // The same loop in a wall like it, from a peer of its own.
        g_scriptOutsideLimits.work = TextAloneWork(loop(other->id)) + SCRIPT_POLL_UNITS;
        g_scriptPorts.outermostEvaluation = RebuildAfterText;
        s_stops = g_workStops;
        (void)id;
    };
    Run(Case{"a loop of coinciding openings", Entry::Peer, "", loop(id), {kSteps}, false, 0, false, check, prepare});
}

}  // namespace
