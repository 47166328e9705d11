#include "geometry/framed_cut.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/work_prices.h"
#include "geometry/boolean_tolerance.h"
#include "geometry/bounding_box.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/prism_union.h"
#include "geometry/solid_boolean.h"
#include "geometry/solid_boolean_parts.h"

Vec4 CutFrame::In(const Vec4& p) const
{
    const double x = p.x + dx, y = p.y + dy;
    return Vec4Make(along + x * ux + y * uy, y * ux - x * uy, p.z - dz, 1.0);
}

Vec4 CutFrame::Out(const Vec4& p) const
{
    const double x = p.x - along;
    return Vec4Make(x * ux - p.y * uy - dx, x * uy + p.y * ux - dy, p.z + dz, 1.0);
}

void FramedCutsTurnIn(SolidRecord* solid, const FramedCuts& group, double resolution)
{
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        v->position = group.frame.In(v->position);
        for (const double side : group.sides)
            if (std::fabs(v->position.y - side) <= resolution) v->position.y = side;
    }
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    SolidUpdateFaces(solid);
}

void FramedCutsTurnOut(SolidRecord* solid, const FramedCuts& group)
{
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) v->position = group.frame.Out(v->position);
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    SolidUpdateFaces(solid);
}

namespace {

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using FT = Exact::FT;
using Point = Exact::Point_3;
using ExactMesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Where the union of the cuts has this many faces (sixteen or so curved openings), a prism's tall
// sides are cut into bands this high before the cut (Banded).
constexpr size_t kBandedCutFaces = 2000;
constexpr double kBandHeight = 0.3;
// The most pieces one face was triangulated again into, in one go, by the exact cuts made on
// this thread since the count was last read.
thread_local std::size_t g_mostPieces = 0;
thread_local std::size_t g_eachInTurn = 0;

struct NotMade {};

// Thrown by Charge once the budget in place (a Budget alive on this thread) is spent.
struct OverBudget {};

// While it lives, what Charge counts on this thread is also taken from `units`; a charge past
// them leaves by OverBudget. Counted in units, not time: every copy gives up at the same point.
class Budget {
public:
    explicit Budget(uint64_t units) : left_(units), outer_(current_) { current_ = this; }
    ~Budget() { current_ = outer_; }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;
    static void Take(uint64_t units)
    {
        if (!current_) return;
        if (units > current_->left_) throw OverBudget();
        current_->left_ -= units;
    }

private:
    uint64_t left_;
    Budget* outer_;
    static thread_local Budget* current_;
};
thread_local Budget* Budget::current_ = nullptr;

void Charge(WorkMeter* meter, uint64_t units)
{
    Budget::Take(units);
    for (; units > 0; units -= std::min(units, kWorkMeterBatch))
        solid_boolean::BooleanCharge(meter, std::min(units, kWorkMeterBatch));
}

// An exact boolean, or the search for a mesh's crossings, runs whole inside CGAL: what it takes
// is paid as it goes instead of before it, so that the stop seam, and with it Escape, is read
// within it. A share is paid at each step a corefinement's visitor is told of (each edge crossing
// a face, each pair of faces in one plane, each face cut up), and a unit at each read of a point:
// the search for pairs of faces and the check that those found do not cross tell the visitor
// nothing, but they read points all along (PacedPoints). An eighth is paid before the work
// starts; what was left, once it is done.
// Priced by its operands' faces alone (EXACT_FACE_WORK a face), or, where `met`, by perFace a
// face and besides by what the boolean meets, each step at its price as the visitor is told of
// it: a union of unions costs what its crossings and the faces they cut up take, several times
// what its size would say, where the operands cross near one point.
class Pace {
public:
    Pace(WorkMeter* meter, uint64_t faces, uint64_t perFace = EXACT_FACE_WORK, bool met = false)
        : meter_(meter), whole_(perFace * faces), left_(whole_), met_(met)
    {
        Pay(whole_ / EXACT_PAID_BEFORE_PARTS);
    }
    // The steps of a part of the work, n of them: each at its price where what is met is
    // priced, else a share of the whole (the part takes this fraction of it).
    void Part(std::size_t n, uint64_t fraction, uint64_t price)
    {
        if (met_) {
            left_ += price * n;
            step_ = price;
            return;
        }
        step_ = std::max<uint64_t>(1, whole_ / fraction / std::max<std::size_t>(n, 1));
    }
    void Step() { Pay(step_); }
    void Read() { Pay(1); }
    void Done() { Pay(left_); }
    // A face a boolean cut up and triangulated again, its pieces made one by one: each pays
    // `each`, and `before` for every piece of that face made before it, both `times` over (the
    // length of the face's rationals). Paid besides the whole, where what is met is priced.
    void Split(double times)
    {
        pieces_ = 0;
        times_ = times;
    }
    void Piece(uint64_t each, uint64_t before)
    {
        if (!met_) return;
        const uint64_t price = static_cast<uint64_t>(times_ * static_cast<double>(each + before * pieces_++));
        left_ += price;
        Pay(price);
    }

private:
    // Every step is counted, once the whole is paid too: the seam is asked all along.
    void Pay(uint64_t units)
    {
        units = std::min(units, left_);
        left_ -= units;
        Charge(meter_, std::max<uint64_t>(units, 1));
    }
    WorkMeter* meter_;
    uint64_t whole_, left_, step_ = 1, pieces_ = 0;
    double times_ = 1.0;
    bool met_;
};

// The GMP rational an exact number holds, whichever of GMP's own classes or Boost's the kernel
// was built with.
template <class Q>
auto RationalOf(const Q& q, int) -> decltype(q.get_mpq_t())
{
    return q.get_mpq_t();
}
template <class Q>
auto RationalOf(const Q& q, long) -> decltype(&*q.backend().data())
{
    return &*q.backend().data();
}

// `piece`, `before`: what each piece of a face cut up and triangulated again pays (Pace::Piece);
// none unless given.
// `times`: each step met costs that many times its price.
struct PacedVisitor : PMP::Corefinement::Default_visitor<ExactMesh> {
    explicit PacedVisitor(Pace* pace, uint64_t piece = 0, uint64_t before = 0, uint64_t times = 1)
        : pace(pace), piece(piece), before(before), times(times)
    {
    }
    Pace* pace;
    uint64_t piece, before, times;
    void start_handling_edge_face_intersections(std::size_t n) const { pace->Part(n, 4, times * EXACT_CROSSING_WORK); }
    void edge_face_intersections_step() const { pace->Step(); }
    void start_handling_intersection_of_coplanar_faces(std::size_t n) const
    {
        pace->Part(n, 8, times * EXACT_COPLANAR_WORK);
    }
    void intersection_of_coplanar_faces_step() const { pace->Step(); }
    void start_triangulating_faces(std::size_t n) const { pace->Part(n, 4, times * EXACT_CROSSING_WORK); }
    void triangulating_faces_step() const { pace->Step(); }
    // The face itself is its first piece; each further one is a face added. Each predicate of
    // the face's triangulation works in rationals as long as its points': a piece costs about the
    // 1.5th power of their bits, past 512 bits a coordinate (as sized, numerator and
    // denominator). Its points' exact values were all made for the triangulation already.
    mutable std::size_t pieces = 0;
    void before_subface_creations(ExactMesh::Face_index f, ExactMesh& mesh) const
    {
        g_mostPieces = std::max(g_mostPieces, pieces = 1);
        if (!piece) return;
        std::size_t bits = 0;
        for (const ExactMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            for (int i = 0; i < 3; i++) {
                const FT c = mesh.point(v)[i];
                const auto& e = CGAL::exact(c);
                const auto q = RationalOf(e, 0);
                bits = std::max(bits, mpz_sizeinbase(mpq_numref(q), 2) + mpz_sizeinbase(mpq_denref(q), 2));
            }
        pace->Split(std::pow(std::max(1.0, static_cast<double>(bits) / 512.0), 1.5));
        pace->Piece(piece, before);
    }
    void after_subface_created(ExactMesh::Face_index, ExactMesh&) const
    {
        g_mostPieces = std::max(g_mostPieces, ++pieces);
        if (piece) pace->Piece(piece, before);
    }
};

// A mesh's points, each read paying a unit of the pace.
struct PacedPoints {
    using key_type = ExactMesh::Vertex_index;
    using value_type = Point;
    using reference = const Point&;
    using category = boost::lvalue_property_map_tag;
    PacedPoints() = default;
    PacedPoints(ExactMesh& mesh, Pace* pace) : points(mesh.points()), pace(pace) {}
    ExactMesh::Property_map<ExactMesh::Vertex_index, Point> points;
    Pace* pace = nullptr;
    Point& operator[](key_type v) const { return points[v]; }
    friend reference get(const PacedPoints& map, key_type v)
    {
        map.pace->Read();
        return map.points[v];
    }
    // Each point written pays a unit too: a corefinement splits the edges its crossings lie on,
    // all of them before it tells the visitor of a step.
    friend void put(const PacedPoints& map, key_type v, const Point& p)
    {
        map.pace->Read();
        map.points[v] = p;
    }
};

// A tree of a mesh's faces that reads its points through the pace: its building, on the exact
// kernel, is the longest stretch of the choice of what a cut keeps.
using Primitive = CGAL::AABB_face_graph_triangle_primitive<ExactMesh, PacedPoints>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Exact, Primitive>>;
using SideOf = CGAL::Side_of_triangle_mesh<ExactMesh, Exact, PacedPoints, Tree>;

// The frame's point (x, y) placed in the solid's plane, exactly.
std::array<FT, 2> Placed(const CutFrame& f, const FT& x, const FT& y)
{
    const FT along = x - FT(f.along);
    return {along * FT(f.ux) - y * FT(f.uy) - FT(f.dx), along * FT(f.uy) + y * FT(f.ux) - FT(f.dy)};
}

// The solid's point put on the groups' sides it lies on within the resolution: on where the first
// crosses another, or along the first. Sides that are one line but for a rounding (of walls
// on one line from the point) cross anywhere along it: a crossing further than the resolution
// from the point is no corner of its.
Point Snapped(const Vec4& p, const FramedCuts* groups, size_t count, double resolution)
{
    const CutFrame* first = nullptr;
    double firstSide = 0.0, firstAlong = 0.0;
    for (size_t g = 0; g < count; g++) {
        const Vec4 q = groups[g].frame.In(p);
        for (const double s : groups[g].sides) {
            if (std::fabs(q.y - s) > resolution) continue;
            const CutFrame& frame = groups[g].frame;
            if (!first) {
                first = &frame, firstSide = s, firstAlong = q.x;
                continue;
            }
            const std::array<FT, 2> o0 = Placed(*first, 0.0, firstSide), o1 = Placed(frame, 0.0, s);
            const FT d0[2] = {FT(first->ux), FT(first->uy)}, d1[2] = {FT(frame.ux), FT(frame.uy)};
            const FT cross = d0[0] * d1[1] - d0[1] * d1[0];
            if (CGAL::is_zero(cross)) continue;
            const FT t = ((o1[0] - o0[0]) * d1[1] - (o1[1] - o0[1]) * d1[0]) / cross;
            const Point corner(o0[0] + t * d0[0], o0[1] + t * d0[1], p.z);
            if (std::hypot(CGAL::to_double(corner.x()) - p.x, CGAL::to_double(corner.y()) - p.y) <= 2.0 * resolution)
                return corner;
        }
    }
    if (!first) return Point(p.x, p.y, p.z);
    const std::array<FT, 2> on = Placed(*first, firstAlong, firstSide);
    return Point(on[0], on[1], p.z);
}

// Whether every point of the mesh has one fan of faces about it. A union of two cuts that
// touch at a point holds it so, two fans about one point, which no check for crossings sees
// (the faces share the point) and on which a corefinement ran off its triangulation.
bool OneFanEach(const ExactMesh& mesh, WorkMeter* meter)
{
    std::vector<std::size_t> into(mesh.num_vertices(), 0);
    for (const ExactMesh::Halfedge_index h : mesh.halfedges()) {
        Charge(meter, 1);
        into.at(mesh.target(h).idx())++;
    }
    for (const ExactMesh::Vertex_index v : mesh.vertices()) {
        std::size_t fan = 0;
        for (const ExactMesh::Halfedge_index h : CGAL::halfedges_around_target(mesh.halfedge(v), mesh)) {
            (void)h;
            Charge(meter, 1);
            if (++fan > into[v.idx()]) return false;
        }
        if (fan != into[v.idx()]) return false;
    }
    return true;
}

// The solid on the exact kernel, each point placed by place(position), its corners made one by
// position; a face with a corner twice has no area and no edge that another does not close.
// NotMade when it is no closed surface or, when asked to look, crosses itself.
template <typename Place>
void ToExact(const SolidRecord* solid, ExactMesh* mesh, WorkMeter* meter, Place place, bool looked = true,
             uint64_t perFace = EXACT_FACE_WORK)
{
    std::map<std::array<double, 3>, ExactMesh::Vertex_index> at;
    std::unordered_map<const PointNode*, ExactMesh::Vertex_index> of;
    auto vertex = [&](const PointNode* p) {
        auto found = of.find(p);
        if (found != of.end()) return found->second;
        const std::array<double, 3> key{p->position.x, p->position.y, p->position.z};
        auto same = at.find(key);
        const ExactMesh::Vertex_index v = same != at.end() ? same->second : at[key] = mesh->add_vertex(place(p->position));
        of.emplace(p, v);
        return v;
    };
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        Charge(meter, EXACT_FACE_PLACED_WORK);
        const ExactMesh::Vertex_index a = vertex(f->a), b = vertex(f->b), c = vertex(f->c);
        if (a == b || b == c || c == a) continue;
        if (mesh->add_face(a, b, c) == ExactMesh::null_face()) throw NotMade();
    }
    if (mesh->is_empty() || !CGAL::is_closed(*mesh) || !OneFanEach(*mesh, meter)) throw NotMade();
    if (!looked) return;
    Pace pace(meter, mesh->number_of_faces(), perFace);
    if (PMP::does_self_intersect(*mesh, CGAL::parameters::vertex_point_map(PacedPoints(*mesh, &pace)))) throw NotMade();
    pace.Done();
}

// Lets go of an exact mesh a point at a time, each paid: the points' constructions, shared by
// the meshes a cut made, go as the last point holding them goes, and those of a large cut let
// go at once held the stop seam unread for a third of a second. It goes on to the end when the
// seam says stop, as the mesh's destruction would, and leaves the stop to the caller.
void Release(ExactMesh& mesh, WorkMeter* meter)
{
    const Point origin(0, 0, 0);
    for (const ExactMesh::Vertex_index v : mesh.vertices()) {
        mesh.point(v) = origin;
        meter->Step(EXACT_POINT_RELEASED_WORK);
    }
    mesh.clear();
}

// Whether two of the mesh's points lie in one place: where a union's operands touch at a point
// or along an edge of their own, its surface holds the point twice, and only there may the
// union of operands that do not cross themselves touch itself. Points that differ are told
// apart on their intervals; only those in one place or nearly so are settled exactly.
bool PointTwice(const ExactMesh& mesh, WorkMeter* meter)
{
    std::vector<ExactMesh::Vertex_index> order(mesh.vertices().begin(), mesh.vertices().end());
    Charge(meter, EXACT_POINT_SORT_WORK * order.size());
    std::sort(order.begin(), order.end(), [&](ExactMesh::Vertex_index u, ExactMesh::Vertex_index v) {
        return CGAL::compare_xyz(mesh.point(u), mesh.point(v)) == CGAL::SMALLER;
    });
    for (size_t i = 1; i < order.size(); i++)
        if (mesh.point(order[i - 1]) == mesh.point(order[i])) return true;
    return false;
}

// a and b united into *out (a and b are spent); false when the union is no closed surface
// one edge between two faces and one fan of faces about each point (operands that touch along
// an edge or at a point).
// `looked`: both are known not to cross themselves (each looked over whole), and the boolean
// need not look at the faces where they meet again. *clean: so is the union: both were, and it
// holds no point twice. Looked over again where the next boolean meets it, a union of
// unions cost several times the boolean.
bool Unite(ExactMesh& a, ExactMesh& b, ExactMesh* out, WorkMeter* meter, bool looked, bool* clean,
           bool standing = false)
{
    *clean = false;
    Pace pace(meter, a.number_of_faces() + b.number_of_faces(), looked ? EXACT_BOOLEAN_FACE_WORK : EXACT_LOOKING_FACE_WORK,
              true);
    if (!CGAL::do_overlap(PMP::bbox(a), PMP::bbox(b))) {
        *out = std::move(a);
        *out += b;
        pace.Done();
        *clean = looked;
        return true;
    }
    const bool made = PMP::corefine_and_compute_union(
        a, b, *out,
        CGAL::parameters::throw_on_self_intersection(!looked)
            .visitor(standing ? PacedVisitor(&pace, EXACT_SNAPPED_PIECE_WORK, EXACT_SNAPPED_PIECE_BEFORE_WORK,
                                             EXACT_STANDING_STEP_TIMES)
                              : PacedVisitor(&pace))
            .vertex_point_map(PacedPoints(a, &pace)),
        CGAL::parameters::vertex_point_map(PacedPoints(b, &pace)));
    pace.Done();
    if (!made || !CGAL::is_closed(*out) || !OneFanEach(*out, meter)) return false;
    *clean = looked && !PointTwice(*out, meter);
    return true;
}

Exact::Triangle_3 TriangleOf(const ExactMesh& mesh, ExactMesh::Face_index f)
{
    const ExactMesh::Halfedge_index h = mesh.halfedge(f);
    return {mesh.point(mesh.source(h)), mesh.point(mesh.target(h)), mesh.point(mesh.target(mesh.next(h)))};
}

// Whether the face t, which lies on the other mesh's surface, faces the way the other's face
// under it does.
bool FacesAlike(const Exact::Triangle_3& t, const ExactMesh& other, const Tree& tree)
{
    const Point c = CGAL::centroid(t);
    const Exact::Vector_3 normal = CGAL::normal(t[0], t[1], t[2]);
    std::vector<Primitive::Id> hits;
    // The faces whose boxes hold the centroid: the triangle's own against every box it
    // touches took exact arithmetic for each box in the plane it lies in.
    tree.all_intersected_primitives(c, std::back_inserter(hits));
    for (const Primitive::Id f : hits) {
        const Exact::Triangle_3 u = TriangleOf(other, f);
        if (u.is_degenerate() || !CGAL::coplanar(u[0], u[1], u[2], t[0]) || !CGAL::coplanar(u[0], u[1], u[2], t[1]) ||
            !CGAL::coplanar(u[0], u[1], u[2], t[2]) || !u.has_on(c))
            continue;
        return CGAL::scalar_product(normal, CGAL::normal(u[0], u[1], u[2])) > 0;
    }
    throw NotMade();
}

// The faces a cut keeps, made into a solid: their points rounded once, those that round to one
// made one; a face with a corner twice has no area and no edge that another does not close.
class Made {
public:
    // The mesh's face f, turned when it was a cut's; nodes: the mesh's points made so far.
    void Face(const ExactMesh& mesh, ExactMesh::Face_index f, std::vector<PointNode*>& nodes, bool turned)
    {
        PointNode* corners[3];
        int n = 0;
        for (const ExactMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            if (n == 3) throw NotMade();
            PointNode*& c = nodes.at(v.idx());
            if (!c) c = Node(mesh.point(v));
            corners[n++] = c;
        }
        if (n != 3) throw NotMade();
        if (turned) std::swap(corners[1], corners[2]);
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0]) return;
        FaceRecord* face = FaceCreate(hold_.get(), corners[0], corners[1], corners[2]);
        if (!face || !ListAppend(hold_.get()->faces, face)) {
            FaceDestroy(&face);
            throw std::bad_alloc();
        }
    }
    SolidRecord* Release(int32_t originFlags)
    {
        SolidRecord* solid = hold_.get();
        BoundingBoxFromPoints(&solid->box, solid->vertices);
        SolidUpdateFaces(solid);
        solid->shapeCode = SOLID_SHAPE_SUBTRACTION;
        solid->originFlags = originFlags;
        return hold_.Release();
    }

private:
    PointNode* Node(const Point& p)
    {
        const std::array<double, 3> key{CGAL::to_double(CGAL::exact(p.x())), CGAL::to_double(CGAL::exact(p.y())),
                                        CGAL::to_double(CGAL::exact(p.z()))};
        PointNode*& n = at_[key];
        if (!n) {
            n = PointNodeCreate();
            if (!n) throw std::bad_alloc();
            n->position = Vec4Make(key[0], key[1], key[2]);
            if (!ListAppend(hold_.get()->vertices, n)) {
                PointNodeDestroy(&n);
                throw std::bad_alloc();
            }
        }
        return n;
    }
    SolidHold hold_;
    std::map<std::array<double, 3>, PointNode*> at_;
};

// The solid a less b, both closed surfaces: both are cut along where they meet, and each
// part of a's surface that b's does not split is kept where it lies outside b, or on b's
// surface facing the other way; each of b's where it lies inside a, turned. Each face kept is
// handed to keepFace(mesh, face, turned).
// `looked`: b is known not to cross itself; a, unless `aLooked` says it was looked over whole, is
// then looked over where b may reach it, and the boolean need not look at the faces again.
// `perFace`, `met`: the boolean's price, as Pace takes it.
// `snapped`: a's points were put on several frames' sides, quotients each; every point the cut
// makes on a's faces carries them, and each face it cuts up is triangulated again in longer
// rationals than a union of the cuts meets: where b was looked over (and the faces' pace is that
// of a boolean), it pays for each piece it is made into, the more the more pieces (the
// triangulation's flips) and the longer its points' rationals, about what it takes.
template <class Keep>
void SubtractKept(ExactMesh& a, ExactMesh& b, WorkMeter* meter, bool looked, bool aLooked, uint64_t perFace, bool met,
                  bool snapped, Keep&& keepFace)
{
    Pace pace(meter, a.number_of_faces() + b.number_of_faces(), perFace, met);
    if (looked && !aLooked) {
        const CGAL::Bbox_3 reach = PMP::bbox(b);
        std::vector<ExactMesh::Face_index> near;
        for (const ExactMesh::Face_index f : a.faces())
            if (CGAL::do_overlap(PMP::face_bbox(f, a), reach)) near.push_back(f);
        if (PMP::does_self_intersect(near, a, CGAL::parameters::vertex_point_map(PacedPoints(a, &pace)))) throw NotMade();
    }
    auto aCut = a.add_property_map<ExactMesh::Edge_index, bool>("e:cut", false).first;
    auto bCut = b.add_property_map<ExactMesh::Edge_index, bool>("e:cut", false).first;
    PMP::corefine(a, b,
                  CGAL::parameters::edge_is_constrained_map(aCut)
                      .throw_on_self_intersection(!looked)
                      .visitor(snapped && looked ? PacedVisitor(&pace, EXACT_SNAPPED_PIECE_WORK, EXACT_SNAPPED_PIECE_BEFORE_WORK)
                                       : PacedVisitor(&pace))
                      .vertex_point_map(PacedPoints(a, &pace)),
                  CGAL::parameters::edge_is_constrained_map(bCut).vertex_point_map(PacedPoints(b, &pace)));
    pace.Done();
    Pace kept(meter, a.number_of_faces() + b.number_of_faces(), EXACT_MESH_FACE_WORK);
    const Tree aTree(faces(a).first, faces(a).second, a, PacedPoints(a, &kept)),
        bTree(faces(b).first, faces(b).second, b, PacedPoints(b, &kept));

    auto keep = [&](ExactMesh& mesh, decltype(aCut) cut, const ExactMesh& other, const Tree& tree, bool turned) {
        auto part = mesh.add_property_map<ExactMesh::Face_index, std::size_t>("f:part", 0).first;
        const std::size_t parts = PMP::connected_components(mesh, part, CGAL::parameters::edge_is_constrained_map(cut));
        std::vector<int> kept(parts, -1);
        const SideOf side(tree);
        for (const ExactMesh::Face_index f : mesh.faces()) {
            Charge(meter, EXACT_FACE_KEPT_WORK);
            int& k = kept.at(part[f]);
            if (k < 0) {
                const Exact::Triangle_3 t = TriangleOf(mesh, f);
                const CGAL::Bounded_side where = side(CGAL::centroid(t));
                k = where == CGAL::ON_BOUNDARY ? !turned && !FacesAlike(t, other, tree)
                                               : (where == CGAL::ON_BOUNDED_SIDE) == turned;
            }
            if (k) keepFace(mesh, f, turned);
        }
    };
    keep(a, aCut, b, bTree, false);
    keep(b, bCut, a, aTree, true);
    kept.Done();
}

// The solid a less b as faces of *made (SubtractKept). Made so, not by a boolean that must
// give a surface one edge between two faces, the difference may touch itself along an edge,
// as a hole reaching up to a face does. Its points are rounded, and those that round to one
// are one.
void SubtractInto(ExactMesh& a, ExactMesh& b, Made* made, WorkMeter* meter, bool looked, bool aLooked, bool snapped)
{
    std::vector<PointNode*> aNodes, bNodes;
    SubtractKept(a, b, meter, looked, aLooked, looked ? EXACT_BOOLEAN_FACE_WORK : EXACT_LOOKING_FACE_WORK, true, snapped,
                 [&](const ExactMesh& mesh, ExactMesh::Face_index f, bool turned) {
        std::vector<PointNode*>& nodes = &mesh == &a ? aNodes : bNodes;
        if (nodes.size() < mesh.num_vertices()) nodes.resize(mesh.num_vertices(), nullptr);
        made->Face(mesh, f, nodes, turned);
    });
}

}  // namespace

namespace {

// The solid on the exact kernel as closed pieces, each point placed by place(position), each
// looked over for crossing itself: a solid whose outline touches itself at a corner (walls whose
// corners meet at their junction) is pieces that share an edge, each closed, where one mesh
// would hold two fans of faces about that edge's points. NotMade when a piece is no closed
// surface or crosses itself.
template <typename Place>
void Pieces(const SolidRecord* solid, std::vector<ExactMesh>* pieces, WorkMeter* meter, Place place,
            uint64_t perFace = EXACT_FACE_WORK)
{
    std::vector<Point> points;
    std::vector<std::array<std::size_t, 3>> triangles;
    std::map<std::array<double, 3>, std::size_t> at;
    auto index = [&](const PointNode* p) {
        const std::array<double, 3> key{p->position.x, p->position.y, p->position.z};
        const auto found = at.find(key);
        if (found != at.end()) return found->second;
        points.push_back(place(p->position));
        return at[key] = points.size() - 1;
    };
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        Charge(meter, EXACT_FACE_PLACED_WORK);
        const std::size_t a = index(f->a), b = index(f->b), c = index(f->c);
        if (a != b && b != c && c != a) triangles.push_back({a, b, c});
    }
    // Points where the faces about them make more than one fan are made one a fan; faces keep
    // their turn, which is outward already.
    Charge(meter, EXACT_SOUP_ORIENT_WORK * (points.size() + triangles.size()));
    PMP::orient_polygon_soup(points, triangles);
    ExactMesh whole;
    PMP::polygon_soup_to_polygon_mesh(points, triangles, whole);
    PMP::split_connected_components(whole, *pieces);
    Release(whole, meter);
    if (pieces->empty()) throw NotMade();
    for (ExactMesh& piece : *pieces) {
        if (piece.is_empty() || !CGAL::is_closed(piece) || !OneFanEach(piece, meter)) throw NotMade();
        Pace pace(meter, piece.number_of_faces(), perFace);
        if (PMP::does_self_intersect(piece, CGAL::parameters::vertex_point_map(PacedPoints(piece, &pace)))) throw NotMade();
        pace.Done();
    }
}

// A prism's upright sides cut into bands no higher than `most`, each a strip of two triangles
// over each of its floor's edges. A cut that crosses a tall side triangulates it again as one
// face of as many points as its crossings leave on it, in one go that reads no stop seam: the
// bands share those points out. Their corners are the sides' own, raised, in rationals no longer
// than theirs. False, the mesh as it was, unless it is such a prism: every point on its floor or
// its top over one on the floor, every upright face half of a side over one of the floor's edges.
bool Banded(ExactMesh* mesh, double most)
{
    if (mesh->is_empty()) return false;
    FT floor = mesh->point(*mesh->vertices().begin()).z(), top = floor;
    for (const ExactMesh::Vertex_index v : mesh->vertices()) {
        const FT& z = mesh->point(v).z();
        if (z == floor || z == top) continue;
        if (top != floor) return false;
        top = z;
    }
    if (top < floor) std::swap(top, floor);
    const double z0 = CGAL::to_double(floor), z1 = CGAL::to_double(top);
    const int bands = static_cast<int>(std::ceil((z1 - z0) / most));
    if (!(bands > 1) || bands > 64) return false;
    // Each point of the top over its point on the floor.
    std::map<std::array<double, 2>, ExactMesh::Vertex_index> onFloor;
    std::vector<ExactMesh::Vertex_index> over(mesh->num_vertices(), ExactMesh::null_vertex());
    for (const ExactMesh::Vertex_index v : mesh->vertices())
        if (mesh->point(v).z() == floor)
            onFloor[{CGAL::to_double(mesh->point(v).x()), CGAL::to_double(mesh->point(v).y())}] = v;
    for (const ExactMesh::Vertex_index v : mesh->vertices()) {
        if (mesh->point(v).z() == floor) continue;
        const Point& p = mesh->point(v);
        auto under = onFloor.find({CGAL::to_double(p.x()), CGAL::to_double(p.y())});
        if (under == onFloor.end()) return false;
        const Point& q = mesh->point(under->second);
        if (q.x() != p.x() || q.y() != p.y() || over[under->second.idx()] != ExactMesh::null_vertex()) return false;
        over[under->second.idx()] = v;
    }
    ExactMesh banded;
    std::vector<ExactMesh::Vertex_index> as(mesh->num_vertices());
    for (const ExactMesh::Vertex_index v : mesh->vertices()) as[v.idx()] = banded.add_vertex(mesh->point(v));
    // The points of the upright edge up from a floor's point, the floor's first and the top's last.
    std::map<std::size_t, std::vector<ExactMesh::Vertex_index>> columns;
    auto column = [&](ExactMesh::Vertex_index v) -> const std::vector<ExactMesh::Vertex_index>& {
        std::vector<ExactMesh::Vertex_index>& c = columns[v.idx()];
        if (c.empty()) {
            const Point& p = mesh->point(v);
            c.push_back(as[v.idx()]);
            for (int k = 1; k < bands; k++)
                c.push_back(banded.add_vertex(Point(p.x(), p.y(), FT(z0 + (z1 - z0) * k / bands))));
            c.push_back(as[over[v.idx()].idx()]);
        }
        return c;
    };
    std::set<std::pair<std::size_t, std::size_t>> sides, tops;
    for (const ExactMesh::Face_index f : mesh->faces()) {
        std::array<ExactMesh::Vertex_index, 3> c;
        int n = 0, low = 0;
        for (const ExactMesh::Vertex_index v : CGAL::vertices_around_face(mesh->halfedge(f), *mesh)) {
            if (n == 3) return false;
            c[n++] = v;
            low += mesh->point(v).z() == floor;
        }
        if (n != 3) return false;
        if (low == 0 || low == 3) {
            if (banded.add_face(as[c[0].idx()], as[c[1].idx()], as[c[2].idx()]) == ExactMesh::null_face()) return false;
            continue;
        }
        // Turned so that the two points on one level come first, in the face's order.
        const bool lowPair = low == 2;
        while ((mesh->point(c[0]).z() == floor) != lowPair || (mesh->point(c[1]).z() == floor) != lowPair)
            std::rotate(c.begin(), c.begin() + 1, c.end());
        if (!lowPair) {
            // The upper half of a side, its top edge c0 -> c1 over the floor's edge c1 -> c0
            // that its lower half holds.
            tops.insert({c[0].idx(), c[1].idx()});
            continue;
        }
        const ExactMesh::Vertex_index p = c[0], q = c[1];
        if (c[2] != over[p.idx()] && c[2] != over[q.idx()]) return false;
        if (!sides.insert({p.idx(), q.idx()}).second) return false;
        const std::vector<ExactMesh::Vertex_index>&P = column(p), &Q = column(q);
        for (int k = 0; k < bands; k++) {
            if (banded.add_face(P[k], Q[k], Q[k + 1]) == ExactMesh::null_face() ||
                banded.add_face(P[k], Q[k + 1], P[k + 1]) == ExactMesh::null_face())
                return false;
        }
    }
    // Each side's halves found: its upper half's top edge over its lower half's floor edge.
    if (tops.size() != sides.size()) return false;
    for (const auto& [p, q] : sides)
        if (!tops.count({over[q].idx(), over[p].idx()})) return false;
    if (!CGAL::is_closed(banded)) return false;
    *mesh = std::move(banded);
    return true;
}

void CutPiece(std::vector<ExactMesh>& meshes, Made* made, WorkMeter* meter, const std::vector<bool>& looked = {});

// The solid less the union of the cuts, united first (SolidSubtractFramedExact); null when it
// could not be made so, *noRoom set when memory ran out.
SolidRecord* SubtractUnited(const SolidRecord* solid, const FramedCuts* groups, size_t count, double resolution,
                            WorkMeter* meter, bool* noRoom)
{
    SolidRecord* united = nullptr;
    SolidRecord* turned = nullptr;
    // The cuts of one frame are cut in it, from the solid turned into it (its points on the
    // frame's sides within the resolution put on them): the cuts' points stay as they were
    // made, and the exact kernel works on no turned coordinates, several times faster.
    const bool own = count == 1;
    try {
        // Each group's cuts on the exact kernel, placed: one prism of their outlines' union in
        // their plane where they are a wall's openings, whatever their number.
        // Each with whether it was looked over for crossing itself.
        struct Operand {
            ExactMesh mesh;
            bool looked;
            bool plan = false;  // a plan's union, which may touch itself and be cut so
        };
        std::vector<Operand> operands;
        std::vector<double> turns;
        // Cuts upright in the solid's frame (a rectangular opening's box, whichever way its wall
        // turns) that share their bottom and top are united in plan, all walls' at once: united
        // on the exact kernel in turned coordinates, the many faces they share in two planes
        // cost far more than the cuts' number. Those that are not so are cut as below.
        std::vector<std::vector<bool>> inPlan(count);
        if (!own) {
            struct Upright {
                size_t group, index;
                SolidRecord* turned;
            };
            std::vector<Upright> upright;
            size_t cuts = 0;
            for (size_t g = 0; g < count; g++) cuts += groups[g].cuts.size();
            upright.reserve(cuts);  // each copy is held as soon as it is made
            BooleanExtent extent;
            try {
                for (size_t g = 0; g < count; g++) {
                    inPlan[g].assign(groups[g].cuts.size(), false);
                    for (size_t c = 0; c < groups[g].cuts.size(); c++) {
                        const SolidRecord* cut = groups[g].cuts[c];
                        if (!cut || !cut->faces || cut->faces->count == 0) continue;
                        SolidRecord* out = SolidCopy(cut);
                        if (!out) throw std::bad_alloc();
                        upright.push_back({g, c, out});
                        FramedCutsTurnOut(out, groups[g]);
                        // Copied, turned and its faces made again: as an extrusion's items, twice.
                        Charge(meter, SOLID_EXTRUDE_ITEM_WORK * (out->vertices->count + out->faces->count));
                        for (const Vec4* corner : {&out->box.min, &out->box.max})
                            extent.Add(corner->x, corner->y, corner->z);
                    }
                }
            } catch (...) {
                for (Upright& u : upright) SolidDestroy(&u.turned);
                throw;
            }
            const double tol = extent.Empty() ? 0.0 : extent.Tolerance();
            std::sort(upright.begin(), upright.end(), [](const Upright& a, const Upright& b) {
                return a.turned->box.min.z != b.turned->box.min.z ? a.turned->box.min.z < b.turned->box.min.z
                                                                  : a.turned->box.max.z < b.turned->box.max.z;
            });
            try {
                for (size_t i = 0; i < upright.size();) {
                    size_t j = i + 1;
                    while (j < upright.size() &&
                           std::fabs(upright[j].turned->box.min.z - upright[i].turned->box.min.z) <= tol &&
                           std::fabs(upright[j].turned->box.max.z - upright[i].turned->box.max.z) <= tol)
                        j++;
                    std::vector<const SolidRecord*> parts;
                    for (size_t k = i; k < j; k++) parts.push_back(upright[k].turned);
                    if (parts.size() > 1 && PrismsUnite(parts.data(), parts.size(), tol, meter, &united)) {
                        ExactMesh mesh;
                        try {
                            // Its outline is a planar union, simple as made: looked over on the
                            // exact kernel, its many faces in two planes cost more than the cut.
                            // Where it meets the solid, the boolean looks at it anyway.
                            ToExact(
                                united, &mesh, meter, [&](const Vec4& p) { return Snapped(p, groups, count, resolution); },
                                false);
                            operands.push_back({std::move(mesh), false, true});
                            for (size_t k = i; k < j; k++) inPlan[upright[k].group][upright[k].index] = true;
                        } catch (const NotMade&) {
                        }
                        SolidDestroy(&united);
                    }
                    i = j;
                }
            } catch (...) {
                for (Upright& u : upright) SolidDestroy(&u.turned);
                throw;
            }
            for (Upright& u : upright) SolidDestroy(&u.turned);
        }
        for (size_t g = 0; g < count; g++) {
            const CutFrame& frame = groups[g].frame;
            std::vector<const SolidRecord*> parts;
            BooleanExtent extent;
            for (size_t c = 0; c < groups[g].cuts.size(); c++) {
                const SolidRecord* cut = groups[g].cuts[c];
                if (!cut || !cut->faces || cut->faces->count == 0 || (!own && inPlan[g][c])) continue;
                parts.push_back(cut);
                for (const Vec4* corner : {&cut->box.min, &cut->box.max}) extent.Add(corner->x, corner->y, corner->z);
            }
            // Looked over for crossing itself in the frame, where its points are the doubles it
            // was made of and its faces mostly lie in the frame's planes, then placed: placing is
            // a turn and a move made exactly, which keeps every crossing and every touch as it
            // was. Looked over placed, every face in a turned plane took rationals.
            // In the solid's own frame it is looked over only where it is to be united with
            // others (below): alone, the boolean looks at it where it meets the solid, and an
            // opening's cut that reaches far past the solid costs no more than the part of it
            // that does not.
            auto exact = [&](const SolidRecord* cut, ExactMesh* mesh) {
                ToExact(
                    cut, mesh, meter, [](const Vec4& p) { return Point(p.x, p.y, p.z); }, !own, EXACT_MESH_FACE_WORK);
                if (own) return;
                for (const ExactMesh::Vertex_index v : mesh->vertices()) {
                    const Point p = mesh->point(v);
                    const std::array<FT, 2> q = Placed(frame, p.x(), p.y());
                    mesh->point(v) = Point(q[0], q[1], p.z() + FT(frame.dz));
                }
            };
            if (parts.size() > 1 && PrismsUnite(parts.data(), parts.size(), extent.Tolerance(), meter, &united)) {
                ExactMesh mesh;
                try {
                    exact(united, &mesh);
                    parts.clear();
                    operands.push_back({std::move(mesh), !own});
                } catch (const NotMade&) {
                }
                SolidDestroy(&united);
            }
            for (const SolidRecord* cut : parts) {
                operands.push_back({ExactMesh(), !own});
                exact(cut, &operands.back().mesh);
            }
        }
        if (operands.empty()) return SolidCopy(solid);
        // United in turn about the solid's origin (a junction's point), so that the cuts
        // united first lie near one another, and what each union makes stays about the
        // size of its operands.
        std::vector<size_t> order(operands.size());
        for (size_t i = 0; i < order.size(); i++) {
            order[i] = i;
            const CGAL::Bbox_3 box = PMP::bbox(operands[i].mesh);
            turns.push_back(std::atan2((box.ymin() + box.ymax()) / 2.0, (box.xmin() + box.xmax()) / 2.0));
        }
        std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return turns[i] < turns[j]; });
        std::vector<Operand> level;
        for (const size_t i : order) level.push_back(std::move(operands[i]));
        // An operand not looked over is looked over once whole where it is to be united with
        // others: else every union up from it looks again where its operands meet, at many
        // times the cost. A plan's union that crosses or touches itself stays as it is, looked
        // over where each boolean meets it; a cut that does is not cut so. Looked over once the
        // order is set: looking settles its points, and with them the box a plan's union about
        // the point is turned by.
        if (level.size() > 1)
            for (Operand& o : level) {
                if (o.looked) continue;
                Pace pace(meter, o.mesh.number_of_faces(), EXACT_MESH_FACE_WORK);
                o.looked = !PMP::does_self_intersect(o.mesh, CGAL::parameters::vertex_point_map(PacedPoints(o.mesh, &pace)));
                pace.Done();
                if (!o.looked && !o.plan) throw NotMade();
            }
        // Where cuts stand on the upright ones, the plans' unions are united last, once the
        // other cuts are one: a plan's union holds the plane its prisms' tops share (the
        // springing line of a row of arches, which their tops meet along edges), and united in
        // among the others, each union up from it settled those edges again, pair by pair.
        // Elsewhere they are united in turn with the others, which costs less.
        std::vector<Operand> plans;
        const bool standing = std::any_of(groups, groups + count, [](const FramedCuts& g) { return g.standing; });
        if (standing) {
            const auto firstPlan = std::stable_partition(level.begin(), level.end(), [](const Operand& o) { return !o.plan; });
            for (auto it = firstPlan; it != level.end(); ++it) plans.push_back(std::move(*it));
            level.erase(firstPlan, level.end());
            if (level.empty()) {
                level.push_back(std::move(plans.back()));
                plans.pop_back();
            }
        }
        // Cuts whose union is no surface of one edge between two faces (two that touch along an
        // edge of their own, a door's side on another's): each is set apart and taken out of the
        // solid beside the union, all at once (CutPiece). Given up, the whole fill was cut again
        // opening by opening, in rationals that grew with each, many times slower.
        std::vector<Operand> apart;
        for (;;) {
            while (level.size() > 1) {
                std::vector<Operand> next;
                for (size_t i = 0; i + 1 < level.size(); i += 2) {
                    // A union may touch itself: where two cuts touch at a point or along an edge
                    // of their own it holds the point twice, and a boolean that does not look ran
                    // off its meshes there. Such a union is not taken as looked over (Unite), and
                    // the next boolean looks where it meets it.
                    next.push_back({ExactMesh(), false});
                    if (!Unite(level[i].mesh, level[i + 1].mesh, &next.back().mesh, meter,
                               level[i].looked && level[i + 1].looked, &next.back().looked,
                               standing && level[i + 1].plan)) {
                        // Arches split in two whose parts' union is refused: cut whole, their
                        // union costs less than the parts set apart (the caller's to cut).
                        if (standing) throw NotMade();
                        // Both are as they were but corefined along where they meet.
                        Release(next.back().mesh, meter);
                        next.back() = std::move(level[i]);
                        apart.push_back(std::move(level[i + 1]));
                        continue;
                    }
                    Release(level[i].mesh, meter);
                    Release(level[i + 1].mesh, meter);
                }
                if (level.size() % 2) next.push_back(std::move(level.back()));
                level.swap(next);
            }
            if (plans.empty()) break;
            level.push_back(std::move(plans.back()));
            plans.pop_back();
        }
        // a less the union and the cuts set apart, its faces and theirs kept into *made; the
        // union and those cuts copied where `copied`, for the next piece.
        auto cutInto = [&](ExactMesh& a, Made* made, bool aLooked, bool snapped, bool copied) {
            ExactMesh cuts = copied ? level.front().mesh : std::move(level.front().mesh);
            if (copied) Charge(meter, EXACT_FACE_COPY_WORK * cuts.number_of_faces());
            if (apart.empty()) {
                SubtractInto(a, cuts, made, meter, level.front().looked, aLooked, snapped);
                Release(cuts, meter);
                return;
            }
            std::vector<ExactMesh> meshes;
            meshes.push_back(std::move(a));
            meshes.push_back(std::move(cuts));
            // What was looked over whole need not be looked at again where two cuts meet.
            std::vector<bool> looked = {aLooked, level.front().looked};
            for (Operand& o : apart) {
                if (copied) Charge(meter, EXACT_FACE_COPY_WORK * o.mesh.number_of_faces());
                meshes.push_back(copied ? o.mesh : std::move(o.mesh));
                looked.push_back(o.looked);
            }
            uint64_t faces = 0;
            for (const ExactMesh& m : meshes) faces += m.number_of_faces();
            try {
                Budget budget(EACH_CUT_WORK_TIMES * EXACT_FACE_WORK * faces);
                CutPiece(meshes, made, meter, looked);
            } catch (...) {
                for (ExactMesh& m : meshes) Release(m, meter);
                throw;
            }
            for (ExactMesh& m : meshes) Release(m, meter);
        };
        ExactMesh whole;
        if (own) {
            if (!(turned = SolidCopy(solid))) throw std::bad_alloc();
            FramedCutsTurnIn(turned, groups[0], resolution);
            ToExact(
                turned, &whole, meter, [](const Vec4& p) { return Point(p.x, p.y, p.z); }, true, EXACT_MESH_FACE_WORK);
            SolidDestroy(&turned);
        } else {
            // Looked over for crossing itself as given, its points doubles: put on the walls'
            // sides first, it cost more than the cut. They move it by a rounding at most.
            ExactMesh given;
            try {
                ToExact(
                    solid, &given, meter, [](const Vec4& p) { return Point(p.x, p.y, p.z); }, true, EXACT_MESH_FACE_WORK);
            } catch (const NotMade&) {
                // An outline that touches itself at a corner: its pieces, each cut by the union.
                std::vector<ExactMesh> pieces;
                Pieces(
                    solid, &pieces, meter, [&](const Vec4& p) { return Snapped(p, groups, count, resolution); },
                    EXACT_MESH_FACE_WORK);
                Made made;
                for (ExactMesh& piece : pieces) {
                    cutInto(piece, &made, true, true, true);
                    Release(piece, meter);
                }
                Release(level.front().mesh, meter);
                for (Operand& o : apart) Release(o.mesh, meter);
                SolidRecord* cut = made.Release(solid->originFlags);
                if (SolidCutKept(cut, solid, resolution, meter)) return cut;
                SolidDestroy(&cut);
                throw NotMade();
            }
            ToExact(
                solid, &whole, meter, [&](const Vec4& p) { return Snapped(p, groups, count, resolution); }, false);
            // Many curved openings' cuts cross each of a fill's tall sides along a curve: each
            // side would be triangulated again in one go in as many pieces, in long rationals.
            if (level.front().mesh.number_of_faces() >= kBandedCutFaces) Banded(&whole, kBandHeight);
        }
        Made kept;
        cutInto(whole, &kept, own, !own, false);
        Release(whole, meter);
        SolidRecord* made = kept.Release(solid->originFlags);
        if (own) FramedCutsTurnOut(made, groups[0]);
        if (SolidCutKept(made, solid, resolution, meter)) return made;
        SolidDestroy(&made);
    } catch (const solid_boolean::BooleanStopped&) {
    } catch (const NotMade&) {
    } catch (const OverBudget&) {
    } catch (const std::bad_alloc&) {
        *noRoom = true;
    } catch (const PMP::Corefinement::Self_intersection_exception&) {
    } catch (const CGAL::Failure_exception&) {
    }
    SolidDestroy(&united);
    SolidDestroy(&turned);
    return nullptr;
}

// The first mesh (a piece of the solid) less the others (cuts), its faces and theirs that the
// difference keeps added to *made: each pair of them whose boxes meet within the piece is cut
// along where they meet with every check on, and each part that those edges bound is kept by
// where it lies against all of them: the piece's outside every cut, or on one's surface facing
// the other way; a cut's inside the piece and outside every other cut, turned, once where cuts
// share a surface the same way, and not where they meet face to face.
void CutPiece(std::vector<ExactMesh>& meshes, Made* made, WorkMeter* meter, const std::vector<bool>& looked)
{
    std::vector<CGAL::Bbox_3> boxes;
    for (const ExactMesh& m : meshes) boxes.push_back(PMP::bbox(m));
    auto meet = [&](size_t i, size_t j) {
        if (!CGAL::do_overlap(boxes[i], boxes[j])) return false;
        const CGAL::Bbox_3 both(std::max(boxes[i].xmin(), boxes[j].xmin()), std::max(boxes[i].ymin(), boxes[j].ymin()),
                                std::max(boxes[i].zmin(), boxes[j].zmin()), std::min(boxes[i].xmax(), boxes[j].xmax()),
                                std::min(boxes[i].ymax(), boxes[j].ymax()), std::min(boxes[i].zmax(), boxes[j].zmax()));
        return CGAL::do_overlap(both, boxes[0]);
    };
    // The edges along which each met another, kept as they are split by the next: the parts
    // they bound lie each wholly inside, outside or on every other.
    std::vector<ExactMesh::Property_map<ExactMesh::Edge_index, bool>> cuts;
    for (ExactMesh& m : meshes) cuts.push_back(m.add_property_map<ExactMesh::Edge_index, bool>("e:cut", false).first);
    for (size_t i = 0; i < meshes.size(); i++)
        for (size_t j = i + 1; j < meshes.size(); j++) {
            if (!meet(i, j)) continue;
            Pace pace(meter, meshes[i].number_of_faces() + meshes[j].number_of_faces());
            PMP::corefine(meshes[i], meshes[j],
                          CGAL::parameters::edge_is_constrained_map(cuts[i])
                              .throw_on_self_intersection(!(i < looked.size() && j < looked.size() && looked[i] && looked[j]))
                              .visitor(PacedVisitor(&pace))
                              .vertex_point_map(PacedPoints(meshes[i], &pace)),
                          CGAL::parameters::edge_is_constrained_map(cuts[j]).vertex_point_map(
                              PacedPoints(meshes[j], &pace)));
            pace.Done();
        }
    uint64_t total = 0;
    for (const ExactMesh& m : meshes) total += m.number_of_faces();
    Pace classing(meter, total);
    std::vector<std::unique_ptr<Tree>> trees;
    for (ExactMesh& m : meshes) trees.push_back(std::make_unique<Tree>(faces(m).first, faces(m).second, m, PacedPoints(m, &classing)));
    std::vector<std::unique_ptr<SideOf>> sides;
    for (const auto& tree : trees) sides.push_back(std::make_unique<SideOf>(*tree));
    for (size_t i = 0; i < meshes.size(); i++) {
        ExactMesh& mesh = meshes[i];
        auto part = mesh.add_property_map<ExactMesh::Face_index, std::size_t>("f:part", 0).first;
        const std::size_t parts = PMP::connected_components(mesh, part, CGAL::parameters::edge_is_constrained_map(cuts[i]));
        std::vector<int> kept(parts, -1);
        std::vector<PointNode*> nodes(mesh.num_vertices(), nullptr);
        for (const ExactMesh::Face_index f : mesh.faces()) {
            Charge(meter, EXACT_FACE_KEPT_WORK);
            int& k = kept.at(part[f]);
            if (k >= 0) {
                if (k) made->Face(mesh, f, nodes, i > 0);
                continue;
            }
            const Exact::Triangle_3 t = TriangleOf(mesh, f);
            const Point c = CGAL::centroid(t);
            const CGAL::Bbox_3 at = c.bbox();
            bool keep = true;
            for (size_t j = 0; keep && j < meshes.size(); j++) {
                if (j == i || (j > 0 && !CGAL::do_overlap(at, boxes[j]))) continue;
                Charge(meter, EXACT_SIDE_TEST_WORK);
                const CGAL::Bounded_side where = (*sides[j])(c);
                if (j == 0) keep = where == CGAL::ON_BOUNDED_SIDE;
                else if (where == CGAL::ON_BOUNDED_SIDE) keep = false;
                else if (where != CGAL::ON_BOUNDARY) continue;
                // On a cut's surface: the solid's face stays where the cut lies outside it;
                // a cut's goes where another lies beyond it, and is kept once where both
                // lie behind it.
                else if (i == 0) keep = !FacesAlike(t, meshes[j], *trees[j]);
                else keep = j > i && FacesAlike(t, meshes[j], *trees[j]);
            }
            k = keep;
            if (keep) made->Face(mesh, f, nodes, i > 0);
        }
    }
    classing.Done();
}

// The piece less the cut (both closed, neither crossing itself; neither is changed), as a
// closed mesh of exact points, appended to *out unless empty; false, with nothing appended,
// where the difference would touch itself (a cut whose edge meets a hole made before inside
// the piece): such a cut is taken out of what the piece becomes at the end, with those refused
// beside it (CutPiece), whose result may touch itself. A step may take EACH_CUT_WORK_TIMES
// what its operands' faces are priced at; past it the step leaves by OverBudget. Each step's
// operands are fresh copies: a boolean on a piece that touches itself, or on a cut another
// corefined, gave no difference or ran the exact numbers' sizes up with every step. The
// difference is the faces SubtractKept keeps, joined into a mesh here: the boolean's own
// joining of its patches went round a point for ever on some of these pieces.
bool CutOnce(const ExactMesh& piece, const ExactMesh& cut, std::vector<ExactMesh>* out, WorkMeter* meter)
{
    const uint64_t both = piece.number_of_faces() + cut.number_of_faces();
    Budget budget(EACH_CUT_WORK_TIMES * EXACT_FACE_WORK * both);
    ExactMesh a = piece, b = cut;
    Charge(meter, EXACT_FACE_COPY_WORK * both);
    // The faces kept, on points shared where the two meshes' points are one: along where
    // they met, each mesh holds its own copy of the same exact point.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<Point> points;
    std::vector<std::array<std::size_t, 3>> triangles;
    std::map<Point, std::size_t> at;
    std::vector<std::size_t> aIndex, bIndex;
    SubtractKept(a, b, meter, true, true, EXACT_FACE_WORK, false, false,
                 [&](const ExactMesh& mesh, ExactMesh::Face_index f, bool turned) {
        std::vector<std::size_t>& index = &mesh == &a ? aIndex : bIndex;
        if (index.size() < mesh.num_vertices()) index.resize(mesh.num_vertices(), none);
        std::array<std::size_t, 3> t{};
        std::size_t n = 0;
        for (const ExactMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            if (n == 3) throw NotMade();
            std::size_t& i = index.at(v.idx());
            if (i == none) {
                Charge(meter, EXACT_POINT_SORT_WORK);
                const auto made = at.emplace(mesh.point(v), points.size());
                if (made.second) points.push_back(mesh.point(v));
                i = made.first->second;
            }
            t[n++] = i;
        }
        if (n != 3) throw NotMade();
        if (turned) std::swap(t[1], t[2]);
        triangles.push_back(t);
    });
    Release(a, meter);
    Release(b, meter);
    if (triangles.empty()) return true;
    Charge(meter, EXACT_SOUP_TRIANGLE_WORK * triangles.size());
    if (!PMP::is_polygon_soup_a_polygon_mesh(triangles)) return false;
    ExactMesh made;
    PMP::polygon_soup_to_polygon_mesh(points, triangles, made);
    if (!CGAL::is_closed(made)) {
        Release(made, meter);
        return false;
    }
    out->push_back(std::move(made));
    return true;
}

// The piece's points rounded, where that leaves it crossing itself nowhere: points made by
// the steps before are numbers many times the size of the solid's and the cuts', and the cut
// by what they refused, which meets them again, took seconds where rounded it takes a tenth.
// They are rounded at the end anyway.
void Rounded(ExactMesh& piece, WorkMeter* meter)
{
    ExactMesh rounded = piece;
    for (const ExactMesh::Vertex_index v : rounded.vertices()) {
        Charge(meter, EXACT_ROUNDED_ITEM_WORK);
        const Point& p = rounded.point(v);
        rounded.point(v) = Point(CGAL::to_double(CGAL::exact(p.x())), CGAL::to_double(CGAL::exact(p.y())),
                                 CGAL::to_double(CGAL::exact(p.z())));
    }
    // A face rounded flat, or points rounded into one, would take the booleans off their
    // triangulations.
    for (const ExactMesh::Face_index f : rounded.faces()) {
        Charge(meter, EXACT_ROUNDED_ITEM_WORK);
        if (PMP::is_degenerate_triangle_face(f, rounded)) {
            Release(rounded, meter);
            return;
        }
    }
    Pace pace(meter, rounded.number_of_faces());
    const bool crosses =
        PMP::does_self_intersect(rounded, CGAL::parameters::vertex_point_map(PacedPoints(rounded, &pace)));
    pace.Done();
    if (!crosses) std::swap(piece, rounded);
    Release(rounded, meter);
}

// The solid less every cut, taken out in turn on the exact kernel: the solid's pieces and each
// cut looked over whole for crossing themselves, and at each cut every piece made so far whose
// box meets the cut's is cut by it alone (CutOnce). No cut is cut by another, and a step takes
// about the faces of what it cuts and of the cut: the work follows what is made. The cuts a
// step refused are taken out of what each piece became at the end, all at once (CutPiece).
// Closed operands that do not cross themselves always give the difference, which may touch
// itself along an edge or be empty (the cuts take the whole solid).
SolidRecord* SubtractEach(const SolidRecord* solid, const FramedCuts* groups, size_t count, double resolution,
                          WorkMeter* meter)
{
    // Outside the try, so that what a stop or a spent budget leaves is let go of as it goes.
    std::vector<ExactMesh> pieces, placed, next, meshes;
    try {
        Pieces(solid, &pieces, meter, [&](const Vec4& p) { return Snapped(p, groups, count, resolution); });
        CGAL::Bbox_3 reach;
        for (const ExactMesh& piece : pieces) reach += PMP::bbox(piece);
        for (size_t g = 0; g < count; g++)
            for (const SolidRecord* cut : groups[g].cuts) {
                if (!cut || !cut->faces || cut->faces->count == 0) continue;
                // Looked over in its frame, where its points are the doubles it was made of, and
                // placed exactly, which keeps every crossing and touch as it was.
                placed.emplace_back();
                ExactMesh& mesh = placed.back();
                ToExact(cut, &mesh, meter, [](const Vec4& p) { return Point(p.x, p.y, p.z); });
                for (const ExactMesh::Vertex_index v : mesh.vertices()) {
                    const Point p = mesh.point(v);
                    const std::array<FT, 2> q = Placed(groups[g].frame, p.x(), p.y());
                    mesh.point(v) = Point(q[0], q[1], p.z() + FT(groups[g].frame.dz));
                }
                if (CGAL::do_overlap(PMP::bbox(mesh), reach)) continue;
                Release(mesh, meter);
                placed.pop_back();
            }
        // Each piece's box, and the cuts refused on the way to it.
        struct Held {
            CGAL::Bbox_3 box;
            std::vector<size_t> refused;
        };
        std::vector<Held> held, nextHeld;
        for (const ExactMesh& piece : pieces) held.push_back({PMP::bbox(piece), {}});
        // The cuts in turn; then those refused once more, each where it was refused: a cut
        // that touched a hole made before often meets it no more once the holes after it are
        // made. What is refused again is taken out at the end.
        std::vector<size_t> order(placed.size());
        for (size_t c = 0; c < order.size(); c++) order[c] = c;
        const size_t first = order.size();
        for (size_t step = 0; step < order.size(); step++) {
            const size_t c = order[step];
            const bool again = step >= first;
            const CGAL::Bbox_3 box = PMP::bbox(placed[c]);
            for (size_t i = 0; i < pieces.size(); i++) {
                std::vector<size_t>& refused = held[i].refused;
                const auto was = std::find(refused.begin(), refused.end(), c);
                const bool tried = again ? was != refused.end() : CGAL::do_overlap(held[i].box, box);
                if (tried) {
                    std::vector<size_t> left = refused;
                    if (again) left.erase(left.begin() + (was - refused.begin()));
                    const size_t from = next.size();
                    if (CutOnce(pieces[i], placed[c], &next, meter)) {
                        for (size_t k = from; k < next.size(); k++) nextHeld.push_back({PMP::bbox(next[k]), left});
                        Release(pieces[i], meter);
                        continue;
                    }
                    if (!again) {
                        refused.push_back(c);
                        if (std::find(order.begin() + first, order.end(), c) == order.end()) order.push_back(c);
                    }
                }
                next.push_back(std::move(pieces[i]));
                nextHeld.push_back(std::move(held[i]));
            }
            pieces.swap(next);
            next.clear();
            held.swap(nextHeld);
            nextHeld.clear();
        }
        Made made;
        for (size_t i = 0; i < pieces.size(); i++) {
            if (!held[i].refused.empty()) Rounded(pieces[i], meter);
            meshes.push_back(std::move(pieces[i]));
            for (const size_t c : held[i].refused) {
                Charge(meter, EXACT_FACE_COPY_WORK * placed[c].number_of_faces());
                meshes.push_back(placed[c]);
            }
            if (meshes.size() > 1) {
                uint64_t faces = 0;
                for (const ExactMesh& m : meshes) faces += m.number_of_faces();
                Budget budget(EACH_CUT_WORK_TIMES * EXACT_FACE_WORK * faces);
                CutPiece(meshes, &made, meter);
            } else {
                std::vector<PointNode*> nodes(meshes[0].num_vertices(), nullptr);
                for (const ExactMesh::Face_index f : meshes[0].faces()) {
                    Charge(meter, EXACT_FACE_MADE_WORK);
                    made.Face(meshes[0], f, nodes, false);
                }
            }
            for (ExactMesh& m : meshes) Release(m, meter);
            meshes.clear();
        }
        for (ExactMesh& m : placed) Release(m, meter);
        SolidRecord* result = made.Release(solid->originFlags);
        if (result->faces->count == 0 || SolidCutKept(result, solid, resolution, meter)) return result;
        SolidDestroy(&result);
    } catch (const OverBudget&) {
    } catch (const solid_boolean::BooleanStopped&) {
    } catch (const NotMade&) {
    } catch (const std::bad_alloc&) {
    } catch (const PMP::Corefinement::Self_intersection_exception&) {
    } catch (const CGAL::Failure_exception&) {
    }
    for (std::vector<ExactMesh>* left : {&meshes, &next, &placed, &pieces})
        for (ExactMesh& m : *left) Release(m, meter);
    return nullptr;
}

}  // namespace

SolidRecord* SolidSubtractFramedExact(const SolidRecord* solid, const FramedCuts* groups, size_t count,
                                      double resolution, WorkMeter* meter)
{
    bool noRoom = false;
    SolidRecord* made = SubtractUnited(solid, groups, count, resolution, meter, &noRoom);
    if (made || noRoom || meter->stopped) return made;
    if (std::any_of(groups, groups + count, [](const FramedCuts& g) { return g.standing; })) return nullptr;
    g_eachInTurn++;
    return SubtractEach(solid, groups, count, resolution, meter);
}

std::size_t FramedCutMostPiecesAtOnce()
{
    const std::size_t most = g_mostPieces;
    g_mostPieces = 0;
    return most;
}

std::size_t FramedCutsEachInTurn()
{
    const std::size_t each = g_eachInTurn;
    g_eachInTurn = 0;
    return each;
}

bool SolidCutKept(const SolidRecord* made, const SolidRecord* whole, double resolution, WorkMeter* meter)
{
    using Key = std::array<double, 3>;
    auto key = [](const PointNode* p) { return Key{p->position.x, p->position.y, p->position.z}; };
    std::map<std::pair<Key, Key>, int64_t> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(made->faces)) {
        if (meter->Step(CUT_KEPT_FACE_WORK)) return false;
        const Key a = key(f->a), b = key(f->b), c = key(f->c);
        for (const auto& [p, q] : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)}) {
            uses[{p, q}]++;
            uses[{q, p}]--;
        }
    }
    for (const auto& [edge, balance] : uses)
        if (balance != 0) return false;
    // The whole's points were put on the sides they lie on, within the resolution.
    const double reach = 4.0 * resolution, volume = SolidVolume(made), room = reach * SolidArea(whole);
    const BoundingBox& in = made->box;
    const BoundingBox& out = whole->box;
    return volume > 0.0 && volume <= SolidVolume(whole) + room && in.min.x >= out.min.x - reach &&
           in.min.y >= out.min.y - reach && in.min.z >= out.min.z - reach && in.max.x <= out.max.x + reach &&
           in.max.y <= out.max.y + reach && in.max.z <= out.max.z + reach;
}

SolidRecord* SolidSubtractFramedPlain(const SolidRecord* solid, const std::vector<FramedCuts>& groups,
                                      double resolution, WorkMeter* meter)
{
    SolidRecord* cut = SolidCopy(solid);
    for (const FramedCuts& g : groups) {
        if (!cut) return nullptr;
        FramedCutsTurnIn(cut, g, resolution);
        const uint64_t stops = g_workStops;
        SolidRecord* less = SolidSubtractAll(cut, g.cuts.data(), g.cuts.size());
        if (g_workStops != stops) meter->stopped = true;
        SolidDestroy(&cut);
        cut = less;
        if (!cut || meter->stopped) {
            SolidDestroy(&cut);
            return nullptr;
        }
        FramedCutsTurnOut(cut, g);
    }
    if (!SolidCutKept(cut, solid, resolution, meter)) SolidDestroy(&cut);
    return cut;
}
