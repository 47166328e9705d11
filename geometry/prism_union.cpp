#include "geometry/prism_union.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/list.h"
#include "geometry/bounding_box.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid_boolean_parts.h"

using namespace solid_boolean;

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// A prism's faces lie along its axis or across it to within this cosine.
constexpr double AXIS_COSINE = 1e-9;

struct IntPointHash {
    size_t operator()(const IntPoint& p) const
    {
        uint64_t h = static_cast<uint64_t>(p.X) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(p.Y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};
struct EdgeHash {
    size_t operator()(const std::pair<IntPoint, IntPoint>& e) const
    {
        return IntPointHash()(e.first) * 31 + IntPointHash()(e.second);
    }
};

P3 Position(const PointNode* n) { return {n->position.x, n->position.y, n->position.z}; }

double& At(P3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The prisms' common axis and end planes, and how their end plane is seen in two dimensions:
// along the axis's largest coordinate, which is positive, so that turning left in the plane
// is turning left seen from the far end.
struct Frame {
    P3 axis;
    int ax = 0, ay = 1, drop = 2;
    double lo = 0.0, hi = 0.0;  // the end planes, as axis . point
    double scale = 1.0;         // of the clipper's integer coordinates

    IntPoint Grid(P3 p) const
    {
        return IntPoint(static_cast<ClipperLib::cInt>(std::llround(Coord(p, ax) * scale)),
                        static_cast<ClipperLib::cInt>(std::llround(Coord(p, ay) * scale)));
    }
    // The point of the end plane at (u, v), or of the far one.
    P3 Point(double u, double v, bool far) const
    {
        P3 p{0, 0, 0};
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

// The outline of a prism in its near end plane, counter-clockwise around what it covers: the
// edges of its near end's faces that no other face of that end takes the other way, chained.
// The original point of every corner is kept by its grid point.
Paths Outline(const SolidRecord* solid, const Frame& frame, WorkMeter* meter,
              std::unordered_map<IntPoint, std::pair<double, double>, IntPointHash>* original)
{
    // Net uses of each edge, keyed from its lesser end: + from it, - towards it.
    std::unordered_map<std::pair<IntPoint, IntPoint>, int, EdgeHash> uses;
    auto less = [](const IntPoint& p, const IntPoint& q) { return p.X < q.X || (p.X == q.X && p.Y < q.Y); };
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        BooleanCharge(meter, 1);
        const P3 a = Position(f->a), b = Position(f->b), c = Position(f->c);
        const P3 n = Cross(b - a, c - a);
        if (!(Dot(n, frame.axis) < -(1.0 - AXIS_COSINE) * Length(n))) continue;  // along the axis, or the far end
        IntPoint g[3];
        P3 corners[3] = {a, b, c};
        for (int k = 0; k < 3; k++) {
            g[k] = frame.Grid(corners[k]);
            original->insert({g[k], {Coord(corners[k], frame.ax), Coord(corners[k], frame.ay)}});
        }
        for (int k = 0; k < 3; k++) {
            const IntPoint& p = g[k];
            const IntPoint& q = g[(k + 1) % 3];
            if (p == q) continue;
            if (less(p, q)) uses[{p, q}]++;
            else uses[{q, p}]--;
        }
    }
    // The near end is seen from behind: its faces' edges run clockwise; the outline is
    // chained the other way round.
    std::unordered_map<IntPoint, std::vector<IntPoint>, IntPointHash> next;
    for (const auto& [edge, net] : uses)
        for (int k = 0; k < std::abs(net); k++) {
            if (net > 0) next[edge.second].push_back(edge.first);
            else next[edge.first].push_back(edge.second);
        }
    Paths loops;
    for (auto& [start, out] : next)
        while (!out.empty()) {
            Path loop;
            IntPoint at = start;
            do {
                BooleanCharge(meter, 1);
                loop.push_back(at);
                auto from = next.find(at);
                if (from == next.end() || from->second.empty()) break;  // an open chain: no closed surface
                at = from->second.back();
                from->second.pop_back();
            } while (!(at == start));
            if (loop.size() >= 3) loops.push_back(std::move(loop));
        }
    double area = 0.0;
    for (const Path& loop : loops) area += ClipperLib::Area(loop);
    if (area < 0)
        for (Path& loop : loops) ClipperLib::ReversePath(loop);
    return loops;
}

size_t PointsOf(const Paths& paths)
{
    size_t points = 0;
    for (const Path& p : paths) points += p.size();
    return points;
}

// The clipper could not order the crossings it found: the solids are left to the boolean.
struct ClipFailed {};

// One operation of the clipper on two sets of outlines, charged as a sweep.
Paths Clip(ClipperLib::ClipType type, const Paths& subject, const Paths& clip, WorkMeter* meter)
{
    if (subject.empty() && clip.empty()) return Paths();
    BooleanCharge(meter, 4 * (PointsOf(subject) + PointsOf(clip)));
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths out;
    if (!clipper.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) throw ClipFailed();
    return out;
}

// The union of the outlines from begin to end, by halves: each union is made of the two
// made before it, so that the crossings looked at are those of their outlines alone.
Paths UniteRange(std::vector<Paths>& outlines, size_t begin, size_t end, WorkMeter* meter)
{
    if (end - begin == 1) return std::move(outlines[begin]);
    const size_t middle = begin + (end - begin) / 2;
    Paths left = UniteRange(outlines, begin, middle, meter);
    Paths right = UniteRange(outlines, middle, end, meter);
    return Clip(ClipperLib::ctUnion, left, right, meter);
}

// The outlines that fit in this many points are taken from one another whole.
constexpr size_t STRIP_POINTS = 4096;

// A line the strips were cut along: x = at, or y = at.
struct Seam {
    bool alongX;
    ClipperLib::cInt at;
};

// outline less region, strip by strip across the plane, the strips' pieces side by side with
// their seams. The clipper joins the pieces of a result polygon by walking the whole of it
// for each join: a wall whose top edge runs through thousands of openings, made at once (or
// united again strip to strip), would cost the openings times the points.
Paths DifferenceByStrips(const Paths& outline, const Paths& region, WorkMeter* meter, std::vector<Seam>* seams)
{
    if (region.empty() || PointsOf(outline) + PointsOf(region) <= STRIP_POINTS)
        return Clip(ClipperLib::ctDifference, outline, region, meter);
    // The strips run across the longer side of the outlines' box, and reach just past them:
    // edges far longer would cross the others at places the clipper rounds out of order.
    const IntPoint& first = region.front().front();
    IntPoint lo = first, hi = first;
    for (const Paths* paths : {&outline, &region})
        for (const Path& p : *paths)
            for (const IntPoint& g : p) {
                lo = IntPoint(std::min(lo.X, g.X), std::min(lo.Y, g.Y));
                hi = IntPoint(std::max(hi.X, g.X), std::max(hi.Y, g.Y));
            }
    const bool alongX = hi.X - lo.X >= hi.Y - lo.Y;
    std::vector<ClipperLib::cInt> at;
    for (const Path& p : region)
        for (const IntPoint& g : p) at.push_back(alongX ? g.X : g.Y);
    std::nth_element(at.begin(), at.begin() + at.size() / 2, at.end());
    const ClipperLib::cInt seam = at[at.size() / 2];
    // Each strip is narrower than the one it was cut from, so the halving ends.
    if (seam <= *std::min_element(at.begin(), at.end()) || seam >= *std::max_element(at.begin(), at.end()))
        return Clip(ClipperLib::ctDifference, outline, region, meter);
    seams->push_back({alongX, seam});
    Paths pieces;
    for (int side = 0; side < 2; side++) {
        IntPoint from(lo.X - 1, lo.Y - 1), to(hi.X + 1, hi.Y + 1);
        (side == 0 ? (alongX ? to.X : to.Y) : (alongX ? from.X : from.Y)) = seam;
        const Paths strip = {{from, IntPoint(to.X, from.Y), to, IntPoint(from.X, to.Y)}};
        Paths half = DifferenceByStrips(Clip(ClipperLib::ctIntersection, outline, strip, meter),
                                        Clip(ClipperLib::ctIntersection, region, strip, meter), meter, seams);
        for (Path& p : half) pieces.push_back(std::move(p));
    }
    return pieces;
}

typedef std::pair<IntPoint, IntPoint> Edge;

// The edges of the outlines, the region on their left, with what runs along a seam taken as
// much one way as the other: where pieces of both strips meet it, their edges cancel, and
// only stretches where the region ends at the line are left. Both sides meet a seam at the
// same points, where the same edges cross the same line.
std::vector<Edge> EdgesBetweenSeams(const Paths& outlines, const std::vector<Seam>& seams, WorkMeter* meter)
{
    std::unordered_map<ClipperLib::cInt, int> seamOf[2];  // by the line's coordinate
    for (const Seam& seam : seams) seamOf[seam.alongX ? 0 : 1].insert({seam.at, 0});
    std::map<std::pair<int, ClipperLib::cInt>, std::vector<std::pair<ClipperLib::cInt, int>>> along;
    std::vector<Edge> edges;
    for (const Path& loop : outlines)
        for (size_t k = 0; k < loop.size(); k++) {
            BooleanCharge(meter, 1);
            const IntPoint& p = loop[k];
            const IntPoint& q = loop[(k + 1) % loop.size()];
            if (p == q) continue;
            int axis = -1;
            if (p.X == q.X && seamOf[0].count(p.X)) axis = 0;
            else if (p.Y == q.Y && seamOf[1].count(p.Y)) axis = 1;
            if (axis < 0) {
                edges.push_back({p, q});
                continue;
            }
            const ClipperLib::cInt from = axis == 0 ? p.Y : p.X, to = axis == 0 ? q.Y : q.X;
            const int sense = to > from ? 1 : -1;
            auto& events = along[{axis, axis == 0 ? p.X : p.Y}];
            events.push_back({std::min(from, to), sense});
            events.push_back({std::max(from, to), -sense});
        }
    for (auto& [line, events] : along) {
        std::sort(events.begin(), events.end());
        int net = 0;
        for (size_t i = 0; i + 1 < events.size(); i++) {
            net += events[i].second;
            if (net == 0 || events[i].first == events[i + 1].first) continue;
            auto point = [&](ClipperLib::cInt c) { return line.first == 0 ? IntPoint(line.second, c) : IntPoint(c, line.second); };
            if (net > 0) edges.push_back({point(events[i].first), point(events[i + 1].first)});
            else edges.push_back({point(events[i + 1].first), point(events[i].first)});
        }
    }
    return edges;
}

// The triangles of the region the outlines bound, by a constrained Delaunay triangulation of
// their edges, kept where they lie inside an odd number of them (the union's outlines and
// holes nest). Each triangle counter-clockwise, and each boundary edge with the region on
// its left, on indexes into the points, which grow by any the triangulation had to make.
struct VertexInfo {
    int32_t id = -1;
};
struct FaceInfo {
    int nesting = -1;
};
typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
typedef CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel> VertexBase;
typedef CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel> FaceInfoBase;
typedef CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase> FaceBase;
typedef CGAL::Triangulation_data_structure_2<VertexBase, FaceBase> Structure;
typedef CGAL::Constrained_Delaunay_triangulation_2<Kernel, Structure, CGAL::Exact_predicates_tag> Delaunay;

void Triangulate(const std::vector<Edge>& edges, std::vector<std::pair<double, double>>* points,
                 const std::unordered_map<IntPoint, int32_t, IntPointHash>& index, WorkMeter* meter,
                 std::vector<int32_t>* triangles, std::vector<std::pair<int32_t, int32_t>>* boundary)
{
    Delaunay cdt;
    std::vector<std::pair<Kernel::Point_2, VertexInfo>> sites;
    sites.reserve(points->size());
    for (size_t i = 0; i < points->size(); i++)
        sites.push_back({Kernel::Point_2((*points)[i].first, (*points)[i].second), VertexInfo{static_cast<int32_t>(i)}});
    // Locating, inserting and mending about a point: a few steps of the log of their count.
    BooleanCharge(meter, 32 * sites.size());
    cdt.insert(sites.begin(), sites.end());
    std::vector<Delaunay::Vertex_handle> handle(points->size());
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) handle[v->info().id] = v;
    for (size_t i = 0; i < handle.size(); i++)
        if (handle[i] == Delaunay::Vertex_handle()) handle[i] = cdt.insert(sites[i].first);  // a point met twice
    for (const auto& [from, to] : edges) {
        BooleanCharge(meter, 4);
        Delaunay::Vertex_handle p = handle[index.at(from)], q = handle[index.at(to)];
        if (p != q) cdt.insert_constraint(p, q);
    }
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (v->info().id < 0) {
            v->info().id = static_cast<int32_t>(points->size());
            points->push_back({v->point().x(), v->point().y()});
        }
    // Nesting by a flood from outside, one level more across each constraint.
    std::deque<Delaunay::Face_handle> border{cdt.infinite_face()};
    for (int level = 0; !border.empty(); level++) {
        std::deque<Delaunay::Face_handle> next;
        while (!border.empty()) {
            Delaunay::Face_handle start = border.front();
            border.pop_front();
            if (start->info().nesting != -1) continue;
            std::deque<Delaunay::Face_handle> queue{start};
            start->info().nesting = level;
            while (!queue.empty()) {
                Delaunay::Face_handle f = queue.front();
                queue.pop_front();
                BooleanCharge(meter, 1);
                for (int i = 0; i < 3; i++) {
                    Delaunay::Face_handle n = f->neighbor(i);
                    if (n->info().nesting != -1) continue;
                    if (cdt.is_constrained({f, i})) {
                        next.push_back(n);
                    } else {
                        n->info().nesting = level;
                        queue.push_back(n);
                    }
                }
            }
        }
        border.swap(next);
    }
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (f->info().nesting % 2 != 1) continue;
        for (int i = 0; i < 3; i++) triangles->push_back(f->vertex(i)->info().id);
        for (int i = 0; i < 3; i++)
            if (cdt.is_constrained({f, i}) && f->neighbor(i)->info().nesting % 2 != 1)
                boundary->push_back({f->vertex(Delaunay::ccw(i))->info().id, f->vertex(Delaunay::cw(i))->info().id});
    }
}

// The prism of the region: its triangles at both ends, the far one facing along the axis,
// and two triangles up each boundary edge.
SolidRecord* Extrude(const Frame& frame, const std::vector<std::pair<double, double>>& points,
                     const std::vector<int32_t>& triangles, const std::vector<std::pair<int32_t, int32_t>>& boundary,
                     WorkMeter* meter)
{
    SolidRecord* solid = SolidCreate();
    if (!solid) throw std::bad_alloc();
    struct Holder {
        SolidRecord* solid;
        ~Holder() { SolidDestroy(&solid); }
    } holder{solid};
    std::vector<PointNode*> nodes(2 * points.size());
    for (size_t i = 0; i < points.size(); i++)
        for (int far = 0; far < 2; far++) {
            BooleanCharge(meter, 1);
            PointNode* node = PointNodeCreate();
            if (!node) throw std::bad_alloc();
            const P3 p = frame.Point(points[i].first, points[i].second, far);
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
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        face(nodes[2 * a + 1], nodes[2 * b + 1], nodes[2 * c + 1]);
        face(nodes[2 * a], nodes[2 * c], nodes[2 * b]);
    }
    for (const auto& [p, q] : boundary) {
        face(nodes[2 * p], nodes[2 * q], nodes[2 * q + 1]);
        face(nodes[2 * p], nodes[2 * q + 1], nodes[2 * p + 1]);
    }
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    solid->shapeCode = SOLID_SHAPE_UNION;
    holder.solid = nullptr;
    return solid;
}

}  // namespace

namespace {

// The union of the prisms, less it from base when base is given; see PrismsUnite and
// PrismSubtractAll.
bool CombineOutlines(const SolidRecord* base, const SolidRecord* const* prisms, size_t count, double tol,
                     WorkMeter* meter, SolidRecord** out)
{
    *out = nullptr;
    const SolidRecord* first = base ? base : count > 0 ? prisms[0] : nullptr;
    if (!first || !first->faces) return false;
    Frame frame;
    bool found = false;
    for (P3 axis : CandidateAxes(first, meter)) {
        found = PrismEnds(first, axis, tol, meter, &frame.lo, &frame.hi);
        for (size_t i = 0; i < count && found; i++) {
            double lo, hi;
            found = prisms[i]->faces && PrismEnds(prisms[i], axis, tol, meter, &lo, &hi);
            // A cut of base reaches through it; prisms united share their ends.
            if (base) found = found && lo <= frame.lo + tol && hi >= frame.hi - tol;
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
    // The clipper's grid: a power of two, with the largest coordinate near 2^50, so that
    // its crossings are exact to far below any tolerance and its products stay in range.
    double magnitude = 0.0;
    std::vector<std::pair<double, size_t>> order;
    for (size_t i = 0; i <= count; i++) {
        const SolidRecord* solid = i < count ? prisms[i] : base;
        if (!solid) continue;
        double lo = 1e300, hi = -1e300;
        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
            BooleanCharge(meter, 1);
            const P3 p = Position(v);
            magnitude = std::max({magnitude, std::fabs(Coord(p, frame.ax)), std::fabs(Coord(p, frame.ay))});
            lo = std::min(lo, Coord(p, frame.ax));
            hi = std::max(hi, Coord(p, frame.ax));
        }
        if (i < count) order.push_back({lo + hi, i});
    }
    frame.scale = std::ldexp(1.0, 50 - std::max(0, std::ilogb(std::max(magnitude, 1e-300)) + 1));
    // Outlines next to one another along the plane are united first.
    std::sort(order.begin(), order.end());
    std::unordered_map<IntPoint, std::pair<double, double>, IntPointHash> original;
    std::vector<Paths> outlines;
    for (const auto& [key, i] : order) {
        outlines.push_back(Outline(prisms[i], frame, meter, &original));
        if (outlines.back().empty()) return false;
    }
    Paths region = outlines.empty() ? Paths() : UniteRange(outlines, 0, outlines.size(), meter);
    std::vector<Seam> seams;
    if (base) {
        Paths outline = Outline(base, frame, meter, &original);
        if (outline.empty()) return false;
        region = DifferenceByStrips(outline, region, meter, &seams);
    }
    const std::vector<Edge> edges = EdgesBetweenSeams(region, seams, meter);
    // Corners of the solids keep their own coordinates; crossings come off the grid.
    std::vector<std::pair<double, double>> points;
    std::unordered_map<IntPoint, int32_t, IntPointHash> index;
    for (const Edge& edge : edges)
        for (const IntPoint& g : {edge.first, edge.second}) {
            if (index.count(g)) continue;
            index[g] = static_cast<int32_t>(points.size());
            auto it = original.find(g);
            points.push_back(it != original.end() ? it->second
                                                  : std::make_pair(static_cast<double>(g.X) / frame.scale,
                                                                   static_cast<double>(g.Y) / frame.scale));
        }
    std::vector<int32_t> triangles;
    std::vector<std::pair<int32_t, int32_t>> boundary;
    // Openings that cover the whole wall leave no edges: no triangles, and nothing to flood.
    if (!edges.empty()) Triangulate(edges, &points, index, meter, &triangles, &boundary);
    if (triangles.empty() && !base) return false;
    *out = Extrude(frame, points, triangles, boundary, meter);
    return true;
}

bool Combine(const SolidRecord* base, const SolidRecord* const* prisms, size_t count, double tol, WorkMeter* meter,
             SolidRecord** out)
{
    try {
        return CombineOutlines(base, prisms, count, tol, meter, out);
    } catch (const ClipFailed&) {
        return false;
    } catch (const ClipperLib::clipperException&) {
        return false;
    }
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
