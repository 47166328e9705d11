#pragma once
// The optimisation page: every result of the last optimiser run charted by its place in
// the run and its evaluation; resting on a result shows its evaluation, a click shows
// that result in the model and a double click breeds a new run from it.
#include <cstdint>
#include <string>

#include <wx/panel.h>

struct Chromosome;
struct DocumentState;

// Slot width of one result: the chart's inner width over every result a run holds; 0
// when the window is too narrow or the run holds none.
double OptimalSlot(int32_t width, int32_t population, int32_t generations);
// Pixel of result n with evaluation e, its marker half a slot to the right.
void OptimalMarker(int32_t n, double evaluation, int32_t width, int32_t height, double slot, double* x, double* y);
// The result whose marker lies within 3 pixels of (x, y), the later one of the run on a
// tie; results that only repeat the one before are skipped. Null outside the chart's
// 30-pixel margin or without results.
Chromosome* OptimalHit(const DocumentState* d, int32_t width, int32_t height, int32_t population,
                       int32_t generations, int32_t x, int32_t y);
// "Evaluation12.50 (%)".
std::string OptimalTooltip(double evaluation);
// The best result of the run in words: its evaluation, the generation (from 1) where it
// first appears and its genes (the first dozen); a note on where results come from when
// there are none.
std::string OptimalBestWords(const DocumentState* d);

class qoOptimalPage : public wxPanel {
public:
    explicit qoOptimalPage(wxWindow* parent, wxWindowID id = 3700);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
};
