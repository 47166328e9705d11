#pragma once
// The psychrometric and bioclimatic chart of the project's site and climate, drawn on
// any context (the psychrometer page, a bitmap for PNG export, a printout). Each drawing
// stores its mapping in the document's psychrometric view transform.
class wxDC;

constexpr int PSYCHROMETRIC_TRANSFORM = 5;  // index in the document's view transforms

void DrawPsychrometricChart(wxDC& dc);
