#pragma once
// The collaboration client's test fixture: the main window wired as the program wires it,
// the relay's address in the host setting, the console's lines, and the helpers that
// connect it and send it a peer's texts.
#include <poll.h>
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
#include "desk_commands_support.h"
#include "mainwindow/collab_commands.h"
#include "mainwindow/collab_link.h"
#include "mainwindow/display_commands.h"
#include "mainwindow/prompt_box.h"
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
#include "model/shared_session.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/gui_support/screen.h"
#include "tests/support/collab_relay.h"
#include "tests/support/outside_runaway.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"
#include "tests/support/work_clock.h"
#include "tools/interface_seams.h"
#include "tools/posted_steps.h"
#include "tools/tool_dispatcher.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// A bound that only a hang reaches.
constexpr int kBound = 20000;

// A text of the user's own as the server returns it while connected, applied as the window
// applies it: the elements the user's steps make in a shared session come this way.
inline void ReturnedText(const std::string& text)
{
    const SessionTextApplied session;
    EvaluateScript(text.c_str(), 0);
}

int64_t s_now = 0;
int64_t FakeClock() { return s_now; }

// The console's lines, in order, while it lives; the sink it found is put back after it,
// whatever assertion ends the test.
struct ConsoleCapture {
    static std::vector<std::wstring>& Lines()
    {
        static std::vector<std::wstring> lines;
        return lines;
    }
    void (*saved)(const wchar_t*) = g_scriptConsoleSink;
    ConsoleCapture()
    {
        Lines().clear();
        g_scriptConsoleSink = [](const wchar_t* line) { Lines().push_back(line); };
    }
    ~ConsoleCapture() { g_scriptConsoleSink = saved; }
    // Whether a line holds `note`.
    static bool Said(const wchar_t* note)
    {
        for (const std::wstring& line : Lines())
            if (line.find(note) != std::wstring::npos) return true;
        return false;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
};

// The prompt line as it is drawn: its prompt, and a message kept beside it.
inline wxString PromptDrawn(qoDesk* d)
{
    auto* bar = dynamic_cast<qoStatusBar*>(d->GetStatusBar());
    return bar ? bar->PromptAsDrawn() : wxString();
}
// Whether the prompt line keeps `message` while its condition lasts.
inline bool Keeps(qoDesk* d, int32_t message)
{
    auto* bar = dynamic_cast<qoStatusBar*>(d->GetStatusBar());
    return bar && bar->KeepsPrompt(MessageText(message));
}

// The interpreter, the tools and the clock wired as the program wires them, the relay's
// address in the host setting.
class CollabClientTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        std::memcpy(savedHost_, g_pluginHost, sizeof savedHost_);
        savedHooks_ = g_scriptPorts.document;
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_toolPorts.sendRemoteCommand = SendRemoteCommand;
        g_toolPorts.refreshBrowserBranches = RefreshBrowserBranches;
        g_ports.collabClock = FakeClock;
        s_now = 1000000;
    }
    void TearDown() override
    {
        g_scriptSourceClock = savedSourceClock_;
        g_scriptOutsideLimits = savedLimits_;
        g_ports.collabClock = savedClock_;
        g_toolPorts.sendRemoteCommand = [](const wchar_t*) {};
        g_toolPorts.refreshBrowserBranches = [](int32_t, int32_t) {};
        g_scriptPorts.document = savedHooks_;
        std::memcpy(g_pluginHost, savedHost_, sizeof savedHost_);
        DeskCommandsTest::TearDown();
    }

    static void UseRelay(const CollabRelay& relay)
    {
        std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", relay.HostSetting().c_str());
    }
    static void SetUserName(const char* name)
    {
        std::snprintf(g_document->currentUser->name, sizeof g_document->currentUser->name, "%s", name);
    }
    static bool Connected() { return g_document && g_document->connected == 1; }

    // The menus and console of one state, as the user sees them.
    static void ExpectState(qoDesk* d, bool connected)
    {
        wxMenuBar* bar = d->GetMenuBar();
        for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_SAVE), int(CMD_CONNECT), int(CMD_IMPORT)})
            EXPECT_EQ(bar->IsEnabled(id), !connected) << id;
        EXPECT_EQ(bar->IsEnabled(CMD_DISCONNECT), connected);
        // The whole console rests while connected, its log with its input line; the input
        // line says why.
        qoPromptPage* console = d->GetPromptPage();
        EXPECT_EQ(console->IsEnabled(), !connected);
        EXPECT_EQ(console->GetOutputLog()->IsEnabled(), !connected);
        EXPECT_EQ(console->GetInputLine()->IsEnabled(), !connected);
        EXPECT_EQ(console->GetInputLine()->GetHint(), connected ? MessageText(1346) : wxString());
        // The log says it at length, once per connection.
        const std::wstring log = console->GetOutputLog()->GetValue().ToStdWstring();
        const std::wstring why = (MessageText(1342) + "\n").ToStdWstring();
        if (connected) {
            EXPECT_EQ(log.rfind(why), log.size() - why.size()) << wxString(log).utf8_string();
        }
        EXPECT_EQ(log.find(why), log.rfind(why));
        EXPECT_EQ(g_document->connected, connected ? 1 : 0);
    }

    // What the prompt line says once connected to the relay as `name`.
    static wxString SharedLine(const CollabRelay& relay, const char* name)
    {
        return MessageText(1340) + " " +
               wxString::FromUTF8(CollabSharedWith(relay.HostSetting().c_str(), name, MessageText(1341).utf8_string()));
    }

    // Connects through the menu and waits for the connected state.
    void Connect(qoDesk* d, const CollabRelay& relay)
    {
        UseRelay(relay);
        Choose(d, CMD_CONNECT);
        ASSERT_TRUE(RunEventsUntil(Connected, kBound));
    }

    // A main window of its own and a relay of its own (with the fault given), for one row of
    // a table or one test.
    struct OwnSession {
        explicit OwnSession(RelayFault fault = RELAY_PLAIN) : relay(fault) {}
        CollabRelay relay;
        TestDesk desk;
        qoDesk* const d = desk.desk;
        CollabLink* const link = d->GetCollabLink();
    };
    // Connects the session's window to its relay as "alice".
    void ConnectAsAlice(OwnSession& session)
    {
        SetUserName("alice");
        Connect(session.d, session.relay);
    }

    // True when an event posted now is handled: nothing holds the window.
    static bool Responsive(qoDesk* d)
    {
        bool handled = false;
        d->CallAfter([&handled] { handled = true; });
        return RunEventsUntil([&] { return handled; }, kBound);
    }

    uint32_t Lamps() const { return g_document->lamps->count; }

    // What the client sends the server for the user's steps, counted from CountSentSteps on.
    static int& SentSteps()
    {
        static int sent = 0;
        return sent;
    }
    static void CountSentSteps()
    {
        SentSteps() = 0;
        g_toolPorts.sendRemoteCommand = [](const wchar_t* text) {
            ++SentSteps();
            SendRemoteCommand(text);
        };
    }

    // Connects the window as "alice", has a peer make a wall and the user select it alone,
    // its form shown in the inspector; the wall, or null when that did not come about.
    WallRecord* SelectAPeersWall(qoDesk* d, CollabRelay& relay)
    {
        d->SetSize(0, 0, 1280, 1000);
        d->Raise();
        SetUserName("alice");
        Connect(d, relay);
        const uint32_t before = g_document->currentFloor->walls->count;
        relay.SendToAll(CollabCommandFrame("(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 12 0 16 0)"));
        if (!RunEventsUntil([&] { return g_document->currentFloor->walls->count == before + 1; }, kBound)) return nullptr;
        auto* wall = static_cast<WallRecord*>(g_document->currentFloor->walls->tail->item);
        SelectAlone(wall);
        if (!RunEventsUntilSettled() || d->GetParameterPage()->GetForm().shownElement != wall) return nullptr;
        return wall;
    }

    // A press of the plan view, as the mouse gives it.
    static void PressPlan(qoDesk* d, int x, int y) { SendLeftClick(d->GetFloorCanvas(), x, y); }

    // Sends a peer's text and waits until the window has read and applied it, and has run
    // what it asked of the views (or left it waiting for the peer's share, when `waits`).
    static bool PeerText(CollabRelay& relay, CollabLink* link, const std::string& text, bool waits = false)
    {
        const uint64_t read = link->BytesRead();
        const std::string frame = CollabCommandFrame(text.c_str());
        relay.SendToAll(frame);
        return RunEventsUntil(
            [&] {
                return link->BytesRead() >= read + frame.size() && link->Waiting() == 0 && !link->InFrame() &&
                       !link->Paused() && !RefreshRequestsPosted() && (waits || RefreshRequestsWaiting() == 0);
            },
            kBound);
    }

private:
    char savedHost_[sizeof g_pluginHost] = {};
    ScriptDocumentHooks savedHooks_;
    int64_t (*savedClock_)() = g_ports.collabClock;
    uint64_t (*savedSourceClock_)() = g_scriptSourceClock;
    ScriptOutsideLimits savedLimits_ = g_scriptOutsideLimits;
};

// The main window connected to its own relay as "alice", in the interface language
// Language(), the source clock standing and the console's lines captured.
class ConnectedDeskTest : public CollabClientTest {
protected:
    void SetUp() override
    {
        CollabClientTest::SetUp();
        g_language = Language();
        StillSourceClock();
        console_.reset(new ConsoleCapture());
        desk_.reset(new TestDesk());
        d = desk_->desk;
        SetUserName("alice");
        UseRelay(relay);
        Choose(d, CMD_CONNECT);
        ASSERT_TRUE(RunEventsUntil(Connected, kBound));
    }
    void TearDown() override
    {
        if (Connected()) {
            ScriptedPrompts prompts;
            if (JournalIsModified()) prompts.answers = {ANSWER_NO};
            Choose(d, CMD_DISCONNECT);
        }
        desk_.reset();
        console_.reset();
        CollabClientTest::TearDown();
    }
    virtual int Language() const { return 2; }

    CollabRelay relay;
    qoDesk* d = nullptr;

private:
    std::unique_ptr<ConsoleCapture> console_;
    std::unique_ptr<TestDesk> desk_;
};

// Pictures of the connected window, in English and Arabic: the prompt line saying with
// whom the document is shared, and the console resting, its input line saying why. They
// are looked at, not compared.
class ScreenshotCollabConnected : public CollabClientTest {
protected:
    // The user's name in the picture's language: "سلمى" in Arabic.
    static const char* UserIn(int language) { return language == 1 ? "\xD8\xB3\xD9\x84\xD9\x85\xD9\x89" : "alice"; }
    // The window at the pictures' size and in front, connected to `relay` as the language's user.
    void ConnectForPicture(qoDesk* d, const CollabRelay& relay, int language)
    {
        d->SetSize(0, 0, 1280, 1000);
        d->Raise();
        SetUserName(UserIn(language));
        Connect(d, relay);
    }
    // picture(relay, d, language) in English, then Arabic, each in a window of its own connected
    // for the picture to a relay of its own.
    template <class Picture>
    void InEachLanguage(Picture picture)
    {
        for (int language : {2, 1}) {
            g_language = language;
            CollabRelay relay;
            TestDesk desk;
            ConnectForPicture(desk.desk, relay, language);
            picture(relay, desk.desk, language);
        }
    }
};

}  // namespace
