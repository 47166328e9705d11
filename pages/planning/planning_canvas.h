#pragma once
// The frame shared by the OpenGL pages of the analysis host (schedule, solver, criteria
// matrix): each is a 2D space of its own, drawn whole on every paint through the view
// transform the document keeps for it, and edited with the plan view's tools, so every
// mouse event becomes a ToolDispatcher call with the page's view kind active.
#include <cstdint>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/image.h>

#include "pages/planning/schedule_labels.h"

class qoPlanningCanvas : public wxGLCanvas {
public:
    // viewKind: the page's view bit; transform: its index in the document's transforms.
    qoPlanningCanvas(wxWindow* parent, wxWindowID id, uint32_t viewKind, int32_t transform,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = "GLCanvas");
    ~qoPlanningCanvas() override;

    // The last frame as an RGB image, first row on top, rendered into the back buffer; an
    // invalid image when the page cannot draw.
    wxImage Snapshot();
    uint32_t ViewKind() const { return m_viewKind; }

protected:
    // Draws the page with its projection loaded (width x height window pixels); no swap.
    virtual void Draw(int32_t width, int32_t height) = 0;

private:
    void Render(int32_t width, int32_t height);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void Wheel(int32_t x, int32_t y, int32_t rotation);
    // A press or drag still going on is released at the last point, so its change is
    // recorded before anything else takes the pointer.
    void EndGesture();
    // The shared context made current with this page's viewport and matrices loaded.
    bool MakeCurrentForPointer();

    uint32_t m_viewKind;
    int32_t m_transform;
    int32_t m_lastX = 0, m_lastY = 0;
};

// Loads the page's projection: clears to white, an orthographic volume one unit wide
// about the centre, as deep as the visibility, then the transform's view as modelview.
void SetupPlanningProjection(int32_t transform);
// The same projection and modelview without the clearing.
void LoadPlanningProjection(int32_t transform);

// The schedule (Gantt) page: tasks as bars at their own dates and rows, dependencies as
// lines, over the date grid.
class qoScheduleCanvas : public qoPlanningCanvas {
public:
    explicit qoScheduleCanvas(wxWindow* parent, wxWindowID id = 1800, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize);

    // The texts of the last paint, where they went, and the tooltip at window point (x, y)
    // (y from the top): the whole texts of the labels shown cut or left out there.
    const std::vector<ScheduleLabelBox>& Labels() const { return m_labels; }
    wxString LabelTip(int32_t x, int32_t y) const;

protected:
    void Draw(int32_t width, int32_t height) override;

private:
    std::vector<ScheduleLabelBox> m_labels;
};

// The solver page: the skills as boxes of their premise and consequence variables.
class qoSolverCanvas : public qoPlanningCanvas {
public:
    explicit qoSolverCanvas(wxWindow* parent, wxWindowID id = 4200, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize);

protected:
    void Draw(int32_t width, int32_t height) override;
};

// The relationship matrix: a labelled box per space and a diamond per pair of spaces
// whose disc shows their relation.
class qoCriteriaCanvas : public qoPlanningCanvas {
public:
    explicit qoCriteriaCanvas(wxWindow* parent, wxWindowID id = 4100, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize);

protected:
    void Draw(int32_t width, int32_t height) override;

private:
    double m_unitsPerPixel = 0;  // kept from the last paint that could measure it
};
