#include "model/gl_draw.h"

#include <cmath>

#include "model/document.h"
#include "base/gl_api.h"
#include "base/tool_ids.h"

namespace {

struct Matrices {
    double modelview[16];
    double projection[16];
    int32_t viewport[4];
};

// Identity and an empty viewport stand in for whatever a query leaves unwritten.
void ReadMatrices(Matrices* m)
{
    for (int i = 0; i < 16; i++) m->modelview[i] = m->projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
    for (int32_t& v : m->viewport) v = 0;
    g_gl.glGetDoublev(GLC_MODELVIEW_MATRIX, m->modelview);
    g_gl.glGetDoublev(GLC_PROJECTION_MATRIX, m->projection);
    g_gl.glGetIntegerv(GLC_VIEWPORT, m->viewport);
}

double Single(double v) { return static_cast<double>(static_cast<float>(v)); }

int32_t Project(const Vec4& p, const double* modelview, const double* projection, const int32_t* viewport,
                double* wx, double* wy)
{
    double wz = 0.0;
    return g_gl.gluProject(Single(p.x), Single(p.y), Single(p.z), modelview, projection, viewport, wx, wy, &wz);
}

void Vertex(double x, double y) { g_gl.glVertex2f(static_cast<float>(x), static_cast<float>(y)); }

}  // namespace

void GlScale(double x, double y, double z) { g_gl.glScaled(x, y, z); }

void GlTranslate(double x, double y, double z) { g_gl.glTranslated(x, y, z); }

void GlProjectPoint(int32_t* x, int32_t* y, const Vec4* point)
{
    Matrices m;
    ReadMatrices(&m);
    double wx = 0.0, wy = 0.0;
    if (!Project(*point, m.modelview, m.projection, m.viewport, &wx, &wy)) return;
    *x = static_cast<int32_t>(wx);
    *y = static_cast<int32_t>(wy);
}

void GlUnprojectPoint(Vec4* out, int32_t x, int32_t y, int32_t readDepth)
{
    Matrices m;
    ReadMatrices(&m);
    double depth = 0.0;
    if (readDepth == 1) {
        float read = 0.0f;
        g_gl.glReadPixels(x, y, 1, 1, GLC_DEPTH_COMPONENT, GLC_FLOAT, &read);
        depth = read == 1.0f ? 0.0 : static_cast<double>(read);
    }
    double ox = 0.0, oy = 0.0, oz = 0.0;
    if (!g_gl.gluUnProject(x, y, depth, m.modelview, m.projection, m.viewport, &ox, &oy, &oz)) return;
    *out = Vec4Make(ox, oy, oz, 1.0);
}

void GlDrawRubberBand(const double* modelview, const double* projection, const int32_t* viewport)
{
    g_gl.glColor3f(0.0f, 0.8f, 0.8f);
    g_gl.glLineWidth(2.0f);
    g_gl.glEnable(GLC_LINE_STIPPLE);
    g_gl.glLineStipple(3, 0xAAAA);
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    int32_t tool = g_document ? g_document->currentTool : 0;
    bool projected = g_document && Project(g_document->gestureStart, modelview, projection, viewport, &x1, &y1) &&
                     Project(g_document->currentPoint, modelview, projection, viewport, &x2, &y2);
    if (projected) {
        switch (tool) {
        case TOOL_ORIGIN: case TOOL_ROTATION: case TOOL_SYMMETRY: case TOOL_PANORAMIC:
            g_gl.glBegin(GLC_LINES);
            Vertex(x1, y1);
            Vertex(x2, y2);
            g_gl.glEnd();
            break;
        case TOOL_SELECTION: case TOOL_ENLARGEMENT: case TOOL_REDUCTION:
            g_gl.glBegin(GLC_LINE_LOOP);
            Vertex(x1, y1);
            Vertex(x2, y1);
            Vertex(x2, y2);
            Vertex(x1, y2);
            g_gl.glEnd();
            break;
        default:
            break;
        }
    }
    g_gl.glLineWidth(1.0f);
    g_gl.glDisable(GLC_LINE_STIPPLE);
}

void GlDrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t segments, uint32_t polygonMode)
{
    g_gl.glPolygonMode(GLC_FRONT_AND_BACK, polygonMode);
    g_gl.glBegin(GLC_POLYGON);
    for (int32_t i = 0; i < segments; i++) {
        double a = 2.0 * PI * i / segments;
        Vertex(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    g_gl.glEnd();
}

void GlDrawCircle(int32_t cx, int32_t cy, int32_t radius, int32_t segments, uint32_t polygonMode)
{
    GlDrawEllipse(cx, cy, radius, radius, segments, polygonMode);
}

void GlDrawArc(int32_t cx, int32_t cy, int32_t rx, int32_t ry, double startAngle, double endAngle, int32_t segments,
               uint32_t mode)
{
    // No segments would divide the sweep by zero and emit a vertex at NaN.
    if (segments < 1) return;
    double step = (endAngle - startAngle) / segments;
    bool open = mode == GLC_LINE;
    g_gl.glBegin(open ? GLC_LINE_STRIP : GLC_TRIANGLE_FAN);
    if (!open) Vertex(cx, cy);
    for (int32_t i = 0; i <= segments; i++) {
        double a = startAngle + i * step;
        Vertex(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    g_gl.glEnd();
}
