#pragma once
// One line of text in the facade and 3D views' pixel overlays, drawn with the views' text
// renderer in the current GL colour and blended over the picture, whatever the caller's
// texture and blending state.
#include <wx/dc.h>
#include <wx/string.h>

// The text's size in pixels at `points` points with the toolkit's default font.
wxSize OverlayTextSize(wxDC& dc, const wxString& text, int points);
// Draws the text with its lower left corner at (x, y) of a pixel frame whose y runs
// upward, or its upper left corner when yDown (a frame whose y runs downward). Nothing for
// an empty text.
void OverlayTextDraw(wxDC& dc, const wxString& text, int x, int y, int points, bool yDown = false);
