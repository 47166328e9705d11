// The palette pickers: the swatch under a point, its tooltip, and a click that hands the
// index to the colour or flood tool for the selection, as one undoable step.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "base/tool_ids.h"
#include "inspector/palette_picker.h"
#include "inspector/qoPalettePage.h"
#include "inspector/qoParameterPage.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tests/gui_support/screen.h"
#include "tests/tools/handler_fixture.h"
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

class PalettePage : public HandlerTest {
protected:
    wxFrame* frame = nullptr;
    qoParameterPage* inspector = nullptr;
    qoPalettePage* colour = nullptr;
    qoPalettePage* flood = nullptr;
    int32_t language = 2, savedLanguage = 2;

    void SetUp() override
    {
        HandlerTest::SetUp();
        savedLanguage = g_language;
        g_language = language;
        frame = new wxFrame(nullptr, wxID_ANY, "Inspector", wxDefaultPosition, wxSize(260, 440));
        if (g_language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        inspector = new qoParameterPage(frame, 2100);
        colour = new qoBrushPage(inspector, 1700);
        flood = new qoFillPage(inspector, 2500);
        inspector->AddSubPage(TOOL_COLOUR, colour);
        inspector->AddSubPage(TOOL_FLOODING, flood);
        frame->Show();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void TearDown() override
    {
        frame->Destroy();
        RunEventsUntilSettled();
        g_language = savedLanguage;
        HandlerTest::TearDown();
    }
    void ShowPicker(int32_t kind)
    {
        g_document->pointed = nullptr;
        g_document->currentTool = kind;
        inspector->RefreshParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void Press(qoPalettePage* page, int x, int y)
    {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(x, y));
        press.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(press);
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
    ShowPicker(TOOL_FLOODING);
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

    ShowPicker(TOOL_COLOUR);
    EXPECT_TRUE(colour->IsShown());
    EXPECT_FALSE(flood->IsShown());
    slab->selected = 1;
    Press(colour, 22 * 2, 0);
    EXPECT_EQ(g_styleIndexes[1], 2);
    EXPECT_EQ(slab->colour, 2);
}

class ScreenshotPalette : public PalettePage {
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(ScreenshotPalette, PalettePickerInEnglishAndArabic)
{
    for (int32_t l : {2, 1}) {
        language = l;
        PalettePage::SetUp();
        g_document->slabTemplate->flood = 47;
        ShowPicker(TOOL_FLOODING);
        EXPECT_FALSE(SaveScreenshot(frame, language == 1 ? "palette_arabic" : "palette_english").empty());
        PalettePage::TearDown();
    }
}

}  // namespace
