// One share for each source of texts from outside, across its texts: a run of texts from
// one source spends one text's time in any window, what they leave in the document counts
// against one share of memory, a long text earns its length only as it is read, and what a
// text sets off once it ends is charged to it. Each case runs on the real entry points in a
// forked child (tests/script/runaway_harness.h); the source clock is injected, so that
// nothing depends on how fast the machine is.
#include "tests/script/runaway_harness.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes its allocator has handed out and not taken back
// (its runtime has it; this compiler ships no header of it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "base/memory.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "model/wall.h"
#include "tests/support/given_up.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"

namespace {

using namespace runaway_test;

// The standing source clock, and a tenth of the usual share, which keeps a runaway short
// under the sanitizers.
void StillClockAndATenthOfTheShare()
{
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
}

const char* SourceName(Entry entry)
{
    return entry == Entry::Peer ? "a peer of the shared session" : entry == Entry::File ? "an imported script file" : "a script link";
}

std::string MemoryRefused(Entry entry)
{
    return std::string("[Note 1033] A source of texts from outside used up its share of memory in this document, so its "
                       "texts are refused. Its source: ") +
           SourceName(entry);
}

size_t Occurrences(const std::string& in, const std::string& what)
{
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
}

class SourceShareTest : public RunawayTest {
protected:
    // The case's text again, `times` more times, from the same source on the same entry
    // point, one after another as a peer's texts arrive.
    static void Again(Entry entry, ScriptState* source, const std::string& text, int times)
    {
        for (int k = 0; k < times; ++k) Evaluate(entry, source, text);
    }
};

// Three looping texts of a peer, one after another: each stops at one text's whole limit
// with the note of its steps, never refused nor cut short by what the earlier ones spent, so
// that every copy stops them at the same place; the share is spent, which the collaboration
// client waits out, and once the window has moved on the share is open again.
TEST_F(SourceShareTest, LoopingPeerTextsEachRunWholeAndTheShareThenWaits)
{
    const std::string loop = "(state (spin) (spin)) (spin)";
    const auto check = [loop](ScriptState* source) -> std::string {
        const auto spent = [source] { return ShareWorkSpent(source); };
        if (ScriptSourceShareState(source) != SCRIPT_SHARE_TIME_SPENT) return "the share is not spent";
        const uint64_t wait = ScriptSourceWait(source);
        if (wait == 0 || wait > SCRIPT_SHARE_WINDOW_SECONDS * 1000000000ull) return "a wait of " + std::to_string(wait);
        const uint64_t first = spent();
        Again(Entry::Peer, source, loop, 2);
        const std::string notes = Joined();
        if (Occurrences(notes, kSteps) != 3) return "not a note of steps for each loop: " + notes;
        if (notes.find("[Note 1032]") != std::string::npos) return "refused: " + notes;
        // Each spent its whole limit, but for the slack of a poll and the measure of its state.
        if (spent() < 3 * first - 2 * SCRIPT_POLL_UNITS || spent() > 3 * first + 2 * (SCRIPT_POLL_UNITS + source->marked + source->poolCells))
            return "three loops spent " + std::to_string(spent()) + ", the first " + std::to_string(first);
        s_lines.clear();
        NextSourceWindow();
        if (ScriptSourceWait(source) != 0) return "still spent once its wait is over";
        Evaluate(Entry::Peer, source, "(state back (_ 1))");
        if (Counter(source, L"back") != 1) return "the source's texts did not run again: " + Joined();
        return "";
    };
    Run(Case{"three looping texts", Entry::Peer, "", loop, {kSteps}, true, 0, false, check,
             StillClockAndATenthOfTheShare});
}

// A file the user imports and a link the user agreed to run because the user chose them:
// after one that looped, each of the next ones runs within its own limits, never refused
// for what the earlier one spent.
TEST_F(SourceShareTest, EachFileOrLinkTheUserStartsRunsWithinItsOwnLimits)
{
    const std::string loop = "(state (spin) (spin)) (spin)";
    for (Entry entry : {Entry::File, Entry::Link}) {
        const auto check = [entry, loop](ScriptState*) -> std::string {
            Again(entry, nullptr, loop, 2);
            Evaluate(entry, nullptr, "(state back (_ 1))");
            const std::string notes = Joined();
            if (Occurrences(notes, kSteps) != 3) return "not a note of steps for each loop: " + notes;
            if (notes.find("[Note 1032]") != std::string::npos) return "refused: " + notes;
            ScriptState* source = ScriptDocumentSource(entry == Entry::File ? SCRIPT_SOURCE_FILE : SCRIPT_SOURCE_LINK);
            if (Counter(source, L"back") != 1) return "the text after the loops did not run: " + notes;
            return "";
        };
        Run(Case{"a looping text, then more", entry, "", loop, {kSteps}, true, 0, false, check,
                 StillClockAndATenthOfTheShare});
    }
}

// Ordinary work never meets the share: a peer's wall a second for an hour builds every wall.
TEST_F(SourceShareTest, APeersWallASecondForAnHourIsNeverRefused)
{
    const std::string wall = "(جدار 0 0 1 " + std::to_string(ListIndexOf(g_document->composites, composite)) + " 3 0 0 1 0)";
    const uint32_t walls = floor->walls->count;
    const auto check = [wall, walls](ScriptState* source) -> std::string {
        for (int k = 1; k < 3600; ++k) {
            s_sourceNow += 1000000000ull;
            Evaluate(Entry::Peer, source, wall);
        }
        const uint32_t built = g_document->currentFloor->walls->count - walls;
        return built == 3600 ? "" : std::to_string(built) + " walls built: " + Joined();
    };
    Run(Case{"a wall a second for an hour", Entry::Peer, "", wall, {}, false, 0, false, check, StillSourceClock});
}

// A text whose first expression loops, padded to 16 MiB by a comment: the loop gets what
// one short text gets, whatever follows it. The turns it takes are compared with those of
// the same loop alone, from a source of its own, so that whichever limit stops them (the
// units or the processor time) the two are alike.
TEST_F(SourceShareTest, ALongTextEarnsItsLengthOnlyAsItIsRead)
{
    const std::string loop = "(state turns (_ 0)) (state (spin) (غير-قبل! turns (+ (قبل turns) 1)) (spin)) (spin)";
    std::string padded = loop + " ;";
    padded.resize(size_t{16} << 20, 'x');
    for (Entry entry : {Entry::Peer, Entry::File}) {
        const auto check = [loop](ScriptState* source) -> std::string {
            const double padded = Counter(source, L"turns");
            ScriptState* alone = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
            ScriptEvaluateFrom(alone, loop.c_str(), 0);
            const double short_ = Counter(alone, L"turns");
            ScriptSourceEnd(alone);
            if (short_ <= 0 || padded > 1.5 * short_)
                return "the padded loop took " + std::to_string(padded) + " turns, alone " + std::to_string(short_);
            return "";
        };
        // The length's allowance is as ever.
        Run(Case{"a looping text padded to 16 MiB", entry, "", padded, {kSteps}, true, 0, false, check,
                 StillClockAndATenthOfTheShare});
    }
}

// Ten texts of a peer, each building walls without end: what they leave counts against one
// share of memory, however the peer's time is spent (the clock moves on ten seconds between
// texts), and once that is spent its texts are refused with one note. The share is the
// document's: a peer of a new connection to the same document finds it spent, until the
// document is replaced. An imported file has its own limits every time.
TEST_F(SourceShareTest, WhatTheTextsOfASourceLeaveCountsAgainstOneShare)
{
    constexpr uint64_t kShare = 4u << 20;
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    const std::string builder = "(state (g n) (جدار 0 0 1 " + index + " 3 n 0 (+ n 1) 0) (g (+ n 1))) (g 0)";
    const auto prepare = [] {
        StillSourceClock();
        g_scriptOutsideLimits.bytes = kShare;
    };
    const uint32_t walls = floor->walls->count;
    const auto peer = [builder, walls](ScriptState* source) -> std::string {
        for (int k = 0; k < 9; ++k) {
            NextSourceWindow();
            Evaluate(Entry::Peer, source, builder);
        }
        std::string notes = Joined();
        const uint32_t built = g_document->currentFloor->walls->count - walls;
        if (built > kShare / SCRIPT_BYTES_PER_CHANGE) return std::to_string(built) + " walls built: " + notes;
        if (Occurrences(notes, "[Note 1033]") != 1 || notes.find(MemoryRefused(Entry::Peer)) == std::string::npos)
            return "not one refusal naming the source: " + notes;
        if (ScriptSourceShareState(source) != SCRIPT_SHARE_MEMORY_SPENT) return "the share is not spent";
        // The next connection to the same document.
        ScriptState* next = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        s_lines.clear();
        NextSourceWindow();
        Evaluate(Entry::Peer, next, builder);
        notes = Joined();
        const bool spent = ScriptSourceShareState(next) == SCRIPT_SHARE_MEMORY_SPENT;
        ScriptSourceEnd(next);
        if (!spent || g_document->currentFloor->walls->count - walls != built)
            return "a new connection began a new share: " + notes;
        // A new document, a new share.
        ScriptDocumentSourcesEnd();
        next = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        const int32_t state = ScriptSourceShareState(next);
        ScriptSourceEnd(next);
        return state == SCRIPT_SHARE_OPEN ? "" : "the replaced document kept the peers' share";
    };
    Run(Case{"ten texts building walls", Entry::Peer, "", builder, {kMemory, kSteps}, false, 0, false, peer, prepare});
    const auto file = [builder, walls](ScriptState* source) -> std::string {
        for (int k = 0; k < 2; ++k) Evaluate(Entry::File, source, builder);
        const std::string notes = Joined();
        const uint32_t built = g_document->currentFloor->walls->count - walls;
        if (built <= 2 * kShare / (SCRIPT_BYTES_PER_CHANGE * 2)) return std::to_string(built) + " walls built: " + notes;
        if (notes.find("[Note 1033]") != std::string::npos) return "refused: " + notes;
        return "";
    };
    Run(Case{"three files building walls", Entry::File, "", builder, {kMemory, kSteps}, false, 0, false, file, prepare});
}

// A source's model procedure that takes a few tenths of a second, under the share of a
// whole text but over what it may add to the user's refresh: switched off with its note at
// the first refresh, while the user's procedure runs on every one.
TEST_F(SourceShareTest, ASourcesModelProcedureAddsASmallShareToARefresh)
{
    // A peer's runs on no refresh of the user's (tests/script/copies_share_test.cpp).
    for (Entry entry : {Entry::File, Entry::Link}) {
        const auto check = [entry](ScriptState*) -> std::string {
            s_lines.clear();
            for (int k = 0; k < 3; ++k) UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
            const std::string notes = Joined();
            if (Occurrences(notes, "[Note 1031]") != 1 || notes.find(SourceName(entry)) == std::string::npos)
                return "not one note switching the procedure off: " + notes;
            if (Counter(ScriptStateDefault(), L"userRuns") != 3) return "the user's procedure did not run each time";
            return "";
        };
        Run(Case{"a model procedure of a few tenths of a second", entry,
                 "(state userRuns (_ 0)) (state (model) (غير-قبل! userRuns (+ (قبل userRuns) 1)))",
                 "(state (spin n) (if (< n 5000000) (spin (+ n 1)) n)) (state model (function () (spin 0)))", {}, false, 0,
                 false, check, StillSourceClock});
    }
}

// The maquette that a text's changes ask for is built once the text ends, still within its
// account and under the stop seam: a peer's slab with many holes, under a share that holds
// the text itself but not its caps (measured on the same text from another peer, with no
// maquette after it), ends with the note, the slab recorded but left unmade, and the solids
// the user's walls had kept as they were.
TEST_F(SourceShareTest, TheMaquetteATextSetsOffIsTheTexts)
{
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    std::string holes;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const std::string x = std::to_string(1 + 2 * i), y = std::to_string(1 + 2 * j);
            holes += " (_ " + x + " " + y + " " + x + ".5 " + y + " " + x + " " + y + ".5)";
        }
    const std::string slab = "(بلاطة 0 0 " + index + " 1 0 (_ 0 0 82 0 82 82 0 82)" + holes + ")";
    const auto check = [](ScriptState*) -> std::string {
        g_scriptPorts.outermostEvaluation = nullptr;
        const FloorRecord* floor = g_document->currentFloor;
        if (floor->slabs->count != 2) return "the slabs were not recorded";
        const int32_t slab = static_cast<const SlabRecord*>(floor->slabs->tail->item)->id;
        uint32_t ofWalls = 0, ofSlab = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            if (s->ownerId == slab) ++ofSlab;
            for (const WallRecord* w : ListItems<WallRecord>(floor->walls)) ofWalls += s->ownerId == w->id;
        }
        if (ofSlab) return "the slab's caps were made";
        if (ofWalls < 2) return "the walls' solids went: " + std::to_string(ofWalls);
        return "";
    };
    const auto prepare = [slab] {
        StillSourceClock();
        g_scriptOutsideLimits.workPerByte = 0;
        // What the text alone costs, from a peer of its own with no maquette after it.
        ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        ScriptEvaluateFrom(measure, slab.c_str(), 0);
        const uint64_t spent = ShareWorkSpent(measure);
        ScriptSourceEnd(measure);
        g_scriptOutsideLimits.work = spent + SCRIPT_POLL_UNITS;
        MaquetteRebuild();
        g_scriptPorts.outermostEvaluation = [](int32_t begins) {
            if (!begins) MaquetteRebuild();
        };
    };
    Run(Case{"a slab of 1,600 holes", Entry::Peer,
             "(جدار 0 0 1 " + index + " 3 0 -5 10 -5) (جدار 0 0 1 " + index + " 3 10 -5 10 -15)", slab, {kSteps}, false, 0,
             false, check, prepare});
}

namespace {

// A slab of n x n triangular holes in a square of 2n + 2 m, of the composite at `index`.
std::string HoledSlab(const std::string& index, int n)
{
    std::string holes;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const std::string x = std::to_string(1 + 2 * i), y = std::to_string(1 + 2 * j);
            holes += " (_ " + x + " " + y + " " + x + ".5 " + y + " " + x + " " + y + ".5)";
        }
    const std::string side = std::to_string(2 * n + 2);
    return "(بلاطة 0 0 " + index + " 1 0 (_ 0 0 " + side + " 0 " + side + " " + side + " 0 " + side + ")" + holes + ")";
}

// The maquette after a text, as the views' refresh makes it: a text from outside's noted
// elements within its account, what a stop leaves to its follow-up.
void RebuildAfterText(int32_t begins)
{
    if (begins) return;
    if (ScriptState* source = ScriptOutsideSource()) MaquetteRebuildNoted(source);
    else MaquetteRebuild();
}

// A share that holds the caps, the user's slab built on the user's time, and the maquette
// after each text.
void PrepareCaps()
{
    StillSourceClock();
    ScriptDocumentSourcesEnd();
    g_scriptOutsideLimits.bytes = 64u << 20;
    g_scriptOutsideLimits.workPerByte = 0;
    MaquetteRebuild();
    g_scriptPorts.outermostEvaluation = RebuildAfterText;
}

uint64_t SlabPoints(const SlabRecord* slab)
{
    uint64_t points = 0;
    for (const PathRecord* path : ListItems<PathRecord>(slab->contours->contours)) points += path->points->count;
    return points;
}

}  // namespace

// The caps kept for a slab a peer made, or a slab of the user's that a peer changed, are the
// peer's to keep: its share counts their bytes beside the slab's own from the cut on, and
// gets back what it was charged once they go (the peer's slab freed from the journal, the
// user's cut again by the user's own change). The user's own slab, cut on the user's time,
// charges nothing to anyone.
TEST_F(SourceShareTest, TheCapsKeptForAPeersSlabAreItsShare)
{
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    const auto check = [index](ScriptState* source) -> std::string {
        const FloorRecord* floor = g_document->currentFloor;
        const SlabRecord* users = static_cast<const SlabRecord*>(floor->slabs->head->item);
        if (!SlabCapsKeptBytes(users)) return "the user's slab has no caps";
        if (ScriptPeerDocumentBytes() != 0) return "the user's slab was charged " + std::to_string(ScriptPeerDocumentBytes());
        const size_t slabsCut = SlabCapsKept();
        // The peer's own slab: its change, its contours' points, its solids and its caps.
        Evaluate(Entry::Peer, source, HoledSlab(index, 20));
        const SlabRecord* made = static_cast<const SlabRecord*>(floor->slabs->tail->item);
        const uint64_t caps = SlabCapsKeptBytes(made);
        if (floor->slabs->count != 2 || caps < 400 * 3 * sizeof(SlabTriangle)) return "the peer's slab has no caps: " + Joined();
        uint64_t solids = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == made->id) solids += ScriptSolidBytes(s);
        const uint64_t points = SlabPoints(made);
        const uint64_t own = SCRIPT_BYTES_PER_CHANGE + ScriptPathPointBytes() * points + std::max(solids, ScriptPrismBytes(points));
        const uint64_t kept = ScriptPeerDocumentBytes();
        if (kept < own + caps || kept > own + caps + 4096)
            return "the peer's slab counts " + std::to_string(kept) + " bytes for " + std::to_string(own) + " and caps of " +
                   std::to_string(caps);
        // Undone, the journal still holds it: nothing comes back; the next step drops it.
        Evaluate(Entry::Peer, source, "(إلغاء)");
        if (ScriptPeerDocumentBytes() < kept) return "given back while the journal holds the slab";
        Evaluate(Entry::Peer, source, "(منحنى 0 0 1 1 0 0 1 1)");
        if (SlabCapsKept() != slabsCut) return "the freed slab's caps are kept";
        const uint64_t freed = ScriptPeerDocumentBytes();
        // What stays: the undo's change and the curve's.
        if (freed > 3 * SCRIPT_BYTES_PER_CHANGE) return "the freed slab still counts: " + std::to_string(freed) + " bytes";
        // The user's slab, changed by the peer: cut again within the peer's account.
        const std::string vertex = "(مقبض " + std::to_string(users->id) + " 1 21 -1)";
        Evaluate(Entry::Peer, source, vertex);
        const uint64_t changed = ScriptPeerDocumentBytes();
        const uint64_t recut = SlabCapsKeptBytes(users);
        if (changed < freed + SCRIPT_BYTES_PER_CHANGE + recut || changed > freed + 2 * SCRIPT_BYTES_PER_CHANGE + recut)
            return "the user's slab changed by the peer counts " + std::to_string(changed - freed) + " bytes for caps of " +
                   std::to_string(recut);
        // The user's own change cuts them again on the user's time: the peer gets back what
        // it was charged, no more, and the user's new caps are nobody's.
        Evaluate(Entry::User, nullptr, "(مقبض " + std::to_string(users->id) + " 1 20 -1)");
        if (!SlabCapsKeptBytes(users)) return "the user's change left no caps";
        if (ScriptPeerDocumentBytes() != changed - recut)
            return "after the user's change the peer counts " + std::to_string(ScriptPeerDocumentBytes()) + " of " +
                   std::to_string(changed) + " less caps of " + std::to_string(recut);
        return "";
    };
    Run(Case{"a peer's slab of 400 holes, and the user's changed", Entry::Peer, HoledSlab(index, 20), "0", {}, false, 0, false,
             check, PrepareCaps});
}

// A peer's change to the user's slab of 1,600 holes that its text's share cannot cut: the caps
// wait for the peer's follow-up, which cuts them within the peer's next share and charges
// them to it.
TEST_F(SourceShareTest, TheCapsAPeersFollowUpCutsAreItsShare)
{
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    const auto check = [](ScriptState* source) -> std::string {
        const SlabRecord* users = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->head->item);
        const uint64_t cut = SlabCapsKeptBytes(users);
        if (!cut) return "the user's slab has no caps";
        g_scriptOutsideLimits.work = SCRIPT_WORK_PER_CHANGE + 2 * SCRIPT_POLL_UNITS;
        Evaluate(Entry::Peer, source, "(مقبض " + std::to_string(users->id) + " 1 41 -1)");
        if (!MaquetteDeferredCount(source)) return "the peer's build was not stopped: " + Joined();
        if (SlabCapsKeptBytes(users) != cut) return "the caps were cut by the stopped build";
        const uint64_t before = ScriptPeerDocumentBytes();
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT;
        NextSourceWindow();
        const int32_t outcome = ScriptSourceFollowUp(source, [](void* owner) { MaquetteBuildDeferred(owner); }, source);
        const uint64_t recut = SlabCapsKeptBytes(users);
        if (outcome != SCRIPT_FOLLOW_UP_DONE || recut == cut) return "the follow-up did not cut the caps";
        const uint64_t charged = ScriptPeerDocumentBytes() - before;
        if (charged != recut) return "the follow-up charged " + std::to_string(charged) + " for caps of " + std::to_string(recut);
        return "";
    };
    Run(Case{"the user's slab of 1,600 holes changed by a peer", Entry::Peer, HoledSlab(index, 40), "0", {}, false, 0,
             false, check, PrepareCaps});
}

namespace {

// What the heap holds: the resident set, or under the address sanitizer its allocator's
// count of the bytes handed out.
size_t HeapHeld()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return ResidentBytes();
#endif
}

// The slits of the slab each way: under the address sanitizer, which reads no peak, fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlits = 120;
#else
constexpr int kSlits = 150;
#endif

// Before the peer's slab: what the peer's share counts and what the heap holds.
uint64_t s_keptBefore = 0;
size_t s_heldBefore = 0;

}  // namespace

// A peer's slab of crossing slits whose build its share gives up once the caps are cut
// and part of the solid made, or once the solid is made and its section begun: what that
// build took is freed and no longer charged. The share is back to what it was but for the
// slab's own change, and the heap holds about what it held before: far below the build's peak
// (the resident set), below half of what its caps alone took (the bytes handed out, under the
// address sanitizer, whose quarantine keeps freed blocks resident). Twenty small walls of the
// peer's, in a share of memory that holds them but not the slab's caps, are all applied; then
// the user's build makes the slab.
TEST_F(SourceShareTest, WhatAGivenUpBuildTookIsFreedAndNoLongerCharged)
{
    // Where the peer's share gives the build out, given the units of the caps' cut and of the
    // whole build: half way through the solid's extrusion, or at the section once the solid is
    // made.
    static uint64_t (*share)(uint64_t caps, uint64_t build);
    const struct {
        const char* name;
        uint64_t (*share)(uint64_t caps, uint64_t build);
    } cases[] = {
        {"a peer's slab given up in its extrusion", [](uint64_t caps, uint64_t build) { return caps + (build - caps) / 2; }},
        {"a peer's slab given up in its section", [](uint64_t, uint64_t build) { return build + 16 * kWorkMeterBatch; }},
    };
    const auto prepare = [] {
        PrepareCaps();
        // Enough for the text, which its loop then spends: nothing is built within it.
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 100;
        s_keptBefore = ScriptPeerDocumentBytes();
        // What the earlier tests of this process freed would serve the build unseen.
        MemoryGiveBack();
        s_heldBefore = HeapHeld();
    };
    const auto check = [](ScriptState* source) -> std::string {
        FloorRecord* floor = g_document->currentFloor;
        const SlabRecord* slab = static_cast<const SlabRecord*>(floor->slabs->tail->item);
        if (!floor->slabs->count || SolidsOwnedBy(slab->id) || MaquetteDeferredCount(source) != 1)
            return "the text's account did not leave the slab to its follow-up: " + Joined();
        uint64_t capsUnits = 0;
        const uint64_t build = SlabBuildUnits(slab, &capsUnits);
        g_scriptOutsideLimits.work = share(capsUnits, build);
        NextSourceWindow();
        ResetPeak();
        const int32_t outcome = ScriptSourceFollowUp(source, [](void* owner) {
            MaquetteBuildDeferred(owner);
            MaquetteClipAtElevationFor(owner);
        }, source);
        if (outcome != SCRIPT_FOLLOW_UP_NEVER) return "the follow-up was not stopped by its limits";
        const size_t peak = PeakResidentBytes();
        const uint64_t capsBytes = SlabCapsKeptBytes(slab);
        if (!capsBytes) return "the follow-up stopped before the caps were cut";
        MaquetteAbandonDeferred(source);
        if (MaquetteGivenUpCount() != 1 || SolidsOwnedBy(slab->id)) return "the slab was not given up";
        if (SlabCapsKeptBytes(slab)) return "the given-up slab's caps are kept";
        uint64_t points = 0;
        for (const PathRecord* path : ListItems<PathRecord>(slab->contours->contours)) points += path->points->count;
        const uint64_t own = SCRIPT_BYTES_PER_CHANGE + 2 * ScriptPathPointBytes() * points;
        const uint64_t kept = ScriptPeerDocumentBytes();
        if (kept > s_keptBefore + own)
            return "the given-up build is still charged: " + std::to_string(kept - s_keptBefore) + " bytes for " +
                   std::to_string(points) + " points";
        const size_t held = HeapHeld() > s_heldBefore ? HeapHeld() - s_heldBefore : 0;
#if defined(__SANITIZE_ADDRESS__)
        (void)peak;
        if (held > capsBytes / 2)
            return "the given-up build's memory is kept: " + std::to_string(held >> 10) + " KB, caps of " +
                   std::to_string(capsBytes >> 10) + " KB";
#else
        if (peak < s_heldBefore + (64u << 20)) return "the build took too little to tell what it keeps";
        if (held > (peak - s_heldBefore) / 4)
            return "the given-up build's memory is kept: " + std::to_string(held >> 20) + " MB of a peak of " +
                   std::to_string((peak - s_heldBefore) >> 20) + " MB";
#endif

        constexpr uint64_t kRoom = 1u << 20;
        g_scriptOutsideLimits.bytes = s_keptBefore + own + kRoom;
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
        const uint32_t walls = floor->walls->count;
        s_lines.clear();
        for (int k = 0; k < 20; ++k) {
            const std::string y = std::to_string(30 + k);
            NextSourceWindow();
            Evaluate(Entry::Peer, source, WallText("30", y, "31", y));
        }
        if (floor->walls->count != walls + 20)
            return "the peer's walls after it were not all applied: " + std::to_string(floor->walls->count - walls) + " of 20, " + Joined();
        MaquetteChooseGivenUp();
        MaquetteRebuild();
        if (!SolidsOwnedBy(slab->id) || MaquetteGivenUpCount()) return "the user's build did not make the slab";
        return "";
    };
    for (const auto& c : cases) {
        share = c.share;
        Run(Case{c.name, Entry::Peer, "", SlitSlab(kSlits) + "(state (spin) (spin)) (spin)", {kSteps}, false, 0, false, check,
                 prepare});
    }
}

// A peer's slab whose text's build makes its solid and is stopped at the section: the solid
// goes and waits for the follow-up, which makes it within a whole share (and leaves it
// uncut). The share counts the solid as it stays, never the one the stopped build made and
// dropped: not while the slab waits, nor once it is made.
TEST_F(SourceShareTest, ASolidAStoppedBuildDroppedIsNotCharged)
{
    static const std::string text = SlitSlab(60);
    const auto prepare = [] {
        // What the text alone costs, from a peer of its own with no maquette after it; its
        // slab is then the user's rebuild's.
        StillSourceClock();
        ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        ScriptEvaluateFrom(measure, text.c_str(), 0);
        const uint64_t spent = ShareWorkSpent(measure);
        ScriptSourceEnd(measure);
        const SlabRecord* made = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item);
        uint64_t caps = 0;
        const uint64_t build = SlabBuildUnits(made, &caps);
        PrepareCaps();
        g_scriptPorts.outermostEvaluation = [](int32_t begins) {
            if (begins) return;
            ScriptState* source = ScriptOutsideSource();
            MaquetteRebuildNoted(source);
            MaquetteClipAtElevationFor(source);
        };
        g_scriptOutsideLimits.work = spent + build + 16 * kWorkMeterBatch;
        s_keptBefore = ScriptPeerDocumentBytes();
    };
    const auto check = [](ScriptState* source) -> std::string {
        const SlabRecord* slab = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item);
        if (MaquetteDeferredCount(source) != 1 || !SlabCapsKeptBytes(slab))
            return "the text's build was not stopped after the caps: " + Joined();
        uint64_t points = 0;
        for (const PathRecord* path : ListItems<PathRecord>(slab->contours->contours)) points += path->points->count;
        const uint64_t own = SCRIPT_BYTES_PER_CHANGE + 2 * ScriptPathPointBytes() * points;
        // What stays while it waits: the slab's change and points, what its solid was reckoned
        // beforehand, its caps.
        const uint64_t waiting = ScriptPeerDocumentBytes() - s_keptBefore;
        if (waiting > own + ScriptPrismBytes(points) + SlabCapsKeptBytes(slab))
            return "while it waits the peer is charged " + std::to_string(waiting) + " bytes, caps of " +
                   std::to_string(SlabCapsKeptBytes(slab));
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT;
        NextSourceWindow();
        // Left uncut, so that what stays is the whole solid.
        const int32_t outcome = ScriptSourceFollowUp(source, [](void* owner) { MaquetteBuildDeferred(owner); }, source);
        if (outcome != SCRIPT_FOLLOW_UP_DONE || !SolidsOwnedBy(slab->id)) return "the follow-up did not make the slab";
        uint64_t solids = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == slab->id) solids += ScriptSolidBytes(s);
        const uint64_t charged = ScriptPeerDocumentBytes() - s_keptBefore;
        const uint64_t stays = own + std::max(solids, ScriptPrismBytes(points)) + SlabCapsKeptBytes(slab);
        if (charged > stays)
            return "the peer was charged " + std::to_string(charged) + " bytes for " + std::to_string(stays) +
                   " that stay, solids of " + std::to_string(solids);
        return "";
    };
    Run(Case{"a peer's slab stopped at its section", Entry::Peer, "", text, {kSteps}, false, 0, false, check, prepare});
}

// The share of memory counts what a peer's texts keep, not what they make and drop: a text
// that makes 2,000 strings and keeps none, a hundred times over (twice the share made), leaves
// the share as it was, and every one runs.
TEST_F(SourceShareTest, WhatAPeersTextsMakeAndDropLeavesItsShareOfMemory)
{
    constexpr uint64_t kShare = 4u << 20;
    const std::string text = "(state (g n) (عدد->جملة n) (if (< n 2000) (g (+ n 1)) n)) (g 0)";
    const auto prepare = [] {
        StillSourceClock();
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits.bytes = kShare;
    };
    const auto check = [text](ScriptState* source) -> std::string {
        for (int k = 1; k < 100; ++k) {
            Evaluate(Entry::Peer, source, text);
            const uint64_t kept = ScriptSourceKeptBytes(source);
            if (kept > 16384 || ScriptSourceShareState(source) != SCRIPT_SHARE_OPEN)
                return "after " + std::to_string(k + 1) + " texts " + std::to_string(kept) + " bytes kept: " + Joined();
        }
        return "";
    };
    Run(Case{"a hundred texts making and dropping strings", Entry::Peer, "", text, {}, false, 0, false, check, prepare});
}

namespace {

// A peer's procedure that keeps one string of each ten it makes in `kept`, counting those it
// keeps in `count`, 500 times a call.
const std::string kKeeper =
    "(state kept (_ 0)) (state count (_ 0)) "
    "(state (k n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) "
    "(عدد->جملة n) (عدد->جملة n) (غير-قبل! kept (ثنائي (عدد->جملة n) (قبل kept))) "
    "(غير-قبل! count (+ (قبل count) 1)) (if (< n 499) (k (+ n 1)) n))";
// What a call keeps: 500 strings, each its block (four bytes a character of "0.00" to
// "499.00" and of the terminator, and the allocator's header) and two cells (the string's and
// the list's pair).
constexpr uint64_t kKeptString = 2 * 32 + 16;
constexpr uint64_t kKeptACall = 500 * kKeptString + 4 * (10 * 5 + 90 * 6 + 400 * 7);

}  // namespace

// Texts that keep strings in a variable of the peer's state spend the share when what they
// keep reaches it, not before (the nine strings each drops for each one it keeps count for
// nothing); then the peer's texts are refused.
TEST_F(SourceShareTest, WhatAPeersTextsKeepSpendsTheShareAtTheShare)
{
    constexpr uint64_t kShare = 4u << 20;
    const auto prepare = [] {
        StillSourceClock();
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits.bytes = kShare;
    };
    const auto check = [](ScriptState* source) -> std::string {
        int texts = 0;
        while (ScriptSourceShareState(source) != SCRIPT_SHARE_MEMORY_SPENT && texts < 400) {
            NextSourceWindow();
            Evaluate(Entry::Peer, source, "(k 0)");
            ++texts;
        }
        const double strings = Counter(source, L"count");
        const uint64_t calls = static_cast<uint64_t>(strings) / 500, more = static_cast<uint64_t>(strings) % 500;
        const uint64_t held = calls * kKeptACall + more * (kKeptString + 4 * 5);
        if (ScriptSourceShareState(source) != SCRIPT_SHARE_MEMORY_SPENT) return "never spent: " + Joined();
        if (held < kShare / 10 * 9 || held > kShare)
            return "spent with " + std::to_string(held) + " bytes of strings kept after " + std::to_string(texts) + " texts";
        s_lines.clear();
        NextSourceWindow();
        Evaluate(Entry::Peer, source, "(k 0)");
        if (Counter(source, L"count") != strings || Joined().find("[Note 1033]") == std::string::npos)
            return "a text ran past the share: " + Joined();
        return "";
    };
    Run(Case{"texts keeping strings", Entry::Peer, "", kKeeper, {}, false, 0, false, check, prepare});
}

// A peer's curve of 20,000 points, drawn as a text of the peer's.
std::string PeerCurve()
{
    std::string curve = "(منحنى 0 0 1 1";
    for (int i = 0; i < 20000; ++i) curve += " " + std::to_string(i % 100) + " " + std::to_string(i / 100);
    return curve + ")";
}

// What a later text frees is given back to the share: a variable's dropped value at once; an
// element the peer made only once its record is freed. Deleting the curve, undoing the
// deletion, undoing the curve leave it in the journal, counted; the next step drops the
// undone curve from the journal, which frees it and gives back all it was charged.
TEST_F(SourceShareTest, WhatALaterTextFreesIsGivenBackOnceItsRecordIsFreed)
{
    constexpr uint64_t kShare = 64u << 20;
    const auto prepare = [] {
        StillSourceClock();
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits.bytes = kShare;
    };
    const auto check = [](ScriptState* source) -> std::string {
        const uint64_t before = ScriptSourceKeptBytes(source);
        for (int k = 0; k < 10; ++k) Evaluate(Entry::Peer, source, "(k 0)");
        const uint64_t keeping = ScriptSourceKeptBytes(source);
        if (keeping < before + 10 * kKeptACall) return "the kept strings did not count: " + std::to_string(keeping);
        Evaluate(Entry::Peer, source, "(غير-قبل! kept 0)");
        // The text that drops them allocates almost nothing: the state is measured after one
        // that allocates a quarter of what it holds.
        Evaluate(Entry::Peer, source, "(state (g n) (عدد->جملة n) (if (< n 20000) (g (+ n 1)) n)) (g 0)");
        const uint64_t dropped = ScriptSourceKeptBytes(source);
        if (dropped > before + 4096) return "the dropped strings still count: " + std::to_string(dropped - before);
        Evaluate(Entry::Peer, source, PeerCurve());
        const uint64_t drawn = ScriptSourceKeptBytes(source);
        if (drawn < dropped + 20000 * ScriptPathPointBytes()) return "the curve did not count: " + std::to_string(drawn);
        const CurveRecord* made = static_cast<const CurveRecord*>(g_document->currentFloor->curves->tail->item);
        const std::string steps[] = {"(حذف " + std::to_string(made->id) + ")", "(إلغاء)", "(إلغاء)"};
        for (const std::string& step : steps) {
            Evaluate(Entry::Peer, source, step);
            if (ScriptSourceKeptBytes(source) < drawn)
                return "given back while the journal holds the curve, after " + step + ": " +
                       std::to_string(drawn - ScriptSourceKeptBytes(source)) + " " + Joined();
        }
        const uint64_t held = ScriptSourceKeptBytes(source);
        Evaluate(Entry::Peer, source, "(منحنى 0 0 1 1 0 0 1 1)");
        const uint64_t freed = ScriptSourceKeptBytes(source);
        if (freed + 20000 * ScriptPathPointBytes() > held + 2 * SCRIPT_BYTES_PER_CHANGE)
            return "the freed curve still counts: " + std::to_string(freed) + " of " + std::to_string(held);
        return "";
    };
    Run(Case{"a dropped value and a curve deleted, undone and dropped", Entry::Peer, "", kKeeper, {}, false, 0, false,
             check, prepare});
}

// A peer that deletes the user's walls and undoes its deletion gets nothing back: it was never
// charged for them, and the journal keeps them either way.
TEST_F(SourceShareTest, APeerDeletingTheUsersWallsGetsNothingBack)
{
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    std::string walls;
    for (int i = 0; i < 40; ++i)
        walls += "(جدار 0 0 1 " + index + " 3 " + std::to_string(i) + " 0 " + std::to_string(i) + " 5) ";
    const auto prepare = [] {
        StillSourceClock();
        ScriptDocumentSourcesEnd();
    };
    const auto check = [](ScriptState* source) -> std::string {
        std::string deletion = "(حذف";
        for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) deletion += " " + std::to_string(w->id);
        deletion += ")";
        const uint32_t count = g_document->currentFloor->walls->count;
        const uint64_t before = ScriptSourceKeptBytes(source);
        if (count < 40 || before < 20000 * ScriptPathPointBytes()) return "the walls or the peer's curve are missing";
        for (int k = 0; k < 3; ++k) {
            Evaluate(Entry::Peer, source, deletion);
            Evaluate(Entry::Peer, source, "(إلغاء)");
            if (ScriptSourceKeptBytes(source) < before)
                return "given back " + std::to_string(before - ScriptSourceKeptBytes(source)) + " bytes: " + Joined();
        }
        return g_document->currentFloor->walls->count == count ? "" : "the walls are not back";
    };
    Run(Case{"the user's walls deleted and undone", Entry::Peer, walls, PeerCurve(), {}, false, 0, false, check, prepare});
}

// A peer whose state keeps 800,000 cells: its texts that allocate next to nothing are not
// followed by a measure of that state (a collection and a walk of its pool), and a text that
// allocates enough to call for one is charged the measure: the same text costs the peer more
// than it costs a peer that keeps nothing.
TEST_F(SourceShareTest, AStateIsMeasuredAsItsAllocationsCallForAndTheMeasureIsCharged)
{
    const auto prepare = [] {
        StillSourceClock();
        ScriptDocumentSourcesEnd();
    };
    const auto check = [](ScriptState* source) -> std::string {
        const auto spent = ShareWorkSpent;
        if (ScriptSourceKeptBytes(source) < 800000 * 32) return "the kept cells do not count";
        const uint64_t measures = g_scriptStateMeasures;
        for (int k = 0; k < 200; ++k) Evaluate(Entry::Peer, source, "(+ 1 2)");
        if (g_scriptStateMeasures - measures > 2)
            return std::to_string(g_scriptStateMeasures - measures) + " measures after 200 texts";
        // A text that makes a list of 200,000 and drops it, from this peer and from one that
        // keeps nothing: both measure their states after it.
        const std::string garbage = kRepeat + "(rep 200000 1 (_ 1)) 0";
        ScriptState* empty = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        const uint64_t emptyBefore = spent(empty), keeperBefore = spent(source);
        const uint64_t before = g_scriptStateMeasures;
        Evaluate(Entry::Peer, empty, garbage);
        Evaluate(Entry::Peer, source, garbage);
        const uint64_t emptyCost = spent(empty) - emptyBefore, keeperCost = spent(source) - keeperBefore;
        ScriptSourceEnd(empty);
        if (g_scriptStateMeasures - before != 2) return "not measured after the garbage: " + Joined();
        if (keeperCost < emptyCost + 400000)
            return "the measure was not charged: " + std::to_string(keeperCost) + " against " + std::to_string(emptyCost);
        return "";
    };
    Run(Case{"a peer keeping 800,000 cells", Entry::Peer, "", kRepeat + "(state kept (rep 800000 1 (_ 1))) 0", {}, false, 0,
             false, check, prepare});
}

// A text that spends three quarters of a peer's share of time, then a loop, in one window:
// the loop still gets a whole text's limits (what the share spent before it never decides
// where it stops) and stops with the note of its steps; the share is then spent, and its
// wait brings the peer's texts back.
TEST_F(SourceShareTest, ALoopAfterAHeavyTextRunsWholeAndTheShareThenWaits)
{
    static uint64_t s_turns = 0;
    const auto prepare = [] {
        StillClockAndATenthOfTheShare();
        // The turns of a counting loop that take three quarters of the share, measured on a
        // peer of its own, the second time: the first pays for the pool's fresh pages.
        ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        ScriptEvaluateFrom(measure, "(state (c n) (if (< n 10000) (c (+ n 1)) n)) (c 0)", 0);
        const uint64_t before = ShareWorkSpent(measure);
        ScriptEvaluateFrom(measure, "(state (c n) (if (< n 10000) (c (+ n 1)) n)) (c 0)", 0);
        const uint64_t spent = ShareWorkSpent(measure) - before;
        ScriptSourceEnd(measure);
        s_turns = g_scriptOutsideLimits.work / 4 * 3 / spent * 10000;
    };
    const auto check = [](ScriptState* source) -> std::string {
        const auto spent = [source] { return ShareWorkSpent(source); };
        NextSourceWindow();
        s_lines.clear();
        Evaluate(Entry::Peer, source, "(state (c n) (if (< n " + std::to_string(s_turns) + ") (c (+ n 1)) n)) (c 0)");
        const uint64_t first = spent();
        if (first < g_scriptOutsideLimits.work / 2 || Joined().find("[Note") != std::string::npos)
            return "the first text spent " + std::to_string(first) + ": " + Joined();
        Evaluate(Entry::Peer, source, "(state (spin) (spin)) (spin)");
        // The loop's whole limit: no less, and beyond it only the slack of a poll and the
        // measure of the state the loop left (a unit for each cell marked and each of the pool).
        const uint64_t loop = spent() - first;
        if (loop < g_scriptOutsideLimits.work || loop > g_scriptOutsideLimits.work + SCRIPT_POLL_UNITS + source->marked + source->poolCells)
            return "the loop spent " + std::to_string(loop) + " of a text's limit of " + std::to_string(g_scriptOutsideLimits.work);
        if (Joined().find(kSteps) == std::string::npos) return "the loop did not stop with its note: " + Joined();
        if (ScriptSourceShareState(source) != SCRIPT_SHARE_TIME_SPENT) return "the share is not spent";
        const uint64_t wait = ScriptSourceWait(source);
        if (wait == 0 || wait > SCRIPT_SHARE_WINDOW_SECONDS * 1000000000ull) return "a wait of " + std::to_string(wait);
        s_sourceNow += wait;
        Evaluate(Entry::Peer, source, "(state back (_ 1))");
        return Counter(source, L"back") == 1 ? "" : "the peer's texts did not run again: " + Joined();
    };
    Run(Case{"three quarters of a share, then a loop", Entry::Peer, "", "(+ 1 2)", {}, false, 0, false, check, prepare});
}

}  // namespace
