/*
 * Turns the document's resources and the current resource's assignments into two grids, and turns
 * cell edits back into tool calls. The fill functions build the cells and the edit functions read
 * a row and column back by the same layout, so the two must change together. A changed cell
 * becomes a GridEdit, which is run, and then both grids are requested to refill from the document.
 * Selecting a resource row sets the document's current resource, which decides what the assignment
 * grid shows.
 */
#include "pages/planning/resource_page.h"

#include <cstdio>

#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/resource.h"
#include "model/selection.h"
#include "model/task.h"
#include "widgets/grid_text_fit.h"

namespace {

std::vector<std::string> Messages(std::initializer_list<int32_t> numbers)
{
    std::vector<std::string> texts;
    for (int32_t k : numbers) texts.push_back(GridMessage(k));
    return texts;
}

// The position in each of these lists is the number the document stores: the fills index the list
// with it and the edits look it up again. Reordering the messages would change the meaning of
// existing resources and assignments.
std::vector<std::string> Kinds() { return Messages({717, 687, 838}); }
std::vector<std::string> Units() { return Messages({617, 591, 601, 603, 605, 597, 616}); }
std::vector<std::string> PriceKinds() { return Messages({829, 760, 764, 753}); }

// The text of a stored vocabulary index; a value no table has (a damaged file) shows as
// its number.
std::string Vocabulary(const std::vector<std::string>& texts, double value)
{
    // The cast drops the fraction, so 1.9 selects entry 1.
    const long index = static_cast<long>(value);
    if (index >= 0 && static_cast<size_t>(index) < texts.size()) return texts[index];
    char number[32];
    std::snprintf(number, sizeof number, "%ld", index);
    return number;
}

std::string Decimal(double v)
{
    // The first call builds the format for the second: with g_decimals at 2 it yields "%.2f", and
    // 12.5 is then shown as "12.50".
    char format[16], text[64];
    std::snprintf(format, sizeof format, "%%.%df", g_decimals);
    std::snprintf(text, sizeof text, format, v);
    return text;
}

template <typename T>
T* Item(const List* list, int32_t index)
{
    return static_cast<T*>(GridListItem(list, index));
}

// Compares addresses, not contents; -1 when the item is not in the list.
int32_t PositionOf(const List* list, const void* item)
{
    int32_t index = 0;
    for (ListNode* n = list->head; n; n = n->next, ++index)
        if (n->item == item) return index;
    return -1;
}

// One label per task in list order, so a label's index is also the task's position in the
// document's list. The assignment fill and edit both rely on that.
std::vector<std::string> TaskLabels(const DocumentState* d)
{
    std::vector<std::string> labels;
    for (ListNode* n = (d->tasks ? d->tasks->head : nullptr); n; n = n->next) labels.push_back(ResourceTaskLabel(static_cast<TaskRecord*>(n->item)));
    return labels;
}

int32_t Count(const List* list) { return list ? static_cast<int32_t>(list->count) : 0; }

bool TagTaken(const DocumentState* d, const std::string& tag)
{
    for (ListNode* n = (d->resources ? d->resources->head : nullptr); n; n = n->next)
        if (tag == static_cast<ResourceRecord*>(n->item)->name) return true;
    return false;
}

// The first match wins; a text that is not in the list gives the caller's fallback index.
int32_t IndexOf(const std::vector<std::string>& texts, const std::string& text, int32_t otherwise)
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) return static_cast<int32_t>(i);
    return otherwise;
}

GridEdit WithValue(GridEdit edit, double value)
{
    edit.value = value;
    return edit;
}

}  // namespace

std::string ResourceTaskLabel(const TaskRecord* task)
{
    char outline[256];
    TaskOutlineNumber(task, outline, sizeof outline);
    // The first attribute of a task holds its name; message 1129 takes its place when there is
    // none.
    const char* name = task->attributes && task->attributes->count ? static_cast<const char*>(task->attributes->head->item)
                                                                   : nullptr;
    return "[" + std::string(outline) + "] " + (name ? std::string(name) : GridMessage(1129));
}

// Row 0 holds the headers, rows 1 to n the resources and row n + 1 the add row: three resources
// make five rows, with the add row at 4. ResourceGridEdit and ResourceGridSelect count on this
// layout.
GridFill ResourceGridFill(const DocumentState* d)
{
    const int32_t n = Count(d->resources);
    GridFill fill;
    fill.Resize(n + 2, 8);
    const int32_t headers[] = {840, 834, 880, 829, 760, 764, 753, 664};
    for (int32_t c = 0; c < 8; ++c) fill.Set(0, c, GridMessage(headers[c]), GRID_HEADER);
    const std::vector<std::string> kinds = Kinds(), units = Units();
    int32_t r = 1;
    for (ListNode* node = (d->resources ? d->resources->head : nullptr); node; node = node->next, ++r) {
        const auto* resource = static_cast<const ResourceRecord*>(node->item);
        fill.Set(r, 0, resource->name, GRID_EDIT);
        fill.SetChoice(r, 1, Vocabulary(kinds, resource->style), kinds);
        fill.SetChoice(r, 2, Vocabulary(units, resource->unit), units);
        for (int32_t p = 0; p < 4; ++p) fill.Set(r, 3 + p, Decimal(resource->prices[p]), GRID_EDIT);
        // The cost is computed, not stored, so its cell is a plain value and ResourceGridEdit
        // ignores column 7.
        fill.Set(r, 7, Decimal(ResourceCost(resource)), GRID_VALUE);
    }
    // After the loop r stands on the add row, where only the tag can be typed.
    fill.Set(r, 0, "...", GRID_EDIT);
    for (int32_t c = 1; c < 8; ++c) fill.Set(r, c, "", GRID_VALUE);
    return fill;
}

GridFill AssignmentGridFill(const DocumentState* d)
{
    const ResourceRecord* resource = d->currentResource;
    // Without a current resource the grid keeps just its header and add row.
    const int32_t m = resource ? Count(resource->assignments) : 0;
    GridFill fill;
    fill.Resize(m + 2, 4);
    const int32_t headers[] = {343, 861, 681, 664};
    for (int32_t c = 0; c < 4; ++c) fill.Set(0, c, GridMessage(headers[c]), GRID_HEADER);
    const std::vector<std::string> labels = TaskLabels(d), priceKinds = PriceKinds();
    int32_t r = 1;
    for (ListNode* node = resource ? resource->assignments->head : nullptr; node; node = node->next, ++r) {
        const auto* a = static_cast<const AssignmentRecord*>(node->item);
        const int32_t index = a->task ? PositionOf(d->tasks, a->task) : -1;
        // A task outside the task list has no label: the cell stays empty.
        fill.SetChoice(r, 0, index >= 0 && index < static_cast<int32_t>(labels.size()) ? labels[index] : "", labels);
        fill.SetChoice(r, 1, Vocabulary(priceKinds, a->priceKind), priceKinds);
        fill.Set(r, 2, Decimal(a->rate), GRID_EDIT);
        // Parent tasks sum their sub-tasks' assignments only: their own do not count.
        const bool ignored = g_displayFlags.inspection && a->task && Count(a->task->children) > 0;
        fill.Set(r, 3, Decimal(AssignmentCost(a)), ignored ? GRID_ALERT : GRID_VALUE);
    }
    fill.SetChoice(r, 0, "...", labels);
    for (int32_t c = 1; c < 4; ++c) fill.Set(r, c, "", GRID_VALUE);
    return fill;
}

// Gives one of three results: an empty GridEdit when there is nothing to do, a refusal with its
// message number, or a tool call with the item's index.
GridEdit ResourceGridEdit(const DocumentState* d, int32_t row, int32_t column, const std::string& text)
{
    const std::string trimmed = GridTrim(text);
    if (!GridTextFits(trimmed)) return GridEdit{};
    const int32_t n = Count(d->resources);
    if (row <= 0 || row > n + 1 || column < 0 || column > 6) return GridEdit{};
    const int32_t i = row - 1;
    if (row == n + 1) {
        // The add row: a resource needs a tag; an emptied "..." adds nothing.
        if (column != 0 || trimmed.empty()) return GridEdit{};
        if (TagTaken(d, trimmed)) return GridRefuse(979);
        return GridPost(TOOL_RESOURCE_INSERTION, 0, 0, trimmed);
    }
    const auto* resource = Item<ResourceRecord>(d->resources, i);
    if (column == 0) {
        if (trimmed.empty()) {
            // Emptying a tag asks for removal, which is refused for the first resource and for one
            // that still has assignments.
            if (i == 0 || Count(resource->assignments) > 0) return GridRefuse(988);
            return GridPost(TOOL_RESOURCE_REMOVE, 0, i, trimmed);
        }
        if (TagTaken(d, trimmed)) return GridRefuse(982);
        return GridPost(TOOL_RESOURCE_RENAME, 0, i, trimmed);
    }
    // The tool numbers its fields from 0 without the tag: kind is 0, unit 1 and the four prices 2
    // to 5, so an edit in column 3 goes out as field 2.
    GridEdit edit = GridPost(TOOL_RESOURCE_UPDATE, column - 1, i, trimmed);
    if (column == 1) return WithValue(edit, IndexOf(Kinds(), trimmed, 0));
    // The unit texts begin with a blank: compared as the cell holds them.
    if (column == 2) return WithValue(edit, IndexOf(Units(), text, 0));
    // Only the price columns get this far, and a negative price is refused.
    if (edit.value < 0) return GridRefuse(985);
    return edit;
}

GridEdit AssignmentGridEdit(const DocumentState* d, int32_t row, int32_t column, const std::string& text)
{
    const std::string trimmed = GridTrim(text);
    if (!GridTextFits(trimmed) || !d->currentResource) return GridEdit{};
    const int32_t m = Count(d->currentResource->assignments);
    if (row <= 0 || row > m + 1 || column < 0 || column > 2) return GridEdit{};
    const int32_t i = row - 1;
    if (column == 0) {
        // The first task whose label, stripped, is the text; the dots of the add row and
        // any other text name none.
        const std::vector<std::string> labels = TaskLabels(d);
        int32_t task = -1;
        for (size_t k = 0; k < labels.size() && task < 0; ++k)
            if (GridTrim(labels[k]) == trimmed) task = static_cast<int32_t>(k);
        if (task < 0) return GridEdit{};
        // The same choice of task adds an assignment on the add row and changes the existing one
        // on other rows. The task travels as its position in the task list.
        GridEdit edit = row == m + 1 ? GridPost(TOOL_ASSIGNMENT_INSERTION, 0, 0, trimmed)
                                     : GridPost(TOOL_ASSIGNMENT_UPDATE, 0, i, trimmed);
        edit.task = task;
        return edit;
    }
    if (row == m + 1) return GridEdit{};
    // One tool serves both columns: field 0 is the price kind, field 1 the rate. An unknown price
    // kind falls back to 3, the last entry, not to 0 as in the resource grid.
    if (column == 1) return WithValue(GridPost(TOOL_ASSIGNMENT_RATE, 0, i, trimmed), IndexOf(PriceKinds(), trimmed, 3));
    // Emptying the rate removes the whole assignment.
    if (trimmed.empty()) return GridPost(TOOL_ASSIGNMENT_REMOVE, 0, i, trimmed);
    GridEdit edit = GridPost(TOOL_ASSIGNMENT_RATE, 1, i, trimmed);
    if (edit.value < 0) return GridRefuse(985);
    return edit;
}

// Changes the document directly, without a tool. For the header and add rows the current resource
// stays as it was.
bool ResourceGridSelect(DocumentState* d, int32_t row)
{
    auto* resource = row >= 1 ? Item<ResourceRecord>(d->resources, row - 1) : nullptr;
    if (!resource) return false;
    d->currentResource = resource;
    return true;
}

std::vector<int32_t> ResourceColumnWidths(int32_t w)
{
    // The fixed columns take 80 + 6 * 60 = 440 pixels and one is spare: a width of 600 leaves 159
    // for the first column, while 500 or less gives it 60.
    return {w > 500 ? w - 441 : 60, 80, 60, 60, 60, 60, 60, 60};
}

// Same scheme with 3 * 60 + 1 = 181 taken: a width of 300 leaves 119.
std::vector<int32_t> AssignmentColumnWidths(int32_t w) { return {w > 240 ? w - 181 : 60, 60, 60, 60}; }

qoResourcePage::qoResourcePage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* box = new wxStaticBox(this, wxID_ANY, wxString(GetMessageRaw(976)), wxDefaultPosition, wxDefaultSize, 0,
                                "groupBox");
    auto* boxSizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    auto makeGrid = [&](wxWindowID gridId, int rows) {
        auto* grid = new wxGrid(box, gridId, wxDefaultPosition, wxSize(200, 150), wxWANTS_CHARS, "grid");
        grid->CreateGrid(rows, 1, wxGrid::wxGridSelectCells);
        grid->SetGridLineColour(*wxBLACK);
        // wxGrid's own labels are hidden because row 0 of each fill serves as the header.
        grid->SetRowLabelSize(0);
        grid->SetColLabelSize(0);
        grid->SetDefaultRowSize(20, true);
        GridShowTextTips(grid);
        boxSizer->Add(grid, 1, wxEXPAND | wxALL, 5);
        // Both grids share these handlers, which tell them apart by the event's object.
        grid->Bind(wxEVT_GRID_CELL_CHANGED, &qoResourcePage::OnResourceCellChange, this);
        grid->Bind(wxEVT_GRID_SELECT_CELL, &qoResourcePage::OnSelectCell, this);
        return grid;
    };
    m_resources = makeGrid(3301, 8);
    m_assignments = makeGrid(3302, 3);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boxSizer, 1, wxEXPAND);
    SetSizer(sizer);
    // Bound last, since OnSize reaches both grid pointers and they have no value before makeGrid
    // has run.
    Bind(wxEVT_SIZE, &qoResourcePage::OnSize, this);
}

bool qoResourcePage::Show(bool show)
{
    if (show) {
        FillResourceGrid();
    } else {
        // Hiding the page saves the text of a cell still being edited, so that it goes through the
        // cell change handler and is not lost.
        for (wxGrid* grid : {m_resources, m_assignments})
            if (grid->IsCellEditControlEnabled()) grid->SaveEditControlValue();
    }
    return wxPanel::Show(show);
}

void qoResourcePage::FillResourceGrid()
{
    m_refill.Done();
    if (!g_document) return;
    GridApplyFill(m_resources, ResourceGridFill(g_document));
    // The assignments depend on the current resource and the task labels, so they are refilled
    // along with the resources.
    FillAssignmentGrid();
}

void qoResourcePage::FillAssignmentGrid()
{
    if (!g_document) return;
    GridApplyFill(m_assignments, AssignmentGridFill(g_document));
    SizeColumns();
}

void qoResourcePage::SizeColumns()
{
    // The name column takes what the figures leave, the figures grow to their texts.
    GridFitTexts(m_resources, ResourceColumnWidths(0), 0);
    GridFitTexts(m_assignments, AssignmentColumnWidths(0), 0);
}

void qoResourcePage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The layout comes first so that the columns are fitted to the grids' new sizes.
    Layout();
    if (IsShown()) SizeColumns();
}

void qoResourcePage::OnResourceCellChange(wxGridEvent& event)
{
    event.Skip();
    if (!g_document) return;
    const bool resources = event.GetEventObject() == m_resources;
    wxGrid* grid = resources ? m_resources : m_assignments;
    wxGrid* other = resources ? m_assignments : m_resources;
    // One edit at a time: a change while the other grid is being edited is undone.
    if (other->IsCellEditControlEnabled()) {
        event.Veto();
        return;
    }
    const std::string text(grid->GetCellValue(event.GetRow(), event.GetCol()).utf8_str());
    const GridEdit edit = resources ? ResourceGridEdit(g_document, event.GetRow(), event.GetCol(), text)
                                    : AssignmentGridEdit(g_document, event.GetRow(), event.GetCol(), text);
    // The new text is already in the cell when this event arrives; the veto makes wxGrid put the
    // old one back. A refused edit is still passed to GridEditRun.
    if (edit.refusal) event.Veto();
    GridEditRun(edit);
    const bool added = resources && edit.tool == TOOL_RESOURCE_INSERTION;
    // The refill is requested, not done here, because wxGrid is still handling the change of this
    // cell.
    m_refill.Request(this, [this, added] {
        FillResourceGrid();
        // The count is read when the refill runs, so it includes the new resource: going from 3 to
        // 4 puts the cursor on row 5, the new add row, ready for another tag. The document is
        // checked again because it may have gone by then.
        if (added && g_document) m_resources->SetGridCursor(Count(g_document->resources) + 1, 0);
    });
}

void qoResourcePage::OnSelectCell(wxGridEvent& event)
{
    if (event.GetEventObject() == m_resources && g_document) {
        // Another resource would refill the assignment grid under its open editor, so the
        // selection is refused until that edit ends.
        if (m_assignments->IsCellEditControlEnabled()) {
            event.Veto();
            return;
        }
        if (ResourceGridSelect(g_document, event.GetRow())) FillAssignmentGrid();
    }
    event.Skip();
}
