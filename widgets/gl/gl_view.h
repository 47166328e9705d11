#pragma once
// What every OpenGL view of the model shares: one context for all of them (made on the
// first view painted on screen, released with the last view). The snapshot that reads
// the back buffer lives with the drawing helpers (widgets/gl/gl_drawing.h).
#include <wx/glcanvas.h>

// The pixel format of every view: double-buffered RGBA with a depth buffer, which the
// toolkit's default format may lack (the hidden surfaces of the 3D view and the facade
// then show through). The views share one context, so all of them take this one format.
const wxGLAttributes& GlViewAttributes();

// Counts a view in and out; the shared context dies with the last view.
void GlViewAttach();
void GlViewDetach();

// The shared context, made current on canvas. False when the canvas is not on screen or
// the context cannot be made current; nothing may be drawn then.
bool GlViewMakeCurrent(wxGLCanvas& canvas);

// The shared context, or null before the first view was painted on screen.
wxGLContext* GlViewContext();

// The overlay frame of the 2D views' labels and markers: saves the enable, polygon, line,
// colour and texture state and both matrices, then sets up window pixels (origin at the
// bottom left) with blending for the texts and no lighting, depth test or culling.
// GlPixelOverlayEnd puts everything back; calls pair up.
void GlPixelOverlayBegin(int width, int height);
void GlPixelOverlayEnd();

// Whether the snap marker shows: while a tool that snaps is dragged over an object.
bool GlSnapMarkerShown();
// Draws the snap marker of the document's snap kind centred on pixel (x, y) of a pixel
// overlay: a crossed circle, a square, an hourglass or a cross in a small square.
void GlDrawSnapMarker(double x, double y);
