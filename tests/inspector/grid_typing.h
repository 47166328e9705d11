#pragma once
// Types a text into the value cell of an inspector row as the grid's editor would leave it:
// the cell takes the text, the grid reports the change, and the events it starts run out.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "inspector/qoParameterPage.h"
#include "tests/gui_support/screen.h"

inline void TypeIntoRow(qoParameterPage* page, int row, const wxString& text)
{
    wxGrid* grid = page->GetGrid();
    grid->SetCellValue(row, 1, text);
    wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, 1);
    grid->GetEventHandler()->ProcessEvent(changed);
    ASSERT_TRUE(RunEventsUntilSettled());
}

// The inspector's first value cell that opens a text editor, opened for editing; its text
// field, null when there is none.
inline wxTextCtrl* EditInspectorCell(qoParameterPage* page)
{
    wxGrid* grid = page->GetGrid();
    for (int row = 1; row < grid->GetNumberRows(); ++row) {
        if (grid->IsReadOnly(row, 1)) continue;
        grid->SetGridCursor(row, 1);
        grid->EnableCellEditControl();
        if (!grid->IsCellEditControlShown()) continue;
        wxGridCellEditor* editor = grid->GetCellEditor(row, 1);
        auto* text = wxDynamicCast(editor->GetControl(), wxTextCtrl);
        editor->DecRef();
        if (text) return text;
        grid->DisableCellEditControl();
    }
    return nullptr;
}
