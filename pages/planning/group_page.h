#pragma once
// The group page: one row per group (tag, visibility, field names, "..." to add a field)
// and a last "..." row to add a group. Every edit goes to the group tools.
#include <cstdint>
#include <string>

#include "pages/planning/grid_page.h"

struct DocumentState;

GridFill GroupPageFill(const DocumentState* d);
GridEdit GroupPageEdit(const DocumentState* d, int32_t row, int32_t column, const std::string& text);
// A selected cell: its row's group becomes current and a field cell chooses the field the
// Distribution display shows (0 for any other cell). False for the header and "..." rows.
bool GroupPageSelect(DocumentState* d, int32_t row, int32_t column);

class qoGroupPage : public qoGridPage {
public:
    explicit qoGroupPage(wxWindow* parent, wxWindowID id = 2200);
    ~qoGroupPage() override;
    // Whether the current group's field k (from 0) is among the selected cells.
    int32_t IsColumnSelected(int32_t k) const;

protected:
    GridFill Model() const override;
    GridEdit Decide(int32_t row, int32_t column, const std::string& text) const override;
    void CellSelected(int32_t row, int32_t column) override;
    void RangeSelected() override;
};
