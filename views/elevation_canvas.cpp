#include "views/elevation_canvas.h"

#include <wx/evtloop.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "base/list.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/face.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/flow_experiment.h"
#include "model/gl_draw.h"
#include "model/io/project_file.h"
#include "model/messages.h"
#include "model/selection.h"
#include "tools/tool_dispatcher.h"
#include "views/facade_overlays.h"
#include "views/facade_scene.h"
#include "views/heliodon_diagram.h"
#include "views/overlay_text.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/plan_mouse.h"
#include "widgets/gl/point_markers.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// The pointer of the last mouse event, in GL window coordinates (y up).
int32_t g_facadePointer[2] = {0, 0};
// Set while the flow experiment has run for the Simulation switch now on.
bool s_flowDone = false;
// Set while the flow experiment runs: the facade then shows only its section faces.
bool s_flowRunning = false;

// The drawing stays bare only while the experiment works on it; once it has ended, or
// the user stopped it, the facade is drawn again whatever the switch says.
bool SectionsOnly() { return g_displayFlags.simulation && s_flowRunning; }

constexpr int32_t VIEW_KIND_FACADE = 2;
constexpr int TEXT_POINTS = 8;

bool Drawable(const SolidRecord* s) { return s && s->faces && s->vertices && s->faces->count && s->vertices->count; }

void EmitFace(const FaceRecord* f)
{
    glNormal3d(f->normal.x, f->normal.y, f->normal.z);
    glVertex3d(f->a->position.x, f->a->position.y, f->a->position.z);
    glVertex3d(f->b->position.x, f->b->position.y, f->b->position.z);
    glVertex3d(f->c->position.x, f->c->position.y, f->c->position.z);
}

void DrawFaces(const SolidRecord* solid)
{
    if (!Drawable(solid)) return;
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) EmitFace(f);
}

void DrawEdges(const std::vector<FacadeSegment>& segments)
{
    for (const FacadeSegment& s : segments) {
        glVertex3d(s.from.x, s.from.y, s.from.z);
        glVertex3d(s.to.x, s.to.y, s.to.z);
    }
}

void DrawCutFaces(const SolidRecord* solid, const Vec4& n, const Vec4& a)
{
    if (!Drawable(solid)) return;
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces))
        if (FacadeIsSectionFace(f, n, a)) EmitFace(f);
}

void Line(double x1, double y1, double x2, double y2)
{
    glBegin(GL_LINES);
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
    glEnd();
}

void Label(wxDC& dc, const wxString& text, int x, int y) { OverlayTextDraw(dc, text, x, y, TEXT_POINTS); }

void DrawHeightGrid(wxDC& dc, double y0, double x0, double pixels, double step, int w, int h)
{
    const std::vector<FacadeGridLine> lines = FacadeGridLines(y0, pixels, h);
    if (lines.empty()) return;
    glColor3f(0.75f, 0.75f, 0.75f);
    Line(x0, 0, x0, h);
    const double zu = g_document->currentUser ? g_document->currentUser->origin.z : 0.0;
    for (const FacadeGridLine& line : lines) {
        Line(0, line.y, w, line.y);
        const wxString label = wxString::FromUTF8(FacadeGridLabel(line.k, step, zu, g_decimals));
        const int y = static_cast<int>(line.y);
        Label(dc, label, 5, y);
        Label(dc, label, w - OverlayTextSize(dc, label, TEXT_POINTS).x - 5, y);
    }
}

void DrawHeliodon(wxDC& dc, int cw, int ch)
{
    glColor3f(0.75f, 0.75f, 0.75f);
    const int cx = cw / 2, cy = ch / 2;
    const double r = std::min(cx, cy) - 35;
    if (r <= 0) return;
    GlDrawCircle(cx, cy, static_cast<int32_t>(r), 64, GL_LINE);
    GlDrawCircle(cx, cy, static_cast<int32_t>(r + 5), 64, GL_LINE);
    for (int theta = 0; theta < 360; theta += 5) {
        const double s = std::sin(theta * M_PI / 180.0), c = std::cos(theta * M_PI / 180.0);
        const double outer = theta % 15 == 0 ? r + 10 : r + 5;
        Line(cx + std::trunc(r * s), cy + std::trunc(r * c), cx + std::trunc(outer * s), cy + std::trunc(outer * c));
        if (theta % 15) continue;
        wxString text = wxString::Format(L"%d\u00b0", theta);
        if (theta % 90 == 0) text = MessageText(521 + 2 * (theta / 90));
        const wxSize size = OverlayTextSize(dc, text, TEXT_POINTS);
        Label(dc, text, cx + static_cast<int>((r + 15) * s) - HeliodonLabelShift(theta, size.x),
              cy + static_cast<int>((r + 15) * c) - size.y);
    }
    Line(cx, cy, cx, cy - std::trunc(r));
    for (int k = 0; k <= 8; ++k) {
        const int yk = cy - static_cast<int>(k * r / 9);
        const wxString text = wxString::Format(L"%d\u00b0", (9 - k) * 10);
        Label(dc, text, cx + 10, yk - OverlayTextSize(dc, text, TEXT_POINTS).y);
        Line(cx - 5, yk, cx + 5, yk);
    }
    const ElevationRecord* e = g_document->currentElevation;
    const double b1 = FacadeNormalBearing(e->a, e->b);
    const double b2 = WrapRadians(b1 - M_PI / 2), b3 = WrapRadians(b2 - M_PI / 2);
    const wxString t1 = wxString::FromUTF8(FacadeBearingLabel(b1)), t2 = wxString::FromUTF8(FacadeBearingLabel(b2)),
                   t3 = wxString::FromUTF8(FacadeBearingLabel(b3));
    const wxSize s1 = OverlayTextSize(dc, t1, TEXT_POINTS), s2 = OverlayTextSize(dc, t2, TEXT_POINTS),
                 s3 = OverlayTextSize(dc, t3, TEXT_POINTS);
    Label(dc, t1, cx + 50, cy - s1.y / 2);
    Label(dc, t2, cx - s2.x / 2, cy + 15);
    Label(dc, t3, cx - s3.x - 50, cy - s3.y / 2);
    for (int m = 0; m < 12; ++m) {
        const int32_t k = FacadeSunMarkerRecord(g_document->sunTable[m], b1 * 180.0 / M_PI);
        if (k < 0) continue;
        const double alt = (90.0 - g_document->sunTable[m][k].zenith) * M_PI / 180.0;
        const int px = cx + static_cast<int>(r * std::cos(alt)), py = cy + static_cast<int>(r * std::sin(alt));
        GlDrawCircle(px, py, 4, 12, GL_LINE);
        const wxString text = wxString::FromUTF8(FacadeSunMarkerLabel(m));
        const wxSize size = OverlayTextSize(dc, text, TEXT_POINTS);
        Label(dc, text, px - size.x, py - 2 * size.y);
    }
}

void DrawFloorMarkers(wxDC& dc, double y0, double pixels, double step, int w)
{
    for (FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        const double y = FacadeFloorMarkerY(y0, floor->level, step, pixels);
        const int yi = static_cast<int>(y), x = w - 12;
        if (floor == g_document->currentFloor) glColor3f(0.5f, 0.5f, 0.5f);
        else glColor3f(1.0f, 1.0f, 1.0f);
        GlDrawCircle(x, yi, 7, 16, GL_FILL);
        if (floor->selected) glColor3f(0.0f, 0.8f, 0.8f);
        else glColor3f(0.0f, 0.0f, 0.0f);
        GlDrawArc(x, yi, 7, 7, M_PI / 2, M_PI, 8, GL_FILL);
        GlDrawArc(x, yi, 7, 7, -M_PI / 2, 0, 8, GL_FILL);
        glDisable(GL_LINE_STIPPLE);
        GlDrawCircle(x, yi, 7, 16, GL_LINE);
        Line(x, y - 12, x, y + 12);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(2, 0x1C47);
        Line(11, y, w - 19, y);
        GlDrawCircle(8, yi, 3, 16, GL_FILL);
        if (floor->attributes && floor->attributes->count) {
            const char* text = static_cast<const char*>(ListItemAt(floor->attributes, 0));
            if (text) Label(dc, wxString::FromUTF8(text), 11, yi);
        }
        glLineStipple(3, 0xAAAA);
    }
}

void DrawSnapMarker(const double* modelview, const double* projection, const GLint* viewport)
{
    const Vec4& p = g_document->currentPoint;
    // Through the matrices read before the overlay frame replaced them.
    double in[4] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1.0}, eye[4], clip[4];
    for (int r = 0; r < 4; ++r) eye[r] = modelview[r] * in[0] + modelview[4 + r] * in[1] + modelview[8 + r] * in[2] + modelview[12 + r];
    for (int r = 0; r < 4; ++r) clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] + projection[12 + r] * eye[3];
    if (clip[3] == 0.0) return;
    GlDrawSnapMarker(viewport[0] + viewport[2] * (clip[0] / clip[3] + 1) / 2,
                     viewport[1] + viewport[3] * (clip[1] / clip[3] + 1) / 2);
}

// Paints what waits to be painted, the progress gauge among it, and nothing else: input
// stays queued, so no command runs in the middle of the flow experiment.
void PaintPending()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

// The folder for the files of the flow experiment: the project's, else the documents.
wxString FlowFolder()
{
    const wchar_t* path = g_document ? DocumentPath(g_document) : nullptr;
    if (path && *path) return wxFileName(wxString(path)).GetPath(wxPATH_GET_VOLUME);
    return wxStandardPaths::Get().GetDocumentsDir();
}

}  // namespace

qoElevationCanvas::qoElevationCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name)
    : qoViewCanvas(parent, id, pos, size, style, name)
{
}

void qoElevationCanvas::LoadMatrices(int width, int height)
{
    const bool facade = g_document && g_document->currentElevation;
    // The facade's view follows its elevation line before it is loaded.
    if (facade) DocumentSetCurrentElevation(g_document->currentElevation);
    glViewport(0, 0, width, height);
    GlLoadOrthoView(width, height, g_farDistance, facade ? g_document->transforms[1].view.m : nullptr);
}

namespace {

// The elevation normal and the offset of the edges toward the viewer, from the view's
// matrix as the paint loads it.
void EdgeFrame(const ElevationRecord* e, Vec4* n, Vec4* offset)
{
    ElevationNormal(n, e);
    double scale[3];
    Mat4GetScale(scale, &g_document->transforms[1].view);
    *offset = FacadeEdgeOffset(*n, scale[0]);
}

}  // namespace

bool qoElevationCanvas::PrepareEdges()
{
    if (!IsShownOnScreen() || SectionsOnly() || !g_document || !g_document->currentElevation || !g_document->solids)
        return true;
    // As the paint's matrices have it.
    DocumentSetCurrentElevation(g_document->currentElevation);
    Vec4 n, offset;
    EdgeFrame(g_document->currentElevation, &n, &offset);
    WorkMeter meter;
    bool whole = true;
    // Past a stop, the edges kept stay and the others are held.
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) whole = edges_.Prepare(s, n, offset, &meter) && whole;
    meter.Flush();
    return whole;
}

void qoElevationCanvas::Render()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadMatrices(viewport[2], viewport[3]);
    if (!g_document || !g_document->currentElevation || !g_document->solids) return;
    const ElevationRecord* e = g_document->currentElevation;
    Vec4 n, offset;
    EdgeFrame(e, &n, &offset);
    if (!SectionsOnly()) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_TRIANGLES);
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) DrawFaces(s);
        glEnd();
        glColor3f(0.0f, 0.0f, 0.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_LINES);
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) DrawEdges(edges_.Segments(s, n, offset));
        glEnd();
        edges_.Sweep();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3f(0.5f, 0.5f, 0.5f);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) DrawCutFaces(s, n, e->a);
    glEnd();
    glEnable(GL_DEPTH_TEST);
}

void qoElevationCanvas::PaintFrame(wxDC& dc, int cw, int ch)
{
    glViewport(0, 0, cw, ch);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    Render();
    if (SectionsOnly() || !g_document || !g_document->currentElevation) {
        glFlush();
        return;
    }
    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    // Unrounded window places: a rounded step would let the lines drift from their heights.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
    gluProject(0, 0, 0, modelview, projection, viewport, &x0, &y0, &z);
    gluProject(0, 0, static_cast<float>(g_document->grid.z), modelview, projection, viewport, &x1, &y1, &z);
    const double pixels = std::fabs(y1 - y0);
    const double step = g_document->grid.z;

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ViewPixelFramePush(w, h);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(3, 0xAAAA);
    glDisable(GL_TEXTURE_2D);  // lines untextured; labels bind their own texture
    if (g_displayFlags.grid && step > 0.0) DrawHeightGrid(dc, y0, x0, pixels, step, w, h);
    if (g_displayFlags.heliodon) DrawHeliodon(dc, cw, ch);
    DrawFloorMarkers(dc, y0, pixels, step, w);
    glDisable(GL_LINE_STIPPLE);
    const int32_t tool = g_document->currentTool;
    if (g_document->toolPhase == 1 && tool != 53 && tool != 54 && tool != 55 && tool != 56)
        DrawSnapMarker(modelview, projection, viewport);
    if (g_document->toolPhase == 1) GlDrawRubberBand(modelview, projection, viewport);
    PointMarkersDraw(VIEW_FACADE, modelview, projection, viewport);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    ViewPixelFramePop();
    glFlush();
}

wxImage qoElevationCanvas::Snapshot()
{
    if (SectionsOnly()) return wxImage();
    return SnapshotFrame();
}

void qoElevationCanvas::RunFlowSimulation()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0 || !g_document || !g_document->currentElevation) return;
    s_flowRunning = true;
    FlowExperimentRunShown(size.x, size.y, FlowFolder().utf8_str(), PaintPending);
    s_flowRunning = false;
    // A press in its last repaint, after its last read of the key, was meant for it.
    if (g_ports.escapeWorkEnds) g_ports.escapeWorkEnds();
}

void qoElevationCanvas::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!GetParent() || !GetParent()->IsShown() || !GlViewMakeCurrent(*this)) return;
    const wxSize size = PixelSize();
    InitGL();
    glViewport(0, 0, size.x, size.y);
}

void qoElevationCanvas::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!g_document || g_document->currentTool == 0) return;
    if (!GlViewMakeCurrent(*this)) return;
    const wxSize size = PixelSize();
    // The shared context holds whichever view drew last: the conversions need this view's.
    LoadMatrices(size.x, size.y);
    const int32_t savedKind = g_document->activeViewKind;
    g_document->activeViewKind = VIEW_KIND_FACADE;
    g_facadePointer[0] = event.GetX();
    g_facadePointer[1] = PlanPointerY(size.y, event.GetY());
    const int32_t x = g_facadePointer[0], y = g_facadePointer[1];

    PlanMouseEvent kind = PLAN_MOUSE_OTHER;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) kind = PLAN_MOUSE_LEFT_DOWN;
    else if (event.ButtonDClick()) kind = PLAN_MOUSE_DOUBLE_CLICK;
    else if (type == wxEVT_LEFT_UP) kind = PLAN_MOUSE_LEFT_UP;
    else if (type == wxEVT_MOTION) kind = PLAN_MOUSE_MOTION;
    else if (type == wxEVT_MOUSEWHEEL) kind = PLAN_MOUSE_WHEEL;
    else if (type == wxEVT_ENTER_WINDOW) kind = PLAN_MOUSE_ENTER;
    else if (type == wxEVT_LEAVE_WINDOW) kind = PLAN_MOUSE_LEAVE;
    const PlanMouseStep step =
        PlanMouseStepOf(g_document->currentTool, kind, event.ButtonIsDown(wxMOUSE_BTN_ANY), event.LeftIsDown(),
                        event.GetWheelDelta(), static_cast<uint32_t>(g_document->toolPhase));
    switch (step.action) {
    case PLAN_ACTION_DISPATCH:
        ToolDispatcher(x, y, step.phase);
        if (step.refresh) Refresh(false);
        break;
    case PLAN_ACTION_FOCUS: SetFocus(); break;
    case PLAN_ACTION_WHEEL: {
        const int32_t r = event.GetWheelRotation();
        const int32_t ctrl = wxGetKeyState(WXK_CONTROL), shift = wxGetKeyState(WXK_SHIFT);
        const int32_t tool = g_document->currentTool;
        if (ctrl || shift) {
            Vec4 c1, c2;
            GlUnprojectPoint(&c1, 0, 0, 0);
            GlUnprojectPoint(&c2, size.x, size.y, 0);
            const Vec4 savedDrag = g_document->dragVector;
            g_document->dragVector = FacadeWheelPan(c1, c2, ctrl, shift, r);
            g_document->dragVector.w = savedDrag.w;
            g_document->currentTool = 54;
            ToolDispatcher(x, y, 2);
            g_document->currentTool = tool;
            g_document->dragVector = savedDrag;
        } else {
            g_document->currentTool = PlanWheelZoomTool(r);
            ToolDispatcher(x, y, 0);
            ToolDispatcher(x, y, 1);
            ToolDispatcher(x, y, 2);
            g_document->currentTool = tool;
        }
        break;
    }
    case PLAN_ACTION_NONE: break;
    }
    g_document->activeViewKind = savedKind;
}

void ElevationCanvasRefresh(wxWindow* window)
{
    auto* canvas = dynamic_cast<qoElevationCanvas*>(window);
    if (!g_displayFlags.simulation) s_flowDone = false;
    else if (canvas && !s_flowDone) {
        s_flowDone = true;
        canvas->RunFlowSimulation();
    }
    // The first paint of what the user's build made would find its edges on nobody's time.
    if (canvas && g_workShouldStop && g_workUsersEscape) canvas->PrepareEdges();
    if (window) window->Refresh(true);
}
