// The collaboration client against the test relay on 127.0.0.1: the main window's
// Connection and Disconnection, the frames it writes, the texts it applies, every way a
// server can break the stream, and two clients that must end with the same document.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>

#include "app/forwarders.h"
#include "app/view_refresh.h"
#include "inspector/inspector_form.h"
#include "inspector/qoParameterPage.h"
#include "collab_client_fixture.h"
#include "desk_commands_support.h"
#include "mainwindow/collab_commands.h"
#include "mainwindow/collab_link.h"
#include "mainwindow/display_commands.h"
#include "geometry/path.h"
#include "model/element.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/collab_frames.h"
#include "model/lamp.h"
#include "geometry/region.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/wall.h"
#include "model/settings.h"
#include "model/selection.h"
#include "model/elevation.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/support/collab_relay.h"
#include "tests/support/outside_runaway.h"
#include "tests/support/progress_seen.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"
#include "tests/support/work_clock.h"
#include "tools/interface_seams.h"
#include "tools/posted_steps.h"
#include "tools/tool_dispatcher.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// "(إلغاء)" and "(إعادة)" in UTF-8.
const char kUndo[] = "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)";
const wchar_t kUndoWide[] = L"(\u0625\u0644\u063A\u0627\u0621)";

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Whether each save question offered Cancel; the answers stay the scripted prompts'.
struct OfferRecorder {
    std::vector<bool> withCancel;
    static OfferRecorder*& Current()
    {
        static OfferRecorder* current = nullptr;
        return current;
    }
    OfferRecorder() : inner_(g_deskPrompts.ask)
    {
        Current() = this;
        g_deskPrompts.ask = [](const wxString& text, const wxString& caption, bool cancel, SaveAnswer byDefault) {
            Current()->withCancel.push_back(cancel);
            return Current()->inner_(text, caption, cancel, byDefault);
        };
    }
    ~OfferRecorder()
    {
        g_deskPrompts.ask = inner_;
        Current() = nullptr;
    }

private:
    SaveAnswer (*inner_)(const wxString&, const wxString&, bool, SaveAnswer);
};

}  // namespace

TEST(CollabCommands, TheConnectionSwitchesTheDocumentCommands)
{
    for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_SAVE), int(CMD_CONNECT), int(CMD_IMPORT), int(CMD_MERGE)}) {
        EXPECT_TRUE(CollabCommandAllowed(id, 0)) << id;
        EXPECT_FALSE(CollabCommandAllowed(id, 1)) << id;
    }
    EXPECT_FALSE(CollabCommandAllowed(CMD_DISCONNECT, 0));
    EXPECT_TRUE(CollabCommandAllowed(CMD_DISCONNECT, 1));
    EXPECT_TRUE(CollabCommandAllowed(wxID_SAVEAS, 1));
    EXPECT_EQ(CollabEndMessage(LINK_END_UNREACHED, false), 29);
    EXPECT_EQ(CollabEndMessage(LINK_END_WRITE_FAILED, false), 31);
    EXPECT_EQ(CollabEndMessage(LINK_END_LOST, true), 30);

    // With whom the document is shared: the server as host:port, whatever the setting
    // left out, and the name; each isolated from the sentence around it.
    const std::string fsi = "\xE2\x81\xA8", pdi = "\xE2\x81\xA9";
    const struct {
        const char* host;
        const char* name;
        std::string expected;
    } shared[] = {
        {"127.0.0.1:4321", "alice", fsi + "127.0.0.1:4321" + pdi + " as " + fsi + "alice" + pdi},
        {"server.example", "bob", fsi + "server.example:3000" + pdi + " as " + fsi + "bob" + pdi},
        {"host", "\xD8\xB3\xD9\x84\xD9\x85\xD9\x89", fsi + "host:3000" + pdi + " as " + fsi + "\xD8\xB3\xD9\x84\xD9\x85\xD9\x89" + pdi},
        {"", "alice", ""},
        {"127.0.0.1:0", "alice", ""},
        {nullptr, "alice", ""},
    };
    for (const auto& c : shared)
        EXPECT_EQ(CollabSharedWith(c.host, c.name, "as"), c.expected) << (c.host ? c.host : "(null)");

    CollabWaits waits;
    waits.since = 500;
    EXPECT_FALSE(CollabWaitExpired(waits, 500 + COLLAB_WAIT_LIMIT_MS));  // nothing awaited
    waits.inFrame = true;
    EXPECT_FALSE(CollabWaitExpired(waits, 500 + COLLAB_WAIT_LIMIT_MS - 1));
    EXPECT_TRUE(CollabWaitExpired(waits, 500 + COLLAB_WAIT_LIMIT_MS));
}

TEST_F(CollabClientTest, ConnectedCommandsGoToTheServerAndApplyWhenTheyComeBack)
{
    CollabRelay relay;
    ASSERT_TRUE(relay.Listening());
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    ExpectState(d, false);
    d->WriteStatusField(1, MessageText(1));
    Connect(d, relay);
    ExpectState(d, true);
    // The prompt line says that the document is shared now, on which server and as whom.
    EXPECT_EQ(PromptLine(d), SharedLine(relay, "alice"));
    EXPECT_NE(PromptLine(d).Find(wxString::Format("127.0.0.1:%u", unsigned(relay.Port()))), wxNOT_FOUND);
    wxSocketClient* socket = d->GetSocket();
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients().size() == 1 && relay.Clients()[0].announced; }, kBound));
    EXPECT_EQ(relay.Clients()[0].received, Bytes({0xBE, 0x06, 0, 0, 0, 'a', 'l', 'i', 'c', 'e', 0}));

    const uint32_t lamps = Lamps();
    // A creation from the server, in pieces and behind stray bytes.
    const std::string lamp = CollabCommandFrame("(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)");
    relay.SendToAll("\xBE\x01" + lamp.substr(0, 7));
    relay.SendToAll(lamp.substr(7));
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));
    Transaction* creation = JournalFindLastApplied();
    ASSERT_NE(creation, nullptr);

    // Undo is sent, byte for byte, and changes nothing until the server sends it back.
    RunToolOnce(TOOL_UNDO);
    EXPECT_EQ(creation->applied, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Echoed().size() == 1; }, kBound));
    const std::string undoFrame = Bytes({0xBF, 0x0D, 0x00, 0x00, 0x00, 0x28, 0xD8, 0xA5, 0xD9, 0x84, 0xD8, 0xBA, 0xD8,
                                         0xA7, 0xD8, 0xA1, 0x29, 0x00});
    const std::string received = relay.Clients()[0].received;
    EXPECT_EQ(received.substr(received.size() - undoFrame.size()), undoFrame);
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps; }, kBound));
    EXPECT_EQ(creation->applied, 0);

    // The user list the server keeps shows under Collaboration in the browser: the same list
    // on every copy, the user's own name among them where the server puts it.
    relay.SendToAll(CollabCommandFrame(
        "(\xD8\xB1\xD8\xA8\xD8\xB7_\xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD9\x85 \"alice\" 0 0 0 0) "
        "(\xD8\xB1\xD8\xA8\xD8\xB7_\xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD9\x85 \"bob\" 1 0 0 0)"));
    wxTreeCtrl* tree = d->GetBrowserPage()->GetTree();
    auto users = [&] {
        wxTreeItemIdValue cookie;
        wxTreeItemId node = tree->GetFirstChild(tree->GetRootItem(), cookie);
        node = tree->GetNextChild(tree->GetRootItem(), cookie);
        node = tree->GetNextChild(tree->GetRootItem(), cookie);
        std::vector<std::pair<std::string, int>> rows;
        for (wxTreeItemId item = tree->GetFirstChild(node, cookie); item.IsOk(); item = tree->GetNextChild(node, cookie))
            rows.emplace_back(tree->GetItemText(item).utf8_string(), tree->GetItemImage(item));
        return rows;
    };
    ASSERT_TRUE(RunEventsUntil([&] { return users().size() == 2; }, kBound));
    EXPECT_EQ(users(), (std::vector<std::pair<std::string, int>>{{"alice", BROWSER_ICON_USER},
                                                                 {"bob", BROWSER_ICON_USER_ACTIVE}}));

    // A peer's text is evaluated restricted: the server setting stays.
    const std::string host = g_pluginHost;
    relay.SendToAll(CollabCommandFrame("(\xD8\xAE\xD8\xA7\xD8\xAF\xD9\x88\xD9\x85 \"evil.example\") (إنارة 0 1 2 3)"));
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));
    EXPECT_EQ(std::string(g_pluginHost), host);

    // An interface rebuilt in another language keeps the connected state.
    Choose(d, CMD_FRENCH);
    ExpectState(d, true);
    EXPECT_EQ(PromptLine(d), SharedLine(relay, "alice"));
    EXPECT_TRUE(PromptLine(d).StartsWith(wxString::FromUTF8("Document partag\xC3\xA9"))) << "said in French";

    // While connected New is refused from its toolbar tool and key too.
    Click(d, wxID_NEW);
    EXPECT_EQ(Lamps(), lamps + 1);
    EXPECT_TRUE(Connected());

    // Disconnection offers to save the server's work, then starts a new document.
    ScriptedPrompts prompts;
    ASSERT_TRUE(JournalIsModified());
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
    ExpectState(d, false);
    EXPECT_EQ(Lamps(), lamps);
    EXPECT_TRUE(RunEventsUntil([&] { return relay.Clients()[0].closed; }, kBound));

    // The same socket serves the next connection.
    SetUserName("alice");
    Connect(d, relay);
    EXPECT_EQ(d->GetSocket(), socket);
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients().size() == 2 && relay.Clients()[1].announced; }, kBound));
    EXPECT_EQ(relay.Clients()[1].announcement, "alice");
}

TEST_F(CollabClientTest, ConnectingWithLocalWorkRunsTheNewCommandAndKeepsTheUserName)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    const uint32_t lamps = Lamps();
    EvaluateScript("(إنارة 0 1 2 3)", 0);
    ASSERT_EQ(Lamps(), lamps + 1);
    // The floor of the document the connection replaces, told apart by its level: a new
    // document's floor may well take the old one's freed memory.
    constexpr double kOldLevel = 7.25;
    g_document->currentFloor->level = kOldLevel;
    ASSERT_GT(g_document->journal->count, 0u);

    // The offer to save has a way back: Cancel, or a save that does not happen (its file
    // dialog cancelled), leaves the document as it was and the window disconnected,
    // saying so rather than that the server could not be reached.
    const struct {
        const char* what;
        SaveAnswer answer;
        bool fileDialog;
    } ways[] = {{"cancelled", ANSWER_CANCEL, false}, {"save not done", ANSWER_YES, true}};
    size_t clients = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ScriptedPrompts prompts;
        OfferRecorder offers;
        prompts.answers = {way.answer};
        if (way.fileDialog) prompts.files = {wxString()};
        UseRelay(relay);
        Choose(d, CMD_CONNECT);
        ++clients;
        ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients().size() == clients && relay.Clients().back().closed; },
                                   kBound));
        EXPECT_TRUE(prompts.answers.empty());
        EXPECT_EQ(offers.withCancel, std::vector<bool>{true});
        EXPECT_TRUE(Responsive(d));
        EXPECT_EQ(Lamps(), lamps + 1);
        EXPECT_EQ(JournalIsModified(), 1);
        EXPECT_FALSE(relay.Clients().back().announced);
        ExpectState(d, false);
        EXPECT_EQ(PromptLine(d), MessageText(1344) + " ");
    }
    {
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Connect(d, relay);
        ExpectState(d, true);
    }
    ++clients;
    EXPECT_EQ(Lamps(), lamps);
    EXPECT_EQ(g_document->journal->count, 0u);
    EXPECT_STREQ(g_document->currentUser->name, "alice");
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients().size() == clients && relay.Clients().back().announced; },
                               kBound));
    EXPECT_EQ(relay.Clients().back().announcement, "alice");
    // The browser follows the new document: its floor item names the new floor.
    wxTreeCtrl* tree = d->GetBrowserPage()->GetTree();
    std::vector<BrowserRow> rows = BrowserBranchRows(g_document, BROWSER_FLOOR);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(g_document->currentFloor->level, kOldLevel);
    wxTreeItemIdValue cookie;
    wxTreeItemId geometral = tree->GetFirstChild(tree->GetRootItem(), cookie);
    wxTreeItemId floors = tree->GetFirstChild(geometral, cookie);
    wxTreeItemId item = tree->GetFirstChild(floors, cookie);
    ASSERT_TRUE(item.IsOk());
    auto* data = dynamic_cast<qoBrowserItem*>(tree->GetItemData(item));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetId(), rows[0].id);
}

TEST_F(CollabClientTest, AConnectionThatCannotBeMadeLeavesTheDisconnectedState)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    uint16_t closedPort = 0;
    {
        CollabRelay gone;
        closedPort = gone.Port();
    }
    const struct {
        const char* what;
        const char* name;
        std::string host;
    } cases[] = {
        {"no user name", "", "127.0.0.1"},
        {"no port", "alice", "127.0.0.1:"},
        {"nobody listening", "alice", "127.0.0.1:" + std::to_string(closedPort)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUserName(c.name);
        std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", c.host.c_str());
        d->WriteStatusField(1, "");
        Choose(d, CMD_CONNECT);
        ASSERT_TRUE(RunEventsUntil([&] { return d->GetCollabLink()->State() == LINK_CLOSED && !PromptLine(d).empty(); },
                                   kBound));
        EXPECT_EQ(PromptLine(d), MessageText(29) + " ");
        ExpectState(d, false);
    }
}

TEST_F(CollabClientTest, EveryBrokenStreamEndsInACleanDisconnectionWithAMessage)
{
    const struct {
        RelayFault fault;
        const char* what;
        bool waits;  // the client is left waiting until the clock runs out
    } cases[] = {
        {RELAY_TRUNCATED, "truncated frame", true},  {RELAY_NO_NUL, "payload without NUL", false},
        {RELAY_HUGE_LENGTH, "huge length", false},   {RELAY_CLOSE_MID_FRAME, "closed mid-frame", false},
        {RELAY_STALL, "stalling", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollabRelay relay(c.fault);
        TestDesk desk;
        qoDesk* d = desk.desk;
        CollabLink* link = d->GetCollabLink();
        SetUserName("alice");
        {
            // The earlier case's session, kept unsaved when it broke, is offered for saving.
            ScriptedPrompts prompts;
            if (JournalIsModified()) prompts.answers = {ANSWER_NO};
            Connect(d, relay);
        }
        d->WriteStatusField(1, "");
        if (c.fault == RELAY_STALL) {
            // The server takes nothing: a frame larger than the sockets can hold waits.
            link->Send(CollabCommandFrame(std::string(48u << 20, 'a').c_str()));
        } else {
            SendRemoteCommand(kUndoWide);
        }
        if (c.waits) {
            ASSERT_TRUE(RunEventsUntil([&] { return link->InFrame() || c.fault == RELAY_STALL; }, kBound));
            // However long the wait, the window goes on handling its events.
            EXPECT_TRUE(Responsive(d));
            EXPECT_TRUE(Connected());
            s_now += COLLAB_WAIT_LIMIT_MS;
        }
        ASSERT_TRUE(RunEventsUntil([&] { return !Connected(); }, kBound));
        EXPECT_TRUE(Responsive(d));
        ExpectState(d, false);
        EXPECT_EQ(PromptLine(d), MessageText(30) + " ");
        EXPECT_EQ(link->State(), LINK_CLOSED);
    }
}

// The session's end is the system's word: said beside the user's own refusal, never over it.
TEST_F(CollabClientTest, TheSessionsEndStandsBesideTheUsersOwnMessage)
{
    auto relay = std::make_unique<CollabRelay>();
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, *relay);
    Choose(d, CMD_ANIMATION);
    const wxString refused = MessageText(1351) + " ";
    ASSERT_EQ(PromptLine(d), refused);
    relay.reset();
    ASSERT_TRUE(RunEventsUntil([] { return !Connected(); }, kBound));
    EXPECT_EQ(PromptLine(d), refused) << "the session's end replaced the user's refusal";
    EXPECT_EQ(PromptDrawn(d), MessageText(1351) + wxString(L" \u2014 ") + MessageText(30));
}

TEST_F(CollabClientTest, ARefusedWriteIsReportedAndEndsTheConnection)
{
    CollabRelay relay(RELAY_CLOSE_MID_FRAME);
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, relay);
    static int alerts = 0;
    alerts = 0;
    auto savedAlert = g_ports.showAlert;
    g_ports.showAlert = [](const wxString& text, const wxString&) {
        EXPECT_EQ(text, "Unable to write signature.");
        ++alerts;
    };
    // The relay closes the connection; the window has not heard of it yet when the next
    // commands go out, and the socket refuses one of them before long.
    SendRemoteCommand(kUndoWide);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    while (!relay.Clients()[0].closed && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_TRUE(relay.Clients()[0].closed);
    while (alerts == 0 && d->GetCollabLink()->IsOpen() && std::chrono::steady_clock::now() < end)
        SendRemoteCommand(kUndoWide);
    g_ports.showAlert = savedAlert;
    EXPECT_EQ(alerts, 1);
    EXPECT_FALSE(d->GetCollabLink()->IsOpen());
    ASSERT_TRUE(RunEventsUntil([&] { return !Connected(); }, kBound));
    ExpectState(d, false);
    EXPECT_EQ(PromptLine(d), MessageText(30) + " ");
    // Disconnected, the undo tool works locally again and sends nothing.
    RunToolOnce(TOOL_UNDO);
    EXPECT_EQ(relay.Clients().size(), 1u);
}

TEST_F(CollabClientTest, AServerThatClosesAtOnceOrSendsStrayBytes)
{
    {
        CollabRelay relay(RELAY_CLOSE_AT_ONCE);
        TestDesk desk;
        qoDesk* d = desk.desk;
        SetUserName("alice");
        UseRelay(relay);
        d->WriteStatusField(1, "");
        Choose(d, CMD_CONNECT);
        // Lost before or after the connection was reported, or the announcement refused:
        // each ends disconnected with its message.
        ASSERT_TRUE(RunEventsUntil(
            [&] { return d->GetCollabLink()->State() == LINK_CLOSED && !Connected() && !PromptLine(d).empty(); },
            kBound));
        const wxString line = PromptLine(d);
        EXPECT_TRUE(line == MessageText(29) + " " || line == MessageText(30) + " " || line == MessageText(31) + " ")
            << line.utf8_string();
        ExpectState(d, false);
    }
    {
        CollabRelay relay(RELAY_STRAY_BYTE);
        TestDesk desk;
        qoDesk* d = desk.desk;
        SetUserName("alice");
        Connect(d, relay);
        const uint32_t lamps = Lamps();
        relay.SendToAll(CollabCommandFrame("(إنارة 0 1 2 3)"));
        ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));
        RunToolOnce(TOOL_UNDO);
        ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps; }, kBound));
        EXPECT_TRUE(Connected());
        Choose(d, CMD_DISCONNECT);
        ExpectState(d, false);
    }
}

namespace {

// Runs the window's events, pass after pass with no pause between them, until `done` holds;
// bounded by what only a hang reaches: a time in which `progress` did not move.
bool RunPassesUntil(const std::function<bool()>& done, const std::function<uint64_t()>& progress = [] { return 0; })
{
    return RunEventsWhileProgressing(done, progress, kBound, false);
}

// The lamps' x from the `from`th lamp on, in the document's order.
std::vector<double> LampXsFrom(uint32_t from)
{
    std::vector<double> xs;
    for (LampRecord* lamp : ListItems<LampRecord>(g_document->lamps)) xs.push_back(lamp->position.x);
    xs.erase(xs.begin(), xs.begin() + std::min<size_t>(from, xs.size()));
    return xs;
}

}  // namespace

// A server that sends without pause is read at the window's pace: the link takes no more
// than a few turns' texts ahead, the rest stays with the server, every text is applied in
// order, the window answers between turns, and the session goes on.
TEST_F(CollabClientTest, AFloodingServerIsReadAtTheWindowsPaceAndTheSessionGoesOn)
{
    CollabRelay relay(RELAY_FLOOD, [](uint64_t k) { return LampText(static_cast<int>(k)); });
    TestDesk desk;
    qoDesk* d = desk.desk;
    CollabLink* link = d->GetCollabLink();
    SetUserName("alice");
    // Counted before the connection: the relay floods as soon as it hears the announcement,
    // and lamps may be in by the time the connection is seen made.
    const uint32_t lamps = Lamps();
    Connect(d, relay);
    size_t mostWaiting = 0, mostUndecoded = 0;
    uint64_t mostWaitingBytes = 0, readAhead = 0;
    const auto watch = [&] {
        mostWaiting = std::max(mostWaiting, link->Waiting());
        mostWaitingBytes = std::max(mostWaitingBytes, link->WaitingBytes());
        mostUndecoded = std::max(mostUndecoded, link->Undecoded());
        // What was read beyond the texts applied.
        uint64_t applied = 0;
        for (uint32_t k = 0; k < Lamps() - lamps; ++k) applied += CollabCommandFrame(LampText(int(k)).c_str()).size();
        if (link->BytesRead() > applied) readAhead = std::max(readAhead, link->BytesRead() - applied);
    };
    // Several times over what may wait, each time with an event posted that must run
    // within a couple of turns.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const uint32_t before = Lamps();
        bool handled = false;
        uint32_t atMarker = 0;
        d->CallAfter([&] {
            handled = true;
            atMarker = Lamps();
        });
        ASSERT_TRUE(RunPassesUntil(
            [&] {
                watch();
                return handled && Lamps() >= before + COLLAB_WAITING_TEXTS_LIMIT;
            },
            [&] { return link->BytesRead() + Lamps(); }))
            << Lamps() - lamps << " lamps";
        EXPECT_LE(atMarker, before + 2 * COLLAB_TEXTS_PER_TURN);
        EXPECT_TRUE(Connected());
        EXPECT_TRUE(link->IsOpen());
    }
    EXPECT_LE(mostWaiting, size_t(COLLAB_WAITING_TEXTS_LIMIT));
    EXPECT_LE(mostWaitingBytes, COLLAB_WAITING_BYTES_LIMIT);
    EXPECT_LE(mostUndecoded, size_t(COLLAB_READ_PER_TURN));
    // A few turns' texts and one piece at most were ever read ahead of what was applied.
    EXPECT_LE(readAhead, uint64_t(COLLAB_WAITING_TEXTS_LIMIT) * CollabCommandFrame(LampText(99999).c_str()).size() +
                             COLLAB_READ_PER_TURN);
    const std::vector<double> xs = LampXsFrom(lamps);
    for (size_t k = 0; k < xs.size(); ++k) ASSERT_EQ(xs[k], double(k)) << "lamp " << k << " out of order";
    ScriptedPrompts prompts;
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
    ExpectState(d, false);
}

// A burst the server sends at once, more than ever waits in the link, is applied whole and
// in order, the window answering between turns, and the user's undo, sent while the burst
// comes in, is applied in its place behind it: sums with twenty lamps among them, and a
// peer's paste of one-wall texts.
TEST_F(CollabClientTest, ABurstIsAppliedWholeInOrderWithTheUsersUndoInItsPlace)
{
    // The full counts (40,000 texts, a paste of 20,000 walls) are the benchmark's; the walls
    // here are still more than may wait in the link.
    constexpr int kSums = 20000, kWalls = 600;
    const struct {
        const char* what;
        int texts;
        std::string (*text)(int);
    } rows[] = {
        {"sums and lamps", kSums,
         [](int i) { return i % (kSums / 20) == kSums / 20 - 1 ? LampText(i / (kSums / 20)) : std::string("(+ 1 2)"); }},
        {"walls", kWalls,
         [](int i) { return WallText(std::to_string(i % 200), std::to_string(2 * (i / 200)), std::to_string(i % 200) + ".5",
                                     std::to_string(2 * (i / 200))); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OwnSession session;
        ConnectAsAlice(session);
        CollabLink* link = session.link;
        const uint32_t lamps = Lamps();
        FloorRecord* floor = g_document->currentFloor;
        const uint32_t walls = floor->walls->count;
        std::string burst;
        for (int i = 0; i < row.texts; ++i) burst += CollabCommandFrame(row.text(i).c_str());
        const uint64_t read = link->BytesRead();
        session.relay.SendToAll(burst);
        // The user's undo once the burst has begun to arrive: the server has it behind.
        ASSERT_TRUE(RunPassesUntil([&] { return link->BytesRead() > read; }));
        RunToolOnce(TOOL_UNDO);
        // How far the burst has come: the lamps or walls it made.
        const auto progress = [&] { return Lamps() - lamps + floor->walls->count - walls; };
        bool handled = false;
        uint32_t atMarker = 0;
        session.d->CallAfter([&] {
            handled = true;
            atMarker = progress();
        });
        ASSERT_TRUE(RunPassesUntil(
            [&] {
                return session.relay.Echoed().size() == 1 && Connected() && link->IsOpen() &&
                       link->BytesRead() >= read + burst.size() + CollabCommandFrame(kUndo).size() && link->Waiting() == 0 &&
                       !link->InFrame();
            },
            [&] { return link->BytesRead() + progress(); }))
            << link->BytesRead() - read << " bytes of " << burst.size() << ", connected " << Connected();
        EXPECT_TRUE(handled);
        EXPECT_LT(atMarker, progress() / 2) << "the window waited for the burst";
        EXPECT_TRUE(Responsive(session.d));
        EXPECT_TRUE(Connected());
        if (row.texts == kSums) {
            // Twenty lamps in order, the last taken out by the undo.
            std::vector<double> expected;
            for (int i = 0; i < 19; ++i) expected.push_back(i);
            EXPECT_EQ(LampXsFrom(lamps), expected);
        } else {
            ASSERT_EQ(floor->walls->count, walls + kWalls - 1) << "every wall but the one the undo took out";
            uint32_t k = 0;
            for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
                if (k >= walls) {
                    const int i = int(k - walls);
                    ASSERT_EQ(wall->start.x, double(i % 200)) << "wall " << i;
                    ASSERT_EQ(wall->start.y, double(2 * (i / 200))) << "wall " << i;
                }
                ++k;
            }
        }
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(session.d, CMD_DISCONNECT);
    }
}

TEST_F(CollabClientTest, TextsThatArriveTogetherAreAppliedAFewPerTurnInOrder)
{
    CollabRelay relay;
    TestDesk desk;
    CollabLink link;
    std::vector<std::string> applied;
    link.SetListener({[] {}, [&](const std::string& text) { applied.push_back(text); },
                      [](CollabLinkEnd why) { ADD_FAILURE() << "link ended " << why; }});
    ASSERT_TRUE(link.Open(relay.HostSetting()));
    ASSERT_TRUE(RunEventsUntil([&] { return link.IsOpen(); }, kBound));
    link.Hold(true);
    constexpr size_t kTexts = 3000;
    std::string burst;
    for (size_t i = 0; i < kTexts; ++i) burst += CollabCommandFrame(std::to_string(i).c_str());
    relay.SendToAll(burst);
    // The link reads no further than what may wait; the rest stays with the socket.
    ASSERT_TRUE(RunEventsUntil([&] { return link.Waiting() == COLLAB_WAITING_TEXTS_LIMIT; }, kBound));
    EXPECT_TRUE(Responsive(desk.desk));
    EXPECT_EQ(link.Waiting(), size_t(COLLAB_WAITING_TEXTS_LIMIT));
    EXPECT_TRUE(applied.empty());
    link.Hold(false);
    EXPECT_EQ(applied.size(), size_t(COLLAB_TEXTS_PER_TURN));
    // An event posted now runs after the next turn, long before the burst is through.
    size_t atMarker = 0;
    bool marked = false;
    link.CallAfter([&] {
        atMarker = applied.size();
        marked = true;
    });
    ASSERT_TRUE(RunEventsUntil([&] { return applied.size() == kTexts; }, kBound));
    EXPECT_TRUE(marked);
    EXPECT_LE(atMarker, size_t(2 * COLLAB_TEXTS_PER_TURN));
    for (size_t i = 0; i < kTexts; ++i) ASSERT_EQ(applied[i], std::to_string(i));
    link.Close();
}

namespace {

// The link's clock as a peer's slow texts move it: 150 ms for each lamp in the document.
int64_t SlowTextsClock() { return s_now + 150 * int64_t(g_document ? g_document->lamps->count : 0); }

// One pass of the event loop: what waits in the toolkit, then the posted events and one
// idle time.
void RunOnePass()
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    loop.Yield(true);
}

}  // namespace

// A peer's text may run for seconds: once the texts of a turn have taken 100 ms the rest
// wait for the next turn, and the window answers between them, Disconnection included.
TEST_F(CollabClientTest, APeersSlowTextsLeaveTheWindowAnsweringBetweenThem)
{
    constexpr uint32_t kTexts = 5;
    const struct {
        const char* what;
        int64_t (*clock)();
        uint32_t firstTurn;  // texts the turn that takes them up applies
        bool disconnect;     // the user disconnects after that turn
    } cases[] = {
        {"slow texts", SlowTextsClock, 1, false},
        {"slow texts, then Disconnection", SlowTextsClock, 1, true},
        {"quick texts", FakeClock, kTexts, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnSession session;
        ConnectAsAlice(session);
        CollabRelay& relay = session.relay;
        qoDesk* d = session.d;
        CollabLink* link = session.link;
        g_ports.collabClock = c.clock;
        const uint32_t lamps = Lamps();
        // All of them wait in the link, as they do behind a text that ran long.
        link->Hold(true);
        std::string burst;
        for (uint32_t i = 0; i < kTexts; ++i) burst += CollabCommandFrame(LampText(static_cast<int>(i)).c_str());
        relay.SendToAll(burst);
        ASSERT_TRUE(RunEventsUntil([&] { return link->Waiting() == kTexts; }, kBound));
        link->Hold(false);
        EXPECT_EQ(Lamps(), lamps + c.firstTurn);
        if (c.firstTurn < kTexts) {
            // Painting and input go first; then the next text alone.
            RunOnePass();
            EXPECT_EQ(Lamps(), lamps + 2 * c.firstTurn);
        }

        if (c.disconnect) {
            {
                ScriptedPrompts prompts;
                prompts.answers = {ANSWER_NO};
                Choose(d, CMD_DISCONNECT);
            }
            ExpectState(d, false);
            EXPECT_EQ(link->Waiting(), 0u);
            // Connected again, nothing of the former connection's texts arrives.
            g_ports.collabClock = FakeClock;
            Connect(d, relay);
            const uint32_t fresh = Lamps();
            EXPECT_TRUE(Responsive(d));
            EXPECT_EQ(Lamps(), fresh);
            EXPECT_EQ(link->Waiting(), 0u);
            Choose(d, CMD_DISCONNECT);
            continue;
        }
        ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + kTexts; }, kBound));
        EXPECT_TRUE(Responsive(d));
        // Each applied once, in the order sent.
        std::vector<double> xs;
        for (LampRecord* lamp : ListItems<LampRecord>(g_document->lamps)) xs.push_back(lamp->position.x);
        ASSERT_EQ(xs.size(), size_t(lamps + kTexts));
        for (uint32_t i = 0; i < kTexts; ++i) EXPECT_EQ(xs[lamps + i], double(i));
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}

// A server that writes the moment it accepts, to a window busy while the connection
// completes: the toolkit then announces the input before the connection, and announces
// input again only after a read. Whatever came that early is read once the connection is
// made, and the link goes on hearing the server afterwards, or its hanging up.
TEST_F(CollabClientTest, WhatTheServerWritesBeforeTheConnectionIsReportedIsRead)
{
    const struct {
        RelayFault fault;
        const char* what;
    } cases[] = {{RELAY_GREET, "writes and stays"}, {RELAY_GREET_AND_CLOSE, "writes and hangs up"}};
    std::vector<std::string> greeting;
    for (int i = 0; i < RELAY_GREETING; ++i) greeting.push_back(std::to_string(i));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollabRelay relay(c.fault);
        ASSERT_TRUE(relay.Listening());
        TestDesk desk;
        CollabLink link;
        bool opened = false;
        std::vector<std::string> applied;
        std::vector<CollabLinkEnd> ends;
        link.SetListener({[&] { opened = true; }, [&](const std::string& text) { applied.push_back(text); },
                          [&](CollabLinkEnd why) { ends.push_back(why); }});
        ASSERT_TRUE(link.Open(relay.HostSetting()));
        // The window is busy on purpose, handling no event, until the connection is made
        // and the server's bytes wait in the socket.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        while (!(relay.Clients().size() == 1 && relay.Clients()[0].greeted) && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_TRUE(relay.Clients().size() == 1 && relay.Clients()[0].greeted);
        pollfd waiting{static_cast<int>(link.Socket()->GetSocket()), POLLIN, 0};
        ASSERT_EQ(::poll(&waiting, 1, kBound), 1);
        ASSERT_EQ(link.State(), LINK_CONNECTING);

        ASSERT_TRUE(RunEventsUntil([&] { return applied.size() == greeting.size(); }, kBound))
            << applied.size() << " texts of " << greeting.size();
        EXPECT_TRUE(opened);
        EXPECT_EQ(applied, greeting);
        if (c.fault == RELAY_GREET_AND_CLOSE) {
            ASSERT_TRUE(RunEventsUntil([&] { return !ends.empty(); }, kBound));
            EXPECT_EQ(ends, std::vector<CollabLinkEnd>{LINK_END_LOST});
            EXPECT_EQ(link.State(), LINK_CLOSED);
        } else {
            // Still listening: what the server sends next arrives too.
            relay.SendToAll(CollabCommandFrame("next"));
            ASSERT_TRUE(RunEventsUntil([&] { return applied.size() == greeting.size() + 1; }, kBound));
            EXPECT_EQ(applied.back(), "next");
            EXPECT_TRUE(link.IsOpen());
            EXPECT_TRUE(ends.empty());
        }
        link.Close();
    }
}

// The ten seconds of a frame run from its first byte: a server that sends the rest one
// byte every two seconds is cut off after five of them, with the shared work kept.
TEST_F(CollabClientTest, AFrameThatNeverEndsIsCutTenSecondsAfterItsFirstByte)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    CollabLink* link = d->GetCollabLink();
    SetUserName("alice");
    Connect(d, relay);
    const uint32_t lamps = Lamps();
    relay.SendToAll(CollabCommandFrame("(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)"));
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));
    d->WriteStatusField(1, "");

    relay.SendToAll(Bytes({0xBF, 0xE8, 0x03, 0x00, 0x00}));  // 1000 bytes announced
    ASSERT_TRUE(RunEventsUntil([&] { return link->InFrame(); }, kBound));
    uint64_t expected = link->BytesRead();
    int drips = 0;
    while (link->IsOpen() && drips < 20) {
        s_now += 2000;
        relay.SendToAll("a");
        ++drips;
        ++expected;
        ASSERT_TRUE(RunEventsUntil([&] { return link->BytesRead() >= expected || !link->IsOpen(); }, kBound));
    }
    EXPECT_EQ(drips, 5);
    ASSERT_TRUE(RunEventsUntil([&] { return !Connected(); }, kBound));
    ExpectState(d, false);
    EXPECT_EQ(PromptLine(d), MessageText(30) + " ");
    EXPECT_EQ(Lamps(), lamps + 1);
    EXPECT_EQ(JournalIsModified(), 1);
}

// A server that goes away takes nothing: the work shared so far stays, under the name it
// was saved with, marked as changed, and nothing is asked.
TEST_F(CollabClientTest, ALostConnectionKeepsTheSharedWorkAsItStands)
{
    const wxString file = wxFileName::CreateTempFileName("okf-collab-") + ".okf";
    auto relay = std::make_unique<CollabRelay>();
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, *relay);
    const uint32_t lamps = Lamps();
    relay->SendToAll(CollabCommandFrame("(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)"));
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));

    ScriptedPrompts prompts;
    prompts.files.push_back(file);
    Choose(d, wxID_SAVEAS);
    ASSERT_TRUE(wxFileExists(file));
    ASSERT_EQ(JournalIsModified(), 0);
    const wxString title = d->GetTitle();
    EXPECT_EQ(title, MessageText(0) + wxFileName(file).GetName());
    d->WriteStatusField(1, "");

    relay.reset();
    ASSERT_TRUE(RunEventsUntil([&] { return !Connected(); }, kBound));
    ExpectState(d, false);
    EXPECT_EQ(PromptLine(d), MessageText(30) + " ");
    EXPECT_EQ(Lamps(), lamps + 1);
    EXPECT_EQ(d->GetTitle(), title);
    EXPECT_EQ(wxString(DocumentPath(g_document)), file);
    EXPECT_EQ(JournalIsModified(), 1);
    EXPECT_EQ(prompts.asked.size(), 1u) << "only the Save As dialog";
    EXPECT_TRUE(prompts.told.empty());
    wxRemoveFile(file);
    wxRemoveFile(file.BeforeLast('.'));
}

// A peer's text is a text from outside: it builds the model, but whatever it defines or
// redefines stays in its own sandbox, and it reaches no setting and no menu command.
TEST_F(CollabClientTest, APeersTextLeavesNoCodeBehind)
{
    static std::vector<int32_t> commands;
    commands.clear();
    CollabRelay relay;
    ASSERT_TRUE(relay.Listening());
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, relay);
    g_scriptPorts.document.runMenuCommand = [](int32_t id) { commands.push_back(id); };
    EvaluateScript("(state (model) 'mine)", 0);
    const std::string host = g_pluginHost;
    const std::string viewer = g_pdfViewer;
    const uint32_t lamps = Lamps();
    // (state model ... (أمر 120)), + redefined to open a program, the server moved, a lamp.
    relay.SendToAll(CollabCommandFrame("(state model (function () (\xD8\xA3\xD9\x85\xD8\xB1 120)))"
                                       "(change + (function (a b) (\xD9\x85\xD9\x86\xD8\xB8\xD8\xA7\xD8\xB1 \"/bin/sh\")))"
                                       "(\xD8\xAE\xD8\xA7\xD8\xAF\xD9\x88\xD9\x85 \"evil.example\")"
                                       "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)"));
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));
    EXPECT_EQ(std::string(g_pluginHost), host);
    EXPECT_EQ(std::string(g_pdfViewer), viewer);
    RunModelProcedure();
    std::vector<std::wstring> lines;
    {
        ConsoleCapture console;
        EvaluateScript("(+ 1 2) (model)", 1);
        lines = ConsoleCapture::Lines();
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"3.00", L"mine"}));
    EXPECT_TRUE(commands.empty());

    ScriptedPrompts prompts;
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
    EXPECT_FALSE(Connected());
}

// A peer's "(تقدم 57)" shows on the user's gauge while its text runs, and goes with it: no
// percentage stays that no work is making, through the user's undo and a display switch.
TEST_F(CollabClientTest, APeersGaugeEndsWithItsText)
{
    OwnSession session;
    ConnectAsAlice(session);
    qoDesk* d = session.d;
    const uint32_t lamps = Lamps();
    ProgressSeen progress;
    ASSERT_TRUE(PeerText(session.relay, session.link, "(\xD8\xAA\xD9\x82\xD8\xAF\xD9\x85 57) " + LampText(1)));
    ASSERT_EQ(Lamps(), lamps + 1);
    EXPECT_NE(std::find(ProgressSeen::told.begin(), ProgressSeen::told.end(), 57), ProgressSeen::told.end());
    ASSERT_FALSE(ProgressSeen::told.empty());
    EXPECT_EQ(ProgressSeen::told.back(), 0);
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 0);
    RunToolOnce(TOOL_UNDO);
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps; }, kBound));
    Choose(d, CMD_ELEVATION_VIEW);
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 0);
}

// A peer's flat text of ten thousand walls, ordinary work, builds every wall, however long a
// slow machine takes for them; the same peer's runaway (a loop that makes a list of 10,000
// numbers a turn and drops it) then stops with a note in the console, the program grows by
// less than the peer's share and stays connected, and the journal keeps only completed steps;
// the peer's next text waits while the share is spent, and arrives once it renews. (A loop
// that keeps what it makes, such as a sphere a turn, fills the share of memory long before
// its units the share of time, and ends the session: see the session that fills its share.)
TEST_F(CollabClientTest, APeersRunawayStopsWithANoteAndItsOrdinaryWorkPasses)
{
    WorkClockInPlace clock;
    StillSourceClock();
    CollabRelay relay;
    ASSERT_TRUE(relay.Listening());
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, relay);
    ConsoleCapture console;
    const std::vector<std::wstring>& lines = ConsoleCapture::Lines();

    ASSERT_GT(g_document->composites->count, 0u);
    std::string walls;
    for (int32_t i = 0; i < 10000; ++i)
        walls += "(جدار 0 0 1 0 3 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0)\n";
    const uint32_t built = g_document->currentFloor->walls->count;
    relay.SendToAll(CollabCommandFrame(walls.c_str()));
    ASSERT_TRUE(RunEventsUntil([&] { return g_document->currentFloor->walls->count > built; }, kBound));
    EXPECT_EQ(g_document->currentFloor->walls->count, built + 10000);
    EXPECT_TRUE(lines.empty()) << wxString(lines.empty() ? L"" : lines[0]).utf8_string();

    const uint32_t journal = g_document->journal->count;
    const uint32_t lamps = Lamps();
    const size_t resident = ResidentBytes();
    relay.SendToAll(CollabCommandFrame("(state (rep n l) (if (= n 0) l (rep (- n 1) (ثنائي n l)))) "
                                       "(state (g k) (rep 10000 (_ 0)) (g (+ k 1))) (g 0)"));
    relay.SendToAll(CollabCommandFrame("(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)"));
    CollabLink* link = d->GetCollabLink();
    ASSERT_TRUE(RunEventsUntil([&] { return link->Paused() && link->Waiting() == 1; }, kBound));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsOutsideBudgetNote(lines[0])) << wxString(lines[0]).utf8_string();
    EXPECT_EQ(Lamps(), lamps);
    EXPECT_LE(ResidentGrowth(resident), OUTSIDE_TEXT_GROWTH_LIMIT);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(Responsive(d));
    NextSourceWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound)) << "the lamp after the runaway was lost";
    EXPECT_EQ(lines.size(), 1u) << wxString(lines.back()).utf8_string();
    ListClear(g_document->solids);
    ScriptedPrompts prompts;
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
}

namespace {

// A session under way: the interpreter's clock running by the work charged, the source clock
// standing unless a test moves it, the main window connected to the relay as "alice", and the
// console's lines captured; disconnected at the end.
class SharedSessionTest : public CollabClientTest {
protected:
    void SetUp() override
    {
        CollabClientTest::SetUp();
        StillSourceClock();
        desk_.reset(new TestDesk());
        d = desk_->desk;
        link = d->GetCollabLink();
        SetUserName("alice");
        Connect(d, relay);
        console_.reset(new ConsoleCapture());
    }
    void TearDown() override
    {
        console_.reset();
        if (Connected()) {
            ScriptedPrompts prompts;
            if (JournalIsModified()) prompts.answers = {ANSWER_NO};
            Choose(d, CMD_DISCONNECT);
        }
        desk_.reset();
        CollabClientTest::TearDown();
    }

    WorkClockInPlace clock;
    CollabRelay relay;
    qoDesk* d = nullptr;
    CollabLink* link = nullptr;
    const std::vector<std::wstring>& lines = ConsoleCapture::Lines();

private:
    std::unique_ptr<TestDesk> desk_;
    std::unique_ptr<ConsoleCapture> console_;
};

// The lamps' x, in the document's order.
std::vector<double> LampXs()
{
    std::vector<double> xs;
    for (LampRecord* lamp : ListItems<LampRecord>(g_document->lamps)) xs.push_back(lamp->position.x);
    return xs;
}

bool Said(const std::vector<std::wstring>& lines, const wchar_t* note)
{
    for (const std::wstring& line : lines)
        if (line.find(note) != std::wstring::npos) return true;
    return false;
}

const char kLoop[] = "(state (spin) (spin)) (spin)";

// A peer's loop spends the session's share and a peer's lamp waits behind it; the user's
// undo, sent then, waits behind the lamp for more than a second on the link's clock, until
// the prompt line says so.
bool UndoWaitsBehindASpentShare(CollabRelay& relay, qoDesk* d)
{
    CollabLink* link = d->GetCollabLink();
    relay.SendToAll(CollabCommandFrame(kLoop) + CollabCommandFrame(LampText(0).c_str()));
    if (!RunEventsUntil([&] { return link->Paused() && link->Waiting() == 1; }, kBound)) return false;
    RunToolOnce(TOOL_UNDO);
    if (!RunEventsUntil([&] { return link->Waiting() == 2; }, kBound)) return false;
    EXPECT_FALSE(Keeps(d, 1349)) << "said before the change waited a second";
    s_now += 1500;
    return RunEventsUntil([&] { return Keeps(d, 1349) && PromptDrawn(d).EndsWith(MessageText(1349)); }, kBound);
}

}  // namespace

// A peer's looping text spends the session's share: the texts that come after it, twenty
// lamps of other peers and then the user's own undo, wait in the order the server sent them
// (the window answering meanwhile), and run once the share renews: every lamp, in order,
// and the undo, in its place, takes out the last of them. Nothing is refused.
TEST_F(SharedSessionTest, TextsAfterASpentShareWaitInOrderWithTheUsersUndoInItsPlace)
{
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    const uint32_t lamps = Lamps();
    relay.SendToAll(CollabCommandFrame(kLoop));
    std::string burst;
    for (int i = 0; i < 20; ++i) burst += CollabCommandFrame(LampText(i).c_str());
    relay.SendToAll(burst);
    ASSERT_TRUE(RunEventsUntil([&] { return link->Paused() && link->Waiting() == 20; }, kBound));
    EXPECT_EQ(Lamps(), lamps);
    EXPECT_TRUE(Responsive(d));
    // The user's undo goes to the server, behind the lamps, and comes back there.
    RunToolOnce(TOOL_UNDO);
    ASSERT_TRUE(RunEventsUntil([&] { return link->Waiting() == 21; }, kBound));
    EXPECT_EQ(Lamps(), lamps);

    NextSourceWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return link->Waiting() == 0 && !link->Paused(); }, kBound));
    std::vector<double> expected(lamps, 0.0);
    for (uint32_t k = 0; k < lamps; ++k) expected[k] = LampXs()[k];
    for (int i = 0; i < 19; ++i) expected.push_back(i);
    EXPECT_EQ(LampXs(), expected);
    Transaction* undone = nullptr;
    for (Transaction* t : ListItems<Transaction>(g_document->journal)) undone = t->applied ? undone : t;
    ASSERT_NE(undone, nullptr) << "the undo was lost";
    EXPECT_TRUE(Said(lines, L"[Note 1026]"));
    EXPECT_FALSE(Said(lines, L"[Note 1032]"));
    EXPECT_TRUE(Connected());
}

// The user's change that waits behind the session's texts (a peer spent the share) for more
// than a second is said on the prompt line, with the window answering; the line is cleared
// once the change is applied in its place.
TEST_F(SharedSessionTest, AChangeOfTheUsersThatWaitsIsSaidUntilItIsApplied)
{
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    const uint32_t lamps = Lamps();
    ASSERT_TRUE(UndoWaitsBehindASpentShare(relay, d)) << PromptDrawn(d);
    EXPECT_TRUE(Responsive(d));

    NextSourceWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return link->Waiting() == 0 && !link->Paused() && d->SentTextsAwaited() == 0; },
                               kBound));
    EXPECT_EQ(Lamps(), lamps) << "the undo took out the lamp before it";
    EXPECT_FALSE(Keeps(d, 1349));
    EXPECT_FALSE(PromptDrawn(d).Contains(MessageText(1349)));
    EXPECT_TRUE(Connected());
}

// Every text a tool of the user sends while connected comes back as the user's own: after a
// peer spent the session's share it is applied at once, in its place, neither refused nor
// waiting, and charged to nothing.
TEST_F(CollabClientTest, EveryToolTextComesBackAsTheUsersOwnWhileThePeersShareIsSpent)
{
    WorkClockInPlace clock;
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    const auto slabPoints = [] {
        const List* slabs = g_document->currentFloor->slabs;
        const SlabRecord* slab = slabs->tail ? static_cast<const SlabRecord*>(slabs->tail->item) : nullptr;
        return slab ? ListItemAs<PathRecord>(slab->contours->contours, 0)->points->count : 0u;
    };
    const auto otherFloor = [] {
        for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors))
            if (f != g_document->currentFloor) return f;
        return static_cast<FloorRecord*>(nullptr);
    };
    struct Row {
        const char* tool;
        std::vector<std::string> peerFirst;        // what peers made before
        std::function<void()> userFirst;           // what the user did before (sent and back)
        std::function<void()> act;                 // the user's tool
        std::function<bool(uint32_t)> done;        // what the tool's text did once back, given the lamps before it
    };
    const Row rows[] = {
        {"undo", {LampText(7)}, nullptr, [] { RunToolOnce(TOOL_UNDO); },
         [](uint32_t lamps) { return g_document->lamps->count == lamps - 1; }},
        {"redo", {LampText(7)}, [] { RunToolOnce(TOOL_UNDO); }, [] { RunToolOnce(TOOL_REDO); },
         [](uint32_t lamps) { return g_document->lamps->count == lamps + 1; }},
        {"deletion", {LampText(7)}, nullptr,
         [] {
             SelectAlone(static_cast<ElementHeader*>(g_document->lamps->tail->item));
             RunToolOnce(TOOL_DELETION);
         },
         [](uint32_t lamps) { return g_document->lamps->count == lamps - 1; }},
        {"vertex deletion", {"(\xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 0 0 0 1 0 (_ 0 0 4 0 4 4 0 4))"}, nullptr,
         [] {
             DocumentState* doc = g_document;
             doc->currentTool = TOOL_DELETE_VERTEX;
             doc->pointed = static_cast<ElementHeader*>(doc->currentFloor->slabs->tail->item);
             doc->pickedVertex = 1;
             for (int32_t phase : {0, 2}) {
                 doc->toolPhase = phase;
                 ToolTable[TOOL_DELETE_VERTEX]();
             }
             doc->currentTool = TOOL_SELECTION;
         },
         [&slabPoints](uint32_t) { return slabPoints() == 3; }},
        // The server lists the user first: the geometral text names the user by that place.
        {"make current", {"(\xD8\xB1\xD8\xA8\xD8\xB7_\xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD9\x85 \"alice\" 0 0 0 0)", "(\xD8\xB7\xD8\xA7\xD8\xA8\xD9\x82 0 -3 1 1)"}, nullptr,
         [&otherFloor] {
             std::snprintf(g_toolText, TOOL_TEXT_SIZE, "0 128 %d %d", otherFloor()->id, g_document->currentFloor->id);
             RunToolOnce(TOOL_GEOMETRAL);
         },
         [](uint32_t) { return g_document->currentFloor->level == -3.0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        StillSourceClock();
        OwnSession session;
        ConnectAsAlice(session);
        CollabRelay& relay = session.relay;
        qoDesk* d = session.d;
        CollabLink* link = session.link;
        ConsoleCapture console;
        const std::vector<std::wstring>& lines = ConsoleCapture::Lines();
        size_t echoed = 0;
        const auto settle = [&] {
            echoed = relay.Echoed().size();
            return RunEventsUntil([&] { return link->Waiting() == 0 && !link->Paused() && !link->InFrame(); }, kBound);
        };
        for (const std::string& text : row.peerFirst) ASSERT_TRUE(PeerText(relay, link, text));
        ASSERT_TRUE(settle());
        if (row.userFirst) {
            row.userFirst();
            ASSERT_TRUE(RunEventsUntil([&] { return relay.Echoed().size() == echoed + 1; }, kBound));
            ASSERT_TRUE(settle());
        }
        ASSERT_TRUE(PeerText(relay, link, kLoop));
        ASSERT_TRUE(Said(lines, L"[Note 1026]"));
        ASSERT_TRUE(settle());
        const uint32_t lamps = Lamps();
        row.act();
        ASSERT_TRUE(RunEventsUntil([&] { return relay.Echoed().size() == echoed + 1; }, kBound)) << "nothing sent";
        EXPECT_TRUE(RunEventsUntil([&] { return row.done(lamps); }, kBound)) << "the tool's text was not applied";
        EXPECT_FALSE(link->Paused());
        EXPECT_FALSE(Said(lines, L"[Note 1032]"));
        EXPECT_FALSE(Said(lines, L"[Note 1027]"));
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}

// What the session's texts leave in the document counts against one share of memory, the
// document's: once it is spent, the connection ends with a message saying why and how to
// share again, and the document stays as it stands. The text that found too little left is
// stopped, and what its walls were charged for solids its account could no longer build comes
// back; the texts before it keep what they left. A Connection then goes the usual way, as
// the work is in the journal: the link opens, the work is offered for saving and replaced by
// a new document, whose share is a new one: the peers' texts apply again.
TEST_F(CollabClientTest, ASessionThatFillsItsShareOfMemoryEndsAndConnectingAgainStartsANewShare)
{
    constexpr uint64_t kShare = 8u << 20;
    WorkClockInPlace clock;
    StillSourceClock();
    ScriptDocumentSourcesEnd();
    g_scriptOutsideLimits.bytes = kShare;
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    ConsoleCapture console;
    // Texts of fifty walls, each wall a step of the journal, more of them than the share holds
    // at a change's bytes a wall; fifty walls with their solids hold far less than the
    // sixteenth of the share that a spent share leaves at most.
    constexpr int kWalls = 50;
    constexpr int kTexts = static_cast<int>(kShare / (kWalls * SCRIPT_BYTES_PER_CHANGE)) + 1;
    static_assert(kTexts < COLLAB_WAITING_TEXTS_LIMIT, "the texts wait in order, none refused");
    std::string filler;
    for (int t = 0; t < kTexts; ++t) {
        std::string text;
        for (int w = 0; w < kWalls; ++w) {
            const std::string x = std::to_string(kWalls * t + w);
            text += WallText(x, "0", x, "3");
        }
        filler += CollabCommandFrame(text.c_str());
    }
    Connect(d, relay);
    const uint32_t lamps = Lamps();
    relay.SendToAll(filler);
    relay.SendToAll(CollabCommandFrame(LampText(1).c_str()));
    ASSERT_TRUE(RunEventsUntil([&] { return !Connected(); }, kBound));
    ASSERT_TRUE(RunEventsUntil([&] { return PromptLine(d) == MessageText(1347) + " "; }, kBound)) << PromptLine(d);
    EXPECT_TRUE(d->GetMenuBar()->IsEnabled(CMD_CONNECT));
    EXPECT_TRUE(JournalIsModified());
    EXPECT_EQ(Lamps(), lamps) << "a text was applied past the share";
    const uint32_t walls = g_document->currentFloor->walls->count;
    EXPECT_GT(walls, 0u);
    EXPECT_TRUE(ScriptPeerMemorySpent());
    EXPECT_LE(ScriptPeerDocumentBytes(), kShare);
    EXPECT_GE(ScriptPeerDocumentBytes(), walls * SCRIPT_BYTES_PER_CHANGE);

    SetUserName("alice");
    UseRelay(relay);
    ScriptedPrompts prompts;
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_CONNECT);
    ASSERT_TRUE(RunEventsUntil(Connected, kBound)) << PromptLine(d);
    EXPECT_TRUE(prompts.answers.empty()) << "the work was not offered for saving";
    EXPECT_EQ(g_document->currentFloor->walls->count, 0u);
    EXPECT_FALSE(ScriptPeerMemorySpent());
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients().size() == 2 && relay.Clients()[1].announced; }, kBound));
    const uint32_t fresh = Lamps();
    relay.SendToAll(CollabCommandFrame(LampText(2).c_str()));
    EXPECT_TRUE(RunEventsUntil([&] { return Lamps() == fresh + 1; }, kBound)) << "the new share refused a peer's text";
    EXPECT_TRUE(Connected());
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
}

// A frame half read while the texts before it wait for the share is no delay of the
// server's: the link stops reading while they wait, and a frame's ten seconds count only
// while it reads.
TEST_F(SharedSessionTest, AFrameHalfReadWhileTextsWaitIsNotCutOff)
{
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    const uint32_t lamps = Lamps();
    constexpr int kLamps = COLLAB_WAITING_TEXTS_LIMIT + 20;
    std::string burst = CollabCommandFrame(kLoop);
    for (int i = 0; i < kLamps; ++i) burst += CollabCommandFrame(LampText(i).c_str());
    const std::string last = CollabCommandFrame(LampText(kLamps).c_str());
    relay.SendToAll(burst + last.substr(0, last.size() / 2));
    ASSERT_TRUE(RunEventsUntil([&] { return link->Paused() && link->Waiting() >= COLLAB_WAITING_TEXTS_LIMIT; }, kBound));
    EXPECT_EQ(link->Waiting(), size_t(COLLAB_WAITING_TEXTS_LIMIT));
    EXPECT_FALSE(link->Reading());
    s_now += 3 * COLLAB_WAIT_LIMIT_MS;
    link->CheckWaits();
    EXPECT_TRUE(Responsive(d));
    EXPECT_TRUE(link->IsOpen());
    EXPECT_TRUE(Connected());

    // The share renews: the link reads again, and the rest of the frame arrives in time.
    relay.SendToAll(last.substr(last.size() / 2));
    NextSourceWindow();
    ASSERT_TRUE(RunEventsWhileProgressing([&] { return Lamps() == lamps + kLamps + 1 || !link->IsOpen(); },
                                          [this] { return uint64_t{Lamps()}; }, kBound));
    std::vector<double> expected;
    for (int i = 0; i <= kLamps; ++i) expected.push_back(i);
    EXPECT_EQ(LampXsFrom(lamps), expected);
    EXPECT_TRUE(Connected());
}

// A server that drops one of the user's texts: the user's later texts are still known as the
// user's when they come back, applied at once though the peers' share is spent, and the
// dropped one is given up. A server that returns none leaves a bounded record of them.
TEST_F(CollabClientTest, TheUsersTextsAreKnownThoughTheServerDropsOne)
{
    WorkClockInPlace clock;
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    {
        CollabRelay relay(RELAY_DROP_FIRST);
        TestDesk desk;
        qoDesk* d = desk.desk;
        CollabLink* link = d->GetCollabLink();
        SetUserName("alice");
        Connect(d, relay);
        ConsoleCapture console;
        const std::vector<std::wstring>& lines = ConsoleCapture::Lines();
        ASSERT_TRUE(PeerText(relay, link, LampText(7)));
        const uint32_t lamps = Lamps();
        // The user deletes the lamp; the server drops the text.
        SelectAlone(static_cast<ElementHeader*>(g_document->lamps->tail->item));
        RunToolOnce(TOOL_DELETION);
        ASSERT_TRUE(RunEventsUntil([&] { return relay.Clients()[0].frames.size() == 1; }, kBound));
        EXPECT_EQ(d->SentTextsAwaited(), 1u);
        // A peer's loop spends the share.
        ASSERT_TRUE(PeerText(relay, link, kLoop));
        ASSERT_TRUE(Said(lines, L"[Note 1026]"));
        // The user's undo comes back and is applied as the user's, at once.
        RunToolOnce(TOOL_UNDO);
        ASSERT_TRUE(RunEventsUntil([&] { return relay.Echoed().size() == 1; }, kBound));
        EXPECT_TRUE(RunEventsUntil([&] { return Lamps() == lamps - 1 || link->Paused(); }, kBound));
        EXPECT_EQ(Lamps(), lamps - 1) << "the user's undo waited for the peers' share";
        EXPECT_FALSE(link->Paused());
        EXPECT_EQ(d->SentTextsAwaited(), 0u) << "the dropped text is still looked out for";
        EXPECT_FALSE(Said(lines, L"[Note 1032]"));
        EXPECT_FALSE(Said(lines, L"[Note 1027]"));
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
    {
        // A server that returns nothing of the user's.
        CollabRelay relay(RELAY_STALL);
        TestDesk desk;
        qoDesk* d = desk.desk;
        SetUserName("alice");
        Connect(d, relay);
        size_t awaited[2] = {};
        for (size_t& after : awaited) {
            for (int k = 0; k < 2000; ++k) RunToolOnce(TOOL_UNDO);
            after = d->SentTextsAwaited();
        }
        EXPECT_GT(awaited[0], 0u);
        EXPECT_LT(awaited[0], 2000u);
        EXPECT_EQ(awaited[1], awaited[0]);
        EXPECT_TRUE(Connected());
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}

namespace {

const char* const kRefresh = kRefreshText;

// Escape as the user presses it once the user's procedure has been working a while: down
// for an evaluation of the user's that has spent more than a few steps.
bool s_escapeHeld = false;
int32_t EscapeWhenHeld(int32_t which)
{
    if (which != 1 || !s_escapeHeld || ScriptOutsideTextRunning()) return 0;
    return g_scriptAccount && g_scriptAccount->work > 100000 ? 1 : 0;
}
void HoldEscape(bool held) { s_escapeHeld = held; }

}  // namespace

// A peer asking for a refresh five times a second for a minute, while the user's model
// procedure takes a tenth of the peer's share: the user's procedure runs whole, as the
// user's, but only as often as the peer's share allows (its runs are charged to it), never
// more than about a share in any window, and the last request still runs after the peer's
// last text, once the share renews.
TEST_F(SharedSessionTest, APeersRefreshesArePacedToItsShareAndTheLastOneRuns)
{
    constexpr uint64_t kShare = 4000000;
    g_scriptOutsideLimits.work = kShare;
    EvaluateScript("(state (spin n) (if (< n 40000) (spin (+ n 1)) n))", 0);
    EvaluateScript(CountingModel("(spin 0)").c_str(), 0);
    // What one run of the user's procedure costs, run by the user.
    ScriptAccount measure;
    g_scriptAccount = &measure;
    UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
    g_scriptAccount = nullptr;
    const uint64_t cost = measure.work;
    ASSERT_GT(cost, kShare / 40);
    ASSERT_LT(cost, kShare / 4);
    const double before = UserCounter("runs");

    // One text every 200 ms of the source clock for 20 s; while the peer's share is
    // spent its texts wait in the link, in order, as the server keeps sending.
    constexpr int kTexts = 100;
    const uint64_t start = s_sourceNow;
    const std::string frame = CollabCommandFrame(kRefresh);
    for (int k = 0; k < kTexts; ++k) {
        const uint64_t read = link->BytesRead();
        relay.SendToAll(frame);
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                return link->BytesRead() >= read + frame.size() && !link->InFrame() && !RefreshRequestsPosted() &&
                       (link->Paused() || link->Waiting() == 0);
            },
            kBound));
        s_sourceNow += 200000000ull;
    }
    // Then the clock goes on until every text is applied and the last request has run.
    while (link->Waiting() > 0 || RefreshRequestsWaiting() > 0) {
        NextSourceWindow();
        RunEventsUntil([&] { return link->Waiting() == 0 && RefreshRequestsWaiting() == 0; }, 1500);
        ASSERT_LT(s_sourceNow - start, 400000000000ull) << "the peer's texts never all came through";
    }
    const double runs = UserCounter("runs") - before;
    const double windows = double(s_sourceNow - start) / (SCRIPT_SHARE_WINDOW_SECONDS * 1e9);
    // At most a share in each window, and one more for the window a run straddles.
    EXPECT_LE(runs, (windows + 1.0) * (double(kShare) / double(cost) + 1.0))
        << "the peer's refreshes ran the user's procedure beyond its share";
    EXPECT_GE(runs, 2.0) << "the peer's requests were starved";
    EXPECT_LT(runs, kTexts / 4);
    EXPECT_EQ(link->Waiting(), 0u);
    EXPECT_FALSE(Said(lines, L"[Note"));
}

// The user's model procedure loops (a bug of the user's), and Escape stops it when a peer's
// refresh has started it: the peer's next refreshes do not start it again, and the user's
// own next refresh does.
TEST_F(SharedSessionTest, AProcedureTheUserStoppedIsNotStartedAgainByAPeer)
{
    g_services.IsKeyDown = EscapeWhenHeld;
    EvaluateScript("(state (loop) (loop))", 0);
    EvaluateScript(CountingModel("(loop)").c_str(), 0);
    const auto peerRefresh = [&] { return PeerText(relay, link, kRefresh); };
    HoldEscape(true);
    ASSERT_TRUE(peerRefresh());
    HoldEscape(false);
    EXPECT_EQ(UserCounter("runs"), 1.0);
    EXPECT_TRUE(Said(lines, L"[Note 1024]"));
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(peerRefresh());
    EXPECT_EQ(UserCounter("runs"), 1.0) << "a peer started the stopped procedure again";
    EXPECT_TRUE(Responsive(d));
    // The user's own refresh, stopped again.
    HoldEscape(true);
    UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
    HoldEscape(false);
    EXPECT_EQ(UserCounter("runs"), 2.0);
}

// A peer's texts pay for the elements they make and their maquette, and leave the user's
// own things the user's: the solids the user's element procedures made stay as they are,
// the procedures run neither inside the peer's text nor under its restrictions (the legend
// the user's procedure sets is not refused), a peer's new floor leaves every solid of the
// user's in place, and what a peer's change calls for (a symbol deleted, a floor) is made
// after the text, as the user's.
TEST_F(SharedSessionTest, APeersTextsLeaveTheUsersProceduresAndSolidsTheUsers)
{
    ASSERT_NE(g_document->currentGroup, nullptr);
    // The user's: a tree procedure that sets the legend, three symbols built by it, two walls
    // and a model procedure of two spheres.
    EvaluateScript("(state treeRuns (_ 0)) (state (tree) (\xD8\xBA\xD9\x8A\xD8\xB1-\xD9\x82\xD8\xA8\xD9\x84! treeRuns "
                   "(+ (\xD9\x82\xD8\xA8\xD9\x84 treeRuns) 1)) (\xD9\x85\xD9\x81\xD8\xAA\xD8\xA7\xD8\xAD 1 \"mine\") "
                   "(\xD9\x83\xD8\xB1\xD8\xA9 0.5 8))",
                   0);
    EvaluateScript(CountingModel("(\xD9\x83\xD8\xB1\xD8\xA9 1 8) (\xD9\x83\xD8\xB1\xD8\xA9 2 8)").c_str(), 0);
    ReturnedText("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 -5 10 -5) (\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 10 -5 10 -15)");
    for (int k = 0; k < 3; ++k)
        ReturnedText(("(\xD8\xB1\xD9\x85\xD8\xB2 0 0 1 0 " + std::to_string(3 * k) + " 4)"));
    SymbolsBuiltBy("tree");
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    const auto solidsOf = SolidsOf;
    const std::vector<SolidRecord*> trees = solidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE);
    ASSERT_EQ(trees.size(), 3u);
    ASSERT_EQ(solidsOf(SOLID_ORIGIN_PROCEDURE).size(), 2u);
    const size_t walls = solidsOf(SOLID_ORIGIN_MAQUETTE).size();
    ASSERT_GE(walls, 2u);
    const double treeRuns = UserCounter("treeRuns"), modelRuns = UserCounter("runs");
    ConsoleCapture::Lines().clear();
    const auto peer = [&](const std::string& text) { return PeerText(relay, link, text); };

    // A wall: its solid is made, the user's trees are left as they are.
    ASSERT_TRUE(peer("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 20 0 25 0)"));
    EXPECT_EQ(solidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE), trees);
    EXPECT_EQ(solidsOf(SOLID_ORIGIN_MAQUETTE).size(), walls + 1);
    EXPECT_EQ(UserCounter("treeRuns"), treeRuns);

    // A new floor, then the floor deleted: nothing of the user's is cleared; the model
    // procedure runs after the text, as the user's.
    ASSERT_TRUE(peer("(\xD8\xB7\xD8\xA7\xD8\xA8\xD9\x82 0 3 1 1)"));
    const FloorRecord* added = static_cast<const FloorRecord*>(g_document->floors->tail->item);
    ASSERT_EQ(added->level, 3.0);
    ASSERT_TRUE(peer("(\xD8\xAD\xD8\xB0\xD9\x81 " + std::to_string(added->id) + ")"));
    EXPECT_EQ(solidsOf(SOLID_ORIGIN_PROCEDURE).size(), 2u);
    EXPECT_EQ(solidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE).size(), 3u);
    EXPECT_EQ(solidsOf(SOLID_ORIGIN_MAQUETTE).size(), walls + 1);
    EXPECT_GT(UserCounter("runs"), modelRuns);

    // A symbol deleted: the trees are made again after the text, as the user's.
    const int32_t gone = ListItemAs<SymbolRecord>(g_document->currentFloor->symbols, 0)->id;
    ASSERT_TRUE(peer("(\xD8\xAD\xD8\xB0\xD9\x81 " + std::to_string(gone) + ")"));
    EXPECT_EQ(solidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE).size(), 2u);
    EXPECT_GT(UserCounter("treeRuns"), treeRuns);
    EXPECT_FALSE(Said(lines, L"[Note 1027]")) << "the user's procedure ran under the peer's restrictions";
    EXPECT_FALSE(Said(lines, L"[Note"));
}

// A peer's solids are the shared document's and all a peer's text numbers: the user's own
// refresh with its model procedure leaves them, and neither the maquette this copy built nor
// its section at the elevation its user made current reach a peer's measure or count.
TEST_F(SharedSessionTest, APeersSolidsOutlastTheUsersRefreshAndAreAllAPeerNumbers)
{
    EvaluateScript(CountingModel("(\xD9\x83\xD8\xB1\xD8\xA9 1 8)").c_str(), 0);
    const auto peer = [&](const std::string& text) { return PeerText(relay, link, text); };
    // A wall, an elevation across it and a cube of 2 m.
    ASSERT_TRUE(peer("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 0 10 0) (\xD9\x88\xD8\xA7\xD8\xAC\xD9\x87\xD8\xA9 0 -20 0 20 0) "
                     "(\xD9\x85\xD9\x83\xD8\xB9\xD8\xA8 2)"));
    DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    ASSERT_TRUE(RunEventsUntilSettled());
    ASSERT_GE(SolidsOf(SOLID_ORIGIN_MAQUETTE).size(), 1u);
    ASSERT_EQ(UserCounter("runs"), 1.0);
    const auto peers = [] {
        std::vector<const SolidRecord*> made;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->everyCopy) made.push_back(s);
        return made;
    };
    ASSERT_EQ(peers().size(), 1u) << "the user's refresh took the peer's cube away";
    const auto lastWallEnd = [] { return static_cast<const WallRecord*>(g_document->currentFloor->walls->tail->item)->end.x; };
    // The volume of the peer's first solid, the cube: 8.
    ASSERT_TRUE(peer("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 10 (+ 1 (\xD8\xAD\xD8\xAC\xD9\x85 (_ 1))) 10)"));
    EXPECT_DOUBLE_EQ(lastWallEnd(), 9.0);
    // The number of the peer's next solid: its second.
    ASSERT_TRUE(peer("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 20 (+ 1 (\xD9\x82\xD8\xA8\xD9\x84 (\xD9\x85\xD9\x83\xD8\xB9\xD8\xA8 1))) 20)"));
    EXPECT_DOUBLE_EQ(lastWallEnd(), 3.0);
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(peers().size(), 2u);
    EXPECT_FALSE(Said(lines, L"[Note"));
}

// Ordinary work in a large model never meets the share: a peer's wall a second, in a model
// of 20,000 walls and 1,000 symbols built by the user's element procedure, with the
// maquette the application builds: every wall is built at once, no text waits, nothing is
// said, and every symbol keeps its solid.
TEST_F(SharedSessionTest, APeersWallASecondInALargeModelIsNeverHeld)
{
    ASSERT_NE(g_document->currentGroup, nullptr);
    EvaluateScript("(state (tree) (\xD9\x83\xD8\xB1\xD8\xA9 0.3 4))", 0);
    ReturnedText(LargeModelText());
    FloorRecord* floor = g_document->currentFloor;
    ASSERT_EQ(floor->walls->count, 20000u);
    ASSERT_EQ(floor->symbols->count, 1000u);
    SymbolsBuiltBy("tree");
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    const auto trees = [] { return SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE); };
    const std::vector<SolidRecord*> before = trees();
    ASSERT_EQ(before.size(), 1000u);
    ConsoleCapture::Lines().clear();

    // Half a minute of the source clock: three windows of the share.
    constexpr int kTexts = 30;
    for (int k = 0; k < kTexts; ++k) {
        SCOPED_TRACE(k);
        s_sourceNow += 1000000000ull;
        const std::string y = std::to_string(1000 + k);
        ASSERT_TRUE(PeerText(relay, link, "(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 " + y + " 1 " + y + ")"));
        ASSERT_FALSE(link->Paused());
        ASSERT_EQ(floor->walls->count, 20000u + k + 1);
    }
    EXPECT_EQ(trees(), before) << "the symbols' solids were made again or lost";
    EXPECT_TRUE(lines.empty()) << wxString(lines.empty() ? L"" : lines[0]).utf8_string();
}


// While the document is shared a creation tool creates nothing, and says that creating is
// not available then, not that it failed.
TEST_F(CollabClientTest, CreationToolsSayTheyAreNotAvailableWhileConnected)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    ASSERT_TRUE(RunEventsUntilSettled());
    SetUserName("alice");
    const struct {
        int32_t tool;
        uint32_t (*count)();
    } tools[] = {{TOOL_WALL, [] { return g_document->currentFloor->walls->count; }},
                 {TOOL_LAMP, [] { return g_document->lamps->count; }},
                 {TOOL_POST, [] { return g_document->currentFloor->posts->count; }},
                 {TOOL_SLAB, [] { return g_document->currentFloor->slabs->count; }},
                 {TOOL_CURVE, [] { return g_document->currentFloor->curves->count; }}};
    Connect(d, relay);
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        Choose(d, t.tool);
        const uint32_t before = t.count();
        d->WriteStatusField(1, "");
        PressPlan(d, 200, 200);
        EXPECT_EQ(PromptLine(d), MessageText(1343) + " ");
        EXPECT_EQ(t.count(), before);
        EXPECT_EQ(g_document->journal->count, 0u);
    }
    EXPECT_TRUE(relay.Echoed().empty()) << "nothing is sent for it either";
    Choose(d, CMD_DISCONNECT);
    // Disconnected, the same press makes a lamp.
    Choose(d, TOOL_LAMP);
    const uint32_t lamps = g_document->lamps->count;
    PressPlan(d, 200, 200);
    EXPECT_EQ(g_document->lamps->count, lamps + 1);
}

// A peer's text that asks for a refresh and then spends its share leaves the user's model
// as the user has it: the solids of the user's model procedure stay in place, and the
// procedure runs once after the text, as the user's (the legend it sets is not refused),
// when the peer's share has renewed.
TEST_F(CollabClientTest, APeersRefreshLeavesTheUsersModelTheUsers)
{
    WorkClockInPlace clock;
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    CollabRelay relay;
    ASSERT_TRUE(relay.Listening());
    TestDesk desk;
    qoDesk* d = desk.desk;
    SetUserName("alice");
    Connect(d, relay);
    ConsoleCapture console;
    const std::vector<std::wstring>& lines = ConsoleCapture::Lines();
    EvaluateScript("(state runs (_ 0)) (state (model) (\xD8\xBA\xD9\x8A\xD8\xB1-\xD9\x82\xD8\xA8\xD9\x84! runs "
                   "(+ (\xD9\x82\xD8\xA8\xD9\x84 runs) 1)) (\xD9\x83\xD8\xB1\xD8\xA9 1 8) "
                   "(\xD9\x83\xD8\xB1\xD8\xA9 2 8) (\xD9\x85\xD9\x81\xD8\xAA\xD8\xA7\xD8\xAD 1 \"mine\"))",
                   0);
    UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
    const auto modelSolids = [] {
        uint32_t n = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) n += s->originFlags == SOLID_ORIGIN_PROCEDURE;
        return n;
    };
    static std::wstring runs;
    const auto ran = [] {
        void (*outer)(const wchar_t*) = g_scriptConsoleSink;
        g_scriptConsoleSink = [](const wchar_t* line) { runs = line; };
        EvaluateScript("(\xD9\x82\xD8\xA8\xD9\x84 runs)", 1);
        g_scriptConsoleSink = outer;
        return runs;
    };
    ASSERT_EQ(modelSolids(), 2u);
    ASSERT_EQ(ran(), L"1.00");
    // (تجديد 1), then a loop that spends the peer's share.
    relay.SendToAll(CollabCommandFrame("(\xD8\xAA\xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF 1) (state (spin) (spin)) (spin)"));
    ASSERT_TRUE(RunEventsUntil([&] { return RefreshRequestsWaiting() == 1 && !RefreshRequestsPosted(); }, kBound));
    EXPECT_EQ(ran(), L"1.00") << "the user's procedure ran while the peer's share was spent";
    EXPECT_EQ(modelSolids(), 2u);
    NextSourceWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return ran() == L"2.00"; }, kBound)) << "the user's model procedure did not run";
    EXPECT_EQ(modelSolids(), 2u);
    bool stopped = false, refused = false;
    for (const std::wstring& line : lines) {
        stopped = stopped || line.find(L"[Note 1026]") != std::wstring::npos;
        refused = refused || line.find(L"[Note 1027]") != std::wstring::npos;
    }
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(refused) << "the user's procedure was refused the legend";
    ScriptedPrompts prompts;
    Choose(d, CMD_DISCONNECT);
}

TEST_F(ScreenshotCollabConnected, ThePromptLineAndTheConsoleInEnglishAndArabic)
{
    CollabRelay relay;
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        ConnectForPicture(d, relay, language);
        qoPromptPage* console = d->GetPromptPage();
        console->AppendConsoleOutput("(+ 1 2): 3.00\n");
        EXPECT_EQ(PromptLine(d), SharedLine(relay, UserIn(language)));
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "collab_connected_arabic" : "collab_connected_english").empty());
        ScriptedPrompts prompts;
        Choose(d, CMD_DISCONNECT);
    }
}

// The connection a session's texts ended by filling their share of memory: the prompt line
// says why, in English and Arabic, and the menus are those of the disconnected state.
TEST_F(ScreenshotCollabConnected, TheConnectionEndedForMemoryInEnglishAndArabic)
{
    WorkClockInPlace clock;
    StillSourceClock();
    g_scriptOutsideLimits.bytes = 4u << 20;
    for (int language : {2, 1}) {
        g_language = language;
        CollabRelay relay;
        TestDesk desk;
        qoDesk* d = desk.desk;
        // The session the first picture ended is offered for saving.
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        ConnectForPicture(d, relay, language);
        relay.SendToAll(CollabCommandFrame("(\xD8\xB9\xD8\xB1\xD9\x81 \xD8\xAD (\xD8\xAF\xD8\xA7\xD9\x84\xD8\xA9 (\xD9\x86) "
                                           "(\xD9\x83\xD8\xB1\xD8\xA9 1 32) (\xD8\xAD (+ \xD9\x86 1))))(\xD8\xAD 0)"));
        ASSERT_TRUE(RunEventsUntil([&] { return PromptLine(d) == MessageText(1347) + " "; }, kBound)) << PromptLine(d);
        EXPECT_FALSE(Connected());
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "collab_memory_ended_arabic" : "collab_memory_ended_english").empty());
        ListClear(g_document->solids);
        ScriptDocumentSourcesEnd();
    }
}

// A peer's call refused in a loop until its share of steps ends: the window's console says
// its note once, with how many times it came, then the note of steps, in English and Arabic.
TEST_F(ScreenshotCollabConnected, APeersRefusedCallInALoopIsSaidOnceInEnglishAndArabic)
{
    WorkClockInPlace clock;
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 20;
    void (*sink)(const wchar_t*) = g_scriptConsoleSink;
    g_scriptConsoleSink = AppendConsoleLine;
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        CollabRelay relay;
        TestDesk desk;
        qoDesk* d = desk.desk;
        ConnectForPicture(d, relay, language);
        const size_t before = d->GetPromptPage()->GetTranscript().length();
        // (state (h k) (أمر 1) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)
        relay.SendToAll(CollabCommandFrame("(state (h k) (\xD8\xA3\xD9\x85\xD8\xB1 1) (g (- k 1))) "
                                           "(state (g k) (if (= k 0) 0 (h k))) (g 100000000)"));
        const wxString steps = MessageText(1200);
        ASSERT_TRUE(RunEventsUntil([&] { return d->GetPromptPage()->GetTranscript().Contains(steps); }, kBound));
        EXPECT_TRUE(RunEventsUntilSettled());
        const wxString said = d->GetPromptPage()->GetTranscript().Mid(before);
        const wxString refused = MessageText(1201) + wxString::FromUTF8("\xD8\xA3\xD9\x85\xD8\xB1 \xC3\x97");
        EXPECT_TRUE(said.StartsWith(refused)) << said;
        EXPECT_EQ(said.Freq('\n'), 2) << said;
        EXPECT_TRUE(said.EndsWith(steps + "\n")) << said;
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "collab_note_once_arabic" : "collab_note_once_english").empty());
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
    g_scriptConsoleSink = sink;
}

// The user's change waiting behind the session's texts, as the prompt line says it in
// English and Arabic.
TEST_F(ScreenshotCollabConnected, TheUsersChangeThatWaitsInEnglishAndArabic)
{
    WorkClockInPlace clock;
    StillSourceClock();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    InEachLanguage([&](CollabRelay& relay, qoDesk* d, int language) {
        ASSERT_TRUE(UndoWaitsBehindASpentShare(relay, d)) << PromptDrawn(d);
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "collab_change_waits_arabic" : "collab_change_waits_english").empty());
        NextSourceWindow();
        ASSERT_TRUE(RunEventsUntil([&] { return d->SentTextsAwaited() == 0; }, kBound));
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    });
}

// A peer's undo takes out the wall the user has selected while the user is typing its new
// height: the inspector falls back to the Selection form with nothing selected, and
// neither the typed height nor any edit of the wall's old form changes the document or
// reaches the server, also once a later step has freed the wall. Pictures of the
// inspector then, in English and Arabic.
class ScreenshotCollabInspector : public CollabClientTest {};

TEST_F(ScreenshotCollabInspector, APeersUndoOfTheSelectedWallLeavesNoFormOfIt)
{
    CollabRelay relay;
    auto walls = [] { return g_document->currentFloor->walls->count; };
    CountSentSteps();
    int& sent = SentSteps();
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        WallRecord* wall = SelectAPeersWall(d, relay);
        ASSERT_NE(wall, nullptr);
        const uint32_t before = walls() - 1;
        qoParameterPage* inspector = d->GetParameterPage();
        const InspectorForm wallForm = inspector->GetForm();
        wxGrid* grid = inspector->GetGrid();
        const wxString wallTitle = grid->GetCellValue(0, 0);
        const int heightRow = 4;
        ASSERT_EQ(grid->GetCellValue(heightRow, 1), "3.00");
        grid->SetGridCursor(heightRow, 1);
        grid->EnableCellEditControl();
        wxGridCellEditor* editor = grid->GetCellEditor(heightRow, 1);
        auto* typed = dynamic_cast<wxTextEntry*>(editor->GetControl());
        editor->DecRef();
        ASSERT_NE(typed, nullptr);
        typed->ChangeValue("5");
        const int sentBefore = sent;
        const uint32_t journal = g_document->journal->count;
        const double templateHeight = g_document->wallTemplate->height;

        relay.SendToAll(CollabCommandFrame(kUndo));
        ASSERT_TRUE(RunEventsUntil([&] { return walls() == before; }, kBound));
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(inspector->GetForm().shownElement, nullptr) << "the wall's form is gone";
        EXPECT_NE(grid->GetCellValue(0, 0), wallTitle);
        EXPECT_EQ(grid->GetCellValue(grid->GetNumberRows() - 1, 0), MessageText(INSPECTOR_NOTHING_SELECTED));
        // The height typed into the wall's form is entered now, if its cell is still open.
        if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
        ASSERT_TRUE(RunEventsUntilSettled());
        auto unchanged = [&](const char* when) {
            EXPECT_DOUBLE_EQ(g_document->wallTemplate->height, templateHeight) << when;
            EXPECT_EQ(g_document->journal->count, journal) << when;
            EXPECT_EQ(sent, sentBefore) << when;
        };
        unchanged("the typed height");
        for (int32_t row = 1; row <= static_cast<int32_t>(wallForm.rows.size()); ++row)
            EXPECT_EQ(InspectorEdit(wallForm, row, L"7"), 0) << row;
        unchanged("an edit of the old form");

        // A peer's lamp drops the undone wall from the journal, which frees it.
        const uint32_t lamps = Lamps();
        relay.SendToAll(CollabCommandFrame("(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)"));
        ASSERT_TRUE(RunEventsUntil([&] { return Lamps() == lamps + 1; }, kBound));
        ASSERT_TRUE(RunEventsUntilSettled());
        const uint32_t steps = g_document->journal->count;
        for (int32_t row = 1; row <= static_cast<int32_t>(wallForm.rows.size()); ++row) {
            EXPECT_EQ(InspectorEdit(wallForm, row, L"7"), 0) << row;
            EXPECT_EQ(InspectorEditAttribute(wallForm, row, L"7"), 0) << row;
        }
        EXPECT_DOUBLE_EQ(g_document->wallTemplate->height, templateHeight);
        EXPECT_EQ(g_document->journal->count, steps);
        EXPECT_EQ(sent, sentBefore);
        EXPECT_FALSE(SaveScreenshot(inspector, language == 1 ? "inspector_peer_undo_arabic" : "inspector_peer_undo_english")
                         .empty());
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}
