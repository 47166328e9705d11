#pragma once
// Checks of a grid's texts as the user sees them: each text lies inside its cell, or the
// cell ends it in an ellipsis and the pointer over it shows the whole text as the tooltip.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/grid.h>

#include "widgets/grid_text_fit.h"

// The tooltip the grid shows with the pointer at the centre of cell (row, col).
inline wxString TipAt(wxGrid* grid, int row, int col)
{
    wxWindow* cells = grid->GetGridWindow();
    const wxRect rect = grid->CellToRect(row, col);
    const wxPoint at = grid->CalcScrolledPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = at.x;
    motion.m_y = at.y;
    motion.SetEventObject(cells);
    cells->GetEventHandler()->ProcessEvent(motion);
    return cells->GetToolTipText();
}

// Checks every text cell of the grid; rows in `whole` must fit without an ellipsis. Returns
// the number of texts shown cut.
inline int CheckGrid(wxGrid* grid, const std::string& where, const std::set<int>& whole = {})
{
    int cut = 0;
    for (int r = 0; r < grid->GetNumberRows(); r++)
        for (int c = 0; c < grid->GetNumberCols(); c++) {
            int rows = 1, cols = 1;
            if (grid->GetCellSize(r, c, &rows, &cols) == wxGrid::CellSpan_Inside) continue;
            if (!GridCellShowsText(grid, r, c) || grid->GetCellValue(r, c).empty()) continue;
            const wxString text = grid->GetCellValue(r, c);
            const wxSize extent = GridCellTextExtent(grid, r, c);
            const wxRect cell = grid->CellToRect(r, c);
            if (extent.x + 2 <= cell.width && extent.y + 2 <= cell.height) continue;
            cut++;
            const std::string at = where + " cell (" + std::to_string(r) + ", " + std::to_string(c) + ") \"" +
                                   text.utf8_string() + "\" " + std::to_string(extent.x) + "x" +
                                   std::to_string(extent.y) + " in " + std::to_string(cell.width) + "x" +
                                   std::to_string(cell.height);
            EXPECT_EQ(whole.count(r), 0u) << at << ": must be shown whole";
            EXPECT_NE(grid->GetCellFitMode(r, c).GetEllipsizeMode(), wxELLIPSIZE_NONE) << at << ": no ellipsis";
            EXPECT_EQ(TipAt(grid, r, c), text) << at << ": no tooltip of the whole text";
        }
    return cut;
}
