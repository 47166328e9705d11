#include "inspector/qoIconListPage.h"

#include <cstring>
#include <vector>

#include <wx/image.h>
#include <wx/imaglist.h>

#include "base/list.h"
#include "base/tool_ids.h"
#include "inspector/boolean_part_picker.h"
#include "model/document.h"
#include "model/part.h"
#include "tools/boolean_tool.h"
#include "tools/creation_tools.h"
#include "widgets/texts.h"

namespace {

int32_t LibrarySize()
{
    return g_parts ? static_cast<int32_t>(g_parts->count) : 0;
}

}  // namespace

qoIconListPage::qoIconListPage(wxWindow* parent, wxWindowID id, int32_t toolId)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // The generic list draws its icons past the right edge in a right-to-left layout; its
    // inner window takes the direction of the page when it is made.
    SetLayoutDirection(wxLayout_LeftToRight);
    m_list = new wxListCtrl(this, toolId, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL);
    m_list->AssignImageList(new wxImageList(PICKER_ICON_SIZE, PICKER_ICON_SIZE, true), wxIMAGE_LIST_NORMAL);
    Bind(wxEVT_LIST_ITEM_SELECTED, &qoIconListPage::OnItemSelected, this, toolId);
    Bind(wxEVT_SIZE, &qoIconListPage::OnSize, this);
}

void qoIconListPage::AddItem(const wxString& label, const uint8_t* rgb, const uint8_t* alpha)
{
    // The image gets copies: the bytes stay their owner's.
    const size_t pixels = static_cast<size_t>(PICKER_ICON_SIZE) * PICKER_ICON_SIZE;
    wxImage image(PICKER_ICON_SIZE, PICKER_ICON_SIZE, false);
    std::memcpy(image.GetData(), rgb, pixels * 3);
    if (alpha) {
        image.SetAlpha();
        std::memcpy(image.GetAlpha(), alpha, pixels);
        image.ConvertAlphaToMask();
    }
    wxImageList* images = m_list->GetImageList(wxIMAGE_LIST_NORMAL);
    const int picture = images->Add(wxBitmap(image));
    m_list->InsertItem(m_list->GetItemCount(), label, picture);
}

void qoIconListPage::OnItemSelected(wxListEvent& event)
{
    Store(static_cast<int32_t>(event.GetIndex()));
}

void qoIconListPage::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    m_list->SetSize(0, 0, size.x, size.y);
}

qoBooleanPage::qoBooleanPage(wxWindow* parent, wxWindowID id) : qoIconListPage(parent, id, TOOL_BOOLEAN)
{
    const size_t pixels = static_cast<size_t>(PICKER_ICON_SIZE) * PICKER_ICON_SIZE;
    std::vector<uint8_t> rgb(pixels * 3), alpha(pixels);
    for (int32_t op = 0; op < BOOLEAN_OPERATIONS; op++) {
        const std::vector<uint8_t> rgba = BooleanPicture(op);
        for (size_t k = 0; k < pixels; k++) {
            std::memcpy(&rgb[k * 3], &rgba[k * 4], 3);
            alpha[k] = rgba[k * 4 + 3];
        }
        AddItem(MessageText(BooleanPickerMessage(op)), rgb.data(), alpha.data());
    }
}

bool qoBooleanPage::Show(bool show)
{
    if (show) {
        const int32_t item = BooleanPickerSelection(g_booleanOp);
        if (item >= 0) {
            m_list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            m_list->EnsureVisible(item);
        } else {
            for (long k = 0; k < m_list->GetItemCount(); k++) m_list->SetItemState(k, 0, wxLIST_STATE_SELECTED);
        }
    }
    return wxPanel::Show(show);
}

void qoBooleanPage::Store(int32_t index)
{
    if (BooleanPickerSelection(index) >= 0) g_booleanOp = index;
}

qoPartPage::qoPartPage(wxWindow* parent, wxWindowID id) : qoIconListPage(parent, id, TOOL_PART)
{
    if (!g_parts) return;
    for (const PartRecord* part : ListItems<const PartRecord>(g_parts))
        AddItem(wxString(PartPickerLabel(part->name)), PartPickerThumbnail(part).data(), nullptr);
}

bool qoPartPage::Show(bool show)
{
    // A stale index (the library shrank, or a value from elsewhere) is brought back in range.
    if (show) g_currentPart = PartPickerIndex(g_currentPart, LibrarySize());
    return wxPanel::Show(show);
}

void qoPartPage::Store(int32_t index)
{
    g_currentPart = PartPickerIndex(index, LibrarySize());
}
