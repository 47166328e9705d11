#pragma once
// The frame shared by the OpenGL pages of the analysis host (schedule, solver, criteria
// matrix): each is a 2D space of its own, drawn whole on every paint through the view
// transform the document keeps for it, and edited with the plan view's tools, so every
// mouse event becomes a ToolDispatcher call with the page's view kind active.
#include <cstdint>

#include <wx/glcanvas.h>
#include <wx/image.h>

class qoPlanningCanvas : public wxGLCanvas {
public:
    // viewKind: the page's view bit; transform: its index in the document's transforms.
    qoPlanningCanvas(wxWindow* parent, wxWindowID id, uint32_t viewKind, int32_t transform,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = "GLCanvas");
    ~qoPlanningCanvas() override;

    // The last frame as an RGB image, first row on top, rendered into the back buffer; an
    // invalid image when the page cannot draw.
    wxImage Snapshot();
    uint32_t ViewKind() const { return m_viewKind; }

protected:
    // Draws the page with its projection loaded (width x height window pixels); no swap.
    virtual void Draw(int32_t width, int32_t height) = 0;

private:
    void Render(int32_t width, int32_t height);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void Wheel(int32_t x, int32_t y, int32_t rotation);
    // A press or drag still going on is released at the last point, so its change is
    // recorded before anything else takes the pointer.
    void EndGesture();
    // The shared context made current with this page's viewport and matrices loaded.
    bool MakeCurrentForPointer();

    uint32_t m_viewKind;
    int32_t m_transform;
    int32_t m_lastX = 0, m_lastY = 0;
};

// Loads the page's projection: clears to white, an orthographic volume one unit wide
// about the centre, as deep as the visibility, then the transform's view as modelview.
void SetupPlanningProjection(int32_t transform);
// The same projection and modelview without the clearing.
void LoadPlanningProjection(int32_t transform);
