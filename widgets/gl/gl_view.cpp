/*
 * Manages the one context that the views share, the pixel overlay drawn over their pictures and
 * the snap marker. Views are counted in and out, the context is created by the first successful
 * visibility test in GlViewMakeCurrent, and the last detach deletes it. The marker is drawn in
 * pixel units, between the overlay's begin and end.
 */
#include "widgets/gl/gl_view.h"

#include <GL/gl.h>

#include "base/gl_api.h"
#include "base/tool_ids.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "widgets/gl/view_canvas.h"

namespace {

wxGLContext* s_context = nullptr;
int s_viewCount = 0;

}  // namespace

const wxGLAttributes& GlViewAttributes()
{
    static const wxGLAttributes attributes = [] {
        wxGLAttributes a;
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        if (wxGLCanvas::IsDisplaySupported(a)) return a;
        // The finished list must be emptied before another format is built in the same object.
        a.Reset();
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        if (wxGLCanvas::IsDisplaySupported(a)) return a;
        // Whatever the display offers rather than no view at all.
        a.Reset();
        a.PlatformDefaults().Defaults().EndList();
        return a;
    }();
    return attributes;
}

void GlViewAttach() { ++s_viewCount; }

void GlViewDetach()
{
    // The count never falls below zero, so an extra detach does nothing.
    if (s_viewCount > 0 && --s_viewCount == 0) {
        delete s_context;
        s_context = nullptr;
    }
}

wxGLContext* GlViewContext() { return s_context; }

bool GlViewMakeCurrent(wxGLCanvas& canvas)
{
    // Tested before the context is created, so a hidden canvas never becomes the one it is made
    // from.
    if (!canvas.IsShownOnScreen()) return false;
    if (!s_context) s_context = new wxGLContext(&canvas);
    return s_context->IsOK() && canvas.SetCurrent(*s_context);
}

void GlPixelOverlayBegin(int width, int height)
{
    // The colour buffer bit covers the blend function, and the texture bit covers the environment
    // mode and the bound texture.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ViewPixelFramePush(width, height);
}

void GlPixelOverlayEnd()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    // Undone in the reverse order of GlPixelOverlayBegin: the pixel frame first, then the
    // attributes.
    ViewPixelFramePop();
    glPopAttrib();
}

bool GlSnapMarkerShown()
{
    const DocumentState* d = g_document;
    if (!d || d->toolPhase != 1 || !d->pointed) return false;
    const int32_t tool = d->currentTool;
    return tool != TOOL_SELECTION && tool != TOOL_PANORAMIC && tool != TOOL_ENLARGEMENT && tool != TOOL_REDUCTION;
}

// Reads g_document without a null test, so call it only once GlSnapMarkerShown has returned true.
void GlDrawSnapMarker(double x, double y)
{
    glColor3f(1.0f, 0.5f, 0.1f);
    auto loop = [&](const double (*pts)[2]) {
        glBegin(GL_LINE_LOOP);
        for (int32_t i = 0; i < 4; ++i) glVertex2d(x + pts[i][0], y + pts[i][1]);
        glEnd();
    };
    auto line = [](double x1, double y1, double x2, double y2) {
        glBegin(GL_LINES);
        glVertex2d(x1, y1);
        glVertex2d(x2, y2);
        glEnd();
    };
    static const double square[4][2] = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
    // The order of the points makes the shape: the sides cross at the centre, and the top and
    // bottom edges close it.
    static const double hourglass[4][2] = {{-4, -6}, {4, 6}, {-4, 6}, {4, -6}};
    static const double small[4][2] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
    switch (g_document->snapKind) {
    case 0:
        // The circle's centre is truncated to whole pixels, while the crossing lines keep the
        // fraction.
        GlDrawCircle(static_cast<int32_t>(x), static_cast<int32_t>(y), 4, 8, GLC_LINE);
        line(x - 6, y - 6, x + 6, y + 6);
        line(x - 6, y + 6, x + 6, y - 6);
        break;
    case 1: loop(square); break;
    case 2: loop(hourglass); break;
    case 5:
        line(x - 8, y, x + 8, y);
        line(x, y - 8, x, y + 8);
        loop(small);
        break;
    // Other kinds draw nothing, though the current colour has already been changed.
    default: break;
    }
}
