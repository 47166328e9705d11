#pragma once
// The resource page: the resource grid (tag, kind, unit, four prices, cost) beside the
// assignment grid of the current resource (task, price kind, rate, cost). Every edit goes
// to the resource and assignment tools.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "pages/planning/grid_page.h"

class wxGrid;
class wxGridEvent;
struct DocumentState;
struct TaskRecord;

// "[1.2] Walls": a task as the assignment grid names it.
std::string ResourceTaskLabel(const TaskRecord* task);
GridFill ResourceGridFill(const DocumentState* d);
GridFill AssignmentGridFill(const DocumentState* d);
GridEdit ResourceGridEdit(const DocumentState* d, int32_t row, int32_t column, const std::string& text);
GridEdit AssignmentGridEdit(const DocumentState* d, int32_t row, int32_t column, const std::string& text);
// A selected resource row makes its resource current; false for the header and add rows.
bool ResourceGridSelect(DocumentState* d, int32_t row);
// Column widths: the first takes what the others leave of a wide enough grid.
std::vector<int32_t> ResourceColumnWidths(int32_t clientWidth);
std::vector<int32_t> AssignmentColumnWidths(int32_t clientWidth);

class qoResourcePage : public wxPanel {
public:
    explicit qoResourcePage(wxWindow* parent, wxWindowID id = 3300);
    bool Show(bool show = true) override;
    // Refills both grids from the document.
    void FillResourceGrid();
    void FillAssignmentGrid();
    wxGrid* ResourceGrid() const { return m_resources; }
    wxGrid* AssignmentGrid() const { return m_assignments; }

private:
    void SizeColumns();
    void OnResourceCellChange(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnSize(wxSizeEvent& event);

    wxGrid* m_resources;
    wxGrid* m_assignments;
    GridRefillLater m_refill;
};
