#pragma once
// The plan view: the floors seen from above, up to the current one, and the window in
// which the pointer drives the editing tools.
#include <GL/gl.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

// A texture of the image, left bound, with pure white transparent so that a layer drawn
// on white shows only its drawing. The caller draws with it and deletes it; 0 for an
// empty image. Needs a current context.
GLuint ImageToTexture(const wxImage& image);

class qoFloorCanvas : public wxGLCanvas {
public:
    qoFloorCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas");
    ~qoFloorCanvas() override;

    // OpenGL set-up after the context is made current: the plan view needs none.
    void InitGL() {}
    // The picture as the view shows it, as a new RGB image whose first row is the top of
    // the view; the caller deletes it. Null for a view of no size or not on screen.
    wxImage* Snapshot();
    void UpdateThermalDisplay() {}

    // A refresh with the background erased (what the views' update does after an edit)
    // takes the document as changed and builds the element arrays again; without, the
    // view repaints the same elements (the pointer's feedback while it moves).
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void Wheel(const wxMouseEvent& event, int32_t x, int32_t y);
    void Dispatch(int32_t x, int32_t y, int32_t phase);

    wxDECLARE_EVENT_TABLE();
};
