#include "mainwindow/pane_standins.h"

#include <GL/gl.h>
#include <wx/dcclient.h>

#include "model/messages.h"
#include "base/services.h"
#include "views/gl_view.h"

namespace {

// What a view stand-in shows: white, with the grid and the axes.
void DrawStandIn(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (g_displayFlags.grid) {
        glColor3f(0.85f, 0.85f, 0.85f);
        glBegin(GL_LINES);
        for (int x = 20; x < width; x += 40) {
            glVertex2i(x, 0);
            glVertex2i(x, height);
        }
        for (int y = 20; y < height; y += 40) {
            glVertex2i(0, y);
            glVertex2i(width, y);
        }
        glEnd();
    }
    // The axes at the lower left: x to the right, y upward.
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(0.8f, 0.1f, 0.1f);
    glVertex2i(20, 20);
    glVertex2i(80, 20);
    glVertex2i(80, 20);
    glVertex2i(72, 25);
    glVertex2i(80, 20);
    glVertex2i(72, 15);
    glColor3f(0.1f, 0.6f, 0.1f);
    glVertex2i(20, 20);
    glVertex2i(20, 80);
    glVertex2i(20, 80);
    glVertex2i(15, 72);
    glVertex2i(20, 80);
    glVertex2i(25, 72);
    glEnd();
    glLineWidth(1.0f);
}

class qoViewStandIn : public wxGLCanvas {
public:
    qoViewStandIn(wxWindow* parent, wxWindowID id)
        : wxGLCanvas(parent, id, nullptr, wxDefaultPosition, wxDefaultSize, 0x10001 | wxFULL_REPAINT_ON_RESIZE,
                     "GLCanvas")
    {
        GlViewAttach();
        SetBackgroundColour(*wxWHITE);
        // The model is never drawn mirrored.
        if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
        Bind(wxEVT_PAINT, &qoViewStandIn::OnPaint, this);
    }

    ~qoViewStandIn() override { GlViewDetach(); }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        if (!GlViewMakeCurrent(*this)) return;
        const wxSize size = GetClientSize() * GetContentScaleFactor();
        if (size.x <= 0 || size.y <= 0) return;
        DrawStandIn(size.x, size.y);
        glFlush();
        SwapBuffers();
    }
};

}  // namespace

wxGLCanvas* CreateViewStandIn(wxWindow* parent, wxWindowID id) { return new qoViewStandIn(parent, id); }

wxPanel* CreatePageStandIn(wxWindow* parent, wxWindowID id, const wxColour& background)
{
    wxPanel* panel = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    if (background.IsOk()) panel->SetBackgroundColour(background);
    return panel;
}

wxImage ViewStandInPicture(wxGLCanvas* canvas)
{
    if (!canvas) return wxImage();
    const wxSize size = canvas->GetClientSize() * canvas->GetContentScaleFactor();
    return GlViewSnapshot(*canvas, size.x, size.y, [&] { DrawStandIn(size.x, size.y); });
}
