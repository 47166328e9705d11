#include "views/floor_canvas.h"

#include <GL/gl.h>
#include <wx/dcclient.h>

#include <vector>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "model/messages.h"
#include "tools/tool_dispatcher.h"
#include "views/gl_api_install.h"
#include "views/plan_overlays.h"
#include "views/plan_paint.h"
#include "views/plan_view_state.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/plan_mouse.h"
#include "widgets/pointer_moves.h"
#include "widgets/ports.h"

namespace {

// Set while a dispatch can not have changed the model: a hover, a pan or zoom, a
// selection band before its release. Their refreshes (the snap marker, the band, the new
// view) keep the element arrays.
bool s_keepArrays = false;

bool KeepsTheModel(int32_t tool, int32_t phase)
{
    if (phase == 3) return true;
    if (tool == TOOL_PANORAMIC || tool == TOOL_ENLARGEMENT || tool == TOOL_REDUCTION) return true;
    return tool == TOOL_SELECTION && phase != 2;
}

PlanMouseEvent EventKind(const wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) return PLAN_MOUSE_LEFT_DOWN;
    if (event.ButtonDClick()) return PLAN_MOUSE_DOUBLE_CLICK;
    if (type == wxEVT_MOTION) return PLAN_MOUSE_MOTION;
    if (type == wxEVT_LEFT_UP) return PLAN_MOUSE_LEFT_UP;
    if (type == wxEVT_MOUSEWHEEL) return PLAN_MOUSE_WHEEL;
    if (type == wxEVT_ENTER_WINDOW) return PLAN_MOUSE_ENTER;
    if (type == wxEVT_LEAVE_WINDOW) return PLAN_MOUSE_LEAVE;
    return PLAN_MOUSE_OTHER;
}

}  // namespace

GLuint ImageToTexture(const wxImage& image)
{
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) return 0;
    std::vector<uint8_t> pixels = PlanTexturePixels(image.GetWidth(), image.GetHeight(), image.GetData());
    return PlanTextureUpload(image.GetWidth(), image.GetHeight(), 1, pixels.data());
}

wxBEGIN_EVENT_TABLE(qoFloorCanvas, wxGLCanvas)
    EVT_PAINT(qoFloorCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(qoFloorCanvas::OnEraseBackground)
    EVT_SIZE(qoFloorCanvas::OnSize)
wxEND_EVENT_TABLE()

qoFloorCanvas::qoFloorCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : wxGLCanvas(parent, GlViewAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name)
{
    GlViewAttach();
    // The tools convert the pointer through the kernel's table of OpenGL functions.
    GlApiInstall();
    // The distribution overlay redraws members in its own colours through the plan's drawers.
    g_ports.planRedrawElement = PlanDrawElement;
    SetBackgroundColour(*wxWHITE);
    // The read-out and the snap marker follow the pointer to where it stops.
    FollowPointer(this, &qoFloorCanvas::OnMouse);
    // The plan is never drawn mirrored, whatever the frame's direction.
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    PlanGeometryInvalidate();
    InitGL();
}

qoFloorCanvas::~qoFloorCanvas() { GlViewDetach(); }

void qoFloorCanvas::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (eraseBackground && !s_keepArrays) PlanGeometryInvalidate();
    wxGLCanvas::Refresh(eraseBackground, rect);
}

void qoFloorCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!GlViewMakeCurrent(*this)) return;
    const wxSize size = GlCanvasPixelSize(*this);
    if (size.x <= 0 || size.y <= 0) return;
    PlanRender(size.x, size.y);
    glFlush();
    SwapBuffers();
}

void qoFloorCanvas::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!GlViewContext() || !GetParent() || !GetParent()->IsShown() || !GlViewMakeCurrent(*this)) return;
    InitGL();
    const wxSize size = GlCanvasPixelSize(*this);
    glViewport(0, 0, size.x, size.y);
}

wxImage* qoFloorCanvas::Snapshot()
{
    const wxSize size = GlCanvasPixelSize(*this);
    wxImage image = GlViewSnapshot(*this, size.x, size.y, [&] { PlanRender(size.x, size.y); });
    if (!image.IsOk()) return nullptr;
    return new wxImage(image);
}

void qoFloorCanvas::Dispatch(int32_t x, int32_t y, int32_t phase)
{
    const bool saved = s_keepArrays;
    if (g_document && KeepsTheModel(g_document->currentTool, phase)) s_keepArrays = true;
    ToolDispatcher(x, y, phase);
    s_keepArrays = saved;
}

void qoFloorCanvas::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    DocumentState* d = g_document;
    if (!d || d->currentTool == 0) return;
    if (!GlViewMakeCurrent(*this)) return;
    // The context is shared: load the plan's own viewport and matrices for the tools'
    // conversions, whichever view drew last.
    const wxSize size = GlCanvasPixelSize(*this);
    PlanLoadFraming(size.x, size.y);

    const int32_t savedKind = d->activeViewKind;
    d->activeViewKind = VIEW_PLAN;
    const int32_t x = event.GetX();
    const int32_t y = PlanPointerY(g_planViewport[3], event.GetY());
    g_planPointer[0] = x;
    g_planPointer[1] = y;
    const int32_t wheel = event.GetEventType() == wxEVT_MOUSEWHEEL ? event.GetWheelDelta() : 0;
    PlanMouseStep step = PlanMouseStepOf(d->currentTool, EventKind(event), event.ButtonIsDown(wxMOUSE_BTN_ANY),
                                         event.LeftIsDown(), wheel, static_cast<uint32_t>(d->toolPhase));
    switch (step.action) {
    case PLAN_ACTION_DISPATCH:
        Dispatch(x, y, step.phase);
        if (step.refresh) Refresh(false);
        break;
    case PLAN_ACTION_WHEEL: Wheel(event, x, y); break;
    case PLAN_ACTION_FOCUS: SetFocus(); break;
    case PLAN_ACTION_NONE: break;
    }
    // A tool may have replaced the document.
    if (g_document == d) d->activeViewKind = savedKind;
}

void qoFloorCanvas::Wheel(const wxMouseEvent& event, int32_t x, int32_t y)
{
    DocumentState* d = g_document;
    const int32_t rotation = event.GetWheelRotation();
    const int32_t savedTool = d->currentTool;
    if (event.ControlDown() || event.ShiftDown()) {
        // Pan by a tenth of the visible extent.
        Vec4 low = Vec4Make(0, 0, 0), high = Vec4Make(0, 0, 0);
        GlUnprojectPoint(&low, 0, 0, 0);
        GlUnprojectPoint(&high, g_planViewport[2], g_planViewport[3], 0);
        double horizontal = 0.0, vertical = 0.0;
        PlanWheelPanFactors(event.ControlDown(), event.ShiftDown(), rotation, &horizontal, &vertical);
        const Vec4 savedDrag = d->dragVector;
        d->dragVector = Vec4Make((high.x - low.x) * 0.1 * horizontal, (high.y - low.y) * 0.1 * vertical,
                                 (high.z - low.z) * 0.1, savedDrag.w);
        d->currentTool = TOOL_PANORAMIC;
        Dispatch(x, y, 2);
        if (g_document != d) return;
        d->currentTool = savedTool;
        d->dragVector = savedDrag;
        return;
    }
    d->currentTool = PlanWheelZoomTool(rotation);
    for (int32_t phase : {0, 1, 2}) {
        Dispatch(x, y, phase);
        if (g_document != d) return;
    }
    d->currentTool = savedTool;
}
