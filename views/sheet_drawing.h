#pragma once
// The drawing sheet drawn with the toolkit's 2D calls, for an exported or printed sheet:
// the shadow, the paper and its margin frame clipped to the drawing area, then the
// outline of every placed view.
struct Matrix4;
class wxDC;

// Draws the sheet through the layout view transform into dc, only while the sheet layout
// view is the active view; with any other view, or no dc, the dc is left untouched.
// Afterwards the dc has no clipping region and its initial pen and brush.
void DrawLayoutSheet(wxDC* dc);
// The same through `sheet`, which maps sheet centimetres to the dc's logical coordinates.
void DrawLayoutSheet(wxDC* dc, const Matrix4& sheet);
