#include "geometry/prism_union.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/list.h"
#include "geometry/boolean_tolerance.h"
#include "geometry/bounding_box.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/face.h"
#include "geometry/planar_union.h"
#include "geometry/point_node.h"
#include "geometry/solid_boolean_parts.h"

using namespace solid_boolean;

namespace {

// A prism's faces lie along its axis or across it to within this cosine.
constexpr double AXIS_COSINE = 1e-9;
// Prisms whose outlines go into the last triangulation at once, with the base's: a wall's
// openings may each cross the next dozens (a stair of them), far more than a slab's holes
// cross one another, so they are united a few at a time before.
constexpr size_t LAST_PRISMS = 8;
// Edges of a cut moved onto the base's lines at most, each checked against the cut's others: an
// opening's cut meets the wall's bottom or an end with a few.
constexpr size_t MOST_MOVED = 64;

P3 Position(const PointNode* n) { return {n->position.x, n->position.y, n->position.z}; }

double& At(P3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The prisms' common axis and end planes, and how their end plane is seen in two dimensions:
// along the axis's largest coordinate, which is positive, so that turning left in the plane
// is turning left seen from the far end.
struct Frame {
    P3 axis;
    int ax = 0, ay = 1, drop = 2;
    double lo = 0.0, hi = 0.0;  // the end planes, as axis . point
    double scale = 1.0;         // of the grid that corners are merged on
    // Where the plane's coordinates are taken from: the middle of the solids' box when it lies
    // at least its width from the origin (each coordinate less it is then exact, and comes
    // back so), else the origin. A wall far out is cut as finely as one at the origin.
    double ou = 0.0, ov = 0.0;

    // The point of the end plane at (u, v), or of the far one.
    P3 Point(double u, double v, bool far) const
    {
        P3 p{0, 0, 0};
        u += ou;
        v += ov;
        At(p, ax) = u;
        At(p, ay) = v;
        At(p, drop) = (lo - Coord(axis, ax) * u - Coord(axis, ay) * v) / Coord(axis, drop);
        if (!far) return p;
        if (Coord(axis, ax) == 0.0 && Coord(axis, ay) == 0.0) {
            At(p, drop) = hi;
            return p;
        }
        return p + axis * (hi - lo);
    }
};

// A unit normal of the solid's faces as a candidate axis, its largest coordinate positive and
// coordinates that are only rounding made zero.
P3 AxisOf(P3 n)
{
    for (int k = 0; k < 3; k++)
        if (std::fabs(Coord(n, k)) < 1e-12) At(n, k) = 0.0;
    n = Unit(n);
    int ax, ay;
    PlaneAxes(n, &ax, &ay);
    const int drop = 3 - ax - ay;
    return Coord(n, drop) < 0 ? n * -1.0 : n;
}

// The end planes of the solid as a prism along the axis: every face along it or across it
// in one of the two planes through its extreme points. False when it is no such prism.
bool PrismEnds(const SolidRecord* solid, P3 axis, double tol, WorkMeter* meter, double* lo, double* hi)
{
    *lo = 1e300;
    *hi = -1e300;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces))
        for (const PointNode* c : {f->a, f->b, f->c}) {
            *lo = std::min(*lo, Dot(axis, Position(c)));
            *hi = std::max(*hi, Dot(axis, Position(c)));
        }
    if (!(*hi - *lo > tol)) return false;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        BooleanCharge(meter, 1);
        const P3 a = Position(f->a), b = Position(f->b), c = Position(f->c);
        const P3 n = Cross(b - a, c - a);
        const double length = Length(n);
        if (length == 0.0) continue;
        const double cosine = Dot(n, axis) / length;
        if (std::fabs(cosine) <= AXIS_COSINE) continue;
        if (std::fabs(cosine) < 1.0 - AXIS_COSINE) return false;
        const double end = cosine > 0 ? *hi : *lo;
        for (P3 p : {a, b, c})
            if (std::fabs(Dot(axis, p) - end) > tol) return false;
    }
    return true;
}

// The axes the first solid is a prism along, best first: the normals of its largest faces.
std::vector<P3> CandidateAxes(const SolidRecord* solid, WorkMeter* meter)
{
    std::vector<std::pair<double, P3>> faces;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        BooleanCharge(meter, 1);
        const P3 a = Position(f->a), b = Position(f->b), c = Position(f->c);
        const P3 n = Cross(b - a, c - a);
        if (Length(n) > 0.0) faces.push_back({Length(n), n * (1.0 / Length(n))});
    }
    std::sort(faces.begin(), faces.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<P3> axes;
    for (const auto& [area, n] : faces) {
        bool seen = false;
        for (P3 axis : axes) seen = seen || std::fabs(Dot(axis, n)) >= 1.0 - AXIS_COSINE;
        if (!seen) axes.push_back(AxisOf(n));
        if (axes.size() == 3) break;
    }
    return axes;
}

// The points of the end plane the outlines use, each once: a corner is known by the cell of
// the frame's grid it rounds to, so that corners of two prisms a rounding apart are one
// point, and keeps the coordinates of the first solid seen with it.
struct PlanePoints {
    std::vector<PlanarPoint> table;
    std::unordered_map<PlanarCell, uint32_t, PlanarCellHash> index;

    uint32_t Of(const Frame& frame, P3 p)
    {
        const double u = Coord(p, frame.ax) - frame.ou, v = Coord(p, frame.ay) - frame.ov;
        const PlanarCell cell{std::llround(u * frame.scale), std::llround(v * frame.scale)};
        auto [it, added] = index.insert({cell, static_cast<uint32_t>(table.size())});
        if (added) table.push_back({u, v});
        return it->second;
    }
};

// The lines of the base's outline that run along an axis of the plane (a wall's bottom, its
// top when level, its ends), and the cuts' points within the tolerance of one moved onto it:
// a cut that stops a rounding short of the bottom (an arch stood up by a quarter turn, whose
// cosine is not quite zero) or of an end (start plus width) would leave the wall a membrane
// as thin as that rounding across the opening, and a face of it along the floor.
struct BaseLines {
    std::vector<double> u, v;
    double tol = 0.0;

    // c onto the nearest of the lines within the tolerance, else c.
    double Onto(double c, const std::vector<double>& lines) const
    {
        auto it = std::lower_bound(lines.begin(), lines.end(), c);
        double best = c, gap = tol;
        if (it != lines.end() && *it - c <= gap) {
            best = *it;
            gap = *it - c;
        }
        if (it != lines.begin() && c - *(it - 1) <= gap) best = *(it - 1);
        return best;
    }
    PlanarPoint Snap(PlanarPoint p) const { return {Onto(p.x, u), Onto(p.y, v)}; }
};

BaseLines LinesOf(const std::vector<PlanarPoint>& points, const std::vector<PlanarEdge>& outline, double resolution)
{
    BaseLines lines;
    for (const PlanarEdge& e : outline) {
        const PlanarPoint &p = points[e.a], &q = points[e.b];
        if (p.x == q.x) lines.u.push_back(p.x);
        if (p.y == q.y) lines.v.push_back(p.y);
    }
    for (std::vector<double>* at : {&lines.u, &lines.v}) {
        std::sort(at->begin(), at->end());
        at->erase(std::unique(at->begin(), at->end()), at->end());
    }
    lines.tol = resolution;
    return lines;
}

typedef CGAL::Exact_predicates_inexact_constructions_kernel Exact;

// Whether the outline, its points at where, stays what it was at points: no edge shrunk to a
// point, the same turn round what it covers, and no edge that moved meeting another that it
// did not meet (two along one line from a shared end included). Checks each edge that moved
// against every other; false, the outline left as it is, past MOST_MOVED of them.
bool StaysSimple(const std::vector<PlanarEdge>& outline, const std::vector<PlanarPoint>& points,
                 const std::vector<PlanarPoint>& where, WorkMeter* meter)
{
    auto at = [](const std::vector<PlanarPoint>& table, uint32_t i) { return Exact::Point_2(table[i].x, table[i].y); };
    double before = 0.0, after = 0.0;
    std::vector<size_t> moved;
    for (size_t k = 0; k < outline.size(); k++) {
        const PlanarEdge& e = outline[k];
        const PlanarPoint &p = points[e.a], &q = points[e.b], &p2 = where[e.a], &q2 = where[e.b];
        before += p.x * q.y - q.x * p.y;
        after += p2.x * q2.y - q2.x * p2.y;
        if (p2.x == q2.x && p2.y == q2.y) return false;
        if (p.x != p2.x || p.y != p2.y || q.x != q2.x || q.y != q2.y) moved.push_back(k);
    }
    if (!(after * before > 0.0) || moved.size() > MOST_MOVED) return false;
    for (size_t k : moved) {
        const PlanarEdge& e = outline[k];
        for (size_t j = 0; j < outline.size(); j++) {
            if (j == k) continue;
            BooleanCharge(meter, 1);
            const PlanarEdge& f = outline[j];
            auto meet = [&](const std::vector<PlanarPoint>& table) {
                // From a shared end, two edges meet again only along one line, the same way.
                for (uint32_t s : {e.a, e.b})
                    for (uint32_t t : {f.a, f.b})
                        if (s == t) {
                            const Exact::Point_2 c = at(table, s), x = at(table, s == e.a ? e.b : e.a),
                                                 y = at(table, t == f.a ? f.b : f.a);
                            return CGAL::orientation(c, x, y) == CGAL::COLLINEAR && CGAL::angle(x, c, y) == CGAL::ACUTE;
                        }
                return CGAL::do_intersect(Exact::Segment_2(at(table, e.a), at(table, e.b)),
                                          Exact::Segment_2(at(table, f.a), at(table, f.b)));
            };
            if (meet(where) && !meet(points)) return false;
        }
    }
    return true;
}

// The cuts' points within the resolution of the base's lines moved onto them, but for the
// points of a cut that would so cross itself or shrink; points that land on one another made
// one. The base's points, the table's first baseCount, stay where they are.
void SnapToBase(std::vector<PlanarPoint>* points, size_t baseCount, const std::vector<PlanarEdge>& outline,
                std::vector<std::vector<PlanarEdge>>* cuts, double resolution, WorkMeter* meter)
{
    const BaseLines lines = LinesOf(*points, outline, resolution);
    if (lines.u.empty() && lines.v.empty()) return;
    std::vector<PlanarPoint> where(*points);
    bool any = false;
    for (size_t i = baseCount; i < points->size(); i++) {
        BooleanCharge(meter, 1);
        where[i] = lines.Snap((*points)[i]);
        any = any || where[i].x != (*points)[i].x || where[i].y != (*points)[i].y;
    }
    if (!any) return;
    // A point stays where it is when one of the cuts through it would not stay simple; the
    // cuts through it are looked at again then, until none changes.
    std::vector<std::vector<uint32_t>> cutsAt(points->size());
    for (uint32_t c = 0; c < cuts->size(); c++)
        for (const PlanarEdge& e : (*cuts)[c]) {
            BooleanCharge(meter, 1);
            if (cutsAt[e.a].empty() || cutsAt[e.a].back() != c) cutsAt[e.a].push_back(c);
        }
    std::vector<uint32_t> pending((*cuts).size());
    for (uint32_t c = 0; c < pending.size(); c++) pending[c] = c;
    std::vector<bool> queued(cuts->size(), true);
    while (!pending.empty()) {
        const uint32_t c = pending.back();
        pending.pop_back();
        queued[c] = false;
        if (StaysSimple((*cuts)[c], *points, where, meter)) continue;
        for (const PlanarEdge& e : (*cuts)[c]) {
            PlanarPoint& w = where[e.a];
            const PlanarPoint& p = (*points)[e.a];
            if (w.x == p.x && w.y == p.y) continue;
            w = p;
            for (uint32_t other : cutsAt[e.a])
                if (!queued[other]) {
                    queued[other] = true;
                    pending.push_back(other);
                }
        }
    }
    // Points on one place are the first of them, the base's before any cut's.
    struct PlaceHash {
        size_t operator()(const std::pair<double, double>& p) const
        {
            return std::hash<double>()(p.first) * 0x9E3779B97F4A7C15ull ^ std::hash<double>()(p.second);
        }
    };
    std::unordered_map<std::pair<double, double>, uint32_t, PlaceHash> first;
    std::vector<uint32_t> same(points->size());
    for (uint32_t i = 0; i < points->size(); i++) {
        BooleanCharge(meter, 1);
        (*points)[i] = where[i];
        same[i] = first.insert({{where[i].x, where[i].y}, i}).first->second;
    }
    for (std::vector<PlanarEdge>& cut : *cuts)
        for (PlanarEdge& e : cut) e = {same[e.a], same[e.b]};
}

// The outline of a prism in its near end plane, counter-clockwise around what it covers: the
// edges of its near end's faces that no other face of that end takes the other way, chained
// loop by loop. Empty when they make no closed loops.
std::vector<PlanarEdge> Outline(const SolidRecord* solid, const Frame& frame, WorkMeter* meter, PlanePoints* points)
{
    // Net uses of each edge, keyed by its ends, lesser first: + from the lesser, - towards it.
    std::unordered_map<uint64_t, int> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        BooleanCharge(meter, 1);
        const P3 a = Position(f->a), b = Position(f->b), c = Position(f->c);
        const P3 n = Cross(b - a, c - a);
        if (!(Dot(n, frame.axis) < -(1.0 - AXIS_COSINE) * Length(n))) continue;  // along the axis, or the far end
        const uint32_t g[3] = {points->Of(frame, a), points->Of(frame, b), points->Of(frame, c)};
        for (int k = 0; k < 3; k++) {
            const uint32_t p = g[k], q = g[(k + 1) % 3];
            if (p == q) continue;
            if (p < q) uses[static_cast<uint64_t>(p) << 32 | q]++;
            else uses[static_cast<uint64_t>(q) << 32 | p]--;
        }
    }
    // The near end is seen from behind: its faces' edges run clockwise; the outline is
    // chained the other way round.
    std::unordered_map<uint32_t, std::vector<uint32_t>> next;
    std::vector<uint32_t> starts;
    for (const auto& [key, net] : uses) {
        const uint32_t lesser = static_cast<uint32_t>(key >> 32), greater = static_cast<uint32_t>(key);
        for (int k = 0; k < std::abs(net); k++) {
            const uint32_t from = net > 0 ? greater : lesser, to = net > 0 ? lesser : greater;
            auto& out = next[from];
            if (out.empty()) starts.push_back(from);
            out.push_back(to);
        }
    }
    // In a fixed order, whatever the hash did.
    std::sort(starts.begin(), starts.end());
    std::vector<PlanarEdge> edges;
    for (uint32_t start : starts)
        for (auto& out = next[start]; !out.empty();) {
            uint32_t at = start;
            do {
                BooleanCharge(meter, 1);
                auto from = next.find(at);
                if (from == next.end() || from->second.empty()) return {};  // an open chain: no closed surface
                const uint32_t to = from->second.back();
                from->second.pop_back();
                edges.push_back({at, to});
                at = to;
            } while (at != start);
        }
    double area = 0.0;
    for (const PlanarEdge& e : edges) {
        const PlanarPoint &p = points->table[e.a], &q = points->table[e.b];
        area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) {
        std::reverse(edges.begin(), edges.end());
        for (PlanarEdge& e : edges) std::swap(e.a, e.b);
    }
    return edges;
}

// The prism of the region: its triangles at both ends, the far one facing along the axis,
// and two triangles up each boundary edge.
SolidRecord* Extrude(const Frame& frame, const std::vector<PlanarPoint>& points,
                     const std::vector<std::array<uint32_t, 3>>& triangles, const std::vector<PlanarEdge>& boundary,
                     WorkMeter* meter)
{
    SolidHold held;
    SolidRecord* solid = held.get();
    // The points the triangles use, at both ends (the table holds the prisms' corners that
    // the union covered too).
    std::vector<PointNode*> nodes(2 * points.size(), nullptr);
    std::vector<bool> used(points.size(), false);
    for (const auto& corners : triangles)
        for (uint32_t i : corners) used[i] = true;
    for (size_t i = 0; i < points.size(); i++)
        for (int far = 0; far < 2 && used[i]; far++) {
            BooleanCharge(meter, 1);
            PointNode* node = PointNodeCreate();
            if (!node) throw std::bad_alloc();
            const P3 p = frame.Point(points[i].x, points[i].y, far);
            node->position = Vec4Make(p.x, p.y, p.z);
            if (!ListAppend(solid->vertices, node)) {
                PointNodeDestroy(&node);
                throw std::bad_alloc();
            }
            nodes[2 * i + far] = node;
        }
    auto face = [&](PointNode* a, PointNode* b, PointNode* c) {
        BooleanCharge(meter, 1);
        FaceRecord* f = FaceCreate(solid, a, b, c);
        if (!f) throw std::bad_alloc();
        if (!ListAppend(solid->faces, f)) {
            FaceDestroy(&f);
            throw std::bad_alloc();
        }
    };
    for (const auto& [a, b, c] : triangles) {
        face(nodes[2 * a + 1], nodes[2 * b + 1], nodes[2 * c + 1]);
        face(nodes[2 * a], nodes[2 * c], nodes[2 * b]);
    }
    for (const auto& [p, q] : boundary) {
        face(nodes[2 * p], nodes[2 * q], nodes[2 * q + 1]);
        face(nodes[2 * p], nodes[2 * q + 1], nodes[2 * p + 1]);
    }
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    solid->shapeCode = SOLID_SHAPE_UNION;
    return held.Release();
}

}  // namespace

namespace {

// The union of the prisms, less it from base when base is given; see PrismsUnite and
// PrismSubtractAll.
bool Combine(const SolidRecord* base, const SolidRecord* const* prisms, size_t count, double tol, WorkMeter* meter,
             SolidRecord** out)
{
    *out = nullptr;
    const SolidRecord* first = base ? base : count > 0 ? prisms[0] : nullptr;
    if (!first || !first->faces) return false;
    // The rounding of the operands' largest coordinate: a cut that stops that near one of the
    // base's end planes or lines reaches it. One that stops short by more, even within the
    // tolerance, is cut as drawn: taken as reaching through, it lost the sliver it left (a
    // jamb 6e-7 m inside a mitred wall's stretch), and moved onto a line, a membrane's width.
    double largest = 0.0;
    for (size_t i = 0; i <= count; i++) {
        const SolidRecord* solid = i < count ? prisms[i] : base;
        if (!solid) continue;
        for (const Vec4* corner : {&solid->box.min, &solid->box.max})
            largest = std::max({largest, std::fabs(corner->x), std::fabs(corner->y), std::fabs(corner->z)});
    }
    const double resolution = CoordinateResolution(largest);
    Frame frame;
    bool found = false;
    for (P3 axis : CandidateAxes(first, meter)) {
        found = PrismEnds(first, axis, tol, meter, &frame.lo, &frame.hi);
        for (size_t i = 0; i < count && found; i++) {
            double lo, hi;
            found = prisms[i]->faces && PrismEnds(prisms[i], axis, tol, meter, &lo, &hi);
            // A cut of base reaches through it; prisms united share their ends.
            if (base) found = found && lo <= frame.lo + resolution && hi >= frame.hi - resolution;
            else found = found && std::fabs(lo - frame.lo) <= tol && std::fabs(hi - frame.hi) <= tol;
        }
        if (found) {
            frame.axis = axis;
            break;
        }
    }
    if (!found) return false;
    PlaneAxes(frame.axis, &frame.ax, &frame.ay);
    frame.drop = 3 - frame.ax - frame.ay;
    // The grid corners are merged on: a power of two, with the largest coordinate near 2^50,
    // far below any tolerance.
    BooleanExtent plane;
    for (size_t i = 0; i <= count; i++) {
        const SolidRecord* solid = i < count ? prisms[i] : base;
        if (!solid) continue;
        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
            BooleanCharge(meter, 1);
            const P3 p = Position(v);
            plane.Add(Coord(p, frame.ax), Coord(p, frame.ay), 0.0);
        }
    }
    double magnitude = 0.0;
    if (!plane.Empty()) {
        frame.ou = plane.Centre(0);
        frame.ov = plane.Centre(1);
        magnitude = std::max({std::fabs(plane.lo[0] - frame.ou), std::fabs(plane.hi[0] - frame.ou),
                              std::fabs(plane.lo[1] - frame.ov), std::fabs(plane.hi[1] - frame.ov)});
    }
    frame.scale = std::ldexp(1.0, 50 - std::max(0, std::ilogb(std::max(magnitude, 1e-300)) + 1));
    // The base's corners first, so that a cut's corner a rounding from one takes its place.
    PlanePoints points;
    std::vector<PlanarEdge> outline;
    if (base) {
        outline = Outline(base, frame, meter, &points);
        if (outline.empty()) return false;
    }
    const size_t baseCount = points.table.size();
    std::vector<std::vector<PlanarEdge>> outlines;
    for (size_t i = 0; i < count; i++) {
        outlines.push_back(Outline(prisms[i], frame, meter, &points));
        if (outlines.back().empty()) return false;
    }
    if (base) SnapToBase(&points.table, baseCount, outline, &outlines, resolution, meter);
    // The base's outline is of the first kind, the prisms' of the second; what is kept is
    // inside the base and no prism, or, with no base, inside a prism. All at once first:
    // prisms apart, or each crossing a few others, make few crossings. Once they pass the
    // points, the prisms cross one another far more (a stair of them each across the next
    // dozens) and are united a few at a time first, the crossings made so far dropped.
    PlanarTriangles triangles;
    std::vector<PlanarEdge> edges[PLANAR_KINDS];
    edges[0] = outline;
    for (const auto& part : outlines) edges[1].insert(edges[1].end(), part.begin(), part.end());
    const size_t given = points.table.size();
    // Crossings rounded first; where one bent an edge and a triangle of what is decided is
    // then as thin as a few roundings (a sliver beside a point on the bent edge, which the
    // wall would keep as a membrane, or a crack), everything again with exact crossings.
    for (bool exact = false;; exact = true) {
        points.table.resize(given);
        bool crowded = false;
        if (!PlanarTriangulate(&points.table, edges, given, &triangles, &crowded, meter, exact)) {
            if (meter->stopped) throw BooleanStopped();
            if (!crowded) return false;  // nothing with area: the prisms are flat
            points.table.resize(given);
            if (!PlanarUniteInto(&points.table, outlines, outline, 0, &triangles, meter, LAST_PRISMS, exact)) {
                if (meter->stopped) throw BooleanStopped();
                return false;
            }
        }
        if (exact || !triangles.bent || !PlanarHasSliver(triangles, points.table, base ? 0 : -1, meter)) break;
    }
    std::vector<bool> kept(triangles.corners.size());
    bool any = false;
    for (size_t f = 0; f < kept.size(); f++) {
        const auto& w = triangles.winding[f];
        kept[f] = base ? w[0] != 0 && w[1] == 0 : w[1] != 0;
        any = any || kept[f];
    }
    // Openings that cover the whole wall leave nothing: a solid with no faces.
    if (!any && !base) return false;
    std::vector<PlanarEdge> boundary;
    if (!PlanarBoundary(triangles, kept, &boundary, meter)) throw BooleanStopped();
    std::vector<std::array<uint32_t, 3>> corners;
    for (size_t f = 0; f < kept.size(); f++)
        if (kept[f]) corners.push_back(triangles.corners[f]);
    *out = Extrude(frame, points.table, corners, boundary, meter);
    return true;
}

}  // namespace

bool PrismsUnite(const SolidRecord* const* prisms, size_t count, double tol, WorkMeter* meter, SolidRecord** out)
{
    return Combine(nullptr, prisms, count, tol, meter, out);
}

bool PrismSubtractAll(const SolidRecord* base, const SolidRecord* const* prisms, size_t count, double tol,
                      WorkMeter* meter, SolidRecord** out)
{
    return Combine(base, prisms, count, tol, meter, out);
}
