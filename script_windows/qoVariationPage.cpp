/*
 * Shows each script variable as a row of controls and carries an edit in one control to its
 * partner, the variable, the selected parts and the model. Rows live in parallel vectors where
 * index k is also the variable's index, so all of them must be filled and cleared together, as
 * Show does. A slider or entry event is mapped back to k by its control id, turned away if the
 * document is shared, then passed to SetVariable. That stores the value at once but leaves the
 * model update to a later pass of the event loop.
 */
#include "script_windows/qoVariationPage.h"

#include <algorithm>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/shared_session.h"
#include "script/script_editing.h"
#include "tools/journal.h"
#include "widgets/texts.h"

namespace {

// The slider and the entry of row k share the id ID_FIRST_ROW + k, so the handlers get k by
// subtraction: 3503 is row 2.
constexpr int ID_FIRST_ROW = 3501;
constexpr int32_t SCROLL_STEP = 10;
constexpr int32_t VARIABLE_VIEWS = 0x4207;
constexpr int32_t MSG_VARIABLE = 867;

// While the document is shared the variables change through the session alone: says so,
// puts the row back to variable k as it stays and returns true.
bool RefusedWhileShared(int k, wxTextCtrl* entry, wxSlider* slider, wxString* accepted)
{
    if (!SharedChangeRefused()) return false;
    const double value = g_variables && k < g_variableCount ? g_variables[k] : 0.0;
    *accepted = wxString(VariableText(value));
    // ChangeValue sends no text event, so putting the old text back does not re-enter OnValueText.
    entry->ChangeValue(*accepted);
    entry->SetInsertionPointEnd();
    slider->SetValue(VariableSliderPosition(value));
    return true;
}

}  // namespace

wxBEGIN_EVENT_TABLE(qoVariationPage, wxScrolledWindow)
    EVT_SIZE(qoVariationPage::OnSize)
    EVT_SCROLL(qoVariationPage::OnSliderScroll)
    EVT_TEXT(wxID_ANY, qoVariationPage::OnValueText)
wxEND_EVENT_TABLE()

qoVariationPage::qoVariationPage(wxWindow* parent, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
}

qoVariationPage::~qoVariationPage() = default;

// Rebuilds the rows on hiding as well as on showing. Control pointers taken from the getters
// earlier are dead after this call.
bool qoVariationPage::Show(bool show)
{
    for (size_t k = 0; k < sliders.size(); ++k) {
        for (wxWindow* control : {static_cast<wxWindow*>(labels[k]), static_cast<wxWindow*>(lines[k]),
                                  static_cast<wxWindow*>(sliders[k]), static_cast<wxWindow*>(entries[k])}) {
            control->Hide();
            control->Destroy();
        }
    }
    lines.clear();
    labels.clear();
    sliders.clear();
    entries.clear();
    accepted.clear();
    for (int32_t k = 0; k < g_variableCount; ++k) {
        const double value = g_variables ? g_variables[k] : 0.0;
        labels.push_back(new wxStaticText(this, wxID_ANY, MessageText(MSG_VARIABLE) + wxString::Format(" %d", k + 1),
                                          wxDefaultPosition, wxDefaultSize, 0, "staticText"));
        lines.push_back(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"));
        // The range 0 to 100 makes one slider step a hundredth of the variable's value, as
        // OnSliderScroll reads it.
        sliders.push_back(new wxSlider(this, ID_FIRST_ROW + k, VariableSliderPosition(value), 0, 100, wxDefaultPosition,
                                       wxDefaultSize, wxSL_HORIZONTAL, wxDefaultValidator, "slider"));
        const wxString text(VariableText(value));
        entries.push_back(new wxTextCtrl(this, ID_FIRST_ROW + k, text, wxDefaultPosition, wxDefaultSize,
                                         wxTE_PROCESS_ENTER, wxDefaultValidator, "text"));
        accepted.push_back(text);
    }
    LayOutRows();
    wxScrolledWindow::Show(show);
    return show;
}

void qoVariationPage::OnSize(wxSizeEvent& event)
{
    LayOutRows();
    event.Skip();
}

void qoVariationPage::LayOutRows()
{
    const int width = GetClientSize().GetWidth();
    SetScrollRate(SCROLL_STEP, SCROLL_STEP);
    SetVirtualSize(width, VARIABLE_ROW_HEIGHT * static_cast<int>(sliders.size()));
    int originX = 0;
    int originY = 0;
    // Children are placed in window coordinates, so the scroll offset has to be added: scrolled
    // down by 3 steps of 10 pixels, originY is -30.
    CalcScrolledPosition(0, 0, &originX, &originY);
    int labelText = 0;
    for (wxStaticText* label : labels) labelText = std::max(labelText, label->GetBestSize().GetWidth());
    // Room for "0.00" and the entry's frame.
    const int entryText = entries.empty() ? 0 : entries[0]->GetTextExtent("0.000").GetWidth() + 24;
    for (size_t k = 0; k < sliders.size(); ++k) {
        VariableRowBox boxes[4];
        VariableRowLayout(static_cast<int32_t>(k), width, g_language == 1, labelText, entryText, boxes);
        // Must keep the order of the boxes, since controls[c] takes boxes[c].
        wxWindow* controls[] = {labels[k], lines[k], sliders[k], entries[k]};
        for (int c = 0; c < 4; ++c)
            controls[c]->SetSize(originX + boxes[c].x, originY + boxes[c].y, boxes[c].width, boxes[c].height);
    }
    Layout();
}

void qoVariationPage::OnSliderScroll(wxScrollEvent& event)
{
    const int k = event.GetId() - ID_FIRST_ROW;
    // The variable count can differ from the rows built at the last Show, so k is checked against
    // both.
    if (k < 0 || k >= g_variableCount || k >= static_cast<int>(sliders.size())) {
        event.Skip();
        return;
    }
    if (RefusedWhileShared(k, entries[k], sliders[k], &accepted[k])) {
        event.Skip();
        return;
    }
    const double value = sliders[k]->GetValue() / 100.0;
    // Written without a text event: the slider has set the value already.
    accepted[k] = wxString(VariableText(value));
    entries[k]->ChangeValue(accepted[k]);
    SetVariable(k, value);
    event.Skip();
}

void qoVariationPage::OnValueText(wxCommandEvent& event)
{
    const int k = event.GetId() - ID_FIRST_ROW;
    if (k < 0 || k >= g_variableCount || k >= static_cast<int>(entries.size())) return;
    double value = 0.0;
    if (RefusedWhileShared(k, entries[k], sliders[k], &accepted[k])) return;
    if (!VariableTextRead(entries[k]->GetValue().ToStdWstring(), &value)) {
        // A typo keeps the variable: the entry gets back its last good text.
        entries[k]->ChangeValue(accepted[k]);
        entries[k]->SetInsertionPointEnd();
        return;
    }
    // Keeps the text as typed, not reformatted, so the entry is not rewritten under the user's
    // caret.
    accepted[k] = entries[k]->GetValue();
    // Setting the slider from code sends no scroll event, so the two handlers do not call each
    // other.
    sliders[k]->SetValue(VariableSliderPosition(value));
    SetVariable(k, value);
}

void qoVariationPage::SetVariable(int k, double value)
{
    if (g_variables) g_variables[k] = value;
    SelectedPartsSetVariable(static_cast<unsigned>(k), value);
    // The variables are saved with the project but change outside the journal.
    JournalMarkUnsaved();
    // The value is already stored, so one queued update covers several changes: five thumb steps
    // before it runs give one run with the last value.
    if (m_updatePending) return;
    m_updatePending = true;
    CallAfter(&qoVariationPage::RunModelUpdate);
}

void qoVariationPage::RunModelUpdate()
{
    // Cleared before the update, so that a change made while it runs can queue another.
    m_updatePending = false;
    UpdateViews(VARIABLE_VIEWS, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
}
