/*
 * Lays the document's groups out as grid rows, turns an edited cell into a group or field tool,
 * and lets the selection steer the Distribution display. Row r stands for the group at index r - 1
 * and column c, from 2 on, for field c - 1; filling, editing and selecting all rely on this same
 * layout and must change together. The plan view asks about selected columns through a hook in
 * g_ports, which the page sets when built and resets when destroyed.
 */
#include "pages/planning/group_page.h"

#include <algorithm>

#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/group.h"
#include "model/messages.h"
#include "model/reserved_names.h"
#include "model/selection.h"
#include "model/settings.h"
#include "widgets/ports.h"

namespace {

GroupRecord* GroupAt(const DocumentState* d, int32_t index)
{
    return static_cast<GroupRecord*>(GridListItem(d->groups, index));
}

int32_t FieldCount(const GroupRecord* g) { return g->fields ? static_cast<int32_t>(g->fields->count) : 0; }

qoGroupPage* s_shown = nullptr;  // the page the plan view asks about its columns

}  // namespace

GridFill GroupPageFill(const DocumentState* d)
{
    const int32_t groups = static_cast<int32_t>(d->groups->count);
    int32_t widest = 0;
    // The 2 stands for the visibility column and the "..." cell, so widest is the last column's
    // index: a group with 3 fields gives 5, hence 6 columns with the tag. Without groups it stays
    // 0 and only the tag column remains.
    for (ListNode* n = (d->groups ? d->groups->head : nullptr); n; n = n->next)
        widest = std::max(widest, FieldCount(static_cast<GroupRecord*>(n->item)) + 2);
    GridFill fill;
    fill.Resize(groups + 2, widest + 1);
    if (widest >= 1) fill.columnWidths[1] = 20;
    fill.Set(0, 0, GridMessage(840), GRID_HEADER);
    fill.Set(0, 1, GridMessage(584), GRID_HEADER);
    for (int32_t c = 2; c <= widest; ++c) fill.Set(0, c, "_" + std::to_string(c - 1), GRID_HEADER);
    int32_t r = 1;
    for (ListNode* n = (d->groups ? d->groups->head : nullptr); n; n = n->next, ++r) {
        const auto* g = static_cast<const GroupRecord*>(n->item);
        fill.Set(r, 0, g->name, IsReservedGroupName(g->name) ? GRID_RESERVED : GRID_EDIT);
        fill.Set(r, 1, g->visible ? "1" : "", GRID_CHECK);
        int32_t c = 2;
        for (ListNode* f = g->fields ? g->fields->head : nullptr; f; f = f->next, ++c) {
            const char* name = static_cast<const char*>(f->item);
            fill.Set(r, c, name, IsReservedGroupName(name) ? GRID_RESERVED : GRID_EDIT);
        }
        // c has moved past the last field, to column 2 for a group without fields. GroupPageEdit
        // expects the adding cell at exactly this place, fields + 2.
        fill.Set(r, c, "...", GRID_EDIT);
    }
    fill.Set(r, 0, "...", GRID_EDIT);
    return fill;
}

GridEdit GroupPageEdit(const DocumentState* d, int32_t row, int32_t column, const std::string& text)
{
    const std::string trimmed = GridTrim(text);
    if (!GridTextFits(trimmed)) return GridEdit{};
    const int32_t groups = static_cast<int32_t>(d->groups->count);
    // Rows 1 to groups are groups and row groups + 1 is the adding row, so past this check and the
    // next one GroupAt finds a record.
    if (row <= 0 || row > groups + 1 || column < 0) return GridEdit{};
    if (row == groups + 1) {
        // An emptied "..." adds nothing: a group needs a tag.
        if (column != 0 || trimmed.empty()) return GridEdit{};
        return GridPost(TOOL_GROUP_INSERTION, 0, 0, trimmed);
    }
    const GroupRecord* g = GroupAt(d, row - 1);
    const int32_t fields = FieldCount(g);
    // Emptying a tag removes the whole group. The y posted is the group's index from 0.
    if (column == 0) return GridPost(trimmed.empty() ? TOOL_GROUP_REMOVE : TOOL_GROUP_RENAME, 0, row - 1, trimmed);
    // An unticked check box arrives as empty text, which is posted as "0".
    if (column == 1) return GridPost(TOOL_GROUP_CHANGE_2, 0, row - 1, trimmed.empty() ? "0" : trimmed);
    // Fields are posted counting from 1: with 3 fields, columns 2 to 4 give 1 to 3, and column 5
    // inserts as 4.
    if (column <= fields + 1)
        return GridPost(trimmed.empty() ? TOOL_FIELD_REMOVE : TOOL_FIELD_UPDATE, column - 1, row - 1, trimmed);
    if (column == fields + 2 && !trimmed.empty()) return GridPost(TOOL_FIELD_INSERTION, column - 1, row - 1, trimmed);
    return GridEdit{};
}

bool GroupPageSelect(DocumentState* d, int32_t row, int32_t column)
{
    GroupRecord* g = row >= 1 ? GroupAt(d, row - 1) : nullptr;
    if (!g) return false;
    DocumentSetCurrentGroup(g);
    // Also counted from 1, which leaves 0 free to mean that no field is chosen.
    g_distribution.field = column >= 2 && column <= FieldCount(g) + 1 ? column - 1 : 0;
    return true;
}

qoGroupPage::qoGroupPage(wxWindow* parent, wxWindowID id) : qoGridPage(parent, id, 2201)
{
    s_shown = this;
    // The hook captures nothing and reads s_shown at each call, so it answers for the page built
    // last.
    g_ports.groupColumnSelected = [](int32_t k) { return s_shown ? s_shown->IsColumnSelected(k) : 0; };
}

qoGroupPage::~qoGroupPage()
{
    // A page built later has already taken the hook over, and destroying this one must not cut it
    // off.
    if (s_shown == this) {
        s_shown = nullptr;
        g_ports.groupColumnSelected = [](int32_t) { return 0; };
    }
}

int32_t qoGroupPage::IsColumnSelected(int32_t k) const
{
    if (!g_document || !g_document->currentGroup) return 0;
    int32_t index = 0;
    ListNode* n = (g_document->groups ? g_document->groups->head : nullptr);
    for (; n && n->item != g_document->currentGroup; n = n->next) ++index;
    if (!n) return 0;
    // Row 0 holds the headings and the first two columns the tag and visibility, so field 0 of the
    // first group is cell (1, 2).
    return Grid()->IsInSelection(index + 1, k + 2) ? 1 : 0;
}

GridFill qoGroupPage::Model() const { return GroupPageFill(g_document); }

GridEdit qoGroupPage::Decide(int32_t row, int32_t column, const std::string& text) const
{
    return GroupPageEdit(g_document, row, column, text);
}

void qoGroupPage::CellSelected(int32_t row, int32_t column)
{
    // The selection comes first in the condition because it must take effect even when the
    // Distribution display is off; only the redraw depends on the display.
    if (GroupPageSelect(g_document, row, column) && g_displayFlags.distribution) UpdateViews(VIEW_PLAN | VIEW_LAYOUT, 1);
}

void qoGroupPage::RangeSelected()
{
    if (g_displayFlags.distribution) UpdateViews(VIEW_PLAN | VIEW_LAYOUT, 1);
}
