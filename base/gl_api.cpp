/*
 * Holds the one shared table that OpenGL calls go through, filled with stubs during static
 * initialization so that a call made before real functions are installed does nothing.
 */
#include "base/gl_api.h"

namespace {

GlApi Defaults()
{
    // The table starts uninitialized, so an entry added to GlApi needs a stub here or its pointer
    // is indeterminate.
    GlApi api;
    api.glBegin = [](uint32_t) {};
    api.glEnd = [] {};
    api.glVertex2f = [](float, float) {};
    api.glPolygonMode = [](uint32_t, uint32_t) {};
    api.glLineWidth = [](float) {};
    api.glLineStipple = [](int32_t, uint16_t) {};
    api.glEnable = [](uint32_t) {};
    api.glDisable = [](uint32_t) {};
    api.glColor3f = [](float, float, float) {};
    api.glGetDoublev = [](uint32_t, double*) {};
    api.glGetIntegerv = [](uint32_t, int32_t*) {};
    api.glReadPixels = [](int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void*) {};
    api.glScaled = [](double, double, double) {};
    api.glTranslated = [](double, double, double) {};
    api.gluProject = [](double, double, double, const double*, const double*, const int32_t*, double*, double*,
                        double*) -> int32_t { return 0; };
    api.gluUnProject = [](double, double, double, const double*, const double*, const int32_t*, double*, double*,
                          double*) -> int32_t { return 0; };
    return api;
}

}  // namespace

GlApi g_gl = Defaults();

// Replaces the whole table, so installed functions are gone until they are installed again.
void GlApiReset() { g_gl = Defaults(); }
