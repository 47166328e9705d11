// Where a text every copy applies stops is decided by its units alone, never by how fast a
// copy's window answers: the dearest call of every entry of the primitives' table, each in a
// peer's loop sent through the relay to the connected window, leaves the same document on a
// copy whose window works eight times slower. The interpreter's clock runs by the work
// charged and by the window's answers, each event the window handles taking a fixed time,
// eight times as long on the slow copy: what the window does inside a step of a peer's text
// shows as time its units did not take, and only the guard (note 1037) would act on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>

#include "app/view_refresh.h"
#include "model/io/collab_frames.h"
#include "model/text.h"
#include "script/script_account.h"
#include "script/script_primitive_table.h"
#include "script/script_runner.h"
#include "tests/mainwindow/collab_client_fixture.h"
#include "tests/support/document_fingerprint.h"
#include "tests/support/source_clock.h"

namespace {

// A peer's share small enough that every copy of the table runs in seconds.
constexpr uint64_t kShareUnits = 50000;
// The clock's time for a unit of work: the share's units stand for the shortest deadline,
// so that the guard lies SCRIPT_GUARD_FACTOR times beyond what a text's units take.
constexpr uint64_t kNsPerUnit = SCRIPT_SHORTEST_DEADLINE_NS / kShareUnits;
// What one event the normal copy's window handles takes on that clock: the guard lets about
// 180 of them inside a text's steps pass on the normal copy and about 22 on the slow one, so
// a window that answers inside the steps parts the copies.
constexpr uint64_t kAnswerNs = 200000000;

struct WindowClock {
    static uint64_t& Now()
    {
        static uint64_t now = 0;
        return now;
    }
    static uint64_t& Factor()
    {
        static uint64_t factor = 1;
        return factor;
    }
    // Only the account of a text every copy applies (or of its follow-up) reads the clock to
    // decide what it does; elsewhere time only paces, and a slow window's answers between
    // texts would only make the peer's texts wait.
    static void Answer()
    {
        if (g_scriptAccount && g_scriptAccount->everyCopy) Now() += Factor() * kAnswerNs;
    }
    // Runs by the work charged to the account open, as the work clock does, besides the
    // window's answers.
    static uint64_t Read()
    {
        static const ScriptAccount* seen = nullptr;
        static uint64_t seenWork = 0;
        const ScriptAccount* account = g_scriptAccount;
        const uint64_t work = account ? account->work : 0;
        if (account && account == seen && work > seenWork) Now() += (work - seenWork) * kNsPerUnit;
        seen = account;
        seenWork = work;
        return Now();
    }
};

// Every event the window handles is an answer.
class AnswerEvents : public wxEventFilter {
public:
    int FilterEvent(wxEvent&) override
    {
        WindowClock::Answer();
        return Event_Skip;
    }
};

// The window slowed by `factor` for as long as it lives: every event it handles (a repaint,
// a control made or destroyed, a size) takes the answer's time, wherever it is handled, so
// what it answers inside a peer's step shows on the clock and what it answers on the loop's
// pass does not.
class SlowWindow {
public:
    explicit SlowWindow(uint64_t factor)
    {
        WindowClock::Factor() = factor;
        wxEvtHandler::AddFilter(&events_);
    }
    ~SlowWindow() { wxEvtHandler::RemoveFilter(&events_); }
    SlowWindow(const SlowWindow&) = delete;
    SlowWindow& operator=(const SlowWindow&) = delete;

private:
    AnswerEvents events_;
};

// A peer's loop over `call` that its share's units end, a lamp every 1024th turn: where it
// stopped shows in the document.
std::string SampleLoop(const char* call)
{
    return "(state (g n) (if (= 0 (% n 1024)) (\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 n 0 0) 0) (g (+ n (if (_ " +
           std::string(call) + ") 1 1)))) (g 0)";
}

// The source clock, a window of the peers' shares on at each reading: each text, and the
// follow-up it leaves, has a share of its own and never waits, whatever it spent.
uint64_t FarApartClock()
{
    NextSourceWindow();
    return SourceNow();
}

class PeerSamplesSlowWindowTest : public CollabClientTest {
protected:
    void SetUp() override
    {
        CollabClientTest::SetUp();
        savedClock_ = g_scriptClock;
        g_scriptClock = WindowClock::Read;
        g_scriptOutsideLimits.work = kShareUnits;
        StillSourceClock();
        g_scriptSourceClock = FarApartClock;
    }
    void TearDown() override
    {
        g_scriptClock = savedClock_;
        CollabClientTest::TearDown();
    }

    // Sends a peer's text and waits until it is applied and all it set off has run.
    static bool Followed(OwnSession& s, const std::string& text)
    {
        const uint64_t read = s.link->BytesRead();
        const std::string frame = CollabCommandFrame(text.c_str());
        s.relay.SendToAll(frame);
        return RunEventsUntil(
            [&] {
                return s.link->BytesRead() >= read + frame.size() && s.link->Waiting() == 0 && !s.link->InFrame() &&
                       !s.link->Paused() && !RefreshRequestsPosted() && RefreshRequestsWaiting() == 0;
            },
            kBound);
    }

    // The dearest call of each entry `which` picks, in a peer's loop, on a copy whose window
    // answers `factor` times as slowly: the document then, and the calls whose text the guard
    // stopped.
    std::string Copy(uint64_t factor, const std::function<bool(size_t, const ScriptPrimitiveEntry&)>& which,
                     std::vector<std::string>* guarded)
    {
        ConsoleCapture console;
        OwnSession s;
        ConnectAsAlice(s);
        if (!Connected()) return {};
        {
            SlowWindow slow(factor);
            size_t count = 0;
            const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
            for (size_t i = 0; i < count; ++i) {
                if (!which(i, table[i])) continue;
                const char* call = ScriptPrimitiveDearestCall(table[i]);
                EXPECT_NE(call, nullptr) << "an entry without a sample: " << Utf8FromWide(table[i].name);
                if (!call) continue;
                const size_t lines = ConsoleCapture::Lines().size();
                EXPECT_TRUE(Followed(s, SampleLoop(call))) << call;
                for (size_t k = lines; k < ConsoleCapture::Lines().size(); ++k)
                    if (ConsoleCapture::Lines()[k].find(L"[Note 1037]") != std::wstring::npos) guarded->push_back(call);
            }
        }
        const std::string print = DocumentFingerprint();
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(s.d, CMD_DISCONNECT);
        return print;
    }

    // The entries `which` picks leave the same document on a normal copy and on one whose
    // window answers eight times as slowly, the guard acting on neither.
    void ExpectSameOnTheSlowCopy(const std::function<bool(size_t, const ScriptPrimitiveEntry&)>& which)
    {
        std::vector<std::string> guardedNormal, guardedSlow;
        const std::string normal = Copy(1, which, &guardedNormal);
        ASSERT_FALSE(normal.empty());
        const std::string slow = Copy(8, which, &guardedSlow);
        std::string normalList, slowList;
        for (const std::string& call : guardedNormal) normalList += call + "\n";
        for (const std::string& call : guardedSlow) slowList += call + "\n";
        EXPECT_TRUE(guardedNormal.empty()) << "the guard stopped on the normal copy:\n" << normalList;
        EXPECT_TRUE(guardedSlow.empty()) << "the guard stopped on the slow copy:\n" << slowList;
        EXPECT_TRUE(normal == slow) << "the copies parted";
    }

private:
    uint64_t (*savedClock_)() = g_scriptClock;
};

// The table in thirds, each on two copies of its own, to keep each test short.
constexpr size_t kParts = 3;
class PeerSamplesSlowWindowPartTest : public PeerSamplesSlowWindowTest, public ::testing::WithParamInterface<size_t> {};

}  // namespace

TEST_P(PeerSamplesSlowWindowPartTest, EachEntrysDearestCallLeavesTheSameDocumentOnACopyWhoseWindowIsEightTimesSlower)
{
    const size_t part = GetParam();
    ExpectSameOnTheSlowCopy([part](size_t i, const ScriptPrimitiveEntry&) { return i % kParts == part; });
}
INSTANTIATE_TEST_SUITE_P(Thirds, PeerSamplesSlowWindowPartTest, ::testing::Range<size_t>(0, kParts));
