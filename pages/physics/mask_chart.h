#pragma once
// The shading masks: the sky that the model hides from the observation point with the
// sun paths of the 21st of each month, as a rectangular azimuth-elevation chart or a
// polar sky chart, drawn on any context; and the page that renders them off screen.
#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/panel.h>

class wxDC;

constexpr int MASK_TRANSFORM = 7;  // index in the document's view transforms

// Each returns false when Escape stopped the mask's rays (the chart is then incomplete).
bool DrawMaskDiagram(wxDC& dc);
bool DrawMaskDiagramPolar(wxDC& dc);
// The legend row of month m (0 January) at y: its swatch in the pen selected, then
// "۔21 " and the month's name; at x 50 to 70, or mirrored against the right edge in
// Arabic. `shift` moves the row that many pixels toward the chart's middle.
void DrawMonthLegendRow(wxDC& dc, int m, int y, int shift = 0);
// A sun sample at (x, y): a circle of radius 4 on the whole hour, 2 otherwise.
void DrawSunDot(wxDC& dc, int x, int y, int minute);
// The whole hours 9, 12 and 15 get their number at (x + 5, y); the others nothing.
void DrawHourLabel(wxDC& dc, int x, int y, int hour, int minute);
// The part of the sky outside the selected opening's window, ANDed in turquoise into a
// picture of the chart (device contexts here have no AND drawing). Nothing when not
// exactly one opening is selected.
void ApplyMaskWindowOverlay(wxImage& image);
void ApplyMaskWindowOverlayPolar(wxImage& image);

// The chart switch: false rectangular, true polar; not saved.
extern bool g_maskPolar;

class qoMaskPage : public wxPanel {
public:
    qoMaskPage(wxWindow* parent, wxWindowID id);

    bool Show(bool show = true) override;
    // Renders the current chart at the page's size into its picture and repaints.
    void DrawMask();
    // The current chart rendered afresh at the page's size; an invalid image when the page
    // has no area or Escape stopped the rays, since the chart would then be incomplete.
    wxImage Snapshot();
    // The last rendering, with its own size (empty before the first).
    const wxImage& GetPicture() const { return m_picture; }

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxImage m_picture;

    wxDECLARE_EVENT_TABLE();
};
