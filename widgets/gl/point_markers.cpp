/*
 * Keeps the tools' point marker and rubber band as state and draws them when the view is painted.
 * PointMarkerPut and RubberBandToggle record what to show for the active view kind and ask for a
 * repaint; PointMarkersDraw then runs inside that view's paint and draws what matches its kind.
 * The marker's point and shape live in the document, while its view and the whole band live in
 * this file's statics. PointMarkersInstall must run before the tools' service pointers lead here.
 */
#include "widgets/gl/point_markers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/dc.h>

#include "base/gl_api.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "tools/tool_views.h"
#include "widgets/ports.h"

namespace {

// The view that shows the marker; 0 while none does.
int32_t s_markerView = 0;

struct Band {
    int32_t view = 0;  // 0: no band
    Vec4 from, to;
};
Band s_band;

bool Serves(int32_t viewKind)
{
    return viewKind == VIEW_PLAN || viewKind == VIEW_FACADE || viewKind == VIEW_SCHEDULE || viewKind == VIEW_LAYOUT;
}

// Exact comparison, w left out: a band is taken down only by the very same coordinates.
bool Same(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool ProjectWith(const Vec4& p, const double* mv, const double* pj, const int32_t* vp, int32_t* x, int32_t* y)
{
    double wx = 0, wy = 0, wz = 0;
    if (!gluProject(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), mv, pj, vp, &wx,
                    &wy, &wz))
        return false;
    *x = static_cast<int32_t>(wx);
    *y = static_cast<int32_t>(wy);
    return true;
}

// Emits vertices only, so it must be called between glBegin and glEnd.
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
}

// The figures of the marker shapes around (x, y), y up.
void MarkerFigure(int32_t shape, int32_t x, int32_t y)
{
    // Shape 0 is a circle with a cross, 2 the circle alone, 3 the cross alone, 5 a plus and 1 a
    // square. Any other value, 4 included, draws nothing, which is how a marker is taken down.
    if (shape == 0 || shape == 2) GlDrawCircle(x, y, 5, 16, GLC_LINE);
    glBegin(GL_LINES);
    if (shape == 0 || shape == 3) {
        Line(x - 5, y - 5, x + 5, y + 5);
        Line(x - 5, y + 5, x + 5, y - 5);
    }
    if (shape == 5) {
        // OpenGL leaves out a line's last pixel, so ending at +6 makes the arms reach equally far
        // on both sides.
        Line(x - 5, y, x + 6, y);
        Line(x, y - 5, x, y + 6);
    }
    glEnd();
    if (shape == 1) {
        glBegin(GL_LINE_LOOP);
        glVertex2i(x - 5, y - 5);
        glVertex2i(x + 5, y - 5);
        glVertex2i(x + 5, y + 5);
        glVertex2i(x - 5, y + 5);
        glEnd();
    }
}

void RepaintActiveView()
{
    if (g_document) UpdateViews(g_document->activeViewKind, REFRESH_PLAIN);
}

}  // namespace

void PointMarkerPut(const Vec4* point, int32_t shape)
{
    if (!g_document || !Serves(g_document->activeViewKind)) return;
    g_document->markerPoint = *point;
    // Despite its name this field holds the shape; the view kind goes into s_markerView.
    g_document->markerView = shape;
    s_markerView = g_document->activeViewKind;
    RepaintActiveView();
}

void RubberBandToggle(const Vec4* from, const Vec4* to)
{
    if (!g_document || !Serves(g_document->activeViewKind)) return;
    // When a device context is supplied the band is drawn on it at once, and the kept band stays
    // untouched.
    if (wxDC* dc = g_ports.pointMarkerDrawingDC()) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int32_t w = 0, h = 0;
        g_toolViews.Project(&x1, &y1, from);
        g_toolViews.Project(&x2, &y2, to);
        g_toolViews.ViewSize(g_document->activeViewKind, &w, &h);
        // Device rows count down from the top.
        y1 = h - y1;
        y2 = h - y2;
        dc->SetPen(*wxBLACK_PEN);
        dc->SetBrush(*wxTRANSPARENT_BRUSH);
        dc->SetLogicalFunction(wxCOPY);
        dc->DrawRectangle(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                          static_cast<int>(y2 - y1));
        return;
    }
    // The same band on the same view comes down; a different one replaces it, so at most one is
    // kept.
    if (s_band.view == g_document->activeViewKind && Same(s_band.from, *from) && Same(s_band.to, *to)) {
        s_band.view = 0;
    } else {
        s_band.view = g_document->activeViewKind;
        s_band.from = *from;
        s_band.to = *to;
    }
    RepaintActiveView();
}

void PointMarkersInstall()
{
    g_services.DrawPointMarker = PointMarkerPut;
    g_toolViews.DrawRubberBand = RubberBandToggle;
}

int32_t RubberBandKept(Vec4* from, Vec4* to)
{
    // With no band the outputs are left as they were.
    if (s_band.view == 0) return 0;
    *from = s_band.from;
    *to = s_band.to;
    return 1;
}

// Asks for no repaint, so what is on screen stays until the next paint.
void PointMarkersReset()
{
    s_markerView = 0;
    s_band.view = 0;
}

void PointMarkersDraw(int32_t viewKind, const double* modelview, const double* projection, const int32_t* viewport)
{
    if (!g_document) return;
    // A band belongs to its drag.
    if (g_document->toolPhase != 1) s_band.view = 0;
    int32_t x = 0, y = 0;
    if (s_markerView == viewKind &&
        ProjectWith(g_document->markerPoint, modelview, projection, viewport, &x, &y)) {
        glColor3f(0.0f, 1.0f, 1.0f);
        MarkerFigure(g_document->markerView, x, y);
    }
    int32_t x2 = 0, y2 = 0;
    // Both corners must project. The sides are then drawn parallel to the window's edges, whatever
    // the view's rotation.
    if (s_band.view == viewKind && ProjectWith(s_band.from, modelview, projection, viewport, &x, &y) &&
        ProjectWith(s_band.to, modelview, projection, viewport, &x2, &y2)) {
        glColor3f(0.5f, 0.5f, 0.5f);
        glBegin(GL_LINE_LOOP);
        glVertex2i(x, y);
        glVertex2i(x2, y);
        glVertex2i(x2, y2);
        glVertex2i(x, y2);
        glEnd();
    }
}
