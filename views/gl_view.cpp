#include "views/gl_view.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace {

wxGLContext* s_context = nullptr;
int s_viewCount = 0;

}  // namespace

void GlViewAttach() { ++s_viewCount; }

void GlViewDetach()
{
    if (s_viewCount > 0 && --s_viewCount == 0) {
        delete s_context;
        s_context = nullptr;
    }
}

wxGLContext* GlViewContext() { return s_context; }

bool GlViewMakeCurrent(wxGLCanvas& canvas)
{
    if (!canvas.IsShownOnScreen()) return false;
    if (!s_context) s_context = new wxGLContext(&canvas);
    return s_context->IsOK() && canvas.SetCurrent(*s_context);
}

wxImage GlViewSnapshot(wxGLCanvas& canvas, int width, int height, const std::function<void()>& render)
{
    if (width <= 0 || height <= 0 || !GlViewMakeCurrent(canvas)) return wxImage();
    glDrawBuffer(GL_BACK);
    render();
    glFinish();
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    const size_t stride = static_cast<size_t>(width) * 3;
    // OpenGL's first row is the bottom one.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + stride * y, rows.data() + stride * (height - 1 - y), stride);
    return image;
}
