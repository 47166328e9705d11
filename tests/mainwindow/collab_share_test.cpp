// A shared session's share of memory in the main window connected to the test relay: what
// the peers' texts make and drop never ends the session, what they keep (in their state, in
// the document, in the journal for undo) ends it at the share with a message saying how to
// share again, measuring what they keep costs in proportion to what they allocate, and a
// Connection on a document whose share is spent with nothing in its journal says so at once.
#include "collab_client_fixture.h"

#include "model/curve.h"
#include "model/lamp.h"
#include "tests/support/shared_session_texts.h"
#include "tools/journal.h"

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

    // The id of the newest curve of the current floor.
    static std::string NewestCurve()
    {
        return std::to_string(static_cast<const CurveRecord*>(g_document->currentFloor->curves->tail->item)->id);
    }

private:
    std::unique_ptr<WorkClockInPlace> clock_;
};

// "(منحنى 0 0 1 1 ...)": a peer's curve of 20,001 points.
std::string CurveText()
{
    std::string curve = "(\xD9\x85\xD9\x86\xD8\xAD\xD9\x86\xD9\x89 0 0 1 1";
    for (int i = 0; i <= 20000; ++i) curve += " " + std::to_string(i % 100) + " " + std::to_string(i / 100);
    return curve + ")";
}
// "(حذف id)" and "(إلغاء)".
std::string DeletionText(const std::string& id) { return "(\xD8\xAD\xD8\xB0\xD9\x81 " + id + ")"; }
constexpr char kUndoText[] = "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)";

// What the curves the journal holds (deleted or not, their creation kept for undo) hold in
// their points, as the share counts a point.
uint64_t CurvePointBytesHeld()
{
    uint64_t points = 0;
    for (const Transaction* t : ListItems<Transaction>(g_document->journal))
        if (t->type == TOOL_CURVE && t->objects->head)
            points += static_cast<const CurveRecord*>(t->objects->head->item)->path->points->count;
    return points * ScriptPathPointBytes();
}

}  // namespace

// A peer's curve of 20,001 points made and deleted, text after text: the journal keeps every
// deleted curve for undo, so the share counts them, and the session ends with the message of
// a spent share once they fill it (the next curve no longer fits), never past it. The same
// when the peer's undo brings each deleted curve back into the document.
TEST_F(CollabShareTest, CurvesMadeAndDeletedOrUndoneEndTheSessionAtTheShare)
{
    constexpr uint64_t kCurveShare = 24u << 20;
    g_scriptOutsideLimits.bytes = kCurveShare;
    for (bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "deleted and undone" : "deleted");
        CollabRelay relay;
        TestDesk desk;
        qoDesk* d = desk.desk;
        SetUserName("alice");
        Connect(d, relay);
        CollabLink* link = d->GetCollabLink();
        const std::string curve = CurveText();
        int deleted = 0;
        for (int k = 0; k < 40 && Connected(); ++k) {
            SCOPED_TRACE(k);
            NextSourceWindow();
            const uint32_t curves = g_document->currentFloor->curves->count;
            ASSERT_TRUE(Applied(relay, link, curve));
            if (!Connected() || g_document->currentFloor->curves->count == curves) break;
            ASSERT_TRUE(Applied(relay, link, DeletionText(NewestCurve())));
            deleted += g_document->currentFloor->curves->count == curves ? 1 : 0;
            if (undo) {
                ASSERT_TRUE(Applied(relay, link, kUndoText));
                ASSERT_EQ(g_document->currentFloor->curves->count, curves + 1) << "the undo did not bring the curve back";
            }
            ASSERT_GE(ScriptPeerDocumentBytes(), CurvePointBytesHeld());
        }
        ASSERT_TRUE(RunEventsUntil([] { return !Connected(); }, kBound)) << deleted << " curves made and deleted";
        ASSERT_TRUE(RunEventsUntil([&] { return PromptLine(d) == MessageText(1347) + " "; }, kBound)) << PromptLine(d);
        EXPECT_GE(deleted, 2);
        if (undo) EXPECT_GE(g_document->currentFloor->curves->count, 2u);
        EXPECT_GE(ScriptPeerDocumentBytes(), CurvePointBytesHeld());
        EXPECT_LE(CurvePointBytesHeld(), kCurveShare);
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(d, wxID_NEW);
    }
}

// A peer that deletes the user's 201 walls and undoes its deletion, three times over, gets
// nothing back: it was never charged for them, and the journal holds them either way.
TEST_F(CollabShareTest, APeerDeletingTheUsersWallsAndUndoingGetsNothingBack)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, relay);
    CollabLink* link = d->GetCollabLink();
    std::string walls;
    for (int i = 0; i < 201; ++i) walls += WallText(std::to_string(i), "0", std::to_string(i), "3");
    ReturnedText(walls);
    ASSERT_TRUE(RunEventsUntilSettled());
    std::string ids;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) ids += " " + std::to_string(w->id);
    ASSERT_EQ(g_document->currentFloor->walls->count, 201u);
    ASSERT_TRUE(Applied(relay, link, CurveText()));
    const uint64_t before = ScriptPeerDocumentBytes();
    ASSERT_GE(before, CurvePointBytesHeld());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(Applied(relay, link, DeletionText(ids.substr(1))));
        ASSERT_EQ(g_document->currentFloor->walls->count, 0u);
        EXPECT_GE(ScriptPeerDocumentBytes(), before);
        ASSERT_TRUE(Applied(relay, link, kUndoText));
        ASSERT_EQ(g_document->currentFloor->walls->count, 201u);
        EXPECT_GE(ScriptPeerDocumentBytes(), before);
    }
    EXPECT_TRUE(Connected());
}

// A peer whose state keeps 800,000 cells: its texts that allocate next to nothing are not each
// followed by a measure of that state (a collection and a walk of its pool): 200 of them
// measure it at most twice.
TEST_F(CollabShareTest, TextsThatAllocateNothingDoNotMeasureWhatThePeerKeeps)
{
    g_scriptOutsideLimits.bytes = SCRIPT_OUTSIDE_BYTE_LIMIT;
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    ConsoleCapture console;
    Connect(d, relay);
    CollabLink* link = d->GetCollabLink();
    ASSERT_TRUE(Applied(relay, link,
                        "(state (rep n l) (if (= n 0) l (rep (- n 1) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A n l)))) "
                        "(state kept (rep 400000 (_))) 0"));
    ASSERT_TRUE(Connected());
    const uint64_t measures = g_scriptStateMeasures;
    for (int k = 0; k < 200; ++k) ASSERT_TRUE(Applied(relay, link, "(+ 1 2)")) << k;
    EXPECT_LE(g_scriptStateMeasures - measures, 2u);
    EXPECT_TRUE(Connected());
    for (const std::wstring& line : ConsoleCapture::Lines()) EXPECT_EQ(line.find(L"[Note"), std::wstring::npos) << line;
}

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

// The prompt line once a session has spent the document's share (how to share again), then,
// the document saved as it stands, after a Connection on it (said at once, the relay never
// reached), in English and Arabic. They are looked at, not compared.
class ScreenshotCollabShare : public ScreenshotCollabConnected {};

TEST_F(ScreenshotCollabShare, TheSpentShareSaysHowToShareAgainInEnglishAndArabic)
{
    WorkClockInPlace clock;
    StillSourceClock();
    ScriptDocumentSourcesEnd();
    g_scriptOutsideLimits.bytes = kShare;
    InEachLanguage([&](CollabRelay& relay, qoDesk* d, int language) {
        // Spheres kept without a journal step, as the solid primitives make them.
        relay.SendToAll(CollabCommandFrame("(عرف ح (دالة (ن) (كرة 1 32) (ح (+ ن 1))))(ح 0)"));
        ASSERT_TRUE(RunEventsUntil([&] { return PromptLine(d) == MessageText(1347) + " "; }, kBound)) << PromptLine(d);
        EXPECT_TRUE(RunEventsUntilSettled());
        const char* const ended = language == 1 ? "collab_share_spent_ended_arabic" : "collab_share_spent_ended_english";
        EXPECT_FALSE(SaveScreenshot(d, ended).empty());
        SetUserName(UserIn(language));
        JournalMarkSaved();
        Choose(d, CMD_CONNECT);
        EXPECT_EQ(PromptLine(d), MessageText(1348) + " ");
        EXPECT_FALSE(Connected());
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(PromptLine(d), MessageText(1348) + " ");
        EXPECT_EQ(relay.Clients().size(), 1u);
        const char* const refused = language == 1 ? "collab_share_spent_refused_arabic" : "collab_share_spent_refused_english";
        EXPECT_FALSE(SaveScreenshot(d, refused).empty());
        ListClear(g_document->solids);
        ScriptDocumentSourcesEnd();
    });
}
