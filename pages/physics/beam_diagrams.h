#pragma once
// The structural diagrams of the selected beam's continuous chain drawn on any context,
// and the stress page with its read-out.
#include <wx/image.h>
#include <wx/panel.h>

class wxDC;

void DrawBeamDiagrams(wxDC& dc);

class qoStressPage : public wxPanel {
public:
    qoStressPage(wxWindow* parent, wxWindowID id);
    // The diagrams at the page's size, drawn afresh as the page paints them.
    wxImage Snapshot();

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
