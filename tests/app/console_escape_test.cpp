// Long work typed in the script console, as a user meets it: the program started in
// Arabic, the console shown from the Display menu, lines entered with the Enter key and
// Escape pressed on the display server while one call moves a sphere 200,000 times.
// Each case runs in both languages and leaves a picture of the console.
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "base/list.h"
#include "base/services.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "model/messages.h"
#include "script_windows/qoPromptPage.h"
#include "tests/app/app_test_support.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"
#include "widgets/texts.h"

namespace {

const int32_t kLanguages[] = {1, 2};  // the start's Arabic, then English through the Help menu

wxString Suffix() { return g_language == 1 ? "_ar" : "_en"; }

// The first solid of the document, or null.
const SolidRecord* FirstSolid()
{
    return g_document && g_document->solids ? ListItemAs<SolidRecord>(g_document->solids, 0) : nullptr;
}

std::vector<Vec4> VerticesOf(const SolidRecord* solid)
{
    std::vector<Vec4> positions;
    if (solid && solid->vertices)
        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) positions.push_back(v->position);
    return positions;
}

bool SamePlaces(const std::vector<Vec4>& a, const std::vector<Vec4>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

// Escape pressed on the display server once the call has started moving the sphere (its
// first vertex has left its place), seen when the interpreter reads the key. Released by
// the test after the call has returned.
struct EscapeWatch {
    FakeKeyboard keyboard;
    int32_t (*realKeys)(int32_t) = nullptr;
    double startX = 0;
    int reads = 0;
    bool pressed = false;
    bool movingWhenPressed = false;
};
EscapeWatch* s_watch = nullptr;

int32_t PressEscapeWhileMoving(int32_t which)
{
    EscapeWatch& w = *s_watch;
    if (which == 1 && !w.pressed) {
        ++w.reads;
        const std::vector<Vec4> now = VerticesOf(FirstSolid());
        const bool moving = !now.empty() && now.front().x > w.startX + 0.5;
        // Pressed anyway after a bound that only a call that never moves the sphere reaches:
        // the interpreter reads the key once every 20 ms of processor time.
        if (moving || w.reads >= 1000) {
            w.pressed = true;
            w.movingWhenPressed = moving;
            w.keyboard.Press(kEscape, true);
        }
    }
    return w.realKeys(which);
}

class RealInputConsoleEscape : public UserSessionTest {
protected:
    // The main window in `language`: the program started in Arabic for the first,
    // switched to English through the Help menu for the second. Null when it failed.
    qoDesk* DeskIn(int32_t language)
    {
        if (language == 1) return session_.Start();
        return session_.SwitchToEnglishThroughHelpMenu() ? session_.Desk() : nullptr;
    }

    wxString Console(const wxString& line) { return session_.ConsoleLine(line); }
};

const wxString kSphere = wxString::FromUTF8("(كرة 1 64)");
const wxString kManyTimesTheSphere = wxString::FromUTF8(
    "(عرف (rep k l) (if (= k 0) l (rep (- k 1) (ثنائي 1 l)))) (عرف many (rep 200000 (_ 1)))");
const wxString kMoveManyTimes = wxString::FromUTF8("(إزاحة 1 0 0 many)");
const wxString kCircular = wxString::FromUTF8("(عرف c (_ 1 1)) (غير-فضل! (فضل c) c)");
const wxString kAreaOfCircular = wxString::FromUTF8("(مساحة c)");

// One call that moves a sphere 200,000 times, typed in the console, stops at a real press
// of Escape with the note in the interface's language; the sphere is back where it was
// and the console goes on. An area asked of a circular list answers with its note at once.
TEST_F(RealInputConsoleEscape, EscapeStopsALongCallAndACircularListAnswersAtOnce)
{
    for (int32_t language : kLanguages) {
        qoDesk* desk = DeskIn(language);
        ASSERT_NE(desk, nullptr) << language;
        SCOPED_TRACE(testing::Message() << "language " << language);
        // The console shown as the user shows it, from the Display menu.
        ASSERT_TRUE(session_.ChooseMenuItem(CMD_ATTRIBUTE_PANES));
        qoPromptPage* console = desk->GetPromptPage();
        ASSERT_NE(console, nullptr);
        ASSERT_TRUE(console->IsShownOnScreen());

        if (language == 1) Console(kSphere);
        ASSERT_NE(FirstSolid(), nullptr);
        const uint32_t solids = g_document->solids->count;
        const std::vector<Vec4> before = VerticesOf(FirstSolid());
        ASSERT_GT(before.size(), 1000u) << "a sphere of many vertices, long to move";
        Console(kManyTimesTheSphere);

        EscapeWatch watch;
        ASSERT_TRUE(watch.keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
        watch.realKeys = g_services.IsKeyDown;
        watch.startX = before.front().x;
        s_watch = &watch;
        g_services.IsKeyDown = PressEscapeWhileMoving;
        const size_t start = console->GetTranscript().length();
        console->GetInputLine()->SetValue(wxString());
        console->GetInputLine()->WriteText(kMoveManyTimes);
        session_.PressKey(console->GetInputLine(), WXK_RETURN);
        g_services.IsKeyDown = watch.realKeys;
        s_watch = nullptr;
        const wxString interrupted = MessageText(1237);
        const bool noted = RunEventsUntil(
            [&] { return console->GetTranscript().Mid(start).Find(interrupted) != wxNOT_FOUND; }, 60000);
        watch.keyboard.Press(kEscape, false);
        ASSERT_TRUE(RunEventsUntilSettled());

        EXPECT_TRUE(watch.pressed) << "Escape was never read while the call ran";
        EXPECT_TRUE(watch.movingWhenPressed) << "Escape came before the sphere moved";
        EXPECT_TRUE(noted) << console->GetTranscript().Mid(start);
        EXPECT_TRUE(console->GetTranscript().Mid(start).StartsWith(kMoveManyTimes + ": "))
            << console->GetTranscript().Mid(start);
        EXPECT_EQ(g_document->solids->count, solids);
        EXPECT_TRUE(SamePlaces(VerticesOf(FirstSolid()), before)) << "the sphere is not back where it was";
        EXPECT_EQ(Console("(+ 1 2)"), "(+ 1 2): 3.00");

        // A circular list: the walk stops where it comes back on itself.
        Console(kCircular);
        const wxString area = Console(kAreaOfCircular);
        EXPECT_TRUE(area.StartsWith(kAreaOfCircular + ": ")) << area;
        EXPECT_NE(area.Find(MessageText(1204)), wxNOT_FOUND) << area;
        EXPECT_EQ(Console("(+ 1 2)"), "(+ 1 2): 3.00");

        EXPECT_NE(SaveScreenshot(console, "console_escape" + Suffix()), "");
    }
}

// Counts the times the gauge is put back to 0 and taps Escape on the display server at the
// `tapAt`th: the solver's last, just before the experiment's last repaint and after its last
// read of the key (the one after it is the experiment's own end, with no repaint). Counts the
// reads of the key and the presses read down from then on.
struct TapAtTheFlowsEnd {
    static inline FakeKeyboard* keyboard = nullptr;
    static inline void (*shown)(int32_t) = nullptr;
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline bool tapped = false;
    static inline int zeros = 0, tapAt = 0, readsAfter = 0, downAfter = 0;
    TapAtTheFlowsEnd(FakeKeyboard* k, int at)
    {
        keyboard = k;
        tapAt = at;
        tapped = false;
        zeros = readsAfter = downAfter = 0;
        shown = g_services.ShowProgress;
        real = g_services.IsKeyDown;
        g_services.ShowProgress = [](int32_t percent) {
            shown(percent);
            if (percent > 0 || ++zeros != tapAt) return;
            tapped = true;
            keyboard->Press(kEscape, true);
            keyboard->Press(kEscape, false);
            SyncToolkitDisplay();
        };
        g_services.IsKeyDown = [](int32_t which) {
            const int32_t down = real(which);
            if (which == 1 && tapped) {
                ++readsAfter;
                downAfter += down;
            }
            return down;
        };
    }
    ~TapAtTheFlowsEnd()
    {
        g_services.ShowProgress = shown;
        g_services.IsKeyDown = real;
    }
};

const wxString kSpin = "(state (spin n) (if (= n 0) 0 (spin (- n 1)))) (spin 400000)";

}  // namespace

// A tap of Escape in the flow experiment's last repaint, after its last read of the key, was
// meant for the experiment and stops nothing later: the user's next text, typed in the
// console, reads the key as it goes and runs to its end.
TEST_F(RealInputConsoleEscape, ATapInTheFlowExperimentsLastRepaintStopsNoLaterText)
{
    qoDesk* desk = DeskIn(1);
    ASSERT_NE(desk, nullptr);
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    // The experiment's files beside the project; a small window, a short experiment.
    ASSERT_EQ(DocumentSetPath(g_document, session_.Folder().File("flow.okf").wc_str()), 1);
    desk->SetSize(400, 320);
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_ATTRIBUTE_PANES));
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_ELEVATION_VIEW));
    qoPromptPage* console = desk->GetPromptPage();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->IsShownOnScreen());
    // A first run tells how often the gauge goes back to 0; turned off and on, the same run
    // again, tapped at the solver's last.
    int zeros = 0;
    {
        TapAtTheFlowsEnd count(&keyboard, -1);
        ASSERT_TRUE(session_.ChooseMenuItem(CMD_SIMULATION));
        zeros = TapAtTheFlowsEnd::zeros;
    }
    ASSERT_GE(zeros, 2);
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_SIMULATION));
    {
        TapAtTheFlowsEnd tap(&keyboard, zeros - 1);
        ASSERT_TRUE(session_.ChooseMenuItem(CMD_SIMULATION));
        ASSERT_TRUE(TapAtTheFlowsEnd::tapped);
        EXPECT_EQ(TapAtTheFlowsEnd::zeros, zeros);
        EXPECT_EQ(TapAtTheFlowsEnd::readsAfter, 0) << "the tap came before the experiment's last read";
        ASSERT_TRUE(wxFileExists(session_.Folder().File("test2.png")));

        const wxString answer = Console(kSpin);
        EXPECT_TRUE(answer.EndsWith("\n0.00")) << answer.utf8_string();
        EXPECT_EQ(answer.Find(MessageText(1237)), wxNOT_FOUND);
        EXPECT_GT(TapAtTheFlowsEnd::readsAfter, 0) << "the text never read Escape";
        EXPECT_EQ(TapAtTheFlowsEnd::downAfter, 0) << "the press was read after the experiment";
    }
}
