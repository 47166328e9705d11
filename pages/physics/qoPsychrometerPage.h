#pragma once
// The psychrometric chart page: paints the chart and reads the air's state under the
// pointer into a tooltip and the status bar.
#include <wx/image.h>
#include <wx/panel.h>

struct PsychroReadout;

class qoPsychrometerPage : public wxPanel {
public:
    qoPsychrometerPage(wxWindow* parent, wxWindowID id);

    // The six lines of the tooltip for a read-out.
    static wxString ReadoutText(const PsychroReadout& r);
    // The chart at the page's size, drawn afresh as the page paints it.
    wxImage Snapshot();

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
