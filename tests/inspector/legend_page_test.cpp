// The legend page: grid rows become the legend's entries and are shown again, the name
// changes only through its entry line, whose colour tells whether the text is confirmed.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inspector/legend_entries.h"
#include "inspector/qoLegendPage.h"
#include "model/legend.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/text.h"
#include "tests/inspector/inspector_fixture.h"

namespace {

bool WholeUtf8(const std::string& text)
{
    for (size_t k = 0; k < text.size();) {
        uint32_t code = 0;
        const int32_t length = Utf8DecodeOne(text.c_str() + k, &code);
        if (length <= 0) return false;
        k += static_cast<size_t>(length);
    }
    return true;
}

TEST(LegendEntries, RowsBecomeEntries)
{
    const std::vector<LegendLine> lines = {
        {"5", "Walls"}, {"12", "Roof"}, {"", ""},        {"7a", "After a blank"}, {"", "No tag"},
        {"300", "x"},   {"-1", "y"},    {"  ", " \t "}, {" +8", " spaced "},      {"250", ""},
    };
    const std::vector<std::string> expected = {"5\tWalls", "12\tRoof", "7\tAfter a blank", "0\tNo tag",
                                               "0\tx",     "0\ty",     "8\t spaced ",      "250\t"};
    EXPECT_EQ(LegendEntriesOfLines(lines), expected);

    // A record too long for an entry is cut at a whole character.
    std::string record;
    for (int k = 0; k < 200; k++) record += "\xc3\xa9";  // é
    const std::vector<std::string> cut = LegendEntriesOfLines({{"1", record}});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), 254u);
    EXPECT_TRUE(WholeUtf8(cut[0]));
}

TEST(LegendEntries, SplitAndSwatch)
{
    const std::pair<std::string, LegendLine> splits[] = {
        {"5\tWalls", {"5", "Walls"}}, {"Roof", {"Roof", "Roof"}}, {"3\ta\tb", {"3", "a\tb"}}, {"\tX", {"", "X"}}};
    for (const auto& s : splits) {
        const LegendLine line = LegendEntrySplit(s.first);
        EXPECT_EQ(line.tag, s.second.tag) << s.first;
        EXPECT_EQ(line.record, s.second.record) << s.first;
    }
    const std::pair<long, uint32_t> swatches[] = {
        {-1, 0xffffff}, {0, g_palette[0]}, {250, g_palette[250]}, {251, 0xffffff}, {100000, 0xffffff}};
    for (const auto& s : swatches) EXPECT_EQ(LegendSwatch(s.first), s.second) << s.first;
    const std::pair<uint32_t, uint32_t> inks[] = {
        {0xffffff, 0x000000}, {0x000000, 0xffffff}, {0x800000, 0xffffff}, {0xffff00, 0x000000}, {0x008080, 0xffffff}};
    for (const auto& i : inks) EXPECT_EQ(LegendInk(i.first), i.second) << std::hex << i.first;
}

// The legend page alone in the frame, in place of the inspector.
class LegendPageTest : public InspectorWindow<HandlerTest> {
protected:
    qoLegendPage* legendPage = nullptr;
    LegendRecord* legend = nullptr;

    void SetUp() override
    {
        InspectorWindow::SetUp();
        legend = g_document->legendTemplate;
        ASSERT_NE(legend, nullptr);
        LegendClear(legend);
        std::strcpy(legend->name, "Ground floor");
        OpenFrame(wxSize(300, 420), "Legend");
        legendPage = new qoLegendPage(frame, LEGEND_PAGE_ID);
        ShowFrame();
    }
    void TearDown() override
    {
        CloseFrame();
        LegendClear(legend);
        InspectorWindow::TearDown();
    }

    void Add(const char* entry)
    {
        char* copy = static_cast<char*>(std::calloc(256, 1));
        std::strncpy(copy, entry, 255);
        ListAppend(legend->entries, copy);
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (const char* e : ListItems<const char>(legend->entries)) entries.push_back(e);
        return entries;
    }
    // Types into a cell as the grid's editor hands it over.
    void Type(int row, int col, const wxString& text)
    {
        wxGrid* grid = legendPage->GetGrid();
        grid->SetCellValue(row, col, text);
        wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
        grid->GetEventHandler()->ProcessEvent(changed);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void KeyUp(int code)
    {
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = code;
        up.SetEventObject(legendPage->GetNameLine());
        legendPage->GetNameLine()->GetEventHandler()->ProcessEvent(up);
    }
    wxColour Background(int row) { return legendPage->GetGrid()->GetCellBackgroundColour(row, 0); }
    static wxColour Palette(int index)
    {
        const uint32_t rgb = g_palette[index];
        return wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    }
};

// Edited rows become the entries and are shown again with their colours; the legend keeps
// its name, and the rows after a blank one are kept.
TEST_F(LegendPageTest, EditedRowsRebuildTheLegend)
{
    wxGrid* grid = legendPage->GetGrid();
    EXPECT_EQ(grid->GetNumberRows(), 250);
    EXPECT_EQ(grid->GetNumberCols(), 2);
    Type(0, 0, "5");
    Type(0, 1, "Walls");
    Type(1, 0, "12");
    Type(1, 1, "Roof");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"5\tWalls", "12\tRoof"}));
    EXPECT_EQ(Background(0), Palette(5));
    EXPECT_EQ(Background(1), Palette(12));
    EXPECT_EQ(Background(2), *wxWHITE);
    EXPECT_STREQ(legend->name, "Ground floor") << "a cell edit renames nothing";
    EXPECT_EQ(legendPage->GetNameLine()->GetValue(), "Ground floor");
    EXPECT_EQ(legendPage->GetNameLine()->GetForegroundColour(), *wxBLACK);

    // A row after a blank one moves up instead of vanishing; a tag that is not a whole
    // number is shown as read.
    Type(3, 0, "7a");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"5\tWalls", "12\tRoof", "7\t"}));
    EXPECT_EQ(grid->GetCellValue(2, 0), "7");
    EXPECT_EQ(grid->GetCellValue(3, 0), "");
    grid->SetCellValue(1, 0, " ");
    Type(1, 1, "");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"5\tWalls", "7\t"}));
    EXPECT_EQ(grid->GetCellValue(1, 0), "7");
    EXPECT_EQ(Background(1), Palette(7));
    EXPECT_EQ(Background(2), *wxWHITE);
}

// A record typed through the cell's own editor rebuilds the legend once the editor closes.
TEST_F(LegendPageTest, TypedThroughTheCellEditor)
{
    wxGrid* grid = legendPage->GetGrid();
    grid->SetGridCursor(0, 1);
    ASSERT_TRUE(grid->CanEnableCellControl());
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(0, 1);
    ASSERT_NE(editor->GetControl(), nullptr);
    static_cast<wxTextCtrl*>(editor->GetControl())->SetValue("Stairs");
    editor->DecRef();
    grid->SaveEditControlValue();
    grid->DisableCellEditControl();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"0\tStairs"}));
    EXPECT_EQ(grid->GetCellValue(0, 0), "0");
    EXPECT_EQ(grid->GetCellValue(0, 1), "Stairs");
}

// Entries filled by other means show as they are (a tag out of the palette on white), and
// an edit keeps those beyond the page's rows.
TEST_F(LegendPageTest, LoadShowsEveryEntry)
{
    Add("300\tBeyond");
    Add("Roof");
    for (int k = 0; k < 260; k++) Add(("3\tRow " + std::to_string(k)).c_str());
    legendPage->LoadLegend();
    wxGrid* grid = legendPage->GetGrid();
    EXPECT_EQ(grid->GetCellValue(0, 0), "300");
    EXPECT_EQ(Background(0), *wxWHITE);
    EXPECT_EQ(grid->GetCellValue(1, 0), "Roof");
    EXPECT_EQ(grid->GetCellValue(1, 1), "Roof");
    EXPECT_EQ(Background(1), Palette(0));
    ASSERT_EQ(grid->GetNumberRows(), 262);
    EXPECT_EQ(grid->GetCellValue(261, 1), "Row 259");
    Type(2, 1, "Edited");
    const std::vector<std::string> entries = Entries();
    ASSERT_EQ(entries.size(), 262u);
    EXPECT_EQ(entries[0], "0\tBeyond");
    EXPECT_EQ(entries[2], "3\tEdited");
    EXPECT_EQ(entries[261], "3\tRow 259");
}

// Typing turns the name red; Enter stores it and turns it black; typing back the confirmed
// text turns it black too. A name too long for the legend is cut at a whole character.
TEST_F(LegendPageTest, NameLineConfirmsWithEnter)
{
    legendPage->LoadLegend();
    qoPrompt* line = legendPage->GetNameLine();
    EXPECT_EQ(line->GetValue(), "Ground floor");
    line->ChangeValue("Upper floor");
    KeyUp('r');
    EXPECT_EQ(line->GetForegroundColour(), *wxRED);
    EXPECT_STREQ(legend->name, "Ground floor");
    line->ChangeValue("Ground floor");
    KeyUp(WXK_BACK);
    EXPECT_EQ(line->GetForegroundColour(), *wxBLACK);

    line->ChangeValue("Upper floor");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, qoLegendPage::ID_NAME);
    enter.SetEventObject(line);
    line->GetEventHandler()->ProcessEvent(enter);
    KeyUp(WXK_RETURN);
    EXPECT_STREQ(legend->name, "Upper floor");
    EXPECT_EQ(line->GetForegroundColour(), *wxBLACK);
    EXPECT_EQ(line->GetConfirmed(), "Upper floor");

    line->ChangeValue(wxString(wxUniChar(0x20ac), 100));  // 300 bytes of UTF-8
    line->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(std::strlen(legend->name), 255u);
    EXPECT_TRUE(WholeUtf8(legend->name));
}

// The inspector makes the page hidden, under its own id.
TEST_F(LegendPageTest, InspectorMakesThePageHidden)
{
    qoParameterPage* inspector = new qoParameterPage(frame, 2100);
    wxWindow* made = inspector->FindWindow(LEGEND_PAGE_ID);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<qoLegendPage*>(made), nullptr);
    EXPECT_FALSE(made->IsShown());
}

// Pictures of the page with a few entries, in English and in Arabic; looked at, not compared.
class ScreenshotLegendPage : public LegendPageTest {};

TEST_F(ScreenshotLegendPage, EntriesInEnglishAndArabic)
{
    InEnglishAndArabic([this] {
        for (const char* entry : {"5\tWalls", "12\tRoof", "40\tSlabs", "130\tOpenings", "300\tOut of the palette"}) Add(entry);
        legendPage->LoadLegend();
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(frame, language == 1 ? "legend_page_arabic" : "legend_page_english").empty());
    });
}

}  // namespace
