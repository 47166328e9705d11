#pragma once
// The window half of the grid pages: copies a GridFill into a wxGrid and hands every
// edited cell to the page's decision, then refills from the document once the edit's
// own events are over.
#include <functional>
#include <string>
#include <vector>

#include <wx/grid.h>
#include <wx/panel.h>

#include "pages/planning/grid_model.h"

// Reshapes grid to the fill and copies its texts, looks and editors; its columns and rows
// are then fitted to their texts (GridFitTexts) over the fill's widths.
void GridApplyFill(wxGrid* grid, const GridFill& fill);

// The widest a column grows for its texts: longer names end in an ellipsis and show
// whole as the cell's tooltip, so one long name cannot push the other columns away.
constexpr int32_t GRID_COLUMN_MOST = 240;

// Sizes the grid to its measured texts: each column at least its `base` width (the grid's
// default for a 0 or a missing one), grown to its widest text up to GRID_COLUMN_MOST; the
// column `fill` (none when negative) takes what the others leave of the grid's width, and
// grows beyond that for its header only. Every
// row is as tall as its lines, at least the grid's default, the first at least `header`.
void GridFitTexts(wxGrid* grid, const std::vector<int32_t>& base, int32_t fill = -1, int32_t header = 0);

// A page's refill once the grid has finished with the edited cell: refilling inside the
// cell-change event would pull the editor from under the grid. Requests made before the
// refill ran are one refill.
class GridRefillLater {
public:
    void Request(wxWindow* page, std::function<void()> refill);
    // The page refilled by itself: the pending refill is not needed.
    void Done() { m_pending = false; }

private:
    bool m_pending = false;
};

class qoGridPage : public wxPanel {
public:
    qoGridPage(wxWindow* parent, wxWindowID id, wxWindowID gridId);
    bool Show(bool show = true) override;
    // Rebuilds the grid from the document.
    void Fill();
    wxGrid* Grid() const { return m_grid; }

protected:
    virtual GridFill Model() const = 0;
    virtual GridEdit Decide(int32_t row, int32_t column, const std::string& text) const = 0;
    virtual void CellSelected(int32_t, int32_t) {}
    virtual void RangeSelected() {}

private:
    void OnCellChange(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);

    wxGrid* m_grid;
    GridRefillLater m_refill;
};
