#include "views/gl_api_install.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "base/gl_api.h"

void GlApiInstall()
{
    g_gl.glBegin = [](uint32_t mode) { glBegin(mode); };
    g_gl.glEnd = [] { glEnd(); };
    g_gl.glVertex2f = [](float x, float y) { glVertex2f(x, y); };
    g_gl.glPolygonMode = [](uint32_t face, uint32_t mode) { glPolygonMode(face, mode); };
    g_gl.glLineWidth = [](float width) { glLineWidth(width); };
    g_gl.glLineStipple = [](int32_t factor, uint16_t pattern) { glLineStipple(factor, pattern); };
    g_gl.glEnable = [](uint32_t capability) { glEnable(capability); };
    g_gl.glDisable = [](uint32_t capability) { glDisable(capability); };
    g_gl.glColor3f = [](float r, float g, float b) { glColor3f(r, g, b); };
    g_gl.glGetDoublev = [](uint32_t name, double* values) { glGetDoublev(name, values); };
    g_gl.glGetIntegerv = [](uint32_t name, int32_t* values) { glGetIntegerv(name, values); };
    g_gl.glReadPixels = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type, void* pixels) {
        glReadPixels(x, y, w, h, format, type, pixels);
    };
    g_gl.glScaled = [](double x, double y, double z) { glScaled(x, y, z); };
    g_gl.glTranslated = [](double x, double y, double z) { glTranslated(x, y, z); };
    g_gl.gluProject = [](double ox, double oy, double oz, const double* mv, const double* pr, const int32_t* vp,
                         double* wx, double* wy, double* wz) -> int32_t {
        return gluProject(ox, oy, oz, mv, pr, vp, wx, wy, wz) == GL_TRUE ? 1 : 0;
    };
    g_gl.gluUnProject = [](double wx, double wy, double wz, const double* mv, const double* pr, const int32_t* vp,
                           double* ox, double* oy, double* oz) -> int32_t {
        return gluUnProject(wx, wy, wz, mv, pr, vp, ox, oy, oz) == GL_TRUE ? 1 : 0;
    };
}
