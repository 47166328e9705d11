// A shared session's share of memory in the main window connected to the test relay: what
// the peers' texts make and drop never ends the session, what they keep ends it at the share
// with a message saying how to share again, and a Connection on a document whose share is
// spent says so at once.
#include "collab_client_fixture.h"

#include "model/lamp.h"
#include "tests/support/shared_session_texts.h"

namespace {

constexpr uint64_t kShare = 4u << 20;

// A peer's text that makes 2,000 strings and keeps none.
const char kMakeAndDrop[] = "(state (g n) (عدد->جملة n) (if (< n 2000) (g (+ n 1)) n)) (g 0)";

// A peer's procedure that keeps one string of each ten it makes, 500 a call: each kept string
// holds its block (four bytes a character of "0.00" to "499.00" and of the terminator, and
// the allocator's header) and two cells (the string's and the list's pair).
const char kKeeper[] =
    "(state kept (_ 0)) (state (k n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) "
    "(عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (عدد->جملة n) (غير-قبل! kept (ثنائي (عدد->جملة n) (قبل kept))) "
    "(if (< n 499) (k (+ n 1)) n))";
constexpr uint64_t kKeptACall = 500 * (2 * 32 + 16) + 4 * (10 * 5 + 90 * 6 + 400 * 7);

class CollabShareTest : public CollabClientTest {
protected:
    void SetUp() override
    {
        CollabClientTest::SetUp();
        clock_ = std::make_unique<WorkClockInPlace>();
        StillSourceClock();
        // What earlier tests' peers left in the document is no part of this one.
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits.bytes = kShare;
    }
    void TearDown() override
    {
        clock_.reset();
        ScriptDocumentSourcesEnd();
        CollabClientTest::TearDown();
    }

    // Sends a peer's text and waits until it is applied and what it asked of the views is
    // done, or the connection has ended.
    static bool Applied(CollabRelay& relay, CollabLink* link, const std::string& text)
    {
        const uint64_t read = link->BytesRead();
        const std::string frame = CollabCommandFrame(text.c_str());
        relay.SendToAll(frame);
        return RunEventsUntil(
            [&] {
                return !Connected() || (link->BytesRead() >= read + frame.size() && link->Waiting() == 0 &&
                                        !link->InFrame() && !link->Paused() && !RefreshRequestsPosted() &&
                                        RefreshRequestsWaiting() == 0);
            },
            kBound);
    }

private:
    std::unique_ptr<WorkClockInPlace> clock_;
};

}  // namespace

// A hundred texts that each make strings and drop them (twice the share made in all): the
// session goes on, the peers' texts still apply and nothing is refused.
TEST_F(CollabShareTest, AHundredTextsThatMakeAndDropStringsKeepTheSessionGoing)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    ConsoleCapture console;
    Connect(d, relay);
    CollabLink* link = d->GetCollabLink();
    for (int k = 0; k < 100 && Connected(); ++k) ASSERT_TRUE(Applied(relay, link, kMakeAndDrop)) << k;
    const uint32_t lamps = Lamps();
    ASSERT_TRUE(Applied(relay, link, LampText(1)));
    EXPECT_TRUE(Connected()) << PromptLine(d);
    EXPECT_EQ(Lamps(), lamps + 1);
    for (const std::wstring& line : ConsoleCapture::Lines()) EXPECT_EQ(line.find(L"[Note"), std::wstring::npos) << line;
}

// Texts that keep strings in a variable of the peer's state: the session ends with the
// message of a spent share once what they keep reaches the share, not before (the strings
// each drops count for nothing), and the document stays.
TEST_F(CollabShareTest, TextsThatKeepStringsEndTheSessionAtTheShare)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    ConsoleCapture console;
    Connect(d, relay);
    CollabLink* link = d->GetCollabLink();
    ASSERT_TRUE(Applied(relay, link, kKeeper));
    int texts = 0;
    while (Connected() && texts < 400) {
        NextSourceWindow();
        ASSERT_TRUE(Applied(relay, link, "(k 0)"));
        texts += Connected() ? 1 : 0;
    }
    ASSERT_FALSE(Connected());
    ASSERT_TRUE(RunEventsUntil([&] { return PromptLine(d) == MessageText(1347) + " "; }, kBound)) << PromptLine(d);
    // Every text applied kept 500 strings; the one that ended the session, fewer.
    EXPECT_GE(texts * kKeptACall, kShare / 10 * 9) << texts << " texts";
    EXPECT_LE(texts * kKeptACall, kShare) << texts << " texts";
    EXPECT_TRUE(JournalIsModified());
}

// The prompt line once a session has spent the document's share (how to share again), then
// after a Connection on that document (said at once, the relay never reached), in English
// and Arabic. They are looked at, not compared.
class ScreenshotCollabShare : public ScreenshotCollabConnected {};

TEST_F(ScreenshotCollabShare, TheSpentShareSaysHowToShareAgainInEnglishAndArabic)
{
    WorkClockInPlace clock;
    StillSourceClock();
    ScriptDocumentSourcesEnd();
    g_scriptOutsideLimits.bytes = kShare;
    for (int language : {2, 1}) {
        g_language = language;
        CollabRelay relay;
        TestDesk desk;
        qoDesk* d = desk.desk;
        ConnectForPicture(d, relay, language);
        // Spheres kept without a journal step, as the solid primitives make them.
        relay.SendToAll(CollabCommandFrame("(عرف ح (دالة (ن) (كرة 1 32) (ح (+ ن 1))))(ح 0)"));
        ASSERT_TRUE(RunEventsUntil([&] { return PromptLine(d) == MessageText(1347) + " "; }, kBound)) << PromptLine(d);
        EXPECT_TRUE(RunEventsUntilSettled());
        const char* const ended = language == 1 ? "collab_share_spent_ended_arabic" : "collab_share_spent_ended_english";
        EXPECT_FALSE(SaveScreenshot(d, ended).empty());
        SetUserName(UserIn(language));
        Choose(d, CMD_CONNECT);
        EXPECT_EQ(PromptLine(d), MessageText(1348) + " ");
        EXPECT_FALSE(Connected());
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(relay.Clients().size(), 1u);
        const char* const refused = language == 1 ? "collab_share_spent_refused_arabic" : "collab_share_spent_refused_english";
        EXPECT_FALSE(SaveScreenshot(d, refused).empty());
        ListClear(g_document->solids);
        ScriptDocumentSourcesEnd();
    }
}
