// The palette pickers: the swatch under a point, its tooltip, and a click that hands the
// index to the colour or flood tool for the selection, as one undoable step.
#include <gtest/gtest.h>

#include "inspector/palette_picker.h"
#include "inspector/qoPalettePage.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/tools/transform_test_support.h"
#include "tools/journal.h"

namespace {

TEST(PalettePicker, CellsAndTips)
{
    const struct {
        int x, y, index;
    } cells[] = {{0, 0, 0},     {21, 0, 0},     {22, 0, 1},      {219, 0, 9},     {220, 0, -1}, {-1, 0, -1},
                 {0, 16, 10},   {5, 399, 240},  {0, 400, -1},    {218, 398, 249}, {30, 15, 1}};
    for (const auto& c : cells) EXPECT_EQ(PalettePickerCellAt(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(PalettePickerTip(0), L"0 [-]");
    EXPECT_EQ(PalettePickerTip(1), L"1 [0-0-0]");
    EXPECT_EQ(PalettePickerTip(2), L"2 [57-57-57]");
}

class PalettePage : public InspectorWindow<HandlerTest> {
protected:
    qoPalettePage* colour = nullptr;
    qoPalettePage* flood = nullptr;

    void SetUp() override
    {
        InspectorWindow::SetUp();
        OpenInspector(wxSize(260, 440));
        colour = new qoBrushPage(page, 1700);
        flood = new qoFillPage(page, 2500);
        page->AddSubPage(TOOL_COLOUR, colour);
        page->AddSubPage(TOOL_FLOODING, flood);
        ShowFrame();
    }
    void Press(qoPalettePage* picker, int x, int y)
    {
        SendMouse(picker, wxEVT_LEFT_DOWN, wxPoint(x, y));
        ASSERT_TRUE(RunEventsUntilSettled());
    }
};

// A press on a swatch colours the selected slab's fill through the flood tool, one step
// that undo takes back; the page frames the chosen swatch.
TEST_F(PalettePage, PressWritesTheChoiceThroughTheTool)
{
    SlabRecord* slab = AddSlabRect(0, 0, 2, 2);
    slab->flood = 3;
    slab->selected = 1;
    Show(TOOL_FLOODING);
    EXPECT_TRUE(flood->IsShown());
    EXPECT_FALSE(colour->IsShown());
    const size_t journal = g_document->journal->count;
    Press(flood, 22 * 7 + 3, 16 * 4 + 3);  // cell 47
    EXPECT_EQ(flood->GetChosen(), 47);
    EXPECT_EQ(slab->flood, 47);
    EXPECT_EQ(g_document->slabTemplate->flood, 47);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    EXPECT_EQ(flood->GetToolTipText(), wxString(PalettePickerTip(47)));
    Press(flood, 300, 3);  // beside the palette: nothing
    EXPECT_EQ(slab->flood, 47);
    EXPECT_EQ(flood->GetToolTipText(), "");

    Show(TOOL_COLOUR);
    EXPECT_TRUE(colour->IsShown());
    EXPECT_FALSE(flood->IsShown());
    slab->selected = 1;
    Press(colour, 22 * 2, 0);
    EXPECT_EQ(g_styleIndexes[1], 2);
    EXPECT_EQ(slab->colour, 2);
}

class ScreenshotPalette : public PalettePage {};

TEST_F(ScreenshotPalette, PalettePickerInEnglishAndArabic)
{
    InEnglishAndArabic([this] {
        g_document->slabTemplate->flood = 47;
        Show(TOOL_FLOODING);
        EXPECT_FALSE(SaveScreenshot(frame, language == 1 ? "palette_arabic" : "palette_english").empty());
    });
}

}  // namespace
