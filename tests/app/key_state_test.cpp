#include <gtest/gtest.h>

#include "app/status_services.h"
#include "fake_keyboard.h"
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
