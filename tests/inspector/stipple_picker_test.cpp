// The line-pattern picker: the sample picture, the pattern under a point, and a press that
// hands the pattern to the stipple tool for the selection, as one undoable step.
#include <gtest/gtest.h>

#include "inspector/qoStipplePage.h"
#include "inspector/stipple_picker.h"
#include "model/curve.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/tools/transform_test_support.h"
#include "tools/journal.h"

namespace {

TEST(StipplePicker, PatternUnderAPoint)
{
    const struct {
        int x, y, pattern;
    } cells[] = {{0, 0, 0},    {5, 19, 0},    {219, 0, 0},    {220, 0, -1},  {-1, 5, -1}, {10, -1, -1},
                 {100, 20, 1}, {199, 59, 2},  {0, 60, 3},     {218, 99, 4},  {5, 119, 5}, {5, 120, -1},
                 {219, 119, 5}, {100, 399, -1}};
    for (const auto& c : cells) EXPECT_EQ(StipplePickerPatternAt(c.x, c.y), c.pattern) << c.x << "," << c.y;
}

// The dashes run from the line's start: on, off, ... in pixels.
TEST(StipplePicker, DashesOfEachPattern)
{
    const struct {
        int pattern;
        std::vector<int> on, off;
    } lines[] = {
        {0, {20, 100, 199}, {19, 200, 218}},
        {1, {20, 21, 25, 26, 195}, {22, 23, 24, 27, 199}},
        {2, {20, 27, 31, 38}, {28, 29, 30, 39}},
        {3, {20, 35, 39, 54}, {36, 37, 38, 55}},
        {4, {20, 35, 39, 46, 50, 65}, {36, 38, 47, 49, 66}},
        {5, {20, 27, 31, 38, 42, 43, 47}, {28, 30, 39, 41, 44, 46}},
        {6, {}, {20, 100}},
        {-1, {}, {20, 100}},
    };
    for (const auto& l : lines) {
        for (int x : l.on) EXPECT_TRUE(StipplePickerInk(l.pattern, x)) << l.pattern << " at " << x;
        for (int x : l.off) EXPECT_FALSE(StipplePickerInk(l.pattern, x)) << l.pattern << " at " << x;
    }
}

// The picture holds each line on its band's middle row and nothing else; the mirrored
// picture holds the same lines reflected.
TEST(StipplePicker, PictureAndItsMirror)
{
    const std::vector<uint8_t> plain = StipplePickerPicture(false), mirrored = StipplePickerPicture(true);
    ASSERT_EQ(plain.size(), size_t(STIPPLE_PICKER_WIDTH) * STIPPLE_PICKER_HEIGHT * 3);
    auto dark = [](const std::vector<uint8_t>& rgb, int x, int y) { return rgb[(size_t(y) * STIPPLE_PICKER_WIDTH + x) * 3] == 0; };
    for (int y = 0; y < STIPPLE_PICKER_HEIGHT; y++) {
        const int pattern = y % 20 == 10 && y < 120 ? y / 20 : -1;
        for (int x = 0; x < STIPPLE_PICKER_WIDTH; x++) {
            ASSERT_EQ(dark(plain, x, y), StipplePickerInk(pattern, x)) << x << "," << y;
            ASSERT_EQ(dark(mirrored, STIPPLE_PICKER_WIDTH - 1 - x, y), StipplePickerInk(pattern, x)) << x << "," << y;
        }
    }
}

class StippleChoice : public HandlerTest {};

// The marked pattern is the picked slab's or curve's, else the slab template's.
TEST_F(StippleChoice, ChosenFollowsThePickedElement)
{
    SlabRecord* slab = AddSlabRect(0, 0, 2, 2);
    slab->stipple = 4;
    CurveRecord* curve = CurveCopy(g_document->curveTemplate);
    curve->stipple = 2;
    g_document->slabTemplate->stipple = 3;
    EXPECT_EQ(StipplePickerChosen(nullptr), 0);
    g_document->pointed = slab;
    EXPECT_EQ(StipplePickerChosen(g_document), 4);
    g_document->pointed = curve;
    EXPECT_EQ(StipplePickerChosen(g_document), 2);
    g_document->pointed = host;
    EXPECT_EQ(StipplePickerChosen(g_document), 3);
    g_document->pointed = nullptr;
    EXPECT_EQ(StipplePickerChosen(g_document), 3);
    CurveDestroy(&curve);
}

// Without a selection the pattern is stored for later and the model stays as it was.
TEST_F(StippleChoice, PressWithoutSelectionStoresThePatternOnly)
{
    SlabRecord* slab = AddSlabRect(0, 0, 2, 2);
    g_document->currentTool = TOOL_WIDTH;
    const size_t journal = g_document->journal->count;
    StipplePickerApply(g_document, 3);
    EXPECT_EQ(g_styleIndexes[3], 3);
    EXPECT_EQ(slab->stipple, 0);
    EXPECT_EQ(g_document->journal->count, journal);
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, 64);
    EXPECT_EQ(g_document->currentTool, TOOL_WIDTH);
    StipplePickerApply(g_document, 6);  // not a pattern: nothing
    EXPECT_EQ(g_styleIndexes[3], 3);
}

class ScreenshotStipplePage : public InspectorWindow<HandlerTest> {
protected:
    qoStipplePage* stipple = nullptr;

    void Open()
    {
        OpenInspector(wxSize(260, 440));
        stipple = new qoStipplePage(page, 4200);
        page->AddSubPage(TOOL_STIPPLE, stipple);
    }
    void Press(int x, int y)
    {
        SendMouse(stipple, wxEVT_LEFT_DOWN, wxPoint(x, y));
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    bool Black(int x, int y) { return Capture(stipple).GetRed(x, y) == 0; }
};

// The page shows the six lines and frames the chosen band; a press on a band changes the
// selected slab's pattern through the stipple tool, one step that undo takes back.
TEST_F(ScreenshotStipplePage, PressWritesThePatternThroughTheTool)
{
    SlabRecord* slab = AddSlabRect(0, 0, 2, 2);
    slab->stipple = 1;
    slab->selected = 1;
    Open();
    Show(TOOL_STIPPLE);
    ASSERT_TRUE(stipple->IsShown());
    EXPECT_EQ(stipple->GetChosen(), 0);
    const wxImage shown = Capture(stipple);
    for (int x : {20, 100, 199}) EXPECT_EQ(shown.GetRed(x, 10), 0) << x;
    EXPECT_EQ(shown.GetRed(21, 30), 0);
    EXPECT_EQ(shown.GetRed(22, 30), 255);
    EXPECT_EQ(shown.GetRed(100, 15), 255);
    EXPECT_EQ(shown.GetRed(1, 5), 0);  // the frame of pattern 0
    EXPECT_EQ(shown.GetRed(1, 45), 255);

    const size_t journal = g_document->journal->count;
    Press(5, 45);  // left of the line of pattern 2
    EXPECT_EQ(stipple->GetChosen(), 2);
    EXPECT_EQ(g_styleIndexes[3], 2);
    EXPECT_EQ(slab->stipple, 2);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    EXPECT_EQ(g_document->currentTool, TOOL_STIPPLE);
    EXPECT_TRUE(Black(1, 45));
    EXPECT_FALSE(Black(1, 5));
    UndoTransaction();
    EXPECT_EQ(slab->stipple, 1);

    Press(100, 120);  // below the samples: nothing
    EXPECT_EQ(stipple->GetChosen(), 2);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    slab->selected = 1;
    Press(219, 119);  // the accepted area is a column wider than the picture
    EXPECT_EQ(slab->stipple, 5);
}

// A stored pattern outside the six frames nothing and the page still draws.
TEST_F(ScreenshotStipplePage, UnknownStoredPatternFramesNothing)
{
    g_document->slabTemplate->stipple = 9;
    Open();
    Show(TOOL_STIPPLE);
    EXPECT_EQ(stipple->GetChosen(), 9);
    const wxImage shown = Capture(stipple);
    for (int y = 0; y < 120; y++) EXPECT_EQ(shown.GetRed(1, y), 255) << y;
    EXPECT_EQ(shown.GetRed(100, 10), 0);
}

class ScreenshotStipple : public ScreenshotStipplePage {};

TEST_F(ScreenshotStipple, StipplePickerInEnglishAndArabic)
{
    for (int32_t l : {2, 1}) {
        language = l;
        g_document->slabTemplate->stipple = 4;
        Open();
        Show(TOOL_STIPPLE);
        // The Arabic picture is mirrored: the dashes of pattern 1 start at the right.
        const int start = language == 1 ? STIPPLE_PICKER_WIDTH - 1 - 20 : 20;
        const int gap = language == 1 ? start - 2 : start + 2;
        EXPECT_TRUE(Black(start, 30));
        EXPECT_FALSE(Black(gap, 30));
        EXPECT_FALSE(SaveScreenshot(frame, language == 1 ? "stipple_arabic" : "stipple_english").empty());
        CloseFrame();
    }
}

}  // namespace
