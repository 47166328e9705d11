/*
 * Gives the planning pages a pixel overlay on top of their model drawing. PlanningOverlayPaint
 * runs the sequence: it saves the view's matrices in a PlanningPaint, switches to pixel
 * coordinates, calls the page's body, adds the pointer feedback and restores the view. Model
 * points reach the overlay through PlanningProject, which uses the saved matrices rather than the
 * ones then loaded.
 */
#include "widgets/gl/planning_overlay.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "base/gl_api.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "widgets/gl/gl_text.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/point_markers.h"

void PlanningOverlayBegin(PlanningPaint* p, int32_t width, int32_t height, wxMemoryDC* dc)
{
    p->w = width;
    p->h = height;
    p->dc = dc;
    // Read before GlPixelOverlayBegin, which replaces the view's matrices with its own pixel ones.
    glGetDoublev(GL_MODELVIEW_MATRIX, p->mv);
    glGetDoublev(GL_PROJECTION_MATRIX, p->pj);
    glGetIntegerv(GL_VIEWPORT, p->vp);
    GlPixelOverlayBegin(width, height);
    // Lines and fills are drawn untextured; only the texts bind their texture.
    glBindTexture(GL_TEXTURE_2D, 0);
    glLineWidth(1);
}

void PlanningOverlayEnd() { GlPixelOverlayEnd(); }

bool PlanningProject(const PlanningPaint& p, const Vec4& v, double* x, double* y)
{
    double z = 0;
    return gluProject(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), p.mv, p.pj, p.vp, x,
                      y, &z) == GL_TRUE;
}

void PlanningLine(double x1, double y1, double x2, double y2)
{
    glBegin(GL_LINES);
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
    glEnd();
}

wxSize PlanningTextSize(const PlanningPaint& p, const wxString& text, int32_t points)
{
    // Leaves the font selected in the shared device context, so each measurement sets its own
    // first.
    p.dc->SetFont(GLTextFont(points));
    return p.dc->GetTextExtent(text);
}

void PlanningText(const PlanningPaint& p, const wxString& text, int32_t x, int32_t y, int32_t angle, int32_t points)
{
    DrawGLText(p.dc, text, x, y, angle, points);
}

void PlanningSnapMarker(const PlanningPaint& p)
{
    double mx = 0, my = 0;
    if (GlSnapMarkerShown() && PlanningProject(p, g_document->currentPoint, &mx, &my)) GlDrawSnapMarker(mx, my);
}

void PlanningOverlayPaint(int32_t width, int32_t height, uint32_t viewKind,
                          const std::function<void(const PlanningPaint&)>& body)
{
    if (width <= 0 || height <= 0 || !g_document) return;
    // A memory device context needs a bitmap to measure text, and one pixel will do. Declared
    // first, the bitmap outlives the context that holds it.
    wxBitmap measureBitmap(1, 1);
    wxMemoryDC dc(measureBitmap);
    dc.SetLayoutDirection(wxLayout_LeftToRight);
    PlanningPaint p;
    // p points at the local dc, so body must not keep it after returning.
    PlanningOverlayBegin(&p, width, height, &dc);
    body(p);
    // The feedback follows body so that it lies over the page's own drawing.
    PlanningSnapMarker(p);
    if (g_document->toolPhase == 1) GlDrawRubberBand(p.mv, p.pj, p.vp);
    PointMarkersDraw(static_cast<int32_t>(viewKind), p.mv, p.pj, p.vp);
    PlanningOverlayEnd();
}
