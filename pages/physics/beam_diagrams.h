#pragma once
// The structural diagrams of the selected beam's continuous chain drawn on any context,
// and the stress page with its read-out.
#include <wx/panel.h>

class wxDC;

void DrawBeamDiagrams(wxDC& dc);

class qoStressPage : public wxPanel {
public:
    qoStressPage(wxWindow* parent, wxWindowID id);

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
