#pragma once
// The analysis host's OpenGL pages, each a planning frame that draws its own 2D space.
#include <cstdint>
#include <vector>

#include "pages/planning/schedule_labels.h"
#include "widgets/gl/planning_canvas.h"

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
