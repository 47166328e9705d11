/*
 * Draws the 3D view with fixed-function OpenGL and feeds pointer events to the navigation code.
 * PaintFrame sets the GL state afresh, then either shows the stored ray picture or runs Render,
 * and keeps the matrices Render leaves behind so that OnMouse can turn a pointer position back
 * into model coordinates. The helpers at the top each draw one layer and expect Render to have
 * loaded the camera. Painting does not trace rays: resizing, navigation and ModelCanvasRefresh
 * renew the picture through ExportAnimation before the repaint.
 */
#include "views/model_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/dcclient.h>
#include <wx/tooltip.h>

#include "base/list.h"
#include "base/services.h"
#include "geometry/face.h"
#include "geometry/path.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/gl_draw.h"
#include "model/io/project_file.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/model_view.h"
#include "model/palette.h"
#include "model/raster.h"
#include "model/settings.h"
#include "views/heliodon_diagram.h"
#include "views/model_scene.h"
#include "views/overlay_text.h"
#include "views/ray_picture.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"

namespace {

// OnMouse puts this in the document's activeViewKind while it works, then restores the earlier
// value.
constexpr int32_t VIEW_KIND_3D = 4;
const float kGuide[3] = {0.75f, 0.75f, 0.75f};

// The class is clamped to 0..11 before it indexes the ramp, so class 14 takes entry 11. The ramp
// holds palette indices, and the palette's bytes are scaled to 0..1: 51 becomes 0.2.
void SunClassColour(int32_t sunClass, float rgb[3])
{
    if (sunClass < 0) sunClass = 0;
    if (sunClass > 11) sunClass = 11;
    uint8_t r = 0, g = 0, b = 0;
    PaletteGetRgb(static_cast<uint32_t>(g_sunHoursRamp[sunClass]), &r, &g, &b);
    rgb[0] = r / 255.0f;
    rgb[1] = g / 255.0f;
    rgb[2] = b / 255.0f;
}

// Must run between glBegin(GL_TRIANGLES) and glEnd, as in Render, so only normal, colour and
// vertex calls may appear here. A solid whose face or vertex list is missing or empty adds
// nothing. The three vertices of a face share one normal, which gives flat shading.
void DrawFaces(const SolidRecord* solid)
{
    if (!solid->faces || !solid->vertices || !solid->faces->count || !solid->vertices->count) return;
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        glNormal3d(f->normal.x, f->normal.y, f->normal.z);
        // With radiation on, Render has lighting off and the class colour reaches the screen
        // unshaded. Otherwise the solid's own colour acts as the lit material, through the
        // GL_COLOR_MATERIAL that PaintFrame enables.
        if (g_displayFlags.radiation) {
            float rgb[3];
            SunClassColour(f->sunClass, rgb);
            glColor4f(rgb[0], rgb[1], rgb[2], 1.0f);
        } else {
            glColor4f(static_cast<float>(solid->colour[0]), static_cast<float>(solid->colour[1]),
                      static_cast<float>(solid->colour[2]), static_cast<float>(solid->colour[3]));
        }
        glVertex3d(f->a->position.x, f->a->position.y, f->a->position.z);
        glVertex3d(f->b->position.x, f->b->position.y, f->b->position.z);
        glVertex3d(f->c->position.x, f->c->position.y, f->c->position.z);
    }
}

// Each pair of vertices is a separate line, so segments need not connect. Colour, stipple and
// lighting must be set before the call, since GL accepts no enable or disable between glBegin and
// glEnd.
void Segments(const std::vector<ModelSegment>& lines)
{
    glBegin(GL_LINES);
    for (const ModelSegment& s : lines) {
        glVertex3d(s.from.x, s.from.y, s.from.z);
        glVertex3d(s.to.x, s.to.y, s.to.z);
    }
    glEnd();
}

void Stipple(bool on)
{
    if (on) {
        glEnable(GL_LINE_STIPPLE);
        // The pattern alternates single bits and the factor 3 stretches each bit, giving dashes
        // and gaps of three pixels.
        glLineStipple(3, 0xAAAA);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

// Leaves lighting off and culling on; Render sets the lighting it needs right afterwards.
void DrawRasters()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    for (FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        for (RasterRecord* raster : ListItems<RasterRecord>(floor->rasters)) {
            // The rectified outline is used only with georeferencing on and a raster that can be
            // rectified; otherwise the plain corners place the picture.
            const bool rectified = g_displayFlags.georeference && RasterCanRectify(raster);
            const PathRecord* corners = rectified ? raster->rectifiedCorners : raster->corners;
            // This test comes before the texture is created, so a skipped raster leaves nothing to
            // delete.
            if (!ModelRasterUploadable(raster) || !corners || !corners->points || corners->points->count < 4) continue;
            // The texture lives for one raster in one frame, so changed pixels show at the next
            // paint, at the price of an upload each time.
            GLuint texture = ViewTextureCreate(GL_REPEAT);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, raster->width, raster->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         raster->pixels);
            glColor3f(1, 1, 1);
            // Paired with the corners in path order. The first pixel row has t = 0, so it runs
            // from the first corner to the fourth, and the last row from the second to the third.
            static const float kTex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            glBegin(GL_QUADS);
            glNormal3d(0, 0, 1);
            int i = 0;
            for (PointNode* p : ListItems<PointNode>(corners->points)) {
                // A path may hold more than four points; the quad takes the first four.
                if (i == 4) break;
                glTexCoord2f(kTex[i][0], kTex[i][1]);
                glVertex3d(p->position.x, p->position.y, floor->level);
                ++i;
            }
            glEnd();
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &texture);
        }
        // Floors are drawn in list order up to and including the current one, so those after it
        // stay hidden.
        if (floor == g_document->currentFloor) break;
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
}

// Runs before Render moves the origin to the camera target, because the path's points are used as
// plain model coordinates. The path belongs to the caller and is destroyed after drawing; a null
// result draws nothing.
void DrawTrajectory()
{
    glDisable(GL_LIGHTING);
    PathRecord* path = ProjectilePath(g_projectileMass, g_projectileDiameter, g_launchAngle, g_launchSpeed,
                                      g_flightDuration);
    if (path) {
        glColor3fv(kGuide);
        Stipple(true);
        glBegin(GL_LINE_STRIP);
        for (PointNode* p : ListItems<PointNode>(path->points)) glVertex3d(p->position.x, p->position.y, p->position.z);
        glEnd();
        Stipple(false);
        PathDestroy(&path);
    }
    glEnable(GL_LIGHTING);
}

// The lines are centred on the local origin, which Render has moved to the target's x and y, so
// the grid follows the camera target at height 0.
void DrawGrid(double sx, double sy)
{
    glDisable(GL_LIGHTING);
    glColor3fv(kGuide);
    Stipple(true);
    Segments(ModelGridLines(sx, sy));
    Stipple(false);
    glEnable(GL_LIGHTING);
}

void DrawHeliodon(double sx)
{
    glDisable(GL_LIGHTING);
    glColor3fv(kGuide);
    Segments(ModelCompassRing(sx));
    const double r0 = ModelHeliodonRadii(sx).inner;
    Stipple(true);
    for (int m = 0; m < 12; ++m) {
        // A row without a usable sunrise and sunset gives an empty path, and the strip then draws
        // nothing.
        const std::vector<Vec4> path = ModelSunPath(g_document->sunTable[m], r0);
        glBegin(GL_LINE_STRIP);
        for (const Vec4& p : path) glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    Stipple(false);
    SpaData sun = HeliodonCurrentSunInput();
    // SolarPosition returns 0 on success; on an error the sun mark is left out while the ring and
    // paths remain.
    if (SolarPosition(&sun) == 0) Segments(ModelSunMark(ModelSunPoint(sun.zenith, sun.azimuth, r0), 0.2 * sx));
    glEnable(GL_LIGHTING);
}

void DrawWindRose(double sx)
{
    glDisable(GL_LIGHTING);
    glColor3fv(kGuide);
    Segments(ModelCompassRing(sx));
    Stipple(true);
    Segments(ModelWindRoseSpokes(g_windRose, sx));
    Stipple(false);
    glEnable(GL_LIGHTING);
}

}  // namespace

qoModelCanvas::qoModelCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : qoViewCanvas(parent, id, pos, size, style, name)
{
    ResetView();
}

// Leaves the modelview at camera times the shift to the target. PaintFrame reads the matrices
// straight after this call, and OnMouse relies on that shift being in them.
void qoModelCanvas::Render()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const CameraRecord* camera = ModelSceneCamera();
    ModelProjection p;
    // The order of the tests matters: the document and camera pointers are checked before the
    // camera is dereferenced. On failure the view stays white.
    if (!g_document || !camera ||
        !ModelProjectionOf(*camera, g_modelZoom, g_displayFlags.orthographic, g_farDistance, viewport[2], viewport[3],
                           &p))
        return;
    double view[16];
    ModelViewMatrix(*camera, g_modelZoom, g_modelPolarOffset, g_modelAzimuthOffset, view);
    const double sx = g_document->grid.x, sy = g_document->grid.y;
    // The depth range hugs the scene, so that the depth buffer is not spread so thin that
    // faces break up; the document's far limit still says how far the view reaches.
    Vec4 low, high;
    ModelDepthRange depth;
    // If the scene has no box or no usable depth range, the near and far planes from
    // ModelProjectionOf stay in force.
    if (ModelSceneBox(*camera, sx, sy, &low, &high) &&
        ModelDepthRangeOf(view, low, high, p.orthographic, &depth)) {
        ModelDepthRangeLimit(&depth, g_farDistance, p.orthographic);
        p.nearPlane = depth.nearPlane;
        p.farPlane = depth.farPlane;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (p.orthographic) glOrtho(p.left, p.right, p.bottom, p.top, p.nearPlane, p.farPlane);
    else gluPerspective(p.fovDegrees, p.aspect, p.nearPlane, p.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Set while the modelview is the identity, so that the light moves with the viewer.
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f}, position[] = {-1, 1, 1, 1},
                  lightAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f}, diffuse[] = {0.6f, 0.6f, 0.6f, 1.0f},
                  specular[] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);
    glLoadMatrixd(view);

    // Rasters are drawn without polygon offset, so a solid face at the same level, which is pushed
    // back below, does not fight with them for depth.
    DrawRasters();
    // Unlit faces keep exactly the colours of the legend, since both come from SunClassColour.
    if (g_displayFlags.radiation) glDisable(GL_LIGHTING);
    else glEnable(GL_LIGHTING);
    // Both sides of every face: an open surface or a cut solid shows its back, lit like
    // its front by the two-sided lighting. The faces sit a little behind their depth so
    // that the overlays drawn on them (the grid on a ground slab) stay whole, while the
    // depth test hides what lies behind them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) DrawFaces(s);
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    if (g_displayFlags.trajectory) DrawTrajectory();
    // Only x and y move, so the ground overlays stay at z = 0 whatever the height of the target.
    glTranslated(camera->target.x, 0, 0);
    glTranslated(0, camera->target.y, 0);
    if (g_displayFlags.grid) DrawGrid(sx, sy);
    if (g_displayFlags.heliodon) DrawHeliodon(sx);
    if (g_displayFlags.rose) DrawWindRose(sx);
}

void qoModelCanvas::DrawRayPicture(int w, int h)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nothing traced yet: the view stays white.
    if (!g_rayPicture.Valid()) return;
    const int pw = g_rayPicture.width, ph = g_rayPicture.height;
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    GLuint texture = ViewTextureCreate(GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, pw, ph, 0, GL_RGB, GL_UNSIGNED_BYTE, g_rayPicture.rgb.data());
    ViewPixelFramePush(w, h);
    glColor3f(1, 1, 1);
    // At its own size from the top left corner, its first row at the top.
    glBegin(GL_QUADS);
    // Here y counts up, so t = 0, the first row, goes to y = h. With h 600 and a picture 400 high,
    // the quad spans 200 to 600; a picture taller than the view loses its lower rows.
    glTexCoord2f(0, 1);
    glVertex2i(0, h - ph);
    glTexCoord2f(1, 1);
    glVertex2i(pw, h - ph);
    glTexCoord2f(1, 0);
    glVertex2i(pw, h);
    glTexCoord2f(0, 0);
    glVertex2i(0, h);
    glEnd();
    ViewPixelFramePop();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

// Replaces both matrices with a pixel frame whose y counts down, so it must come after PaintFrame
// has saved those of the scene. Depth testing is off to keep the rows in front of the model.
void qoModelCanvas::DrawLegend(wxDC& dc, int w, int h)
{
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const ModelLegendRow& row : ModelLegendRows(w, h, g_language == 1)) {
        float rgb[3];
        SunClassColour(row.sunClass, rgb);
        glColor3fv(rgb);
        // Repeated for each row, so the colour patch does not depend on the texture state after
        // the previous label.
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glVertex2i(row.x0, row.y0);
        glVertex2i(row.x1, row.y0);
        glVertex2i(row.x1, row.y1);
        glVertex2i(row.x0, row.y1);
        glEnd();
        glColor3f(0, 0, 0);
        OverlayTextDraw(dc, wxString::FromUTF8(row.label), row.labelX, row.labelY, 8, true);
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// The context is shared with other views, so each frame sets the state it relies on instead of
// trusting what was left.
void qoModelCanvas::PaintFrame(wxDC& dc, int w, int h)
{
    glViewport(0, 0, w, h);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // Chosen before GL_COLOR_MATERIAL is enabled, because enabling it at once copies the current
    // colour into the selected material properties.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LINE_STIPPLE);
    if (g_displayFlags.render) {
        DrawRayPicture(w, h);
    } else {
        Render();
        // Saved before DrawLegend overwrites the matrices. While the ray picture is shown these
        // keep the values of the last scene pass.
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        if (g_displayFlags.radiation) DrawLegend(dc, w, h);
    }
    glFlush();
}

wxImage qoModelCanvas::Snapshot()
{
    if (g_displayFlags.render) return RayPictureImage(g_rayPicture);
    return SnapshotFrame();
}

void qoModelCanvas::ExportAnimation()
{
    const wxSize size = PixelSize();
    RayPictureRefresh(size.x, size.y);
}

void qoModelCanvas::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // GL calls need a current context, so the viewport is touched only after that succeeds, and a
    // hidden parent is ruled out first.
    if (!GetParent() || !GetParent()->IsShown() || !GlViewMakeCurrent(*this)) return;
    const wxSize size = PixelSize();
    glViewport(0, 0, size.x, size.y);
    // The picture is shown at its own size, without scaling, so a new canvas size calls for a new
    // trace.
    if (g_displayFlags.render) ExportAnimation();
}

void qoModelCanvas::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!g_document || g_document->currentTool == 0) return;
    // Restored at the end; a return added in between would leave the document with the wrong
    // active view.
    const int32_t savedKind = g_document->activeViewKind;
    g_document->activeViewKind = VIEW_KIND_3D;
    const wxSize size = PixelSize();
    const int32_t vw = size.x, vh = size.y;
    const bool arabic = g_language == 1;
    const CameraRecord* camera = ModelSceneCamera();
    // The viewport is all zero until a scene pass has been saved, which skips the read-out before
    // the first paint.
    if (camera && m_viewport[2] > 0 && m_viewport[3] > 0 && GlViewMakeCurrent(*this)) {
        // Through this view's last scene pass: the shared context may hold another view's.
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        GlLoadMatrices(m_projection, m_modelview);
        Vec4 p = Vec4Make(0, 0, 0);
        // Window y counts down and GL y up, hence vh minus y. In the Arabic interface x is
        // mirrored: 100 in a view 800 wide becomes 700.
        GlUnprojectPoint(&p, arabic ? vw - event.GetX() : event.GetX(), vh - event.GetY(), 1);
        // The saved modelview includes the shift to the target, so the unprojected point is
        // relative to it; adding the target's x and y gives model coordinates.
        p.x += camera->target.x;
        p.y += camera->target.y;
        ShowPointerReadout(&p);
    }
    const int32_t wheel = event.GetWheelDelta() != 0 ? event.GetWheelRotation() : 0;
    const bool entering = event.GetEventType() == wxEVT_ENTER_WINDOW;
    if (!event.LeftIsDown() && wheel == 0 && entering && g_document->toolPhase == 3) {
        SetFocus();
    } else if (ModelNavigate(&m_navigation, event.GetX(), event.GetY(), event.LeftIsDown(),
                             event.LeftIsDown() ? 0 : wheel, vw, vh, g_displayFlags.walk, arabic)) {
        // Traced before the repaint, since painting only shows the stored picture.
        if (g_displayFlags.render) ExportAnimation();
        Refresh(false);
    }
    wxToolTip::Enable(false);
    g_document->activeViewKind = savedKind;
}

void ModelCanvasRefresh(wxWindow* window, int reset)
{
    // Null for a null window or one of another class; the reset and the trace are then skipped,
    // and a non-null window is still repainted. The reset comes before the trace so that the
    // picture shows the initial view.
    auto* canvas = dynamic_cast<qoModelCanvas*>(window);
    if (canvas && reset) canvas->ResetView();
    if (canvas && g_displayFlags.render) canvas->ExportAnimation();
    if (window) window->Refresh(true);
}
