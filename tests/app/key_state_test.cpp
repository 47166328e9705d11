#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <vector>

#include "app/escape_key.h"
#include "app/status_services.h"
#include "app_test_support.h"
#include "tests/gui_support/screen.h"
#include "fake_keyboard.h"
#include "keys_window.h"
#include "base/services.h"

namespace {

class KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override { InstallInterfaceServices(); }
    void TearDown() override { ServicesReset(); }
};

// Presses real keys: alone on the display (see the RealInput suites in CMakeLists.txt).
class RealInputKeyState : public KeyStateTest {};

}  // namespace

TEST_F(KeyStateTest, UnknownSelectorsReadAsKeysNotHeld)
{
    EXPECT_EQ(IsKeyDown(3), 0);
    EXPECT_EQ(IsKeyDown(-1), 0);
}

TEST_F(RealInputKeyState, HeldKeysAreSeenWithoutProcessingEvents)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    const struct {
        int32_t which;
        unsigned long keysym;
    } cases[] = {
        {0, kControlLeft}, {0, kControlRight}, {1, kEscape}, {2, kShiftLeft}, {2, kShiftRight},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsKeyDown(c.which), 0) << c.keysym;
        keyboard.Press(c.keysym, true);
        EXPECT_EQ(IsKeyDown(c.which), 1) << c.keysym;
        // Only the selected key counts.
        for (int32_t other = 0; other < 3; ++other) {
            if (other != c.which) {
                EXPECT_EQ(IsKeyDown(other), 0) << c.keysym << " " << other;
            }
        }
        keyboard.Press(c.keysym, false);
        EXPECT_EQ(IsKeyDown(c.which), 0) << c.keysym;
    }
}

namespace {

// A window of ours on screen with the pointer over it: without a window manager the display
// server sends the keys to the window under the pointer.
class RealInputEscapeReads : public KeyStateTest {
protected:
    void SetUp() override
    {
        KeyStateTest::SetUp();
        frame_ = ShowKeysWindow(keyboard_, "keys");
        ASSERT_NE(frame_, nullptr);
        // Whatever was pressed before is no work's.
        EscapeWorkBegins(false);
    }
    void TearDown() override
    {
        if (frame_) frame_->Destroy();
        wxTheApp->ProcessIdle();
        KeyStateTest::TearDown();
    }
    void Tap()
    {
        keyboard_.Press(kEscape, true);
        keyboard_.Press(kEscape, false);
        ASSERT_TRUE(SyncToolkitDisplay());
    }
    FakeKeyboard keyboard_;
    wxFrame* frame_ = nullptr;
};

// Paints what waits and nothing else, as long work does to show its gauge: the toolkit moves
// the input it holds back into a queue of its own, not handled.
void PaintOnly()
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    loop.YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace

// One tap of Escape, then the key read again and again with no event handled between the
// reads: down at the first read only, wherever the tap's events wait (the display's queue,
// or the toolkit's own where painting put them). A second tap reads down once again.
TEST_F(RealInputEscapeReads, ATapReadsDownOnceHoweverOftenTheKeyIsRead)
{
    const struct {
        const char* where;
        bool painted;
    } cases[] = {{"in the display's queue", false}, {"held back by painting", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        for (int tap = 0; tap < 2; ++tap) {
            Tap();
            if (c.painted) PaintOnly();
            std::vector<int32_t> reads;
            for (int k = 0; k < 5; ++k) reads.push_back(IsKeyDown(1));
            EXPECT_EQ(reads, (std::vector<int32_t>{1, 0, 0, 0, 0})) << "tap " << tap;
        }
        // The events are the window's still, handled in their turn: read no more.
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(IsKeyDown(1), 0);
    }
    // Held, it reads down at every read; released, no more.
    keyboard_.Press(kEscape, true);
    ASSERT_TRUE(SyncToolkitDisplay());
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(IsKeyDown(1), 1);
    keyboard_.Press(kEscape, false);
    ASSERT_TRUE(SyncToolkitDisplay());
    EXPECT_EQ(IsKeyDown(1), 0) << "the press read while held was counted again";
    // Pressed and released between two reads: once.
    Tap();
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(IsKeyDown(1), 0);
    ASSERT_TRUE(RunEventsUntilSettled());
}
