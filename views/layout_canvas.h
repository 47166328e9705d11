#pragma once
// The sheet layout view: the paper of the page setup on a grey surround, with its margin
// frame and the frames of the views placed on it, seen through the document's layout view
// transform. The pointer drives the tools with the sheet layout as the active view.
#include "widgets/gl/planning_canvas.h"

class qoLayoutCanvas : public qoPlanningCanvas {
public:
    explicit qoLayoutCanvas(wxWindow* parent, wxWindowID id = 3800, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = 0x10001,
                            const wxString& name = "GLCanvas");

protected:
    void Draw(int32_t width, int32_t height) override;
};
