#include "geometry/slab_caps.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

// Exact predicates, and crossings computed exactly before they are rounded: contours that
// cross, touch or run along each other meet at points that every edge through them shares.
typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
typedef CGAL::Triangulation_vertex_base_with_info_2<uint32_t, Kernel> VertexBase;
typedef CGAL::Triangulation_face_base_with_info_2<int, Kernel> FaceInfo;
typedef CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfo> FaceBase;
typedef CGAL::Triangulation_data_structure_2<VertexBase, FaceBase> Structure;
// Delaunay: no flat triangles where points of holes line up.
typedef CGAL::Constrained_Delaunay_triangulation_2<Kernel, Structure, CGAL::Exact_intersections_tag> Delaunay;
// Keeps, for each piece of edge between two points, the contours that run along it and which
// way: how much the winding number steps across it.
typedef CGAL::Constrained_triangulation_plus_2<Delaunay> Triangulation;

constexpr uint32_t NONE = UINT32_MAX;
// Points are taken on a grid of about a nanometre about the origin: a slab moved and moved
// back, its points off by a rounding, is cut the same way (which diagonal of a rectangle is
// a test of four points on one circle), and points nearer than that are one.
constexpr double SNAP = 1073741824.0;

double Snap(double v) { return std::nearbyint(v * SNAP) / SNAP; }
constexpr int UNSEEN = INT_MIN;

double SignedArea(const std::vector<Vec4>& c)
{
    double area = 0;
    for (std::size_t i = 0; i < c.size(); i++) area += SlabContoursTurn(c[0], c[i], c[(i + 1) % c.size()]);
    return area;
}

struct PlanKey {
    double x, y;
    bool operator==(const PlanKey& o) const { return x == o.x && y == o.y; }
};
struct PlanKeyHash {
    std::size_t operator()(const PlanKey& k) const
    {
        uint64_t a, b;
        std::memcpy(&a, &k.x, sizeof a);
        std::memcpy(&b, &k.y, sizeof b);
        return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

// Winding numbers of every face, from 0 on the unbounded side: crossing a piece of edge from
// its left (the face's own counter-clockwise side) takes away each contour that runs along it
// the same way and adds back each that runs the other way.
void Wind(const Triangulation& t, const std::set<Triangulation::Constraint_id>& backwards)
{
    for (Triangulation::Face_handle f : t.all_face_handles()) f->info() = UNSEEN;
    std::deque<Triangulation::Face_handle> queue{t.infinite_face()};
    t.infinite_face()->info() = 0;
    while (!queue.empty()) {
        Triangulation::Face_handle f = queue.front();
        queue.pop_front();
        for (int i = 0; i < 3; i++) {
            Triangulation::Face_handle g = f->neighbor(i);
            if (g->info() != UNSEEN) continue;
            int w = f->info();
            if (f->is_constrained(i)) {
                Triangulation::Vertex_handle u = f->vertex(f->ccw(i)), v = f->vertex(f->cw(i));
                for (auto c = t.contexts_begin(u, v); c != t.contexts_end(u, v); ++c)
                    w += (*c->current() == u) != (backwards.count(c->id()) > 0) ? -1 : 1;
            }
            g->info() = w;
            queue.push_back(g);
        }
    }
}

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

bool SlabCapsTriangulate(const std::vector<std::vector<Vec4>>& contours, double shortest, SlabCaps* caps,
                         WorkMeter* meter)
{
    caps->points.clear();
    caps->triangles.clear();
    caps->holed = false;
    caps->forced = 0;
    if (contours.empty() || contours[0].size() < 3) return false;
    // Worked about the outline's first point: far from the origin (a surveyor's grid) the
    // crossings and the flatness of triangles are told as well as near it.
    const Vec4 origin = contours[0][0];
    // Every point first, each once, then every edge between them by its two ends.
    std::unordered_map<PlanKey, uint32_t, PlanKeyHash> indexOf;
    std::vector<Kernel::Point_2> points;
    // Each point as first given, for the caps to keep.
    std::vector<Vec4> given;
    std::vector<uint32_t> edgesAt;
    std::vector<std::vector<uint32_t>> loops;
    double outlineArea = 0;
    std::size_t fed = 0;
    for (const std::vector<Vec4>& c : contours) fed += c.size();
    indexOf.reserve(fed);
    for (std::size_t k = 0; k < contours.size(); k++) {
        const std::vector<Vec4>& c = contours[k];
        double area = c.size() >= 3 ? SignedArea(c) : 0;
        if (area == 0) {
            if (k == 0) return false;
            continue;
        }
        if (k == 0) outlineArea = std::fabs(area) / 2;
        // The outline counter-clockwise and the holes clockwise: the material is where the
        // winding number is positive.
        bool reverse = (area > 0) != (k == 0);
        std::vector<uint32_t> loop;
        loop.reserve(c.size());
        for (std::size_t i = 0; i < c.size(); i++) {
            const Vec4& p = c[reverse ? c.size() - 1 - i : i];
            PlanKey key{Snap(p.x - origin.x), Snap(p.y - origin.y)};
            auto found = indexOf.emplace(key, static_cast<uint32_t>(points.size()));
            if (found.second) {
                points.emplace_back(key.x, key.y);
                given.push_back(p);
                edgesAt.push_back(0);
            }
            // A point repeated (the closing repeat of imported polygons too) is no edge.
            if (loop.empty() || loop.back() != found.first->second) loop.push_back(found.first->second);
            if (meter && meter->Step(SLAB_CAPS_POINT_WORK)) return false;
        }
        while (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
        if (loop.size() < 3) continue;
        for (uint32_t i : loop) edgesAt[i] += 2;
        loops.push_back(std::move(loop));
    }

    // Contour by contour, each point put in once: putting in a point already there mends the
    // triangulation all round it, which for a point that thousands of holes share is thousands
    // of times its thousands of triangles. A new point is looked for from the new one before
    // it, a contour's first from the first of the contour before: near it as contours go, and
    // never by a walk round a point that many edges share.
    // The outline first, then the longest contours: one put in round points already there
    // (holes nested in it) has edges that cross the triangles between those points, each to be
    // cut through and mended, where one put in first is only split by what comes after.
    // Lengths are compared to a part in ten million, so that holes of one shape and size keep
    // the order given, each near the one before.
    std::vector<float> length(loops.size());
    for (std::size_t k = 0; k < loops.size(); k++) {
        double sum = 0;
        for (std::size_t i = 0; i < loops[k].size(); i++) {
            const Kernel::Point_2 &p = points[loops[k][i]], &q = points[loops[k][(i + 1) % loops[k].size()]];
            sum += std::hypot(q.x() - p.x(), q.y() - p.y());
        }
        length[k] = static_cast<float>(sum);
    }
    std::vector<std::size_t> order(loops.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (order.size() > 2)
        std::stable_sort(order.begin() + 1, order.end(), [&](std::size_t a, std::size_t b) { return length[a] > length[b]; });

    Triangulation t;
    std::vector<Triangulation::Vertex_handle> vertex(points.size());
    // Each edge is put in from the end that fewer edges share: the triangulation looks for
    // it round its first point. Those put in backwards wind the other way.
    std::set<Triangulation::Constraint_id> backwards;
    // A vertex, not a face: putting edges in takes faces away.
    Triangulation::Vertex_handle loopStart;
    for (std::size_t k : order) {
        const std::vector<uint32_t>& loop = loops[k];
        Triangulation::Face_handle hint = loopStart == Triangulation::Vertex_handle() ? Triangulation::Face_handle()
                                                                                     : loopStart->face();
        bool first = true;
        for (uint32_t i : loop) {
            if (vertex[i] != Triangulation::Vertex_handle()) continue;
            vertex[i] = t.insert(points[i], hint);
            hint = vertex[i]->face();
            if (first) loopStart = vertex[i];
            first = false;
        }
        for (std::size_t i = 0; i < loop.size(); i++) {
            uint32_t a = loop[i], b = loop[(i + 1) % loop.size()];
            bool forwards = edgesAt[a] <= edgesAt[b];
            if (!(forwards ? t.is_edge(vertex[a], vertex[b]) : t.is_edge(vertex[b], vertex[a]))) caps->forced++;
            if (forwards) {
                t.insert_constraint(vertex[a], vertex[b]);
            } else {
                backwards.insert(t.insert_constraint(vertex[b], vertex[a]));
            }
        }
    }
    Wind(t, backwards);

    // Each vertex numbered as its point, the crossings after them; each number's place in the
    // caps' points once a kept triangle takes it.
    for (Triangulation::Vertex_handle v : t.finite_vertex_handles()) v->info() = NONE;
    for (std::size_t i = 0; i < points.size(); i++)
        if (vertex[i] != Triangulation::Vertex_handle()) vertex[i]->info() = static_cast<uint32_t>(i);
    std::vector<uint32_t> placed(points.size(), NONE);
    std::vector<SlabTriangle> kept;
    for (Triangulation::Face_handle f : t.finite_face_handles()) {
        if (f->info() <= 0) continue;
        uint32_t corner[3];
        for (int i = 0; i < 3; i++) {
            Triangulation::Vertex_handle v = f->vertex(i);
            if (v->info() == NONE) {
                v->info() = static_cast<uint32_t>(placed.size());
                placed.push_back(NONE);
            }
            uint32_t& place = placed[v->info()];
            if (place == NONE) {
                place = static_cast<uint32_t>(caps->points.size());
                caps->points.push_back(v->info() < given.size()
                                           ? given[v->info()]
                                           : Vec4Make(v->point().x() + origin.x, v->point().y() + origin.y, origin.z));
            }
            corner[i] = place;
        }
        kept.push_back({corner[0], corner[1], corner[2]});
    }
    if (meter && meter->Step(kept.size())) return false;

    // Edges too short for a wall are collapsed to their first point, and the triangles that
    // collapse with them go; what stays still meets edge for edge.
    auto local = [&](uint32_t i) {
        const Vec4& p = caps->points[i];
        return Vec4Make(p.x - origin.x, p.y - origin.y, 0);
    };
    std::vector<uint32_t> parent(caps->points.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (const SlabTriangle& tri : kept) {
        const uint32_t c[3] = {tri.a, tri.b, tri.c};
        for (int i = 0; i < 3; i++) {
            Vec4 p = local(c[i]), q = local(c[(i + 1) % 3]);
            if (std::hypot(p.x - q.x, p.y - q.y) < shortest) {
                uint32_t a = Root(parent, c[i]), b = Root(parent, c[(i + 1) % 3]);
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    double capsArea = 0;
    for (SlabTriangle tri : kept) {
        tri = {Root(parent, tri.a), Root(parent, tri.b), Root(parent, tri.c)};
        if (tri.a == tri.b || tri.b == tri.c || tri.c == tri.a) continue;
        // Flatter than a face the solids keep: its sides become the boundary instead.
        double turn = SlabContoursTurn(local(tri.a), local(tri.b), local(tri.c));
        if (turn <= 4 * EPSILON) continue;
        caps->triangles.push_back(tri);
        capsArea += turn / 2;
    }
    caps->holed = outlineArea - capsArea > 1e-9 * outlineArea;
    return !caps->triangles.empty();
}

std::vector<std::pair<uint32_t, uint32_t>> SlabCapsBoundary(const SlabCaps& caps)
{
    // Each directed edge counted, less the same edge the other way.
    std::unordered_map<uint64_t, int> uses;
    auto key = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
    for (const SlabTriangle& t : caps.triangles) {
        const uint32_t c[3] = {t.a, t.b, t.c};
        for (int i = 0; i < 3; i++) {
            uint32_t a = c[i], b = c[(i + 1) % 3];
            auto back = uses.find(key(b, a));
            if (back != uses.end() && back->second > 0) {
                if (--back->second == 0) uses.erase(back);
            } else {
                uses[key(a, b)]++;
            }
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (const SlabTriangle& t : caps.triangles) {
        const uint32_t c[3] = {t.a, t.b, t.c};
        for (int i = 0; i < 3; i++) {
            auto found = uses.find(key(c[i], c[(i + 1) % 3]));
            if (found == uses.end() || found->second == 0) continue;
            found->second--;
            edges.emplace_back(c[i], c[(i + 1) % 3]);
        }
    }
    return edges;
}
