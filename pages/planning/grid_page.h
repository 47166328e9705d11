#pragma once
// The window half of the grid pages: copies a GridFill into a wxGrid and hands every
// edited cell to the page's decision, then refills from the document once the edit's
// own events are over.
#include <string>

#include <wx/grid.h>
#include <wx/panel.h>

#include "pages/planning/grid_model.h"

// Reshapes grid to the fill and copies its texts, looks and editors.
void GridApplyFill(wxGrid* grid, const GridFill& fill);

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
    bool m_refillPending = false;
};
