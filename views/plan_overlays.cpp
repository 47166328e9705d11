/*
 * Draws what lies over the plan in window pixels: labels, grid, north arrow or sun diagram,
 * markers, charts and pointer feedback. PlanPaintOverlay has ReadView save the plan's matrices in
 * a Paint, then opens the pixel overlay and calls the drawing functions one after another. They
 * reach that Paint through s_paint, turn model points into pixels with Project, and place texts
 * with Measure and Label. GL colour, polygon mode and stipple carry over from one function to the
 * next, so the order of calls matters. PlanPaintUnderlay is separate and just stores the model
 * point at the middle of the view.
 */
#include "views/plan_overlays.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "base/gl_api.h"
#include "base/services.h"
#include "geometry/path_smoothing.h"
#include "geometry/point_node.h"
#include "geometry/solar.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/gl_draw.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/messages.h"
#include "model/palette.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "views/distribution_key.h"
#include "views/heliodon_diagram.h"
#include "views/plan_drawing.h"
#include "views/plan_labels.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_text.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/point_markers.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

constexpr float GREY = 0.75f;
const float SELECTION[3] = {0.0f, 0.8f, 0.8f};
// Frames of a camera animation: the sampling of the camera path.
constexpr uint32_t ANIMATION_FRAMES = 250;

// Everything one overlay paint shares.
struct Paint {
    // The window size in pixels, which the functions use to place things against the right and top
    // edges.
    int32_t w = 0, h = 0;
    // Copies of the plan's matrices, taken before the pixel overlay begins. Project keeps working
    // with them whatever GL has loaded, and Distribution loads them back to redraw members in
    // model space.
    double mv[16], pj[16];
    int32_t vp[4];
    double ox = 0, oy = 0;  // window position of the model origin
    // Both stay 0 when the origin or a grid step cannot be projected, which leaves out the grid
    // and the scale bar.
    double gx = 0, gy = 0;  // pixels per grid step
    // Measured along x. While it is 0, PlanTextPointSize takes a text's model height directly as
    // its point size.
    double unitsPerPixel = 0;
    wxMemoryDC* dc = nullptr;  // measures the texts
};

// Points at the Paint on the stack of PlanPaintOverlay, so it is valid just while that call runs.
// The helpers below use it without a null check and must not be called outside it.
Paint* s_paint = nullptr;

// Window position of a model point with the plan's matrices; false when it cannot project.
bool Project(const Vec4& p, double* x, double* y)
{
    double z = 0;
    return gluProject(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), s_paint->mv,
                      s_paint->pj, s_paint->vp, x, y, &z) == GL_TRUE;
}

// The extent of a text in the font it is drawn in: the font is set first.
wxSize Measure(const wxString& text, int32_t points)
{
    s_paint->dc->SetFont(GLTextFont(points));
    return s_paint->dc->GetTextExtent(text);
}

// The default size of 8 has to agree with the size given to Measure for the same text, otherwise
// centring and right alignment are off.
void Label(const wxString& text, int32_t x, int32_t y, int32_t angle = 0, int32_t points = 8)
{
    DrawGLText(s_paint->dc, text, x, y, angle, points);
}

wxString Decimals(double v) { return wxString::FromUTF8(PlanFormatDecimals(v, g_decimals)); }

void Colour(const float c[3]) { glColor3f(c[0], c[1], c[2]); }

void Grey() { glColor3f(GREY, GREY, GREY); }

// A fill in palette colour c; colour 0 outlines instead.
void FillPass(int32_t c)
{
    // The mode stays set after the call, so it also decides how the shapes that follow are drawn
    // until someone sets it again.
    glPolygonMode(GL_FRONT_AND_BACK, c != 0 ? GL_FILL : GL_LINE);
    GlPaletteColour(c);
}

void Segment(double x1, double y1, double x2, double y2)
{
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
}

// The corners must be given in order around the shape. Whether it is filled or outlined depends on
// the polygon mode in force.
void Quad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    glBegin(GL_QUADS);
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
    glVertex2d(x3, y3);
    glVertex2d(x4, y4);
    glEnd();
}

// An element without a group counts as visible; one with a group needs the flag to be exactly 1.
bool GroupVisible(const ElementHeader* e) { return !e->group || e->group->visible == 1; }

// Other floors grey, then the selection, then black.
void FloorColour(const ElementHeader* e, const FloorRecord* floor)
{
    if (floor != g_document->currentFloor) {
        Grey();
    } else if (e->selected) {
        Colour(SELECTION);
    } else {
        glColor3f(0, 0, 0);
    }
}

// Calls f on the items in list order; a null list does nothing. The cast is unchecked, so T must
// be the type the list really holds. The next link is read after f returns, so f must not remove
// or free the current node.
template <typename T, typename F>
void ForEach(const List* list, F f)
{
    if (!list) return;
    for (ListNode* n = list->head; n; n = n->next) f(static_cast<T*>(n->item));
}

// ---- Element labels of the current floor.

void CentredLabel(const ElementHeader* e, const wxString& text)
{
    Vec4 c = Vec4Make(0, 0, 0);
    ElementCentre(&c, e);
    double x = 0, y = 0;
    if (!Project(c, &x, &y)) return;
    // Measured at 8 points, the default size of Label below, so that half the extent really is the
    // middle of the drawn text.
    wxSize s = Measure(text, 8);
    Label(text, Trunc(x - s.x / 2), Trunc(y - s.y / 2));
}

void BeamLabels(const FloorRecord* floor)
{
    ForEach<BeamRecord>(floor->beams, [&](BeamRecord* b) {
        const char* text = PlanFirstAttribute(b);
        if (!GroupVisible(b) || !text) return;
        FloorColour(b, b->floor);
        CentredLabel(b, TextFromUtf8(text));
    });
}

void AnchorMarks(const FloorRecord* floor)
{
    ForEach<RasterRecord>(floor->rasters, [&](RasterRecord* raster) {
        Matrix4 m, inverse;
        // The anchors are stored as image points. With georeferencing on, the rectified matrix is
        // used, otherwise the plain image matrix, so that the marks are placed by the matrix for
        // that mode.
        if (g_displayFlags.georeference) {
            RasterRectifiedMatrix(&m, raster);
        } else {
            RasterImageMatrix(&m, raster);
        }
        // Inverted once per raster: the inverse takes an image point to the model point that
        // Project expects.
        Mat4Invert(&inverse, &m);
        int32_t rectifies = RasterCanRectify(raster);
        ForEach<AnchorRecord>(raster->anchors, [&](AnchorRecord* a) {
            if (!GroupVisible(a)) return;
            Vec4 p = a->imagePoint;
            Vec4Transform(&p, &inverse);
            double x = 0, y = 0;
            if (!Project(p, &x, &y)) return;
            // The order of the tests sets the priority: another floor's grey wins over selection,
            // and selection wins over the state of the raster. Green means that the raster can be
            // rectified, red that it cannot.
            if (raster->floor != g_document->currentFloor) {
                Grey();
            } else if (a->selected) {
                Colour(SELECTION);
            } else if (rectifies) {
                glColor3f(0, 1, 0);
            } else {
                glColor3f(1, 0, 0);
            }
            glBegin(GL_LINES);
            // GL leaves out the last pixel of a line, so running from -5 to +6 gives arms of equal
            // length on both sides of the centre.
            Segment(x - 5, y, x + 6, y);
            Segment(x, y - 5, x, y + 6);
            glEnd();
            GlDrawCircle(Trunc(x), Trunc(y), 3, 4, GLC_LINE);
        });
    });
}

void DimensionLabels(const FloorRecord* floor)
{
    ForEach<DimensionRecord>(floor->dimensions, [&](DimensionRecord* d) {
        if (!GroupVisible(d)) return;
        FloorColour(d, d->floor);
        // The text and angle come from the measured points start and end, while the label is
        // placed on the drawn dimension line, lineStart to lineEnd.
        PlanDimensionLabel label = PlanDimensionLabelOf(d->start, d->end, PlanFirstAttribute(d), g_decimals);
        wxString text = TextFromUtf8(label.text.c_str());
        wxSize s = Measure(text, 8);
        Vec4 mid;
        Vec4Lerp(&mid, &d->lineStart, &d->lineEnd, 0.5);
        double mx = 0, my = 0;
        if (Project(mid, &mx, &my)) {
            int32_t dx = 0, dy = 0;
            // The shift moves the start of the text back by half its width along the line, so that
            // the rotated text is centred on the projected middle. It takes the line's model
            // direction as its direction in the window.
            PlanLabelCentring(d->lineStart, d->lineEnd, s.x, &dx, &dy);
            Label(text, Trunc(mx) + dx, Trunc(my) + dy, Trunc(label.angle));
        }
        // The end circles are projected one by one, so an end that projects is still marked when
        // the middle or the other end does not.
        for (const Vec4* end : {&d->lineStart, &d->lineEnd}) {
            double x = 0, y = 0;
            if (Project(*end, &x, &y)) GlDrawCircle(Trunc(x), Trunc(y), 2, 8, GLC_LINE);
        }
    });
}

void TextLabels(const FloorRecord* floor)
{
    ForEach<TextRecord>(floor->texts, [&](TextRecord* t) {
        if (!GroupVisible(t)) return;
        if (t->floor != g_document->currentFloor) {
            Grey();
        } else if (t->selected) {
            Colour(SELECTION);
        } else {
            GlPaletteColour(t->colour);
        }
        wxString text = TextFromUtf8(t->text).Strip(wxString::both);
        int32_t pt = PlanTextPointSize(t->height, s_paint->unitsPerPixel);
        // Measured in the font it is drawn in; a text too small to draw is measured at a
        // reference size, which gives the same proportions.
        wxSize s = Measure(text, pt > 0 ? pt : 10);
        // Painting writes to the model here: the width to height ratio of the text is kept in the
        // record. It is done before the size test, so texts too small to draw get it as well. A
        // text measured with no height keeps its former ratio.
        if (s.y > 0) t->aspect = static_cast<double>(s.x) / s.y;
        if (pt <= 0) return;
        double x = 0, y = 0;
        if (!Project(t->position, &x, &y)) return;
        double a = DegToRad(t->angle);
        // Half the width back along the text's own direction. A text 60 pixels wide at 90 degrees
        // gets (0, -30): it starts 30 pixels below its position and runs up through it.
        double dx = std::cos(a) * -s.x / 2.0, dy = std::sin(a) * -s.x / 2.0;
        Label(text, Trunc(x) + Trunc(dx), Trunc(y) + Trunc(dy), Trunc(t->angle), pt);
    });
}

// Slab labels in the system font, black, centred on the slab.
void SlabLabels(const FloorRecord* floor)
{
    glColor3f(0, 0, 0);
    ForEach<SlabRecord>(floor->slabs, [&](SlabRecord* slab) {
        const char* text = PlanFirstAttribute(slab);
        if (!GroupVisible(slab) || !text || !*text) return;
        Vec4 c = Vec4Make(0, 0, 0);
        ElementCentre(&c, slab);
        double x = 0, y = 0;
        if (!Project(c, &x, &y)) return;
        // The label is a textured quad; in line mode, which earlier drawing may have left behind,
        // just its edges would appear.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        wxGLString label(TextFromUtf8(text));
        label.Consolidate(s_paint->dc);
        if (label.Bind()) {
            label.quad.SetVerticalFlip(true);
            label.Render(Trunc(x - label.quad.width / 2), Trunc(y - label.quad.height / 2));
        }
        // No label texture may stay bound, or the plain shapes drawn afterwards could pick it up.
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

void ElementLabels()
{
    // Without a current floor there is nothing to label. The later calls draw over the earlier
    // ones, so slab labels end up on top.
    const FloorRecord* floor = g_document->currentFloor;
    if (!floor) return;
    BeamLabels(floor);
    AnchorMarks(floor);
    DimensionLabels(floor);
    TextLabels(floor);
    SlabLabels(floor);
}

// ---- Site overlays.

// Grid lines of one axis through the window position o of the model origin, g pixels
// apart, labelled with their model coordinate (step units per line) relative to the
// placement origin's coordinate `relative`.
void GridAxis(bool vertical, double o, double g, double step, double relative)
{
    // g must be positive, since it is divided by below. PlanGrid ensures this by calling with
    // steps of at least 20 pixels, which also limits how many lines fit in the view.
    const Paint& p = *s_paint;
    double extent = vertical ? p.w : p.h;
    // Only the lines that fall inside the view, however far the origin was panned.
    long first = static_cast<long>(std::ceil(-o / g)), last = static_cast<long>(std::floor((extent - o) / g));
    // The line through the origin is put in first, whether or not it lies inside the view; the
    // loop skips k = 0 so that it is not drawn twice.
    std::vector<long> lines = {0};
    // With o = 100, g = 50 and an extent of 800, k runs from -2 to 14. Those two lines fall
    // exactly on the edges, at 0 and 800, and the strict comparison drops them.
    for (long k = first; k <= last; ++k) {
        double v = o + k * g;
        if (k != 0 && v > 0 && v < extent) lines.push_back(k);
    }
    for (long k : lines) {
        double v = o + k * g;
        glBegin(GL_LINES);
        if (vertical) {
            Segment(v, 0, v, p.h);
        } else {
            Segment(0, v, p.w, v);
        }
        glEnd();
        wxString text = Decimals(k * step - relative);
        wxSize s = Measure(text, 8);
        if (vertical) {
            Label(text, Trunc(v), 5, 90);
            // Turned by 90 degrees the text runs upwards, so its width is what has to be taken off
            // the window height.
            Label(text, Trunc(v), p.h - s.x - 15, 90);
        } else {
            Label(text, 5, Trunc(v));
            Label(text, p.w - s.x - 5, Trunc(v));
        }
    }
}

void PlanGrid()
{
    const Paint& p = *s_paint;
    const Vec4& origin = g_document->currentUser->origin;
    // Each axis is tested by itself, so with unequal steps one set of lines can be shown without
    // the other.
    if (p.gx >= 20) GridAxis(true, p.ox, p.gx, g_document->grid.x, origin.x);
    if (p.gy >= 20) GridAxis(false, p.oy, p.gy, g_document->grid.y, origin.y);
}

// Five blocks, each one grid step wide, starting at x = 30 and labelled at their right ends with
// the distance from zero.
void ScaleBar()
{
    const double gx = s_paint->gx;
    wxString zero = Decimals(0);
    Label(zero, 30 - Measure(zero, 8).x / 2, 40);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (int32_t i = 0; i < 5; ++i) {
        // Alternate blocks sit 5 pixels higher, which makes a chequered bar. With 40 pixels per
        // step, block 1 covers x 70..110 and y 35..40, and its label of two grid steps is centred
        // on x = 110.
        double y0 = 30 + 5 * (i % 2);
        Quad(30 + i * gx, y0, 30 + (i + 1) * gx, y0, 30 + (i + 1) * gx, y0 + 5, 30 + i * gx, y0 + 5);
        wxString text = Decimals((i + 1) * g_document->grid.x);
        Label(text, Trunc((i + 1) * gx - Measure(text, 8).x / 2) + 30, 40);
    }
}

// Four triangles from the centre (X, Y), each given by its two other corners.
void StarTriangles(double X, double Y, const double (*corners)[4], GLenum mode)
{
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < 4; ++i) {
        glVertex2d(X, Y);
        glVertex2d(X + corners[i][0], Y + corners[i][1]);
        glVertex2d(X + corners[i][2], Y + corners[i][3]);
    }
    glEnd();
}

void NorthArrow()
{
    // Language 1, which the distribution key treats as Arabic, moves the arrow from the left side
    // of the window to the right.
    const double X = g_language == 1 ? s_paint->w - 80 : 80, Y = s_paint->h - 80;
    // One half of each arm filled, the other outlined.
    const double filled[4][4] = {{7, 7, 0, 50}, {-7, 7, -50, 0}, {-7, -7, 0, -50}, {7, -7, 50, 0}};
    // Each outlined triangle shares its long edge with a filled one. In the upper arm that edge
    // runs from the centre to the tip (0, 50), with the filled half to its right and the outlined
    // half to its left.
    const double outlined[4][4] = {{0, 50, -7, 7}, {-50, 0, -7, -7}, {0, -50, 7, -7}, {50, 0, 7, 7}};
    StarTriangles(X, Y, filled, GL_FILL);
    StarTriangles(X, Y, outlined, GL_LINE);
    wxString north = MessageText(511);
    // The tip lies 50 pixels above the centre, so the text starts 5 pixels beyond it.
    Label(north, Trunc(X) - Measure(north, 8).x / 2, Trunc(Y) + 55);
}

void Heliodon()
{
    const HeliodonFrame f = HeliodonFrameOf(s_paint->w, s_paint->h);
    const double R = f.radius;
    GlDrawCircle(f.cx, f.cy, Trunc(R), 64, GLC_LINE);
    GlDrawCircle(f.cx, f.cy, Trunc(R + 5), 64, GLC_LINE);
    // A tick every 5 degrees; those at multiples of 15 are twice as long and get a label, which
    // makes 24 labels.
    for (int32_t b = 0; b < 360; b += 5) {
        bool major = b % 15 == 0;
        HeliodonPoint p1 = HeliodonBearingPoint(f, R, b), p2 = HeliodonBearingPoint(f, major ? R + 10 : R + 5, b);
        glBegin(GL_LINES);
        glVertex2i(p1.x, p1.y);
        glVertex2i(p2.x, p2.y);
        glEnd();
        if (!major) continue;
        // Message 0 means that the bearing has no name of its own, so it is labelled with its
        // degrees.
        int32_t message = HeliodonBearingMessage(b);
        wxString text = message ? MessageText(message) : wxString::Format(wxString::FromUTF8("%d°"), b);
        wxSize s = Measure(text, 8);
        HeliodonPoint at = HeliodonBearingPoint(f, R + 15, b);
        Label(text, at.x - HeliodonLabelShift(b, s.x), at.y - s.y);
    }
    glBegin(GL_LINES);
    // The altitude scale runs straight down from the centre to the circle, and the nine ticks
    // below are set along it.
    glVertex2i(f.cx, f.cy);
    glVertex2i(f.cx, f.cy - Trunc(R));
    glEnd();
    for (int32_t j = 0; j <= 8; ++j) {
        int32_t y = HeliodonAltitudeTickY(f, j);
        wxString text = wxString::Format(wxString::FromUTF8("%d°"), HeliodonAltitudeTickLabel(j));
        Label(text, f.cx + 10, y - Measure(text, 8).y);
        glBegin(GL_LINES);
        glVertex2i(f.cx - 5, y);
        glVertex2i(f.cx + 5, y);
        glEnd();
    }
    for (int32_t k = 0; k < 12; ++k) {
        // Polar days and nights have no path, and no label.
        std::vector<HeliodonPoint> path = HeliodonSunPath(f, g_document->sunTable[k]);
        if (path.empty()) continue;
        int32_t message = HeliodonMonthMessage(k);
        // A month without a message is labelled by date: k counts from 0, so k = 2 gives "21/3".
        wxString text = message ? MessageText(message) : wxString::Format("21/%d", k + 1);
        wxSize s = Measure(text, 8);
        for (size_t i = 0; i < path.size(); ++i) {
            if (i > 0) {
                glBegin(GL_LINES);
                glVertex2i(path[i - 1].x, path[i - 1].y);
                glVertex2i(path[i].x, path[i].y);
                glEnd();
            }
            GlDrawCircle(path[i].x, path[i].y, 2, 8, GLC_LINE);
        }
        // The first six months are labelled at the start of their path and the others at its end.
        // Paths that nearly coincide, such as those of May and July, so get their labels on
        // opposite sides.
        if (k < 6) {
            Label(text, path.front().x - s.x - 10, path.front().y - s.y / 2);
        } else {
            Label(text, path.back().x + 10, path.back().y - s.y / 2);
        }
    }
    SpaData sun = HeliodonCurrentSunInput();
    // The solar calculation returns 0 on success; on any other result the ray and the sun's circle
    // are left out.
    if (SolarPosition(&sun) == 0) {
        HeliodonPoint p = HeliodonSunPoint(f, sun);
        glBegin(GL_LINES);
        glVertex2i(f.cx, f.cy);
        glVertex2i(p.x, p.y);
        glEnd();
        GlDrawCircle(p.x, p.y, 5, 8, GLC_LINE);
    }
}

void OriginMarker()
{
    double x = 0, y = 0;
    if (!Project(Vec4Make(0, 0, 0), &x, &y)) return;
    glBegin(GL_LINES);
    // The arms reach 15 pixels in the positive direction and 5 in the negative, which shows which
    // way the axes run.
    Segment(x - 5, y, x + 15, y);
    Segment(x, y - 5, x, y + 15);
    glEnd();
}

void PlacementMarker()
{
    const Vec4 p0 = g_document->currentUser->origin;
    const double a = g_placementAngle, length = g_placementLength;
    double u = 0, v = 0, u1 = 0, v1 = 0;
    if (!Project(p0, &u, &v)) return;
    const double c = std::cos(a), s = std::sin(a);
    // Points are taken in pairs as the ends of two lines, so their order matters. They are offsets
    // in pixels, turned by the placement angle: at 90 degrees (15, 0) becomes (0, 15).
    const double arms[4][2] = {{-5, 0}, {15, 0}, {0, -5}, {0, 15}};
    glBegin(GL_LINES);
    for (const auto& arm : arms) glVertex2d(u + arm[0] * c - arm[1] * s, v + arm[0] * s + arm[1] * c);
    glEnd();
    // The dashed line shows the placement length in model units, unlike the cross, which keeps its
    // pixel size. The dash pattern is the one set in PlanPaintOverlay.
    if (Project(Vec4Make(p0.x + length * c, p0.y + length * s, p0.z), &u1, &v1)) {
        glEnable(GL_LINE_STIPPLE);
        glBegin(GL_LINES);
        Segment(u, v, u1, v1);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
    // At least one segment, so the division below is never by zero and the far end always gets its
    // mark.
    const uint32_t n = g_placementSegments > 0 ? static_cast<uint32_t>(g_placementSegments) : 1;
    for (uint32_t j = 1; j <= n; ++j) {
        // A length of 10 in 4 segments puts marks at 2.5, 5, 7.5 and 10; the start has the cross
        // instead.
        double d = length * j / n, x = 0, y = 0;
        if (Project(Vec4Make(p0.x + d * c, p0.y + d * s, p0.z), &x, &y))
            GlDrawCircle(Trunc(x), Trunc(y), 3, 8, GLC_LINE);
    }
}

// ---- Element markers.

void SelectionOrBlack(const ElementHeader* e)
{
    // Unlike FloorColour this takes no account of the floor: elevations, cameras and lamps come
    // from lists of the whole document.
    if (e->selected) {
        Colour(SELECTION);
    } else {
        glColor3f(0, 0, 0);
    }
}

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    glBegin(GL_POLYGON);
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
    glVertex2d(x3, y3);
    glEnd();
}

void Elevations()
{
    ForEach<ElevationRecord>(g_document->elevations, [&](ElevationRecord* e) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        if (!Project(e->a, &ax, &ay) || !Project(e->b, &bx, &by)) return;
        double len = std::hypot(bx - ax, by - ay);
        // The unit direction of the line in the window. When both ends fall on the same point it
        // stays zero and the triangles collapse, but nothing is divided by zero.
        double ux = len > 0 ? (bx - ax) / len : 0, uy = len > 0 ? (by - ay) / len : 0;
        Vec4 n;
        // The normal is a model direction, used below directly as a direction in pixels.
        ElevationNormal(&n, e);
        SelectionOrBlack(e);
        glBegin(GL_LINES);
        Segment(ax, ay, bx, by);
        glEnd();
        // Filled first, then outlined in the same colour. Each arrow has a base of 24 pixels along
        // the line, centred on its end, and points along the normal.
        for (GLenum mode : {GL_FILL, GL_LINE}) {
            glPolygonMode(GL_FRONT_AND_BACK, mode);
            Triangle(ax - 12 * ux, ay - 12 * uy, ax + 12 * ux, ay + 12 * uy, ax + 12 * n.x, ay + 12 * n.y);
            Triangle(bx + 12 * ux, by + 12 * uy, bx - 12 * ux, by - 12 * uy, bx + 12 * n.x, by + 12 * n.y);
        }
        if (e == g_document->currentElevation) {
            glColor3f(0.8f, 0.8f, 0.8f);
        } else {
            glColor3f(1, 1, 1);
        }
        // The discs come after the triangles so that they cover the middle of the arrows; their
        // outline and the short line along the normal are drawn last, on top.
        GlDrawCircle(Trunc(ax), Trunc(ay), 8, 16, GLC_FILL);
        GlDrawCircle(Trunc(bx), Trunc(by), 8, 16, GLC_FILL);
        SelectionOrBlack(e);
        GlDrawCircle(Trunc(ax), Trunc(ay), 8, 16, GLC_LINE);
        GlDrawCircle(Trunc(bx), Trunc(by), 8, 16, GLC_LINE);
        glBegin(GL_LINES);
        Segment(ax - 8 * n.x, ay - 8 * n.y, ax + 8 * n.x, ay + 8 * n.y);
        Segment(bx - 8 * n.x, by - 8 * n.y, bx + 8 * n.x, by + 8 * n.y);
        glEnd();
    });
}

void Cameras()
{
    // Collects the eyes as window points for the dashed path below. If it cannot be created the
    // cameras are still drawn, just without the path.
    PathRecord* eyes = PathCreate();
    uint32_t count = 0;
    ForEach<CameraRecord>(g_document->cameras, [&](CameraRecord* cam) {
        ++count;
        double ex = 0, ey = 0, tx = 0, ty = 0;
        if (!Project(cam->eye, &ex, &ey) || !Project(cam->target, &tx, &ty)) return;
        if (eyes) {
            if (PointNode* node = PointNodeCreate()) {
                node->position = Vec4Make(ex, ey, 0);
                ListAppend(eyes->points, node);
            }
        }
        // The direction is taken between projected points, so it is an angle in the window. With
        // eye and target on the same point atan2 gives 0 and the body faces right.
        const double g = std::atan2(ty - ey, tx - ex);
        std::vector<Vec4> body = PlanCameraBody(ex, ey, g);
        const bool current = cam == g_document->currentCamera;
        auto fill = [&] {
            if (current) {
                Grey();
            } else {
                glColor3f(1, 1, 1);
            }
        };
        // The fill colour applies to the first pass of the loop. The end of that pass switches to
        // selection or black, which then colours the outline and the lines after it.
        fill();
        for (GLenum mode : {GL_FILL, GL_LINE}) {
            glPolygonMode(GL_FRONT_AND_BACK, mode);
            glBegin(GL_POLYGON);
            for (const Vec4& p : body) glVertex2d(p.x, p.y);
            glEnd();
            SelectionOrBlack(cam);
        }
        // Half the angle to each side of the view direction, in radians as cos and sin take it.
        // The two rays start 20 pixels from the eye and end at 80, whatever the distance to the
        // target.
        const double half = cam->fieldOfView / 2;
        glBegin(GL_LINES);
        Segment(ex, ey, tx, ty);
        for (double ray : {g + half, g - half})
            Segment(ex + 20 * std::cos(ray), ey + 20 * std::sin(ray), ex + 80 * std::cos(ray), ey + 80 * std::sin(ray));
        glEnd();
        fill();
        GlDrawCircle(Trunc(tx), Trunc(ty), 3, 8, GLC_FILL);
        SelectionOrBlack(cam);
        GlDrawCircle(Trunc(tx), Trunc(ty), 3, 8, GLC_LINE);
    });
    // A path needs at least two cameras. With three of them, the 250 frames are shared over two
    // spans, giving 125 samples each.
    if (eyes && count > 1) {
        PathRecord* smooth = PathSmooth(eyes, static_cast<int32_t>(PlanCameraPathSamples(ANIMATION_FRAMES, count)));
        if (smooth) {
            glEnable(GL_LINE_STIPPLE);
            glBegin(GL_LINE_STRIP);
            ForEach<PointNode>(smooth->points, [](PointNode* p) { glVertex2d(p->position.x, p->position.y); });
            glEnd();
            glDisable(GL_LINE_STIPPLE);
            // Both paths are temporary and built anew on each paint: the smoothed one is released
            // here, the collected eyes after it.
            PathDestroy(&smooth);
        }
    }
    if (eyes) PathDestroy(&eyes);
}

void Lamps()
{
    ForEach<LampRecord>(g_document->lamps, [&](LampRecord* lamp) {
        double x = 0, y = 0;
        if (!Project(lamp->position, &x, &y)) return;
        SelectionOrBlack(lamp);
        glBegin(GL_LINES);
        Segment(x - 8, y - 8, x + 8, y + 8);
        Segment(x - 8, y + 8, x + 8, y - 8);
        Segment(x, y - 10, x, y + 10);
        Segment(x - 10, y, x + 10, y);
        glEnd();
        GlDrawCircle(Trunc(x), Trunc(y), 5, 8, GLC_LINE);
        if (lamp->flood != 0) {
            GlPaletteColour(lamp->flood);
        } else {
            glColor4f(1, 1, 1, 0);
        }
        // One pixel smaller than the ring of radius 5, so that the flood colour does not cover the
        // outline that shows the selection.
        GlDrawCircle(Trunc(x), Trunc(y), 4, 8, GLC_FILL);
    });
}

void SpaceLayout()
{
    double area = 0;
    int32_t columns = 0, rows = 0;
    BoundingBox box;
    // The corners get a defined value before the grid calculation is asked to fill in the box.
    box.min = box.max = Vec4Make(0, 0, 0);
    if (!g_document->currentChromosome) return;
    SpaceLayoutGrid(&area, &columns, &rows, &box);
    const int32_t spaces = g_document->spaces ? static_cast<int32_t>(g_document->spaces->count) : 0;
    // A chromosome of another kind, or one older than the spaces, places nothing.
    std::vector<PlanRectangle> rects =
        PlanSpaceLayout(g_document->currentChromosome, spaces, rows, box, g_layoutCellSize);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Rectangles are matched to spaces by position, so the genes must follow the order of the
    // space list.
    size_t i = 0;
    ForEach<SpaceRecord>(g_document->spaces, [&](SpaceRecord* space) {
        if (i >= rects.size()) return;
        // The index moves on before the projection is tested; a space that cannot be projected
        // then does not shift the rectangles of those after it.
        const PlanRectangle& r = rects[i++];
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!Project(r.min, &x1, &y1) || !Project(r.max, &x2, &y2)) return;
        GlPaletteColour(space->flood, 1.0f, 0.5f);
        // Two opposite corners are projected and the other two made from them, so the rectangle
        // stays parallel to the window edges.
        Quad(x1, y1, x2, y1, x2, y2, x1, y2);
    });
}

// ---- The Distribution overlay.

double Number(const char* text)
{
    double v = 0;
    // The whole text must be a number with a decimal point, whatever the locale: "12.5" gives
    // 12.5, while "12 m", an empty text and null give 0.
    return text && wxString::FromUTF8(text).ToCDouble(&v) ? v : 0.0;
}

const char* Attribute(const ElementHeader* e, int32_t i)
{
    // The index is tested for being negative before it is made unsigned. An index outside the list
    // gives null, which Number reads as 0.
    if (!e->attributes || i < 0 || static_cast<uint32_t>(i) >= e->attributes->count) return nullptr;
    return static_cast<const char*>(ListItemAt(e->attributes, static_cast<uint32_t>(i)));
}

// The array of the last class count and how many entries it holds: the key reads no further,
// and an array that did not come from here counts as empty.
const int32_t* s_counted = nullptr;
int32_t s_countLength = 0;

int32_t CountLength()
{
    return g_distribution.intervalCounts && g_distribution.intervalCounts == s_counted ? s_countLength : 0;
}

int32_t CountOf(int32_t k) { return k >= 0 && k < CountLength() ? g_distribution.intervalCounts[k] : 0; }

// The bounds a member is classed by: a final "-" adds no bound of its own.
std::vector<double> ClassBounds()
{
    // "0-10-20" gives the bounds 0, 10 and 20, which make two classes; "0-10-" gives the same
    // single class as "0-10".
    std::vector<std::string> tokens = DistributionSplit(g_distribution.intervals, '-');
    if (tokens.size() > 1 && tokens.back().empty()) tokens.pop_back();
    std::vector<double> bounds;
    for (const std::string& t : tokens) bounds.push_back(Number(t.c_str()));
    return bounds;
}

// The class of v among the bounds, -1 when it falls in none.
int32_t ClassOf(const std::vector<double>& bounds, double v)
{
    // Each class includes its lower bound but not its upper one: with 0, 10 and 20, the value 10
    // is in class 1 and 20 is in none. Writing k + 1 < size keeps an empty list from wrapping
    // below zero.
    for (size_t k = 0; k + 1 < bounds.size(); ++k)
        if (bounds[k] <= v && v < bounds[k + 1]) return static_cast<int32_t>(k);
    return -1;
}

void CountClasses(const GroupRecord* group, const std::vector<double>& bounds)
{
    // Counted before a final empty part is dropped, plus one, so the array has more entries than
    // there are classes: "0-10-20" gives four entries for two classes.
    const int32_t b = static_cast<int32_t>(DistributionSplit(g_distribution.intervals, '-').size()) + 1;
    // The array belongs to g_distribution and is released with free, so anything else that sets it
    // must allocate it with malloc or calloc.
    std::free(g_distribution.intervalCounts);
    g_distribution.intervalCounts = static_cast<int32_t*>(std::calloc(static_cast<size_t>(b), sizeof(int32_t)));
    // Pointer and length are recorded together with the new array; CountLength compares the
    // pointer before it trusts the length. A failed allocation leaves a length of 0.
    s_counted = g_distribution.intervalCounts;
    s_countLength = g_distribution.intervalCounts ? b : 0;
    if (!g_distribution.intervalCounts) return;
    ForEach<ElementHeader>(group->members, [&](ElementHeader* e) {
        int32_t k = ClassOf(bounds, Number(Attribute(e, g_distribution.field)));
        if (k >= 0 && k < b) ++g_distribution.intervalCounts[k];
    });
}

// Draws the member again, in model space, with its colour replaced by c.
void Recolour(ElementHeader* e, int32_t c)
{
    // Points at the field that holds the colour for this kind of element. Other kinds return
    // before anything is changed or drawn.
    int32_t* colour = nullptr;
    switch (ElementKindOf(e)) {
    case KIND_SYMBOL: colour = &static_cast<SymbolRecord*>(e)->flood; break;
    case KIND_SLAB: colour = &static_cast<SlabRecord*>(e)->flood; break;
    case KIND_CURVE: colour = &static_cast<CurveRecord*>(e)->colour; break;
    default: return;
    }
    // The model record itself is changed for the length of the redraw and then put back, so the
    // redraw must use the colour before it returns.
    const int32_t own = *colour;
    *colour = c;
    g_ports.planRedrawElement(e);
    *colour = own;
}

struct Figure {
    // The window position of the member being drawn; Distribution overwrites it for each member,
    // while the other values stay the same for the group.
    double X, Y;
    // The palette colour that the fields or classes count on from.
    int32_t base;
    double M, F;  // overall and field maxima
    int32_t n;    // fields of the group
};

// The charted texts of a member (all but the first) and whether each is shown.
struct Charted {
    int32_t i;  // index among the member's attribute texts
    wxString text;
    double v;
    bool shown;
};

std::vector<Charted> ChartedTexts(const ElementHeader* e)
{
    std::vector<Charted> texts;
    const int32_t na = e->attributes ? static_cast<int32_t>(e->attributes->count) : 0;
    // Starts at 1 because the first text is not charted; text i belongs to group column i - 1.
    for (int32_t i = 1; i < na; ++i) {
        const char* t = Attribute(e, i);
        double v = Number(t);
        // A zero is shown when there is a text behind it, so "0" gets a flat bar while a missing
        // or empty text gets none. A text that is not a number counts as 0 and is shown too;
        // negative values are not.
        bool shown = g_ports.groupColumnSelected(i - 1) && (v > 0 || (v == 0 && t && *t));
        texts.push_back(Charted{i, TextFromUtf8(t), v, shown});
    }
    return texts;
}

int32_t Advance(int32_t c) { return DistributionNextColour(c, g_distribution.offset); }

// Styles 5, 7, 8 and 9 subtract the palette length once only.
int32_t AdvanceOnce(int32_t c)
{
    // Colour 240 with an offset of 30 gives 270 and so becomes 20; 250 itself is kept.
    c += g_distribution.offset;
    return c > 250 ? c - 250 : c;
}

void Cylinder(double x, double y, double W, double bh, int32_t c, double e)
{
    // The half width is a whole number, as the ellipses take whole pixels; an odd width loses its
    // last pixel there.
    const int32_t hw = Trunc(W) / 2, cx = Trunc(x + hw);
    // Drawn from back to front: the body, the rounded foot, then the lid over the top edge of the
    // body. The outlines follow in black.
    FillPass(c);
    Quad(x, y, x + W, y, x + W, y + bh, x, y + bh);
    GlDrawEllipse(cx, Trunc(y + e), hw, 5, 8, GLC_FILL);
    GlPaletteColour(c, 0.9f);
    GlDrawEllipse(cx, Trunc(y + bh + e), hw, 5, 8, GLC_FILL);
    glColor3f(0, 0, 0);
    GlDrawEllipse(cx, Trunc(y + bh + e), hw, 5, 8, GLC_LINE);
    // From PI to 2 PI is the lower half of the ellipse, the front edge of the foot; the back edge
    // stays hidden.
    GlDrawArc(cx, Trunc(y + e), hw, 5, PI, 2 * PI, 8, GLC_LINE);
    glBegin(GL_LINES);
    Segment(x, y, x, y + bh);
    Segment(x + W, y, x + W, y + bh);
    glEnd();
}

void Box(double x, double y, double W, double bh, int32_t c, double e, bool side)
{
    FillPass(c);
    // The top face: its back edge is shifted 5 pixels right and up, which gives the box its depth.
    Quad(x, y + bh + e, x + W, y + bh + e, x + W + 5, y + bh + 5, x + 5, y + bh + 5);
    Quad(x, y, x + W + 1, y, x + W + 1, y + bh, x, y + bh);
    // The caller leaves the right side out for a value of 0, where the box has no height.
    if (side) Quad(x + W + 1, y, x + W + 5, y + 5, x + W + 5, y + bh + 5, x + W + 1, y + bh);
    glColor3f(0, 0, 0);
    // The nine visible edges as offsets from the lower left corner: the outer contour first, then
    // the three that meet at the upper right corner of the front face.
    const double edges[9][4] = {{0, 0, W, 0},           {W, 0, W + 5, 5},     {W + 5, 5, W + 5, bh + 5},
                                {W + 5, bh + 5, 5, bh + 5}, {5, bh + 5, 0, bh}, {0, bh, 0, 0},
                                {0, bh, W, bh},         {W, bh, W, 0},        {W, bh, W + 5, bh + 5}};
    glBegin(GL_LINES);
    for (const auto& s : edges) Segment(x + s[0], y + s[1], x + s[2], y + s[3]);
    glEnd();
}

void Pyramid(double x, double y, double W, double bh, int32_t c)
{
    // The apex is centred over the width plus the 5 pixels of depth and lies 5 pixels above the
    // bar height, so a value of 0 still has a visible shape.
    const double ax = x + (W + 5) / 2, ay = y + bh + 5;
    FillPass(c);
    // Two faces, the front and the narrow right one, both running up to the apex.
    glBegin(GL_TRIANGLES);
    glVertex2d(x, y);
    glVertex2d(x + W, y);
    glVertex2d(ax, ay);
    glVertex2d(x + W, y);
    glVertex2d(x + W + 5, y + 5);
    glVertex2d(ax, ay);
    glEnd();
    glColor3f(0, 0, 0);
    glBegin(GL_LINES);
    Segment(x, y, x + W, y);
    Segment(x + W, y, x + W + 5, y + 5);
    Segment(x + W + 5, y + 5, ax, ay);
    Segment(ax, ay, x, y);
    Segment(x + W, y, ax, ay);
    glEnd();
}

// A label in black at the given lower left corner.
void BlackLabel(const wxString& text, double x, double y)
{
    glColor3f(0, 0, 0);
    Label(text, Trunc(x), Trunc(y));
}

void SizedFigure(const ElementHeader* e, const Figure& f, int32_t style)
{
    const int32_t field = g_distribution.field;
    // Field 0 is not charted, so the chosen field must lie in 1..n-1.
    if (!(f.n > 1 && field >= 1 && field <= f.n - 1)) return;
    // No scale without a maximum.
    if (!(f.F != 0 && std::isfinite(f.F) && std::fabs(f.F) < DBL_MAX)) return;
    const char* t = Attribute(e, field);
    const double v = Number(t);
    const wxString text = TextFromUtf8(t);
    const int32_t c = f.base;
    if (style == 1) {
        // The largest value of the field gets the full height as its side. With height 40 and
        // maximum 100, a value of 25 gives a side of 10, drawn as 5 pixels to each side of the
        // centre.
        const int32_t s = Trunc(g_distribution.height * v / f.F), a = s / 2;
        FillPass(c);
        Quad(f.X - a, f.Y - a, f.X + a, f.Y - a, f.X + a, f.Y + a, f.X - a, f.Y + a);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColor3f(0, 0, 0);
        Quad(f.X - a, f.Y - a, f.X + a, f.Y - a, f.X + a, f.Y + a, f.X - a, f.Y + a);
    } else {
        // The radius, not the area, is proportional to the value: half the maximum gives half the
        // radius and a quarter of the area.
        const int32_t r = Trunc(g_distribution.radius * v / f.F);
        GlPaletteColour(c);
        GlDrawCircle(Trunc(f.X), Trunc(f.Y), r, 32, GLC_FILL);
        glColor3f(0, 0, 0);
        GlDrawCircle(Trunc(f.X), Trunc(f.Y), r, 32, GLC_LINE);
    }
    wxSize s = Measure(text, 8);
    BlackLabel(text, f.X - s.x / 2, f.Y - s.y / 2);
}

void ChartFigure(const ElementHeader* e, const Figure& f, int32_t style)
{
    // Sizes are relative to the overall maximum: none, no chart.
    if (!(f.M > 0 && std::isfinite(f.M) && f.M < DBL_MAX)) return;
    const std::vector<Charted> texts = ChartedTexts(e);
    const double W = g_distribution.width;
    const int32_t hw = g_distribution.width / 2;
    const double X = f.X, Y = f.Y;
    int32_t c = f.base;
    // Whole pixels relative to the maximum of all fields: with height 100 and maximum 40, a value
    // of 30 gives 75. All the bars of the group thus share one scale.
    auto barHeight = [&](double v) { return static_cast<double>(Trunc(g_distribution.height * v / f.M)); };
    if (style == 4 || style == 6) {
        // Stacked, the last field at the bottom.
        double x0 = -Trunc(W * 0.5), y0 = 0;
        // Walking backwards puts the last field at the bottom and the first on top.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
            // The colour is worked out from the field's index because the walk runs backwards.
            // Base 240 with offset 30 gives the third field 240 + 60 = 300, which wraps to 50.
            int32_t ci = f.base + (it->i - 1) * g_distribution.offset;
            while (ci > 250) ci -= 250;
            const double bh = barHeight(it->v), e1 = it->v == 0 ? 1 : 0;
            const bool selected = g_ports.groupColumnSelected(it->i - 1) != 0;
            if (it->shown) {
                wxSize s = Measure(it->text, 8);
                if (style == 4) {
                    Cylinder(X + x0, Y + y0, W, bh, ci, e1);
                    BlackLabel(it->text, X + x0 + W + 5, Y + y0 + bh / 2 - s.y);
                } else {
                    Box(X + x0, Y + y0, W, bh, ci, e1, it->v > 0);
                    BlackLabel(it->text, X + x0 + W + 10, Y + y0 + bh / 2 - s.y + 5);
                }
            }
            // One pixel less than the height, so that neighbouring outlines fall on the same line.
            // Fields that are not selected or have no positive value take up no room.
            if (selected && it->v > 0) y0 += bh - 1;
        }
        return;
    }
    if (style == 8) {
        for (const Charted& t : texts) {
            if (t.shown) {
                const int32_t r = Trunc(g_distribution.radius * t.v / f.M);
                glColor3f(0, 0, 0);
                // The centre lies one radius above Y, so the circles of all the fields touch at
                // their lowest point and each label can sit at the top of its own circle.
                GlDrawCircle(Trunc(X), Trunc(Y) + r, r, 32, GLC_LINE);
                wxSize s = Measure(t.text, 8);
                FillPass(c);
                Quad(X - s.x / 2 - 2, Y + 2 * r - s.y / 2, X + s.x / 2 + 2, Y + 2 * r - s.y / 2, X + s.x / 2 + 2,
                     Y + 2 * r + s.y / 2, X - s.x / 2 - 2, Y + 2 * r + s.y / 2);
                BlackLabel(t.text, X - s.x / 2, Y + 2 * r - s.y / 2 - 3);
            }
            // The colour also moves on for a field that is not shown, so hiding one field does not
            // change the colours of the others.
            c = AdvanceOnce(c);
        }
        return;
    }
    if (style == 9) {
        if (texts.empty()) return;
        // Every charted text counts here, shown or not. With four texts the sectors take 90
        // degrees each; if one is hidden, the other three follow on from each other and leave a
        // gap of 90 degrees at the end.
        const double step = 2 * PI / texts.size();
        double a = 0;
        for (const Charted& t : texts) {
            if (t.shown) {
                const int32_t r = Trunc(g_distribution.radius * t.v / f.M);
                const double a2 = a + step;
                GlPaletteColour(c);
                GlDrawArc(Trunc(X), Trunc(Y), r, r, a, a2, 32, GLC_FILL);
                glColor3f(0, 0, 0);
                GlDrawArc(Trunc(X), Trunc(Y), r, r, a, a2, 32, GLC_LINE);
                glBegin(GL_LINES);
                Segment(X, Y, X + r * std::cos(a), Y + r * std::sin(a));
                Segment(X, Y, X + r * std::cos(a2), Y + r * std::sin(a2));
                glEnd();
                const double m = a + step / 2;
                wxSize s = Measure(t.text, 8);
                // The label is centred on the sector's middle direction, at (2r + 10) / 2, which
                // is 5 pixels outside the arc.
                BlackLabel(t.text, Trunc(X + std::cos(m) * (2 * r + 10) * 0.5) - s.x / 2,
                           Trunc(Y + std::sin(m) * (2 * r + 10) * 0.5) - s.y / 2);
                a = a2;
            }
            c = AdvanceOnce(c);
        }
        return;
    }
    // Side by side: styles 3, 5 and 7, centred when every charted text is shown.
    double x0 = -Trunc(W * texts.size() * 0.5);
    for (const Charted& t : texts) {
        if (t.shown) {
            const double bh = barHeight(t.v), e1 = t.v == 0 ? 1 : 0;
            wxSize s = Measure(t.text, 8);
            if (style == 3) {
                Cylinder(X + x0, Y, W, bh, c, 0);
                BlackLabel(t.text, X + x0 + hw - s.x / 2, Y + bh + 3);
            } else if (style == 5) {
                Box(X + x0, Y, W, bh, c, e1, t.v > 0);
                BlackLabel(t.text, X + x0 + hw - s.x / 2 + 3, Y + bh + 3);
            } else {
                Pyramid(X + x0, Y, W, bh, c);
                BlackLabel(t.text, X + x0 + hw - s.x / 2 + 3, Y + bh + 3);
            }
            // The position moves on just for shown texts, so a hidden one leaves no gap, while its
            // colour is still counted below.
            x0 += W;
        }
        c = style == 3 ? Advance(c) : AdvanceOnce(c);
    }
}

void ClassFigure(ElementHeader* e, const Figure& f, const std::vector<double>& bounds)
{
    const int32_t field = g_distribution.field;
    if (!(f.n > 1 && field >= 1 && field <= f.n - 1)) return;
    const int32_t k = ClassOf(bounds, Number(Attribute(e, field)));
    // A member whose value falls in no class is not redrawn and keeps its normal look.
    if (k < 0) return;
    int32_t c = f.base;
    // One colour step for each lower class that has members. With counts 3, 0 and 5, a member of
    // class 2 is one step from the base, not two. CountClasses must therefore have run first.
    for (int32_t j = 0; j < k; ++j)
        if (CountOf(j) != 0) c = Advance(c);
    Recolour(e, c);
}

// The key: title, source and the legend of the style.
void DistributionKey(const GroupRecord* group, int32_t base)
{
    const int32_t W = s_paint->w, H = s_paint->h;
    const bool arabic = g_language == 1;
    glColor3f(0, 0, 0);
    const wxString title = TextFromUtf8(g_distribution.title), source = TextFromUtf8(g_distribution.source);
    // A title of nothing but blanks is left out, and so is such a source below.
    if (!title.Strip(wxString::both).empty()) {
        wxSize s = Measure(title, 12);
        Label(title, DistributionTitleX(W, s.x), H - s.y / 2 - 20, 0, 12);
    }
    if (!source.Strip(wxString::both).empty()) {
        wxSize s = Measure(source, 10);
        Label(source, arabic ? W - s.x - 10 : 20, s.y / 2, 0, 10);
    }
    const int32_t style = g_distribution.style;
    if (style == 1 || style == 2) {
        if (g_distribution.field == 0) return;
        DistributionSizes sizes = DistributionSizesOf(GroupFieldStatistic(group, g_distribution.field, 2),
                                                      g_distribution.height, g_distribution.radius, g_decimals);
        if (!sizes.shown) return;
        const wxString values[3] = {TextFromUtf8(sizes.v1.c_str()), TextFromUtf8(sizes.v2.c_str()), TextFromUtf8(sizes.v3.c_str())};
        Grey();
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (style == 1) {
            // Three nested squares for three sample values, the full side, a half and a quarter.
            // They share the lower corner nearest the window edge, and each value is written at
            // the top of its square.
            const int32_t s0 = sizes.square, sides[3] = {s0, s0 / 2, s0 / 4};
            for (int32_t s : sides) {
                const double left = arabic ? W - s - 30 : 30;
                Quad(left, 30, left + s, 30, left + s, 30 + s, left, 30 + s);
            }
            for (int32_t i = 0; i < 3; ++i) {
                const int32_t x = arabic ? W - Measure(values[i], 8).x - 32 : 32;
                Label(values[i], x, 30 + sides[i]);
            }
        } else {
            const int32_t r0 = sizes.circle, radii[3] = {r0, r0 / 2, r0 / 4};
            const int32_t cx = arabic ? W - r0 - 30 : 30 + r0;
            // The circles stand on the same base line at y = 30, so their tops are at 30 + 2r,
            // where the values are written.
            for (int32_t r : radii) GlDrawCircle(cx, 30 + r, r, 32, GLC_LINE);
            for (int32_t i = 0; i < 3; ++i) {
                const int32_t w = Measure(values[i], 8).x;
                Label(values[i], arabic ? W - r0 - w / 2 - 30 : r0 - w / 2 + 30, 30 + 2 * radii[i]);
            }
        }
        return;
    }
    std::vector<DistributionRow> rows;
    // The style decides what a row stands for: a class of values in style 0, a field of the group
    // in the others.
    if (style == 0) {
        rows = DistributionClassRows(g_distribution.intervals, g_distribution.intervalLabels,
                                     g_distribution.intervalCounts, CountLength(), g_distribution.field, g_decimals,
                                     base, g_distribution.offset);
    } else {
        std::vector<std::string> names;
        ForEach<char>(group->fields, [&](char* name) { names.push_back(name); });
        rows = DistributionFieldRows(names, base, g_distribution.offset);
    }
    // Rows are stacked upwards from the lower edge, 20 pixels apart, each with a colour square of
    // 10 pixels.
    int32_t y = 30;
    for (const DistributionRow& row : rows) {
        FillPass(row.colour);
        const double left = arabic ? W - 40 : 30;
        Quad(left, y, left + 10, y, left + 10, y + 10, left, y + 10);
        glColor3f(0, 0, 0);
        const wxString text = TextFromUtf8(row.label.c_str());
        Label(text, arabic ? W - Measure(text, 8).x - 50 : 50, y);
        y += 20;
    }
}

void Distribution()
{
    const GroupRecord* group = g_document->currentGroup;
    if (!g_displayFlags.distribution || !group || !group->fields) return;
    const int32_t n = static_cast<int32_t>(group->fields->count);
    // The first field is not charted, so a group needs at least two before there is anything to
    // show.
    if (n <= 1) return;
    Figure f{0, 0, g_document->slabTemplate ? g_document->slabTemplate->flood : 0, -DBL_MAX, 0, n};
    for (int32_t i = 1; i < n; ++i) {
        double m = GroupFieldStatistic(group, i, 2);
        // A statistic of DBL_MAX, infinity or NaN fails the first comparison and is left out of
        // the maximum.
        if (m < DBL_MAX && m > f.M) f.M = m;
    }
    const int32_t style = g_distribution.style;
    // The maximum still at -DBL_MAX means that no field gave a usable value. The figures are then
    // skipped, but the key is still drawn.
    if (f.M != -DBL_MAX && style >= 0 && style <= 9) {
        f.F = GroupFieldStatistic(group, g_distribution.field, 2);
        const std::vector<double> bounds = ClassBounds();
        if (style == 0) {
            // Counted before any member is drawn, because the colour of a class depends on which
            // lower classes are empty.
            CountClasses(group, bounds);
            // Style 0 redraws the members themselves in model space, so the plan's matrices
            // replace the overlay's during the loop. Project is not affected, as it reads the
            // saved copies.
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadMatrixd(s_paint->pj);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadMatrixd(s_paint->mv);
        }
        ForEach<ElementHeader>(group->members, [&](ElementHeader* e) {
            Vec4 p = Vec4Make(0, 0, 0);
            ElementCentre(&p, e);
            if (!Project(p, &f.X, &f.Y)) return;
            if (style == 0) {
                ClassFigure(e, f, bounds);
            } else if (style <= 2) {
                SizedFigure(e, f, style);
            } else {
                ChartFigure(e, f, style);
            }
        });
        // Both stacks must be popped again under the same condition as they were pushed; the key
        // below is laid out in window pixels.
        if (style == 0) {
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    }
    DistributionKey(group, f.base);
}

// ---- Pointer feedback.

void SnapMarker()
{
    double mx = 0, my = 0;
    if (GlSnapMarkerShown() && Project(g_document->currentPoint, &mx, &my)) GlDrawSnapMarker(mx, my);
}

// Reads the plan's matrices and the pixel sizes of the grid steps.
void ReadView(Paint* p, int32_t width, int32_t height)
{
    p->w = width;
    p->h = height;
    glGetDoublev(GL_MODELVIEW_MATRIX, p->mv);
    glGetDoublev(GL_PROJECTION_MATRIX, p->pj);
    glGetIntegerv(GL_VIEWPORT, p->vp);
    // Set before the first Project call below, which already reads the matrices through it.
    s_paint = p;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const double gx = static_cast<float>(g_document->grid.x), gy = static_cast<float>(g_document->grid.y);
    if (Project(Vec4Make(0, 0, 0), &x0, &y0) && Project(Vec4Make(gx, 0, 0), &x1, &y1) &&
        Project(Vec4Make(0, gy, 0), &x2, &y2)) {
        p->ox = x0;
        p->oy = y0;
        // The distance in x alone for one step and in y alone for the other, so the grid is taken
        // to run parallel to the window edges.
        p->gx = std::fabs(x1 - x0);
        p->gy = std::fabs(y2 - y0);
        // A grid step of 100 units that covers 40 pixels gives 2.5 units per pixel.
        if (p->gx != 0) p->unitsPerPixel = g_document->grid.x / p->gx;
    }
}

}  // namespace

void PlanPaintUnderlay(int32_t width, int32_t height)
{
    if (!g_document) return;
    Vec4 centre = Vec4Make(0, 0, 0);
    // Takes the middle of the window back to the model through the view that is current in GL, so
    // the plan's matrices must be loaded when this is called.
    GlUnprojectPoint(&centre, width / 2, height / 2, 0);
    const double level = g_document->currentFloor ? g_document->currentFloor->level : 0.0;
    // Only x and y come from the window; the height is the level of the current floor, or 0
    // without one.
    g_document->planOverlayPoint = Vec4Make(centre.x, centre.y, level, 1.0);
}

void PlanPaintOverlay(int32_t width, int32_t height)
{
    if (!g_document || width <= 0 || height <= 0) return;
    Paint paint;
    // Must come before GlPixelOverlayBegin, while the plan's own matrices are still the current
    // ones.
    ReadView(&paint, width, height);
    // A memory DC needs a bitmap to measure with; one pixel will do. It is declared before the DC
    // so that it outlives it.
    wxBitmap measureBitmap(1, 1);
    wxMemoryDC dc(measureBitmap);
    // Keeps the measuring DC from being mirrored in a right-to-left interface.
    dc.SetLayoutDirection(wxLayout_LeftToRight);
    paint.dc = &dc;
    const wxFont defaultFont = dc.GetFont();

    GlPixelOverlayBegin(width, height);

    ElementLabels();
    // The labels leave their own fonts behind; later measurements start from the default.
    dc.SetFont(defaultFont);

    // Every second step of the line is drawn. The pattern stays set after stippling is switched
    // off, and the placement line and the camera path rely on it when they switch it on again.
    glLineStipple(PLAN_STIPPLE_FACTOR, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    Grey();
    if (g_document->currentUser) {
        if (g_displayFlags.grid) {
            PlanGrid();
        } else if (paint.gx > 20) {
            ScaleBar();
        }
    }
    // The sun diagram and the north arrow exclude each other. The diagram is drawn dashed like the
    // grid, whereas the arrow needs stippling off first.
    if (g_displayFlags.heliodon) {
        Heliodon();
    } else {
        glDisable(GL_LINE_STIPPLE);
        NorthArrow();
    }
    glDisable(GL_LINE_STIPPLE);
    Grey();
    OriginMarker();
    glColor3f(0, 0, 0);
    if (g_document->currentUser) PlacementMarker();
    Elevations();
    Cameras();
    Lamps();
    SpaceLayout();
    Distribution();
    // The distribution and its key can leave line mode behind, so filling is restored for the
    // pointer feedback.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SnapMarker();
    if (g_document->toolPhase == 1) {
        GlDrawRubberBand(paint.mv, paint.pj, paint.vp);
        // Sets the pattern again after the rubber band, so that drawing which follows does not
        // depend on the one used there.
        glLineStipple(PLAN_STIPPLE_FACTOR, 0xAAAA);
    }
    PointMarkersDraw(VIEW_PLAN, paint.mv, paint.pj, paint.vp);

    GlPixelOverlayEnd();
    // The Paint and its DC end with this call, so the pointer must not outlive them.
    s_paint = nullptr;
}
