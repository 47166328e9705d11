// Runaway texts and ordinary work on the real entry points, each in a forked child under
// limits only a real hang or blow-up reaches (tests/script/runaway_harness.h).
#include "tests/script/runaway_harness.h"

namespace {

using namespace runaway_test;

// Each primitive that walks a list it is handed, given a circular one: the note at once,
// the document as it was, and the interpreter goes on. The solid 1 is a cube the user made,
// so that the walks that look for solids find one.
TEST_F(RunawayTest, EveryListWalkStopsAtACircularListWithItsNote)
{
    const char* const walks[] = {
        "(مساحة ring)",       "(حجم ring)",        "(مركز ring)", "(صبغ 3 50 ring)",       "(إزاحة 1 0 0 ring)",
        "(تحاك 2 2 2 ring)",  "(نسخ ring)",        "(تحطيم ring)", "(تناظر 1 0 0 0 ring)", "(مسافة ring)",
        "(خط ring)",          "(تضاريس 4 4 0.1 ring)", "(ضم ring ring)", "(عكس ring)",
    };
    for (Entry entry : kEvery)
        for (const char* walk : walks)
            Run(Case{walk, entry, "(مكعب 1)", kRing + walk, {kCircular}, true, 0, false, nullptr, nullptr});
}

// Work on existing data that one call, or a loop of calls, does without end: from outside
// it stops with the account's note; the user's is answered by Escape. One test for each
// work and entry point: a runaway from outside that the deadline stops takes 2 s of
// processor time, and four times that under the sanitizers.
struct LongWork {
    const char* name;
    const char* setup;
    std::string text;
};

const LongWork kLongWorks[] = {
    // One call naming one sphere of 65,536 vertices 200,000 times; the text makes the sphere,
    // which is then the one solid a peer's text numbers.
    {"AreaOf200000Repeats", "", "(كرة 1 256) " + kRepeat + "(مساحة (rep 199999 1 (_ 1)))"},
    {"AreaInALoop", "", "(كرة 1 256) " + kRepeat + "(state big (rep 999 1 (_ 1))) (state (loop) (مساحة big) (loop)) (loop)"},
    {"TerrainInALoop", "",
     "(state (pts n l) (if (= n 0) l (pts (- n 1) (ثنائي (_ n (* n 0.5) (% n 7)) l))))"
     "(state big (pts 60000 (_ (_ 0 0 0)))) (state (loop) (تضاريس 10 10 0.01 big) (loop)) (loop)"},
    {"ListIndexInALoop", "", kRepeat + "(state big (rep 499999 1 (_ 1))) (state (loop) (رتبة big 499999) (loop)) (loop)"},
};

class RunawayLongWorkTest : public RunawayTest, public ::testing::WithParamInterface<std::tuple<size_t, Entry>> {};

TEST_P(RunawayLongWorkTest, StopsAtTheAccountOrEscape)
{
    const LongWork& work = kLongWorks[std::get<0>(GetParam())];
    const Entry entry = std::get<1>(GetParam());
    if (entry == Entry::User)
        Run(Case{work.name, entry, work.setup, work.text, {kInterrupted}, false, 0, true, nullptr, nullptr});
    else
        Run(Case{work.name, entry, work.setup, work.text, {kSteps, kMemory}, false, 0, false, nullptr, nullptr, true});
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, RunawayLongWorkTest,
                         ::testing::Combine(::testing::Range(size_t{0}, std::size(kLongWorks)), ::testing::ValuesIn(kEvery)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, Entry>>& info) {
                             std::string entry = EntryName(std::get<1>(info.param));
                             entry[0] = static_cast<char>(entry[0] - 'a' + 'A');
                             return std::string(kLongWorks[std::get<0>(info.param)].name) + "From" + entry;
                         });

// The users' list: additions are charged and take time in proportion to their number.
// 200,000 of them from the console finish well within the processor-time bound only when
// an addition does not compare its name with every user before it.
TEST_F(RunawayTest, UserAdditionsAreLinear)
{
    const auto adding = [](int32_t count) {
        return "(state (add n) (ربط_مستخدم (عدد->جملة n) 0 0 0 0) (if (< n " + std::to_string(count) +
               ") (add (+ n 1)) n)) (add 1)";
    };
    const auto added = [](uint32_t count) {
        return [count](ScriptState*) -> std::string {
            return g_document->users->count >= count ? "" : "only " + std::to_string(g_document->users->count) + " users";
        };
    };
    // A peer's text may not add users (each copy's own): an imported file's may.
    Run(Case{"20,000 user additions", Entry::File, "", adding(20000), {}, false, 0, false, added(20000), nullptr});
    Run(Case{"200,000 user additions", Entry::User, "", adding(200000), {}, false, 0, false, added(200000), nullptr});
}

// Ordinary work passes whole: walls from a file and from a peer, each a step of the
// journal, and the user's array of cubes.
TEST_F(RunawayTest, OrdinaryWorkPassesWhole)
{
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    const auto walls = [&index](int32_t count) {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += "(جدار 0 0 1 " + index + " 3 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0)\n";
        return text;
    };
    const uint32_t before = floor->walls->count;
    const auto built = [before](uint32_t count) {
        return [before, count](ScriptState*) -> std::string {
            const uint32_t made = g_document->currentFloor->walls->count - before;
            return made == count ? "" : std::to_string(made) + " walls built";
        };
    };
    Run(Case{"100,000 walls", Entry::File, "", walls(100000), {}, false, 0, false, built(100000), nullptr});
    Run(Case{"10,000 walls", Entry::Peer, "", walls(10000), {}, false, 0, false, built(10000), nullptr});
    Run(Case{"an array of 600 cubes", Entry::User, "", "(صفيف 600 1 2 (مكعب 1))", {}, false, 0, false,
             [](ScriptState*) -> std::string {
                 return g_document->solids->count == 600 ? "" : std::to_string(g_document->solids->count) + " solids";
             },
             nullptr});
}

// A source's model procedure that never ends, then ten refreshes of the user: the source's
// procedure is switched off with one note that names the source, after which it runs no
// more, while the user's runs on every refresh. Its work and its deadline spend the share
// alike, so the deadline may end it as soon as it likes.
void LoopingModelProcedure(RunawayTest* test, Entry entry, const std::string& sourceName)
{
    auto check = [sourceName](ScriptState* source) -> std::string {
        s_lines.clear();
        double runsAtNote = -1;
        int32_t refreshAtNote = 0;
        for (int32_t refresh = 1; refresh <= 10; ++refresh) {
            UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
            const double runs = Counter(source, L"runs");
            if (refreshAtNote && runs != runsAtNote)
                return "the source's procedure ran again at refresh " + std::to_string(refresh);
            if (!refreshAtNote && Joined().find("[Note 1031]") != std::string::npos) {
                refreshAtNote = refresh;
                runsAtNote = runs;
            }
        }
        const std::string notes = Joined();
        const std::string note =
            "[Note 1031] A model procedure from outside used up its share and was switched off. Its source: " + sourceName;
        const size_t at = notes.find(note);
        if (at == std::string::npos || notes.find("[Note 1031]", at + 1) != std::string::npos)
            return "not one note naming the source: " + notes;
        if (Counter(ScriptStateDefault(), L"userRuns") != 10) return "the user's procedure did not run on each refresh";
        return "";
    };
    test->Run(Case{"a looping model procedure", entry,
                   "(state userRuns (_ 0)) (state (model) (غير-قبل! userRuns (+ (قبل userRuns) 1)))",
                   "(state runs (_ 0)) (state (spin) (spin)) "
                   "(state model (function () (غير-قبل! runs (+ (قبل runs) 1)) (spin)))",
                   {}, false, 0, false, check, nullptr, true});
}

// A peer's model procedure runs once at the end of a text of the peer that asks for a
// refresh, on that text's account (a runaway one stops the text with the note of steps), and
// never on the user's own refreshes, which every copy makes at its own times.
TEST_F(RunawayTest, APeersRunawayModelProcedureRunsOnItsTextsRefreshAloneAndStopsThere)
{
    auto check = [](ScriptState* source) -> std::string {
        if (Counter(source, L"runs") != 1) return "not one run at the text's end: " + std::to_string(Counter(source, L"runs"));
        s_lines.clear();
        for (int32_t refresh = 1; refresh <= 10; ++refresh) UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        if (Counter(source, L"runs") != 1) return "the user's refresh ran the peer's procedure";
        if (!Joined().empty()) return "the user's refreshes said: " + Joined();
        if (Counter(ScriptStateDefault(), L"userRuns") != 11) return "the user's procedure did not run on each refresh";
        return "";
    };
    Run(Case{"a looping model procedure and a refresh", Entry::Peer,
             "(state userRuns (_ 0)) (state (model) (غير-قبل! userRuns (+ (قبل userRuns) 1)))",
             "(state runs (_ 0)) (state (spin) (spin)) "
             "(state model (function () (غير-قبل! runs (+ (قبل runs) 1)) (spin))) (تجديد)",
             {kSteps}, false, 0, false, check, [] { g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 20; }});
}

TEST_F(RunawayTest, AnImportedFilesRunawayModelProcedureIsSwitchedOffOnce)
{
    LoopingModelProcedure(this, Entry::File, "an imported script file");
}

TEST_F(RunawayTest, ALinksRunawayModelProcedureIsSwitchedOffOnce)
{
    LoopingModelProcedure(this, Entry::Link, "a script link");
}

// Memory taken where the account did not look: strings copied and kept, and a text of
// nothing but opening parentheses, which the reader holds open level by level. The copies
// stop at a share of 64 MB, beside the sandbox's 32 MB of cells, after a small part of
// their work; the share of every text is tried in ScriptMemoryTest.
TEST_F(RunawayTest, MemoryAnOutsideTextTakesIsCountedBeforeItGrowsFar)
{
    const std::string name(999, 'a');
    for (Entry entry : kOutside)
        Run(Case{"kept string copies", entry, "",
                 "(state (keep l) (keep (ثنائي (رمز->جملة '" + name + ") l))) (keep (_ 0))", {kMemory}, false, 128 * kMB,
                 false, nullptr, [] { g_scriptOutsideLimits.bytes = 64 * kMB; }});
    const std::string opening(size_t{16} << 20, '(');
    for (Entry entry : {Entry::File, Entry::Peer})
        Run(Case{"16 MiB of opening parentheses", entry, "", opening, {kSteps, kMemory}, true, 512 * kMB, false, nullptr,
                 nullptr});
}

}  // namespace
