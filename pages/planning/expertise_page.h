#pragma once
// The knowledge-base page: concepts, rules, the current rule's premises and consequences,
// the known facts, and the conclusions the rules draw from them (or a note when rules fired
// but none of their conclusions is on a displayed concept). Every edit goes to the
// knowledge tools; the page itself only chooses the current rule.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "pages/planning/grid_page.h"

class wxGrid;
class wxGridEvent;
class wxTextCtrl;
struct DocumentState;

enum ExpertiseGrid : int32_t { EXPERTISE_CONCEPTS, EXPERTISE_RULES, EXPERTISE_PREMISES, EXPERTISE_CONSEQUENCES, EXPERTISE_FACTS };

GridFill ExpertiseGridFill(const DocumentState* d, ExpertiseGrid grid);
GridEdit ExpertiseGridEdit(const DocumentState* d, ExpertiseGrid grid, int32_t row, int32_t column,
                           const std::string& text);
// A selected rule row makes its rule current; false for the header and add rows.
bool ExpertiseRuleSelect(DocumentState* d, int32_t row);
// The conclusions of the rules over the known facts, drawn without disturbing the last
// report kept in the reply buffer.
std::string ExpertiseConclusions();
// A check box of the concept grid (request or display of a concept), which one click
// toggles.
bool ExpertiseCheckCell(const DocumentState* d, ExpertiseGrid grid, int32_t row, int32_t column);
std::vector<int32_t> ExpertiseColumnWidths(ExpertiseGrid grid, int32_t clientWidth);

class qoExpertisePage : public wxPanel {
public:
    explicit qoExpertisePage(wxWindow* parent, wxWindowID id = 3500);
    bool Show(bool show = true) override;
    void Fill();
    wxGrid* Grid(ExpertiseGrid grid) const { return m_grids[grid]; }
    wxTextCtrl* Conclusions() const { return m_conclusions; }

private:
    void FillGrid(ExpertiseGrid grid);
    // Its columns and rows to their texts at the grid's width.
    void FitGrid(ExpertiseGrid grid);
    void FillRules();
    void FillFacts();
    void FitColumns();
    ExpertiseGrid Which(const wxObject* grid) const;
    bool OtherEditorOpen(const wxGrid* grid) const;
    void OnCellChange(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnCellClick(wxGridEvent& event);
    void OnSize(wxSizeEvent& event);

    wxGrid* m_grids[5];
    wxTextCtrl* m_conclusions;
    GridRefillLater m_refill;
};
