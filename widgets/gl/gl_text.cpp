/*
 * Draws a text into a bitmap, turns its ink into texture alpha and shows it as a quad. Consolidate
 * must run before Bind or Render has anything to use, and again after a change of font. The label
 * owns its texture, and its quad only points to it, so the two are set and cleared together.
 * Texturing and blending are not enabled here: the caller does that, as GlPixelOverlayBegin does.
 */
#include "widgets/gl/gl_text.h"

#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

// The name is deleted in whichever context is current, so the views' context must be current when
// a label dies.
GLTextImage::~GLTextImage() { glDeleteTextures(1, &m_name); }

void GLTextQuad::Draw() const
{
    if (!image) return;
    // t = 1 is the text's top row.
    const float t0 = m_flip ? 0.0f : 1.0f, t1 = 1.0f - t0;
    glPushMatrix();
    // The translation comes first in the code so that the rotation applies to the vertices before
    // it, turning the quad about its own corner.
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
    if (m_rotation != 0) glRotatef(static_cast<float>(m_rotation), 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t0);
    glVertex2i(0, 0);
    glTexCoord2f(1.0f, t0);
    glVertex2i(width, 0);
    glTexCoord2f(1.0f, t1);
    glVertex2i(width, height);
    glTexCoord2f(0.0f, t1);
    glVertex2i(0, height);
    glEnd();
    glPopMatrix();
}

wxGLString::wxGLString(const wxGLString& other) : quad(other.quad), m_text(other.m_text), m_font(other.m_font)
{
    // The copied pointer refers to the other label's texture. The copy draws nothing until its own
    // Consolidate.
    quad.image = nullptr;
}

wxGLString& wxGLString::operator=(const wxGLString& other)
{
    // Without this test a self-assignment would delete the label's own texture.
    if (this == &other) return *this;
    delete m_texture;
    m_texture = nullptr;
    m_text = other.m_text;
    m_font = other.m_font;
    quad = other.quad;
    quad.image = nullptr;
    return *this;
}

wxGLString::~wxGLString() { delete m_texture; }

wxFont wxGLString::FontOrSystem() const
{
    return m_font.IsOk() ? m_font : wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
}

void wxGLString::Consolidate(wxDC* dc)
{
    const wxFont font = FontOrSystem();
    dc->SetFont(font);
    wxCoord w = 0, h = 0;
    dc->GetTextExtent(m_text, &w, &h);
    // The old texture goes before any of the early returns below, so a label that fails to get a
    // new one never shows its previous text.
    delete m_texture;
    m_texture = nullptr;
    quad.image = nullptr;
    quad.width = quad.height = 0;
    // No bitmap can be made of nothing, and none larger than a texture may be: such a
    // label draws nothing (a text zoomed far beyond the view would ask for gigabytes).
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (w <= 0 || h <= 0 || w > largest || h > largest) return;
    wxBitmap bitmap(w, h, -1);
    if (!bitmap.IsOk()) return;
    {
        // The inner block ends the memory DC's life, which releases the bitmap before it is
        // converted to an image.
        wxMemoryDC memory(bitmap);
        memory.SetLayoutDirection(wxLayout_LeftToRight);
        memory.SetBackground(*wxWHITE_BRUSH);
        memory.Clear();
        memory.SetFont(font);
        memory.SetTextForeground(*wxBLACK);
        memory.DrawText(m_text, 0, 0);
    }
    m_texture = new GLTextImage(CreateTextTexture(bitmap.ConvertToImage()));
    quad.image = m_texture;
    quad.width = w;
    quad.height = h;
}

bool wxGLString::Bind() const
{
    if (!m_texture) return false;
    glBindTexture(GL_TEXTURE_2D, m_texture->GetName());
    return true;
}

void wxGLString::Render(int x, int y)
{
    quad.x = x;
    quad.y = y;
    quad.Draw();
}

GLuint CreateTextTexture(const wxImage& image)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<unsigned char> texels(static_cast<size_t>(w) * h * 4, 255);
    const unsigned char* rgb = image.GetData();
    for (int r = 0; r < h; ++r) {
        // Image rows run from the top and texture rows from the bottom: with h = 3, texture row 0
        // is taken from image row 2.
        const unsigned char* src = rgb + static_cast<size_t>(h - 1 - r) * w * 3;
        unsigned char* dst = texels.data() + static_cast<size_t>(r) * w * 4;
        // Black ink on white paper: the ink is the alpha.
        for (int i = 0; i < w; ++i) dst[4 * i + 3] = static_cast<unsigned char>(255 - src[3 * i]);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter expects mipmaps; none are made here, and the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

wxFont GLTextFont(int pointSize)
{
    return wxFont(pointSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString,
                  wxFONTENCODING_DEFAULT);
}

void DrawGLText(wxDC* dc, const wxString& text, int x, int y, int angle, int pointSize)
{
    // The test comes before any OpenGL call, so a blank text leaves the state alone.
    if (wxString(text).Strip(wxString::both).empty() || pointSize <= 0) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    wxGLString label(text);
    label.SetFont(GLTextFont(pointSize));
    label.Consolidate(dc);
    if (label.Bind()) {
        label.quad.SetRotation(angle);
        // The quad starts at the bottom edge in a y-up projection, so the texture's bottom row
        // must lie there.
        label.quad.SetVerticalFlip(true);
        label.Render(x, y);
    }
    // The label's texture is deleted with it; leave none bound.
    glBindTexture(GL_TEXTURE_2D, 0);
}
