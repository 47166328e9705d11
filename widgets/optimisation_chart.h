#pragma once
// The optimiser's results: one dot per chromosome of every generation, by order of
// evaluation and by evaluation, drawn on any context. Each drawing stores its mapping in
// the document's optimisation view transform.
class wxDC;

constexpr int OPTIMISATION_TRANSFORM = 8;  // index in the document's view transforms

void DrawOptimisationChart(wxDC& dc);
