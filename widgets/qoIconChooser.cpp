#include "widgets/qoIconChooser.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "model/messages.h"
#include "widgets/icon_chooser_rules.h"

namespace {

IconArea AreaOf(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

wxBitmap IconChooserBitmap(const char* const* xpm)
{
    wxBitmap bitmap(xpm);
    if (IconsMirrored(g_language) && bitmap.IsOk()) return wxBitmap(bitmap.ConvertToImage().Mirror(true));
    return bitmap;
}

qoIconChooserEditor::~qoIconChooserEditor() = default;

void qoIconChooserEditor::AddChoice(const wxString& label, const char* const* xpm)
{
    m_labels.push_back(label.ToStdWstring());
    m_icons.push_back(xpm);
}

int32_t qoIconChooserEditor::FindLabel(const wxString& text) const
{
    return IconChoiceIndex(m_labels, text.ToStdWstring());
}

wxListCtrl* qoIconChooserEditor::GetList() const { return static_cast<wxListCtrl*>(m_control); }

void qoIconChooserEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    // Icons only, one selection, thin border. No alignment style: the generic list stacks
    // every item in one column under wxLC_ALIGN_TOP, where its own arrangement fills the
    // open list's width.
    auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                                wxLC_ICON | wxLC_SINGLE_SEL | wxSIMPLE_BORDER);
    if (!m_icons.empty()) {
        const wxBitmap first(m_icons.front());
        auto* images = new wxImageList(first.GetWidth(), first.GetHeight(), true);
        for (const char* const* xpm : m_icons) images->Add(IconChooserBitmap(xpm));
        list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
        for (size_t i = 0; i < m_icons.size(); i++) list->InsertItem(static_cast<long>(i), static_cast<int>(i));
    }
    m_control = list;
    m_home = parent;
    m_park = parent ? parent->GetParent() : nullptr;
    wxGridCellEditor::Create(parent, id, evtHandler);
}

void qoIconChooserEditor::Show(bool show, wxGridCellAttr* attr)
{
    if (show && m_control && m_park && m_home && m_control->GetParent() == m_park) m_control->Reparent(m_home);
    wxGridCellEditor::Show(show, attr);
    // Hidden, the list leaves the cell window: scrolling the grid moves every child of
    // that window, and GTK refuses, on the error stream, to move a hidden one.
    if (!show && m_control && m_park && m_control->GetParent() == m_home) m_control->Reparent(m_park);
}

void qoIconChooserEditor::SetSize(const wxRect& rect)
{
    const IconArea area = IconListArea(AreaOf(rect));
    m_control->SetSize(area.x, area.y, area.width, area.height, wxSIZE_ALLOW_MINUS_ONE);
}

void qoIconChooserEditor::MarkStartValue()
{
    wxListCtrl* list = GetList();
    const int32_t index = FindLabel(m_startValue);
    // A foreign text marks nothing, so that ending the edit leaves it as it is.
    for (long item = 0; item < list->GetItemCount(); item++)
        list->SetItemState(item, item == index ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (index >= 0) list->EnsureVisible(index);
    list->SetFocus();
}

void qoIconChooserEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    if (!m_control) return;
    m_startValue = grid->GetTable() ? grid->GetTable()->GetValue(row, col) : wxString();
    MarkStartValue();
}

int32_t qoIconChooserEditor::SelectedChoice() const
{
    if (!m_control) return -1;
    return static_cast<int32_t>(GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

bool qoIconChooserEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    const int32_t index = SelectedChoice();
    if (index < 0 || index >= GetChoiceCount() || (GetLabel(index) == m_startValue && !m_standIn)) return false;
    m_newValue = GetLabel(index);
    if (newval) *newval = m_newValue;
    return true;
}

void qoIconChooserEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    if (grid->GetTable()) grid->GetTable()->SetValue(row, col, m_newValue);
}

void qoIconChooserEditor::Reset()
{
    if (m_control) MarkStartValue();
}

wxGridCellEditor* qoIconChooserEditor::Clone() const
{
    auto* copy = new qoIconChooserEditor;
    copy->m_labels = m_labels;
    copy->m_icons = m_icons;
    copy->m_standIn = m_standIn;
    return copy;
}

wxString qoIconChooserEditor::GetValue() const
{
    const int32_t index = SelectedChoice();
    if (index >= 0 && index < GetChoiceCount()) return GetLabel(index);
    return m_labels.empty() ? wxString() : GetLabel(0);
}

void qoIconChooserRenderer::Draw(wxGrid& grid, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int col, bool)
{
    // No outline: a frame would double the grid's own lines.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(rect);
    const wxString value = grid.GetTable() ? grid.GetTable()->GetValue(row, col) : wxString();
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    const auto* chooser = dynamic_cast<qoIconChooserEditor*>(editor);
    const int32_t index = chooser ? chooser->FindLabel(value) : -1;
    if (index >= 0) {
        const wxBitmap bitmap = IconChooserBitmap(chooser->GetIcon(index));
        const IconArea place = IconCellPlace(AreaOf(rect), bitmap.GetWidth(), bitmap.GetHeight());
        dc.DrawBitmap(bitmap, place.x, place.y, true);
    }
    if (editor) editor->DecRef();
}

wxSize qoIconChooserRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr&, wxDC&, int row, int col)
{
    return wxSize(grid.GetColSize(col), grid.GetRowSize(row));
}

void InstallIconChooser(wxGrid* grid, int row, int col, PictureSet set, bool standIn)
{
    const PictureSetShape& shape = PictureSetOf(set);
    auto* editor = new qoIconChooserEditor;
    editor->SetStandIn(standIn);
    for (int32_t k = 0; k < shape.count; k++) editor->AddChoice(wxString(IconChoiceLabel(k)), shape.images[k]);
    grid->SetCellEditor(row, col, editor);
    grid->SetCellRenderer(row, col, new qoIconChooserRenderer);
}

wxString IconCellText(PictureSet set, double stored) { return wxString(IconChoiceLabel(PictureIndex(set, stored))); }

bool IconCellIsStandIn(PictureSet set, double stored) { return !(PictureIndex(set, stored) == stored); }
