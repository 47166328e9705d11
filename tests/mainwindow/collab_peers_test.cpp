// Two collaboration clients in one process, each with a document of its own, connected to
// the test relay: whatever each sends (creations, undos, redos, deletions, a change of
// the current floor), both apply only what comes back, and both end with the same
// document and the same journal.
#include <cstring>
#include <functional>

#include "app/forwarders.h"
#include "desk_commands_support.h"
#include "mainwindow/collab_link.h"
#include "mainwindow/display_commands.h"
#include "model/io/collab_frames.h"
#include "model/io/project_stream.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/support/collab_relay.h"
#include "tests/support/document_fingerprint.h"
#include "tools/interface_seams.h"
#include "tools/posted_steps.h"
#include "tools/tool_dispatcher.h"

namespace {

constexpr int kBound = 20000;

// One client: a link and a document. The first peer's document is g_document; the
// second's waits in a spare record and is exchanged into g_document while it acts.
struct Peer {
    CollabLink link;
    DocumentState* away = nullptr;
    size_t applied = 0;
    // The restricted state of the texts that come through the link, as the desk keeps one.
    ScriptState* script = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ~Peer() { ScriptSourceEnd(script); }
};

Peer* s_acting = nullptr;

// The journal remembers where its last search for the newest applied transaction ended,
// by the journal's list object, which the exchange of two records keeps: a search in an
// empty stand-in list makes it start afresh in the records now in place.
void Exchange(DocumentState* away)
{
    DocumentSwap(g_document, away);
    static List* const standIn = ListCreate(ListComparePointer, nullptr);
    List* journal = g_document->journal;
    g_document->journal = standIn;
    JournalFindLastApplied();
    g_document->journal = journal;
}

void Act(Peer& peer, const std::function<void()>& action)
{
    if (peer.away) Exchange(peer.away);
    s_acting = &peer;
    action();
    s_acting = nullptr;
    if (peer.away) Exchange(peer.away);
}

// What the tools send goes out through the acting peer's link.
void SendThroughActingPeer(const wchar_t* text)
{
    if (s_acting) s_acting->link.Send(RemoteCommandFrame(text));
}

class CollabPeersTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        savedHooks_ = g_scriptPorts.document;
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_toolPorts.sendRemoteCommand = SendThroughActingPeer;
    }
    void TearDown() override
    {
        g_toolPorts.sendRemoteCommand = [](const wchar_t*) {};
        g_scriptPorts.document = savedHooks_;
        DeskCommandsTest::TearDown();
    }

private:
    ScriptDocumentHooks savedHooks_;
};

}  // namespace

TEST_F(CollabPeersTest, TwoClientsEndWithTheSameDocument)
{
    CollabRelay relay;
    ASSERT_TRUE(relay.Listening());
    Peer alice, bob;
    bob.away = DocumentSpareCreate();
    ASSERT_NE(bob.away, nullptr);
    ASSERT_EQ(DocumentFingerprint(), [&] {
        std::string print;
        Act(bob, [&] { print = DocumentFingerprint(); });
        return print;
    }());

    for (Peer* peer : {&alice, &bob}) {
        peer->link.SetListener({[] {},
                                [peer](const std::string& text) {
                                    Act(*peer, [&] { ScriptEvaluateFrom(peer->script, text.c_str(), 0); });
                                    ++peer->applied;
                                },
                                [](CollabLinkEnd why) { ADD_FAILURE() << "link ended " << why; }});
        ASSERT_TRUE(peer->link.Open(relay.HostSetting()));
    }
    ASSERT_TRUE(RunEventsUntil([&] { return alice.link.IsOpen() && bob.link.IsOpen(); }, kBound));
    alice.link.Send(CollabAnnouncementFrame("alice"));
    bob.link.Send(CollabAnnouncementFrame("bob"));
    for (Peer* peer : {&alice, &bob}) Act(*peer, [] { g_document->connected = 1; });

    // Each step is one peer's; both wait for every frame to come back before the next.
    auto settle = [&] {
        return RunEventsUntil(
            [&] {
                const size_t echoed = relay.Echoed().size();
                return alice.applied == echoed && bob.applied == echoed;
            },
            kBound);
    };
    auto send = [](const wchar_t* text) { return [text] { g_toolPorts.sendRemoteCommand(text); }; };
    auto tool = [](int32_t id) { return [id] { RunToolOnce(id); }; };
    // Deletes the newest lamp through the deletion tool.
    auto deleteLastLamp = [] {
        ASSERT_GT(g_document->lamps->count, 0u);
        SelectionClear();
        static_cast<ElementHeader*>(g_document->lamps->tail->item)->selected = 1;
        RunToolOnce(TOOL_DELETION);
    };
    // Makes the floor that is not current the current one through the make-current tool,
    // as the browser does.
    auto otherFloorCurrent = [] {
        FloorRecord* other = nullptr;
        for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors))
            if (f != g_document->currentFloor) other = f;
        ASSERT_NE(other, nullptr);
        std::snprintf(g_toolText, TOOL_TEXT_SIZE, "0 128 %d %d", other->id, g_document->currentFloor->id);
        RunToolOnce(TOOL_GEOMETRAL);
    };
    const struct {
        Peer* peer;
        std::function<void()> action;
    } steps[] = {
        {&alice, send(L"(إنارة 0 1 2 3)")},
        {&bob, send(L"(إنارة 0 4 5 6)")},
        {&alice, tool(TOOL_UNDO)},
        {&bob, tool(TOOL_REDO)},
        {&alice, deleteLastLamp},
        {&bob, tool(TOOL_UNDO)},
        {&bob, deleteLastLamp},
        {&alice, send(L"(إنارة 0 7 8 9)")},
        {&alice, tool(TOOL_UNDO)},
        {&bob, tool(TOOL_REDO)},
        {&bob, send(L"(طابق 0 -3 1 1)")},
        {&alice, otherFloorCurrent},
        {&alice, tool(TOOL_UNDO)},
        {&bob, tool(TOOL_REDO)},
    };
    size_t step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        const size_t before = relay.Echoed().size();
        Act(*s.peer, s.action);
        ASSERT_TRUE(RunEventsUntil([&] { return relay.Echoed().size() == before + 1; }, kBound));
        ASSERT_TRUE(settle());
    }

    const std::string alicePrint = DocumentFingerprint();
    std::string bobPrint;
    Act(bob, [&] { bobPrint = DocumentFingerprint(); });
    EXPECT_EQ(alicePrint, bobPrint);
    // The sequence left work in both: two lamps beside the first, two floors, the new one
    // made current.
    EXPECT_EQ(g_document->lamps->count, 3u);
    EXPECT_EQ(g_document->floors->count, 2u);
    EXPECT_EQ(g_document->currentFloor->level, -3.0);
    EXPECT_EQ(relay.Clients()[0].announcement, "alice");
    EXPECT_EQ(relay.Clients()[1].announcement, "bob");

    alice.link.SetListener({});
    bob.link.SetListener({});
    alice.link.Close();
    bob.link.Close();
    DocumentSpareDestroy(&bob.away);
}
