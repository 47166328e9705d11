#include "views/overlay_text.h"

#include <GL/gl.h>

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "widgets/gl/gl_text.h"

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
    (void)dc;
    if (text.empty()) return;
    // Measured on a context of its own, so the caller's font stays as it was.
    wxMemoryDC measure;
    wxGLString label(text);
    label.SetFont(FontOf(points));
    label.Consolidate(&measure);
    if (!label.Bind()) return;
    GLboolean textured = glIsEnabled(GL_TEXTURE_2D), blended = glIsEnabled(GL_BLEND);
    // The circle helpers leave outline mode behind; the label is a filled quad.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // In a frame whose y runs upward the origin is the text's lower left corner.
    label.quad.SetVerticalFlip(!yDown);
    label.Render(x, y);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonMode(GL_FRONT, modes[0]);
    glPolygonMode(GL_BACK, modes[1]);
    if (!textured) glDisable(GL_TEXTURE_2D);
    if (!blended) glDisable(GL_BLEND);
}
