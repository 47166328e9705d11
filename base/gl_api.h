#pragma once
// The OpenGL and GLU entry points that the drawing helpers use, as a table of function
// pointers: the kernel links no OpenGL. The defaults do nothing (queries write nothing,
// the GLU projections fail); the interface installs the real functions at start-up.
#include <cstdint>

// The enumerants the helpers pass, with OpenGL's values.
constexpr uint32_t GLC_LINES = 0x0001;
constexpr uint32_t GLC_LINE_LOOP = 0x0002;
constexpr uint32_t GLC_LINE_STRIP = 0x0003;
constexpr uint32_t GLC_TRIANGLE_FAN = 0x0006;
constexpr uint32_t GLC_POLYGON = 0x0009;
constexpr uint32_t GLC_FRONT_AND_BACK = 0x0408;
constexpr uint32_t GLC_LINE_STIPPLE = 0x0B24;
constexpr uint32_t GLC_VIEWPORT = 0x0BA2;
constexpr uint32_t GLC_MODELVIEW_MATRIX = 0x0BA6;
constexpr uint32_t GLC_PROJECTION_MATRIX = 0x0BA7;
constexpr uint32_t GLC_FLOAT = 0x1406;
constexpr uint32_t GLC_DEPTH_COMPONENT = 0x1902;
constexpr uint32_t GLC_LINE = 0x1B01;
constexpr uint32_t GLC_FILL = 0x1B02;

struct GlApi {
    void (*glBegin)(uint32_t mode);
    void (*glEnd)();
    void (*glVertex2f)(float x, float y);
    void (*glPolygonMode)(uint32_t face, uint32_t mode);
    void (*glLineWidth)(float width);
    void (*glLineStipple)(int32_t factor, uint16_t pattern);
    void (*glEnable)(uint32_t capability);
    void (*glDisable)(uint32_t capability);
    void (*glColor3f)(float red, float green, float blue);
    void (*glGetDoublev)(uint32_t name, double* values);
    void (*glGetIntegerv)(uint32_t name, int32_t* values);
    void (*glReadPixels)(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type,
                         void* pixels);
    void (*glScaled)(double x, double y, double z);
    void (*glTranslated)(double x, double y, double z);
    // 1 on success, 0 when the matrices cannot project (GL_TRUE / GL_FALSE).
    int32_t (*gluProject)(double objX, double objY, double objZ, const double* modelview, const double* projection,
                          const int32_t* viewport, double* winX, double* winY, double* winZ);
    int32_t (*gluUnProject)(double winX, double winY, double winZ, const double* modelview, const double* projection,
                            const int32_t* viewport, double* objX, double* objY, double* objZ);
};

extern GlApi g_gl;

// Puts every entry back to its do-nothing default.
void GlApiReset();
