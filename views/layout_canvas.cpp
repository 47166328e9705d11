/*
 * Paints the sheet layout in device pixels: a grey clear, then the page and the view frames on top
 * of it. Draw clears the buffers and hands DrawSheet to PlanningOverlayPaint as a callback, so the
 * sheet is drawn in the state which that call sets up. DrawSheet derives one window matrix from
 * the document's sheet transform and places both the paper and the view frames with it, which
 * keeps them aligned at every pan and zoom.
 */
#include "views/layout_canvas.h"

#include <GL/gl.h>

#include "base/view_bits.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "widgets/gl/layout_sheet.h"
#include "widgets/gl/planning_overlay.h"

namespace {

// The surround: the guide colour of the views.
constexpr float GUIDE_GREY = 0.75f;

// Rectangles and frames come in device rows (down from the top); the overlay counts up.
void Quad(const SheetRect& r, int32_t height, GLenum mode)
{
    // Subtracting from height turns rows down into rows up: with height 600, a rectangle at y 10
    // and 20 high spans 590 down to 570.
    glBegin(mode);
    glVertex2i(r.x, height - r.y);
    glVertex2i(r.x + r.width, height - r.y);
    glVertex2i(r.x + r.width, height - (r.y + r.height));
    glVertex2i(r.x, height - (r.y + r.height));
    glEnd();
}

void DrawSheet(int32_t width, int32_t height)
{
    const Matrix4 window = SheetWindowMatrix(g_document->transforms[SHEET_TRANSFORM].view, width, height);
    const SheetPaperFigure paper = SheetPaperFigureOf(g_pageSetup, window);
    glColor3ub(108, 108, 108);
    Quad(paper.shadow, height, GL_QUADS);
    glColor3ub(255, 255, 255);
    Quad(paper.paper, height, GL_QUADS);
    glColor3ub(192, 192, 192);
    Quad(paper.margin, height, GL_LINE_LOOP);
    for (const SheetViewFrame& f : SheetViewFrames(g_document->views, window)) {
        if (f.selected) glColor3ub(0, 255, 255);
        else glColor3ub(0, 0, 0);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 4; k++) glVertex2i(f.x[k], height - f.y[k]);
        glEnd();
    }
}

}  // namespace

qoLayoutCanvas::qoLayoutCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : qoPlanningCanvas(parent, id, VIEW_LAYOUT, SHEET_TRANSFORM, pos, size, style, name)
{
}

void qoLayoutCanvas::Draw(int32_t width, int32_t height)
{
    glClearColor(GUIDE_GREY, GUIDE_GREY, GUIDE_GREY, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PlanningOverlayPaint(width, height, VIEW_LAYOUT, [&](const PlanningPaint&) { DrawSheet(width, height); });
}
