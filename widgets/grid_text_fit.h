#pragma once
// Grids whose texts are measured rather than guessed: columns grow to their widest cell,
// header rows to their tallest text, and what still does not fit within the bounds ends in
// an ellipsis and shows its whole text as the tooltip of the cell under the pointer. Shared
// by the inspector and the catalogue grids of the composite page. The arithmetic is free
// of the toolkit; the measuring is not.
#include <cstdint>
#include <vector>

#include <wx/string.h>

class wxGrid;

// Pixels a cell's text keeps clear of its cell on each side, beyond the grid line.
constexpr int32_t GRID_TEXT_PADDING = 4;

// Widths of a grid's columns: each column at least its `base` width, grown to its `need`
// (its widest text and padding) but not beyond `limit`; the column `fill` (none when
// negative) takes whatever the others leave of `width` and keeps at least its own base or
// need within the limit (its base is its least width). A grid narrower than the sum scrolls.
std::vector<int32_t> FitColumnWidths(const std::vector<int32_t>& base, const std::vector<int32_t>& need,
                                     int32_t fill, int32_t limit, int32_t width);

// The inspector's label column in a panel `width` pixels wide: the labels' `need`, at least
// `minimum`, and at most half the panel's width above that minimum, so the values keep room.
int32_t FitLabelWidth(int32_t need, int32_t minimum, int32_t width);

// Whether cell (row, col) shows its value as text (not a picture).
bool GridCellShowsText(wxGrid* grid, int row, int col);
// The cell's text as measured with its own font, lines stacked.
wxSize GridCellTextExtent(wxGrid* grid, int row, int col);
// Whether the cell's whole text lies inside the area its renderer draws in.
bool GridCellTextFits(wxGrid* grid, int row, int col);
// The tooltip of cell (row, col): its whole text when that does not fit, else empty.
wxString GridCellTip(wxGrid* grid, int row, int col);

// The widest text of each column over rows [firstRow, endRow) (all rows from firstRow when
// endRow is negative; cells spanning several columns left out) with padding.
std::vector<int32_t> GridColumnNeeds(wxGrid* grid, int firstRow = 0, int endRow = -1);
// The height that row `row` needs for its tallest text (0 for a row without text).
int32_t GridRowNeed(wxGrid* grid, int row);

// Texts that do not fit their cell end in an ellipsis, and the cell under the pointer shows
// its whole text as the grid's tooltip. Called once per grid.
void GridShowTextTips(wxGrid* grid);
