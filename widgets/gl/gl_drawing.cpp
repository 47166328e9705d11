/*
 * Sets the current colour and the matrices for the OpenGL views, and reads a rendered picture back
 * as an image. Both matrix loaders finish in model view mode, so transforms that follow act on the
 * model view. The snapshot goes through GlViewMakeCurrent first and gives an invalid image when
 * that fails.
 */
#include "widgets/gl/gl_drawing.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "model/palette.h"
#include "widgets/gl/gl_view.h"

void GlPaletteColour(int32_t index, float scale, float alpha)
{
    uint8_t r = 0, g = 0, b = 0;
    PaletteGetRgb(static_cast<uint32_t>(index), &r, &g, &b);
    glColor4f(scale * r / 255.0f, scale * g / 255.0f, scale * b / 255.0f, alpha);
}

void GlLoadOrthoView(int width, int height, double farDistance, const double* view)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A viewport of 800 x 400 gives 0.5, so y runs from -0.5 to 0.5 and shapes keep their
    // proportions.
    const double aspect = width > 0 ? static_cast<double>(height) / width : 1.0;
    glOrtho(-1.0, 1.0, -aspect, aspect, 0.0, farDistance);
    glMatrixMode(GL_MODELVIEW);
    if (view) glLoadMatrixd(view);
    else glLoadIdentity();
}

void GlLoadMatrices(const double* projection, const double* modelview)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview);
}

wxSize GlCanvasPixelSize(const wxGLCanvas& canvas) { return canvas.GetClientSize() * canvas.GetContentScaleFactor(); }

wxImage GlViewSnapshot(wxGLCanvas& canvas, int width, int height, const std::function<void()>& render)
{
    if (width <= 0 || height <= 0 || !GlViewMakeCurrent(canvas)) return wxImage();
    glDrawBuffer(GL_BACK);
    render();
    glFinish();
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 3);
    // Rows must come without padding: at width 5 a row is 15 bytes, which the default alignment of
    // 4 would stretch to 16, past the end of the buffer.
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
