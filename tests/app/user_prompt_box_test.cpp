// The prompt box as a user meets it in a wide window: the program started in Arabic (English
// through the Help menu), connected with File > Connection to the test relay, whose peer's
// spheres fill the session's share of memory; the session ends and its message stands in the
// box over the prompt line. Real clicks on the display server, the pointer away from the box,
// reach the menus as they do without the box, and a new document puts the box away.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "model/document.h"
#include "model/io/collab_frames.h"
#include "model/messages.h"
#include "model/settings.h"
#include "script/script_runner.h"
#include "tests/app/app_test_support.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"
#include "tests/support/collab_relay.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"
#include "tests/support/work_clock.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

constexpr int kBound = 30000;
// The session's texts filled their share of memory: the connection ended.
constexpr int32_t kShareFilled = 1347;
// Too wide for the prompt line of the wide window too, in either language.
constexpr int32_t kAnotherLongPrompt = 1293;
// "(عرف ح (دالة (ن) (كرة 1 32) (ح (+ ن 1))))(ح 0)": spheres without end, each kept in the
// document without a journal step.
const char kSpheres[] = "(\xD8\xB9\xD8\xB1\xD9\x81 \xD8\xAD (\xD8\xAF\xD8\xA7\xD9\x84\xD8\xA9 (\xD9\x86) "
                        "(\xD9\x83\xD8\xB1\xD8\xA9 1 32) (\xD8\xAD (+ \xD9\x86 1))))(\xD8\xAD 0)";
// The user's window, as the fault was met in it.
const wxSize kWide(1600, 1000);

const int32_t kLanguages[] = {1, 2};  // the start's Arabic, then English through the Help menu

wxString PromptLine(qoDesk* d) { return d->GetStatusBar()->GetStatusText(1); }
bool Connected() { return g_document && g_document->connected == 1; }

// The questions the commands ask (whether to save the work) are answered No, and counted.
int s_questions = 0;
SaveAnswer AnswerNo(const wxString&, const wxString&, bool, SaveAnswer)
{
    ++s_questions;
    return ANSWER_NO;
}

class SpentShareBox : public UserSessionTest {
protected:
    void SetUp() override
    {
        std::memcpy(savedHost_, g_pluginHost, sizeof savedHost_);
        savedLimits_ = g_scriptOutsideLimits;
        savedSourceClock_ = g_scriptSourceClock;
        savedAsk_ = g_deskPrompts.ask;
        g_deskPrompts.ask = AnswerNo;
        s_questions = 0;
        g_scriptOutsideLimits.bytes = 4u << 20;
    }
    void TearDown() override
    {
        session_.Close();
        ScriptDocumentSourcesEnd();
        g_deskPrompts.ask = savedAsk_;
        g_scriptSourceClock = savedSourceClock_;
        g_scriptOutsideLimits = savedLimits_;
        std::memcpy(g_pluginHost, savedHost_, sizeof savedHost_);
    }

    // The main window in `language` (the start's Arabic, then English through the Help
    // menu), 1600 x 1000 with its menu bar's titles on screen. Null (with a failure) when it
    // does not come.
    qoDesk* DeskIn(int32_t language)
    {
        qoDesk* d = language == 1 ? session_.Start()
                                  : (session_.SwitchToEnglishThroughHelpMenu() ? session_.Desk() : nullptr);
        if (!d) return nullptr;
        // The screen is narrower than the window: a right-to-left window stands with its
        // reading edge, where its menus begin, on screen.
        const int x = language == 1 ? std::min(0, wxGetDisplaySize().x - kWide.x) : 0;
        d->SetSize(x, 0, kWide.x, kWide.y);
        EXPECT_TRUE(RunEventsUntilSettled());
        return d;
    }

    // Connects `d` with File > Connection to the relay, whose peer's spheres fill the
    // session's share: the session ends and its message stands in the box. False (with a
    // failure) when it does not.
    bool SpendTheShare(qoDesk* d)
    {
        ScriptDocumentSourcesEnd();
        StillSourceClock();
        std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", relay_.HostSetting().c_str());
        std::snprintf(g_document->currentUser->name, sizeof g_document->currentUser->name, "alice");
        if (!session_.ChooseMenuItem(CMD_CONNECT)) return false;
        if (!RunEventsUntil(Connected, kBound)) {
            ADD_FAILURE() << "not connected: " << PromptLine(d).utf8_string();
            return false;
        }
        WorkClockInPlace clock;
        relay_.SendToAll(CollabCommandFrame(kSpheres));
        if (!RunEventsUntil([d] { return !Connected() && PromptLine(d) == MessageText(kShareFilled) + " "; }, kBound)) {
            ADD_FAILURE() << "the session did not end for its share: " << PromptLine(d).utf8_string();
            return false;
        }
        EXPECT_TRUE(RunEventsUntilSettled());
        if (!d->GetPromptBox() || !d->GetPromptBox()->IsShown()) {
            ADD_FAILURE() << "the spent share's message is not in the box";
            return false;
        }
        return true;
    }
    qoDesk* DeskWithTheBox(int32_t language)
    {
        qoDesk* d = DeskIn(language);
        return d && SpendTheShare(d) ? d : nullptr;
    }

    // The middle of the title of `menu` in the menu bar, away from the box; whether `menu` is open.
    static wxPoint OverTitle(wxMenu* menu)
    {
        const wxRect title = ToolkitWidgetScreenRect(menu->m_owner);
        return title.GetPosition() + title.GetSize() / 2;
    }
    static bool MenuOpen(wxMenu* menu) { return !ToolkitWidgetScreenRect(menu->m_menu).IsEmpty(); }
    // The user's model procedure counts its runs from now: how many it counted so far.
    static double CountRuns()
    {
        EvaluateScript(CountingModel("").c_str(), 0);
        return UserCounter("runs");
    }

    CollabRelay relay_;

private:
    char savedHost_[sizeof g_pluginHost] = {};
    ScriptOutsideLimits savedLimits_;
    uint64_t (*savedSourceClock_)() = nullptr;
    SaveAnswer (*savedAsk_)(const wxString&, const wxString&, bool, SaveAnswer) = nullptr;
};

class RealInputSpentShareBox : public SpentShareBox {};
class ScreenshotSpentShareBox : public SpentShareBox {};

}  // namespace

// With the box up and the pointer away from it, one click on the Display title opens its
// menu, in either direction of text.
TEST_F(RealInputSpentShareBox, TheFirstClickOnTheMenuBarOpensTheMenu)
{
    for (int32_t language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* d = DeskWithTheBox(language);
        ASSERT_NE(d, nullptr);
        wxMenu* display = d->GetMenuBar()->GetMenu(2);
        const wxPoint at = OverTitle(display);
        ASSERT_FALSE(d->GetPromptBox()->GetScreenRect().Contains(at));
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        ASSERT_TRUE(RunEventsUntilSettled());
        sim.MouseClick();
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_TRUE(MenuOpen(display)) << "the click opened nothing";
        sim.Char(WXK_ESCAPE);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
}

// With the box up, Display > Floor chosen with the mouse does its work: the user's model
// procedure runs.
TEST_F(RealInputSpentShareBox, DisplayFloorChosenWithTheMouseRuns)
{
    for (int32_t language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* d = DeskWithTheBox(language);
        ASSERT_NE(d, nullptr);
        const double runs = CountRuns();
        ASSERT_TRUE(session_.ChooseMenuItem(CMD_FLOOR_VIEW));
        EXPECT_TRUE(RunEventsUntil([&] { return UserCounter("runs") == runs + 1; }, kBound))
            << "the user's model procedure did not run";
    }
}

// With the box up, Display > Floor chosen as a quick hand (or `xdotool mousemove X Y click 1`)
// does it: the pointer moved onto the title, then onto the item, and pressed at once each
// time. The menu's opening puts the box away, so that the open menu is the one window over
// the main one, and the command does its work.
TEST_F(RealInputSpentShareBox, DisplayFloorClickedAtOnceRunsAndTheMenuPutsTheBoxAway)
{
    FakeKeyboard hand;
    ASSERT_TRUE(hand.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    for (int32_t language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* d = DeskWithTheBox(language);
        ASSERT_NE(d, nullptr);
        const double runs = CountRuns();
        wxMenu* display = d->GetMenuBar()->GetMenu(2);
        const wxPoint title = OverTitle(display);
        hand.ClickAtOnce(title.x, title.y);
        ASSERT_TRUE(RunEventsUntil([display] { return MenuOpen(display); }, kBound)) << "the click opened nothing";
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(d->GetPromptBox()->IsShown()) << "the box stands beside the open menu";
        EXPECT_NE(session_.Screenshot(language == 1 ? "spent_share_menu_ar" : "spent_share_menu_en"), "");
        const wxRect item = ToolkitWidgetScreenRect(display->FindItem(CMD_FLOOR_VIEW)->GetMenuItem());
        ASSERT_FALSE(item.IsEmpty()) << "Display > Floor is not on screen";
        hand.ClickAtOnce(item.x + item.width / 2, item.y + item.height / 2);
        EXPECT_TRUE(RunEventsUntil([&] { return UserCounter("runs") == runs + 1; }, kBound))
            << "the user's model procedure did not run";
        EXPECT_TRUE(RunEventsUntil([display] { return !MenuOpen(display); }, kBound)) << "the menu stayed open";
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(d->GetPromptBox()->IsShown()) << "the box came back for the message the menu put away";
    }
}

// A click on the window puts the box away for its message: the window given up and taken
// back, moved or resized, leaves it away; the next message too wide for the line brings it
// back, and so does the spent share's message written anew.
TEST_F(RealInputSpentShareBox, TheBoxClickedAwayStaysAwayUntilANewMessage)
{
    for (int32_t language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* d = DeskWithTheBox(language);
        ASSERT_NE(d, nullptr);
        qoPromptBox* box = d->GetPromptBox();
        int activations = 0;
        d->Bind(wxEVT_ACTIVATE, [&activations](wxActivateEvent& event) {
            event.Skip();
            ++activations;
        });
        // The pointer read-out beside the prompt line: a click there changes nothing.
        wxRect field;
        ASSERT_TRUE(d->GetStatusBar()->GetFieldRect(2, field));
        const wxPoint readOut = d->GetStatusBar()->ClientToScreen(field.GetPosition() + field.GetSize() / 2);
        ASSERT_FALSE(box->GetScreenRect().Contains(readOut));
        wxUIActionSimulator sim;
        ASSERT_TRUE(ClickUntil(sim, readOut, [box] { return !box->IsShown(); })) << "the click left the box up";

        // Another window of the program over the main one, then the main one again.
        wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(40, 40), wxSize(300, 200));
        other->Show();
        other->Raise();
        ASSERT_TRUE(ClickUntil(sim, other->GetScreenRect().GetPosition() + wxPoint(150, 100),
                               [&activations] { return activations > 0; }));
        other->Destroy();
        ASSERT_TRUE(ClickUntil(sim, readOut, [&activations] { return activations > 1; }))
            << "the main window was not given up and taken back (" << activations << ")";
        d->SetSize(d->GetSize() - wxSize(0, 40));
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(box->IsShown()) << "the box came back for the message it was clicked away from";
        EXPECT_EQ(PromptLine(d), MessageText(kShareFilled) + " ");

        for (int32_t message : {kAnotherLongPrompt, kShareFilled}) {
            ShowPrompt(message, "");
            ASSERT_TRUE(RunEventsUntilSettled());
            EXPECT_TRUE(box->IsShown()) << "message " << message << " is not in the box";
        }
    }
}

// File > New, and a new Connection, each chosen with the mouse: the document whose share was
// spent is offered for saving and replaced, and the box goes with its message.
TEST_F(RealInputSpentShareBox, FileNewAndConnectionPutTheBoxAway)
{
    for (int32_t language : kLanguages) {
        qoDesk* d = DeskIn(language);
        ASSERT_NE(d, nullptr);
        for (int command : {int(wxID_NEW), int(CMD_CONNECT)}) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", command " << command);
            ASSERT_TRUE(SpendTheShare(d));
            const int questions = s_questions;
            ASSERT_TRUE(session_.ChooseMenuItem(command));
            if (command == CMD_CONNECT) {
                EXPECT_TRUE(RunEventsUntil(Connected, kBound)) << PromptLine(d).utf8_string();
                EXPECT_FALSE(ScriptPeerMemorySpent()) << "the new document has no share of its own";
            }
            ASSERT_TRUE(RunEventsUntilSettled());
            EXPECT_EQ(s_questions, questions + 1) << "the work was not offered for saving";
            EXPECT_FALSE(d->GetPromptBox()->IsShown()) << PromptLine(d).utf8_string();
            EXPECT_NE(PromptLine(d), MessageText(kShareFilled) + " ");
            if (Connected()) {
                ASSERT_TRUE(session_.ChooseMenuItem(CMD_DISCONNECT));
            }
        }
    }
}

// The wide window with the spent share's message in its box, in Arabic and English; looked
// at, not compared.
TEST_F(ScreenshotSpentShareBox, TheSpentShareInTheBoxInArabicAndEnglish)
{
    for (int32_t language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* d = DeskWithTheBox(language);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(PromptLine(d), MessageText(kShareFilled) + " ");
        EXPECT_FALSE(session_.Screenshot(language == 1 ? "spent_share_box_ar" : "spent_share_box_en").empty());
        // The Help menu is the disconnected window's: the next language is reached from here.
    }
}
