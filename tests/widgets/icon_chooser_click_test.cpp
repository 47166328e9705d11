// The symbol style chosen with real clicks: the cell opens its list, a click marks an
// icon, a click on another cell ends the edit and the symbol takes the style.
#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "model/symbol.h"
#include "tests/app/fake_keyboard.h"
#include "tests/inspector/inspector_fixture.h"
#include "widgets/qoIconChooser.h"

namespace {

class RealInputIconChooser : public InspectorWindow<InspectorTest> {};

TEST_F(RealInputIconChooser, ClickedIconBecomesTheSymbolsStyle)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real clicks need a display of their own (xvfb-run)";
    OpenInspector(wxSize(340, 420), wxPoint(0, 0));
    frame->Show();
    frame->Raise();
    SymbolRecord* symbol = Get<SymbolRecord>(KIND_SYMBOL);
    symbol->style = 0;
    Pick(one.at(KIND_SYMBOL));
    page->RefreshParameterPage();
    ASSERT_TRUE(RunEventsUntilSettled());
    wxGrid* grid = page->GetGrid();
    int row = -1;
    for (size_t k = 0; k < page->GetForm().rows.size(); k++)
        if (page->GetForm().rows[k].editor == EDITOR_ICON) row = static_cast<int>(k) + 1;
    ASSERT_GT(row, 0);
    const wxRect cell = grid->CellToRect(row, 1);
    const wxPoint centre = grid->GetGridWindow()->ClientToScreen(cell.GetPosition() + wxSize(cell.width / 2, cell.height / 2));

    wxUIActionSimulator sim;
    // The first click makes the cell current, the next one on it opens its list.
    ASSERT_TRUE(ClickUntil(sim, centre, [&] { return grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == 1; }));
    ASSERT_TRUE(ClickUntil(sim, centre, [&] { return grid->IsCellEditControlShown(); }));
    wxGridCellEditor* editor = grid->GetCellEditor(row, 1);
    wxListCtrl* list = static_cast<qoIconChooserEditor*>(editor)->GetList();
    editor->DecRef();
    wxRect item;
    ASSERT_TRUE(list->GetItemRect(5, item, wxLIST_RECT_ICON));
    const wxPoint icon = list->ClientToScreen(item.GetPosition() + wxSize(item.width / 2, item.height / 2));
    ASSERT_TRUE(ClickUntil(sim, icon, [&] {
        return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 5;
    }));
    EXPECT_EQ(symbol->style, 0) << "marking an icon does not end the edit";

    // A click on the height cell above ends the edit.
    const wxRect other = grid->CellToRect(row - 1, 1);
    const wxPoint elsewhere = grid->GetGridWindow()->ClientToScreen(other.GetPosition() + wxSize(other.width / 2, other.height / 2));
    ASSERT_TRUE(ClickUntil(sim, elsewhere, [&] { return !grid->IsCellEditControlShown(); }));
    EXPECT_EQ(symbol->style, 5);
    EXPECT_EQ(grid->GetCellValue(row, 1), "5");
}

}  // namespace
