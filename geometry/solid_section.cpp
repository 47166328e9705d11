#include "geometry/solid_section.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/bounding_box.h"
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
    for (uint64_t done = 0; done < units; done += kWorkMeterBatch) Charge(meter, std::min(kWorkMeterBatch, units - done));
}

// The steps of a search among n items, and a sort's per item: at least one.
uint64_t Log2(size_t n)
{
    uint64_t steps = 1;
    while (n >>= 1) ++steps;
    return steps;
}

Vec4 Minus(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0}; }
double Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec4& a) { return std::sqrt(Dot(a, a)); }

// The solid as a table of its nodes' points and triangles on them; directions are told from
// differences to its first point, which far from the origin keep what the coordinates lose.
struct Mesh {
    Vec4 origin{0, 0, 0, 1};
    std::vector<Vec4> points;  // as given
    std::vector<std::array<uint32_t, 3>> faces;
};

void ReadMesh(const SolidRecord* solid, Mesh* mesh, WorkMeter* meter)
{
    // The nodes by address, sorted: a corner is found by a search, with no table to fill.
    std::vector<std::pair<uintptr_t, uint32_t>> nodes;
    nodes.reserve(solid->vertices->count);
    mesh->points.reserve(solid->vertices->count);
    for (const PointNode* p : ListItems<PointNode>(solid->vertices)) {
        Charge(meter);
        nodes.emplace_back(reinterpret_cast<uintptr_t>(p), static_cast<uint32_t>(mesh->points.size()));
        mesh->points.push_back(p->position);
    }
    ChargeAhead(meter, nodes.size() * Log2(nodes.size()));
    std::sort(nodes.begin(), nodes.end());
    auto point = [&](const PointNode* p) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        const auto found = std::lower_bound(nodes.begin(), nodes.end(), std::make_pair(at, uint32_t{0}));
        if (found == nodes.end() || found->first != at) throw NotMade();
        return found->second;
    };
    mesh->faces.reserve(solid->faces->count);
    const uint64_t search = Log2(nodes.size());
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        // Three searches among the nodes.
        Charge(meter, 3 * search);
        mesh->faces.push_back({point(f->a), point(f->b), point(f->c)});
    }
    if (!mesh->points.empty()) mesh->origin = mesh->points[0];
}

// A new solid of the triangles on these points (those no triangle uses left out).
SolidRecord* BuildSolid(const std::vector<Vec4>& points, const std::vector<std::array<uint32_t, 3>>& triangles,
                        int32_t origin, WorkMeter* meter)
{
    SolidHold held;
    SolidRecord* solid = held.get();
    solid->originFlags = origin;
    solid->shapeCode = SOLID_SHAPE_SUBTRACTION;
    std::vector<PointNode*> nodes(points.size(), nullptr);
    auto node = [&](uint32_t i) {
        if (!nodes[i]) {
            Charge(meter);
            PointNode* p = PointNodeCreate();
            if (!p) throw std::bad_alloc();
            p->position = points[i];
            p->position.w = 1.0;
            if (!ListAppend(solid->vertices, p)) {
                PointNodeDestroy(&p);
                throw std::bad_alloc();
            }
            nodes[i] = p;
        }
        return nodes[i];
    };
    for (const auto& f : triangles) {
        Charge(meter, 2);
        FaceRecord* face = FaceCreate(solid, node(f[0]), node(f[1]), node(f[2]));
        if (!face) throw std::bad_alloc();
        if (!ListAppend(solid->faces, face)) {
            FaceDestroy(&face);
            throw std::bad_alloc();
        }
    }
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    return held.Release();
}

// Where each point lies in the plane's frame (x along the plane, y its distance from it, z
// up), worked from the mesh's first point so that far from the origin the points keep their
// differences.
struct Framed {
    std::vector<Vec4> at;
};

void Frame(const Mesh& mesh, const Matrix4& frame, Framed* out, WorkMeter* meter)
{
    Vec4 o = mesh.origin;
    Vec4Transform(&o, &frame);
    const double* m = frame.m;
    // Made as it is filled, charged: cleared whole first, millions of points held a quarter of
    // a second uncharged.
    out->at.reserve(mesh.points.size());
    for (std::size_t i = 0; i < mesh.points.size(); i++) {
        Charge(meter);
        const Vec4 d = Minus(mesh.points[i], mesh.origin);
        out->at.push_back(Vec4{o.x + (d.x * m[0] + d.y * m[4] + d.z * m[8]), o.y + (d.x * m[1] + d.y * m[5] + d.z * m[9]),
                          o.z + (d.x * m[2] + d.y * m[6] + d.z * m[10]), 1.0});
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
            Charge(meter_, 6);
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
        // Each edge of the kept faces, by its ends: how many more faces take it from the lower
        // numbered end than back.
        PairTable<int> uses;
        if (!uses.Make(3 * kept_.size() / 2, meter_)) throw Stopped();
        for (const auto& f : kept_)
            for (int k = 0; k < 3; k++) {
                Charge(meter_);
                const uint32_t a = f[k], b = f[(k + 1) % 3];
                uses[static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b)] += a < b ? 1 : -1;
            }
        // Table of the plane's points for the triangulation.
        std::vector<uint32_t> planar(plane_.size(), NONE);
        std::vector<PlanarPoint> points;
        std::vector<uint32_t> pointOf;
        std::vector<PlanarEdge> open;
        auto at = [&](uint32_t i) {
            if (planar[i] == NONE) {
                planar[i] = static_cast<uint32_t>(points.size());
                points.push_back(PlanarPoint{plane_[i].x, plane_[i].z});
                pointOf.push_back(i);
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
            for (int r = 0; r < net; r++) open.push_back(PlanarEdge{at(b), at(a)});
        }
        // Kept whole but for what lies within reach of the plane: no face to make there.
        if (open.empty()) return true;
        // In loops, end to start, so that each goes into the triangulation whole.
        std::vector<PlanarEdge> edges[PLANAR_KINDS];
        Chain(open, points.size(), &edges[0]);
        PlanarTriangles triangles;
        bool crowded = false;
        if (!PlanarTriangulate(&points, edges, 0, &triangles, &crowded, meter_)) {
            if (meter_ && meter_->stopped) throw Stopped();
            return false;
        }
        if (triangles.crossings != 0) return false;
        std::vector<bool> inside(triangles.corners.size());
        for (std::size_t t = 0; t < triangles.corners.size(); t++) {
            const int w = triangles.winding[t][0];
            if (w != 0 && w != 1) return false;
            inside[t] = w == 1;
        }
        // Every edge given is an edge of the face, none cut by a point lying on it.
        std::vector<PlanarEdge> boundary;
        if (!PlanarBoundary(triangles, inside, &boundary, meter_)) throw Stopped();
        if (boundary.size() != open.size()) return false;
        auto order = [](const PlanarEdge& p, const PlanarEdge& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; };
        ChargeAhead(meter_, 2 * open.size());
        std::sort(boundary.begin(), boundary.end(), order);
        std::sort(open.begin(), open.end(), order);
        for (std::size_t e = 0; e < open.size(); e++)
            if (boundary[e].a != open[e].a || boundary[e].b != open[e].b) return false;
        for (std::size_t t = 0; t < triangles.corners.size(); t++) {
            if (!inside[t]) continue;
            const auto& c = triangles.corners[t];
            kept_.push_back({pointOf[c[0]], pointOf[c[1]], pointOf[c[2]]});
        }
        return true;
    }

    SolidRecord* Build(int32_t origin) const { return BuildSolid(world_, kept_, origin, meter_); }

private:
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

SolidSectionOutcome SolidSectionKeep(const SolidRecord* solid, const Matrix4& frame, double reach, WorkMeter* meter,
                                     SolidRecord** out)
{
    *out = nullptr;
    return Outcome([&] {
        Mesh mesh;
        ReadMesh(solid, &mesh, meter);
        Framed framed;
        Frame(mesh, frame, &framed, meter);
        Cut cut(mesh, framed, reach, meter);
        if (!cut.Clip() || !cut.Close()) return SOLID_SECTION_NOT_MADE;
        *out = cut.Build(solid->originFlags);
        return SOLID_SECTION_MADE;
    });
}

SolidSectionOutcome SolidSectionKeepExact(const SolidRecord* solid, const Matrix4& frame, WorkMeter* meter,
                                          SolidRecord** out)
{
    *out = nullptr;
    return Outcome([&] {
        Mesh mesh;
        ReadMesh(solid, &mesh, meter);
        ExactMesh exact;
        exact.reserve(static_cast<ExactMesh::size_type>(mesh.points.size()),
                      static_cast<ExactMesh::size_type>(3 * mesh.faces.size() / 2),
                      static_cast<ExactMesh::size_type>(mesh.faces.size()));
        std::vector<ExactMesh::Vertex_index> vertex(mesh.points.size());
        std::vector<bool> made(mesh.points.size(), false);
        for (const auto& f : mesh.faces) {
            Charge(meter, 4);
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
        ChargeAhead(meter, 400 * static_cast<uint64_t>(mesh.faces.size()));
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
            Charge(meter, 4);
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
        *out = BuildSolid(points, triangles, solid->originFlags, meter);
        return SOLID_SECTION_MADE;
    });
}
