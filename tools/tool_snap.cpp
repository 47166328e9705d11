#include "tools/tool_snap.h"

#include <cfloat>
#include <cmath>

#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/region.h"
#include "geometry/segment.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/curve.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "base/services.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/wall.h"

double g_criteriaLabelWidth = 5.0;
double g_criteriaRowHeight = 0.5;
double g_solverBoxWidth = 5.0;
double g_solverLineHeight = 0.5;

namespace {

// Leaves the picked index as it is.
constexpr int32_t KEEP_INDEX = INT32_MIN;

// Indexes of the view transforms in the document.
constexpr int32_t TRANSFORM_PLAN = 0;
constexpr int32_t TRANSFORM_FACADE = 1;
constexpr int32_t TRANSFORM_SCHEDULE = 2;

void ResetPick()
{
    g_document->pointed = nullptr;
    g_document->snapKind = -1;
    g_document->pickedVertex = -1;
}

// The pick tolerance in model units: the view-unit tolerance over the view's zoom, read
// from one column of its matrix. A view matrix without scale (not set up yet) would
// divide by zero; the tolerance is then taken as it is.
double Tolerance(int32_t transform, int32_t column)
{
    double scale[3];
    Mat4GetScale(scale, &g_document->transforms[transform].view);
    double zoom = scale[column];
    double tolerance = g_document->pickTolerance;
    if (zoom > 0.0 && std::isfinite(zoom)) tolerance /= zoom;
    return tolerance;
}

Vec4 UserOrigin()
{
    const UserRecord* user = g_document->currentUser;
    return user ? user->origin : Vec4Make(0, 0, 0, 1);
}

// The point of the grid through o with step s nearest to v. Rounding v / s first and
// shifting afterwards would pick the wrong neighbour whenever o is not a multiple of s.
double OnGrid(double v, double s, double o)
{
    return o + s * std::floor((v - o) / s + 0.5);
}

// The grid's point nearest v (x and y; z too when asked); v itself without a step.
Vec4 GridPoint(const Vec4& v, bool withZ)
{
    Vec4 origin = UserOrigin();
    const Vec4& step = g_document->snapStep;
    Vec4 p = v;
    if (step.x != 0.0) p.x = OnGrid(p.x, step.x, origin.x);
    if (step.y != 0.0) p.y = OnGrid(p.y, step.y, origin.y);
    if (withZ && step.z != 0.0) p.z = OnGrid(p.z, step.z, origin.z);
    return p;
}

void SnapToGrid(Vec4* point, bool withZ)
{
    *point = GridPoint(*point, withZ);
    g_document->snapKind = 5;
}

// A wall or beam under the pointer (on its axis, or between a wall's faces) whose end is the
// grid's point nearest the pointer: the point goes to that end. The grid put the end there
// when it was drawn from this pixel or one beside it, and put the read-out there before it
// was; a press here starts the next wall on that end, so that walls drawn by hand meet. The
// axis and the body keep the point anywhere else, and an opening picked keeps its own rules.
void SnapToGridEnd(Vec4* point, const Vec4& in)
{
    DocumentState* d = g_document;
    if (d->snapKind != 1 && d->snapKind != 2) return;
    if (d->snapStep.x == 0.0 && d->snapStep.y == 0.0) return;
    const Vec4 *start = nullptr, *end = nullptr;
    const int32_t kind = ElementKindOf(d->pointed);
    if (kind == static_cast<int32_t>(KIND_WALL)) {
        start = &static_cast<WallRecord*>(d->pointed)->start;
        end = &static_cast<WallRecord*>(d->pointed)->end;
    } else if (kind == static_cast<int32_t>(KIND_BEAM)) {
        start = &static_cast<BeamRecord*>(d->pointed)->start;
        end = &static_cast<BeamRecord*>(d->pointed)->end;
    } else {
        return;
    }
    const Vec4 grid = GridPoint(in, false);
    const Vec4* ends[2] = {start, end};
    for (int32_t k = 0; k < 2; k++) {
        if (!(std::fabs(ends[k]->x - grid.x) < EPSILON && std::fabs(ends[k]->y - grid.y) < EPSILON)) continue;
        *point = *ends[k];
        d->snapKind = 0;
        d->pickedVertex = k;
        return;
    }
}

// The shared candidate tests of the plan and the schedule; distances are taken from
// the incoming point.
struct Snapper {
    Vec4* point;
    Vec4 in;
    double tolerance;
    double best = DBL_MAX;
    SegmentRecord remembered{};

    Snapper(Vec4* p, double t) : point(p), in(*p), tolerance(t) {}

    // The edge test from a to b. Returns the foot's class along the segment; `snapped`
    // tells whether this edge took the point, `foot` where the perpendicular fell. An
    // index other than KEEP_INDEX is the picked index when the edge takes the point.
    int32_t Edge(const Vec4& a, const Vec4& b, ElementHeader* element, bool crossings, bool* snapped = nullptr,
                 Vec4* foot = nullptr, int32_t index = KEEP_INDEX)
    {
        SegmentRecord segment;
        segment.origin = a;
        Vec4Subtract(&segment.direction, &b, &a);
        segment.direction.w = 0.0;
        Vec4 f;
        int32_t where = SegmentProjectPoint(&segment, &in, &f, nullptr);
        if (foot) *foot = f;
        if (snapped) *snapped = false;
        if (where != SEGMENT_WITHIN) return where;
        double d = Vec4Distance(&f, &in);
        if (!(d < tolerance) || !(d < best)) return where;
        if (crossings && g_document->snapKind == 2) {
            Vec4 crossing;
            if (SegmentIntersect(&segment, &remembered, &crossing, nullptr, nullptr) != SEGMENT_NONE) {
                crossing.w = 1.0;
                *point = crossing;
            }
            g_document->snapKind = 3;
        } else {
            *point = f;
            remembered = segment;
            g_document->snapKind = 2;
        }
        best = d;
        g_document->pointed = element;
        if (index != KEEP_INDEX) g_document->pickedVertex = index;
        if (snapped) *snapped = true;
        return where;
    }

    // The vertex test; returns whether V lay within the tolerance.
    bool Vertex(const Vec4& v, ElementHeader* element, int32_t index) { return Vertex(v, v, element, index); }

    // The vertex test measured at `measured` that snaps to v (the cameras measure in the
    // plane and snap in space).
    bool Vertex(const Vec4& measured, const Vec4& v, ElementHeader* element, int32_t index)
    {
        double d = Vec4Distance(&measured, &in);
        if (!(d < tolerance)) return false;
        if (g_document->pointed == element) {
            *point = v;
            g_document->snapKind = 0;
            g_document->pickedVertex = index;
        } else if (d < best) {
            *point = v;
            g_document->pointed = element;
            best = d;
            g_document->snapKind = 0;
            g_document->pickedVertex = index;
        }
        return true;
    }

    // Beams and walls: the axis, or its ends when the foot falls off the axis.
    int32_t Axis(const Vec4& start, const Vec4& end, ElementHeader* element, bool* snapped, Vec4* foot)
    {
        int32_t where = Edge(start, end, element, true, snapped, foot);
        if (where != SEGMENT_WITHIN) {
            if (!Vertex(start, element, 0)) Vertex(end, element, 1);
        }
        return where;
    }
};

// A wall snapped on its axis at foot: the opening there is picked, and the point moves
// to the opening's nearer end when it lies within the tolerance of it.
void SnapOpenings(WallRecord* wall, const Vec4& foot, Snapper& snap)
{
    double length = Vec4Distance(&wall->start, &wall->end);
    if (!(length > 0.0)) return;
    double s = Vec4Distance(&wall->start, &foot);
    double tolerance = snap.tolerance;
    double nearest = DBL_MAX;
    for (OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        double a = o->startOffset, b = o->endOffset;
        if (!(a - tolerance < s && s < b + tolerance)) continue;
        g_document->pointed = o;
        g_document->snapKind = 2;
        const double ends[2] = {a, b};
        const bool near[2] = {s < a + tolerance, s > b - tolerance};
        for (int32_t k = 0; k < 2; k++) {
            if (!near[k]) continue;
            Vec4 p;
            Vec4Lerp(&p, &wall->start, &wall->end, ends[k] / length);
            p.w = 1.0;
            double d = Vec4Distance(&p, &foot);
            if (d < nearest) {
                nearest = d;
                *snap.point = p;
                g_document->snapKind = 0;
                g_document->pickedVertex = k;
            }
        }
    }
}

// A point between a wall's faces picks the wall, or the opening at that place along it,
// although it lies off the axis: the user points at the wall as drawn, not at its axis.
// The faces lie as the wall's outline puts them (the axis is a face unless the wall is
// centred) and count within the tolerance. The point stays where it is, as inside a slab;
// an edge or vertex snap of any element takes precedence, and the first body wins.
void SnapWallBody(WallRecord* wall, Snapper& snap)
{
    DocumentState* d = g_document;
    if (d->snapKind != -1 && d->snapKind != 1) return;
    const int32_t pointedKind = ElementKindOf(d->pointed);
    if (d->snapKind == 1 && (pointedKind == static_cast<int32_t>(KIND_WALL) ||
                             pointedKind == static_cast<int32_t>(KIND_OPENING)))
        return;
    double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
    double length = std::hypot(dx, dy);
    if (!(length > 0.0)) return;
    double ux = dx / length, uy = dy / length;
    double px = snap.in.x - wall->start.x, py = snap.in.y - wall->start.y;
    double along = px * ux + py * uy;
    double across = py * ux - px * uy;  // positive on the wall's left
    if (!(along >= 0.0 && along <= length)) return;
    double t = wall->composite ? std::fabs(CompositeThickness(wall->composite)) : 0.0;
    double lo = 0.0, hi = t;
    if (wall->justification == 1) lo = -t / 2.0, hi = t / 2.0;
    else if (wall->justification == 2) lo = -t, hi = 0.0;
    double tolerance = snap.tolerance;
    if (!(across > lo - tolerance && across < hi + tolerance)) return;
    d->pointed = wall;
    d->snapKind = 1;
    double wallLength = Vec4Distance(&wall->start, &wall->end);
    double scale = length > 0.0 ? wallLength / length : 1.0;
    double s = along * scale;  // the offsets are measured along the wall in space
    for (OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        if (o->startOffset - tolerance < s && s < o->endOffset + tolerance) {
            d->pointed = o;
            break;
        }
    }
}

// The dividing points of the placement segment; each hit becomes the reference point
// for the following marks.
void SnapPlacementMarks(Snapper& snap)
{
    Vec4 origin = UserOrigin();
    // A segment count below one would divide by zero: the segment is then one part.
    int32_t n = g_placementSegments < 1 ? 1 : g_placementSegments;
    Vec4 reference = snap.in;
    for (int32_t j = 0; j <= n; j++) {
        double r = static_cast<double>(j) / n * g_placementLength;
        Vec4 mark = Vec4Make(origin.x + r * std::cos(g_placementAngle), origin.y + r * std::sin(g_placementAngle),
                             origin.z, 1.0);
        if (Vec4Distance(&mark, &reference) < snap.tolerance) {
            *snap.point = mark;
            g_document->snapKind = 0;
            reference = mark;
        }
    }
}

// A closed path of the given corners, made counter-clockwise; the caller destroys it.
PathRecord* CounterClockwisePath(const Vec4* corners, int32_t count)
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    path->open = 0;
    for (int32_t k = 0; k < count; k++) {
        PointNode* node = PointNodeCreate();
        if (!node || !ListAppend(path->points, node)) {
            PointNodeDestroy(&node);
            PathDestroy(&path);
            return nullptr;
        }
        node->position = corners[k];
    }
    if (PathSignedArea(path) < 0.0) ListReverse(path->points);
    return path;
}

bool InsideCell(const Vec4* corners, int32_t count, const Vec4* point)
{
    PathRecord* path = CounterClockwisePath(corners, count);
    if (!path) return false;
    bool inside = PathPointClass(path, point) == 1;
    PathDestroy(&path);
    return inside;
}

const Vec4& Position(const ListNode* node) { return static_cast<const PointNode*>(node->item)->position; }

// A smoothing count below one would divide the sample numbers by zero: taken as straight.
int32_t Smoothing(int32_t n) { return n < 1 ? 1 : n; }

// The edges of a slab contour or a curve and their end points, numbered w = 1, 2, ... along
// the (possibly smoothed) polyline; with n samples per span the picked index is the span
// (w - 1) / n + 1. An end point that is a smoothing sample, not a corner, counts as a point
// on the edge.
void SnapPolyline(const PathRecord* path, bool closed, int32_t n, ElementHeader* element, Snapper& snap)
{
    const ListNode* head = path ? path->points->head : nullptr;
    if (!head || !head->next) return;
    int32_t w = 1;
    for (const ListNode* node = head; node; node = node->next, w++) {
        const ListNode* next = node->next ? node->next : (closed ? head : nullptr);
        if (!next) break;
        const Vec4& b = Position(next);
        int32_t index = (w - 1) / n + 1;
        snap.Edge(Position(node), b, element, true, nullptr, nullptr, index);
        double d = Vec4Distance(&b, &snap.in);
        if (d < snap.tolerance && w % n != 0) {
            *snap.point = b;
            g_document->pointed = element;
            g_document->snapKind = 2;
            g_document->pickedVertex = index;
            snap.best = d;
        } else {
            snap.Vertex(b, element, index);
        }
    }
}

// Returns whether the raster contained the point, which ends the scan of rasters.
bool SnapRaster(RasterRecord* raster, Snapper& snap)
{
    DocumentState* d = g_document;
    if (!raster->corners) return false;
    bool inside = PathPointClass(raster->corners, &snap.in) == 1;
    if (inside && ElementKindOf(d->pointed) != static_cast<int32_t>(KIND_RASTER)) {
        d->pointed = raster;
        d->snapKind = 1;
    }
    const ListNode* head = raster->corners->points->head;
    int32_t k = 1;
    for (const ListNode* node = head; head && head->next && node; node = node->next, k++)
        snap.Edge(Position(node), Position(node->next ? node->next : head), raster, true, nullptr, nullptr, k);
    k = 0;
    for (const ListNode* node = head; node; node = node->next, k++) snap.Vertex(Position(node), raster, k);

    Matrix4 toImage, toWorld;
    RasterImageMatrix(&toImage, raster);
    Mat4Invert(&toWorld, &toImage);
    for (AnchorRecord* anchor : ListItems<AnchorRecord>(raster->anchors)) {
        Vec4 world = anchor->imagePoint;
        world.w = 1.0;
        Vec4Transform(&world, &toWorld);
        double distance = Vec4Distance(&world, &snap.in);
        if (distance < snap.tolerance && distance < snap.best) {
            *snap.point = world;
            d->pointed = anchor;
            snap.best = distance;
            d->snapKind = 0;
        }
    }
    return inside;
}

// Returns whether the slab contained the point, which ends the scan of slabs.
bool SnapSlab(SlabRecord* slab, Snapper& snap)
{
    DocumentState* d = g_document;
    if (!slab->contours) return false;
    int32_t n = Smoothing(slab->smooth);
    RegionRecord* smoothed = n != 1 ? RegionSmooth(slab->contours, n) : nullptr;
    // Without memory for the smoothed outline the corners themselves are used.
    if (!smoothed) n = 1;
    const RegionRecord* outline = smoothed ? smoothed : slab->contours;
    bool inside = RegionPointClass(outline, &snap.in) == 1;
    if (inside && ElementKindOf(d->pointed) != static_cast<int32_t>(KIND_SLAB)) {
        d->pointed = slab;
        d->snapKind = 1;
    }
    for (const PathRecord* contour : ListItems<PathRecord>(outline->contours)) {
        SnapPolyline(contour, true, n, slab, snap);
        if (contour->points->head) snap.Vertex(Position(contour->points->head), slab, 0);
    }
    RegionDestroy(&smoothed);
    return inside;
}

void SnapCurve(CurveRecord* curve, Snapper& snap)
{
    int32_t n = Smoothing(curve->smooth);
    PathRecord* smoothed = n != 1 && curve->path ? PathSmooth(curve->path, n) : nullptr;
    if (!smoothed) n = 1;
    const PathRecord* path = smoothed ? smoothed : curve->path;
    if (path && path->points->head) {
        snap.Vertex(Position(path->points->head), curve, 0);
        SnapPolyline(path, false, n, curve, snap);
    }
    PathDestroy(&smoothed);
}

void SnapDimension(DimensionRecord* dimension, Snapper& snap)
{
    snap.Edge(dimension->start, dimension->lineStart, dimension, false);
    snap.Edge(dimension->lineStart, dimension->lineEnd, dimension, false);
    snap.Edge(dimension->end, dimension->lineEnd, dimension, false);
    snap.Vertex(dimension->start, dimension, 0);
    snap.Vertex(dimension->lineStart, dimension, 0);
    snap.Vertex(dimension->lineEnd, dimension, 0);
    snap.Vertex(dimension->end, dimension, 1);
}

// The line of sight in the plane, the snapped point lifted to the height of the line there.
void SnapCamera(CameraRecord* camera, Snapper& snap)
{
    Vec4 eye = Vec4Make(camera->eye.x, camera->eye.y, 0.0);
    Vec4 target = Vec4Make(camera->target.x, camera->target.y, 0.0);
    bool snapped;
    Vec4 foot;
    snap.Edge(eye, target, camera, false, &snapped, &foot);
    double length = Vec4Distance(&target, &eye);
    if (snapped && length > 0.0) {
        double along = Vec4Distance(&target, &foot) / length;
        snap.point->z = camera->target.z + (camera->eye.z - camera->target.z) * along;
    }
    snap.Vertex(eye, camera->eye, camera, 0);
    snap.Vertex(target, camera->target, camera, 1);
}

// The text's box: (0, 0) to (s h, h) centred on the anchor along its width, turned by its
// angle about the anchor.
bool InsideText(const TextRecord* text, const Vec4* point)
{
    double h = text->height, w = text->aspect * text->height;
    double angle = DegToRad(text->angle), c = std::cos(angle), s = std::sin(angle);
    const double box[4][2] = {{-w / 2, 0}, {w / 2, 0}, {w / 2, h}, {-w / 2, h}};
    Vec4 corners[4];
    for (int32_t k = 0; k < 4; k++) {
        double x = box[k][0], y = box[k][1];
        corners[k] = Vec4Make(text->position.x + x * c - y * s, text->position.y + x * s + y * c, 0.0);
    }
    return InsideCell(corners, 4, point);
}

}  // namespace

void ToolSnapPlan(Vec4* point)
{
    DocumentState* d = g_document;
    ResetPick();
    Snapper snap(point, Tolerance(TRANSFORM_PLAN, 0));
    FloorRecord* floor = d->currentFloor;

    if (floor) {
        if (!g_displayFlags.georeference) {
            for (ListNode* node = floor->rasters->tail; node; node = node->prev)
                if (SnapRaster(static_cast<RasterRecord*>(node->item), snap)) break;
        }
        for (BeamRecord* beam : ListItems<BeamRecord>(floor->beams)) {
            bool snapped;
            Vec4 foot;
            snap.Axis(beam->start, beam->end, beam, &snapped, &foot);
        }
        for (ListNode* node = floor->slabs->tail; node; node = node->prev)
            if (SnapSlab(static_cast<SlabRecord*>(node->item), snap)) break;
        for (CurveRecord* curve : ListItems<CurveRecord>(floor->curves)) SnapCurve(curve, snap);
        for (DimensionRecord* dimension : ListItems<DimensionRecord>(floor->dimensions)) SnapDimension(dimension, snap);
        for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
            bool snapped;
            Vec4 foot;
            snap.Axis(wall->start, wall->end, wall, &snapped, &foot);
            if (snapped) SnapOpenings(wall, foot, snap);
            else SnapWallBody(wall, snap);
        }
    }
    for (ElevationRecord* elevation : ListItems<ElevationRecord>(d->elevations)) {
        snap.Edge(elevation->a, elevation->b, elevation, false);
        snap.Vertex(elevation->a, elevation, 0);
        snap.Vertex(elevation->b, elevation, 1);
    }
    for (CameraRecord* camera : ListItems<CameraRecord>(d->cameras)) SnapCamera(camera, snap);
    // Lamps are measured from the point as the other objects left it.
    for (LampRecord* lamp : ListItems<LampRecord>(d->lamps)) {
        Vec4 plane = Vec4Make(lamp->position.x, lamp->position.y, 0.0);
        if (Vec4Distance(&plane, point) < snap.tolerance) {
            *point = lamp->position;
            d->pointed = lamp;
            d->snapKind = 0;
        }
    }
    if (floor) {
        // Point-like elements take the point without competing on distance: the last one
        // within the tolerance wins.
        for (SymbolRecord* symbol : ListItems<SymbolRecord>(floor->symbols)) {
            Vec4 plane = Vec4Make(symbol->position.x, symbol->position.y, 0.0);
            if (Vec4Distance(&plane, &snap.in) < snap.tolerance) {
                *point = plane;
                d->pointed = symbol;
                d->snapKind = 0;
            }
        }
        for (PostRecord* post : ListItems<PostRecord>(floor->posts)) {
            if (Vec4Distance(&post->position, &snap.in) < snap.tolerance) {
                *point = post->position;
                d->pointed = post;
                d->snapKind = 0;
            }
        }
        for (PartRecord* part : ListItems<PartRecord>(floor->parts)) {
            if (Vec4Distance(&part->position, &snap.in) < snap.tolerance) {
                *point = part->position;
                d->pointed = part;
                d->snapKind = 0;
            }
        }
        for (TextRecord* text : ListItems<TextRecord>(floor->texts)) {
            if (ElementKindOf(d->pointed) == static_cast<int32_t>(KIND_TEXT)) break;
            if (InsideText(text, &snap.in)) {
                d->pointed = text;
                d->snapKind = 1;
            }
        }
    }
    SnapToGridEnd(point, snap.in);
    SnapPlacementMarks(snap);
    if (d->snapKind == -1 && !d->pointed) SnapToGrid(point, false);
}

void ToolSnapElevation(Vec4* point)
{
    DocumentState* d = g_document;
    ResetPick();
    double tolerance = Tolerance(TRANSFORM_FACADE, 2);
    double best = DBL_MAX;
    for (FloorRecord* floor : ListItems<FloorRecord>(d->floors)) {
        double dz = std::fabs(point->z - floor->level);
        if (dz < tolerance && dz < best) {
            point->z = floor->level;
            best = dz;
            d->pointed = floor;
            d->snapKind = 2;
        }
    }
    if (d->pointed) return;
    SnapToGrid(point, true);
}

void ToolSnapSchedule(Vec4* point)
{
    DocumentState* d = g_document;
    ResetPick();
    Snapper snap(point, Tolerance(TRANSFORM_SCHEDULE, 0));
    for (TaskRecord* task : ListItems<TaskRecord>(d->tasks)) {
        snap.Edge(task->start, task->end, task, false);
        snap.Vertex(task->start, task, 0);
        snap.Vertex(task->end, task, 1);
    }
    for (DependencyRecord* dependency : ListItems<DependencyRecord>(d->dependencies)) {
        Vec4 a, b;
        DependencyEndPoints(dependency, &a, &b);
        snap.Edge(a, b, dependency, false);
        snap.Vertex(a, dependency, 0);
        snap.Vertex(b, dependency, 1);
    }
    double day = d->snapStep.w;
    if (ElementKindOf(d->pointed) != KIND_DEPENDENCY && day != 0.0) {
        point->x = day * std::floor(point->x / day + 0.5);
        point->y = day * std::floor(point->y / day + 0.5);
    }
}

void ToolSnapCriteria(Vec4* point)
{
    DocumentState* d = g_document;
    ResetPick();
    const double w = g_criteriaLabelWidth, r = g_criteriaRowHeight;
    int32_t i = 0;
    // Row i: the space's label, then the diamonds of its relations going down to the right,
    // cell j holding its relation with the space j + 1 rows above.
    for (ListNode* node = d->spaces ? d->spaces->head : nullptr; node; node = node->next, i++) {
        SpaceRecord* space = static_cast<SpaceRecord*>(node->item);
        if (!d->pointed) {
            const Vec4 label[5] = {
                Vec4Make(0, i * r, 0), Vec4Make(w, i * r, 0), Vec4Make(w + r / 2, i * r + r / 2, 0),
                Vec4Make(w, (i + 1) * r, 0), Vec4Make(0, (i + 1) * r, 0),
            };
            if (InsideCell(label, 5, point)) {
                d->pointed = space;
                d->snapKind = 1;
                continue;
            }
        }
        int32_t j = 0;
        for (ListNode* cell = space->relations ? space->relations->head : nullptr; cell; cell = cell->next, j++) {
            const Vec4 diamond[4] = {
                Vec4Make(w + j * r / 2, i * r - j * r / 2, 0),
                Vec4Make(w + (j + 1) * r / 2, i * r - (j + 1) * r / 2, 0),
                Vec4Make(w + (j + 2) * r / 2, i * r - j * r / 2, 0),
                Vec4Make(w + (j + 1) * r / 2, i * r - (j - 1) * r / 2, 0),
            };
            if (InsideCell(diamond, 4, point)) {
                d->pointed = space;
                d->pickedVertex = j;
                d->snapKind = 0;
            }
        }
    }
    if (!d->pointed) d->snapKind = 5;
}

void ToolSnapSolver(Vec4* point)
{
    DocumentState* d = g_document;
    ResetPick();
    for (SkillRecord* skill : ListItems<SkillRecord>(d->skills)) {
        int32_t lines = skill->premiseCount > skill->consequenceCount ? skill->premiseCount : skill->consequenceCount;
        double x = skill->position.x, y = skill->position.y;
        double top = y + g_solverLineHeight * (static_cast<double>(lines) + 1.0);
        const Vec4 box[4] = {
            Vec4Make(x, y, 0), Vec4Make(x + g_solverBoxWidth, y, 0),
            Vec4Make(x + g_solverBoxWidth, top, 0), Vec4Make(x, top, 0),
        };
        if (InsideCell(box, 4, point)) {
            d->pointed = skill;
            d->snapKind = 1;
            break;
        }
    }
    if (!d->pointed) d->snapKind = 5;
}

void ToolSnapLayout(Vec4*)
{
    ResetPick();
    g_document->snapKind = 5;
}
