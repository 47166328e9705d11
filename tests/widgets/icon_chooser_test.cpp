// The icon chooser cell: which choice a text names and where its icon goes (headless),
// then the editor and renderer on a grid, and the inspector's style rows and the materials
// grid that use them.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "base/list.h"
#include "inspector/qoParameterPage.h"
#include "inspector/settings_forms.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "pages/physics/qoCompositePage.h"
#include "tests/gui_support/screen.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/pages/physics/physics_page_support.h"
#include "tools/journal.h"
#include "widgets/grid_text_fit.h"
#include "widgets/hatch_patterns.h"
#include "widgets/icon_chooser_rules.h"
#include "widgets/qoIconChooser.h"

namespace {

TEST(IconChooserRules, LabelsPlacesAndMirroring)
{
    std::vector<std::wstring> labels;
    for (int32_t k = 0; k < 34; k++) labels.push_back(IconChoiceLabel(k));
    EXPECT_EQ(labels[12], L"12");
    const struct {
        const wchar_t* text;
        int32_t index;
    } lookups[] = {{L"12", 12}, {L"0", 0}, {L"33", 33}, {L"012", -1}, {L"12 ", -1}, {L"", -1}, {L"34", -1}};
    for (const auto& c : lookups) EXPECT_EQ(IconChoiceIndex(labels, c.text), c.index) << c.text;
    EXPECT_EQ(IconChoiceIndex({L"a", L"b", L"a"}, L"a"), 0) << "the first of equal labels";
    EXPECT_EQ(IconChoiceIndex({L"a"}, L"A"), -1) << "case-sensitive";

    const struct {
        IconArea cell;
        int32_t iconWidth;
        int32_t x;
    } places[] = {
        {{10, 20, 40, 48}, 16, 22},  // centred across, on the top edge
        {{10, 20, 41, 20}, 16, 22},  // an odd remainder goes right
        {{0, 0, 16, 16}, 16, 0},
        {{5, 0, 40, 64}, 64, -7},    // wider than the cell: centred, overhanging both sides
    };
    for (const auto& c : places) {
        const IconArea p = IconCellPlace(c.cell, c.iconWidth, 16);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.cell.y);
    }
    const IconArea list = IconListArea({7, 9, 160, 25});
    EXPECT_EQ(list.x, 7);
    EXPECT_EQ(list.y, 9);
    EXPECT_EQ(list.width, 160) << "column-wide";
    EXPECT_EQ(list.height, 150) << "whatever the row's height";
    EXPECT_EQ(IconListArea({7, 9, 40, 25}).width, 100) << "room for 64-pixel pictures and a scroll bar";

    for (int32_t language : {1, 2, 3, 4}) EXPECT_EQ(IconsMirrored(language), language == 1) << language;
}

qoIconChooserEditor* ChooserAt(wxGrid* grid, int row, int col)
{
    wxGridCellEditor* editor = grid->GetCellEditor(row, col);
    editor->DecRef();  // the grid keeps its own reference
    return dynamic_cast<qoIconChooserEditor*>(editor);
}

// The least height a row may be dragged to, which the grid keeps to itself.
struct GridProbe : wxGrid {
    static int MinimalHeight(const wxGrid* grid, int row) { return (grid->*(&GridProbe::GetRowMinimalHeight))(row); }
};
int RowMinimalHeight(const wxGrid* grid, int row) { return GridProbe::MinimalHeight(grid, row); }

// Opens the chooser of a cell, marks `item` alone in its list (-1: none) and ends the
// edit as a click elsewhere does.
void ChooseIcon(wxGrid* grid, int row, int col, long item)
{
    grid->SetGridCursor(row, col);
    grid->MakeCellVisible(row, col);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    qoIconChooserEditor* chooser = ChooserAt(grid, row, col);
    ASSERT_NE(chooser, nullptr);
    wxListCtrl* list = chooser->GetList();
    // Open over the cell, in the grid's cell window, each time it is opened again.
    EXPECT_EQ(list->GetParent(), grid->GetGridWindow());
    EXPECT_TRUE(list->IsShown());
    ASSERT_EQ(list->GetItemCount(), chooser->GetChoiceCount());
    for (long k = 0; k < list->GetItemCount(); k++)
        list->SetItemState(k, k == item ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    grid->DisableCellEditControl();
    ASSERT_TRUE(RunEventsUntilSettled());
}

// A grid of one icon chooser cell, hatch pictures, in a frame on screen.
class IconChooserCell : public testing::Test {
protected:
    int32_t savedLanguage = g_language;
    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
    int changes = 0;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "chooser", wxDefaultPosition, wxSize(300, 300));
        grid = new wxGrid(frame, wxID_ANY);
        grid->CreateGrid(4, 2);
        grid->SetColSize(1, 40);
        grid->SetRowSize(1, 25);
        InstallIconChooser(grid, 1, 1, PICTURES_HATCH);
        grid->SetCellValue(1, 1, "3");
        grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent&) { changes++; });
        frame->Show();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void TearDown() override
    {
        frame->Destroy();
        RunEventsUntilSettled();
        g_language = savedLanguage;
    }

    qoIconChooserEditor* Editor() { return ChooserAt(grid, 1, 1); }

    // The cell drawn by its renderer into a bitmap of the cell's size.
    wxImage DrawnCell(int width, int height)
    {
        wxBitmap bitmap(width, height, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            wxGridCellRenderer* renderer = grid->GetCellRenderer(1, 1);
            wxGridCellAttr* attr = grid->GetOrCreateCellAttr(1, 1);
            renderer->Draw(*grid, *attr, dc, wxRect(0, 0, width, height), 1, 1, true);
            attr->DecRef();
            renderer->DecRef();
            dc.SelectObject(wxNullBitmap);
        }
        return bitmap.ConvertToImage();
    }

};

// A hatch cell whose text is 12 shows hatch 12 centred across the cell at its top edge, on
// white; a text of no choice leaves the cell white; the Arabic interface mirrors it.
TEST_F(IconChooserCell, DrawsTheChosenIconCentredAtTheTop)
{
    grid->SetCellValue(1, 1, "12");
    for (int32_t language : {2, 1}) {
        g_language = language;
        const wxImage cell = DrawnCell(40, 25);
        for (int y = 0; y < 25; y++)
            for (int x = 0; x < 40; x++) {
                const int ix = x - 12;  // (40 - 16) / 2
                bool black = false;
                if (ix >= 0 && ix < 16 && y < 16) {
                    const int column = language == 1 ? 15 - ix : ix;
                    black = (g_hatchPatterns[12][y] & (0x8000 >> column)) != 0;
                }
                const int expected = black ? 0 : 255;
                ASSERT_EQ(cell.GetRed(x, y), expected) << "language " << language << " at " << x << "," << y;
                ASSERT_EQ(cell.GetGreen(x, y), expected);
            }
    }
    g_language = 2;
    for (const char* foreign : {"", "34", "x"}) {
        grid->SetCellValue(1, 1, foreign);
        const wxImage cell = DrawnCell(40, 25);
        for (int y = 0; y < 25; y++)
            for (int x = 0; x < 40; x++) ASSERT_EQ(cell.GetGreen(x, y), 255) << foreign;
    }
    wxGridCellRenderer* renderer = grid->GetCellRenderer(1, 1);
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(1, 1);
    wxMemoryDC dc;
    grid->SetRowSize(1, 48);
    EXPECT_EQ(renderer->GetBestSize(*grid, *attr, dc, 1, 1), wxSize(40, 48)) << "the cell's own size";
    attr->DecRef();
    renderer->DecRef();
}

// The open list covers 150 pixels below a 25-pixel row, column-wide, holds every icon and
// marks the current one; choosing the current icon changes nothing, another writes its label.
TEST_F(IconChooserCell, ListMarksTheCurrentChoiceAndWritesAnother)
{
    grid->SetGridCursor(1, 1);
    grid->EnableCellEditControl();
    ASSERT_TRUE(RunEventsUntilSettled());
    qoIconChooserEditor* editor = Editor();
    wxListCtrl* list = editor->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 34);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_NORMAL)->GetSize(), wxSize(16, 16));
    EXPECT_EQ(list->GetSize().y, 150);
    EXPECT_NEAR(list->GetSize().x, 100, 1) << "at its least width; the grid insets its editors by a pixel";
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
    EXPECT_EQ(editor->GetValue(), "3");
    list->SetItemState(3, 0, wxLIST_STATE_SELECTED);
    EXPECT_EQ(editor->GetValue(), "0") << "no selection reads as the first choice";
    editor->Reset();
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3) << "reset marks the start again";
    grid->DisableCellEditControl();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(changes, 0) << "the current icon again";

    ChooseIcon(grid, 1, 1, -1);
    EXPECT_EQ(changes, 0) << "nothing chosen";
    EXPECT_EQ(grid->GetCellValue(1, 1), "3");
    ChooseIcon(grid, 1, 1, 20);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->GetCellValue(1, 1), "20");

    std::unique_ptr<wxGridCellEditor, void (*)(wxGridCellEditor*)> clone(Editor()->Clone(),
                                                                         [](wxGridCellEditor* e) { e->DecRef(); });
    auto* copy = dynamic_cast<qoIconChooserEditor*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetChoiceCount(), 34);
    EXPECT_EQ(copy->GetIcon(33), g_hatchImages[33]);
}

// In the Arabic interface the list's icons are mirrored too.
TEST_F(IconChooserCell, ArabicListShowsMirroredIcons)
{
    g_language = 1;
    grid->SetGridCursor(1, 1);
    grid->EnableCellEditControl();
    wxImageList* images = Editor()->GetList()->GetImageList(wxIMAGE_LIST_NORMAL);
    const wxImage icon = images->GetBitmap(7).ConvertToImage();  // lines rising to the right
    const wxImage stored = wxImage(g_hatchImages[7]).Mirror(true);
    ASSERT_EQ(icon.GetSize(), stored.GetSize());
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(icon.IsTransparent(x, y), stored.IsTransparent(x, y)) << x << "," << y;
    grid->DisableCellEditControl();
}

// The inspector's style rows: tall enough for their pictures, a picked picture goes through
// the row's edit as one undoable step, and a style from a damaged file shows picture 0.
class InspectorStyleRows : public InspectorWindow<InspectorTest> {
protected:
    void Open(int32_t l)
    {
        language = l;
        OpenInspector(wxSize(340, 560));
        ShowFrame();
    }
    // The grid row of the form's icon row.
    int IconRow()
    {
        const InspectorForm& form = page->GetForm();
        for (size_t k = 0; k < form.rows.size(); k++)
            if (form.rows[k].editor == EDITOR_ICON) return static_cast<int>(k) + 1;
        ADD_FAILURE() << "no icon row";
        return 1;
    }
};

TEST_F(InspectorStyleRows, PickedStyleIsOneUndoableEdit)
{
    Open(2);
    OpeningRecord* opening = Get<OpeningRecord>(KIND_OPENING);
    opening->style = 0;
    Pick(opening);
    page->RefreshParameterPage();
    wxGrid* grid = page->GetGrid();
    const int row = IconRow();
    EXPECT_EQ(grid->GetRowSize(row), 64);
    EXPECT_EQ(grid->GetCellValue(row, 1), "0");
    ChooseIcon(grid, row, 1, 2);
    EXPECT_EQ(opening->style, 2);
    EXPECT_EQ(grid->GetCellValue(row, 1), "2") << "filled again after the edit";
    UndoTransaction();
    EXPECT_EQ(opening->style, 0);

    SymbolRecord* symbol = Get<SymbolRecord>(KIND_SYMBOL);
    symbol->style = 99;  // from a damaged file
    Pick(one.at(KIND_SYMBOL));
    page->RefreshParameterPage();
    const int symbolRow = IconRow();
    EXPECT_EQ(grid->GetRowSize(symbolRow), 26);
    EXPECT_EQ(grid->GetCellValue(symbolRow, 1), "0");
    // The picture shown for a damaged style is chosen to mend it.
    ChooseIcon(grid, symbolRow, 1, 0);
    EXPECT_EQ(symbol->style, 0);
    const size_t journal = g_document->journal->count;
    ChooseIcon(grid, symbolRow, 1, 0);
    EXPECT_EQ(g_document->journal->count, journal) << "the same picture again is no change";
    ChooseIcon(grid, symbolRow, 1, 15);
    EXPECT_EQ(symbol->style, 15);

    // Another form's rows are of the ordinary height again.
    Pick(host);
    page->RefreshParameterPage();
    for (int r = 1; r < grid->GetNumberRows(); r++) {
        EXPECT_EQ(grid->GetRowSize(r), grid->GetDefaultRowSize()) << r;
        EXPECT_LE(RowMinimalHeight(grid, r), grid->GetDefaultRowSize()) << r;
    }
}

TEST_F(InspectorStyleRows, DistributionStyleIsChosenByPicture)
{
    Open(2);
    const int32_t saved = g_distribution.style;
    g_distribution.style = -4;
    g_document->pointed = nullptr;
    g_document->currentTool = CONTENT_DISTRIBUTION;
    page->RefreshParameterPage();
    wxGrid* grid = page->GetGrid();
    const int row = IconRow();
    EXPECT_EQ(grid->GetRowSize(row), 48);
    EXPECT_EQ(grid->GetCellValue(row, 1), "0");
    ChooseIcon(grid, row, 1, 6);
    EXPECT_EQ(g_distribution.style, 6);
    g_distribution.style = saved;
}

// The materials grid shows hatches and textures as pictures in rows of the grid's height;
// numbers outside the sets show picture 0, 12.7 picture 12.
TEST(MaterialPictures, HatchAndTextureCellsChooseByPicture)
{
    PhysicsPageFrame f(VIEW_COMPOSITE);
    auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
    MaterialRecord* first = nullptr;
    for (MaterialRecord* m : ListItems<MaterialRecord>(g_document->materials)) {
        first = m;
        break;
    }
    ASSERT_NE(first, nullptr);
    first->hatch = 12.7;
    first->texture = 57;
    page->FillComposites();
    wxGrid* materials = page->GetMaterialGrid();
    EXPECT_EQ(materials->GetCellValue(1, 6), "12");
    EXPECT_EQ(materials->GetCellValue(1, 7), "0");
    // As tall as the row's texts need, not taller for the pictures.
    EXPECT_EQ(materials->GetRowSize(1), std::max(20, GridRowNeed(materials, 1)));
    first->hatch = -3;
    first->texture = std::nan("");
    page->FillComposites();
    EXPECT_EQ(materials->GetCellValue(1, 6), "0");
    EXPECT_EQ(materials->GetCellValue(1, 7), "0");
    for (int c : {6, 7}) {
        const qoIconChooserEditor* chooser = ChooserAt(materials, 1, c);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->GetChoiceCount(), c == 6 ? HATCH_IMAGE_COUNT : TEXTURE_IMAGE_COUNT);
    }
    // A picked hatch reaches the material through the page's own edit.
    ASSERT_TRUE(RunEventsUntilSettled());
    ChooseIcon(materials, 1, 6, 5);
    EXPECT_EQ(first->hatch, 5.0);
    EXPECT_EQ(materials->GetCellValue(1, 6), "5");
    // Picture 0, shown for the texture that is no number, is chosen to mend it.
    ChooseIcon(materials, 1, 7, 0);
    EXPECT_EQ(first->texture, 0.0);
    // The hatch's list, put away after its edit and scrolled past, opens again over its cell.
    ChooseIcon(materials, 1, 6, 3);
    EXPECT_EQ(first->hatch, 3.0);
    materials->Scroll(0, 0);
    ASSERT_TRUE(RunEventsUntilSettled());
}

}  // namespace
