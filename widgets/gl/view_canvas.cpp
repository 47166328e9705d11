/*
 * Runs the frame cycle of a GL view window whose constructor and destructor pair GlViewAttach with
 * GlViewDetach. A paint event makes the context current, lets the derived class's PaintFrame draw,
 * then swaps the buffers; SnapshotFrame passes the same drawing to GlViewSnapshot and returns an
 * image. The free functions set up a texture and bracket drawing in pixel units.
 */
#include "widgets/gl/view_canvas.h"

#include <GL/gl.h>

#include <wx/dcclient.h>

#include "model/messages.h"
#include "widgets/gl/gl_view.h"
#include "widgets/pointer_moves.h"

qoViewCanvas::qoViewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxGLCanvas(parent, GlViewAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name)
{
    GlViewAttach();
    SetBackgroundColour(*wxWHITE);
    // The model is never drawn mirrored.
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    Bind(wxEVT_PAINT, &qoViewCanvas::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &qoViewCanvas::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qoViewCanvas::OnSize, this);
    // The read-out and the tools follow the pointer to where it stops.
    FollowPointer(this, &qoViewCanvas::OnMouse);
}

qoViewCanvas::~qoViewCanvas() { GlViewDetach(); }

void qoViewCanvas::OnPaint(wxPaintEvent&)
{
    // Made before the early returns: wxWidgets needs a paint DC in the handler even when nothing
    // is drawn, or the area can stay marked for repainting.
    wxPaintDC dc(this);
    dc.SetLayoutDirection(wxLayout_LeftToRight);
    if (!GlViewMakeCurrent(*this)) return;
    const wxSize size = PixelSize();
    if (size.x <= 0 || size.y <= 0) return;
    PaintFrame(dc, size.x, size.y);
    SwapBuffers();
}

wxImage qoViewCanvas::SnapshotFrame()
{
    const wxSize size = PixelSize();
    return GlViewSnapshot(*this, size.x, size.y, [&] {
        wxClientDC dc(this);
        PaintFrame(dc, size.x, size.y);
    });
}

unsigned int ViewTextureCreate(int wrap)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With GL's default alignment of 4, a row of 9 bytes would be read as 12. The setting is
    // context state and stays in force after the return.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // GL's default minifying filter expects mipmaps, and a texture without them would not be
    // drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

void ViewPixelFramePush(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void ViewPixelFramePop()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Modelview is popped last so that it is again the current matrix mode, as ViewPixelFramePush
    // left it.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
