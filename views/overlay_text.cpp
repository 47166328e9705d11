#include "views/overlay_text.h"

#include <GL/gl.h>

#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "views/view_canvas.h"

namespace {

wxFont FontOf(int points)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
    font.SetPointSize(points);
    return font;
}

}  // namespace

wxSize OverlayTextSize(wxDC& dc, const wxString& text, int points)
{
    if (text.empty()) return wxSize(0, 0);
    wxMemoryDC measure;
    measure.SetFont(FontOf(points));
    (void)dc;
    return measure.GetTextExtent(text);
}

void OverlayTextDraw(wxDC& dc, const wxString& text, int x, int y, int points, bool yDown)
{
    const wxSize size = OverlayTextSize(dc, text, points);
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC mem(bitmap);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        mem.SetFont(FontOf(points));
        mem.SetTextForeground(*wxBLACK);
        mem.DrawText(text, 0, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    // The ink becomes alpha, bottom row first as OpenGL wants it.
    std::vector<unsigned char> alpha(static_cast<size_t>(size.x) * size.y);
    for (int row = 0; row < size.y; ++row)
        for (int col = 0; col < size.x; ++col)
            alpha[static_cast<size_t>(row) * size.x + col] =
                static_cast<unsigned char>(255 - rgb[(static_cast<size_t>(size.y - 1 - row) * size.x + col) * 3]);
    GLuint texture = ViewTextureCreate(GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, size.x, size.y, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    GLboolean textured = glIsEnabled(GL_TEXTURE_2D), blended = glIsEnabled(GL_BLEND);
    // The circle helpers leave outline mode behind; the label is a filled quad.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const int bottom = yDown ? y + size.y : y, top = yDown ? y : y + size.y;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(x, bottom);
    glTexCoord2f(1, 0);
    glVertex2i(x + size.x, bottom);
    glTexCoord2f(1, 1);
    glVertex2i(x + size.x, top);
    glTexCoord2f(0, 1);
    glVertex2i(x, top);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glPolygonMode(GL_FRONT, modes[0]);
    glPolygonMode(GL_BACK, modes[1]);
    if (!textured) glDisable(GL_TEXTURE_2D);
    if (!blended) glDisable(GL_BLEND);
}
