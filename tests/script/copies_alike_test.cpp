// Every copy of a shared document applies a peer's texts and ends with the same walls,
// whatever its processor, its load or what its user drew before: two copies are two forked
// children on the real entry point of a peer's texts (tests/script/runaway_harness.h), one
// reading the thread's processor time, the other a clock eight times faster than a copy of
// the units' own speed (a copy eight times slower or busier), each with the whole share of a
// peer's text, whose units stand for the time they take: the guard of processor time, twenty
// times that, acts on neither. The sanitizers' builds, which run a unit some twenty times
// slower, run an eighth of the share, to keep them short: a text of a wall every 200,000
// turns still makes the walls the test asks of it.
#include "tests/script/runaway_harness.h"

#include <algorithm>
#include <cstdio>

#include "base/random.h"
#include "geometry/csg_node.h"
#include "model/element_id.h"
#include "model/maquette.h"
#include "tests/support/source_clock.h"

namespace {

using namespace runaway_test;

constexpr uint64_t kShareDivisor = SCRIPT_SLOWER_BUILD > 1 ? 8 : 1;

// How many times the time a unit stands for (SCRIPT_NS_PER_UNIT) this machine takes for a unit
// as it runs now, loaded or instrumented: measured on a plain loop in the slower copy's own
// process just before its text.
double s_thisMachine = 1;

// A peer's plain loop of a million turns (a quarter of it in the sanitizers' builds), alone in
// a state of its own: its processor time for each unit it was charged, against the time a unit
// stands for.
void MeasureThisMachine()
{
    const std::string loop =
        "(state (g n) (if (< n " + std::to_string(1000000 / SCRIPT_SLOWER_BUILD) + ") (g (+ n 1)) n)) (g 0)";
    ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const uint64_t began = ScriptThreadClock();
    ScriptEvaluateFrom(measure, loop.c_str(), 0);
    const uint64_t ns = ScriptThreadClock() - began;
    const uint64_t units = ShareWorkSpent(measure);
    ScriptSourceEnd(measure);
    if (units && ns) s_thisMachine = static_cast<double>(ns) / static_cast<double>(units) / SCRIPT_NS_PER_UNIT;
}

// A copy eight times slower than one whose units take the time they stand for: eight times
// this copy's processor time, as this machine runs now.
uint64_t EightTimesSlower() { return static_cast<uint64_t>(8 * static_cast<double>(ScriptThreadClock()) / s_thisMachine); }
// A fault of ours that lets a text run a thousand times longer than its units say.
uint64_t AThousandTimesSlower() { return 1000 * ScriptThreadClock(); }

void StillClockAndTheWholeShare()
{
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / kShareDivisor;
}

// The maquette of a text from outside's noted elements once it ends, within its account, as
// the views' refresh makes it.
void RebuildAfterText(int32_t begins)
{
    if (begins) return;
    if (ScriptState* source = ScriptOutsideSource()) MaquetteRebuildNoted(source);
    else MaquetteRebuild();
}

// What the maquette of a peer's text is built by, as the application's refresh builds it.
void WholeShareAndTheFollowUp()
{
    StillClockAndTheWholeShare();
    g_scriptPorts.outermostEvaluation = RebuildAfterText;
}

// The user's own texts afterwards build nothing the peer's share left.
std::string NoFollowUpAfter(ScriptState*)
{
    g_scriptPorts.outermostEvaluation = nullptr;
    return "";
}

const char* const kMayDiffer =
    "[Note 1037] A text from outside ran far past the time its work should take and was stopped: this copy of the "
    "shared document may now differ from the others!";

// The lowest id no element holds: the id of the next element made.
int32_t NextId()
{
    int32_t id = 1;
    while (ElementFromId(id)) ++id;
    return id;
}

// A loop of a peer that spends about 60% of the share before its wall, then a later wall,
// then the peer deletes the element whose id the first wall takes when it is made.
std::string SpinThenWall(ScriptState*)
{
    const std::string spin = "(state (spin n) (if (= n 0) 0 (spin (- n 1)))) ";
    ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ScriptEvaluateFrom(measure, (spin + "(spin 10000)").c_str(), 0);
    const uint64_t work = ShareWorkSpent(measure);
    ScriptSourceEnd(measure);
    const uint64_t turns = g_scriptOutsideLimits.work / 10 * 6 / work * 10000;
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const int32_t wallId = NextId();
    ScriptEvaluateFrom(peer, (spin + "(spin " + std::to_string(turns) + ") (جدار 0 0 1 0 3 0 -2 8 -2)").c_str(), 0);
    ScriptEvaluateFrom(peer, "(جدار 0 0 1 0 3 0 -4 8 -4)", 0);
    ScriptEvaluateFrom(peer, ("(حذف " + std::to_string(wallId) + ")").c_str(), 0);
    ScriptSourceEnd(peer);
    return "";
}

// A refused call in a loop: its note said once, with how many times it came, then the note of
// steps.
std::string OneNoteWithItsCount(ScriptState*)
{
    const std::string said = Joined();
    const std::string refused = "[Note 1027] Not allowed in a text from outside: أمر ×";
    if (s_lines.size() != 2 || said.compare(0, refused.size(), refused) != 0 || std::stoull(said.substr(refused.size())) < 1000)
        return "the console said: " + said;
    return "";
}

// The quadrics' nodes count against the peer's share of memory.
std::string NodesCounted(ScriptState* source)
{
    const uint64_t nodes = g_document->csgTrees->count * sizeof(CsgNode);
    if (g_document->csgTrees->count < 1000 || ScriptSourceKeptBytes(source) < nodes)
        return std::to_string(g_document->csgTrees->count) + " nodes, " + std::to_string(ScriptSourceKeptBytes(source)) +
               " bytes counted";
    return "";
}

struct Repro {
    const char* name;
    std::string text;
    std::vector<const char*> notes;
    std::function<std::string(ScriptState*)> check;
    size_t fewestWalls;  // the fixture's own wall included
    std::function<void()> prepare = StillClockAndTheWholeShare;
};

class CopiesAlikeTest : public RunawayTest, public ::testing::WithParamInterface<int> {
protected:
    static Repro ReproAt(int k)
    {
        switch (k) {
        case 0:
            // A loop that makes a wall and a pyramid every 50,000 turns until its share ends.
            return {"a wall and a pyramid every 50,000 turns",
                    "(state (g n) (if (= 0 (% n 50000)) (if (جدار 0 0 1 0 3 (/ n 50000) 10 (+ (/ n 50000) 0.5) 10) "
                    "(هرم 1) 0) 0) (g (+ n 1))) (g 1)",
                    {kSteps},
                    nullptr,
                    4};
        case 1:
            // A loop that reads a number of 301 digits at each turn, a wall every 5,000 turns.
            return {"a number of 301 digits read at each turn",
                    "(state s (عدد->جملة 1" + std::string(300, '0') +
                        ")) (state (h n) (if (جدار 0 0 1 0 3 (/ n 5000) 10 (+ (/ n 5000) 0.5) 10) (g (+ n 1)) 0)) "
                        "(state (g n) (if (= 0 (% n 5000)) (h n) (if (جملة->عدد s) (g (+ n 1)) 0))) (g 1)",
                    {kSteps},
                    nullptr,
                    4};
        case 2:
            // The reproducer's loop that makes a wall every 200,000 turns.
            return {"a wall every 200,000 turns",
                    "(state (g n) (if (= 0 (% n 200000)) (جدار 0 0 1 0 3 (/ n 200000) 10 (+ (/ n 200000) 0.5) 10) 0) "
                    "(g (+ n 1))) (g 1)",
                    {kSteps},
                    nullptr,
                    4};
        case 3:
            // The reproducer's 479 bytes: a 40 m slab cut by 500 x 500 slits, built after the
            // text as the views' refresh builds it, until the share ends in its build.
            return {"a slab of 500 x 500 slits",
                    "(state D 0.076) (state (h i acc) (if (= i 500) acc (h (+ i 1) (ثنائي (_ -19 (+ -19 (* i D)) 19 "
                    "(+ -19 (* i D)) 19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D))) (ثنائي (_ (+ -19 (* i D)) -19 "
                    "(+ -18.95 (* i D)) -19 (+ -18.95 (* i D)) 19 (+ -19 (* i D)) 19) acc))))) (تطبيق بلاطة (ثنائي 0 "
                    "(ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0.2 (ثنائي (_ -20 -20 20 -20 20 20 -20 20) (h 0 (_ (_ -19.9 -19.9 "
                    "-19.8 -19.9 -19.8 -19.8 -19.9 -19.8))))))))))",
                    {kSteps},
                    NoFollowUpAfter,
                    1,
                    WholeShareAndTheFollowUp};
        case 5:
            // The reproducer's 99 bytes: a call refused to a peer, in a loop.
            return {"a refused call in a loop",
                    "(state (h k) (أمر 1) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)",
                    {kSteps},
                    OneNoteWithItsCount,
                    1};
        case 6:
            // The reproducer's 90 bytes: a quadric's node appended to the document each turn.
            return {"a quadric in a loop",
                    "(state (h k) (تربيعي) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) "
                    "(g 100000000)",
                    {kSteps, kMemory},
                    NodesCounted,
                    1};
        default:
            return {"a loop, a wall, a later wall and a deletion", "(+ 1 2)", {}, SpinThenWall, 2};
        }
    }
};

// Each text of a peer, on a copy reading its processor time and on one eight times slower:
// the same walls on both, stopped (when they are) by their units alone, at the same unit,
// with the note of steps.
TEST_P(CopiesAlikeTest, TheSameWallsOnACopyEightTimesSlower)
{
    const Repro repro = ReproAt(GetParam());
    Report copies[2]{};
    uint64_t (*clocks[2])() = {ScriptThreadClock, EightTimesSlower};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k ? "the slower copy" : "this copy");
        Case c{repro.name, Entry::Peer, "", repro.text, repro.notes, false, 0, false, repro.check, repro.prepare};
        c.clock = clocks[k];
        if (k) c.prepare = [&repro] {
            MeasureThisMachine();
            repro.prepare();
        };
        Run(c, &copies[k]);
        const std::string notes = copies[k].notes;
        EXPECT_EQ(notes.find("[Note 1037]"), std::string::npos) << notes;
    }
    const std::string walls = copies[0].walls, slower = copies[1].walls;
    std::printf("[ figures  ] %s: %td walls and %llu units on this copy (%.1f ns a unit), %td and %llu on the slower one\n",
                repro.name, std::count(walls.begin(), walls.end(), ';'), static_cast<unsigned long long>(copies[0].work),
                copies[0].work ? copies[0].cpuSeconds * 1e9 / static_cast<double>(copies[0].work) : 0.0,
                std::count(slower.begin(), slower.end(), ';'), static_cast<unsigned long long>(copies[1].work));
    EXPECT_EQ(walls, slower);
    EXPECT_EQ(copies[0].work, copies[1].work);
    EXPECT_STREQ(copies[0].notes, copies[1].notes);
    EXPECT_GE(std::count(walls.begin(), walls.end(), ';'), static_cast<std::ptrdiff_t>(repro.fewestWalls)) << walls;
}

INSTANTIATE_TEST_SUITE_P(ReportedTexts, CopiesAlikeTest, ::testing::Values(0, 1, 2, 3, 4, 5, 6));

// The user of one copy draws random numbers before the session; then a peer's wall at a
// random place stands at the same place on both copies. The user's own texts still draw
// from the one generator of the process.
TEST_F(RunawayTest, APeersRandomWallStandsAtTheSamePlaceWhateverTheUserDrew)
{
    const std::string wall = "(جدار 0 0 1 0 3 0 (* 20 (عشوائي)) 8 (* 20 (عشوائي)))";
    const auto usersOwn = [](ScriptState*) -> std::string {
        RandomSeed(5);
        const double expected = RandomNext() / 32767.0;
        RandomSeed(5);
        ScriptEvaluateScript("(state drawn (_ (عشوائي)))", 0);
        const double drawn = Counter(ScriptStateHome(), L"drawn");
        return drawn == expected ? "" : "the user drew " + std::to_string(drawn) + ", not " + std::to_string(expected);
    };
    Report copies[2]{};
    const char* setups[2] = {"(عشوائي) (عشوائي) (عشوائي)", ""};
    for (int k = 0; k < 2; ++k) {
        Case c{"a peer's random wall", Entry::Peer, setups[k], wall, {}, false, 0, false, usersOwn, StillSourceClock};
        Run(c, &copies[k]);
    }
    EXPECT_EQ(std::string(copies[0].walls), std::string(copies[1].walls));
    EXPECT_NE(std::string(copies[0].walls).find(";", std::string(copies[0].walls).find(";") + 1), std::string::npos)
        << "no wall made: " << copies[0].walls;
}

// The processor time of a text every copy applies is only a guard against a fault of ours:
// when it acts, the copy says it may now differ from the others, not the note of steps. A
// file the user chose still stops with the note of steps at its deadline.
TEST_F(RunawayTest, WhenTheGuardActsTheCopySaysItMayDiffer)
{
    const std::string loop = "(state (spin) (spin)) (spin)";
    const auto noSteps = [](ScriptState*) -> std::string {
        return Joined().find(kSteps) == std::string::npos ? "" : "the note of steps: " + Joined();
    };
    Case peer{"a loop on a copy a fault makes slow", Entry::Peer, "", loop, {kMayDiffer}, true, 0, false, noSteps,
              StillClockAndTheWholeShare};
    peer.clock = AThousandTimesSlower;
    Run(peer);
    Case file{"a loop in a file on a copy a fault makes slow", Entry::File, "", loop, {kSteps}, true, 0, false, nullptr,
              StillClockAndTheWholeShare};
    file.clock = AThousandTimesSlower;
    Run(file);
}

}  // namespace
