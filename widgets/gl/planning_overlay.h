#pragma once
// What the planning canvases draw with in window pixels: the view's matrices read back,
// a pixel overlay over them, lines and texts, and the pointer's snap marker.
#include <cstdint>
#include <functional>

#include <wx/string.h>

class wxMemoryDC;
struct Vec4;

struct PlanningPaint {
    double mv[16], pj[16];
    int32_t vp[4];
    int32_t w = 0, h = 0;
    wxMemoryDC* dc = nullptr;  // measures the texts
};

// Reads the matrices of the view as loaded and sets up a pixel overlay with blending
// and texturing for the texts; End puts the matrices and the state back.
void PlanningOverlayBegin(PlanningPaint* p, int32_t width, int32_t height, wxMemoryDC* dc);
void PlanningOverlayEnd();
// Window position of a model point (single precision, as the views project); false when
// it cannot be projected.
bool PlanningProject(const PlanningPaint& p, const Vec4& v, double* x, double* y);
void PlanningLine(double x1, double y1, double x2, double y2);
wxSize PlanningTextSize(const PlanningPaint& p, const wxString& text, int32_t points = 8);
void PlanningText(const PlanningPaint& p, const wxString& text, int32_t x, int32_t y, int32_t angle, int32_t points = 8);
// The orange marker of the object under the pointer during a drag (not for the
// selection, pan and zoom tools), shaped by the snap kind.
void PlanningSnapMarker(const PlanningPaint& p);

// The whole pixel overlay of a planning canvas: sets it up with a device context for the
// text measures, calls body, then puts up the pointer's feedback (snap marker, rubber
// band, the tools' marker on views of viewKind) and takes the overlay down.
void PlanningOverlayPaint(int32_t width, int32_t height, uint32_t viewKind,
                          const std::function<void(const PlanningPaint&)>& body);
