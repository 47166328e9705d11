// The follow-up that builds what a text from outside deferred is the text's source's work: it
// is charged to the source's share and stops there, a file the user imported reads Escape all
// through it, a joint's members are walked once for the joint however many of its walls wait,
// and a build the system refuses memory for is given up and said, never the end of the
// program. Each case runs on the real entry points in a forked child
// (tests/script/runaway_harness.h), the source clock injected.
#include "tests/script/runaway_harness.h"

#include "model/maquette.h"
#include "model/maquette_build.h"
#include "tests/support/failing_new.h"
#include "tests/support/given_up.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"

namespace {

using namespace runaway_test;

// The peer's text of the shared session's reproducer: one wall made `n` times, every one at
// the same two joints; then a loop that spends what is left of its units, so that the
// maquette of all the walls is left to its follow-up.
constexpr char kSpin[] = " (state (spin) (spin)) (spin)";

std::string SameWall(int n)
{
    return "(state (h k) " + WallText("0", "0", "4", "0") + " (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g " +
           std::to_string(n) + ")" + kSpin;
}

// As the views' refresh has it: the maquette of what a text made within its account, then the
// follow-up of what that stopped, within the source's next share.
void MaquetteAfterTexts()
{
    StillSourceClock();
    g_scriptPorts.outermostEvaluation = [](int32_t begins) {
        if (begins) return;
        ScriptState* source = ScriptOutsideSource();
        MaquetteRebuildNoted(source);
        MaquetteClipAtElevationFor(source);
    };
}

void BuildDeferred(void* owner)
{
    MaquetteBuildDeferred(owner);
    MaquetteClipAtElevationFor(owner);
}

uint32_t WallsNowCount() { return g_document->currentFloor->walls->count; }

// Escape as the follow-up reads it: the interpreter's clock (the work charged) at each reading,
// held from the reading `s_heldFrom` on.
std::vector<uint64_t> s_escapeReads;
size_t s_heldFrom = ~size_t{0};

int32_t EscapeRead(int32_t which)
{
    if (which != 1) return 0;
    s_escapeReads.push_back(WorkClock());
    return s_escapeReads.size() > s_heldFrom ? 1 : 0;
}

// The follow-up from here, in the source's next window, reads Escape through EscapeRead, held
// from its reading `heldFrom` on.
void ReadEscapeFrom(size_t heldFrom)
{
    g_scriptClock = WorkClock;
    g_services.IsKeyDown = EscapeRead;
    NextSourceWindow();
    s_escapeReads.clear();
    s_heldFrom = heldFrom;
}

}  // namespace

class FollowUpShareTest : public RunawayTest {};

// The peer's 12,000 and 16,000 copies of one wall at one joint: the text ends at its units with
// walls left to its follow-up, which walks each joint's members a few times in all (not once
// for each wall that waits), is charged to the peer's share, and stops at it: with a whole share
// it makes them all within it; with a share too small for them it stops there, and what it left
// is given up. Its resident set stays within the share of memory and 200 MB.
TEST_F(FollowUpShareTest, APeersFollowUpOfOneWallAtOneJointIsLinearAndStopsAtItsShare)
{
    static uint64_t followUpShare = 0;
    const struct {
        const char* name;
        int walls;
        uint64_t share;  // the follow-up's limit of work
        int32_t outcome;
    } cases[] = {
    // The sanitizer's build runs several times slower: there the larger text alone.
#if !defined(__SANITIZE_ADDRESS__)
        {"12,000 walls, a whole share", 12000, SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_FOLLOW_UP_DONE},
#endif
        {"16,000 walls, a whole share", 16000, SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_FOLLOW_UP_DONE},
        {"16,000 walls, a hundredth of a share", 16000, SCRIPT_OUTSIDE_WORK_LIMIT / 100, SCRIPT_FOLLOW_UP_NEVER},
    };
    for (const auto& c : cases) {
        followUpShare = c.share;
        static int32_t outcomeWanted = 0;
        outcomeWanted = c.outcome;
        const auto check = [](ScriptState* source) -> std::string {
            const size_t waiting = MaquetteDeferredCount(source);
            const uint32_t walls = WallsNowCount();
            if (waiting != walls) return "the text left " + std::to_string(waiting) + " of its walls to its follow-up: " + Joined();
            g_scriptOutsideLimits.work = followUpShare;
            NextSourceWindow();
            const uint64_t spentBefore = ShareWorkSpent(source);
            const uint64_t membersBefore = MaquetteJointMembersWalked();
            ResetPeak();
            const size_t resident = ResidentBytes();
            const int32_t outcome = ScriptSourceFollowUp(source, BuildDeferred, source);
            const int64_t growth = static_cast<int64_t>(PeakResidentBytes()) - static_cast<int64_t>(resident);
            const uint64_t members = MaquetteJointMembersWalked() - membersBefore;
            const uint64_t charged = ShareWorkSpent(source) - spentBefore;
            const size_t left = MaquetteDeferredCount(source);
            std::printf("[ figures  ] %u walls, %zu left to the follow-up: %llu members walked, %llu units charged, "
                        "%zu left, %.1f MB of growth\n",
                        walls, waiting, static_cast<unsigned long long>(members), static_cast<unsigned long long>(charged),
                        left, static_cast<double>(growth) / kMB);
            std::fflush(stdout);
            // Both joints hold every wall: walked when the waiting walls are noted and when the
            // build first meets each joint.
            if (members > 4 * uint64_t{walls} + 4) return "the joints' members were walked " + std::to_string(members) + " times";
            if (outcome != outcomeWanted) return "the follow-up came out " + std::to_string(outcome) + ", " + Joined();
            if (!charged) return "the follow-up was charged nothing";
            if (charged > followUpShare + 64 * kWorkMeterBatch + 2 * SCRIPT_POLL_UNITS)
                return "the follow-up was charged " + std::to_string(charged) + " units of a share of " + std::to_string(followUpShare);
            if (growth > static_cast<int64_t>((SCRIPT_OUTSIDE_BYTE_LIMIT + 200 * kMB) * kSanitizerMemoryFactor))
                return "the follow-up grew the resident set by " + std::to_string(growth / kMB) + " MB";
            if (outcome == SCRIPT_FOLLOW_UP_DONE) return left ? std::to_string(left) + " walls still wait" : "";
            if (!left) return "a follow-up its share stopped left nothing";
            MaquetteAbandonDeferred(source);
            if (MaquetteGivenUpCount() != left) return std::to_string(MaquetteGivenUpCount()) + " given up of " + std::to_string(left);
            return "";
        };
        Run(Case{c.name, Entry::Peer, "", SameWall(c.walls), {kSteps}, false, 0, false, check, MaquetteAfterTexts});
    }
}

// The same text imported from a file: its follow-up reads Escape all through, never more than
// a quarter of a second of its units apart (from its first unit to its last), and the user's
// Escape stops it: the rest is left, the follow-up says it was stopped by the user, and it is
// given up.
TEST_F(FollowUpShareTest, AnImportedFilesFollowUpReadsEscapeAndIsStoppedByIt)
{
    const auto check = [](ScriptState* source) -> std::string {
        const size_t waiting = MaquetteDeferredCount(source);
        if (!waiting) return "the text left nothing to its follow-up: " + Joined();
        // Untouched: the whole follow-up, its readings of Escape by the clock of its units.
        ReadEscapeFrom(~size_t{0});
        const int32_t whole = ScriptSourceFollowUp(source, [](void* owner) {
            s_escapeReads.push_back(WorkClock());
            BuildDeferred(owner);
            s_escapeReads.push_back(WorkClock());
        }, source);
        if (whole == SCRIPT_FOLLOW_UP_STOPPED) return "the follow-up was stopped with Escape up: " + Joined();
        if (s_escapeReads.size() < 4) return "Escape was read " + std::to_string(s_escapeReads.size() - 2) + " times";
        uint64_t longest = 0;
        for (size_t k = 1; k < s_escapeReads.size(); ++k) longest = std::max(longest, s_escapeReads[k] - s_escapeReads[k - 1]);
        std::printf("[ figures  ] %zu readings of Escape, at most %.3f s of units apart\n", s_escapeReads.size() - 2,
                    static_cast<double>(longest) * 1e-9);
        std::fflush(stdout);
        if (longest > 250000000ull) return "Escape went unread for " + std::to_string(longest) + " ns of units";
        return "";
    };
    const std::string text = SameWall(12000);
    Run(Case{"12,000 walls imported, then their follow-up", Entry::File, "", text, {kSteps}, false, 0, false, check,
             MaquetteAfterTexts});

    const auto stopped = [](ScriptState* source) -> std::string {
        const size_t waiting = MaquetteDeferredCount(source);
        if (!waiting) return "the text left nothing to its follow-up: " + Joined();
        ReadEscapeFrom(3);
        s_lines.clear();
        const int32_t outcome = ScriptSourceFollowUp(source, BuildDeferred, source);
        s_heldFrom = ~size_t{0};
        const size_t left = MaquetteDeferredCount(source);
        if (outcome != SCRIPT_FOLLOW_UP_STOPPED) return "Escape did not stop the follow-up: " + std::to_string(outcome);
        if (!left || left >= waiting) return std::to_string(left) + " of " + std::to_string(waiting) + " walls left";
        if (Joined().find("[Note") == std::string::npos) return "the stop was not said";
        MaquetteAbandonDeferred(source);
        if (MaquetteGivenUpCount() != left) return std::to_string(MaquetteGivenUpCount()) + " given up of " + std::to_string(left);
        return "";
    };
    Run(Case{"12,000 walls imported, Escape in their follow-up", Entry::File, "", text, {kSteps}, false, 0, false, stopped,
             MaquetteAfterTexts});
}

#if OKF_ADDRESS_SPACE_TESTS
// A build of the follow-up that the system refuses memory for gives the follow-up up and says
// so: the slab waits no more, it is given up (its share charged nothing for it), the process
// goes on, and once memory is there the user's build makes it.
TEST_F(FollowUpShareTest, AnAllocationFailureInAFollowUpsBuildGivesItUp)
{
    const auto check = [](ScriptState* source) -> std::string {
        const List* slabs = g_document->currentFloor->slabs;
        if (!slabs || !slabs->tail || !MaquetteDeferredCount(source))
            return "the text's build was not left to its follow-up: " + Joined();
        const SlabRecord* slab = static_cast<const SlabRecord*>(slabs->tail->item);
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT;
        NextSourceWindow();
        s_lines.clear();
        // The slab's caps take blocks far larger than this as they are cut.
        g_newFailsFrom = 64 * 1024;
        const int32_t outcome = ScriptSourceFollowUp(source, BuildDeferred, source);
        g_newFailsFrom = 0;
        if (outcome != SCRIPT_FOLLOW_UP_NEVER) return "the follow-up came out " + std::to_string(outcome);
        if (Joined().find("[Note 1021]") == std::string::npos) return "the failure was not said: " + Joined();
        const size_t left = MaquetteDeferredCount(source);
        if (SolidsOwnedBy(slab->id) || !left) return "the slab was made, or half made";
        MaquetteAbandonDeferred(source);
        if (MaquetteGivenUpCount() != left) return "the slab was not given up";
        MaquetteChooseGivenUp();
        MaquetteRebuild();
        if (!SolidsOwnedBy(slab->id) || MaquetteGivenUpCount()) return "the user's build did not make the slab";
        return "";
    };
    Run(Case{"a peer's slab whose follow-up is refused memory", Entry::Peer, "", SlitSlab(40) + kSpin, {kSteps}, false, 0,
             false, check, MaquetteAfterTexts});
}
#endif
