// The account's clock: an outside text's guard in processor time, and Escape read by
// time however heavy each step is, inside a primitive's charged work as between steps.
#include <cstdint>
#include <string>

#include "base/list.h"
#include "base/services.h"
#include "base/work.h"
#include "geometry/csg_node.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "script/script_account.h"
#include "script/script_runner.h"
#include "tests/script/script_test_support.h"

using script_test::Joined;
using script_test::Lines;
using script_test::ScriptSolidsTest;

namespace {

// A clock that moves on by a fixed step at each reading, and counts its readings.
uint64_t s_now = 0;
uint64_t s_tick = 0;
int s_reads = 0;
uint64_t FakeClock()
{
    ++s_reads;
    return s_now += s_tick;
}

// Escape, held from the clock's reading `s_escapeFrom` on; its readings counted.
uint64_t s_escapeFrom = ~0ull;
int s_escapeReads = 0;
int32_t EscapeByClock(int32_t which)
{
    if (which != 1) return 0;
    ++s_escapeReads;
    return s_now >= s_escapeFrom ? 1 : 0;
}

class ScriptClockTest : public ScriptSolidsTest {
protected:
    void SetUp() override
    {
        ScriptSolidsTest::SetUp();
        s_now = 0;
        s_tick = 0;
        s_reads = 0;
        s_escapeFrom = ~0ull;
        s_escapeReads = 0;
        g_scriptClock = FakeClock;
        g_services.IsKeyDown = EscapeByClock;
    }
    void TearDown() override
    {
        g_scriptClock = ScriptThreadClock;
        g_scriptOutsideLimits = ScriptOutsideLimits{SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                                     SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};
        ScriptSolidsTest::TearDown();
    }
    std::wstring Outside(const char* text)
    {
        Lines().clear();
        ScriptEvaluateRestricted(text, 0);
        return Joined();
    }
};

constexpr uint64_t kMillisecond = 1000000;

}  // namespace

// An outside text every copy applies whose units would last long stops when its processor
// time is up only at the guard, SCRIPT_GUARD_FACTOR times what its units stand for, and then
// says that this copy may now differ from the others: its units are the measure.
TEST_F(ScriptClockTest, AnOutsideTextMeetsItsGuardOnlyFarBeyondItsUnitsTime)
{
    constexpr uint64_t kUnits = 4000000000ull;  // a minute and more of steps
    g_scriptOutsideLimits.work = kUnits;
    g_scriptOutsideLimits.workPerByte = 0;
    s_tick = 1000 * kMillisecond;
    EXPECT_EQ(Outside("(state (spin n) (spin (+ n 1))) (spin 0)"),
              L"[Note 1037] A text from outside ran far past the time its work should take and was stopped: this copy "
              L"of the shared document may now differ from the others!");
    // The clock reads the guard's time at a second a poll, besides the readings that open
    // and close the text's account.
    const uint64_t polls = SCRIPT_GUARD_FACTOR * kUnits * SCRIPT_NS_PER_UNIT / s_tick;
    EXPECT_LE(static_cast<uint64_t>(s_reads), polls + 3);
    EXPECT_GE(static_cast<uint64_t>(s_reads), polls - 2);
    // The user's own texts have no deadline: a loop of the same length runs to its end.
    s_reads = 0;
    EXPECT_EQ(Run("(state (count n) (if (< n 200000) (count (+ n 1)) n)) (count 0)"), L"√|200000.00");
    EXPECT_GT(s_reads, 100);
}

// Escape is read by the clock: at the first poll of a text, then every 20 ms of work,
// however many or few steps that is; a single charge of heavy work (a large solid) polls
// at once, so that a loop of heavy steps stops at the next one after Escape.
TEST_F(ScriptClockTest, EscapeIsReadByTimeInsideHeavyWork)
{
    const struct {
        const char* name;
        uint64_t tick;      // clock per poll
        int escapeReads;    // expected reads of Escape per 100 polls
    } clocks[] = {
        {"fast steps", kMillisecond, 5},
        {"slow steps", 25 * kMillisecond, 100},
    };
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.name);
        s_tick = c.tick;
        s_reads = 0;
        s_escapeReads = 0;
        // 100 polls' worth of steps, give or take a poll.
        const std::string text = "(state (count n) (if (< n " + std::to_string(100 * SCRIPT_POLL_UNITS / 6) +
                                 ") (count (+ n 1)) n)) (count 0)";
        Run(text.c_str());
        EXPECT_NEAR(s_escapeReads * 100.0 / s_reads, c.escapeReads, c.escapeReads / 4.0 + 1);
    }
    // Each sphere is charged far more than a poll's units: Escape, held from 50 ms on, is
    // read at the next sphere's charge, and the loop makes no more.
    s_tick = 30 * kMillisecond;
    s_now = 0;
    s_escapeFrom = 50 * kMillisecond;
    EXPECT_EQ(Run("(state (make n) (كرة 1 32) (make (+ n 1))) (make 0)"),
              L"√|[Note 1024] Interrupted by the user!");
    EXPECT_LE(g_document->solids->count, 3u);
}

// The kernel's long loops ask the seam during an evaluation: it charges the open account
// and answers stop once the account is spent or Escape is read; outside evaluations no one
// answers.
TEST_F(ScriptClockTest, KernelLoopsStopWithTheTextTheyRunFor)
{
    EXPECT_FALSE(WorkShouldStop(1ull << 40));
    static bool s_stopped = false;
    static uint64_t s_workSeen = 0;
    // A primitive cannot be made up here: the seam is asked from the refresh that a text sets
    // off, as a kernel loop run by it would.
    g_services.UpdateViews = [](int32_t, int32_t) {
        WorkMeter meter;
        for (int i = 0; i < 1000000 && !meter.Step(100);) ++i;
        s_stopped = meter.stopped;
        s_workSeen = g_scriptAccount ? g_scriptAccount->work : 0;
    };
    g_scriptOutsideLimits.work = 5000000;
    EXPECT_EQ(Outside("(تجديد)"), L"[Note 1026] A text from outside used up its share of steps and was stopped!");
    EXPECT_TRUE(s_stopped);
    EXPECT_LE(s_workSeen, 5000000u + 2 * kWorkMeterBatch + SCRIPT_WORK_PER_REFRESH + 1000);
    // The user's text: no limit, but Escape.
    s_tick = 30 * kMillisecond;
    s_now = 0;
    s_escapeFrom = 60 * kMillisecond;
    EXPECT_EQ(Run("(تجديد)"), L"[Note 1024] Interrupted by the user!");
    EXPECT_TRUE(s_stopped);
}

// Whatever charge its limit refuses (a large solid's, a record's), no reading of the clock,
// where a poll finds the account (and the fuzzer's oracle watches it), finds it past its
// limit of memory: what does not fit is never taken, not even until its note is written.
TEST_F(ScriptClockTest, NoPollFindsTheAccountPastItsMemory)
{
    static int s_overAtPoll = 0;
    g_scriptClock = [] {
        const ScriptAccount* account = g_scriptAccount;
        if (account && account->byteLimit && account->bytes > account->byteLimit) ++s_overAtPoll;
        ++s_reads;
        return s_now += s_tick;
    };
    g_scriptOutsideLimits.work = 200000000;
    g_scriptOutsideLimits.workPerByte = 0;
    g_scriptOutsideLimits.bytes = 64u << 20;
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"a sphere of 256 segments each turn", "(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)"},
        {"a quadric each turn", "(state (h k) (تربيعي) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        s_overAtPoll = 0;
        s_reads = 0;
        EXPECT_EQ(Outside(t.text), L"[Note 1029] A text from outside used up its share of memory and was stopped!");
        EXPECT_GT(s_reads, 2);
        EXPECT_EQ(s_overAtPoll, 0);
        // What it made and kept is within that memory.
        uint64_t kept = g_document->csgTrees->count * sizeof(CsgNode);
        for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids)) kept += ScriptSolidBytes(solid);
        EXPECT_LE(kept, g_scriptOutsideLimits.bytes);
        EXPECT_GT(kept, g_scriptOutsideLimits.bytes / 2);
        ListClear(g_document->solids);
        ListClear(g_document->csgTrees);
    }
}
