#include "tools/tool_views.h"

#include "base/gl_api.h"
#include "base/view_bits.h"
#include "model/gl_draw.h"
#include "tools/interface_seams.h"

ToolViewServices g_toolViews;

namespace {

void GlUnproject(Vec4* out, double x, double y)
{
    GlUnprojectPoint(out, static_cast<int32_t>(x), static_cast<int32_t>(y), 0);
}

void GlProject(double* x, double* y, const Vec4* point)
{
    int32_t wx = 0, wy = 0;
    GlProjectPoint(&wx, &wy, point);
    *x = wx;
    *y = wy;
}

// The viewport of the current context: the dispatching view's own.
void GlViewSize(int32_t, int32_t* width, int32_t* height)
{
    int32_t viewport[4] = {0, 0, 0, 0};
    if (g_gl.glGetIntegerv) g_gl.glGetIntegerv(GLC_VIEWPORT, viewport);
    *width = viewport[2];
    *height = viewport[3];
}

void NoZoomScale() {}
void NoRubberBand(const Vec4*, const Vec4*) {}
// The browser is no view: it is reached through the interface's own seam, which the
// application installs.
void InterfaceBrowser(uint32_t kindMask, int32_t rebuild) { g_toolPorts.refreshBrowserBranches(static_cast<int32_t>(kindMask), rebuild); }

struct ViewsInit {
    ViewsInit() { ToolViewsReset(); }
} s_viewsInit;

}  // namespace

void ToolViewsReset()
{
    g_toolViews = {GlUnproject, GlProject, GlViewSize, GlTranslate, GlScale, NoZoomScale, NoRubberBand, InterfaceBrowser};
}

int32_t ToolViewTransformIndex(int32_t viewKind)
{
    switch (viewKind) {
    case VIEW_PLAN: return 0;
    case VIEW_FACADE: return 1;
    case VIEW_SCHEDULE: return 2;
    case VIEW_SOLVER: return 3;
    case VIEW_CRITERIA: return 4;
    case VIEW_LAYOUT: return 9;
    default: return -1;
    }
}
