#include "geometry/planar_union.h"

// The rounded triangulation bends an edge through a crossing rounded off it, and the exact one
// keeps its constraints in a hierarchy: debug builds would otherwise warn, at every crossing,
// that crossings are constructed without one.
#define CGAL_NO_CDT_2_WARNING
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/hilbert_sort.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory_resource>
#include <cmath>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "base/work_prices.h"
#include "geometry/pair_table.h"

namespace {

constexpr uint32_t NONE = UINT32_MAX;
// Parts united at a time: a level's triangulations cost about all its points, so fewer levels
// cost less, while each group's own crossings inside its union are still made. The first
// level's parts are the holes themselves, every two of a group crossing (a stair of squares),
// so its groups are smaller; the last few parts go in with the other kind at once.
constexpr std::size_t FIRST_GROUP = 4;
constexpr std::size_t GROUP = 8;
// Loops of at most this many edges go into a triangulation whole, one after another.
constexpr std::size_t SMALL_LOOP = 64;
constexpr int UNSEEN = INT_MIN;
// Rounded crossings an edge may make past the count of edges already in before they are
// taken to run on without end.
constexpr uint64_t RUNAWAY_SLACK = 64;

struct VertexInfo {
    uint32_t index = NONE;
};
typedef std::array<int, PLANAR_KINDS> Winding;

// The putting in of one edge stops by this (the triangulation left to be thrown away) when the
// meter says stop or the crossings run out.
struct Interrupted {};

// Each crossing is charged to the meter as it is made, and counted.
struct CrossingMeter {
    WorkMeter* meter = nullptr;
    uint64_t crossingsLeft = UINT64_MAX;
    // Crossings that bent an edge.
    uint32_t bent = 0;
    // What one crossing costs; more once the triangulation outgrows the cache.
    uint64_t crossingWork = PLANAR_CROSSING_WORK;
    bool large = false;
    // The crossings the edge being put in may still make, its pieces' and the edges' it bends
    // included, and whether it made more: rounding without end.
    uint64_t putLeft = UINT64_MAX;
    bool runaway = false;

    void Charge()
    {
        if (crossingsLeft == 0 || (meter && meter->Step(crossingWork))) throw Interrupted();
        crossingsLeft--;
    }
};

template <class K>
struct Bases {
    typedef CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, K> VertexBase;
    typedef CGAL::Triangulation_face_base_with_info_2<Winding, K> FaceInfo;
    typedef CGAL::Constrained_triangulation_face_base_2<K, FaceInfo> FaceBase;
    typedef CGAL::Triangulation_data_structure_2<VertexBase, FaceBase> Structure;
    typedef CGAL::Constrained_Delaunay_triangulation_2<K, Structure, CGAL::Exact_intersections_tag> Delaunay;
};
// Points are ordered in doubles: they are the table's own, and an order needs no exactness.
typedef CGAL::Exact_predicates_inexact_constructions_kernel Plain;
typedef Bases<Plain>::Delaunay PlainDelaunay;

// Delaunay: no flat triangles where points line up. Exact predicates; a crossing of two edges
// computed exactly, then rounded to a point. The triangulation would put it into the edge it
// cuts wherever it rounds to: a rounding off the edge, past a triangle as thin, or onto a
// point already there would leave triangles turned over, or a second vertex in one place.
// Such a crossing goes where it lies instead, and the edge it cuts bends through it; a
// crossing a few roundings from a point is that point (else each next crossing of the bent
// edge could come a rounding further on, without end). Fast, and right unless crossings come
// within a few roundings of one another (edges turned a hair apart, all through one place):
// there the walk along an edge's pieces finds no path, the winding numbers disagree across a
// piece, or the crossings of one edge going in (the edges it bent going back in included)
// outrun the edges already in, and the exact triangulation below does the work again.
class Rounded : public PlainDelaunay, public CrossingMeter {
public:
    typedef Plain Kernel;
    // An edge's own record: none, its pieces are walked.
    typedef bool Id;

    // A crossing lies exactly on each of its two edges that runs along an axis, the one put in
    // as well as the one it cuts: kept on the cut one alone, the edge put in (a wall's bottom
    // across a door sunk below the floor) bent a rounding off its line there, uncounted, and
    // the wall kept a face across the next doorway on that line.
    Vertex_handle intersect(Face_handle f, int i, Vertex_handle va, Vertex_handle vb) override
    {
        const Point &pa = va->point(), &pb = vb->point();
        const Point &pc = f->vertex(cw(i))->point(), &pd = f->vertex(ccw(i))->point();
        Point crossing;
        if (!CGAL::intersection(geom_traits(), pa, pb, pc, pd, crossing, CGAL::Exact_intersections_tag()))
            crossing = CGAL::midpoint(pc, pd);
        const Point onAxes(pa.x() == pb.x() ? pa.x() : crossing.x(), pa.y() == pb.y() ? pa.y() : crossing.y());
        return virtual_insert(onAxes, EDGE, f, i);
    }

    Vertex_handle virtual_insert(const Point& rounded, Locate_type lt, Face_handle loc, int li) override
    {
        if (lt != EDGE || !loc->is_constrained(li)) return PlainDelaunay::virtual_insert(rounded, lt, loc, li);
        Charge();
        if (putLeft-- == 0) {
            runaway = true;
            throw Interrupted();
        }
        const Vertex_handle c = loc->vertex(cw(li)), d = loc->vertex(ccw(li));
        // On an edge along an axis (a wall's ends, bottom and top, most outlines) a crossing
        // lies exactly, and the edge stays straight: bent a rounding off its line, it would
        // leave a triangle as flat against the points on that line, and a membrane.
        const Point a(c->point().x() == d->point().x() ? c->point().x() : rounded.x(),
                      c->point().y() == d->point().y() ? c->point().y() : rounded.y());
        const double near = 16 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(a.x()), std::fabs(a.y()));
        auto gap = [&](Vertex_handle v) {
            return std::max(std::fabs(v->point().x() - a.x()), std::fabs(v->point().y() - a.y()));
        };
        if (orientation(c->point(), d->point(), a) == CGAL::COLLINEAR && collinear_between(c->point(), a, d->point()) &&
            gap(c) > near && gap(d) > near)
            return PlainDelaunay::virtual_insert(a, lt, loc, li);
        bent++;
        if (gap(c) <= near || gap(d) <= near) return gap(c) <= gap(d) ? c : d;
        // The edge is free to flip once no longer kept; the crossing is looked for from its end.
        remove_constrained_edge(loc, li);
        Locate_type at;
        int ai;
        const Face_handle f = locate(a, at, ai, c->face());
        Vertex_handle v;
        if (at == VERTEX) {
            v = f->vertex(ai);
        } else {
            double best = near;
            for (int k = 0; k < 3; k++)
                if (!is_infinite(f->vertex(k)) && gap(f->vertex(k)) <= best) {
                    v = f->vertex(k);
                    best = gap(v);
                }
        }
        if (v == Vertex_handle()) v = PlainDelaunay::virtual_insert(a, at, f, ai);
        PlainDelaunay::insert_constraint(c, v);
        PlainDelaunay::insert_constraint(v, d);
        return v;
    }

    Id Put(Vertex_handle a, Vertex_handle b)
    {
        PlainDelaunay::insert_constraint(a, b);
        return true;
    }
    // Calls visit on each piece of the edge from a to b, in order from a. False when the
    // triangulation holds no such path.
    template <class Visit>
    bool Pieces(Vertex_handle a, Vertex_handle b, Id, Visit visit);
    struct WalkScratch {
        std::vector<Vertex_handle> path;
        std::vector<std::size_t> from;  // where each point's neighbours begin in left
        std::vector<std::pair<double, Vertex_handle>> left;
    } walk;
};

// Exact predicates and exact crossings: a crossing of two edges is the point where they
// cross, not a rounding of it, so the pieces of an edge lie on it and meet end to end, and no
// crossing lands off the edge it cuts, on a point beside it or past a thin triangle. The
// crossings are rounded once, when the triangles are handed out. The constraint hierarchy
// keeps each edge's pieces in order, and every crossing is computed from the two edges as
// drawn, so that a crossing of a piece of a piece is no deeper a construction than the first.
// Several times as dear as the rounded one where edges cross much.
typedef CGAL::Exact_predicates_exact_constructions_kernel Precise;
typedef CGAL::Constrained_triangulation_plus_2<Bases<Precise>::Delaunay> PrecisePlus;
class Exact : public PrecisePlus, public CrossingMeter {
public:
    typedef Precise Kernel;
    typedef Constraint_id Id;
    // The ends of the edge being put in, as drawn.
    Point drawnA, drawnB;

    // A crossing made exactly is a rational, and wherever edges cross at a hair's angle the
    // tests near it afterwards are worked in rationals too: timed on slits turned a
    // nanoradian apart, it costs some thirty rounded crossings; where edges cross well apart
    // the tests' intervals decide them, and a few. Charged between.
    Exact() { crossingWork = 16 * PLANAR_POINT_WORK; }

    // The hierarchy's own would look for the crossed edge's ends along all the points already
    // on it, on every crossing: an outline cut by n notches would cost n squared. Edges go in
    // whole, two points each, so a constraint's ends are its first and last points.
    Vertex_handle intersect(Face_handle f, int i, Vertex_handle, Vertex_handle) override
    {
        Charge();
        const auto* crossed = contexts_begin(f->vertex(cw(i)), f->vertex(ccw(i)))->id().vl_ptr();
        const Point& c = crossed->front().point();
        const Point& d = crossed->back().point();
        Point at;
        CGAL::intersection(geom_traits(), drawnA, drawnB, c, d, at, CGAL::Exact_intersections_tag());
        // Made now, its approximation narrowed to the rational: left lazy, the interval of a
        // crossing at a hair's angle spans thousands of roundings along its edges, and every
        // test near it (each flip about it included) fell through to the rationals.
        CGAL::exact(at);
        return insert(at, PrecisePlus::EDGE, f, i);
    }

    Id Put(Vertex_handle a, Vertex_handle b)
    {
        drawnA = a->point();
        drawnB = b->point();
        return PrecisePlus::insert_constraint(a, b);
    }
    template <class Visit>
    bool Pieces(Vertex_handle a, Vertex_handle, Id id, Visit visit)
    {
        auto v = vertices_in_constraint_begin(id), end = vertices_in_constraint_end(id);
        // The constraint runs from where it was put in, which may be the edge's far end.
        if (*v == a) {
            for (auto w = std::next(v); w != end; v = w++) visit(*v, *w);
        } else {
            std::vector<Vertex_handle> way(v, end);
            for (std::size_t k = way.size() - 1; k > 0; k--) visit(way[k], way[k - 1]);
        }
        return true;
    }
};

typedef CGAL::Spatial_sort_traits_adapter_2<Plain, CGAL::Pointer_property_map<Plain::Point_2>::type> SortTraits;

// Room for need items, the capacity at least doubled when it grows: a table that many
// triangulations add to, each reserving its own few more, is not copied whole each time.
template <class Item>
void ReserveDoubling(std::vector<Item>* table, std::size_t need)
{
    if (need > table->capacity()) table->reserve(std::max(need, 2 * table->capacity()));
}

uint64_t PairKey(uint32_t a, uint32_t b) { return static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b); }

// From each point the walk along an edge's pieces (points lying on it, or crossings rounded
// next to it, cut it into) takes b itself, else the constrained neighbour nearest the line
// that does not go back, and turns back from a dead end: a point of another edge along the
// line, a rounding beside the piece this edge goes on with, or a crossing rounded onto a
// point beside the line. It keeps its path, and the neighbours left to try at each point of
// it, the best last, from one walk to the next.
template <class Visit>
bool Rounded::Pieces(Vertex_handle a, Vertex_handle b, Id, Visit visit)
{
    const Point &pa = a->point(), &pb = b->point();
    const double dx = pb.x() - pa.x(), dy = pb.y() - pa.y();
    // How far from the line a piece's end may lie, times the edge's length: a few roundings
    // of the largest coordinate, far less than anything drawn.
    const double length = std::hypot(dx, dy);
    const double slack = 1e-9 * std::max({length, std::fabs(pa.x()), std::fabs(pa.y()), std::fabs(pb.x()), std::fabs(pb.y())}) * length;
    const std::size_t most = number_of_vertices();
    walk.path.clear();
    walk.from.clear();
    walk.left.clear();
    // Goes to v, with the neighbours to try from there.
    auto step = [&](Vertex_handle v, Vertex_handle previous) {
        walk.path.push_back(v);
        walk.from.push_back(walk.left.size());
        if (v == b) return true;
        Face_circulator f = incident_faces(v), end = f;
        std::size_t around = 0;
        do {
            if (++around > most) return false;  // no fan round v: nothing to walk
            const int j = f->index(v);
            const Vertex_handle w = f->vertex(f->cw(j));
            if (is_infinite(w) || w == previous || !f->is_constrained(f->ccw(j))) continue;
            if (w == b) {
                walk.left.resize(walk.from.back());
                walk.left.push_back({0.0, b});
                return true;
            }
            const double ex = w->point().x() - v->point().x(), ey = w->point().y() - v->point().y();
            if (ex * dx + ey * dy < -slack) continue;  // back, by more than a rounding
            const double off = std::fabs((w->point().x() - pa.x()) * dy - (w->point().y() - pa.y()) * dx);
            if (off <= slack) walk.left.push_back({-off, w});
        } while (++f != end);
        std::sort(walk.left.begin() + walk.from.back(), walk.left.end(),
                  [](const auto& p, const auto& q) { return p.first < q.first; });
        return true;
    };
    if (!step(a, Vertex_handle())) return false;
    for (std::size_t tried = 0; walk.path.back() != b;) {
        if (++tried > most) return false;
        if (walk.left.size() == walk.from.back()) {
            walk.path.pop_back();
            walk.from.pop_back();
            if (walk.path.empty()) return false;
            continue;
        }
        const Vertex_handle next = walk.left.back().second;
        walk.left.pop_back();
        if (!step(next, walk.path.back())) return false;
    }
    for (std::size_t k = 0; k + 1 < walk.path.size(); k++) visit(walk.path[k], walk.path[k + 1]);
    return true;
}

// How each kind's winding number steps across each piece of edge, by the pair of its points.
typedef PairTable<Winding> StepTable;

// Winding numbers of every face, from 0 on the unbounded side: crossing a piece of edge from
// its left (the face's own counter-clockwise side) adds what the piece's step says.
// False when meter says stop, or when two faces' numbers disagree with the piece between
// them: the pieces walked are not the edges' own.
template <class T>
bool Classify(T& t, const StepTable& steps, WorkMeter* meter)
{
    for (typename T::Face_handle f : t.all_face_handles()) f->info()[0] = UNSEEN;
    std::deque<typename T::Face_handle> queue{t.infinite_face()};
    t.infinite_face()->info() = Winding{};
    const uint64_t faceWork = PlanarWorkAt(PLANAR_FACE_CLASSIFY_WORK, t.number_of_vertices());
    while (!queue.empty()) {
        typename T::Face_handle f = queue.front();
        queue.pop_front();
        if (meter && meter->Step(faceWork)) return false;
        for (int i = 0; i < 3; i++) {
            typename T::Face_handle g = f->neighbor(i);
            Winding w = f->info();
            if (f->is_constrained(i)) {
                uint32_t u = f->vertex(f->ccw(i))->info().index, v = f->vertex(f->cw(i))->info().index;
                if (const Winding* found = steps.Find(PairKey(u, v)))
                    for (int k = 0; k < PLANAR_KINDS; k++) w[k] += u < v ? (*found)[k] : -(*found)[k];
            }
            if (g->info()[0] != UNSEEN) {
                if (g->info() != w) return false;
                continue;
            }
            g->info() = w;
            queue.push_back(g);
        }
    }
    return true;
}

// The parts in the order of the middles of their bounds along a Hilbert curve; parts about
// one middle (slits turned about one point) by their extents along another. The curve leaves
// those in no order of their own, and each group of neighbours was a scatter of turns whose
// unions cut each other's all along their ends, every level again: by their extents, parts
// turned alike go together, and their unions meet end to end.
void OrderNear(const std::vector<PlanarPoint>& points, std::vector<std::vector<PlanarEdge>>* parts)
{
    const std::size_t n = parts->size();
    if (n < 3) return;
    std::vector<Plain::Point_2> middle, extent;
    middle.reserve(n);
    extent.reserve(n);
    for (const auto& part : *parts) {
        PlanarPoint l{INFINITY, INFINITY}, h{-INFINITY, -INFINITY};
        for (const PlanarEdge& e : part) {
            const PlanarPoint& p = points[e.a];
            l = {std::min(l.x, p.x), std::min(l.y, p.y)};
            h = {std::max(h.x, p.x), std::max(h.y, p.y)};
        }
        middle.push_back(part.empty() ? Plain::Point_2(0, 0) : Plain::Point_2((l.x + h.x) / 2, (l.y + h.y) / 2));
        extent.push_back(part.empty() ? Plain::Point_2(0, 0) : Plain::Point_2(h.x - l.x, h.y - l.y));
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    CGAL::hilbert_sort(order.begin(), order.end(), SortTraits(CGAL::make_property_map(middle)));
    for (std::size_t r = 0; r < n;) {
        std::size_t e = r + 1;
        while (e < n && middle[order[e]] == middle[order[r]]) e++;
        if (e - r > 2) CGAL::hilbert_sort(order.begin() + r, order.begin() + e, SortTraits(CGAL::make_property_map(extent)));
        r = e;
    }
    std::vector<std::vector<PlanarEdge>> sorted(n);
    for (std::size_t k = 0; k < n; k++) sorted[k] = std::move((*parts)[order[k]]);
    *parts = std::move(sorted);
}


// How a triangulation ended: made; stopped (the meter said so, or the crossings passed what
// the caller allows); flat (no face: nothing has area); or broken, its rounded crossings
// having cut an edge into pieces that no walk along it finds, or that tell faces apart
// wrongly.
enum class Made { DONE, STOPPED, BROKEN, FLAT };

template <class T>
Made TriangulateWith(std::vector<PlanarPoint>* points, const std::vector<PlanarEdge> (&edges)[PLANAR_KINDS],
                     uint64_t maxCrossings, PlanarTriangles* out, bool* crowded, WorkMeter* meter)
{
    typedef typename T::Vertex_handle Vertex;
    typedef typename T::Kernel::Point_2 Point;
    const std::size_t given = points->size();
    // The meter said stop: nothing made is kept, the crossings numbered so far included.
    auto stop = [&]() {
        points->resize(given);
        *out = PlanarTriangles();
        return Made::STOPPED;
    };
    // Broken unless the meter said stop.
    auto fail = [&]() {
        if (meter && meter->stopped) return stop();
        points->resize(given);
        return Made::BROKEN;
    };
    *out = PlanarTriangles();
    if (crowded) *crowded = false;
    // The points the edges use, each once, and how many edges each ends: sorted, not hashed
    // (a hash's node for each point and its freeing weigh on the many small triangulations
    // of a union's levels); a point found by its place among them.
    std::size_t edgeCount = 0;
    for (const auto& kind : edges) edgeCount += kind.size();
    std::vector<uint32_t> used;
    used.reserve(2 * edgeCount);
    for (const auto& kind : edges)
        for (const PlanarEdge& e : kind) {
            used.push_back(e.a);
            used.push_back(e.b);
            if (meter && meter->Step()) return stop();
        }
    // Each sort is charged before it runs, as it runs whole.
    if (meter && meter->Step(used.size() / PLANAR_SORTED_ENDS_PER_UNIT)) return stop();
    std::sort(used.begin(), used.end());
    std::vector<uint32_t> degree;
    {
        std::size_t kept = 0;
        for (std::size_t r = 0; r < used.size();) {
            std::size_t s = r;
            while (s < used.size() && used[s] == used[r]) s++;
            degree.push_back(static_cast<uint32_t>(s - r));
            used[kept++] = used[r];
            r = s;
        }
        used.resize(kept);
    }
    auto at = [&](uint32_t i) {
        return static_cast<std::size_t>(std::lower_bound(used.begin(), used.end(), i) - used.begin());
    };

    // Small loops (a hole's contour) go in whole, points and edges, one after another along
    // a Hilbert curve through the middles of their first edges: each edge is in before points
    // far from it are, so that no point makes a fan of triangles across the loops that later
    // edges would all cut through. The points of everything else go in first, along a space-filling curve.
    struct Loop {
        int kind;
        std::size_t begin, end;
    };
    std::vector<Loop> loops;
    std::vector<PlanarEdge> large[PLANAR_KINDS];
    for (int k = 0; k < PLANAR_KINDS; k++) {
        const std::vector<PlanarEdge>& kind = edges[k];
        for (std::size_t i = 0; i < kind.size();) {
            std::size_t j = i;
            while (j + 1 < kind.size() && j + 1 - i < SMALL_LOOP && kind[j].b == kind[j + 1].a && kind[j].b != kind[i].a) j++;
            if (kind[j].b == kind[i].a && j + 1 - i <= SMALL_LOOP) {
                loops.push_back({k, i, j + 1});
            } else {
                large[k].insert(large[k].end(), kind.begin() + i, kind.begin() + j + 1);
            }
            i = j + 1;
        }
    }
    T t;
    t.meter = meter;
    const uint64_t pairs = static_cast<uint64_t>(edgeCount) * edgeCount;
    t.crossingsLeft = std::min<uint64_t>(maxCrossings, pairs) + 1024;
    // Each point's vertex, by its place in used; how many are in.
    std::vector<Vertex> vertex(used.size());
    std::size_t placed = 0;
    // The last vertex put in, where the next point is looked for from: a vertex, not a face,
    // as putting edges in takes faces away.
    Vertex hint;
    // The bytes of the triangulation's blocks charged so far, or taken again from the
    // allocator: what its vertices and faces took since is charged as fresh memory with the
    // next step, a batch at a time (a block of a large triangulation is hundreds of thousands
    // of units).
    uint64_t blocksCharged = PLANAR_REUSED_BLOCK_BYTES;
    auto fresh = [&]() -> uint64_t {
        const uint64_t bytes = t.tds().vertices().capacity() * sizeof(typename T::Vertex) +
                               t.tds().faces().capacity() * sizeof(typename T::Face);
        if (bytes <= blocksCharged) return 0;
        const uint64_t units = bytes / PLANAR_FRESH_BYTES_PER_UNIT - blocksCharged / PLANAR_FRESH_BYTES_PER_UNIT;
        blocksCharged = bytes;
        return units;
    };
    auto insertPoint = [&](uint32_t i, const Point& p) {
        Vertex& slot = vertex[at(i)];
        if (slot != Vertex()) return;
        Vertex v = t.insert(p, hint == Vertex() ? typename T::Face_handle() : hint->face());
        v->info().index = i;
        slot = v;
        placed++;
        hint = v;
    };
    {
        std::vector<uint32_t> largeUsed;
        for (const auto& kind : large)
            for (const PlanarEdge& e : kind) {
                largeUsed.push_back(e.a);
                largeUsed.push_back(e.b);
            }
        if (meter && meter->Step(largeUsed.size())) return stop();
        std::sort(largeUsed.begin(), largeUsed.end());
        largeUsed.erase(std::unique(largeUsed.begin(), largeUsed.end()), largeUsed.end());
        std::vector<Plain::Point_2> at;
        at.reserve(largeUsed.size());
        for (uint32_t i : largeUsed) at.emplace_back((*points)[i].x, (*points)[i].y);
        std::vector<std::size_t> order(largeUsed.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        CGAL::spatial_sort(order.begin(), order.end(), SortTraits(CGAL::make_property_map(at)));
        // Three points that make a triangle first: points in a line are a triangulation of
        // one dimension, where each is looked for end to end.
        if (!order.empty()) {
            std::size_t far = 0, side = 0;
            double farthest = 0, widest = 0;
            const Plain::Point_2& o = at[order[0]];
            for (std::size_t k = 0; k < order.size(); k++) {
                double d = CGAL::squared_distance(o, at[order[k]]);
                if (d > farthest) {
                    farthest = d;
                    far = k;
                }
            }
            const Plain::Point_2& q = at[order[far]];
            for (std::size_t k = 0; k < order.size(); k++) {
                double a = std::fabs((q.x() - o.x()) * (at[order[k]].y() - o.y()) - (q.y() - o.y()) * (at[order[k]].x() - o.x()));
                if (a > widest) {
                    widest = a;
                    side = k;
                }
            }
            if (side > 0) std::swap(order[1], order[side]);
            if (far > 1 && far != side) std::swap(order[2], order[far]);
        }
        for (std::size_t i : order) {
            insertPoint(largeUsed[i], Point(at[i].x(), at[i].y()));
            if (meter && meter->StepInBatches(PlanarWorkAt(PLANAR_POINT_WORK, placed) + fresh())) return stop();
        }
    }
    // Each edge once, from the end that fewer edges share (the triangulation looks for it
    // round that end); each crossing it meets becomes a point. Each edge's own record of its
    // pieces, by the pair of its points.
    // This table lives in a few large blocks, given back whole with its
    // arena, and is never destroyed: millions of entries, each freed alone, held the window a
    // tenth of a second or more after a stop, and the allocator then gathered the freed pieces
    // as the triangulation let go of its own blocks.
    using Put = std::pmr::unordered_map<uint64_t, typename T::Id>;
    std::pmr::monotonic_buffer_resource putArena;
    Put& put = *new (putArena.allocate(sizeof(Put), alignof(Put))) Put(&putArena);
    put.reserve(edgeCount);
    bool tooMany = false;
    // Each crossing numbered after the table's points.
    auto numberCrossings = [&]() {
        // Room made at once (not cleared), and at least doubled: grown as it went, or to its
        // new size at every union of a level's many, the table was copied whole, uncharged.
        if (t.number_of_vertices() > placed) ReserveDoubling(points, points->size() + (t.number_of_vertices() - placed));
        for (Vertex v : t.finite_vertex_handles()) {
            if (meter && meter->Step()) return false;
            if (v->info().index == NONE) {
                v->info().index = static_cast<uint32_t>(points->size());
                // Rounded here, once, where the exact triangulation made it.
                points->push_back({CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y())});
                out->crossings++;
            }
        }
        return true;
    };
    // Rounded crossings without end, each a rounding further along a bent edge.
    bool endless = false;
    // Crowded: the crossings made so far are left in the table, for the caller to look at.
    auto giveUp = [&]() {
        if (endless) {
            out->ranAway = t.runaway;
            return fail();
        }
        if (crowded) *crowded = tooMany && numberCrossings();
        return Made::STOPPED;
    };
    auto insertEdge = [&](PlanarEdge e) {
        if (e.a == e.b) return true;
        std::size_t ia = at(e.a), ib = at(e.b);
        if (degree[ib] < degree[ia]) {
            std::swap(e.a, e.b);
            std::swap(ia, ib);
        }
        const Vertex va = vertex[ia], vb = vertex[ib];
        // Two points of the table in one place (crossings of two unions rounded alike) are
        // one vertex: no edge between them.
        if (va == vb) return true;
        auto slot = put.emplace(PairKey(e.a, e.b), typename T::Id());
        if (!slot.second) return true;
        if (!t.is_edge(va, vb)) out->forced++;
        // An edge crosses each one already in once: rounded crossings well past that count,
        // made as it goes in and as the edges it bent go back in, run on a rounding at a time
        // along edges turned a hair apart (each pair of a thousand such crossed a hundred
        // times over before the count of all pairs stopped them, and the exact triangulation
        // then made them in a hundredth of the time).
        t.putLeft = put.size() + RUNAWAY_SLACK;
        if (!t.large && t.number_of_vertices() > PLANAR_CACHED_POINTS) {
            t.large = true;
            t.crossingWork = PlanarWorkAt(t.crossingWork, t.number_of_vertices());
        }
        try {
            slot.first->second = t.Put(va, vb);
            t.putLeft = UINT64_MAX;
        } catch (const Interrupted&) {
            // Two edges cross once: more crossings than pairs are roundings without end.
            endless = !(meter && meter->stopped) && (t.runaway || maxCrossings >= pairs);
            tooMany = !(meter && meter->stopped) && !endless;
            return false;
        }
        if (meter && meter->StepInBatches(PlanarWorkAt(PLANAR_POINT_WORK, t.number_of_vertices()) + fresh())) return false;
        // The crossings: vertices that are no point of the table (two points of the table
        // in one place are one vertex).
        tooMany = t.number_of_vertices() > placed && t.number_of_vertices() - placed > maxCrossings;
        return !tooMany;
    };
    {
        // By the middle of each loop's first edge, where its points begin to be looked for
        // from the last loop's: loops nested about one middle would have no order by their
        // middles, nor loops that all begin at one point (a star's) by their first points,
        // and each would be looked for from across all the others.
        std::vector<Plain::Point_2> first;
        first.reserve(loops.size());
        for (const Loop& l : loops) {
            const PlanarPoint &p = (*points)[edges[l.kind][l.begin].a], &q = (*points)[edges[l.kind][l.begin].b];
            first.emplace_back(p.x + (q.x - p.x) / 2, p.y + (q.y - p.y) / 2);
        }
        std::vector<std::size_t> order(loops.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        if (meter && meter->Step(loops.size())) return stop();
        CGAL::hilbert_sort(order.begin(), order.end(), SortTraits(CGAL::make_property_map(first)));
        // Loops nested one inside the next (C-shaped holes about one middle) go in from the
        // outermost: along the curve, inner and outer ones take turns, and each loop's points
        // are looked for from the last one's across all the strips between them (half as
        // dear again as holes apart); from the outermost, the last one is the next out. Told
        // by their bounds: sorted by their extent, most hold the next.
        if (loops.size() > 2) {
            struct Bounds {
                double x0, y0, x1, y1;
            };
            std::vector<Bounds> bounds(loops.size(), Bounds{INFINITY, INFINITY, -INFINITY, -INFINITY});
            for (std::size_t k = 0; k < loops.size(); k++)
                for (std::size_t i = loops[k].begin; i < loops[k].end; i++) {
                    const PlanarPoint& p = (*points)[edges[loops[k].kind][i].a];
                    Bounds& b = bounds[k];
                    b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
                }
            if (meter && meter->Step(edgeCount + loops.size())) return stop();
            std::vector<std::size_t> outermost(order);
            std::stable_sort(outermost.begin(), outermost.end(), [&](std::size_t a, std::size_t b) {
                return std::max(bounds[a].x1 - bounds[a].x0, bounds[a].y1 - bounds[a].y0) >
                       std::max(bounds[b].x1 - bounds[b].x0, bounds[b].y1 - bounds[b].y0);
            });
            std::size_t nested = 0;
            for (std::size_t k = 0; k + 1 < outermost.size(); k++) {
                const Bounds &a = bounds[outermost[k]], &b = bounds[outermost[k + 1]];
                if (a.x0 <= b.x0 && a.y0 <= b.y0 && b.x1 <= a.x1 && b.y1 <= a.y1) nested++;
            }
            if (2 * nested > loops.size()) order = std::move(outermost);
        }
        for (std::size_t k : order) {
            const Loop& l = loops[k];
            for (std::size_t i = l.begin; i < l.end; i++) {
                const uint32_t a = edges[l.kind][i].a;
                insertPoint(a, Point((*points)[a].x, (*points)[a].y));
                if (meter && meter->StepInBatches(PlanarWorkAt(PLANAR_POINT_WORK, placed) + fresh())) return stop();
            }
            for (std::size_t i = l.begin; i < l.end; i++)
                if (!insertEdge(edges[l.kind][i])) return giveUp();
        }
    }
    // Then the other edges, shorter ones first, by powers of two of their lengths. A long
    // edge put in last meets the edges across it every few triangles, and only the triangles
    // between two crossings are mended at a time (put in first, it would cut through all the
    // triangles along it, to be mended at once). Edges of one length go in shuffled: edges
    // side by side put in from one end cut, each, through every triangle of a fan that one
    // put in from its far end would have cut away.
    struct Ordered {
        PlanarEdge e;
        int scale;
        uint64_t shuffle;
    };
    std::vector<Ordered> unique;
    for (const auto& kind : large)
        for (const PlanarEdge& e : kind) {
            if (e.a == e.b) continue;
            if (meter && meter->Step()) return stop();
            const PlanarPoint &p = (*points)[e.a], &q = (*points)[e.b];
            unique.push_back({e, std::ilogb((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y)), PairMix(PairKey(e.a, e.b))});
        }
    if (meter && meter->Step(unique.size())) return stop();
    std::sort(unique.begin(), unique.end(), [](const Ordered& p, const Ordered& q) {
        return p.scale != q.scale ? p.scale < q.scale : p.shuffle < q.shuffle;
    });
    for (const Ordered& o : unique)
        if (!insertEdge(o.e)) return giveUp();
    if (!numberCrossings()) return stop();
    // Every point on one line (a contour folded flat): no face, so nothing has area, and
    // there is no triangle round a point to walk.
    if (t.dimension() < 2) return Made::FLAT;
    StepTable steps;
    if (!steps.Make(edgeCount + out->crossings * 2, meter)) return stop();
    for (int k = 0; k < PLANAR_KINDS; k++)
        for (PlanarEdge e : edges[k]) {
            if (e.a == e.b) continue;
            // Walked from the end that fewer edges share too, the other way round.
            std::size_t ia = at(e.a), ib = at(e.b);
            const int way = degree[ib] < degree[ia] ? -1 : 1;
            if (way < 0) {
                std::swap(e.a, e.b);
                std::swap(ia, ib);
            }
            auto found = put.find(PairKey(e.a, e.b));
            if (found == put.end()) continue;
            uint64_t pieces = 0;
            bool whole = t.Pieces(vertex[ia], vertex[ib], found->second, [&](Vertex u, Vertex w) {
                // Crossing u -> w from its left takes one away.
                uint32_t i = u->info().index, j = w->info().index;
                steps[PairKey(i, j)][k] += (i < j ? -1 : 1) * way;
                pieces++;
            });
            if (!whole) return fail();
            if (meter && meter->Step(PlanarWorkAt(PLANAR_PIECE_WORK * pieces, t.number_of_vertices()))) return stop();
        }
    if (!Classify(t, steps, meter)) return fail();
    out->corners.reserve(t.number_of_faces());
    out->winding.reserve(t.number_of_faces());
    for (typename T::Face_handle f : t.finite_face_handles()) {
        if (meter && meter->Step()) return stop();
        out->corners.push_back({f->vertex(0)->info().index, f->vertex(1)->info().index, f->vertex(2)->info().index});
        out->winding.push_back(f->info());
    }
    out->bent = t.bent;
    return Made::DONE;
}

}  // namespace

bool PlanarTriangulate(std::vector<PlanarPoint>* points, const std::vector<PlanarEdge> (&edges)[PLANAR_KINDS],
                       uint64_t maxCrossings, PlanarTriangles* out, bool* crowded, WorkMeter* meter, bool exact,
                       bool giveUpRunaway)
{
    const Made made = exact ? Made::BROKEN : TriangulateWith<Rounded>(points, edges, maxCrossings, out, crowded, meter);
    if (made != Made::BROKEN) return made == Made::DONE;
    if (giveUpRunaway && out->ranAway) return false;
    // What the rounded crossings broke, the exact ones make: their work is charged too.
    return TriangulateWith<Exact>(points, edges, maxCrossings, out, crowded, meter) == Made::DONE;
}

bool PlanarHasSliver(const PlanarTriangles& triangles, const std::vector<PlanarPoint>& points, int inside,
                     WorkMeter* meter)
{
    double magnitude = 0.0;
    for (const PlanarPoint& p : points) magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
    const double thin = 256 * std::numeric_limits<double>::epsilon() * magnitude;
    if (meter && meter->Step(points.size() / PLANAR_SLIVER_ITEMS_PER_UNIT +
                             triangles.corners.size() / PLANAR_SLIVER_ITEMS_PER_UNIT))
        return false;
    for (std::size_t f = 0; f < triangles.corners.size(); f++) {
        if (inside >= 0 && triangles.winding[f][static_cast<std::size_t>(inside)] == 0) continue;
        const PlanarPoint &a = points[triangles.corners[f][0]], &b = points[triangles.corners[f][1]],
                          &c = points[triangles.corners[f][2]];
        const double twice = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        const double longest = std::sqrt(std::max({(b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y),
                                                   (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y),
                                                   (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y)}));
        if (twice <= thin * longest) return true;
    }
    return false;
}

bool PlanarLoopCrossesItself(const std::vector<PlanarPoint>& points, const std::vector<PlanarEdge>& loop)
{
    const std::size_t n = loop.size();
    if (n > SMALL_LOOP) {
        // Told at once of a loop that turns one way only, once round (a circle of thousands
        // of points): it cannot cross itself.
        auto at = [&](uint32_t i) { return Plain::Point_2(points[i].x, points[i].y); };
        int way = 0;
        std::size_t rounds = 0;
        for (std::size_t i = 0; i < n; i++) {
            const PlanarEdge &e = loop[i], &f = loop[(i + 1) % n];
            const CGAL::Orientation turn = CGAL::orientation(at(e.a), at(e.b), at(f.b));
            if (turn != CGAL::COLLINEAR) {
                if (way == 0) way = turn;
                if (turn != way) return true;
            } else if ((points[e.b].x - points[e.a].x) * (points[f.b].x - points[f.a].x) +
                           (points[e.b].y - points[e.a].y) * (points[f.b].y - points[f.a].y) <=
                       0) {
                return true;  // back along itself
            }
            // The edges' directions come round past one way (along +x) once.
            const bool before = points[e.b].y < points[e.a].y || (points[e.b].y == points[e.a].y && points[e.b].x < points[e.a].x);
            const bool after = points[f.b].y > points[f.a].y || (points[f.b].y == points[f.a].y && points[f.b].x > points[f.a].x);
            if (way >= 0 ? before && after : !before && !after) rounds++;
        }
        return way == 0 || rounds != 1;
    }
    auto segment = [&](const PlanarEdge& e) {
        return Plain::Segment_2(Plain::Point_2(points[e.a].x, points[e.a].y), Plain::Point_2(points[e.b].x, points[e.b].y));
    };
    // An edge that turns straight back along the one before touches it all along the shorter:
    // a triangle whose three points lie on one line (a sliver drawn on the grid) goes back
    // along itself with no crossing between two edges apart, and went in as a hole whose
    // crossings, rounded, wound a needle beside it.
    for (std::size_t i = 0; i < n; i++) {
        const PlanarEdge &e = loop[i], &f = loop[(i + 1) % n];
        const PlanarPoint &p = points[e.a], &q = points[e.b], &r = points[f.b];
        if (CGAL::orientation(Plain::Point_2(p.x, p.y), Plain::Point_2(q.x, q.y), Plain::Point_2(r.x, r.y)) == CGAL::COLLINEAR &&
            (q.x - p.x) * (r.x - q.x) + (q.y - p.y) * (r.y - q.y) <= 0)
            return true;
    }
    for (std::size_t i = 0; i < n; i++)
        for (std::size_t j = i + 2; j < n; j++) {
            if (i == 0 && j == n - 1) continue;  // the last edge follows into the first
            if (CGAL::do_intersect(segment(loop[i]), segment(loop[j]))) return true;
        }
    return false;
}

bool PlanarBoundary(const PlanarTriangles& triangles, int kind, std::vector<PlanarEdge>* edges, WorkMeter* meter)
{
    std::vector<bool> kept(triangles.corners.size());
    for (std::size_t f = 0; f < kept.size(); f++) kept[f] = triangles.winding[f][kind] != 0;
    return PlanarBoundary(triangles, kept, edges, meter);
}

bool PlanarBoundary(const PlanarTriangles& triangles, const std::vector<bool>& kept, std::vector<PlanarEdge>* edges,
                    WorkMeter* meter)
{
    // Each directed edge counted, less the same edge the other way.
    std::unordered_map<uint64_t, int> uses;
    uses.reserve(triangles.corners.size());
    auto key = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
    for (std::size_t f = 0; f < triangles.corners.size(); f++) {
        if (meter && meter->Step()) return false;
        if (!kept[f]) continue;
        const auto& c = triangles.corners[f];
        for (int i = 0; i < 3; i++) {
            uint32_t a = c[i], b = c[(i + 1) % 3];
            auto back = uses.find(key(b, a));
            if (back != uses.end()) {
                if (--back->second == 0) uses.erase(back);
            } else {
                uses[key(a, b)]++;
            }
        }
    }
    edges->clear();
    edges->reserve(uses.size());
    for (const auto& [k, n] : uses)
        for (int i = 0; i < n; i++) edges->push_back({static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k)});
    if (meter && meter->Step(edges->size())) return false;
    // In a fixed order, whatever the hash did: the next triangulation is the same each time.
    std::sort(edges->begin(), edges->end(), [](const PlanarEdge& p, const PlanarEdge& q) {
        return p.a != q.a ? p.a < q.a : p.b < q.b;
    });
    return true;
}

bool PlanarUniteInto(std::vector<PlanarPoint>* points, std::vector<std::vector<PlanarEdge>> parts,
                     const std::vector<PlanarEdge>& last, int lastKind, PlanarTriangles* out, WorkMeter* meter,
                     std::size_t lastParts, bool exact)
{
    const int partKind = 1 - lastKind;
    OrderNear(*points, &parts);
    // What the levels' crossings bent shapes the last triangulation's edges too.
    uint32_t bent = 0;
    // Whether each part is a union that took exact crossings: a group holding such a part
    // broke again wherever it was tried rounded whole (on slits turned a nanoradian apart,
    // every such try of a group or of the last parts together did, some tenth of the time),
    // and goes two at a time at once. A union of it made rounded after all is no longer: one
    // small union made exactly low down would else send every group above it two at a time.
    std::vector<bool> stubborn(parts.size());
    // Neighbours in groups, level by level, until one group is left: what one group's union
    // covers twice is gone before the next level sees it.
    // The union of edges (parts of kind 0 each where it winds) as its boundary, made again
    // with exact crossings where the rounded ones break (exact: at once). Edges folded flat
    // unite into nothing. False when stopped.
    // Exactly: whether the exact crossings made it.
    auto together = [&](std::vector<PlanarEdge> (&edges)[PLANAR_KINDS], bool rounded, std::vector<PlanarEdge>* boundary,
                        bool* exactly) {
        boundary->clear();
        PlanarTriangles united;
        Made made = rounded ? TriangulateWith<Rounded>(points, edges, UINT64_MAX, &united, nullptr, meter) : Made::BROKEN;
        *exactly = made == Made::BROKEN;
        if (made == Made::BROKEN) made = TriangulateWith<Exact>(points, edges, UINT64_MAX, &united, nullptr, meter);
        if (made != Made::DONE) return !(meter && meter->stopped);
        bent += united.bent;
        return PlanarBoundary(united, 0, boundary, meter);
    };
    // The union of parts [i, end) as its boundary. Where their rounded crossings break, they
    // are united two at a time instead, level by level, so that what is made again exactly
    // is only the two unions whose crossings still break, not the whole group. Stubborn:
    // whether the union (the last two, where two at a time) took exact crossings.
    auto unite = [&](std::size_t i, std::size_t end, std::vector<PlanarEdge>* boundary, bool* unionStubborn) {
        boundary->clear();
        std::vector<PlanarEdge> edges[PLANAR_KINDS];
        bool any = false;
        for (std::size_t j = i; j < end; j++) {
            edges[0].insert(edges[0].end(), parts[j].begin(), parts[j].end());
            any = any || stubborn[j];
        }
        if (exact || end - i <= 2) {
            bool exactly = false;
            if (!together(edges, !exact, boundary, &exactly)) return false;
            *unionStubborn = exactly;
            return true;
        }
        if (!any) {
            PlanarTriangles united;
            const Made made = TriangulateWith<Rounded>(points, edges, UINT64_MAX, &united, nullptr, meter);
            if (made == Made::DONE) {
                bent += united.bent;
                *unionStubborn = false;
                return PlanarBoundary(united, 0, boundary, meter);
            }
            if (made != Made::BROKEN) return !(meter && meter->stopped);
        }
        std::vector<std::vector<PlanarEdge>> run(parts.begin() + static_cast<std::ptrdiff_t>(i),
                                                 parts.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<bool> runStubborn(stubborn.begin() + static_cast<std::ptrdiff_t>(i),
                                      stubborn.begin() + static_cast<std::ptrdiff_t>(end));
        while (run.size() > 1) {
            std::vector<std::vector<PlanarEdge>> next((run.size() + 1) / 2);
            std::vector<bool> nextStubborn(next.size());
            for (std::size_t k = 0; k < run.size(); k += 2) {
                if (k + 1 == run.size()) {
                    next[k / 2] = std::move(run[k]);
                    nextStubborn[k / 2] = runStubborn[k];
                    continue;
                }
                std::vector<PlanarEdge> two[PLANAR_KINDS];
                two[0] = std::move(run[k]);
                two[0].insert(two[0].end(), run[k + 1].begin(), run[k + 1].end());
                // Two tried rounded all the same: most pairs of a stubborn part still go.
                bool exactly = false;
                if (!together(two, true, &next[k / 2], &exactly)) return false;
                nextStubborn[k / 2] = exactly;
            }
            run = std::move(next);
            runStubborn = std::move(nextStubborn);
        }
        *boundary = std::move(run[0]);
        *unionStubborn = runStubborn[0];
        return true;
    };
    auto level = [&](std::size_t group) {
        std::vector<std::vector<PlanarEdge>> next((parts.size() + group - 1) / group);
        std::vector<bool> nextStubborn(next.size());
        for (std::size_t i = 0; i < parts.size(); i += group) {
            bool united = false;
            if (!unite(i, std::min(parts.size(), i + group), &next[i / group], &united)) return false;
            nextStubborn[i / group] = united;
        }
        parts = std::move(next);
        stubborn = std::move(nextStubborn);
        return true;
    };
    // All the parts as one.
    auto uniteAll = [&]() {
        std::vector<PlanarEdge> whole;
        bool united = false;
        if (!unite(0, parts.size(), &whole, &united)) return false;
        parts.assign(1, std::move(whole));
        stubborn.assign(1, united);
        return true;
    };
    for (std::size_t group = FIRST_GROUP; parts.size() > std::max<std::size_t>(lastParts, 1); group = GROUP)
        if (!level(group)) return false;
    // The last parts go in with the other kind while they cross one another no more than a
    // few times for each edge; parts that cross more (edges turned a hair from one another,
    // all through one place) are united one more level first.
    for (;;) {
        // Several parts, a stubborn one among them, break or crowd all together: united first.
        if (!exact && parts.size() > 1 && std::find(stubborn.begin(), stubborn.end(), true) != stubborn.end()) {
            if (!(parts.size() > GROUP ? level(GROUP) : uniteAll())) return false;
            continue;
        }
        std::vector<PlanarEdge> edges[PLANAR_KINDS];
        edges[lastKind] = last;
        for (const auto& part : parts) edges[partKind].insert(edges[partKind].end(), part.begin(), part.end());
        const std::size_t before = points->size();
        const uint64_t most = parts.size() > 1 ? 4 * (edges[0].size() + edges[1].size()) + kWorkMeterBatch : UINT64_MAX;
        bool crowded = false;
        Made made = exact ? Made::BROKEN : TriangulateWith<Rounded>(points, edges, most, out, &crowded, meter);
        // Where the rounded crossings break with several parts, the parts are united into one
        // first (two at a time where they break), so that what is made again exactly is no
        // more than two unions that still break, or the one with the other kind.
        if (made == Made::BROKEN && !exact && parts.size() > 1) {
            if (!uniteAll()) return false;
            continue;
        }
        if (made == Made::BROKEN) made = TriangulateWith<Exact>(points, edges, most, out, &crowded, meter);
        if (made == Made::DONE) {
            out->bent += bent;
            return true;
        }
        if (!crowded) return false;
        points->resize(before);
        if (!level(GROUP)) return false;
    }
}
