/*
 * Shows a page's fill in a wxGrid and turns the grid's events into edits of the document. A
 * changed cell goes to the page's Decide, the resulting edit runs at once, and a refill from Model
 * is queued for when the grid's event is over. The grid is thus only a copy: whatever was typed,
 * the next fill replaces it with what the document holds. Sizes are worked out after each fill,
 * from the texts then in the grid.
 */
#include "pages/planning/grid_page.h"

#include <algorithm>

#include <wx/sizer.h>

#include "widgets/grid_text_fit.h"

namespace {

const wxColour HEADER_BACKGROUND(173, 170, 173);
const wxColour VALUE_BACKGROUND(245, 245, 245);

}  // namespace

// Model is pure virtual here, so the constructor cannot fill the grid: the two rows and one column
// are a placeholder until the first Fill. The light grey default background is what GRID_PLAIN
// cells show, as GridApplyFill sets no colour for them.
qoGridPage::qoGridPage(wxWindow* parent, wxWindowID id, wxWindowID gridId)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_grid = new wxGrid(this, gridId, wxDefaultPosition, wxSize(100, 150), wxWANTS_CHARS, "grid");
    m_grid->SetDefaultCellBackgroundColour(*wxLIGHT_GREY);
    m_grid->CreateGrid(2, 1, wxGrid::wxGridSelectCells);
    m_grid->SetRowLabelSize(0);
    m_grid->SetColLabelSize(0);
    m_grid->SetDefaultRowSize(20, true);
    GridShowTextTips(m_grid);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, &qoGridPage::OnCellChange, this);
    m_grid->Bind(wxEVT_GRID_SELECT_CELL, &qoGridPage::OnSelectCell, this);
    m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, &qoGridPage::OnRangeSelect, this);
}

bool qoGridPage::Show(bool show)
{
    if (show) Fill();
    else if (m_grid->IsCellEditControlEnabled()) m_grid->SaveEditControlValue();
    return wxPanel::Show(show);
}

void GridApplyFill(wxGrid* grid, const GridFill& fill)
{
    grid->BeginBatch();
    grid->ClearGrid();
    // Rows and columns are removed and added anew rather than resized, so colours, editors and
    // read-only marks of the earlier cells do not carry over to the new ones.
    if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
    if (grid->GetNumberCols() > 0) grid->DeleteCols(0, grid->GetNumberCols());
    grid->AppendRows(fill.rows);
    grid->AppendCols(fill.columns);
    for (int32_t r = 0; r < fill.rows; ++r)
        for (int32_t c = 0; c < fill.columns; ++c) {
            const GridCell& cell = fill.At(r, c);
            grid->SetCellValue(r, c, wxString::FromUTF8(cell.text));
            grid->SetReadOnly(r, c,
                              cell.look == GRID_PLAIN || cell.look == GRID_HEADER || cell.look == GRID_VALUE ||
                                  cell.look == GRID_ALERT);
            switch (cell.look) {
            case GRID_HEADER:
                grid->SetCellBackgroundColour(r, c, HEADER_BACKGROUND);
                grid->SetCellAlignment(r, c, wxALIGN_CENTRE, wxALIGN_CENTRE);
                break;
            case GRID_RESERVED:
                grid->SetCellTextColour(r, c, *wxBLUE);
                grid->SetCellBackgroundColour(r, c, *wxWHITE);
                break;
            case GRID_EDIT: grid->SetCellBackgroundColour(r, c, *wxWHITE); break;
            case GRID_ALERT: grid->SetCellTextColour(r, c, *wxRED); [[fallthrough]];
            case GRID_VALUE: grid->SetCellBackgroundColour(r, c, VALUE_BACKGROUND); break;
            case GRID_CHECK:
                grid->SetCellBackgroundColour(r, c, *wxWHITE);
                // The grid takes ownership of the editors and renderers set on its cells, so
                // nothing here deletes them.
                grid->SetCellEditor(r, c, new wxGridCellBoolEditor());
                grid->SetCellRenderer(r, c, new wxGridCellBoolRenderer());
                break;
            case GRID_CHOICE: {
                wxArrayString choices;
                for (const std::string& choice : cell.choices) choices.Add(wxString::FromUTF8(choice));
                grid->SetCellBackgroundColour(r, c, *wxWHITE);
                // The false keeps the user to the listed choices; no other text can be typed.
                grid->SetCellEditor(r, c, new wxGridCellChoiceEditor(choices, false));
                break;
            }
            default: break;
            }
        }
    grid->EndBatch();
    // Has to follow the copying, because the fitting measures the texts in the grid.
    GridFitTexts(grid, fill.columnWidths);
}

void GridFitTexts(wxGrid* grid, const std::vector<int32_t>& base, int32_t fill, int32_t header)
{
    const int columns = grid->GetNumberCols();
    std::vector<int32_t> least(static_cast<size_t>(columns), grid->GetDefaultColSize());
    // A positive base replaces the default width even when it is smaller: the group page's 20 lets
    // its check box column be narrower than the others.
    for (size_t c = 0; c < least.size() && c < base.size(); ++c)
        if (base[c] > 0) least[c] = base[c];
    // A filling column past the last one counts as none; it would otherwise index beyond the end
    // of needs.
    if (fill >= columns) fill = -1;
    std::vector<int32_t> needs = GridColumnNeeds(grid);
    // The filling column of names grows for its header only: a long name ends in an ellipsis
    // rather than pushing the figures beside it out of sight.
    if (fill >= 0) needs[static_cast<size_t>(fill)] = GridColumnNeeds(grid, 0, 1)[static_cast<size_t>(fill)];
    const std::vector<int32_t> widths = FitColumnWidths(least, needs, fill, GRID_COLUMN_MOST, grid->GetClientSize().x);
    grid->BeginBatch();
    for (int c = 0; c < columns; ++c) grid->SetColSize(c, widths[static_cast<size_t>(c)]);
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        // Only the first row heeds header: with a header of 32 and a default of 20 it is at least
        // 32 high, and the other rows at least 20.
        const int32_t leastHeight = r == 0 ? std::max(header, grid->GetDefaultRowSize()) : grid->GetDefaultRowSize();
        grid->SetRowSize(r, std::max(leastHeight, GridRowNeed(grid, r)));
    }
    grid->EndBatch();
}

// The queued call keeps a pointer to this object, so the object must live as long as the page
// whose queue it waits in; as a member of that page it does.
void GridRefillLater::Request(wxWindow* page, std::function<void()> refill)
{
    if (m_pending) return;
    m_pending = true;
    page->CallAfter([this, refill] {
        // Done does not withdraw a queued call, it only clears the flag. After Request, Done,
        // Request two calls are queued: the first refills and the second stops here.
        if (!m_pending) return;
        // Cleared before the refill runs, so a request made during the refill queues another one
        // instead of being lost.
        m_pending = false;
        refill();
    });
}

void qoGridPage::Fill()
{
    m_refill.Done();
    GridApplyFill(m_grid, Model());
}

void qoGridPage::OnCellChange(wxGridEvent& event)
{
    event.Skip();
    const int32_t row = event.GetRow(), column = event.GetCol();
    const wxString text = m_grid->GetTable() ? m_grid->GetCellValue(row, column) : wxString();
    GridEditRun(Decide(row, column, std::string(text.utf8_str())));
    // Requested even when the edit was refused or meant nothing, so the cell returns to the
    // document's value; an emptied "..." comes back this way.
    m_refill.Request(this, [this] { Fill(); });
}

void qoGridPage::OnSelectCell(wxGridEvent& event)
{
    event.Skip();
    CellSelected(event.GetRow(), event.GetCol());
}

// No cells are passed on: a page that needs the selection asks the grid itself, as
// qoGroupPage::IsColumnSelected does.
void qoGridPage::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    event.Skip();
    RangeSelected();
}
