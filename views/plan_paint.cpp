/*
 * Paints the plan view by replaying a list of draw steps over one cached vertex array. A paint
 * loads the framing, derives the pixel scale from it, then draws the underlay, the elements and
 * the overlay. The array is rebuilt when an invalidation is pending or when a fingerprint of the
 * document differs from the last one built; rasters and symbols are prepared afresh at each paint,
 * in their places among the steps. The scale must be computed after the framing and before symbols
 * or single elements are built, because both builds take it.
 */
#include "views/plan_paint.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/project_file.h"
#include "model/raster.h"
#include "views/plan_geometry.h"
#include "views/plan_overlays.h"
#include "views/plan_view_state.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/view_canvas.h"

// Counts update passes over the cached arrays, not elements; symbol builds and single-element
// draws leave it alone.
uint64_t g_planGeometryBuilds = 0;

namespace {

// The element arrays, kept by element: an edit builds again only the elements it changed.
PlanGeometryCache s_geometry;
// One buffer shared by the symbol steps: each build replaces the previous content, so it must be
// drawn before the next build.
PlanGeometry s_symbols;
// Starts true so that the first paint builds.
bool s_stale = true;
// What a change of the document's shape changes: a new document, floor or selection
// colour, or a list that grew or shrank rebuilds the arrays even without a request.
std::vector<uintptr_t> s_shape;

// These values are baked into the cached arrays, so a setting added here must also enter ShapeOf,
// or changing it would leave old arrays on screen.
PlanDrawSettings Settings()
{
    return PlanDrawSettings{g_displayFlags.sequence,
                            PlanColour{g_selectionColour[0], g_selectionColour[1], g_selectionColour[2]},
                            PlanColour{g_clearColour[0], g_clearColour[1], g_clearColour[2]}};
}

// Fingerprint compared between paints. It sees addresses, counts and settings, not coordinates:
// moving a wall leaves it equal, so such an edit needs PlanGeometryInvalidate.
std::vector<uintptr_t> ShapeOf(const DocumentState* d)
{
    std::vector<uintptr_t> shape{reinterpret_cast<uintptr_t>(d)};
    if (!d) return shape;
    shape.push_back(reinterpret_cast<uintptr_t>(d->currentFloor));
    shape.push_back(d->solids ? d->solids->count : 0);
    shape.push_back(static_cast<uintptr_t>(g_displayFlags.sequence));
    // Colours are compared in thousandths, truncated: 0.5 becomes 500, and a change from 0.5001 to
    // 0.5002 goes unnoticed.
    for (float c : g_selectionColour) shape.push_back(static_cast<uintptr_t>(c * 1000.0f));
    for (float c : g_clearColour) shape.push_back(static_cast<uintptr_t>(c * 1000.0f));
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        shape.push_back(reinterpret_cast<uintptr_t>(f));
        for (const List* l : {f->slabs, f->curves, f->beams, f->walls, f->posts, f->dimensions})
            shape.push_back(l ? l->count : 0);
        // Stops after counting the current floor, so changes to the lists of later floors do not
        // trigger a rebuild.
        if (f == d->currentFloor) break;
    }
    return shape;
}

// Zero-based position in the document's floor list; gives null when the index is past the end,
// which DrawRasters accepts.
const FloorRecord* FloorAt(const DocumentState* d, int32_t index)
{
    int32_t k = 0;
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        if (k++ == index) return f;
    }
    return nullptr;
}

// One texture per raster and paint, uploaded from the source image.
void DrawRasters(const FloorRecord* floor)
{
    if (!floor || !floor->rasters || floor->rasters->count == 0) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (RasterRecord* raster : ListItems<RasterRecord>(floor->rasters)) {
        // A raster without a group is always eligible; a grouped one follows its group's
        // visibility.
        if (raster->group && raster->group->visible != 1) continue;
        if (!raster->pixels || raster->width <= 0 || raster->height <= 0) continue;
        // Falls back to the plain corners when georeferencing is off or this raster cannot be
        // rectified.
        const PathRecord* path =
            g_displayFlags.georeference && RasterCanRectify(raster) ? raster->rectifiedCorners : raster->corners;
        std::vector<Vec4> corners;
        if (path) {
            for (PointNode* p : ListItems<PointNode>(path->points)) corners.push_back(p->position);
        }
        // The quad reads exactly four corners; further points are ignored.
        if (corners.size() < 4) continue;
        GLuint texture = PlanTextureUpload(raster->width, raster->height, 0, raster->pixels);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        glNormal3d(0.0, 0.0, 1.0);
        // Pairs with the corner order: corners 0 and 3 have v = 0, so the first pixel row runs
        // from corner 0 to corner 3.
        const double uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int32_t k = 0; k < 4; ++k) {
            glTexCoord2d(uv[k][0], uv[k][1]);
            glVertex3d(corners[k].x, corners[k].y, 0.0);
        }
        glEnd();
        glDeleteTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisable(GL_DEPTH_TEST);
    // Left on, texturing would also affect the array steps that follow.
    glDisable(GL_TEXTURE_2D);
}

void UseArrays(const PlanGeometry& g)
{
    glVertexPointer(3, GL_FLOAT, sizeof(PlanVertex), &g.vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(PlanVertex), g.vertices[0].rgba);
}

void DrawStep(const PlanStep& s)
{
    // Indexed by the step's primitive, so the order must match the PLAN_ primitive constants.
    static const GLenum kModes[] = {GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_TRIANGLES, GL_POINTS};
    // Each step sets both sides of the depth and stipple switches, since OpenGL keeps whatever the
    // previous step left.
    if (s.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, s.edgesOnly ? GL_LINE : GL_FILL);
    glLineWidth(s.lineWidth);
    if (s.stipple) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(PLAN_STIPPLE_FACTOR, s.stipple);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
    if (s.primitive == PLAN_POINTS) {
        glEnable(GL_POINT_SMOOTH);
        glPointSize(s.pointSize);
    }
    glDrawArrays(kModes[s.primitive], static_cast<GLint>(s.first), static_cast<GLsizei>(s.count));
}

void DrawSymbols(const DocumentState* d, const FloorRecord* floor)
{
    // Built at each paint with the current units per pixel, so zooming needs no invalidation.
    PlanSymbolsBuild(floor, d->currentFloor, Settings(), g_planUnitsPerPixel[0], g_planUnitsPerPixel[1], &s_symbols);
    if (s_symbols.vertices.empty()) return;
    UseArrays(s_symbols);
    for (const PlanStep& step : s_symbols.steps) DrawStep(step);
    // Later array steps hold offsets into the element arrays, so the pointers must leave the
    // symbol buffer again.
    UseArrays(s_geometry.Arrays());
}

void ResetDrawState()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LINE_STIPPLE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
}

void DrawElements(const DocumentState* d)
{
    std::vector<uintptr_t> shape = ShapeOf(d);
    if (s_stale || shape != s_shape) {
        // Runs even for a null document, so that closing one is recorded too: its shape is the
        // single value 0, and further empty paints do not rebuild.
        PlanGeometryUpdate(d, Settings(), &s_geometry);
        s_shape.swap(shape);
        s_stale = false;
        ++g_planGeometryBuilds;
    }
    if (!d) return;
    // An opening paints over its wall whichever way the wall runs: no face is culled.
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const PlanGeometry& arrays = s_geometry.Arrays();
    if (!arrays.vertices.empty()) UseArrays(arrays);
    for (const PlanStep& step : arrays.steps) {
        // Steps run in list order, which is the stacking order: rasters and symbols fall between
        // ranges of the same vertex array.
        switch (step.kind) {
        case PLAN_STEP_ARRAYS: DrawStep(step); break;
        case PLAN_STEP_RASTERS:
            glDisableClientState(GL_COLOR_ARRAY);
            DrawRasters(FloorAt(d, step.floorIndex));
            glEnableClientState(GL_COLOR_ARRAY);
            break;
        case PLAN_STEP_SYMBOLS: DrawSymbols(d, FloorAt(d, step.floorIndex)); break;
        }
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    ResetDrawState();
}

// Pixels covered by a grid step along x and y, and model units per pixel; a degenerate
// projection keeps the previous factors rather than dividing by zero.
void PixelFactors(const DocumentState* d)
{
    const double gx = static_cast<float>(d ? d->grid.x : 1.0), gy = static_cast<float>(d ? d->grid.y : 1.0);
    double o[3] = {0, 0, 0}, px[3] = {0, 0, 0}, py[3] = {0, 0, 0};
    gluProject(0, 0, 0, g_planModelview, g_planProjection, g_planViewport, &o[0], &o[1], &o[2]);
    gluProject(gx, 0, 0, g_planModelview, g_planProjection, g_planViewport, &px[0], &px[1], &px[2]);
    gluProject(0, gy, 0, g_planModelview, g_planProjection, g_planViewport, &py[0], &py[1], &py[2]);
    for (int32_t k = 0; k < 3; ++k) g_planOriginWindow[k] = o[k];
    // Example: a grid step of 0.5 units whose ends project 25 pixels apart gives 0.5 / 25 = 0.02
    // units per pixel. When the distance is zero, the pixels per step still become 0; only the
    // units per pixel keep their old value.
    g_planPixelsPerStep[0] = std::abs(px[0] - o[0]);
    g_planPixelsPerStep[1] = std::abs(py[1] - o[1]);
    if (g_planPixelsPerStep[0] != 0.0) g_planUnitsPerPixel[0] = (d ? d->grid.x : 1.0) / g_planPixelsPerStep[0];
    if (g_planPixelsPerStep[1] != 0.0) g_planUnitsPerPixel[1] = (d ? d->grid.y : 1.0) / g_planPixelsPerStep[1];
}

}  // namespace

void PlanLoadFraming(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    GlLoadOrthoView(width, height, g_farDistance, g_document ? g_document->transforms[0].view.m : nullptr);
    // Read back from OpenGL so that later projections use exactly what was loaded. A non-positive
    // size returns earlier and keeps the previous record.
    glGetIntegerv(GL_VIEWPORT, g_planViewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, g_planModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, g_planProjection);
}

void PlanRender(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    const DocumentState* d = g_document;
    glDisable(GL_LIGHTING);
    glClearColor(g_clearColour[0], g_clearColour[1], g_clearColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PlanLoadFraming(width, height);
    PixelFactors(d);
    PlanPaintUnderlay(width, height);
    // Reloaded around the element pass so that each stage starts from the recorded framing,
    // whatever the stage before it did to the matrices.
    GlLoadMatrices(g_planProjection, g_planModelview);
    DrawElements(d);
    GlLoadMatrices(g_planProjection, g_planModelview);
    PlanPaintOverlay(width, height);
}

void PlanGeometryInvalidate() { s_stale = true; }

void PlanDrawElement(ElementHeader* element)
{
    // Separate from the cached arrays, so redrawing one element neither disturbs them nor counts
    // as a build; static to reuse its storage between calls.
    static PlanGeometry s_element;
    // Uses the scale of the latest PlanRender, and draws under whatever matrices the caller has
    // loaded.
    PlanElementBuild(g_document, element, Settings(), g_planUnitsPerPixel[0], g_planUnitsPerPixel[1], &s_element);
    if (s_element.vertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    UseArrays(s_element);
    for (const PlanStep& step : s_element.steps) DrawStep(step);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    ResetDrawState();
}

uint32_t PlanTextureUpload(int32_t width, int32_t height, int32_t rgba, const uint8_t* pixels)
{
    const GLuint texture = ViewTextureCreate(GL_REPEAT);
    const GLenum format = rgba ? GL_RGBA : GL_RGB;
    // OpenGL copies the pixels during this call, so the caller may free or change them afterwards.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    return texture;
}
