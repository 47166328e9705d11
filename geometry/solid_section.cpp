#include "geometry/solid_section.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/work_prices.h"
#include "geometry/bounding_box.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/face.h"
#include "geometry/pair_table.h"
#include "geometry/planar_union.h"
#include "geometry/point_node.h"

namespace {

typedef CGAL::Exact_predicates_exact_constructions_kernel Exact;
typedef CGAL::Surface_mesh<Exact::Point_3> ExactMesh;

constexpr uint32_t NONE = UINT32_MAX;

struct Stopped {};
// A mesh this cut does not take (a face on a corner the solid does not list).
struct NotMade {};

void Charge(WorkMeter* meter, uint64_t units = 1)
{
    if (meter && meter->Step(units)) throw Stopped();
}

// The work of a step that runs whole (a sort), charged before it a batch at a time, so that
// no one charge is large and a stop is heard before the step begins.
void ChargeAhead(WorkMeter* meter, uint64_t units)
{
    if (meter && units && meter->StepInBatches(units)) throw Stopped();
}

// The steps of a search among n items, and a sort's per item: at least one.
uint64_t Log2(size_t n)
{
    uint64_t steps = 1;
    while (n >>= 1) ++steps;
    return steps;
}

// Sorts `items` by `before` (a strict weak order), charged as it goes: runs sorted whole, then
// merged a pass at a time. A sort of a big slab's points in one go held the seam off for a
// seventh of a second. Items that neither goes before may end in another order than
// std::sort leaves them.
template <typename T, typename Before>
void SortCharged(std::vector<T>* items, Before before, WorkMeter* meter)
{
    constexpr std::size_t RUN = 4096;
    const std::size_t n = items->size();
    for (std::size_t from = 0; from < n; from += RUN) {
        const std::size_t to = std::min(n, from + RUN);
        ChargeAhead(meter, (to - from) * Log2(to - from));
        std::sort(items->begin() + from, items->begin() + to, before);
    }
    if (n <= RUN) return;
    std::vector<T> merged;
    merged.reserve(n);
    std::vector<T>& in = *items;
    for (std::size_t width = RUN; width < n; width *= 2) {
        merged.clear();
        for (std::size_t from = 0; from < n; from += 2 * width) {
            std::size_t a = from, b = std::min(n, from + width);
            const std::size_t aEnd = b, bEnd = std::min(n, from + 2 * width);
            while (a < aEnd || b < bEnd) {
                Charge(meter);
                merged.push_back(b == bEnd || (a < aEnd && !before(in[b], in[a])) ? in[a++] : in[b++]);
            }
        }
        in.swap(merged);
    }
}

Vec4 Minus(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0}; }
double Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec4& a) { return std::sqrt(Dot(a, a)); }

// The solid as a table of its nodes' points and triangles on them.
struct Mesh {
    std::vector<Vec4> points;  // as given
    std::vector<std::array<uint32_t, 3>> faces;
};

// The points are read less origin (exact: see SolidSectionLocalOrigin).
void ReadMesh(const SolidRecord* solid, const Vec4& origin, Mesh* mesh, WorkMeter* meter)
{
    // The nodes by address, sorted: a corner is found by a search, with no table to fill.
    std::vector<std::pair<uintptr_t, uint32_t>> nodes;
    nodes.reserve(solid->vertices->count);
    mesh->points.reserve(solid->vertices->count);
    for (const PointNode* p : ListItems<PointNode>(solid->vertices)) {
        Charge(meter);
        nodes.emplace_back(reinterpret_cast<uintptr_t>(p), static_cast<uint32_t>(mesh->points.size()));
        mesh->points.push_back(Minus(p->position, origin));
        mesh->points.back().w = 1.0;
    }
    SortCharged(&nodes, std::less<std::pair<uintptr_t, uint32_t>>(), meter);
    auto point = [&](const PointNode* p) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        const auto found = std::lower_bound(nodes.begin(), nodes.end(), std::make_pair(at, uint32_t{0}));
        if (found == nodes.end() || found->first != at) throw NotMade();
        return found->second;
    };
    mesh->faces.reserve(solid->faces->count);
    const uint64_t search = Log2(nodes.size());
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        // Three searches among the nodes, a comparison each of a third of a unit.
        Charge(meter, search);
        mesh->faces.push_back({point(f->a), point(f->b), point(f->c)});
    }
}

// How far the solid's points may lie from where its builder meant them: the resolution of
// their coordinates where they stand (origin put back), however exact the cut is about them.
double StoredResolution(const Mesh& mesh, const Vec4& origin, WorkMeter* meter)
{
    double magnitude = 0.0;
    ChargeAhead(meter, mesh.points.size());
    for (const Vec4& p : mesh.points)
        magnitude = std::max({magnitude, std::fabs(p.x + origin.x), std::fabs(p.y + origin.y), std::fabs(p.z + origin.z)});
    return CoordinateResolution(magnitude);
}

// A new solid of the triangles on these points (those no triangle uses left out), the points
// placed back by origin: the one rounding of a point made in the solid's own frame.
SolidRecord* BuildSolid(const std::vector<Vec4>& points, const std::vector<std::array<uint32_t, 3>>& triangles,
                        const Vec4& origin, int32_t originFlags, WorkMeter* meter)
{
    SolidHold held;
    SolidRecord* solid = held.get();
    solid->originFlags = originFlags;
    solid->shapeCode = SOLID_SHAPE_SUBTRACTION;
    // The records made cost more than a walk's step, their fresh memory's first touch the
    // most: a vertex is charged two units and a face four. At half that, a big slab's section
    // went an eighth of a second between two questions to the seam.
    std::vector<PointNode*> nodes(points.size(), nullptr);
    // The box grows as the points are made: a walk of the vertex list after them, a million
    // scattered nodes, ran between two questions to the seam.
    bool boxed = false;
    auto node = [&](uint32_t i) {
        if (!nodes[i]) {
            Charge(meter, SECTION_POINT_MADE_WORK);
            PointNode* p = PointNodeCreate();
            if (!p) throw std::bad_alloc();
            const Vec4& q = points[i];
            p->position = Vec4{q.x + origin.x, q.y + origin.y, q.z + origin.z, 1.0};
            if (!ListAppend(solid->vertices, p)) {
                PointNodeDestroy(&p);
                throw std::bad_alloc();
            }
            if (!boxed) solid->box.min = solid->box.max = p->position;
            boxed = true;
            BoundingBoxExtend(&solid->box, &p->position);
            nodes[i] = p;
        }
        return nodes[i];
    };
    for (const auto& f : triangles) {
        Charge(meter, SECTION_FACE_MADE_WORK);
        FaceRecord* face = FaceCreate(solid, node(f[0]), node(f[1]), node(f[2]));
        if (!face) throw std::bad_alloc();
        if (!ListAppend(solid->faces, face)) {
            FaceDestroy(&face);
            throw std::bad_alloc();
        }
    }
    return held.Release();
}

// Where each point lies in the plane's frame (x along the plane, y its distance from it, z
// up), worked from the frame's own origin so that the points keep their differences, and a
// point lies at one place whichever mesh it is read from.
struct Framed {
    std::vector<Vec4> at;
};

// The point frame takes to its origin, and where it takes it (its origin but for roundings).
struct Pivot {
    Vec4 at{0, 0, 0, 1}, to{0, 0, 0, 1};
    explicit Pivot(const Matrix4& frame)
    {
        const double* m = frame.m;
        at = Vec4{-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]), -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                  -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]), 1.0};
        to = at;
        Vec4Transform(&to, &frame);
    }
    Vec4 Take(const Vec4& p, const Matrix4& frame) const
    {
        const double* m = frame.m;
        const Vec4 d = Minus(p, at);
        return Vec4{to.x + (d.x * m[0] + d.y * m[4] + d.z * m[8]), to.y + (d.x * m[1] + d.y * m[5] + d.z * m[9]),
                    to.z + (d.x * m[2] + d.y * m[6] + d.z * m[10]), 1.0};
    }
};

void Frame(const Mesh& mesh, const Matrix4& frame, Framed* out, WorkMeter* meter)
{
    const Pivot pivot(frame);
    // Made as it is filled, charged: cleared whole first, millions of points held a quarter of
    // a second uncharged.
    out->at.reserve(mesh.points.size());
    for (std::size_t i = 0; i < mesh.points.size(); i++) {
        Charge(meter);
        out->at.push_back(pivot.Take(mesh.points[i], frame));
    }
}

// The kept part, on the mesh's points and the crossings added to them: where each point lies
// (world) and where in the plane's frame.
class Cut {
public:
    Cut(const Mesh& mesh, const Framed& framed, double reach, WorkMeter* meter)
        : mesh_(mesh), framed_(framed), meter_(meter)
    {
        const std::size_t n = mesh.points.size();
        side_.resize(n);
        for (std::size_t i = 0; i < n; i++) {
            Charge(meter_);
            const double y = framed.at[i].y;
            side_[i] = y > reach ? 1 : y < -reach ? -1 : 0;
        }
        // Room for every crossing the faces across the plane can make (two each at most), so
        // that no crossing moves the tables whole: with millions of points one such move held
        // a quarter of a second uncharged. They are filled a batch at a time, charged.
        std::size_t across = 0;
        for (const auto& f : mesh.faces) {
            Charge(meter_);
            const int s[3] = {side_[f[0]], side_[f[1]], side_[f[2]]};
            across += (s[0] > 0 || s[1] > 0 || s[2] > 0) && (s[0] < 0 || s[1] < 0 || s[2] < 0);
        }
        if (!crossings_.Make(2 * across, meter_)) throw Stopped();
        kept_.reserve(mesh.faces.size() + across);
        world_.reserve(n + 2 * across);
        plane_.reserve(n + 2 * across);
        for (std::size_t i = 0; i < n; i += kWorkMeterBatch) {
            const std::size_t end = std::min(n, i + kWorkMeterBatch);
            Charge(meter_, end - i);
            world_.insert(world_.end(), mesh.points.begin() + i, mesh.points.begin() + end);
            plane_.insert(plane_.end(), framed.at.begin() + i, framed.at.begin() + end);
        }
        onPlane_.assign(n, false);
        for (std::size_t i = 0; i < n; i++) onPlane_[i] = side_[i] == 0;
    }

    // The faces kept, clipped; false when nothing lies on the kept side.
    bool Clip()
    {
        bool any = false;
        for (const auto& f : mesh_.faces) {
            // A face's corners looked at, a crossing looked up or made, pieces kept.
            Charge(meter_, SECTION_FACE_CLIPPED_WORK);
            const int s[3] = {side_[f[0]], side_[f[1]], side_[f[2]]};
            const bool plus = s[0] > 0 || s[1] > 0 || s[2] > 0, minus = s[0] < 0 || s[1] < 0 || s[2] < 0;
            any = any || plus;
            if (!minus) {
                // In the plane: a face of what is kept only where it faces the part taken away.
                if (plus || Turn(f[0], f[1], f[2]) > 0) kept_.push_back(f);
                continue;
            }
            if (!plus) continue;
            uint32_t polygon[4];
            int n = 0;
            for (int k = 0; k < 3; k++) {
                const int l = (k + 1) % 3;
                if (s[k] >= 0) polygon[n++] = f[k];
                if (s[k] * s[l] < 0) polygon[n++] = Crossing(f[k], f[l]);
            }
            if (n == 3) {
                kept_.push_back({polygon[0], polygon[1], polygon[2]});
            } else {
                // The shorter diagonal: the flatter of the two pairs of triangles is avoided.
                auto span = [&](uint32_t a, uint32_t b) { return Length(Minus(plane_[a], plane_[b])); };
                if (span(polygon[0], polygon[2]) <= span(polygon[1], polygon[3])) {
                    kept_.push_back({polygon[0], polygon[1], polygon[2]});
                    kept_.push_back({polygon[0], polygon[2], polygon[3]});
                } else {
                    kept_.push_back({polygon[1], polygon[2], polygon[3]});
                    kept_.push_back({polygon[1], polygon[3], polygon[0]});
                }
            }
        }
        return any;
    }

    // The face in the plane: the kept faces' edges there that no kept face takes back, turned
    // round, triangulated. False when the kept faces are not closed off the plane, or when that
    // face cannot be made with the edges as they are (crossing, or through another's point).
    bool Close()
    {
        PlaneFace face;
        if (!OpenEdges(&face)) return false;
        // Kept whole but for what lies within reach of the plane: no face to make there.
        if (face.open.empty()) return true;
        if (!Triangulate(&face)) return false;
        // Every edge given is an edge of the face, none cut by a point lying on it.
        std::vector<PlanarEdge> boundary;
        if (!PlanarBoundary(face.triangles, face.inside, &boundary, meter_)) throw Stopped();
        if (boundary.size() != face.open.size()) return false;
        auto order = [](const PlanarEdge& p, const PlanarEdge& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; };
        ChargeAhead(meter_, SECTION_BOUNDARY_EDGE_SORT_WORK * face.open.size());
        std::sort(boundary.begin(), boundary.end(), order);
        std::sort(face.open.begin(), face.open.end(), order);
        for (std::size_t e = 0; e < face.open.size(); e++)
            if (boundary[e].a != face.open[e].a || boundary[e].b != face.open[e].b) return false;
        AddFace(face);
        return true;
    }

    // The face in the plane where Close could not make it because the kept faces' edges there
    // meet it only in part: points at one place in the plane (a crossing and a corner a
    // rounding apart, made one by the far coordinates) taken as one, and each edge that points
    // of the face lie on split at them, the kept face on it split alike. A sliver of the solid
    // thinner than the coordinates' resolution (an opening ending a hair short of the wall's
    // end) is then a slit of the face, its two sides on one line, each taking the other's
    // points. Where the face's edges still cross or meet only in part, a corner of the solid
    // within near of an edge of it (the coordinates' resolution in play: the solid's points
    // where they stand, and the plane's) is taken to lie on that edge. False when the result is
    // still not closed.
    bool Mend(double near)
    {
        Merge();
        PlaneFace face;
        if (!OpenEdges(&face)) return false;
        if (!face.open.empty()) {
            if (!Triangulate(&face) || !Split(face)) {
                if (!Snap(face, near)) return false;
                face = PlaneFace{};
                if (!OpenEdges(&face) || !Triangulate(&face) || !Split(face)) return false;
            }
            AddFace(face);
        }
        return Closed();
    }

    SolidRecord* Build(const Vec4& origin, int32_t originFlags) const
    {
        return BuildSolid(world_, kept_, origin, originFlags, meter_);
    }

private:
    // The face in the plane: its points (in the plane's x and z) and the kept point each is,
    // the edges it must have, their triangulation and which of its triangles are inside.
    struct PlaneFace {
        std::vector<PlanarPoint> points;
        std::vector<uint32_t> pointOf;
        std::vector<PlanarEdge> open;
        PlanarTriangles triangles;
        std::vector<bool> inside;
    };

    // Each edge of the kept faces by its ends: how many more faces take it from the lower
    // numbered end than back.
    void CountEdgeUses(PairTable<int>* uses)
    {
        if (!uses->Make(3 * kept_.size() / 2, meter_)) throw Stopped();
        for (const auto& f : kept_)
            for (int k = 0; k < 3; k++) {
                Charge(meter_);
                const uint32_t a = f[k], b = f[(k + 1) % 3];
                (*uses)[static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b)] += a < b ? 1 : -1;
            }
    }

    // The kept faces' edges that no kept face takes back, turned round, into face: each edge by
    // its ends, how many more faces take it from the lower numbered end than back. False when
    // such an edge is off the plane.
    bool OpenEdges(PlaneFace* face)
    {
        PairTable<int> uses;
        CountEdgeUses(&uses);
        // Table of the plane's points for the triangulation.
        std::vector<uint32_t> planar(plane_.size(), NONE);
        auto at = [&](uint32_t i) {
            if (planar[i] == NONE) {
                planar[i] = static_cast<uint32_t>(face->points.size());
                face->points.push_back(PlanarPoint{plane_[i].x, plane_[i].z});
                face->pointOf.push_back(i);
            }
            return planar[i];
        };
        for (std::size_t slot = 0; slot < uses.Slots(); slot++) {
            Charge(meter_);
            const auto* use = uses.At(slot);
            if (!use) continue;
            uint32_t a = static_cast<uint32_t>(use->first >> 32), b = static_cast<uint32_t>(use->first);
            int net = use->second;
            if (net < 0) std::swap(a, b), net = -net;
            if (net <= 0) continue;
            if (!onPlane_[a] || !onPlane_[b]) return false;
            for (int r = 0; r < net; r++) face->open.push_back(PlanarEdge{at(b), at(a)});
        }
        return true;
    }

    // The open edges triangulated in loops, face->inside the triangles they wind once. False
    // when the face is no region of the edges as they are (crossing, or wound twice).
    bool Triangulate(PlaneFace* face)
    {
        // In loops, end to start, so that each goes into the triangulation whole.
        std::vector<PlanarEdge> edges[PLANAR_KINDS];
        Chain(face->open, face->points.size(), &edges[0]);
        bool crowded = false;
        if (!PlanarTriangulate(&face->points, edges, 0, &face->triangles, &crowded, meter_)) {
            if (meter_ && meter_->stopped) throw Stopped();
            return false;
        }
        if (face->triangles.crossings != 0) return false;
        face->inside.resize(face->triangles.corners.size());
        for (std::size_t t = 0; t < face->triangles.corners.size(); t++) {
            const int w = face->triangles.winding[t][0];
            if (w != 0 && w != 1) return false;
            face->inside[t] = w == 1;
        }
        return true;
    }

    void AddFace(const PlaneFace& face)
    {
        for (std::size_t t = 0; t < face.triangles.corners.size(); t++) {
            if (!face.inside[t]) continue;
            const auto& c = face.triangles.corners[t];
            kept_.push_back({face.pointOf[c[0]], face.pointOf[c[1]], face.pointOf[c[2]]});
        }
    }

    // The points in the plane at one place in it taken as one (the first), in every kept face;
    // a face left with a corner twice has no area, and goes.
    void Merge()
    {
        std::vector<uint32_t> in;
        for (uint32_t i = 0; i < plane_.size(); i++)
            if (onPlane_[i]) in.push_back(i);
        auto before = [&](uint32_t a, uint32_t b) {
            const Vec4 &p = plane_[a], &q = plane_[b];
            return p.x != q.x ? p.x < q.x : p.z != q.z ? p.z < q.z : a < b;
        };
        ChargeAhead(meter_, in.size() * Log2(in.size()));
        std::sort(in.begin(), in.end(), before);
        std::vector<uint32_t> one(plane_.size());
        for (uint32_t i = 0; i < one.size(); i++) one[i] = i;
        for (std::size_t k = 1; k < in.size(); k++) {
            const Vec4 &p = plane_[in[k - 1]], &q = plane_[in[k]];
            if (p.x == q.x && p.z == q.z) one[in[k]] = one[in[k - 1]];
        }
        std::size_t kept = 0;
        for (auto f : kept_) {
            Charge(meter_);
            for (uint32_t& c : f) c = one[c];
            if (f[0] != f[1] && f[1] != f[2] && f[2] != f[0]) kept_[kept++] = f;
        }
        kept_.resize(kept);
    }

    // Each open edge with points of the face's triangulation lying on it split there, and the
    // kept face it is the edge of alike: false when the pieces of an edge are not found end to
    // end along it.
    bool Split(const PlaneFace& face)
    {
        typedef CGAL::Exact_predicates_inexact_constructions_kernel::Point_2 Point;
        const std::vector<PlanarPoint>& points = face.points;
        auto point = [&](uint32_t i) { return Point(points[i].x, points[i].y); };
        // The triangulation's neighbours of each point (either way round: an edge on the hull
        // has one triangle).
        const std::size_t n = points.size();
        std::vector<uint32_t> first(n + 1, 0);
        for (const auto& c : face.triangles.corners)
            for (int k = 0; k < 3; k++) first[c[k] + 1] += 2;
        for (std::size_t i = 0; i < n; i++) first[i + 1] += first[i];
        std::vector<uint32_t> around(first[n]), fill(first.begin(), first.end() - 1);
        for (const auto& c : face.triangles.corners) {
            Charge(meter_);
            for (int k = 0; k < 3; k++) {
                around[fill[c[k]]++] = c[(k + 1) % 3];
                around[fill[c[k]]++] = c[(k + 2) % 3];
            }
        }
        std::vector<std::vector<uint32_t>> splits(face.open.size());
        for (std::size_t i = 0; i < face.open.size(); i++) {
            const PlanarEdge& e = face.open[i];
            const double dx = points[e.b].x - points[e.a].x, dy = points[e.b].y - points[e.a].y;
            auto along = [&](uint32_t from, uint32_t to) {
                return (points[to].x - points[from].x) * dx + (points[to].y - points[from].y) * dy;
            };
            std::vector<uint32_t>& split = splits[i];
            for (uint32_t at = e.a; at != e.b;) {
                uint32_t step = NONE;
                for (uint32_t k = first[at]; k < first[at + 1]; k++) {
                    Charge(meter_);
                    const uint32_t w = around[k];
                    if (w == e.b) {
                        step = w;
                        break;
                    }
                    if (CGAL::orientation(point(e.a), point(e.b), point(w)) != CGAL::COLLINEAR) continue;
                    if (along(at, w) > 0 && along(w, e.b) > 0 && (step == NONE || along(w, step) > 0)) step = w;
                }
                if (step == NONE || split.size() > n) return false;
                if (step != e.b) split.push_back(face.pointOf[step]);
                at = step;
            }
        }
        return SplitKept(face, splits);
    }

    // Each open edge split at the points of the face within near of it, between its ends and
    // further than near from either: the solid's own points, rounded where they stand, put a
    // corner that lies on an edge of the solid's other side (two sides of a wall meeting along
    // a joint's axis) that rounding beside it, and the face's edges crossed there. False when
    // no point was found so, or the kept faces could not be split.
    bool Snap(const PlaneFace& face, double near)
    {
        // Only the kept points: a triangulation that gave up may have added crossings.
        const std::vector<PlanarPoint>& points = face.points;
        std::vector<uint32_t> byX(face.pointOf.size());
        for (uint32_t i = 0; i < byX.size(); i++) byX[i] = i;
        SortCharged(&byX, [&](uint32_t a, uint32_t b) { return points[a].x < points[b].x; }, meter_);
        std::vector<std::vector<uint32_t>> splits(face.open.size());
        std::vector<std::pair<double, uint32_t>> on;
        bool any = false;
        for (std::size_t i = 0; i < face.open.size(); i++) {
            const PlanarEdge& e = face.open[i];
            const PlanarPoint &a = points[e.a], &b = points[e.b];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
            if (!(length > 2 * near)) continue;
            const double lo = std::fmin(a.x, b.x) - near, hi = std::fmax(a.x, b.x) + near;
            auto from = std::lower_bound(byX.begin(), byX.end(), lo,
                                         [&](uint32_t p, double x) { return points[p].x < x; });
            Charge(meter_, Log2(byX.size()));
            on.clear();
            for (; from != byX.end() && points[*from].x <= hi; ++from) {
                Charge(meter_);
                const uint32_t p = *from;
                if (p == e.a || p == e.b) continue;
                const double px = points[p].x - a.x, py = points[p].y - a.y;
                const double t = (px * dx + py * dy) / length;
                if (t <= near || t >= length - near || std::fabs(px * dy - py * dx) / length > near) continue;
                on.emplace_back(t, face.pointOf[p]);
            }
            if (on.empty()) continue;
            std::sort(on.begin(), on.end());
            for (const auto& o : on) splits[i].push_back(o.second);
            any = true;
        }
        return any && SplitKept(face, splits);
    }

    // The kept face each open edge is the edge of (turned round) split at the points given for
    // that edge (kept points, in order from the open edge's start): a fan from the corner across
    // one split edge, from the face's middle across more. False when an edge's kept face is not
    // found, or is split twice on one edge.
    bool SplitKept(const PlaneFace& face, const std::vector<std::vector<uint32_t>>& lists)
    {
        // The kept faces by their directed edges.
        std::vector<std::pair<uint64_t, uint32_t>> byEdge;
        byEdge.reserve(3 * kept_.size());
        for (uint32_t f = 0; f < kept_.size(); f++)
            for (int k = 0; k < 3; k++)
                byEdge.emplace_back(static_cast<uint64_t>(kept_[f][k]) << 32 | kept_[f][(k + 1) % 3], f);
        SortCharged(&byEdge, std::less<std::pair<uint64_t, uint32_t>>(), meter_);
        std::vector<bool> taken(byEdge.size(), false);
        // The points each kept face's edges are split at, from each edge's start.
        std::vector<std::vector<uint32_t>> splits[3];
        for (std::size_t i = 0; i < face.open.size(); i++) {
            const PlanarEdge& e = face.open[i];
            const std::vector<uint32_t>& split = lists[i];
            if (split.empty()) continue;
            // The kept face's edge is the open edge turned round: its points from that end.
            const uint64_t key = static_cast<uint64_t>(face.pointOf[e.b]) << 32 | face.pointOf[e.a];
            auto found = std::lower_bound(byEdge.begin(), byEdge.end(), std::make_pair(key, uint32_t{0}));
            while (found != byEdge.end() && found->first == key && taken[found - byEdge.begin()]) ++found;
            if (found == byEdge.end() || found->first != key) return false;
            taken[found - byEdge.begin()] = true;
            const uint32_t f = found->second;
            int k = 0;
            while (kept_[f][k] != face.pointOf[e.b] || kept_[f][(k + 1) % 3] != face.pointOf[e.a]) k++;
            for (auto& s : splits) s.resize(kept_.size());
            if (!splits[k][f].empty()) return false;
            splits[k][f].assign(split.rbegin(), split.rend());
        }
        if (splits[0].empty()) return true;
        const std::size_t faces = kept_.size();
        for (uint32_t f = 0; f < faces; f++) {
            const std::array<uint32_t, 3> c = kept_[f];
            int edges = 0, only = 0;
            for (int k = 0; k < 3; k++)
                if (!splits[k][f].empty()) edges++, only = k;
            if (edges == 0) continue;
            Charge(meter_, SECTION_FACE_SPLIT_WORK);
            // The face round its corners and the points on its edges.
            std::vector<uint32_t> ring;
            for (int k = 0; k < 3; k++) {
                ring.push_back(c[k]);
                ring.insert(ring.end(), splits[k][f].begin(), splits[k][f].end());
            }
            if (edges == 1) {
                // A fan from the corner across the split edge.
                const uint32_t apex = c[(only + 2) % 3];
                std::vector<uint32_t> side(1, c[only]);
                side.insert(side.end(), splits[only][f].begin(), splits[only][f].end());
                side.push_back(c[(only + 1) % 3]);
                kept_[f] = {side[0], side[1], apex};
                for (std::size_t i = 1; i + 1 < side.size(); i++) kept_.push_back({side[i], side[i + 1], apex});
                continue;
            }
            // A fan from the face's middle.
            const uint32_t middle = static_cast<uint32_t>(world_.size());
            Vec4 w{0, 0, 0, 1}, p{0, 0, 0, 1};
            for (uint32_t i : c) {
                w.x += world_[i].x / 3, w.y += world_[i].y / 3, w.z += world_[i].z / 3;
                p.x += plane_[i].x / 3, p.y += plane_[i].y / 3, p.z += plane_[i].z / 3;
            }
            world_.push_back(w);
            plane_.push_back(p);
            onPlane_.push_back(false);
            kept_[f] = {ring[0], ring[1], middle};
            for (std::size_t i = 1; i < ring.size(); i++) kept_.push_back({ring[i], ring[(i + 1) % ring.size()], middle});
        }
        return true;
    }

    // Every edge of the kept faces taken as often one way as back.
    bool Closed()
    {
        PairTable<int> uses;
        CountEdgeUses(&uses);
        for (std::size_t slot = 0; slot < uses.Slots(); slot++) {
            Charge(meter_);
            const auto* use = uses.At(slot);
            if (use && use->second != 0) return false;
        }
        return !kept_.empty();
    }

    // Twice the signed area of the triangle seen in the plane from the side taken away.
    double Turn(uint32_t a, uint32_t b, uint32_t c) const
    {
        const Vec4 &p = plane_[a], &q = plane_[b], &r = plane_[c];
        return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
    }

    // The point where the plane crosses the edge, made once for both its faces and from its
    // ends in one order whichever face asks.
    uint32_t Crossing(uint32_t a, uint32_t b)
    {
        if (a > b) std::swap(a, b);
        const uint64_t k = static_cast<uint64_t>(a) << 32 | b;
        if (const uint32_t* found = crossings_.Find(k)) return *found;
        const double ya = framed_.at[a].y, yb = framed_.at[b].y;
        const double t = ya / (ya - yb);
        // Copies: the tables grow below.
        const Vec4 pa = world_[a], pb = world_[b], fa = plane_[a], fb = plane_[b];
        const uint32_t i = static_cast<uint32_t>(world_.size());
        world_.push_back(Vec4{pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y), pa.z + t * (pb.z - pa.z), 1.0});
        plane_.push_back(Vec4{fa.x + t * (fb.x - fa.x), 0.0, fa.z + t * (fb.z - fa.z), 1.0});
        onPlane_.push_back(true);
        crossings_[k] = i;
        return i;
    }

    // The edges in loops where they close (each point leaves as often as it is reached).
    void Chain(const std::vector<PlanarEdge>& open, std::size_t pointCount, std::vector<PlanarEdge>* out) const
    {
        std::vector<uint32_t> first(pointCount + 1, 0);
        for (const PlanarEdge& e : open) first[e.a + 1]++;
        for (std::size_t i = 0; i < pointCount; i++) first[i + 1] += first[i];
        std::vector<uint32_t> leaving(open.size()), next(first.begin(), first.end() - 1);
        for (uint32_t e = 0; e < open.size(); e++) leaving[next[open[e].a]++] = e;
        std::vector<bool> used(open.size(), false);
        std::vector<uint32_t> cursor(first.begin(), first.end() - 1);
        out->reserve(open.size());
        for (uint32_t start = 0; start < open.size(); start++) {
            if (used[start]) continue;
            uint32_t e = start;
            while (!used[e]) {
                Charge(meter_);
                used[e] = true;
                out->push_back(open[e]);
                const uint32_t p = open[e].b;
                while (cursor[p] < first[p + 1] && used[leaving[cursor[p]]]) cursor[p]++;
                if (cursor[p] == first[p + 1]) break;
                e = leaving[cursor[p]];
            }
        }
    }

    const Mesh& mesh_;
    const Framed& framed_;
    WorkMeter* meter_;
    std::vector<int> side_;
    std::vector<Vec4> world_, plane_;
    std::vector<bool> onPlane_;
    PairTable<uint32_t> crossings_;
    std::vector<std::array<uint32_t, 3>> kept_;
};

}  // namespace

namespace {

// The outcome of a cut made by `make`: whatever throws out of it is no part kept.
template <typename Make>
SolidSectionOutcome Outcome(Make make)
{
    try {
        return make();
    } catch (const Stopped&) {
        return SOLID_SECTION_STOPPED;
    } catch (const NotMade&) {
        return SOLID_SECTION_NOT_MADE;
    } catch (const std::bad_alloc&) {
        return SOLID_SECTION_NOT_MADE;
    } catch (const CGAL::Polygon_mesh_processing::Corefinement::Self_intersection_exception&) {
        return SOLID_SECTION_NOT_MADE;
    } catch (const CGAL::Failure_exception&) {
        return SOLID_SECTION_NOT_MADE;
    }
}

}  // namespace

void SolidSectionFrame(Vec4* p, const Matrix4& frame) { *p = Pivot(frame).Take(*p, frame); }

Vec4 SolidSectionLocalOrigin(const Vec4& lo, const Vec4& hi)
{
    Vec4 origin{0, 0, 0, 1};
    const double size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!(size > 0) || !std::isfinite(size)) return origin;
    // A power of two no smaller than the solid: every point lies within one of a multiple of it,
    // and a thousand of them out, a point and that multiple are within a factor two of each
    // other, so that their difference is exact.
    const double grid = std::ldexp(1.0, std::ilogb(size) + 1);
    auto axis = [&](double l, double h) {
        const double middle = 0.5 * l + 0.5 * h;
        return std::fabs(middle) > 1024 * grid ? std::nearbyint(middle / grid) * grid : 0.0;
    };
    origin.x = axis(lo.x, hi.x);
    origin.y = axis(lo.y, hi.y);
    origin.z = axis(lo.z, hi.z);
    return origin;
}

SolidSectionOutcome SolidSectionKeep(const SolidRecord* solid, const Matrix4& frame, double reach, WorkMeter* meter,
                                     SolidRecord** out, const Vec4& origin)
{
    *out = nullptr;
    return Outcome([&] {
        Mesh mesh;
        ReadMesh(solid, origin, &mesh, meter);
        Framed framed;
        Frame(mesh, frame, &framed, meter);
        Cut cut(mesh, framed, reach, meter);
        if (!cut.Clip()) return SOLID_SECTION_NONE_KEPT;
        if (!(cut.Close() || cut.Mend(std::max(reach, StoredResolution(mesh, origin, meter))))) return SOLID_SECTION_NOT_MADE;
        *out = cut.Build(origin, solid->originFlags);
        return SOLID_SECTION_MADE;
    });
}

SolidSectionOutcome SolidSectionKeepExact(const SolidRecord* solid, const Matrix4& frame, WorkMeter* meter,
                                          SolidRecord** out, const Vec4& origin)
{
    *out = nullptr;
    return Outcome([&] {
        Mesh mesh;
        ReadMesh(solid, origin, &mesh, meter);
        ExactMesh exact;
        exact.reserve(static_cast<ExactMesh::size_type>(mesh.points.size()),
                      static_cast<ExactMesh::size_type>(3 * mesh.faces.size() / 2),
                      static_cast<ExactMesh::size_type>(mesh.faces.size()));
        std::vector<ExactMesh::Vertex_index> vertex(mesh.points.size());
        std::vector<bool> made(mesh.points.size(), false);
        for (const auto& f : mesh.faces) {
            Charge(meter, SECTION_EXACT_FACE_WORK);
            for (uint32_t i : f)
                if (!made[i]) {
                    made[i] = true;
                    vertex[i] = exact.add_vertex(Exact::Point_3(mesh.points[i].x, mesh.points[i].y, mesh.points[i].z));
                }
            // A corner twice, or an edge taken the same way by two faces: no surface.
            if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0]) return SOLID_SECTION_OPEN;
            if (exact.add_face(vertex[f[0]], vertex[f[1]], vertex[f[2]]) == ExactMesh::null_face())
                return SOLID_SECTION_OPEN;
        }
        if (exact.is_empty() || !CGAL::is_closed(exact)) return SOLID_SECTION_OPEN;
        // The boolean runs whole: its work is charged before it, some hundreds of units a face
        // (its exact constructions and the search for the faces the plane meets).
        ChargeAhead(meter, SECTION_EXACT_CLIP_FACE_WORK * static_cast<uint64_t>(mesh.faces.size()));
        // The points where frame gives y = 0; the boolean keeps the side where the plane's
        // function is negative.
        const double* m = frame.m;
        const Exact::Plane_3 plane(-m[1], -m[5], -m[9], -m[13]);
        namespace PMP = CGAL::Polygon_mesh_processing;
        if (!PMP::clip(exact, plane, CGAL::parameters::clip_volume(true).throw_on_self_intersection(true)))
            return SOLID_SECTION_NOT_MADE;
        exact.collect_garbage();
        if (exact.is_empty() || !CGAL::is_closed(exact)) return SOLID_SECTION_NOT_MADE;
        std::vector<Vec4> points(exact.number_of_vertices());
        for (ExactMesh::Vertex_index v : exact.vertices()) {
            Charge(meter, SECTION_EXACT_POINT_WORK);
            const Exact::Point_3& p = exact.point(v);
            points[v.idx()] = Vec4{CGAL::to_double(CGAL::exact(p.x())), CGAL::to_double(CGAL::exact(p.y())),
                                   CGAL::to_double(CGAL::exact(p.z())), 1.0};
        }
        std::vector<std::array<uint32_t, 3>> triangles;
        triangles.reserve(exact.number_of_faces());
        for (ExactMesh::Face_index f : exact.faces()) {
            Charge(meter);
            std::array<uint32_t, 3> corners;
            int n = 0;
            for (ExactMesh::Vertex_index v : CGAL::vertices_around_face(exact.halfedge(f), exact)) {
                if (n == 3) return SOLID_SECTION_NOT_MADE;
                corners[n++] = static_cast<uint32_t>(v.idx());
            }
            if (n != 3) return SOLID_SECTION_NOT_MADE;
            triangles.push_back(corners);
        }
        *out = BuildSolid(points, triangles, origin, solid->originFlags, meter);
        return SOLID_SECTION_MADE;
    });
}

SolidSectionOutcome SolidSectionCheck(const SolidRecord* kept, const Matrix4& frame, double reach, WorkMeter* meter,
                                      const Vec4& origin)
{
    return Outcome([&] {
        Mesh mesh;
        ReadMesh(kept, origin, &mesh, meter);
        if (mesh.faces.empty()) return SOLID_SECTION_NOT_MADE;
        Framed framed;
        Frame(mesh, frame, &framed, meter);
        for (std::size_t i = 0; i < mesh.points.size(); i++) {
            const Vec4 &p = mesh.points[i], &f = framed.at[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(f.y >= -reach))
                return SOLID_SECTION_NOT_MADE;
        }
        // Each point numbered by its place: two corners at one place are one, whichever cut
        // made them.
        const std::size_t n = mesh.points.size();
        std::vector<uint32_t> order(n);
        for (uint32_t i = 0; i < n; i++) order[i] = i;
        auto before = [&](uint32_t a, uint32_t b) {
            const Vec4 &p = mesh.points[a], &q = mesh.points[b];
            return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
        };
        SortCharged(&order, before, meter);
        std::vector<uint32_t> place(n);
        for (std::size_t k = 0; k < n; k++)
            place[order[k]] = k && !before(order[k - 1], order[k]) ? place[order[k - 1]] : static_cast<uint32_t>(k);
        // Each edge between two places: taken as often one way as back.
        PairTable<int> uses;
        if (!uses.Make(3 * mesh.faces.size() / 2, meter)) throw Stopped();
        for (const auto& f : mesh.faces)
            for (int k = 0; k < 3; k++) {
                Charge(meter);
                const uint32_t a = place[f[k]], b = place[f[(k + 1) % 3]];
                if (a != b) uses[static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b)] += a < b ? 1 : -1;
            }
        for (std::size_t slot = 0; slot < uses.Slots(); slot++) {
            Charge(meter);
            const auto* use = uses.At(slot);
            if (use && use->second != 0) return SOLID_SECTION_NOT_MADE;
        }
        return SOLID_SECTION_MADE;
    });
}
