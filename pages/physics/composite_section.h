#pragma once
// The cross-section of a composite: a band per layer hatched with its material's
// pattern, the boundary temperatures and the temperature profile between the inside and
// outside design temperatures, for one heat-flow direction. Draws on any context.
#include <cstdint>

#include <wx/panel.h>

class wxDC;
struct CompositeRecord;

void DrawCompositeSection(wxDC& dc, const CompositeRecord* composite, int32_t direction);

// The panel beside the composite page's grids: shows the current composite; a left click
// moves to the next heat-flow direction.
class qoCompositeDetail : public wxPanel {
public:
    qoCompositeDetail(wxWindow* parent, wxWindowID id);
    int32_t GetDirection() const { return m_direction; }

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    int32_t m_direction = 0;

    wxDECLARE_EVENT_TABLE();
};
