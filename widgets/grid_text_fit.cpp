/*
 * Measures the texts of a wxGrid and turns the results into column widths, row heights and
 * tooltips. GridCellTextExtent is the common measure: GridColumnNeeds and GridRowNeed take maxima
 * of it, and GridCellTextFits compares it with the cell's area. The needs can then go to
 * FitColumnWidths, which works on plain numbers. GridShowTextTips ties the fit test to the
 * pointer, so a tip appears just for a text that is cut.
 */
#include "widgets/grid_text_fit.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/grid.h>

#include "widgets/pointer_moves.h"

std::vector<int32_t> FitColumnWidths(const std::vector<int32_t>& base, const std::vector<int32_t>& need,
                                     int32_t fill, int32_t limit, int32_t width)
{
    std::vector<int32_t> widths(base.size(), 0);
    int32_t others = 0;
    for (size_t c = 0; c < base.size(); c++) {
        // The limit caps the need but not the base: with limit 200, a need of 300 over a base of
        // 120 gives 200, while a base of 250 stays 250. Columns beyond the end of `need` count as
        // needing 0.
        const int32_t wanted = c < need.size() ? std::min(need[c], limit) : 0;
        widths[c] = std::max(base[c], wanted);
        if (static_cast<int32_t>(c) != fill) others += widths[c];
    }
    // With width 500 and 300 taken by the others, the fill column gets 199 unless its base or
    // capped need is larger. A fill index outside the columns leaves the widths as they are.
    if (fill >= 0 && fill < static_cast<int32_t>(widths.size())) {
        const size_t f = static_cast<size_t>(fill);
        const int32_t wanted = f < need.size() ? std::min(need[f], limit) : 0;
        // The grid line of the last column takes one pixel.
        widths[f] = std::max({base[f], wanted, width - others - 1});
    }
    return widths;
}

int32_t FitLabelWidth(int32_t need, int32_t minimum, int32_t width)
{
    // Raising the upper bound to the minimum keeps std::clamp's bounds in order: width 100 and
    // minimum 80 give 80, not 50. With width 300, a need of 200 is cut to 150.
    const int32_t most = std::max(minimum, width / 2);
    return std::clamp(need, minimum, most);
}

bool GridCellShowsText(wxGrid* grid, int row, int col)
{
    wxGridCellRenderer* renderer = grid->GetCellRenderer(row, col);
    const bool text = dynamic_cast<wxGridCellStringRenderer*>(renderer) != nullptr;
    // GetCellRenderer hands out a counted reference, which has to be released here.
    if (renderer) renderer->DecRef();
    return text;
}

wxSize GridCellTextExtent(wxGrid* grid, int row, int col)
{
    const wxString text = grid->GetCellValue(row, col);
    if (text.empty()) return wxSize(0, 0);
    // The window measures with its own text context, shown or not; lines are stacked as
    // the grid's renderer stacks them, an empty line as tall as a capital.
    const wxFont font = grid->GetCellFont(row, col);
    wxWindow* cells = grid->GetGridWindow();
    wxSize extent(0, 0);
    // The zero escape character makes wxSplit leave backslashes in the text alone; its default
    // would treat them as escapes.
    for (const wxString& line : wxSplit(text, '\n', 0)) {
        int w = 0, h = 0;
        cells->GetTextExtent(line.empty() ? wxString("W") : line, &w, &h, nullptr, nullptr, &font);
        // The W stands in for an empty line's height only, so it must not widen the extent.
        if (!line.empty()) extent.x = std::max(extent.x, w);
        extent.y += h;
    }
    return extent;
}

bool GridCellTextFits(wxGrid* grid, int row, int col)
{
    if (!GridCellShowsText(grid, row, col)) return true;
    int rows = 1, cols = 1;
    // A cell covered by another's span draws no text of its own, so it counts as fitting.
    if (grid->GetCellSize(row, col, &rows, &cols) == wxGrid::CellSpan_Inside) return true;
    wxRect area = grid->CellToRect(row, col);
    // The string renderer keeps one pixel clear inside the cell's lines.
    area.Deflate(1);
    const wxSize extent = GridCellTextExtent(grid, row, col);
    return extent.x <= area.width && extent.y <= area.height;
}

wxString GridCellTip(wxGrid* grid, int row, int col)
{
    if (row < 0 || col < 0 || row >= grid->GetNumberRows() || col >= grid->GetNumberCols()) return wxString();
    // Within a cell spanning several columns (a title, a section header) the text is the
    // spanning cell's.
    int rows = 1, cols = 1;
    // For a covered cell wxGrid returns offsets to the spanning cell, zero or negative: cell (5,
    // 3) under a span starting at (5, 1) gets 0 and -2, which leads to (5, 1).
    if (grid->GetCellSize(row, col, &rows, &cols) == wxGrid::CellSpan_Inside) {
        row += rows;
        col += cols;
    }
    return GridCellTextFits(grid, row, col) ? wxString() : grid->GetCellValue(row, col);
}

std::vector<int32_t> GridColumnNeeds(wxGrid* grid, int firstRow, int endRow)
{
    std::vector<int32_t> needs(static_cast<size_t>(grid->GetNumberCols()), 0);
    const int end = endRow < 0 ? grid->GetNumberRows() : std::min(endRow, grid->GetNumberRows());
    for (int r = std::max(0, firstRow); r < end; r++)
        for (int c = 0; c < grid->GetNumberCols(); c++) {
            int rows = 1, cols = 1;
            grid->GetCellSize(r, c, &rows, &cols);
            // Spanning cells and the cells they cover are both skipped, since a title's width
            // belongs to no single column.
            if (rows != 1 || cols != 1 || !GridCellShowsText(grid, r, c)) continue;
            const int32_t w = GridCellTextExtent(grid, r, c).x;
            // A text 40 pixels wide needs 40 + 8 + 3 = 51. A column without text keeps 0, so
            // FitColumnWidths falls back to its base.
            if (w > 0) needs[static_cast<size_t>(c)] = std::max(needs[static_cast<size_t>(c)], w + 2 * GRID_TEXT_PADDING + 3);
        }
    return needs;
}

int32_t GridRowNeed(wxGrid* grid, int row)
{
    int32_t need = 0;
    for (int c = 0; c < grid->GetNumberCols(); c++) {
        int rows = 1, cols = 1;
        if (grid->GetCellSize(row, c, &rows, &cols) == wxGrid::CellSpan_Inside) continue;
        if (GridCellShowsText(grid, row, c)) need = std::max(need, static_cast<int32_t>(GridCellTextExtent(grid, row, c).y));
    }
    // One pixel of the renderer's inset above and below, one of the grid line.
    return need > 0 ? need + 3 : 0;
}

void GridShowTextTips(wxGrid* grid)
{
    grid->SetDefaultCellFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
    wxWindow* cells = grid->GetGridWindow();
    // The tip is the cell's where the pointer stops, not where it entered.
    FollowPointer(
        cells,
        [grid, cells](wxMouseEvent& event) {
            event.Skip();
            // The event's position is relative to the visible window, while XYToCell expects
            // coordinates in the whole scrolled grid.
            const wxPoint at = grid->CalcUnscrolledPosition(event.GetPosition());
            const wxGridCellCoords cell = grid->XYToCell(at.x, at.y);
            const wxString tip = cell.GetRow() < 0 ? wxString() : GridCellTip(grid, cell.GetRow(), cell.GetCol());
            // The tooltip is touched only when it has to change, so moves within one cell leave it
            // standing.
            if (tip.empty()) {
                if (cells->GetToolTip()) cells->UnsetToolTip();
            } else if (cells->GetToolTipText() != tip) {
                cells->SetToolTip(tip);
            }
        },
        {wxEVT_MOTION});
    // No motion arrives once the pointer is outside, so the last cell's tip has to be removed
    // here.
    cells->Bind(wxEVT_LEAVE_WINDOW, [cells](wxMouseEvent& event) {
        event.Skip();
        if (cells->GetToolTip()) cells->UnsetToolTip();
    });
}
