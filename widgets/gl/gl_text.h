#pragma once
// Texts in the OpenGL views: a line drawn with a toolkit font into a bitmap, turned into a
// white texture whose alpha is the ink, and drawn as one quad. The text thus takes the
// current OpenGL colour and blends over the picture. Every call needs the calling view's
// context current; textures belong to it.
#include <GL/gl.h>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/string.h>

// One texture name, deleted with the object; neither copied nor shared.
class GLTextImage {
public:
    explicit GLTextImage(GLuint name) : m_name(name) {}
    ~GLTextImage();
    GLTextImage(const GLTextImage&) = delete;
    GLTextImage& operator=(const GLTextImage&) = delete;
    GLuint GetName() const { return m_name; }

private:
    GLuint m_name;
};

// Where and how a label's texture is drawn: the origin corner at (x, y), turned by the
// rotation (degrees counter-clockwise) about it, at the texture's own pixel size.
class GLTextQuad {
public:
    void SetRotation(int degrees) { m_rotation = degrees; }
    // Flipped, the bottom of the text lies on the origin edge (upright when y grows upward).
    void SetVerticalFlip(bool flip) { m_flip = flip; }
    void Draw() const;

    int x = 0, y = 0;
    int width = 0, height = 0;
    const GLTextImage* image = nullptr;  // the label's texture, not owned

private:
    int m_rotation = 0;
    bool m_flip = false;
};

class wxGLString {
public:
    wxGLString() = default;
    explicit wxGLString(const wxString& text) : m_text(text) {}
    // A copy takes the text, the placement and the font; never the texture, which stays the
    // other label's own (two labels deleting one texture name would delete another's).
    wxGLString(const wxGLString& other);
    wxGLString& operator=(const wxGLString& other);
    ~wxGLString();

    void SetFont(const wxFont& font) { m_font = font; }
    // Measures the text on dc (whose font becomes the label's) and makes a new texture of
    // it. A text of no extent keeps no texture, and the label then draws nothing.
    void Consolidate(wxDC* dc);
    // Binds the texture; false (nothing bound) for a label without one.
    bool Bind() const;
    // Draws the quad with its origin corner at (x, y); nothing for a label without texture.
    void Render(int x, int y);
    bool HasTexture() const { return m_texture != nullptr; }

    GLTextQuad quad;

private:
    wxFont FontOrSystem() const;
    wxString m_text;
    GLTextImage* m_texture = nullptr;
    wxFont m_font;
};

// The texture of a text bitmap: white, with alpha the complement of the red ink, bottom row
// first; left bound. Exactly the bitmap's size, clamped at its edges.
GLuint CreateTextTexture(const wxImage& image);

// The font of the views' overlay texts: the given point size of the default family.
wxFont GLTextFont(int pointSize);

// Draws text with the bottom-left corner of its box at (x, y) of a y-up pixel projection,
// turned by angle degrees, in the current colour, with a font of pointSize points. A text
// that is empty or blank draws nothing and changes no state. dc measures the text and
// keeps the text's font afterwards.
void DrawGLText(wxDC* dc, const wxString& text, int x, int y, int angle, int pointSize);
