#include "geometry/prism_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/bounding_box.h"
#include "geometry/face.h"
#include "geometry/planar_union.h"
#include "geometry/point_node.h"

namespace {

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
Vec4 Cross(const Vec4& a, const Vec4& b)
{
    return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0};
}
double Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec4& a) { return std::sqrt(Dot(a, a)); }

// The solid as a table of its nodes' points and triangles on them; directions are told from
// differences to its first point, which far from the origin keep what the coordinates lose.
struct Mesh {
    Vec4 origin{0, 0, 0, 1};
    std::vector<Vec4> points;  // as given
    std::vector<std::array<uint32_t, 3>> faces;
    double magnitude = 0.0;  // of the coordinates, for their rounding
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
        mesh->magnitude =
            std::max({mesh->magnitude, std::fabs(p->position.x), std::fabs(p->position.y), std::fabs(p->position.z)});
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

// Two parallel caps and every other face along one direction, which is looked for where a
// prism's may be: across the largest face (a slab's cap, a wall's side), across the largest
// face turned from it (a frame's face when its outer side is larger), along both (two sides),
// or up (a sloped slab: tilted caps on upright sides).
bool IsPrism(const Mesh& mesh, WorkMeter* meter)
{
    if (mesh.faces.size() < 8) return false;
    const double rounding = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, mesh.magnitude);
    auto corner = [&](uint32_t i) { return Minus(mesh.points[i], mesh.origin); };
    auto unit = [](const Vec4& v) {
        const double l = Length(v);
        return Vec4{v.x / l, v.y / l, v.z / l, 0.0};
    };
    std::vector<Vec4> normals(mesh.faces.size());
    std::vector<double> sizes(mesh.faces.size());
    std::size_t first = 0;
    double surface = 0.0;
    for (std::size_t f = 0; f < mesh.faces.size(); f++) {
        Charge(meter, 2);
        const Vec4 a = corner(mesh.faces[f][0]), b = corner(mesh.faces[f][1]), c = corner(mesh.faces[f][2]);
        normals[f] = Cross(Minus(b, a), Minus(c, a));
        sizes[f] = Length(normals[f]);
        surface += sizes[f];
        if (sizes[f] > sizes[first]) first = f;
    }
    if (!(sizes[first] > 0)) return false;
    const Vec4 n1 = unit(normals[first]);
    std::size_t second = first;
    for (std::size_t f = 0; f < mesh.faces.size(); f++) {
        Charge(meter);
        if (sizes[f] > 0 && Length(Cross(unit(normals[f]), n1)) > 1e-3 && (second == first || sizes[f] > sizes[second]))
            second = f;
    }
    std::vector<Vec4> directions = {n1, Vec4{0, 0, 1, 0}};
    if (second != first) {
        const Vec4 n2 = unit(normals[second]);
        directions.push_back(n2);
        directions.push_back(unit(Cross(n1, n2)));
    }
    std::vector<std::size_t> caps;
    for (const Vec4& along : directions) {
        // The sides: their planes hold the direction, within a rounding of a small face's
        // corners and a boolean's merging of corners a hundred-thousandth apart.
        caps.clear();
        std::size_t largest = mesh.faces.size();
        for (std::size_t f = 0; f < mesh.faces.size(); f++) {
            Charge(meter, 2);
            const Vec4 a = corner(mesh.faces[f][0]);
            const double ab = Length(Minus(corner(mesh.faces[f][1]), a)), ac = Length(Minus(corner(mesh.faces[f][2]), a));
            if (std::fabs(Dot(normals[f], along)) <= 1e-4 * sizes[f] + rounding * (ab + ac)) continue;
            caps.push_back(f);
            if (largest == mesh.faces.size() || sizes[f] > sizes[largest]) largest = f;
        }
        if (caps.size() < 2) continue;
        // The caps: flat across the largest of them, in two planes. A boolean's sliver that
        // fits neither (its corners merged within the boolean's tolerance) is let pass while
        // such faces are a trifle of the surface: the cut is right for any closed mesh, and
        // only prisms are asked to be cut so.
        const Vec4 cap = unit(normals[largest]);
        if (std::fabs(Dot(cap, along)) < 1e-3) continue;
        const double level = Dot(corner(mesh.faces[largest][0]), cap);
        double other = std::numeric_limits<double>::quiet_NaN(), misfit = 0.0;
        for (std::size_t f : caps) {
            Charge(meter);
            const Vec4 a = corner(mesh.faces[f][0]), b = corner(mesh.faces[f][1]), c = corner(mesh.faces[f][2]);
            const double ha = Dot(a, cap), hb = Dot(b, cap), hc = Dot(c, cap);
            const double flat = 1e-9 * std::max({Length(Minus(b, a)), Length(Minus(c, a)), 1.0}) + rounding;
            if (std::fabs(hb - ha) > flat || std::fabs(hc - ha) > flat) {
                misfit += sizes[f];
                continue;
            }
            if (std::fabs(ha - level) <= flat) continue;
            if (std::isnan(other)) other = ha;
            if (std::fabs(ha - other) > flat) misfit += sizes[f];
        }
        const bool prism = misfit <= 1e-6 * surface;
        if (prism && !std::isnan(other)) return true;
    }
    return false;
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
    out->at.resize(mesh.points.size());
    for (std::size_t i = 0; i < mesh.points.size(); i++) {
        Charge(meter);
        const Vec4 d = Minus(mesh.points[i], mesh.origin);
        out->at[i] = Vec4{o.x + (d.x * m[0] + d.y * m[4] + d.z * m[8]), o.y + (d.x * m[1] + d.y * m[5] + d.z * m[9]),
                          o.z + (d.x * m[2] + d.y * m[6] + d.z * m[10]), 1.0};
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
        // The table lives in a few large blocks, given back whole with the arena, and is never
        // destroyed: millions of entries, each freed alone, held the window most of a second
        // after the section was told to stop (freeing them, then the allocator gathering the
        // freed pieces), and even a walk over them to let go of each took a third of it.
        using Uses = std::pmr::unordered_map<uint64_t, int>;
        std::pmr::monotonic_buffer_resource arena;
        Uses& uses = *new (arena.allocate(sizeof(Uses), alignof(Uses))) Uses(&arena);
        uses.reserve(3 * kept_.size());
        auto key = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
        for (const auto& f : kept_)
            for (int k = 0; k < 3; k++) {
                Charge(meter_);
                uses[key(f[k], f[(k + 1) % 3])]++;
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
        for (const auto& [k, count] : uses) {
            Charge(meter_);
            const uint32_t a = static_cast<uint32_t>(k >> 32), b = static_cast<uint32_t>(k);
            auto back = uses.find(key(b, a));
            const int net = count - (back == uses.end() ? 0 : back->second);
            if (net <= 0) continue;
            if (!onPlane_[a] || !onPlane_[b]) return false;
            for (int r = 0; r < net; r++) open.push_back(PlanarEdge{at(b), at(a)});
        }
        if (open.empty()) return false;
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

    SolidRecord* Build(int32_t origin) const
    {
        SolidHold held;
        SolidRecord* solid = held.get();
        solid->originFlags = origin;
        solid->shapeCode = SOLID_SHAPE_SUBTRACTION;
        std::vector<PointNode*> nodes(world_.size(), nullptr);
        auto node = [&](uint32_t i) {
            if (!nodes[i]) {
                Charge(meter_);
                PointNode* p = PointNodeCreate();
                if (!p) throw std::bad_alloc();
                p->position = world_[i];
                p->position.w = 1.0;
                if (!ListAppend(solid->vertices, p)) {
                    PointNodeDestroy(&p);
                    throw std::bad_alloc();
                }
                nodes[i] = p;
            }
            return nodes[i];
        };
        for (const auto& f : kept_) {
            Charge(meter_, 2);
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
        auto found = crossings_.find(k);
        if (found != crossings_.end()) return found->second;
        const double ya = framed_.at[a].y, yb = framed_.at[b].y;
        const double t = ya / (ya - yb);
        // Copies: the tables grow below.
        const Vec4 pa = world_[a], pb = world_[b], fa = plane_[a], fb = plane_[b];
        const uint32_t i = static_cast<uint32_t>(world_.size());
        world_.push_back(Vec4{pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y), pa.z + t * (pb.z - pa.z), 1.0});
        plane_.push_back(Vec4{fa.x + t * (fb.x - fa.x), 0.0, fa.z + t * (fb.z - fa.z), 1.0});
        onPlane_.push_back(true);
        crossings_.emplace(k, i);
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
    std::unordered_map<uint64_t, uint32_t> crossings_;
    std::vector<std::array<uint32_t, 3>> kept_;
};

}  // namespace

PrismSectionOutcome PrismSectionKeep(const SolidRecord* solid, const Matrix4& frame, double reach, WorkMeter* meter,
                                     SolidRecord** out)
{
    *out = nullptr;
    try {
        Mesh mesh;
        ReadMesh(solid, &mesh, meter);
        if (!IsPrism(mesh, meter)) return PRISM_SECTION_NOT_MADE;
        Framed framed;
        Frame(mesh, frame, &framed, meter);
        Cut cut(mesh, framed, reach, meter);
        if (!cut.Clip() || !cut.Close()) return PRISM_SECTION_NOT_MADE;
        *out = cut.Build(solid->originFlags);
        return PRISM_SECTION_MADE;
    } catch (const Stopped&) {
        return PRISM_SECTION_STOPPED;
    } catch (const NotMade&) {
        return PRISM_SECTION_NOT_MADE;
    } catch (const std::bad_alloc&) {
        return PRISM_SECTION_NOT_MADE;
    }
}
