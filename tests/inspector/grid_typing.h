#pragma once
// Types a text into the value cell of an inspector row as the grid's editor would leave it:
// the cell takes the text, the grid reports the change, and the events it starts run out.
#include <gtest/gtest.h>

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
