#pragma once
// The 3D view: the building in perspective (or orthographic) from the current camera or
// the walker's, lit or coloured by sun hours, over a ground grid, heliodon and wind rose;
// or, while the Render switch is on, the ray-traced picture. The mouse navigates by
// itself (orbit, tilt, zoom, walk) and never changes the document's cameras.
#include <wx/image.h>

#include "views/model_navigation.h"
#include "widgets/gl/view_canvas.h"

class qoModelCanvas : public qoViewCanvas {
public:
    qoModelCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0x10001, const wxString& name = "GLCanvas");

    // The view globals back to their start (see ModelResetView); the callers repaint.
    void ResetView() { ModelResetView(); }
    // The ray-traced picture of the view (and the animation with the Animation switch on).
    void ExportAnimation();
    // A copy of the view's picture, first row at the top: the ray-traced picture at its own
    // size while the Render switch is on (invalid when none was made), else the scene.
    wxImage Snapshot();

private:
    void Render();
    void PaintFrame(wxDC& dc, int width, int height) override;
    void DrawRayPicture(int width, int height);
    void DrawLegend(wxDC& dc, int width, int height);
    void OnMouse(wxMouseEvent& event) override;
    void OnSize(wxSizeEvent& event) override;

    ModelNavigation m_navigation;
    // The matrices of the last scene pass, for the pointer read-out.
    double m_modelview[16] = {};
    double m_projection[16] = {};
    int m_viewport[4] = {};
};

// The 3D view's part of a view refresh: a reset from the camera when asked, a new
// ray-traced picture while the Render switch is on, then a repaint.
void ModelCanvasRefresh(wxWindow* canvas, int reset);
