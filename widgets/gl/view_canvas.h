#pragma once
// What the facade and 3D views share as windows: the shared context, a white background,
// the left-to-right layout in the Arabic interface, the events of the view pattern, and a
// paint and a snapshot that both draw one whole frame through the view's PaintFrame.
#include <wx/dc.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "widgets/gl/gl_drawing.h"

class qoViewCanvas : public wxGLCanvas {
public:
    qoViewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~qoViewCanvas() override;

protected:
    // Draws the whole frame into a width x height viewport, without swapping.
    virtual void PaintFrame(wxDC& dc, int width, int height) = 0;
    virtual void OnMouse(wxMouseEvent& event) = 0;
    virtual void OnSize(wxSizeEvent& event) = 0;
    // The client area in pixels.
    wxSize PixelSize() const { return GlCanvasPixelSize(*this); }
    // One frame drawn into the back buffer and read, first row at the top.
    wxImage SnapshotFrame();

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
};

// A new texture name, bound, set up for the views' pictures: byte rows, modulated by the
// colour, nearest filtering, the given wrap on both axes. The caller deletes it.
unsigned int ViewTextureCreate(int wrap);

// Pushes both matrices and sets a pixel frame over a width x height viewport: origin at
// the lower left, y upward, one unit a pixel. ViewPixelFramePop puts both back.
void ViewPixelFramePush(int width, int height);
void ViewPixelFramePop();
