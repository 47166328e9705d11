// Memory a text from outside takes, counted where it is taken: the strings and symbol
// names it makes, the reader's pending lists, the points of the elements it records; and
// a source's model procedure, which every later refresh of the user runs, within one
// share for all those refreshes. The runaways of each case (before they were counted)
// run in a forked child bounded in processor time and address space.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/messages.h"
#include "model/slab.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_eval.h"
#include "script/script_runner.h"
#include "tests/support/failing_new.h"
#include "tests/support/outside_runaway.h"
#include "tests/support/source_clock.h"
#include "tests/support/work_clock.h"
#include "tests/tools/handler_fixture.h"
#include "tools/posted_steps.h"

namespace {

std::vector<std::wstring> s_lines;
size_t s_residentAtFirstNote = 0;

std::wstring Joined()
{
    std::wstring all;
    for (size_t i = 0; i < s_lines.size(); ++i) all += (i ? L"|" : L"") + s_lines[i];
    return all;
}

void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Whether the process's growth by a text may be told from its resident set: not under
// AddressSanitizer, whose redzones and quarantine of freed blocks add to it.
constexpr bool kResidentSetTellsGrowth = OKF_ADDRESS_SPACE_TESTS != 0;

// The growth of the resident set from `before` to the first note.
size_t GrowthToFirstNote(size_t before) { return s_residentAtFirstNote > before ? s_residentAtFirstNote - before : 0; }

// Runs `body` in a forked child whose processor time (more in the sanitizers' slower builds)
// and address space (beyond what the process uses now) are bounded: a hang or a blow-up
// ends the child, not the tests. The child's exit status: 0 when body returned 0, its
// answer otherwise; a signal reads 100+.
int InBoundedChild(size_t extraAddressSpace, rlim_t cpuSeconds, const std::function<int()>& body)
{
    const size_t limit = AddressSpaceInUse() + extraAddressSpace;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const rlimit cpu{cpuSeconds * SCRIPT_SLOWER_BUILD, cpuSeconds * SCRIPT_SLOWER_BUILD};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(90);
#if OKF_ADDRESS_SPACE_TESTS
        const rlimit space{limit, limit};
        if (setrlimit(RLIMIT_AS, &space) != 0) _exit(91);
#else
        (void)limit;
#endif
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

const std::wstring kMemoryNote = L"[Note 1029] A text from outside used up its share of memory and was stopped!";
const std::wstring kStepsNote = L"[Note 1026] A text from outside used up its share of steps and was stopped!";

class ScriptMemoryTest : public HandlerTest {
protected:
    // What stops a text here is a share of memory or work, never the processor time that
    // taking fresh memory costs a slow machine.
    WorkClockInPlace clock;
    void SetUp() override
    {
        HandlerTest::SetUp();
        g_language = 2;
        g_decimals = 2;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_scriptPorts.messageSource = GetMessageRaw;
        g_scriptConsoleSink = [](const wchar_t* line) {
            if (s_lines.empty()) s_residentAtFirstNote = ResidentBytes();
            s_lines.push_back(line);
        };
        s_lines.clear();
        ScriptInitKeywords();
        ScriptInstallServices();
        g_services.UpdateViews = RefreshViews;
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_scriptPorts.document.journalStep = PostedJournalStep;
        // The user's model procedure counts its runs in a list it keeps.
        User("(state runs (_ 0)) (state (model) (غير-قبل! runs (+ (قبل runs) 1)) 'built)");
        // The sources' clock stands still but where a case moves it past a window.
        StillSourceClock();
    }
    void TearDown() override
    {
        g_scriptSourceClock = ScriptMonotonicClock;
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits = ScriptOutsideLimits{SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                                     SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};
        g_scriptConsoleSink = nullptr;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_language = 1;
        HandlerTest::TearDown();
    }
    std::wstring User(const std::string& text)
    {
        s_lines.clear();
        ScriptEvaluateScript(text.c_str(), 1);
        return Joined();
    }
    // A text from outside: in a state made for it alone (null) or in a source's.
    std::wstring From(ScriptState* source, const std::string& text)
    {
        s_lines.clear();
        if (source) ScriptEvaluateFrom(source, text.c_str(), 0);
        else EvaluateRemoteScript(text.c_str(), 0);
        return Joined();
    }
    void Refresh() { UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE); }
    double UserRuns() { return std::stod(User("(قبل runs)")); }
};

// Strings and symbol names are counted by their bytes: a text from outside that keeps
// copies of a long name, of a long number's digits or symbols made of them stops with the
// note of its share of memory, having grown the process by about that share; with the
// share of every text, by less than the 512 MB that a text from outside may take.
TEST_F(ScriptMemoryTest, StringCopiesKeptByAnOutsideTextStopAtItsShareOfMemory)
{
    const std::string name(900, 'a');
    // 10^300 written with two decimals is about 300 characters.
    const std::string tenToThe300 = "(state (pow n) (if (= n 0) 1 (* 10 (pow (- n 1))))) (state big (pow 300))";
    // The share of every text is tried where the strings are long enough for the share of
    // memory to be spent before the cells are.
    const struct {
        const char* what;
        std::string text;
        bool everyTextsShare;
    } kCases[] = {
        {"symbol->string", "(state name '" + name + ") (state (keep l) (keep (ثنائي (رمز->جملة name) l))) (keep 0)", true},
        {"number->string", tenToThe300 + " (state (keep l n) (keep (ثنائي (عدد->جملة (+ big n)) l) (+ n 1))) (keep 0 1)",
         false},
        {"string->symbol",
         tenToThe300 + " (state (keep l n) (keep (ثنائي (جملة->رمز (عدد->جملة (* big n))) l) (+ n 1))) (keep 0 1)",
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string& text = c.text;
        const int answer = InBoundedChild(size_t{1536} << 20, 60, [&] {
            constexpr uint64_t kShare = 48u << 20;
            g_scriptOutsideLimits.bytes = kShare;
            size_t resident = ResidentBytes();
            if (From(nullptr, text) != kMemoryNote) {
                std::fprintf(stderr, "%ls\n", Joined().c_str());
                return 1;
            }
            if (kResidentSetTellsGrowth && GrowthToFirstNote(resident) > kShare + (16u << 20)) return 2;
            if (!c.everyTextsShare) return User("(+ 1 2)") == L"3.00" ? 0 : 5;
            g_scriptOutsideLimits.bytes = SCRIPT_OUTSIDE_BYTE_LIMIT;
            resident = ResidentBytes();
            if (From(nullptr, text) != kMemoryNote) return 3;
            if (kResidentSetTellsGrowth && GrowthToFirstNote(resident) > OUTSIDE_TEXT_GROWTH_LIMIT) return 4;
            return User("(+ 1 2)") == L"3.00" ? 0 : 5;
        });
        EXPECT_EQ(answer, 0);
    }
}

// The reader is charged for every character it reads and for every list it holds open: a
// text of nothing but opening parentheses, 16 MiB of them, from a peer or from an imported
// file, stops with a note within the share of a text from outside, however deep it goes.
TEST_F(ScriptMemoryTest, DeepParenthesesFromOutsideStopWithinTheirShare)
{
    const std::string parens(size_t{16} << 20, '(');
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    for (ScriptState* source : {peer, ScriptDocumentSource(SCRIPT_SOURCE_FILE)}) {
        SCOPED_TRACE(source->source);
        const int answer = InBoundedChild(size_t{768} << 20, 30, [&] {
            const size_t resident = ResidentBytes();
            const std::wstring lines = From(source, parens);
            if (!IsOutsideBudgetNote(lines)) {
                std::fprintf(stderr, "%ls\n", lines.c_str());
                return 1;
            }
            if (kResidentSetTellsGrowth && GrowthToFirstNote(resident) > OUTSIDE_TEXT_GROWTH_LIMIT) return 2;
            // A small share stops it early, its copy of the text included, once the source's
            // time is its own again.
            NextSourceWindow();
            g_scriptOutsideLimits.bytes = 8u << 20;
            const std::wstring small = From(source, std::string(size_t{1} << 20, '('));
            if (small != kMemoryNote) {
                std::fprintf(stderr, "%ls\n", small.c_str());
                return 3;
            }
            return From(source, "(state after (+ 1 2))") == L"" ? 0 : 4;
        });
        EXPECT_EQ(answer, 0);
    }
    ScriptSourceEnd(peer);
}

// A regular polygon of n points, as the numbers of a primitive's operands.
std::string Polygon(int32_t n, double radius)
{
    std::string numbers;
    for (int32_t i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * i / n;
        char pair[64];
        std::snprintf(pair, sizeof pair, " %.4f %.4f", 100 + radius * std::cos(angle), 100 + radius * std::sin(angle));
        numbers += pair;
    }
    return numbers;
}

// A change is charged what it holds: a curve or a slab of thousands of points is not one
// kilobyte. An outside text that records the same large element again and again stops at
// its share of memory after as many as the share holds, each whole.
TEST_F(ScriptMemoryTest, ALargeCurveOrSlabIsChargedByItsPoints)
{
    constexpr int32_t kPoints = 2000;
    constexpr int32_t kCopies = 12;
    // The points are kept in the source's state by a text of their own, so that each text
    // below is short and its account is spent by what it records.
    // Each case has a source of its own, whose share of memory nothing has touched before.
    const std::string points = "(state points '(" + Polygon(kPoints, 50) + "))";
    ScriptState* file = nullptr;
    const auto fresh = [&] {
        ScriptDocumentSourcesEnd();
        file = ScriptDocumentSource(SCRIPT_SOURCE_FILE);
        return From(file, points);
    };
    const struct {
        const char* what;
        const char* call;
        List* (*records)();
    } kCases[] = {
        {"curve", "(تطبيق منحنى (ضم (_ 0 0 1 1) points))\n", [] { return g_document->currentFloor->curves; }},
        {"slab", "(بلاطة 0 0 0 0 0 points)\n", [] { return g_document->currentFloor->slabs; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(fresh(), L"");
        const uint32_t before = c.records()->count;
        std::string text;
        for (int32_t i = 0; i < kCopies; ++i) text += c.call;
        // Room for about half of the copies: each point is a node of a path, with its list link.
        g_scriptOutsideLimits.bytes = kCopies / 2 * kPoints * 100;
        EXPECT_EQ(From(file, text), kMemoryNote);
        const uint32_t made = c.records()->count - before;
        EXPECT_GE(made, 1u);
        EXPECT_LT(made, static_cast<uint32_t>(kCopies));
        g_scriptOutsideLimits.bytes = SCRIPT_OUTSIDE_BYTE_LIMIT;
    }
    // What was recorded is whole.
    for (CurveRecord* curve : ListItems<CurveRecord>(g_document->currentFloor->curves))
        EXPECT_EQ(curve->path->points->count, static_cast<uint32_t>(kPoints));
    for (SlabRecord* slab : ListItems<SlabRecord>(g_document->currentFloor->slabs))
        EXPECT_EQ(static_cast<PathRecord*>(slab->contours->contours->head->item)->points->count,
                  static_cast<uint32_t>(kPoints));
    // The work of recording them is charged in proportion too: a share of work that holds
    // five small changes does not hold one of 2,000 points.
    ASSERT_EQ(fresh(), L"");
    NextSourceWindow();
    g_scriptOutsideLimits.work = 5 * SCRIPT_WORK_PER_CHANGE;
    g_scriptOutsideLimits.workPerByte = 0;
    const uint32_t curves = g_document->currentFloor->curves->count;
    EXPECT_EQ(From(file, kCases[0].call), kStepsNote);
    EXPECT_EQ(g_document->currentFloor->curves->count, curves);
    NextSourceWindow();
    EXPECT_EQ(From(file, "(منحنى 0 0 1 1 0 0 1 1)"), L"");
    EXPECT_EQ(g_document->currentFloor->curves->count, curves + 1);
}

// An imported file's or the links' model procedure runs on every refresh of the user within
// the limits of a text from outside: one that loops spends them on the first refresh, is
// switched off with a note naming its source, and the later refreshes run the user's
// procedure only. One that takes a part of the limit each time keeps running. A peer's runs on
// no refresh of the user's: its lamp is never lit there.
TEST_F(ScriptMemoryTest, ASourcesModelProcedureThatSpendsItsShareIsSwitchedOff)
{
    constexpr uint64_t kShare = 3000000;
    g_scriptOutsideLimits.work = kShare;
    g_scriptOutsideLimits.workPerByte = 0;
    ScriptDocumentSourcesEnd();
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const uint32_t before = g_document->lamps->count;
    User("(غير-قبل! runs 0)");
    ASSERT_EQ(From(peer, "(state (spin n) (spin (+ n 1))) (state (model) (إنارة 0 1 2 3) (spin 0))"), L"");
    s_lines.clear();
    for (int32_t i = 0; i < 10; ++i) Refresh();
    EXPECT_EQ(Joined(), L"");
    EXPECT_EQ(g_document->lamps->count, before);
    EXPECT_EQ(UserRuns(), 10.0);
    ScriptSourceEnd(peer);
    const struct {
        int32_t kind;
        const wchar_t* name;
    } kSources[] = {
        {SCRIPT_SOURCE_FILE, L"an imported script file"},
        {SCRIPT_SOURCE_LINK, L"a script link"},
    };
    const std::wstring switchedOff = L"[Note 1031] A model procedure from outside used up its share and was switched off. Its source: ";
    for (const auto& s : kSources) {
        SCOPED_TRACE(s.kind);
        ScriptDocumentSourcesEnd();
        ScriptState* source = ScriptDocumentSource(s.kind);
        const uint32_t lamps = g_document->lamps->count;
        User("(غير-قبل! runs 0)");
        // Each run lights a lamp, then spins without end.
        ASSERT_EQ(From(source, "(state (spin n) (spin (+ n 1))) (state (model) (إنارة 0 1 2 3) (spin 0))"), L"");
        s_lines.clear();
        for (int32_t i = 0; i < 10; ++i) Refresh();
        EXPECT_EQ(Joined(), kStepsNote + L"|" + switchedOff + s.name);
        EXPECT_EQ(g_document->lamps->count, lamps + 1);
        EXPECT_EQ(UserRuns(), 10.0);
        // The source's texts go on; only its model procedure is off.
        EXPECT_EQ(From(source, "(إنارة 0 1 2 3)"), L"");
        EXPECT_EQ(g_document->lamps->count, lamps + 2);
        Refresh();
        EXPECT_EQ(g_document->lamps->count, lamps + 2);
    }

    // A procedure that takes about a fifth of the limit on each run runs on every refresh:
    // the limit holds each run, not the life of the document.
    ScriptDocumentSourcesEnd();
    ScriptState* file = ScriptDocumentSource(SCRIPT_SOURCE_FILE);
    const uint32_t lamps = g_document->lamps->count;
    From(file, "(state (spin n) (if (< n 120000) (spin (+ n 1)) n)) (state (model) (إنارة 0 1 2 3) (spin 0))");
    s_lines.clear();
    for (int32_t i = 0; i < 10; ++i) Refresh();
    EXPECT_EQ(g_document->lamps->count - lamps, 10u);
    EXPECT_EQ(Joined(), L"");

}

}  // namespace
