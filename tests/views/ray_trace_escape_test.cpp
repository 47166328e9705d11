// The ray caster's sun sequence read through the interface's own reading of Escape, the key
// tapped on the display server as a person taps it, at a chosen read.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/status_services.h"
#include "base/list.h"
#include "base/services.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/ray_trace.h"
#include "tests/app/app_test_support.h"
#include "tests/app/fake_keyboard.h"
#include "tests/app/keys_window.h"
#include "tests/gui_support/screen.h"
#include "tests/support/scene_builders.h"

namespace {

// What the sun sequence asks and tells, in order: 'r' a read of Escape, 'p' a step of the
// gauge. Escape is tapped just before read number s_tapRead.
struct SequenceWatch {
    static inline FakeKeyboard* keyboard = nullptr;
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline std::string told;
    static inline int reads = 0, tapRead = -1;
    static int32_t Read(int32_t which)
    {
        if (which != 1) return real(which);
        told += 'r';
        if (reads++ == tapRead) {
            keyboard->Press(kEscape, true);
            keyboard->Press(kEscape, false);
            EXPECT_TRUE(SyncToolkitDisplay());
        }
        return real(which);
    }
    static void Step(int32_t) { told += 'p'; }
};

// The reads of Escape of each hour of the sequence, after the primary pass's `primary`.
std::vector<size_t> ReadsPerHour(const std::string& told, size_t primary)
{
    std::vector<size_t> hours;
    size_t from = primary;
    for (size_t p = told.find('p', from); p != std::string::npos; p = told.find('p', from)) {
        hours.push_back(p - from);
        from = p + 1;
    }
    if (!hours.empty()) hours.pop_back();  // the gauge's end
    return hours;
}

// A window of ours on screen with the pointer over it, where the display server sends keys
// when no window manager gives the focus; alone on the display.
class RealInputSunSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallInterfaceServices();
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        g_renderThreads = 1;
        frame_ = ShowKeysWindow(keyboard_, "sun sequence");
        ASSERT_NE(frame_, nullptr);
        SequenceWatch::keyboard = &keyboard_;
        SequenceWatch::real = g_services.IsKeyDown;
        g_services.IsKeyDown = SequenceWatch::Read;
        g_services.ShowProgress = SequenceWatch::Step;
    }
    void TearDown() override
    {
        if (SequenceWatch::real) g_services.IsKeyDown = SequenceWatch::real;
        SequenceWatch::real = nullptr;
        if (frame_) frame_->Destroy();
        wxTheApp->ProcessIdle();
        DocumentDestroy();
        g_renderThreads = 0;
        DisplayFlagsReset();
        ServicesReset();
    }
    // The sequence's reads and steps for a picture of 16 x 16, Escape tapped before read `tapAt`.
    std::string Render(int tapAt)
    {
        SequenceWatch::told.clear();
        SequenceWatch::reads = 0;
        SequenceWatch::tapRead = tapAt;
        std::free(RayTraceModel(16, 16));
        // The tap's events are the window's, handled in their turn.
        EXPECT_TRUE(RunEventsUntilSettled());
        return SequenceWatch::told;
    }
    FakeKeyboard keyboard_;
    wxFrame* frame_ = nullptr;
};

}  // namespace

// A tap of Escape during the sun sequence ends the rows of the hour it lands in, and the next
// hour starts and runs whole, as every hour after it: the press is read once.
TEST_F(RealInputSunSequence, ATapEndsOnlyTheHourItLandsIn)
{
    const Vec4 eye = Vec4Make(0, -1, 0.5), target = Vec4Make(0, 3, 0);
    CameraLookAt(g_document->currentCamera, &eye, &target);
    ListAppend(g_document->solids, SceneBox(-500, -500, 1, 500, 500, 1.2));
    g_displayFlags.sequence = 1;
    // A picture of 16 x 16 is traced in 17 rows: the primary pass reads Escape before each
    // of its 16, then each hour before each of its 17 and steps the gauge.
    const size_t primary = 16, rows = 17;
    const std::vector<size_t> whole = ReadsPerHour(Render(-1), primary);
    ASSERT_GE(whole.size(), 4u);
    for (size_t n : whole) ASSERT_EQ(n, rows);

    const size_t hour = 1, row = 5;
    std::vector<size_t> expected = whole;
    expected[hour] = row + 1;  // the rows before the tap, and the read that found it
    EXPECT_EQ(ReadsPerHour(Render(static_cast<int>(primary + hour * rows + row)), primary), expected);
}
