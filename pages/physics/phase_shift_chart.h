#pragma once
// The phase-shift chart: the time lag of each selected material against its thickness
// (10 to 500 mm), and a square per selected composite at its thickness and time lag.
// Draws on any context; each drawing stores its mapping in the document's phase-shift
// view transform.
#include <wx/image.h>
#include <wx/panel.h>

class wxDC;

constexpr int PHASE_SHIFT_TRANSFORM = 6;  // index in the document's view transforms

void DrawPhaseShiftChart(wxDC& dc);

class qoPhaseShiftPage : public wxPanel {
public:
    qoPhaseShiftPage(wxWindow* parent, wxWindowID id);
    // The chart at the page's size, drawn afresh as the page paints it.
    wxImage Snapshot();

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
