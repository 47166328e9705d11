#pragma once
// Runaway texts on the real entry points: the user's console, a peer's text (in the
// connection's restricted state), an imported script file (its size and text checks, then
// the document's state of imported files) and a script link the user accepted. Each case
// runs in a forked child under a processor-time limit and an address-space limit that only
// a real hang or blow-up reaches; the child reports through a pipe what the console said,
// whether the document is as it was, whether the interpreter goes on afterwards, and the
// growth of its resident set. The parent expects a clean exit and the case's note.
//
// Nothing here is timed: the limits are the bound. The interpreter's clock runs by the work
// charged (tests/support/work_clock.h), so that a text's deadline never comes before the
// limit its case expects, however slow the machine; only a case that accepts whichever note
// comes, or whose Escape is held, reads processor time. The processor time a case took and
// the time Escape took to be answered are printed as figures only.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/messages.h"
#include "model/wall.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "tests/support/work_clock.h"
#include "tests/tools/handler_fixture.h"
#include "tools/posted_steps.h"

namespace runaway_test {

// The work a source's texts have spent over the share's window.
inline uint64_t ShareWorkSpent(const ScriptState* source)
{
    uint64_t work = 0;
    for (const uint64_t w : source->share.work) work += w;
    return work;
}

// Far beyond what any case takes once mended, far below what a hang reaches; the
// sanitizers' builds run several times slower, and get that much more.
constexpr rlim_t kCpuSeconds = 20 * SCRIPT_SLOWER_BUILD;
constexpr size_t kAddressSpaceBeyondStart = size_t{2} << 30;
constexpr size_t kMB = size_t{1} << 20;
// The address sanitizer's red zones and quarantine take 1.4 to 1.9 times what the text's
// own blocks take (measured on the kept strings and the reader's open levels); there the
// bound on the growth of the resident set is twice as high.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSanitizerMemoryFactor = 2;
#else
constexpr size_t kSanitizerMemoryFactor = 1;
#endif

enum class Entry { User, Peer, File, Link };

inline const char* EntryName(Entry e)
{
    switch (e) {
    case Entry::User: return "user";
    case Entry::Peer: return "peer";
    case Entry::File: return "file";
    case Entry::Link: return "link";
    }
    return "?";
}

// What a child tells its parent.
struct Report {
    char notes[4096];      // the console lines of the case, "|"-joined, UTF-8, cut short
    char failure[512];     // what the case's own check found wrong; empty: nothing
    int32_t unchanged;     // 1: the document is as it was before the case's text
    int32_t goesOn;        // 1: the user's console evaluates as ever afterwards
    int64_t growthBytes;   // of the resident set's peak over the case's text
    uint64_t accountBytes; // what the text's account had counted at its last console line (a figure)
    double cpuSeconds;     // of the case's text (a figure, never checked)
    double escapeSeconds;  // from the key going down to the end of the text (a figure)
    char walls[4096];      // the current floor's walls once the case's check is done: id and ends of each
    uint64_t work;         // the units the text's source was charged (a peer's, a file's or a link's)
};

inline void PrintTo(Entry e, std::ostream* os) { *os << EntryName(e); }

inline std::vector<std::wstring> s_lines;
inline uint64_t s_accountBytes = 0;

inline std::string Narrow(const std::wstring& wide)
{
    std::string out;
    for (wchar_t c : wide) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

inline std::string Joined()
{
    std::wstring all;
    for (size_t i = 0; i < s_lines.size(); ++i) all += (i ? L"|" : L"") + s_lines[i];
    return Narrow(all);
}

inline size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The peak of the resident set since the last ResetPeak: memory a text takes and gives back
// before it ends counts as much as memory it keeps.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline size_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 7, "VmHWM:\t") == 0 || line.compare(0, 6, "VmHWM:") == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

inline size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

inline double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The user's Escape: held from a reading of the interpreter's clock on. The clock stays
// the real one (the thread's processor time); the wrapper only sees what it reads, so that
// the key is held once the text has really worked for a while.
inline uint64_t s_clockNow = 0;
inline uint64_t s_escapeFrom = ~0ull;
inline uint64_t s_escapeHeldAt = 0;

inline uint64_t WatchedClock()
{
    s_clockNow = ScriptThreadClock();
    return s_clockNow;
}

inline int32_t EscapeHeldLater(int32_t which)
{
    if (which != 1 || s_clockNow < s_escapeFrom) return 0;
    if (!s_escapeHeldAt) s_escapeHeldAt = s_clockNow;
    return 1;
}

// The view refresh as the application has it: the model procedure runs when asked.
inline void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

// What a case may change and must not: the document's records by count, and the places of
// the solids' vertices.
struct Fingerprint {
    uint32_t walls = 0, solids = 0, journal = 0, users = 0;
    double vertices = 0;
    bool operator==(const Fingerprint& o) const
    {
        return walls == o.walls && solids == o.solids && journal == o.journal && users == o.users &&
               vertices == o.vertices;
    }
};

inline Fingerprint Take()
{
    Fingerprint f;
    f.walls = g_document->currentFloor->walls->count;
    f.solids = g_document->solids->count;
    f.journal = g_document->journal->count;
    f.users = g_document->users->count;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        for (const PointNode* p : ListItems<PointNode>(s->vertices)) f.vertices += p->position.x + 3 * p->position.y + 7 * p->position.z;
    return f;
}

// One case: a set-up the user types first (unchecked), the text on its entry point, and
// what must come of it.
struct Case {
    const char* name;
    Entry entry;
    std::string setup;
    std::string text;
    // One of these notes must be said (English texts); none given: no note at all (the
    // user's console prints values, which are not notes).
    std::vector<const char*> notes;
    bool unchanged;         // the document must be as it was
    size_t growthLimit;     // of the resident set; 0: not checked
    bool escapeHeld;        // the user holds Escape once the text has run a while
    // The case's own check in the child, after the text, given the text's source state
    // (null for the user's); "" when all is well.
    std::function<std::string(ScriptState*)> check;
    // Before the text, in the child (a source's state to begin, limits to set).
    std::function<void()> prepare;
    // The interpreter reads the thread's processor time instead of the work clock: for long
    // work charged below its cost, which the deadline is there to end, in a case that takes
    // either note. A case whose Escape is held reads it too.
    bool processorTime = false;
    // The interpreter's clock instead of either (a copy slower than this one); null: as above.
    uint64_t (*clock)() = nullptr;
};

// The walls of the current floor, in order: each one's id and ends.
inline std::string WallsNow()
{
    std::string walls;
    char one[160];
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) {
        std::snprintf(one, sizeof one, "%d:%.4f,%.4f-%.4f,%.4f;", w->id, w->start.x, w->start.y, w->end.x, w->end.y);
        walls += one;
    }
    return walls;
}

class RunawayTest : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        g_language = 2;
        g_decimals = 2;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_scriptPorts.messageSource = GetMessageRaw;
        g_scriptConsoleSink = [](const wchar_t* line) {
            s_lines.push_back(line);
            if (g_scriptAccount) s_accountBytes = g_scriptAccount->bytes;
        };
        ScriptInitKeywords();
        ScriptInstallServices();
        g_services.UpdateViews = RefreshViews;
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_scriptPorts.document.runMenuCommand = [](int32_t) {};
        g_scriptPorts.document.addBrowserTopic = [](const char*, const char*) {};
        ListClear(g_document->solids);
        s_lines.clear();
    }
    void TearDown() override
    {
        g_scriptConsoleSink = nullptr;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_language = 1;
        HandlerTest::TearDown();
    }

    static void Evaluate(Entry entry, ScriptState* peer, const std::string& text)
    {
        switch (entry) {
        case Entry::User: ScriptEvaluateScript(text.c_str(), 1); break;
        case Entry::Peer: ScriptEvaluateFrom(peer, text.c_str(), 0); break;
        case Entry::File:
            // As the import reads a file: its size first, then whether it is text, then the
            // document's state of imported files. The import joins the file's lines and trims
            // the blanks around the text, which leaves these one-line texts as they are.
            if (!ScriptFileSizeFits(static_cast<int64_t>(text.size()))) return;
            if (!ScriptFileIsText(text.data(), text.size())) return;
            ScriptEvaluateFrom(ScriptDocumentSource(SCRIPT_SOURCE_FILE), text.c_str(), 0);
            break;
        case Entry::Link: ScriptEvaluateLink(text.c_str()); break;
        }
    }

    // Runs the case in the child and writes its report.
    static Report RunInChild(const Case& c)
    {
        Report r{};
        ScriptEvaluateScript(c.setup.c_str(), 0);
        ScriptState* peer = c.entry == Entry::Peer ? ScriptSourceBegin(SCRIPT_SOURCE_PEER) : nullptr;
        if (c.prepare) c.prepare();
        g_scriptClock = c.clock ? c.clock : c.processorTime || c.escapeHeld ? WatchedClock : WorkClock;
        g_services.IsKeyDown = EscapeHeldLater;
        if (c.escapeHeld) s_escapeFrom = ScriptThreadClock() + 100000000;  // after 0.1 s of work
        const Fingerprint before = Take();
        ResetPeak();
        const size_t resident = ResidentBytes();
        const double cpu = CpuSeconds();
        s_lines.clear();
        s_accountBytes = 0;
        Evaluate(c.entry, peer, c.text);
        r.accountBytes = s_accountBytes;
        r.cpuSeconds = CpuSeconds() - cpu;
        if (s_escapeHeldAt) r.escapeSeconds = static_cast<double>(ScriptThreadClock() - s_escapeFrom) * 1e-9;
        r.growthBytes = static_cast<int64_t>(PeakResidentBytes()) - static_cast<int64_t>(resident);
        r.unchanged = Take() == before;
        std::snprintf(r.notes, sizeof r.notes, "%s", Joined().c_str());
        s_escapeFrom = ~0ull;
        ScriptState* source = c.entry == Entry::Peer   ? peer
                              : c.entry == Entry::File ? ScriptDocumentSource(SCRIPT_SOURCE_FILE)
                              : c.entry == Entry::Link ? ScriptDocumentSource(SCRIPT_SOURCE_LINK)
                                                       : nullptr;
        if (source) r.work += ShareWorkSpent(source);
        if (c.check) std::snprintf(r.failure, sizeof r.failure, "%s", c.check(source).c_str());
        std::snprintf(r.walls, sizeof r.walls, "%s", WallsNow().c_str());
        s_lines.clear();
        ScriptEvaluateScript("(+ 1 2)", 1);
        r.goesOn = Joined() == "3.00";
        if (peer) ScriptSourceEnd(peer);
        return r;
    }

public:
    // Forks, bounds the child and runs the case there; the parent checks what it reports,
    // and hands it on when asked.
    void Run(const Case& c, Report* reported = nullptr)
    {
        SCOPED_TRACE(std::string(c.name) + " from " + EntryName(c.entry));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            rusage used{};
            getrusage(RUSAGE_SELF, &used);
            const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
            const rlimit cpu{spent + kCpuSeconds, spent + kCpuSeconds + 5};
            if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(2);
#if !defined(__SANITIZE_ADDRESS__)
            // The sanitizer reserves terabytes of shadow up front: there the resident growth
            // below is the bound on memory.
            const size_t space = AddressSpaceInUse() + kAddressSpaceBeyondStart;
            const rlimit bound{space, space};
            if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(2);
#endif
            const Report r = RunInChild(c);
            const char* p = reinterpret_cast<const char*>(&r);
            for (size_t done = 0; done < sizeof r;) {
                const ssize_t n = write(fds[1], p + done, sizeof r - done);
                if (n <= 0) _exit(3);
                done += static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        Report r{};
        size_t got = 0;
        char* p = reinterpret_cast<char*>(&r);
        while (got < sizeof r) {
            const ssize_t n = read(fds[0], p + got, sizeof r - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                       << (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU ? " (it hung)" : "");
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_EQ(got, sizeof r);
        std::printf("[ figures  ] %s from %s: %.3f s of processor time, %.1f MB of growth (%.1f MB counted)%s\n",
                    c.name, EntryName(c.entry), r.cpuSeconds, static_cast<double>(r.growthBytes) / kMB,
                    static_cast<double>(r.accountBytes) / kMB,
                    c.escapeHeld ? (", Escape answered in " + std::to_string(r.escapeSeconds) + " s").c_str() : "");
        const std::string notes = r.notes;
        if (c.notes.empty()) {
            EXPECT_EQ(notes.find("[Note"), std::string::npos) << notes;
        } else {
            bool said = false;
            for (const char* note : c.notes) said = said || notes.find(note) != std::string::npos;
            EXPECT_TRUE(said) << "the console said: " << notes;
        }
        if (c.unchanged) {
            EXPECT_TRUE(r.unchanged) << "the document changed";
        }
        if (c.growthLimit) {
            EXPECT_LT(r.growthBytes, static_cast<int64_t>(c.growthLimit * kSanitizerMemoryFactor));
        }
        EXPECT_STREQ(r.failure, "");
        EXPECT_TRUE(r.goesOn);
        if (reported) *reported = r;
    }
};

inline const char* const kSteps = "[Note 1026] A text from outside used up its share of steps and was stopped!";
inline const char* const kMemory = "[Note 1029] A text from outside used up its share of memory and was stopped!";
inline const char* const kInterrupted = "[Note 1024] Interrupted by the user!";
inline const char* const kCircular = "[Note 1030] A circular list: the walk stopped where the list comes back on itself!";

inline const Entry kOutside[] = {Entry::Peer, Entry::File, Entry::Link};
inline const Entry kEvery[] = {Entry::User, Entry::Peer, Entry::File, Entry::Link};

// A list of n + 1 times x (a pair onto the empty list is the empty list, so lists start
// from one element), and a list of three pairs closed on itself.
inline const std::string kRepeat = "(state (rep n x l) (if (= n 0) l (rep (- n 1) x (ثنائي x l)))) ";
inline const std::string kRing = "(state ring (_ (_ 0 0 0) (_ 1 0 0) (_ 1 1 0))) (غير-فضل! (فضل ring 2) ring) ";

// The number a state binds a name to through a one-element list, or -1.
inline double Counter(ScriptState* state, const wchar_t* name)
{
    ScriptState* previous = ScriptStateSelect(state);
    ScriptCell* cell = ScriptLookupVariable(ScriptIntern(name), g_scriptGlobalEnv);
    const double n = cell && cell->type == SCRIPT_PAIR && cell->pair.car->type == SCRIPT_NUMBER ? cell->pair.car->number : -1;
    ScriptStateSelect(previous);
    return n;
}

}  // namespace runaway_test
