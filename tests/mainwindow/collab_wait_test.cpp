// The user's change that waits behind a shared session's burst of texts, in the main window
// connected to the test relay: the prompt line says so for as long as it waits, whatever the
// peers' texts applied meanwhile say, and no longer once the change is applied.
#include "collab_client_fixture.h"

#include "mainwindow/browser_page.h"
#include "mainwindow/browser_rows.h"
#include "tools/journal.h"

namespace {

// "Your change waits for the server: ...", said of a text of the user's that the server has
// not sent back though nothing it sent waits here, and how long after it was sent.
constexpr int32_t kWaitsForServer = 1370;
constexpr int64_t kServerWaitMs = 10000;

class ChangeThatWaitsTest : public CollabClientTest {
protected:
    // A command of the user's that refuses or fails while connected, and its message.
    struct OwnMessage {
        const char* command;
        int32_t message;
        void (*act)(qoDesk* d, const ScratchFolder& folder);
    };
    // Analysis > Animation without two cameras; an export into a folder that is not there;
    // a creation tool's press in the plan.
    static void Animation(qoDesk* d, const ScratchFolder&) { Choose(d, CMD_ANIMATION); }
    static void Export(qoDesk* d, const ScratchFolder& folder)
    {
        ScriptedPrompts prompts;
        prompts.files.push_back(folder.File("missing/plan.dxf"));
        Choose(d, CMD_EXPORT);
    }
    static void Lamp(qoDesk* d, const ScratchFolder&)
    {
        Choose(d, TOOL_LAMP);
        PressPlan(d, 200, 200);
    }

    // A peer's burst of walls along y = 0, each a frame of its own, sent to a session
    // connected as alice: the bytes the link had read before it, and how many of the walls
    // the window has applied.
    struct Burst {
        uint64_t read;
        std::function<uint32_t()> applied;
    };
    Burst SendWallBurst(OwnSession& session, int count)
    {
        ConnectAsAlice(session);
        FloorRecord* floor = g_document->currentFloor;
        const uint32_t walls = floor->walls->count;
        std::string frames;
        for (int i = 0; i < count; ++i)
            frames += CollabCommandFrame(WallText(std::to_string(i), "0", std::to_string(i) + ".5", "0").c_str());
        const uint64_t read = session.link->BytesRead();
        session.relay.SendToAll(frames);
        return {read, [floor, walls] { return floor->walls->count - walls; }};
    }

    // The user's click on the status bar: an action of the user's, which runs no command.
    static void UsersClick(qoDesk* d)
    {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(d->GetStatusBar());
        d->GetStatusBar()->GetEventHandler()->ProcessEvent(click);
    }

    // Disconnects, saying no to saving what the session left.
    static void Disconnect(qoDesk* d)
    {
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
};

class ScreenshotCollabWait : public ScreenshotCollabConnected {};

// A peer's loop that makes a wall and undoes it `turns` times, each step saying so on the
// prompt line, then makes a wall that stays: "(state (g n) (if (< n turns) (g (+ n (if (if
// (جدار ...) (إلغاء) 0) 1 1))) n)) (g 0) (جدار ...)".
std::string WallsMadeAndUndoneText(int turns)
{
    const std::string undo = "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)";
    return "(state (g n) (if (< n " + std::to_string(turns) + ") (g (+ n (if (if " + WallText("0", "0", "1", "0") + " " +
           undo + " 0) 1 1))) n)) (g 0) " + WallText("0", "2", "1", "2");
}

}  // namespace

// A peer's burst of walls, each of which says on the prompt line that it is done, is applied
// a few texts a turn; the user's undo, sent behind it, has waited more than a second on the
// link's clock while most of the burst is still to come. After every turn that applies some
// of the burst from then on, the prompt line says that the change waits; once the undo has
// been applied in its place, it no longer does.
TEST_F(ChangeThatWaitsTest, TheWaitIsSaidAfterEveryTurnOfABurstUntilTheChangeIsApplied)
{
    OwnSession session;
    qoDesk* d = session.d;
    CollabLink* link = session.link;
    constexpr int kWalls = 12 * COLLAB_TEXTS_PER_TURN;
    const Burst burst = SendWallBurst(session, kWalls);
    const auto& applied = burst.applied;
    // The undo once the burst has begun to arrive: the server has it behind.
    ASSERT_TRUE(RunEventsUntil([&] { return link->BytesRead() > burst.read; }, kBound));
    RunToolOnce(TOOL_UNDO);
    ASSERT_EQ(d->SentTextsAwaited(), 1u);
    s_now += 1500;

    const wxString waits = MessageText(1349);
    const uint32_t sent = applied();
    int said = 0;
    std::vector<wxString> hidden;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            if (d->SentTextsAwaited() > 0 && applied() > sent) {
                const wxString drawn = PromptDrawn(d);
                if (Keeps(d, 1349) && drawn.EndsWith(waits)) {
                    ++said;
                } else {
                    hidden.push_back(drawn);
                }
            }
            return d->SentTextsAwaited() == 0 && link->Waiting() == 0 && !link->InFrame();
        },
        kBound));
    EXPECT_TRUE(hidden.empty()) << hidden.size() << " turns said \"" << hidden.front().utf8_string() << "\"";
    EXPECT_GE(said, 4) << "the burst was not applied over several turns while the undo waited";
    EXPECT_EQ(applied(), uint32_t(kWalls - 1)) << "every wall but the one the undo took out";
    EXPECT_FALSE(Keeps(d, 1349));
    EXPECT_FALSE(PromptDrawn(d).Contains(waits));
    EXPECT_TRUE(Connected());
    Disconnect(d);
}

// Whose a prompt is is told at the prompt seam by the text under evaluation: a peer's text,
// or one of no known source, writes a peer's prompt, which the user's own refusal standing
// on the line keeps off until the user's next action; an imported script file and a script
// link, which the user chose, write the user's own.
TEST_F(ChangeThatWaitsTest, APromptIsAPeersOnlyWhileAPeersTextRuns)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    const struct {
        const char* source;
        int32_t kind;
        bool peers;
    } rows[] = {
        {"a peer", SCRIPT_SOURCE_PEER, true},
        {"no known source", SCRIPT_SOURCE_ONCE, true},
        {"an imported file", SCRIPT_SOURCE_FILE, false},
        {"a script link", SCRIPT_SOURCE_LINK, false},
    };
    const wxString own = MessageText(1351) + " ";
    int walls = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        const auto evaluate = [&] {
            ++walls;
            const std::string text = WallText(std::to_string(walls), "0", std::to_string(walls) + ".5", "0");
            if (row.kind == SCRIPT_SOURCE_PEER) {
                ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
                ScriptEvaluateFrom(peer, text.c_str(), 0);
                ScriptSourceEnd(peer);
            } else if (row.kind == SCRIPT_SOURCE_ONCE) {
                ScriptEvaluateRestricted(text.c_str(), 0);
            } else {
                ScriptEvaluateFrom(ScriptDocumentSource(row.kind), text.c_str(), 0);
            }
        };
        Animation(d, folder_);
        ASSERT_EQ(PromptLine(d), own);
        evaluate();
        if (row.peers) {
            EXPECT_EQ(PromptLine(d), own);
        } else {
            EXPECT_NE(PromptLine(d), own);
        }
        // After the user's next action, what the text writes shows, whoever's it is.
        UsersClick(d);
        evaluate();
        EXPECT_NE(PromptLine(d), own);
        EXPECT_FALSE(PromptLine(d).empty());
    }
    EXPECT_EQ(g_document->currentFloor->walls->count, uint32_t(walls)) << "each text made its wall";
}

// A peer's text that makes a wall and undoes it, over and over, writes a prompt unlike the
// last at each step. The line is drawn once the loop comes round, with the last of them, never
// while the text runs: each drawing went to the display server and back, many times what
// the step is charged. The user's own prompt is still drawn at once.
TEST_F(ChangeThatWaitsTest, APeersPromptsAreDrawnOnceTheLoopComesRoundNotAtEachStep)
{
    OwnSession session;
    ConnectAsAlice(session);
    qoDesk* d = session.d;
    wxStatusBar* bar = d->GetStatusBar();
    int duringText = 0, after = 0;
    wxString drawnAfter;
    const auto counted = [&](wxPaintEvent& event) {
        event.Skip();
        if (ScriptOutsideTextRunning()) {
            ++duringText;
        } else {
            ++after;
            drawnAfter = bar->GetStatusText(1);
        }
    };
    bar->Bind(wxEVT_PAINT, counted);
    // Drawn here at all: otherwise no count below would tell anything.
    bar->Refresh();
    ASSERT_TRUE(RunEventsUntil([&] { return after > 0; }, kBound)) << "the bar is never drawn";
    after = 0;
    ASSERT_TRUE(PeerText(session.relay, session.link, WallsMadeAndUndoneText(100)));
    ASSERT_EQ(g_document->currentFloor->walls->count, 1u) << "the text did not run whole";
    ASSERT_TRUE(RunEventsUntil([&] { return after > 0; }, kBound)) << "the line is not drawn after the text";
    EXPECT_EQ(duringText, 0) << "drawn at the peer's steps";
    EXPECT_EQ(drawnAfter, PromptLine(d));
    EXPECT_FALSE(wxString(drawnAfter).Trim().empty());

    const int before = after;
    Animation(d, folder_);
    EXPECT_EQ(PromptLine(d), MessageText(1351) + " ");
    EXPECT_GT(after, before) << "the user's own prompt waits for the loop";
    bar->Unbind(wxEVT_PAINT, counted);
    Disconnect(d);
}

// A peer's text that adds a user at each step asks at each for the browser's users' branch.
// The branch is listed once the loop comes round, for the users then held, never while the
// text runs: each listing made the branch anew for every user, many times what the step is
// charged. The user's own user is still listed at once.
TEST_F(ChangeThatWaitsTest, APeersUsersAreListedOnceTheLoopComesRoundNotAtEachStep)
{
    OwnSession session;
    ConnectAsAlice(session);
    wxTreeCtrl* tree = session.d->GetBrowserPage()->GetTree();
    const auto listed = [tree] {
        wxTreeItemIdValue cookie;
        wxTreeItemId node = tree->GetFirstChild(tree->GetRootItem(), cookie);
        node = tree->GetNextChild(tree->GetRootItem(), cookie);
        node = tree->GetNextChild(tree->GetRootItem(), cookie);
        std::vector<std::string> names;
        for (wxTreeItemId item = tree->GetFirstChild(node, cookie); item.IsOk(); item = tree->GetNextChild(node, cookie))
            names.push_back(tree->GetItemText(item).utf8_string());
        return names;
    };
    const auto held = [] {
        std::vector<std::string> names;
        for (const BrowserRow& row : BrowserBranchRows(g_document, BROWSER_USER)) names.push_back(row.label);
        return names;
    };
    // "(ربط_مستخدم "x" 0 0 0 0)": the session's users' list starts empty on every copy, and the
    // server names its first user.
    const std::string addUser = "\xD8\xB1\xD8\xA8\xD8\xB7_\xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD9\x85";
    ASSERT_EQ(g_document->users->count, 0u);
    ASSERT_TRUE(PeerText(session.relay, session.link, "(" + addUser + " \"x\" 0 0 0 0)"));
    ASSERT_EQ(g_document->users->count, 1u);
    ASSERT_TRUE(RunEventsUntil([&] { return listed().size() == 1; }, kBound)) << "the first user is not listed";
    // A listing deletes the first user's row once: its deletions count the listings.
    int duringText = 0, after = 0;
    const auto counted = [&](wxTreeEvent& event) {
        event.Skip();
        const auto* item = dynamic_cast<qoBrowserItem*>(tree->GetItemData(event.GetItem()));
        if (!item || item->GetKind() != BROWSER_USER || item->GetId() != 0) return;
        ++(ScriptOutsideTextRunning() ? duringText : after);
    };
    tree->Bind(wxEVT_TREE_DELETE_ITEM, counted);

    // "(state (g n) (if (< n 100) (g (+ n (if (ربط_مستخدم (عدد->جملة n) 0 0 0 0) 1 1))) n)) (g 0)"
    const std::string numberText = "\xD8\xB9\xD8\xAF\xD8\xAF->\xD8\xAC\xD9\x85\xD9\x84\xD8\xA9";
    ASSERT_TRUE(PeerText(session.relay, session.link,
                         "(state (g n) (if (< n 100) (g (+ n (if (" + addUser + " (" + numberText +
                             " n) 0 0 0 0) 1 1))) n)) (g 0)"));
    ASSERT_EQ(g_document->users->count, 101u) << "the text did not run whole";
    ASSERT_TRUE(RunEventsUntil([&] { return listed().size() == 101; }, kBound)) << "the users are not listed after the text";
    EXPECT_EQ(duringText, 0) << "listed at the peer's steps";
    EXPECT_LE(after, 1);
    EXPECT_EQ(listed(), held());

    ReturnedText("(" + addUser + " \"carol\" 1 0 0 0)");
    EXPECT_EQ(listed(), held()) << "the user's own user waits for the loop";
    EXPECT_EQ(listed().back(), "carol");
    tree->Unbind(wxEVT_TREE_DELETE_ITEM, counted);
    Disconnect(session.d);
}

// The user's refusals and errors while a peer's burst of walls (each of which says it is
// done on the prompt line) is applied over many turns: each shows at once and stays on the
// line, whatever the peers' texts say after it, for as long as the burst lasts; while the
// user's undo waits behind the burst, the wait is said beside it. Without a waiting change
// as with one.
TEST_F(ChangeThatWaitsTest, TheUsersOwnMessageStaysThroughABurstWithTheWaitBesideIt)
{
    const struct {
        OwnMessage own;
        bool changeWaits;
    } rows[] = {
        {{"Analysis > Animation", 1351, Animation}, true},
        {{"Analysis > Animation", 1351, Animation}, false},
        {{"File > Export", 26, Export}, true},
        {{"a creation tool", 1343, Lamp}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.own.command << (row.changeWaits ? ", a change waiting" : ""));
        OwnSession session;
        qoDesk* d = session.d;
        CollabLink* link = session.link;
        constexpr int kWalls = 40 * COLLAB_TEXTS_PER_TURN;
        const Burst burst = SendWallBurst(session, kWalls);
        const auto& applied = burst.applied;
        ASSERT_TRUE(RunEventsUntil([&] { return applied() > 0; }, kBound));
        if (row.changeWaits) {
            RunToolOnce(TOOL_UNDO);
            ASSERT_EQ(d->SentTextsAwaited(), 1u);
            s_now += 1500;
            ASSERT_TRUE(RunEventsUntil([&] { return Keeps(d, 1349) || d->SentTextsAwaited() == 0; }, kBound));
            ASSERT_GT(d->SentTextsAwaited(), 0u) << "the burst was over before the wait was said";
        }
        ASSERT_LT(applied(), uint32_t(kWalls / 2)) << "the burst was mostly over before the user's command";
        const uint32_t before = applied();
        row.own.act(d, folder_);
        const wxString own = MessageText(row.own.message) + " ";
        EXPECT_EQ(PromptLine(d), own) << "not shown at once";

        int turns = 0;
        std::vector<wxString> lost, waitHidden;
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                if (applied() > before && (link->Waiting() > 0 || link->InFrame())) {
                    ++turns;
                    if (PromptLine(d) != own) lost.push_back(PromptLine(d));
                    const wxString drawn = PromptDrawn(d);
                    if (d->SentTextsAwaited() > 0 && !(drawn.StartsWith(own) && drawn.EndsWith(MessageText(1349))))
                        waitHidden.push_back(drawn);
                }
                return link->BytesRead() > burst.read && link->Waiting() == 0 && !link->InFrame() &&
                       applied() >= uint32_t(kWalls - 1);
            },
            kBound));
        EXPECT_GE(turns, 3) << "the burst was not applied over several turns after the user's command";
        EXPECT_TRUE(lost.empty()) << lost.size() << " turns said \"" << lost.front().utf8_string() << "\"";
        EXPECT_TRUE(waitHidden.empty()) << waitHidden.size() << " turns drew \"" << waitHidden.front().utf8_string()
                                        << "\"";
        EXPECT_TRUE(Connected());
        Disconnect(d);
    }
}

// A change of the user's that the server never sends back (it drops the user's first text):
// while it has waited a second the prompt line says that it waits, beside the user's refusal;
// once the link's clock passes the server's bound with nothing of the server's left to apply,
// it says that the change waits for the server instead, and the line goes on taking what is
// written: the user's next message, and after the user's next click a peer's text's. A later
// change of the user's that comes back puts the notice away.
TEST_F(ChangeThatWaitsTest, AChangeTheServerNeverReturnsIsSaidToWaitForTheServer)
{
    OwnSession session(RELAY_DROP_FIRST);
    ConnectAsAlice(session);
    CollabRelay& relay = session.relay;
    qoDesk* d = session.d;
    CollabLink* link = session.link;
    ASSERT_TRUE(PeerText(relay, link, LampText(7)));
    RunToolOnce(TOOL_UNDO);
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients()[0].frames.size() == 1; }, kBound));
    ASSERT_EQ(d->SentTextsAwaited(), 1u);
    s_now += 1500;
    ASSERT_TRUE(RunEventsUntil([&] { return Keeps(d, 1349); }, kBound)) << PromptDrawn(d);

    Animation(d, folder_);
    const wxString refusal = MessageText(1351) + " ";
    EXPECT_EQ(PromptLine(d), refusal);
    EXPECT_TRUE(PromptDrawn(d).StartsWith(refusal)) << PromptDrawn(d);
    EXPECT_TRUE(PromptDrawn(d).EndsWith(MessageText(1349))) << PromptDrawn(d);

    s_now += kServerWaitMs;
    ASSERT_TRUE(RunEventsUntil([&] { return Keeps(d, kWaitsForServer); }, kBound)) << PromptDrawn(d);
    EXPECT_FALSE(MessageText(kWaitsForServer).empty());
    EXPECT_FALSE(Keeps(d, 1349));
    EXPECT_EQ(PromptLine(d), refusal);
    EXPECT_TRUE(PromptDrawn(d).StartsWith(refusal)) << PromptDrawn(d);
    EXPECT_TRUE(PromptDrawn(d).EndsWith(MessageText(kWaitsForServer))) << PromptDrawn(d);

    // The line takes what is written: the user's own next message at once ...
    Export(d, folder_);
    EXPECT_EQ(PromptLine(d), MessageText(26) + " ");
    // ... and, once the user has clicked, a peer's text's.
    UsersClick(d);
    ASSERT_TRUE(PeerText(relay, link, WallText("0", "3", "4", "3")));
    EXPECT_NE(PromptLine(d), MessageText(26) + " ");
    EXPECT_FALSE(PromptLine(d).empty());
    EXPECT_TRUE(PromptDrawn(d).EndsWith(MessageText(kWaitsForServer))) << PromptDrawn(d);

    // A later change of the user's comes back: the dropped one is given up, and the notice goes.
    const uint32_t lamps = Lamps();
    SelectAlone(static_cast<ElementHeader*>(g_document->lamps->tail->item));
    RunToolOnce(TOOL_DELETION);
    ASSERT_TRUE(RunEventsUntil([&] { return d->SentTextsAwaited() == 0; }, kBound));
    EXPECT_EQ(Lamps(), lamps - 1);
    EXPECT_TRUE(RunEventsUntil([&] { return !Keeps(d, kWaitsForServer); }, kBound));
    EXPECT_FALSE(PromptDrawn(d).Contains(MessageText(kWaitsForServer)));
    Disconnect(d);
}

// The line after a peer's text that wrote a prompt at each of its steps says the last of them,
// in English and Arabic; looked at, not compared.
TEST_F(ScreenshotCollabWait, APeersLastPromptIsOnTheLineAfterItsTextInEnglishAndArabic)
{
    InEachLanguage([&](CollabRelay& relay, qoDesk* d, int language) {
        ASSERT_TRUE(PeerText(relay, d->GetCollabLink(), WallsMadeAndUndoneText(20)));
        ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(wxString(PromptLine(d)).Trim().empty());
        EXPECT_FALSE(SaveScreenshot(d, std::string("collab_peer_last_prompt_") + (language == 1 ? "arabic" : "english")).empty());
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    });
}

// The user's refusal with the change that waits beside it, then with the change that waits
// for the server, in English and Arabic; looked at, not compared.
TEST_F(ScreenshotCollabWait, TheUsersRefusalBesideAChangeThatWaitsInEnglishAndArabic)
{
    for (int language : {2, 1}) {
        g_language = language;
        CollabRelay relay(RELAY_DROP_FIRST);
        TestDesk desk;
        qoDesk* d = desk.desk;
        ConnectForPicture(d, relay, language);
        CollabLink* link = d->GetCollabLink();
        ASSERT_TRUE(PeerText(relay, link, LampText(7)));
        RunToolOnce(TOOL_UNDO);
        s_now += 1500;
        ASSERT_TRUE(RunEventsUntil([&] { return Keeps(d, 1349); }, kBound));
        Choose(d, CMD_ANIMATION);
        EXPECT_EQ(PromptLine(d), MessageText(1351) + " ");
        const wxString name = language == 1 ? "arabic" : "english";
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, "collab_refusal_change_waits_" + name).empty());
        s_now += kServerWaitMs;
        ASSERT_TRUE(RunEventsUntil([&] { return Keeps(d, kWaitsForServer); }, kBound));
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, "collab_refusal_waits_for_server_" + name).empty());
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}
