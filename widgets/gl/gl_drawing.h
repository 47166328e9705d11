#pragma once
// What the OpenGL views and pages share when they draw: the common drawing helpers, the
// current colour from the palette, the orthographic framing of the plan and the facade,
// the size of a canvas in pixels, and the snapshot that renders into the back buffer and
// reads it before the swap, so a covered or off-screen window still gives its own picture.
#include <cstdint>
#include <functional>

#include <wx/glcanvas.h>
#include <wx/image.h>

#include "widgets/drawing.h"

// Makes palette entry `index`, each part times `scale`, with opacity `alpha`, the current
// colour.
void GlPaletteColour(int32_t index, float scale = 1.0f, float alpha = 1.0f);

// Sets the projection to the 2D views' orthographic box over a width x height viewport
// (x from -1 to 1, y by the aspect ratio, depth from 0 to `farDistance`) and the model
// view to `view` (16 values, column first), or the identity when null. The model view
// stays the current matrix.
void GlLoadOrthoView(int width, int height, double farDistance, const double* view);
// Loads both matrices kept from an earlier pass; the model view stays the current matrix.
void GlLoadMatrices(const double* projection, const double* modelview);

// The client area of a canvas in pixels.
wxSize GlCanvasPixelSize(const wxGLCanvas& canvas);

// Makes the context current on canvas, calls render (which draws the whole picture into
// the back buffer of a width x height viewport and must not swap), and reads the back
// buffer: the first row of the image is the top row of the view. An invalid image for
// a 0 x 0 size or a canvas that cannot draw.
wxImage GlViewSnapshot(wxGLCanvas& canvas, int width, int height, const std::function<void()>& render);
