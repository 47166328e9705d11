// The walks a primitive makes over the lists it is handed and the solids they name: a
// circular list stops with its note at once, the work on existing solids is charged as it
// goes, and work stopped half way leaves the document as it was.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "script/script_account.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "script/script_walk.h"
#include "tests/support/failing_new.h"
#include "tests/script/script_test_support.h"

namespace {

using script_test::Joined;
using script_test::Lines;

const std::wstring kCircular = L"[Note 1030] A circular list: the walk stopped where the list comes back on itself!";
const std::wstring kSpent = L"[Note 1026] A text from outside used up its share of steps and was stopped!";
const std::wstring kInterrupted = L"[Note 1024] Interrupted by the user!";

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// What a solid is, to the last bit: its vertices, its faces and its attributes.
struct SolidPrint {
    std::vector<double> numbers;
    bool operator==(const SolidPrint& o) const { return numbers == o.numbers; }
};
SolidPrint Print(const SolidRecord* s)
{
    SolidPrint p;
    for (const PointNode* v : ListItems<const PointNode>(s->vertices))
        p.numbers.insert(p.numbers.end(), {v->position.x, v->position.y, v->position.z});
    for (const FaceRecord* f : ListItems<const FaceRecord>(s->faces))
        p.numbers.insert(p.numbers.end(), {f->normal.x, f->normal.y, f->normal.z, f->a->position.x, f->b->position.y,
                                           f->box.min.x, f->box.max.z});
    p.numbers.insert(p.numbers.end(), {s->box.min.x, s->box.max.y, s->matrix.m[12], s->colour[0], s->colour[3],
                                       double(s->texture), double(s->tag), double(s->vertices->count),
                                       double(s->faces->count)});
    return p;
}

// The whole solid list.
std::vector<SolidPrint> Solids()
{
    std::vector<SolidPrint> all;
    for (const SolidRecord* s : ListItems<const SolidRecord>(g_document->solids)) all.push_back(Print(s));
    return all;
}

// Runs `body` in a child process bounded to 20 s of processor time (more in the sanitizers'
// slower builds) and 4 GB of address space, so that work that would run away (before the
// walks were charged) fails the test instead of holding it. The body returns what went
// wrong, one line each; the answer is that, or why the child did not end.
template <class Body>
std::string InChild(Body body)
{
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
        close(channel[0]);
        const rlimit cpu{20 * SCRIPT_SLOWER_BUILD, 20 * SCRIPT_SLOWER_BUILD};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(2);
#if OKF_ADDRESS_SPACE_TESTS
        // The address sanitizer reserves its shadow memory up front: there only the
        // processor time is bounded.
        const rlimit memory{size_t{4} << 30, size_t{4} << 30};
        if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(2);
#endif
        const std::string failures = body([&](const std::string& progress) {
            if (write(channel[1], progress.data(), progress.size()) < 0) _exit(2);
        });
        if (write(channel[1], failures.data(), failures.size()) < 0) _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "lost the child";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) +
               " after:\n" + report;
    // Progress lines start with "case"; failures are indented.
    std::string failures;
    for (size_t at = 0, end; at < report.size(); at = end + 1) {
        end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        if (report.compare(at, 2, "  ") == 0) failures += report.substr(at, end - at) + "\n";
    }
    return failures;
}

class ScriptWalkTest : public script_test::ScriptSolidsTest {
protected:
    void SetUp() override
    {
        ScriptSolidsTest::SetUp();
        g_scriptOutsideLimits = ScriptOutsideLimits{SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                                     SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};
    }
    void TearDown() override
    {
        g_scriptOutsideLimits = ScriptOutsideLimits{SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                                     SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};
        g_scriptClock = ScriptThreadClock;
        ScriptSolidsTest::TearDown();
    }
    // A text of a peer of the shared session; its console lines joined with "|".
    std::wstring Peer(const std::string& text)
    {
        ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        Lines().clear();
        ScriptEvaluateFrom(peer, text.c_str(), 0);
        ScriptSourceEnd(peer);
        return Joined();
    }
    // A text from each road in turn: the user's console, then a peer, an imported file and
    // a script link; the console lines of each.
    std::vector<std::wstring> EveryRoad(const std::string& text)
    {
        std::vector<std::wstring> lines;
        lines.push_back(Run(text.c_str(), 0));
        lines.push_back(Peer(text));
        for (int32_t kind : {SCRIPT_SOURCE_FILE, SCRIPT_SOURCE_LINK}) {
            Lines().clear();
            ScriptEvaluateFrom(ScriptDocumentSource(kind), text.c_str(), 0);
            lines.push_back(Joined());
        }
        ScriptDocumentSourcesEnd();
        return lines;
    }
};

// Every primitive that walks a list it is handed, given a circular one, from the user's
// console and from each outside road: the note comes at once, the document is unchanged
// and the process goes on. Before the walks stopped at cycles each of these ran for ever,
// so the table runs in a child bounded in processor time and memory.
TEST_F(ScriptWalkTest, EveryWalkOverACircularListStopsWithItsNoteAndChangesNothing)
{
    // c names solid 1 for ever, p is a ring of points, n a ring of numbers, q a ring of
    // lists of numbers.
    const std::string rings =
        "(عرف c (_ 1 1 1)) (غير-فضل! (فضل c 2) c)"
        "(عرف p (_ (_ 0 0 0) (_ 1 0 0) (_ 1 1 0))) (غير-فضل! (فضل p 2) p)"
        "(عرف n (_ 0 0 1 0 1 1)) (غير-فضل! (فضل n 5) n)"
        "(عرف q (_ (_ 0 0 0 1 0 0 1 1 0) (_ 0 0 1 1 0 1 1 1 1)))";
    const struct {
        const char* call;
    } kCases[] = {
        {"(إزاحة 1 0 0 c)"},     {"(دوران 0 0 90 c)"},       {"(تحاك 2 2 2 c)"},      {"(إزاحة 1 0 0 p)"},
        {"(نسخ c)"},             {"(صفيف 3 1 2 c)"},         {"(شعاعي 3 1 10 1 c)"},  {"(تناظر 1 0 0 1 c)"},
        {"(تعيين 5 \"x\" c)"},   {"(مادة 2 c)"},             {"(صبغ 3 50 c)"},        {"(تحطيم c)"},
        {"(مساحة c)"},           {"(حجم c)"},                {"(مركز c)"},            {"(مسافة p)"},
        {"(خط p 2)"},            {"(باثق 0.1 1 n)"},         {"(ملتف 8 1 n)"},        {"(متسق 1 1 p)"},
        {"(غير-فضل! (فضل (قبل q) 8) (قبل q)) (متسق 1 1 q)"},                {"(تضاريس 10 10 0.01 p)"}, {"(بلاطة 0 0 0 0 0 n)"},
    };
    const std::string failures = InChild([&](auto say) {
        std::string wrong;
        Run("(كرة 1 8)", 0);
        for (const auto& c : kCases) {
            say(std::string("case ") + c.call + "\n");
            const std::vector<SolidPrint> before = Solids();
            const std::vector<std::wstring> roads = EveryRoad(rings + c.call);
            const char* kRoads[] = {"console", "peer", "file", "link"};
            for (size_t r = 0; r < roads.size(); ++r)
                if (!Contains(roads[r], kCircular)) wrong += std::string("  ") + c.call + ": no note from the " + kRoads[r] + "\n";
            if (Solids() != before) wrong += std::string("  ") + c.call + ": the document changed\n";
            if (Run("(+ 1 2)") != L"3.00") wrong += std::string("  ") + c.call + ": the console does not go on\n";
        }
        return wrong;
    });
    EXPECT_EQ(failures, "");
}

// A text that builds a list naming solid 1 `count` times and hands it to `call`.
std::string Repeats(int count, const std::string& call)
{
    return "(عرف (rep k l) (if (= k 0) l (rep (- k 1) (ثنائي 1 l)))) (عرف many (rep " + std::to_string(count) +
           " (_ 1))) " + call;
}

// One call over a solid named many times from outside: each visit is charged as it goes,
// the account stops the call with its note, and the document is as it was, the solids
// moved or emptied so far put back.
TEST_F(ScriptWalkTest, ManyRepeatsOfALargeSolidFromOutsideEndWithTheAccountNoteAndNoChange)
{
    const std::string failures = InChild([&](auto say) {
        std::string wrong;
        // Enough for the list and some hundred visits of the sphere, no more: the point is
        // where the call stops, not how long it takes.
        // The peer's own solids: the only ones its texts number.
        Peer("(كرة 1 64) (مكعب 1)");
        g_scriptOutsideLimits.work = 4000000;
        g_scriptOutsideLimits.workPerByte = 0;
        const std::vector<SolidPrint> before = Solids();
        for (const char* call : {"(إزاحة 1 0 0 many)", "(دوران 0 0 30 many)", "(تحاك 1 2 -1 many)",
                                 "(شعاعي 1 1 10 1 many)", "(مساحة many)", "(حجم many)", "(مركز many)", "(تحطيم many)"}) {
            say(std::string("case ") + call + "\n");
            if (Peer(Repeats(200000, call)) != kSpent) wrong += std::string("  ") + call + ": not the account's note\n";
            if (Solids() != before) wrong += std::string("  ") + call + ": the document changed\n";
        }
        return wrong;
    });
    EXPECT_EQ(failures, "");
}

// A union charges its operands before each step: stopped at the sphere, the two cubes it had
// already emptied into its first result are whole again and nothing is appended.
TEST_F(ScriptWalkTest, AUnionStoppedHalfWayPutsBackTheSolidsItEmptied)
{
    Peer("(كرة 1 128) (مكعب 1) (إزاحة 0.5 0 0 (مكعب 1))");
    const std::vector<SolidPrint> before = Solids();
    g_scriptOutsideLimits.work = 60000;
    g_scriptOutsideLimits.workPerByte = 0;
    EXPECT_EQ(Peer("(دمج (_ 2) (_ 3) (_ 1))"), kSpent);
    EXPECT_TRUE(Solids() == before);
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT;
    EXPECT_EQ(Peer("(دمج (_ 2) (_ 3))"), L"");
    EXPECT_EQ(g_document->solids->count, 4u);
}

// The user's console has no limit but Escape: read by the clock while one call walks a
// solid named many times, it stops the call, and the solids are put back.
TEST_F(ScriptWalkTest, EscapeStopsOneCallOverManyRepeatsOnTheConsoleAndPutsTheSolidsBack)
{
    const std::string failures = InChild([&](auto say) {
        std::string wrong;
        Run("(كرة 1 64)", 0);
        Run(Repeats(20000, "0").c_str(), 0);
        const std::vector<SolidPrint> before = Solids();
        static uint64_t now = 0;
        static int reads = 0;
        g_scriptClock = [] { return now += 10000000; };
        for (const char* call : {"(إزاحة 1 0 0 many)", "(تحاك 1 2 -1 many)", "(مساحة many)", "(نسخ (_ 1 1 1 1))"}) {
            say(std::string("case ") + call + "\n");
            reads = 0;
            // Escape is down from the third time it is read: the first is at the text's start.
            g_services.IsKeyDown = [](int32_t) -> int32_t { return ++reads >= 3; };
            if (Run(call, 0) != kInterrupted) wrong += std::string("  ") + call + ": not Escape's note\n";
            if (reads < 3) wrong += std::string("  ") + call + ": Escape was not read while it ran\n";
            if (Solids() != before) wrong += std::string("  ") + call + ": the solids were not put back\n";
        }
        return wrong;
    });
    EXPECT_EQ(failures, "");
}

// Adding users is charged as a change of the document and finds an existing name through
// the users' index: an imported file's loop of additions stops at a small account's limit
// after no more additions than the limit pays for, and 20,000 additions within the usual
// account are all made, a name already there refused. (A peer's text may not add users:
// the users are each copy's own.)
TEST_F(ScriptWalkTest, UserAdditionsFromAnImportedFileAreChargedAndIndexed)
{
    const auto File = [](const std::string& text) {
        ScriptState* file = ScriptSourceBegin(SCRIPT_SOURCE_FILE);
        Lines().clear();
        ScriptEvaluateFrom(file, text.c_str(), 0);
        ScriptSourceEnd(file);
        return Joined();
    };
    const std::string loop =
        "(عرف (add k) (if (< k 20000) (gather (ربط_مستخدم (عدد->جملة k) 0 0 0 0) (add (+ k 1))) k)) (add 0)";
    const uint32_t users = g_document->users->count;
    g_scriptOutsideLimits.work = 2000000;
    g_scriptOutsideLimits.workPerByte = 0;
    EXPECT_EQ(File(loop), kSpent);
    const uint32_t added = g_document->users->count - users;
    EXPECT_GT(added, 0u);
    EXPECT_LE(added, 2000000u / SCRIPT_WORK_PER_CHANGE);
    ListClear(g_document->users);
    g_document->currentUser = nullptr;
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT;
    EXPECT_EQ(File(loop), L"");
    EXPECT_EQ(g_document->users->count, 20000u);
    EXPECT_EQ(Run("(ربط_مستخدم \"19999.00\" 0 0 0 0) (ربط_مستخدم \"another\" 0 0 0 0)"), L"False|True");
    EXPECT_EQ(g_document->users->count, 20001u);
}

}  // namespace
