#pragma once
// The script variables page: one row per variable with a label, a slider and an entry.
// A change sets the variable and the same value of the selected parts, then re-runs the
// model procedure; slider drags are folded so that the procedure runs once per pass of
// the event loop, not once per thumb step.
#include <vector>

#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class qoVariationPage : public wxScrolledWindow {
public:
    qoVariationPage(wxWindow* parent, wxWindowID id);
    ~qoVariationPage() override;

    // Rebuilds the rows from the current variables, then shows or hides the page.
    bool Show(bool show = true) override;

    void OnSize(wxSizeEvent& event);
    void OnSliderScroll(wxScrollEvent& event);
    void OnValueText(wxCommandEvent& event);

    size_t GetRowCount() const { return sliders.size(); }
    wxSlider* GetSlider(size_t row) const { return sliders[row]; }
    wxTextCtrl* GetEntry(size_t row) const { return entries[row]; }
    wxStaticText* GetLabel(size_t row) const { return labels[row]; }

private:
    void LayOutRows();
    // Sets variable k and the selected parts' value, and asks for one model update.
    void SetVariable(int k, double value);
    void RunModelUpdate();

    std::vector<wxStaticLine*> lines;
    std::vector<wxStaticText*> labels;
    std::vector<wxSlider*> sliders;
    std::vector<wxTextCtrl*> entries;
    // The last text of each entry that passed, put back when a typo does not.
    std::vector<wxString> accepted;
    bool m_updatePending = false;

    wxDECLARE_EVENT_TABLE();
};
