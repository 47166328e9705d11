/*
 * Runs a 2D OpenGL page: paints it through a view transform kept in the document and turns mouse,
 * wheel and focus events into ToolDispatcher calls. A paint goes through Render, which sets the
 * viewport, clears, loads the projection and calls the subclass's Draw. A pointer event first
 * makes the shared context this page's own, then PlanMouseStepOf picks the step and OnMouse
 * carries it out. The viewport must be set before a projection is loaded, and the document must
 * exist, since the loaders read both.
 */
#include "widgets/gl/planning_canvas.h"

#include <GL/gl.h>

#include <wx/dcclient.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/gl_draw.h"
#include "model/io/project_file.h"
#include "tools/tool_dispatcher.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/plan_mouse.h"
#include "widgets/pointer_moves.h"

namespace {

// The first match wins. A double click of any button is reported as such, while single presses and
// releases of the other buttons end up as PLAN_MOUSE_OTHER.
PlanMouseEvent EventKind(const wxMouseEvent& event)
{
    if (event.LeftDown()) return PLAN_MOUSE_LEFT_DOWN;
    if (event.ButtonDClick()) return PLAN_MOUSE_DOUBLE_CLICK;
    if (event.LeftUp()) return PLAN_MOUSE_LEFT_UP;
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) return PLAN_MOUSE_WHEEL;
    if (event.Entering()) return PLAN_MOUSE_ENTER;
    if (event.Leaving()) return PLAN_MOUSE_LEAVE;
    if (event.Moving() || event.Dragging()) return PLAN_MOUSE_MOTION;
    return PLAN_MOUSE_OTHER;
}

// Sets the page's view kind as the active one for one event.
class ActiveViewKind {
public:
    explicit ActiveViewKind(uint32_t kind) : m_saved(g_document->activeViewKind)
    {
        g_document->activeViewKind = static_cast<int32_t>(kind);
    }
    // Restores the kind at the end of the scope, on early returns too. The document is tested
    // again in case it has gone by then.
    ~ActiveViewKind()
    {
        if (g_document) g_document->activeViewKind = m_saved;
    }

private:
    int32_t m_saved;
};

int32_t ViewportHeight()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3];
}

}  // namespace

void SetupPlanningProjection(int32_t transform)
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadPlanningProjection(transform);
}

void LoadPlanningProjection(int32_t transform)
{
    // Starts as 1 by 1 so that a query that writes nothing does not pass a zero size to the
    // projection.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GlLoadOrthoView(viewport[2], viewport[3], g_farDistance, g_document->transforms[transform].view.m);
    glDisable(GL_LIGHTING);
    glFlush();
}

bool qoPlanningCanvas::MakeCurrentForPointer()
{
    if (!GlViewMakeCurrent(*this)) return false;
    // The context is shared: whichever view drew last left its own viewport and matrices,
    // and the tools unproject the pointer through what is loaded.
    const wxSize size = GetClientSize();
    // Must come before the projection is loaded, which takes its width and height from the
    // viewport.
    glViewport(0, 0, size.x, size.y);
    LoadPlanningProjection(m_transform);
    return true;
}

qoPlanningCanvas::qoPlanningCanvas(wxWindow* parent, wxWindowID id, uint32_t viewKind, int32_t transform,
                                   const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxGLCanvas(parent, GlViewAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name),
      m_viewKind(viewKind),
      m_transform(transform)
{
    // Paired with GlViewDetach in the destructor.
    GlViewAttach();
    SetBackgroundColour(*wxWHITE);
    // The pages draw in their own coordinates: never mirrored in the Arabic interface.
    SetLayoutDirection(wxLayout_LeftToRight);
    Bind(wxEVT_PAINT, &qoPlanningCanvas::OnPaint, this);
    // The handler is empty, so the background is not erased before a paint that clears the whole
    // page itself.
    Bind(wxEVT_ERASE_BACKGROUND, &qoPlanningCanvas::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &qoPlanningCanvas::OnSize, this);
    Bind(wxEVT_KILL_FOCUS, &qoPlanningCanvas::OnKillFocus, this);
    // The tools and the labels' tips follow the pointer to where it stops.
    FollowPointer(this, &qoPlanningCanvas::OnMouse);
}

qoPlanningCanvas::~qoPlanningCanvas() { GlViewDetach(); }

// Shared by OnPaint and Snapshot. The context must already be current, and swapping the buffers is
// left to the caller.
void qoPlanningCanvas::Render(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    SetupPlanningProjection(m_transform);
    Draw(width, height);
    glFlush();
}

void qoPlanningCanvas::OnPaint(wxPaintEvent&)
{
    // Created before the early return, because a paint event needs its wxPaintDC even when nothing
    // is drawn.
    wxPaintDC dc(this);
    dc.SetLayoutDirection(wxLayout_LeftToRight);
    if (!g_document || !GlViewMakeCurrent(*this)) return;
    const wxSize size = GetClientSize();
    Render(size.x, size.y);
    SwapBuffers();
}

wxImage qoPlanningCanvas::Snapshot()
{
    if (!g_document) return wxImage();
    const wxSize size = GetClientSize();
    return GlViewSnapshot(*this, size.x, size.y, [&] { Render(size.x, size.y); });
}

void qoPlanningCanvas::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (GetParent() && GetParent()->IsShown() && GlViewMakeCurrent(*this)) {
        const wxSize size = GetClientSize();
        glViewport(0, 0, size.x, size.y);
    }
}

// Expects this page's matrices to be loaded, since the dispatcher unprojects through them; both
// callers run MakeCurrentForPointer first. The release goes to the point of the last dispatched
// event, not to where the pointer is now.
void qoPlanningCanvas::EndGesture()
{
    if (!g_document || g_document->currentTool == TOOL_NONE) return;
    // Only a press (0) or a drag (1) has something to release; in the other phases a second
    // release is not sent.
    if (g_document->toolPhase != 0 && g_document->toolPhase != 1) return;
    ActiveViewKind active(m_viewKind);
    ToolDispatcher(m_lastX, m_lastY, 2);
}

void qoPlanningCanvas::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (g_document && MakeCurrentForPointer()) EndGesture();
}

void qoPlanningCanvas::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!g_document) return;
    // The dispatcher unprojects through the current context's matrices: this page's.
    if (!MakeCurrentForPointer()) return;
    const PlanMouseStep step =
        PlanMouseStepOf(g_document->currentTool, EventKind(event), event.ButtonIsDown(wxMOUSE_BTN_ANY),
                        event.LeftIsDown(), event.GetWheelRotation(), static_cast<uint32_t>(g_document->toolPhase));
    if (step.action == PLAN_ACTION_NONE) return;
    // Flips the row to count from the bottom: in a viewport 600 high, event row 0 becomes 599.
    const int32_t x = event.GetX(), y = PlanPointerY(ViewportHeight(), event.GetY());
    switch (step.action) {
    case PLAN_ACTION_DISPATCH: {
        ActiveViewKind active(m_viewKind);
        ToolDispatcher(x, y, step.phase);
        // Remembered for EndGesture, which has no event of its own to take a position from.
        m_lastX = x;
        m_lastY = y;
        if (step.refresh) Refresh(false);
        break;
    }
    case PLAN_ACTION_WHEEL:
        // The pan and zoom tools take over the gesture state: a gesture going on is
        // released first, so its change is recorded rather than lost.
        EndGesture();
        Wheel(x, y, event.GetWheelRotation());
        break;
    case PLAN_ACTION_FOCUS: SetFocus(); break;
    default: break;
    }
}

void qoPlanningCanvas::Wheel(int32_t x, int32_t y, int32_t rotation)
{
    DocumentState* d = g_document;
    ActiveViewKind active(m_viewKind);
    const int32_t ctrl = IsKeyDown(0), shift = IsKeyDown(2);
    // The wheel borrows the current tool for its dispatches; both ways out of this method put the
    // saved one back.
    const int32_t savedTool = d->currentTool;
    if (ctrl || shift) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(0, 0, 0);
        // The two opposite viewport corners, taken back to model space, differ by the visible
        // extent.
        GlUnprojectPoint(&a, 0, 0, 0);
        GlUnprojectPoint(&b, viewport[2], viewport[3], 0);
        const Vec4 savedDrag = d->dragVector;
        double fx = 0, fy = 0;
        PlanWheelPanFactors(ctrl, shift, rotation, &fx, &fy);
        Vec4Subtract(&d->dragVector, &b, &a);
        Vec4Scale(&d->dragVector, &d->dragVector, 0.1);
        // With an extent of 20 by 10 the tenth is (2, 1). Ctrl alone and a forward turn give
        // factors -1 and 0, so the pan is (-2, 0).
        d->dragVector.x *= fx;
        d->dragVector.y *= fy;
        d->dragVector.w = 1.0;
        d->currentTool = TOOL_PANORAMIC;
        // A release alone is enough here because the drag vector is already filled in, and it is
        // restored once the tool has used it.
        ToolDispatcher(x, y, 2);
        d->currentTool = savedTool;
        d->dragVector = savedDrag;
        return;
    }
    d->currentTool = PlanWheelZoomTool(rotation);
    // Zooming plays a whole gesture, press, drag and release, at one point.
    ToolDispatcher(x, y, 0);
    ToolDispatcher(x, y, 1);
    ToolDispatcher(x, y, 2);
    d->currentTool = savedTool;
}
