// The prompt box over a narrow main window, as a user meets it: a long prompt stands in the
// box while the user chooses a menu command, and while the user's own long work runs.
#include <string>


#include "../app/fake_keyboard.h"
#include "desk_commands_support.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/status_bar.h"
#include "tests/support/shared_session_texts.h"
#include "widgets/texts.h"

extern "C" {
unsigned long XDefaultRootWindow(void* display);
int XWarpPointer(void* display, unsigned long from, unsigned long to, int fromX, int fromY, unsigned int fromWidth,
                 unsigned int fromHeight, int toX, int toY);
int XFlush(void* display);
}

namespace {

// Message 1347 is wider than the prompt line of a window 800 pixels wide, in every
// language: it stands in the box.
constexpr int kNarrow = 800;
constexpr int32_t kLongPrompt = 1347;
constexpr int kRunaway = 200;

// Moves the pointer on the display server at once, without running the toolkit's events.
// Xlib's own header is left out: its macros clash with the test framework's names.
void PointerTo(const wxPoint& at)
{
    void* display = wxGetDisplay();
    if (!display) return;
    XWarpPointer(display, 0, XDefaultRootWindow(display), 0, 0, 0, 0, at.x, at.y);
    XFlush(display);
}

// The words of the box's lines, as one text.
wxString BoxText(qoPromptBox* box)
{
    wxString joined;
    for (const wxString& line : box->Lines()) joined += (joined.empty() ? "" : " ") + line;
    return joined;
}

class PromptBoxTest : public DeskCommandsTest {
protected:
    // The main window narrowed to kNarrow pixels with the long prompt in its box, which
    // counts the times it is shown or hidden.
    qoDesk* NarrowWindowWithTheBox()
    {
        desk_.reset(new TestDesk());
        qoDesk* d = desk_->desk;
        d->SetSize(kNarrow, 700);
        if (!RunEventsUntilSettled()) return nullptr;
        ShowPrompt(kLongPrompt, "");
        if (!RunEventsUntilSettled()) return nullptr;
        box_ = d->GetPromptBox();
        if (!box_ || !box_->IsShown()) return nullptr;
        box_->Bind(wxEVT_SHOW, [this, d](wxShowEvent& event) {
            event.Skip();
            // A box that hides and shows itself this often does it for as long as the pointer
            // stays over it, keeping the event loop busy: the pointer leaves, so that the
            // test fails instead of hanging.
            if (++showsAndHides_ == kRunaway) PointerTo(d->GetScreenRect().GetBottomRight() - wxSize(40, 120));
        });
        return d;
    }
    void TearDown() override
    {
        desk_.reset();
        DeskCommandsTest::TearDown();
    }

    qoPromptBox* box_ = nullptr;
    int showsAndHides_ = 0;

private:
    std::unique_ptr<TestDesk> desk_;
};

// The user's model procedure counts its runs.
const std::string kCountingModel = CountingModel("");

// The user's model procedure works a while, then counts that it ended.
const char kSpin[] = "(state (spin n) (if (< n 40000) (spin (+ n 1)) n))";
std::string SlowModel()
{
    std::string body;
    for (int k = 0; k < 20; ++k) body += "(spin 0)";
    // "(غير-قبل! ends (+ (قبل ends) 1))"
    body += "(\xD8\xBA\xD9\x8A\xD8\xB1-\xD9\x82\xD8\xA8\xD9\x84! ends (+ (\xD9\x82\xD8\xA8\xD9\x84 ends) 1))";
    return std::string("(state ends (_ 0)) ") + kSpin + " (state (model) " + body + ")";
}

// Presses Escape on the display server the first time the key is read, then reads it as
// the application does.
FakeKeyboard* s_keyboard = nullptr;
bool s_pressed = false;
int32_t PressEscapeOnFirstRead(int32_t which)
{
    if (which == 1 && !s_pressed) {
        s_keyboard->Press(kEscape, true);
        s_pressed = true;
    }
    return KeyboardIsKeyDown(which);
}

// Presses real keys on the display server: alone on the display.
class RealInputPromptBox : public PromptBoxTest {
protected:
    void TearDown() override
    {
        g_services.IsKeyDown = KeyboardIsKeyDown;
        s_keyboard = nullptr;
        PromptBoxTest::TearDown();
    }
};

}  // namespace

// Display > Floor chosen from the menu where the box of a narrow window stands over the menu
// bar, the pointer resting over the box: the command does its work (the user's model
// procedure runs once) and the window goes idle with the box shown, instead of hiding and
// showing it for as long as the pointer stays there.
TEST_F(RealInputPromptBox, AMenuCommandChosenOverTheBoxRunsAndTheWindowGoesIdle)
{
    qoDesk* d = NarrowWindowWithTheBox();
    ASSERT_NE(d, nullptr) << "the long prompt did not stand in the box";
    EvaluateScript(kCountingModel.c_str(), 0);
    const double runs = UserCounter("runs");
    const wxRect over = box_->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
    ASSERT_FALSE(over.IsEmpty());
    PointerTo(over.GetPosition() + over.GetSize() / 2);

    Choose(d, CMD_FLOOR_VIEW);
    EXPECT_EQ(UserCounter("runs"), runs + 1) << "the user's model procedure did not run";
    EXPECT_TRUE(d->GetAuiManager().GetPane("Floor canvas").IsShown());
    // Settled: no event waits. A window that hides and shows the box in turn never is.
    ASSERT_TRUE(RunEventsUntilSettled()) << "the window never went idle (" << showsAndHides_ << " shows and hides)";
    const int settled = showsAndHides_;
    EXPECT_LT(settled, kRunaway) << "the box hid and showed itself until the pointer left it";
    for (int round = 0; round < 3; ++round) ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(showsAndHides_, settled) << "the box goes on hiding and showing itself";
    EXPECT_TRUE(box_->IsShown());
    EXPECT_EQ(BoxText(box_), MessageText(kLongPrompt));
}

// The box shows the long prompt when the user runs long work (Display > Floor runs the
// user's model procedure) and holds Escape down: the work stops, as it does without the box.
TEST_F(RealInputPromptBox, AHeldEscapeStopsTheUsersWorkUnderTheBox)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    qoDesk* d = NarrowWindowWithTheBox();
    ASSERT_NE(d, nullptr) << "the long prompt did not stand in the box";
    EvaluateScript(SlowModel().c_str(), 0);
    const double ends = UserCounter("ends");
    const uint64_t stops = g_scriptEscapeStops;

    s_keyboard = &keyboard;
    s_pressed = false;
    g_services.IsKeyDown = PressEscapeOnFirstRead;
    Choose(d, CMD_FLOOR_VIEW);
    g_services.IsKeyDown = KeyboardIsKeyDown;
    ASSERT_TRUE(s_pressed) << "Escape was never read during the work";
    EXPECT_EQ(g_scriptEscapeStops, stops + 1) << "the held Escape did not stop the user's work";
    EXPECT_EQ(UserCounter("ends"), ends) << "the user's model procedure ran whole";
    keyboard.Press(kEscape, false);
    EXPECT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(IsKeyDown(1), 0);
}

namespace {
class ScreenshotPromptBox : public PromptBoxTest {};
}  // namespace

// The narrow window with the long prompt in its box after Display > Floor, in English and
// Arabic; looked at, not compared.
TEST_F(ScreenshotPromptBox, TheNarrowWindowWithItsBoxEnglishAndArabic)
{
    for (int32_t language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        qoDesk* d = NarrowWindowWithTheBox();
        ASSERT_NE(d, nullptr) << "the long prompt did not stand in the box";
        Choose(d, CMD_FLOOR_VIEW);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_TRUE(box_->IsShown());
        EXPECT_EQ(BoxText(box_), MessageText(kLongPrompt));
        // Readable lines, and the whole box within the window: not a word a line, taller
        // than the window, over its menu bar.
        EXPECT_TRUE(d->GetScreenRect().Contains(box_->GetScreenRect()))
            << box_->GetScreenRect().x << "," << box_->GetScreenRect().y << " " << box_->GetScreenRect().width << "x"
            << box_->GetScreenRect().height;
        EXPECT_LE(box_->Lines().size(), 8u);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "prompt_box_narrow_ar" : "prompt_box_narrow_en").empty());
    }
}
