#pragma once
// The facade view: the building seen square-on to the current elevation's facade line as
// a hidden-line drawing (white faces, black edges, grey section faces), with the height
// grid, the heliodon, the floor levels and the tools' feedback laid over it. Mouse input
// drives the editing tools with the facade as the active view.
#include <wx/image.h>

#include "views/facade_scene.h"
#include "widgets/gl/view_canvas.h"

// "Elevation's edges stopped (Run draws them), solids:" and the count of solids drawn without
// their edges: said while they are.
constexpr int32_t MSG_EDGES_STOPPED = 1392;

class qoElevationCanvas : public qoViewCanvas {
public:
    qoElevationCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0x10001, const wxString& name = "GLCanvas");

    // The picture of the view, first row at the top; invalid while the flow experiment
    // runs (it keeps its pictures in its own files) or the view cannot draw.
    wxImage Snapshot();
    // The flow experiment on this view's size, its files in the project's folder. Runs
    // once each time the Simulation switch is turned on, not on every resize. While it
    // runs the view shows its section faces alone; afterwards it is drawn as ever.
    void RunFlowSimulation();
    // The edges the next paint draws of the solids, found now on the user's build's time
    // (charged to the work meter, Escape read as it goes). False when it was stopped: the
    // solids left are drawn without their edges until the next preparation.
    bool PrepareEdges();
    // How many solids are drawn without their edges, their preparation stopped.
    size_t EdgesHeld() const { return edges_.Held(); }
    // How many times edges were found (or their finding begun), by a paint or a preparation.
    size_t EdgesFound() const { return edges_.Found(); }

private:
    void InitGL() {}
    void Render();
    void PaintFrame(wxDC& dc, int width, int height) override;
    void LoadMatrices(int width, int height);
    void OnMouse(wxMouseEvent& event) override;
    void OnSize(wxSizeEvent& event) override;

    FacadeEdgeCache edges_;
};

// The facade's part of a view refresh: the flow experiment once after the Simulation
// switch was turned on, the edges prepared when the refresh is the user's build's, then a
// repaint.
void ElevationCanvasRefresh(wxWindow* canvas);
