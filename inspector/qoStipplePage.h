#pragma once
// The line-pattern picker shown by the inspector instead of its grid for the stipple tool
// (47): a press on a sample hands its pattern to the tool for the selection, as one
// undoable step. The logic is stipple_picker.h.
#include <cstdint>

#include <wx/bitmap.h>
#include <wx/panel.h>

class qoStipplePage : public wxPanel {
public:
    qoStipplePage(wxWindow* parent, wxWindowID id);

    bool Show(bool show = true) override;
    int32_t GetChosen() const { return m_chosen; }

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    int32_t m_chosen = 0;
    wxBitmap m_samples;
};
