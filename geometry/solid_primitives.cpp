#include "geometry/solid_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/bounding_box.h"
#include "geometry/path_smoothing.h"
#include "geometry/segment.h"
#include "geometry/slab_caps.h"
#include "geometry/slab_contours.h"
#include "geometry/solid_shell.h"
#include "geometry/vertex_index.h"

namespace {

constexpr double TWO_EPSILON = 2.000000026702864e-10;
constexpr double FULL_TURN = 6.283185307179586;

// NaN falls to the limit too.
double AtLeast(double v, double limit) { return v >= limit ? v : limit; }
uint32_t Segments(uint32_t n) { return n < 3 ? 3 : n; }

Vec4 RingPoint(double r, uint32_t k, uint32_t n, double z)
{
    // The quarter points exactly: a cosine of a rounded 3/2 pi is 1.8e-16, not 0, and put an
    // elliptic opening's bottom that far beside a jamb, a rounding off the wall's floor.
    if (uint64_t{4} * k % n == 0) {
        static const double c[4] = {1, 0, -1, 0};
        const uint64_t q = uint64_t{4} * k / n % 4;
        return Vec4Make(r * c[q], r * c[(q + 3) % 4], z);
    }
    double a = FULL_TURN * k / n;
    return Vec4Make(r * std::cos(a), r * std::sin(a), z);
}

// A solid filled vertex by vertex in a fixed order and then face by face on vertex indexes.
// It owns the solid until Finish hands it over; any allocation failure gives null then.
class MeshBuilder {
public:
    explicit MeshBuilder(int32_t shape) : solid_(SolidCreate())
    {
        if (solid_) solid_->shapeCode = shape;
    }
    ~MeshBuilder() { SolidDestroy(&solid_); }
    MeshBuilder(const MeshBuilder&) = delete;
    MeshBuilder& operator=(const MeshBuilder&) = delete;

    uint32_t Count() const { return static_cast<uint32_t>(v_.size()); }

    // Room for `count` points: a table of millions grown by doubling copied itself whole
    // between two charges of the caller's.
    void Reserve(std::size_t count) { v_.reserve(count); }

    // Appended without merging, so that indexes follow the order of the calls.
    uint32_t Point(const Vec4& p)
    {
        PointNode* node = solid_ ? PointNodeCreate() : nullptr;
        if (node) {
            node->position = p;
            node->position.w = 1.0;
            if (!ListAppend(solid_->vertices, node)) PointNodeDestroy(&node);
        }
        // The box grows as the points come, rather than by a walk of the list at the end.
        if (node) {
            if (!boxed_) solid_->box.min = solid_->box.max = node->position;
            boxed_ = true;
            BoundingBoxExtend(&solid_->box, &node->position);
        }
        if (!node) ok_ = false;
        v_.push_back(node);
        return Count() - 1;
    }
    uint32_t Point(double x, double y, double z) { return Point(Vec4Make(x, y, z)); }

    void Face(uint32_t a, uint32_t b, uint32_t c)
    {
        if (ok_ && solid_) SolidAddFace(solid_, v_[a], v_[b], v_[c]);
    }

    // The solid left unfinished because the stop seam said stop (SolidDrop); always null.
    SolidRecord* Stopped()
    {
        SolidDrop(&solid_);
        return nullptr;
    }

    SolidRecord* Finish()
    {
        if (!ok_ || !solid_) return nullptr;
        SolidRecord* out = solid_;
        solid_ = nullptr;
        return out;
    }

private:
    SolidRecord* solid_;
    std::vector<PointNode*> v_;
    bool ok_ = true;
    bool boxed_ = false;
};

// The faces of the solid between two loops of n points each, both counter-clockwise about z,
// made four points a step: the inner loop's point at the top and at the bottom, then the outer's.
void BandFaces(MeshBuilder& mesh, uint32_t n)
{
    for (uint32_t k = 0; k < n; k++) {
        uint32_t I = 4 * k, Ib = I + 1, O = I + 2, Ob = I + 3;
        uint32_t k1 = (k + 1) % n;
        uint32_t I1 = 4 * k1, Ib1 = I1 + 1, O1 = I1 + 2, Ob1 = I1 + 3;
        mesh.Face(I, O, O1);
        mesh.Face(I, O1, I1);
        mesh.Face(O, Ob, Ob1);
        mesh.Face(O, Ob1, O1);
        mesh.Face(Ib, Ib1, Ob1);
        mesh.Face(Ib, Ob1, Ob);
        mesh.Face(I, I1, Ib1);
        mesh.Face(I, Ib1, Ib);
    }
}

// The extrusion of caps already cut, every point taken through t and then raised by height
// for the top. The walls follow the region's real boundary, not the contours drawn. The
// boundary, each vertex and each face made are charged to meter as they go (a slab of a
// million triangles takes seconds). Null when memory runs out, or when meter says stop.
SolidRecord* ExtrudeCaps(const SlabCaps& caps, double height, const Matrix4* t, int32_t shape, int32_t holedShape,
                         WorkMeter* meter, double lift = 0)
{
    std::vector<std::pair<uint32_t, uint32_t>> boundary = SlabCapsBoundary(caps, meter);
    if (meter->stopped) return nullptr;

    MeshBuilder mesh(caps.holed ? holedShape : shape);
    mesh.Reserve(2 * caps.points.size());
    std::vector<uint32_t> top(caps.points.size()), bottom(caps.points.size());
    for (std::size_t i = 0; i < caps.points.size(); i++) {
        if (meter->Step(SOLID_EXTRUDE_PAIR_WORK)) return mesh.Stopped();
        Vec4 p = caps.points[i];
        Vec4Transform(&p, t);
        const double z = p.z;
        p.z = z + lift;
        bottom[i] = mesh.Point(p);
        p.z = (z + height) + lift;
        top[i] = mesh.Point(p);
    }
    for (const auto& [a, b] : boundary) {
        if (meter->Step(SOLID_EXTRUDE_PAIR_WORK)) return mesh.Stopped();
        mesh.Face(top[a], bottom[a], bottom[b]);
        mesh.Face(top[a], bottom[b], top[b]);
    }
    for (const SlabTriangle& tri : caps.triangles) {
        if (meter->Step(SOLID_EXTRUDE_PAIR_WORK)) return mesh.Stopped();
        mesh.Face(top[tri.a], top[tri.b], top[tri.c]);
        mesh.Face(bottom[tri.c], bottom[tri.b], bottom[tri.a]);
    }
    SolidRecord* solid = mesh.Finish();
    // A downward extrusion has its rings the other way up.
    if (solid && height < 0)
        for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) FaceFlip(f);
    if (solid && lift != 0) {
        // The texture stays where the caps laid it, as when the solid is moved up after.
        Matrix4 up, down;
        Mat4Translation(&up, 0, 0, lift);
        Mat4Invert(&down, &up);
        Mat4Multiply(&solid->matrix, &down, &solid->matrix);
    }
    return solid;
}

// The extrusion of an outline and its holes (the outline less the union of the holes), as
// ExtrudeCaps. Null when nothing is left or when told to stop.
SolidRecord* ExtrudeContours(const std::vector<std::vector<Vec4>>& contours, double height, const Matrix4* t,
                             int32_t shape, int32_t holedShape)
{
    WorkMeter meter;
    SlabCaps caps;
    if (!SlabCapsTriangulate(contours, SolidExtrudeShortest(height), &caps, &meter)) return nullptr;
    SolidRecord* solid = ExtrudeCaps(caps, height, t, shape, holedShape, &meter);
    // Told to stop by the last work charged: no solid, as when stopped half way.
    if (meter.Flush()) SolidDrop(&solid);
    return solid;
}

// Lays the plane z = 0 on the plane through the line p0 -> p1 that rises by slope degrees
// to its left; plan positions stay. False for a vertical slope, which has no such plane.
bool SlopeTransform(Matrix4* t, const Vec4& p0, const Vec4& p1, double slope)
{
    Mat4Identity(t);
    if (slope == 0) return true;
    double a = DegToRad(slope);
    double c = std::cos(a);
    if (std::fabs(c) < EPSILON) return false;
    Vec4 d;
    Vec4Subtract(&d, &p1, &p0);
    double azimuth = Vec4Angle(&d, 1);
    Matrix4 step;
    Mat4Translation(t, -p0.x, -p0.y, 0);
    Mat4Rotation(&step, 0, 0, -azimuth);
    Mat4Multiply(t, t, &step);
    Mat4Scaling(&step, 1, 1 / c, 1);
    Mat4Multiply(t, t, &step);
    Mat4Rotation(&step, a, 0, 0);
    Mat4Multiply(t, t, &step);
    Mat4Rotation(&step, 0, 0, azimuth);
    Mat4Multiply(t, t, &step);
    Mat4Translation(&step, p0.x, p0.y, 0);
    Mat4Multiply(t, t, &step);
    return true;
}

// The slope transform of a contour, from its first edge of any length.
bool ContourSlope(Matrix4* t, const PathRecord* path, double slope)
{
    const PointNode* first = path->points->head ? static_cast<const PointNode*>(path->points->head->item) : nullptr;
    if (!first) return false;
    for (const PointNode* p : ListItems<PointNode>(path->points))
        if (!SlabContoursSamePlan(p->position, first->position)) return SlopeTransform(t, first->position, p->position, slope);
    return false;
}

// The circle's n-gon cut to y >= y0, starting at the right end of the cut and running
// counter-clockwise to its left end.
std::vector<Vec4> CircleAbove(double cx, double cy, double r, uint32_t n, double y0)
{
    std::vector<Vec4> ring, out;
    for (uint32_t k = 0; k < n; k++) {
        Vec4 p = RingPoint(r, k, n, 0);
        ring.push_back(Vec4Make(cx + p.x, cy + p.y, 0));
    }
    std::size_t start = 0;
    for (std::size_t k = 0; k < n; k++) {
        const Vec4& p = ring[k];
        const Vec4& q = ring[(k + 1) % n];
        bool pIn = p.y >= y0, qIn = q.y >= y0;
        if (pIn) out.push_back(p);
        if (pIn != qIn) {
            double f = (y0 - p.y) / (q.y - p.y);
            out.push_back(Vec4Make(p.x + f * (q.x - p.x), y0, 0));
            if (!pIn) start = out.size() - 1;
        }
    }
    std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    return out;
}

// A plan profile extruded along z from 0 to depth.
SolidRecord* ExtrudeProfile(const std::vector<Vec4>& profile, double depth, int32_t shape)
{
    PathRecord* path = PathCreateClosed(profile.data(), static_cast<uint32_t>(profile.size()));
    if (!path) return nullptr;
    Matrix4 identity;
    Mat4Identity(&identity);
    SolidRecord* solid = SolidExtrudePath(path, depth, &identity);
    PathDestroy(&path);
    if (solid) solid->shapeCode = shape;
    return solid;
}

// The part of a convex solid above the plane z = 0, open along the cut, into the solid of
// out (vertices merged by position). ring receives the cut's points counter-clockwise about
// the z axis.
void ClipAboveGround(const SolidRecord* convex, VertexIndex* out, bool flip, std::vector<Vec4>* ring)
{
    for (const FaceRecord* f : ListItems<FaceRecord>(convex->faces)) {
        const Vec4 corner[3] = {f->a->position, f->b->position, f->c->position};
        std::vector<Vec4> poly;
        for (int k = 0; k < 3; k++) {
            const Vec4& p = corner[k];
            const Vec4& q = corner[(k + 1) % 3];
            bool pIn = p.z >= -EPSILON, qIn = q.z >= -EPSILON;
            if (pIn) poly.push_back(p);
            if (pIn != qIn) {
                Vec4 x;
                Vec4Lerp(&x, &p, &q, p.z / (p.z - q.z));
                x.z = 0;
                poly.push_back(x);
            }
        }
        for (std::size_t k = 1; k + 1 < poly.size(); k++) {
            PointNode* a = VertexIndexAdd(out, &poly[0], 0);
            PointNode* b = VertexIndexAdd(out, &poly[k], 0);
            PointNode* c = VertexIndexAdd(out, &poly[k + 1], 0);
            if (!a || !b || !c) continue;
            if (flip) SolidAddFace(VertexIndexSolid(out), b, a, c);
            else SolidAddFace(VertexIndexSolid(out), a, b, c);
        }
    }
    // Only the faces' corners: a vertex left by a degenerate piece is no part of the cut.
    ring->clear();
    for (const FaceRecord* f : ListItems<FaceRecord>(VertexIndexSolid(out)->faces))
        for (const PointNode* p : {f->a, f->b, f->c})
            if (std::fabs(p->position.z) < EPSILON) {
                bool known = false;
                for (const Vec4& q : *ring) known = known || Vec4Compare(&q, &p->position) == 0;
                if (!known) ring->push_back(p->position);
            }
    std::sort(ring->begin(), ring->end(),
              [](const Vec4& a, const Vec4& b) { return std::atan2(a.y, a.x) < std::atan2(b.y, b.x); });
}

void AddFace(VertexIndex* solid, const Vec4& a, const Vec4& b, const Vec4& c)
{
    PointNode* pa = VertexIndexAdd(solid, &a, 0);
    PointNode* pb = VertexIndexAdd(solid, &b, 0);
    PointNode* pc = VertexIndexAdd(solid, &c, 0);
    if (pa && pb && pc) SolidAddFace(VertexIndexSolid(solid), pa, pb, pc);
}

// The contour's points in order; the loft and the revolution read them by index.
std::vector<Vec4> Points(const PathRecord* path)
{
    std::vector<Vec4> pts;
    for (const PointNode* p : ListItems<PointNode>(path->points)) pts.push_back(p->position);
    return pts;
}

// The triangles of a contour's cap, counter-clockwise, on indexes first + i.
bool CapTriangles(const std::vector<Vec4>& pts, uint32_t first, const std::vector<uint32_t>& order,
                  std::vector<SlabTriangle>* out, WorkMeter* meter)
{
    double area = 0;
    for (std::size_t i = 0; i < order.size(); i++) {
        const Vec4& p = pts[first + order[i]];
        const Vec4& q = pts[first + order[(i + 1) % order.size()]];
        area += p.x * q.y - p.y * q.x;
    }
    std::vector<uint32_t> map;
    for (std::size_t i = 0; i < order.size(); i++)
        map.push_back(first + order[area > 0 ? i : order.size() - 1 - i]);
    return SlabContoursEarClip(pts, map, out, meter);
}

}  // namespace

int32_t SolidCountsFit(const int64_t* counts, size_t n, int64_t multiplied)
{
    int64_t product = multiplied > 1 ? multiplied : 1;
    if (product > SOLID_VERTEX_LIMIT) return 0;
    for (size_t i = 0; i < n; i++) {
        int64_t c = counts[i] > 1 ? counts[i] : 1;
        // Both at most the limits here, so the product cannot overflow.
        if (c > SOLID_SEGMENT_LIMIT) return 0;
        product *= c;
        if (product > SOLID_VERTEX_LIMIT) return 0;
    }
    return 1;
}

int64_t SolidCopyCost(const SolidRecord* solid)
{
    return SOLID_COPY_RECORD_COST + static_cast<int64_t>(solid->vertices->count) + solid->faces->count;
}

int32_t SolidCopiesFit(int64_t copies, int64_t cost)
{
    if (copies <= 0) return 1;
    if (cost > SOLID_COPY_LIMIT) return 0;
    return copies <= SOLID_COPY_LIMIT / (cost > 1 ? cost : 1) ? 1 : 0;
}

SolidRecord* SolidCreateBox(double sx, double sy, double sz, double shift)
{
    sx = AtLeast(sx, EPSILON);
    sy = AtLeast(sy, EPSILON);
    sz = AtLeast(sz, EPSILON);
    MeshBuilder mesh(SOLID_SHAPE_BOX);
    mesh.Point(0, 0, 0);
    mesh.Point(sx, 0, 0);
    mesh.Point(sx, sy, 0);
    mesh.Point(0, sy, 0);
    mesh.Point(shift, 0, sz);
    mesh.Point(sx + shift, 0, sz);
    mesh.Point(sx + shift, sy, sz);
    mesh.Point(shift, sy, sz);
    static const uint32_t faces[12][3] = {{0, 3, 2}, {0, 2, 1}, {0, 1, 5}, {0, 5, 4}, {0, 4, 7}, {0, 7, 3},
                                          {6, 7, 4}, {6, 4, 5}, {6, 5, 1}, {6, 1, 2}, {6, 2, 3}, {6, 3, 7}};
    for (const auto& f : faces) mesh.Face(f[0], f[1], f[2]);
    return mesh.Finish();
}

SolidRecord* SolidCreateCone(double height, double radius, uint32_t n)
{
    height = AtLeast(height, EPSILON);
    radius = AtLeast(radius, EPSILON);
    n = Segments(n);
    MeshBuilder mesh(SOLID_SHAPE_CONE);
    uint32_t apex = mesh.Point(0, 0, height);
    uint32_t centre = mesh.Point(0, 0, 0);
    for (uint32_t k = 0; k < n; k++) mesh.Point(RingPoint(radius, k, n, 0));
    for (uint32_t k = 1; k <= n; k++) {
        uint32_t prev = 2 + k - 1, cur = 2 + k % n;
        mesh.Face(apex, prev, cur);
        mesh.Face(centre, cur, prev);
    }
    return mesh.Finish();
}

SolidRecord* SolidCreatePointedArch(double depth, double span, uint32_t n)
{
    const double third = 1.0471975511965976, twoThirds = 2.0943951023931953;
    double d = AtLeast(depth, EPSILON), s = AtLeast(span, EPSILON);
    n = Segments(n);
    std::vector<Vec4> profile;
    for (uint32_t i = 0; i < n; i++) {
        double a = i * third / n;
        profile.push_back(Vec4Make(s * std::cos(a) - s / 2, s * std::sin(a), 0));
    }
    profile.push_back(Vec4Make(s * std::cos(third) - s / 2, s * std::sin(third), 0));
    for (uint32_t i = 1; i < n; i++) {
        double a = twoThirds + i * third / n;
        profile.push_back(Vec4Make(s / 2 + s * std::cos(a), s * std::sin(a), 0));
    }
    profile.push_back(Vec4Make(-s / 2, 0, 0));
    MeshBuilder mesh(SOLID_SHAPE_POINTED_ARCH);
    uint32_t front = mesh.Point(0, 0, d), back = mesh.Point(0, 0, 0);
    for (const Vec4& p : profile) {
        mesh.Point(p.x, p.y, d);
        mesh.Point(p.x, p.y, 0);
    }
    auto F = [](std::size_t j) { return static_cast<uint32_t>(2 + 2 * j); };
    auto B = [](std::size_t j) { return static_cast<uint32_t>(3 + 2 * j); };
    for (std::size_t j = 1; j < profile.size(); j++) {
        mesh.Face(front, F(j - 1), F(j));
        mesh.Face(back, B(j), B(j - 1));
        mesh.Face(F(j - 1), B(j - 1), F(j));
        mesh.Face(B(j - 1), B(j), F(j));
    }
    std::size_t last = profile.size() - 1;
    mesh.Face(front, back, F(0));
    mesh.Face(F(0), back, B(0));
    mesh.Face(front, F(last), back);
    mesh.Face(back, F(last), B(last));
    return mesh.Finish();
}

SolidRecord* SolidCreateCylinder(double height, double radius, uint32_t n)
{
    height = AtLeast(height, EPSILON);
    radius = AtLeast(radius, EPSILON);
    n = Segments(n);
    MeshBuilder mesh(SOLID_SHAPE_CYLINDER);
    uint32_t top = mesh.Point(0, 0, height);
    uint32_t bottom = mesh.Point(0, 0, 0);
    for (uint32_t k = 0; k < n; k++) {
        mesh.Point(RingPoint(radius, k, n, height));
        mesh.Point(RingPoint(radius, k, n, 0));
    }
    auto T = [](uint32_t k) { return 2 + 2 * k; };
    auto B = [](uint32_t k) { return 3 + 2 * k; };
    for (uint32_t k = 1; k <= n; k++) {
        uint32_t p = k - 1, c = k % n;
        mesh.Face(top, T(p), T(c));
        mesh.Face(bottom, B(c), B(p));
        mesh.Face(T(p), B(p), T(c));
        mesh.Face(B(p), B(c), T(c));
    }
    return mesh.Finish();
}

SolidRecord* SolidCreateCylinderBetween(const Vec4* p1, const Vec4* p2, double radius, uint32_t n)
{
    Vec4 d;
    Vec4Subtract(&d, p2, p1);
    SolidRecord* solid = SolidCreateCylinder(Vec4Length(&d), radius, n);
    if (!solid) return nullptr;
    SolidRotate(solid, 0, Vec4Angle(&d, 3), Vec4Angle(&d, 1));
    SolidTranslate(solid, p1->x, p1->y, p1->z);
    return solid;
}

SolidRecord* SolidCreateHalfCylinder(double radius, double height, uint32_t n)
{
    // Built as the half profile extruded: the same body as the cylinder cut at y = 0, with
    // no boolean to leave slivers at the cut.
    double r = AtLeast(radius, EPSILON);
    return ExtrudeProfile(CircleAbove(0, 0, r, Segments(n), 0), AtLeast(height, EPSILON), SOLID_SHAPE_INTERSECTION);
}

SolidRecord* SolidCreateTube(double height, double outerRadius, double thickness, uint32_t n)
{
    double h = AtLeast(height, EPSILON);
    double R = AtLeast(outerRadius, TWO_EPSILON);
    double t = AtLeast(thickness, EPSILON);
    if (t > R - EPSILON) t = R - EPSILON;
    double ri = R - t;
    n = Segments(n);
    MeshBuilder mesh(SOLID_SHAPE_TUBE);
    for (uint32_t k = 0; k < n; k++) {
        mesh.Point(RingPoint(ri, k, n, h));
        mesh.Point(RingPoint(ri, k, n, 0));
        mesh.Point(RingPoint(R, k, n, h));
        mesh.Point(RingPoint(R, k, n, 0));
    }
    BandFaces(mesh, n);
    return mesh.Finish();
}

SolidRecord* SolidCreateOctahedron(double radius)
{
    double r = AtLeast(radius, EPSILON);
    MeshBuilder mesh(SOLID_SHAPE_OCTAHEDRON);
    mesh.Point(0, 0, r);
    mesh.Point(0, 0, -r);
    mesh.Point(r, 0, 0);
    mesh.Point(0, r, 0);
    mesh.Point(-r, 0, 0);
    mesh.Point(0, -r, 0);
    static const uint32_t faces[8][3] = {{0, 2, 3}, {1, 3, 2}, {0, 3, 4}, {1, 4, 3},
                                         {0, 4, 5}, {1, 5, 4}, {0, 5, 2}, {1, 2, 5}};
    for (const auto& f : faces) mesh.Face(f[0], f[1], f[2]);
    return mesh.Finish();
}

SolidRecord* SolidCreatePrism(double base, double depth, double height, double apexShift)
{
    double b = AtLeast(base, EPSILON), d = AtLeast(depth, EPSILON), h = AtLeast(height, EPSILON);
    MeshBuilder mesh(SOLID_SHAPE_PRISM);
    mesh.Point(0, 0, 0);
    mesh.Point(b, 0, 0);
    mesh.Point(apexShift, 0, h);
    mesh.Point(0, d, 0);
    mesh.Point(b, d, 0);
    mesh.Point(apexShift, d, h);
    static const uint32_t faces[8][3] = {{0, 1, 2}, {3, 5, 4}, {1, 4, 5}, {1, 5, 2},
                                         {0, 2, 5}, {0, 5, 3}, {0, 3, 4}, {0, 4, 1}};
    for (const auto& f : faces) mesh.Face(f[0], f[1], f[2]);
    return mesh.Finish();
}

SolidRecord* SolidCreateSphere(double radius, uint32_t n, uint32_t m)
{
    double r = AtLeast(radius, EPSILON);
    n = Segments(n);
    m = Segments(m);
    MeshBuilder mesh(SOLID_SHAPE_SPHERE);
    uint32_t north = mesh.Point(0, 0, r);
    for (uint32_t i = 0; i + 1 < m; i++) {
        double phi = (i + 1) * PI / m;
        for (uint32_t k = 0; k < n; k++) {
            double theta = k * FULL_TURN / n;
            mesh.Point(r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta), r * std::cos(phi));
        }
    }
    uint32_t south = mesh.Point(0, 0, -r);
    auto R = [n](uint32_t i, uint32_t k) { return 1 + i * n + k % n; };
    for (uint32_t k = 0; k < n; k++) mesh.Face(north, R(0, k), R(0, k + 1));
    for (uint32_t i = 0; i + 3 <= m; i++)
        for (uint32_t k = 0; k < n; k++) {
            mesh.Face(R(i, k), R(i + 1, k), R(i + 1, k + 1));
            mesh.Face(R(i, k), R(i + 1, k + 1), R(i, k + 1));
        }
    uint32_t last = m - 2;
    for (uint32_t k = n - 1; k-- > 0;) mesh.Face(south, R(last, k + 1), R(last, k));
    mesh.Face(south, R(last, 0), R(last, n - 1));
    return mesh.Finish();
}

SolidRecord* SolidCreateTetrahedron(double radius)
{
    double r = AtLeast(radius, EPSILON);
    double lat = DegToRad(-19.471220333);
    MeshBuilder mesh(SOLID_SHAPE_TETRAHEDRON);
    mesh.Point(0, 0, r);
    for (double az : {0.0, 120.0, 240.0}) {
        double a = DegToRad(az);
        mesh.Point(r * std::cos(lat) * std::cos(a), r * std::cos(lat) * std::sin(a), r * std::sin(lat));
    }
    mesh.Face(0, 1, 2);
    mesh.Face(0, 2, 3);
    mesh.Face(0, 3, 1);
    mesh.Face(1, 3, 2);
    return mesh.Finish();
}

SolidRecord* SolidExtrudePath(const PathRecord* path, double height, const Matrix4* matrix)
{
    std::vector<Vec4> outline = SlabContoursClean(path, true);
    if (outline.empty()) return nullptr;
    return ExtrudeContours({outline}, height, matrix, SOLID_SHAPE_EXTRUSION, SOLID_SHAPE_EXTRUSION);
}

SolidRecord* SolidExtrudeSloped(const PathRecord* path, double thickness, double slope)
{
    Matrix4 t;
    if (!ContourSlope(&t, path, slope)) return nullptr;
    return SolidExtrudePath(path, AtLeast(thickness, EPSILON), &t);
}

bool SolidExtrudeContours(const RegionRecord* region, uint32_t smoothing, double slope,
                          std::vector<std::vector<Vec4>>* contours, Matrix4* frame)
{
    contours->clear();
    if (!region->contours->head) return false;
    RegionRecord* smoothed = nullptr;
    if (smoothing != 1) {
        smoothed = RegionSmooth(region, static_cast<int32_t>(smoothing));
        if (!smoothed) return false;
        region = smoothed;
    }
    const PathRecord* outline = region->contours->head ? static_cast<const PathRecord*>(region->contours->head->item) : nullptr;
    const bool framed = outline && ContourSlope(frame, outline, slope);
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) {
        std::vector<Vec4> pts = SlabContoursClean(c, contours->empty());
        if (pts.empty() && contours->empty()) break;
        if (!pts.empty()) contours->push_back(std::move(pts));
    }
    RegionDestroy(&smoothed);
    return framed && !contours->empty();
}

double SolidExtrudeShortest(double height)
{
    // A wall shorter than this would be thinner than a face the solids keep.
    return std::max(1e-9, 4 * EPSILON / std::fabs(height));
}

SolidRecord* SolidExtrudeCaps(const SlabCaps& caps, double height, const Matrix4* frame, double lift)
{
    if (!(height > 0) || caps.triangles.empty()) return nullptr;
    WorkMeter meter;
    SolidRecord* solid = ExtrudeCaps(caps, height, frame, SOLID_SHAPE_EXTRUSION, SOLID_SHAPE_SUBTRACTION, &meter, lift);
    if (meter.Flush()) SolidDrop(&solid);
    return solid;
}

SolidRecord* SolidExtrude(const RegionRecord* region, uint32_t smoothing, double height, double slope)
{
    if (!(height > 0) || !region->contours->head) return nullptr;
    std::vector<std::vector<Vec4>> contours;
    Matrix4 t;
    if (!SolidExtrudeContours(region, smoothing, slope, &contours, &t)) return nullptr;
    return ExtrudeContours(contours, height, &t, SOLID_SHAPE_EXTRUSION, SOLID_SHAPE_SUBTRACTION);
}

SolidRecord* SolidCreateArchOpening(double width, double rise, double depth, uint32_t n)
{
    // The profile is built in plan and extruded: the same body as the cylinder cut by the
    // box (or the half cylinder joined to it), without a boolean's slivers.
    double a = AtLeast(width, EPSILON), b = AtLeast(rise, EPSILON);
    n = Segments(n);
    if (b <= a / 2) return ExtrudeProfile(CircleAbove(a / 2, b - a / 2, a / 2, n, 0), depth, SOLID_SHAPE_INTERSECTION);
    std::vector<Vec4> profile = CircleAbove(a / 2, b - a / 2, a / 2, n, b - a / 2);
    profile.push_back(Vec4Make(0, 0, 0));
    profile.push_back(Vec4Make(a, 0, 0));
    return ExtrudeProfile(profile, depth, SOLID_SHAPE_UNION);
}

SolidRecord* SolidCreateArchFrame(double width, double rise, double depth, double border, uint32_t n)
{
    const double a = width, b = rise, f = border, ia = a - 2 * f, ib = b - 2 * f;
    n = Segments(n);
    if (!(f > EPSILON && ia > EPSILON && b > a / 2 && ib > ia / 2 && depth > EPSILON)) return nullptr;
    // The outlines the arch's cutters have, the inner one a border in; a point the cut of the
    // circle at its centre gave twice is taken once.
    auto outline = [&](double w, double r, double in) {
        std::vector<Vec4> raw = CircleAbove(w / 2, r - w / 2, w / 2, n, r - w / 2), out;
        raw.push_back(Vec4Make(0, 0, 0));
        raw.push_back(Vec4Make(w, 0, 0));
        for (const Vec4& p : raw) {
            const Vec4 q = Vec4Make(p.x + in, p.y + in, 0);
            if (out.empty() || Vec4Compare(&out.back(), &q) != 0) out.push_back(q);
        }
        if (out.size() > 1 && Vec4Compare(&out.back(), &out.front()) == 0) out.pop_back();
        return out;
    };
    const std::vector<Vec4> outer = outline(a, b, 0.0), inner = outline(ia, ib, f);
    // Concentric arcs on the same segments over jambs and sills: each outer point has its
    // inner one, and the band between them is made of quadrilaterals, none folded.
    if (outer.size() != inner.size() || outer.size() < 4) return nullptr;
    const uint32_t m = static_cast<uint32_t>(outer.size());
    MeshBuilder mesh(SOLID_SHAPE_SUBTRACTION);
    for (uint32_t k = 0; k < m; k++) {
        mesh.Point(inner[k].x, inner[k].y, depth);
        mesh.Point(inner[k].x, inner[k].y, 0);
        mesh.Point(outer[k].x, outer[k].y, depth);
        mesh.Point(outer[k].x, outer[k].y, 0);
    }
    BandFaces(mesh, m);
    return mesh.Finish();
}

SolidRecord* SolidCreatePrismFromPoints(const Vec4* p0, const Vec4* p1, const Vec4* p2, double depth)
{
    const double quarter = 1.5707963267948966;
    Vec4 e;
    Vec4Subtract(&e, p1, p0);
    double azimuth = Vec4Angle(&e, 1), polar = Vec4Angle(&e, 3);
    // Turned so that p0 -> p1 runs along +x.
    Matrix4 frame, step;
    Mat4Rotation(&frame, 0, 0, -azimuth);
    Mat4Rotation(&step, 0, quarter - polar, 0);
    Mat4Multiply(&frame, &frame, &step);
    Vec4 q0 = *p0, q1 = *p1, q2 = *p2;
    Vec4Transform(&q0, &frame);
    Vec4Transform(&q1, &frame);
    Vec4Transform(&q2, &frame);
    Vec4 normal;
    Vec4PlaneNormal(&normal, &q0, &q1, &q2);
    SegmentRecord line;
    SegmentThroughPoints(&line, &q0, &q1);
    Vec4 foot;
    double s = 0;
    SegmentProjectPoint(&line, &q2, &foot, &s);
    SolidRecord* solid = SolidCreatePrism(Vec4Length(&e), depth, Vec4Distance(&q2, &foot), s);
    if (!solid) return nullptr;
    SolidRotate(solid, -quarter, 0, 0);
    SolidTranslate(solid, 0, 0, AtLeast(depth, EPSILON));
    Vec4 up = Vec4Make(0, 1, 0);
    double rx = Vec4AngleBetween(&normal, &up) <= quarter ? -std::acos(normal.z) : std::acos(normal.z);
    SolidRotate(solid, rx, polar - quarter, azimuth);
    SolidTranslate(solid, p0->x, p0->y, p0->z);
    return solid;
}

SolidRecord* SolidCreateHemisphere(double radius, uint32_t n, uint32_t m)
{
    // The sphere cut at z = 0 and closed by a flat base: the same body as the sphere
    // intersected with the cylinder, without a boolean's slivers.
    SolidRecord* sphere = SolidCreateSphere(radius, n, m);
    SolidRecord* solid = SolidCreate();
    VertexIndex* index = solid && sphere ? VertexIndexCreate(solid, sphere->vertices->count) : nullptr;
    if (!index) {
        SolidDestroy(&sphere);
        SolidDestroy(&solid);
        return nullptr;
    }
    std::vector<Vec4> ring;
    ClipAboveGround(sphere, index, false, &ring);
    SolidDestroy(&sphere);
    // Fanned from the centre: with an odd m the cut has points in the middle of its sides,
    // where a fan from a ring point would leave degenerate slivers out.
    Vec4 centre = Vec4Make(0, 0, 0);
    for (std::size_t k = 0; k < ring.size() && ring.size() >= 3; k++)
        AddFace(index, centre, ring[(k + 1) % ring.size()], ring[k]);
    bool stopped = VertexIndexStopped(index);
    VertexIndexDestroy(&index);
    if (stopped) {
        // Told to stop half way: a hemisphere with faces missing is no hemisphere.
        SolidDestroy(&solid);
        return nullptr;
    }
    solid->shapeCode = SOLID_SHAPE_HEMISPHERE;
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    return solid;
}

SolidRecord* SolidCreateDome(double radius, double thickness, uint32_t n, uint32_t m)
{
    // The outer half sphere, the inner one turned inwards and the annulus between their
    // cuts: the hemisphere less the inner sphere, built directly.
    double r = AtLeast(radius, EPSILON);
    double t = AtLeast(thickness, EPSILON);
    if (!(t < r)) {
        // Nothing left inside to hollow out.
        SolidRecord* full = SolidCreateHemisphere(r, n, m);
        if (full) full->shapeCode = SOLID_SHAPE_DOME;
        return full;
    }
    SolidRecord* outer = SolidCreateSphere(r, n, m);
    SolidRecord* inner = SolidCreateSphere(r - t, n, m);
    SolidRecord* solid = SolidCreate();
    SolidRecord* hollow = SolidCreate();
    VertexIndex* index =
        outer && inner && solid ? VertexIndexCreate(solid, outer->vertices->count + inner->vertices->count) : nullptr;
    VertexIndex* hollowIndex = index && hollow ? VertexIndexCreate(hollow, inner->vertices->count) : nullptr;
    if (hollowIndex) {
        std::vector<Vec4> outerRing, innerRing;
        ClipAboveGround(outer, index, false, &outerRing);
        ClipAboveGround(inner, hollowIndex, true, &innerRing);
        for (const FaceRecord* f : ListItems<FaceRecord>(hollow->faces))
            AddFace(index, f->a->position, f->b->position, f->c->position);
        if (outerRing.size() == innerRing.size())
            for (std::size_t k = 0; k < outerRing.size(); k++) {
                std::size_t k1 = (k + 1) % outerRing.size();
                AddFace(index, outerRing[k], innerRing[k], innerRing[k1]);
                AddFace(index, outerRing[k], innerRing[k1], outerRing[k1]);
            }
        solid->shapeCode = SOLID_SHAPE_DOME;
        BoundingBoxFromPoints(&solid->box, solid->vertices);
        if (VertexIndexStopped(index) || VertexIndexStopped(hollowIndex)) SolidDestroy(&solid);
    } else {
        SolidDestroy(&solid);
    }
    VertexIndexDestroy(&hollowIndex);
    VertexIndexDestroy(&index);
    SolidDestroy(&hollow);
    SolidDestroy(&outer);
    SolidDestroy(&inner);
    return solid;
}

SolidRecord* SolidCreateRevolution(const PathRecord* profile, uint32_t n, int32_t smoothing)
{
    // Worked on a copy: the caller's profile keeps its order. A repeated point (the closing
    // repeat of an imported outline) adds nothing to the body. The profile is taken closed.
    std::vector<Vec4> pts = Points(profile);
    SlabContoursDropRepeats(&pts);
    PathRecord* own = PathCreateClosed(pts.data(), static_cast<uint32_t>(pts.size()));
    if (!own) return nullptr;
    SolidRecord* solid = nullptr;
    bool valid = own->points->count >= 3 && !PathSelfIntersects(own);
    if (valid) {
        if (PathSignedArea(own) < 0) ListReverse(own->points);
        for (const PointNode* p : ListItems<PointNode>(own->points)) valid = valid && p->position.x >= EPSILON;
    }
    if (valid && smoothing != 1) {
        PathRecord* smooth = PathSmoothClosed(own, smoothing);
        PathDestroy(&own);
        own = smooth;
        valid = own && own->points->count >= 3;
    }
    if (valid) {
        n = Segments(n);
        pts = Points(own);
        uint32_t c = static_cast<uint32_t>(pts.size());
        MeshBuilder mesh(SOLID_SHAPE_REVOLUTION);
        for (uint32_t j = 0; j < n; j++) {
            double phi = (j + 1) * FULL_TURN / n;
            for (const Vec4& p : pts) mesh.Point(p.x * std::cos(phi), p.x * std::sin(phi), p.y);
        }
        for (uint32_t j = 0; j < n; j++) {
            uint32_t j1 = (j + 1) % n;
            for (uint32_t i = 0; i < c; i++) {
                uint32_t i1 = (i + 1) % c;
                mesh.Face(j * c + i, j1 * c + i, j1 * c + i1);
                mesh.Face(j * c + i, j1 * c + i1, j * c + i1);
            }
        }
        solid = mesh.Finish();
    }
    PathDestroy(&own);
    return solid;
}

SolidRecord* SolidCreateTorus(double R, uint32_t n, double r, uint32_t m)
{
    R = AtLeast(R, TWO_EPSILON);
    double tube = AtLeast(std::min(r, R - EPSILON), EPSILON);
    m = Segments(m);
    std::vector<Vec4> profile;
    for (uint32_t j = 1; j <= m; j++) {
        double a = j * FULL_TURN / m;
        profile.push_back(Vec4Make(R + tube * std::cos(a), tube * std::sin(a), 0));
    }
    PathRecord* path = PathCreateClosed(profile.data(), static_cast<uint32_t>(profile.size()));
    if (!path) return nullptr;
    SolidRecord* solid = SolidCreateRevolution(path, n, 1);
    PathDestroy(&path);
    if (solid) solid->shapeCode = SOLID_SHAPE_TORUS;
    return solid;
}

SolidRecord* SolidCreateVault(double span, double depth, double height, uint32_t n)
{
    double s = AtLeast(span, TWO_EPSILON), d = AtLeast(depth, EPSILON);
    double H = AtLeast(height, s + EPSILON);
    n = Segments(n);
    double r = s / 2, w = H - r;
    MeshBuilder mesh(SOLID_SHAPE_VAULT);
    uint32_t front = mesh.Point(0, 0, d), back = mesh.Point(0, 0, 0);
    for (uint32_t i = 0; i <= n; i++) {
        double a = i * PI / n;
        mesh.Point(r * std::cos(a), r * std::sin(a), d);
        mesh.Point(r * std::cos(a), r * std::sin(a), 0);
    }
    uint32_t rf = mesh.Point(r, -w, d), rb = mesh.Point(r, -w, 0);
    uint32_t lf = mesh.Point(-r, -w, d), lb = mesh.Point(-r, -w, 0);
    auto F = [](uint32_t i) { return 2 + 2 * i; };
    auto B = [](uint32_t i) { return 3 + 2 * i; };
    for (uint32_t i = 1; i <= n; i++) {
        mesh.Face(front, F(i - 1), F(i));
        mesh.Face(back, B(i), B(i - 1));
        mesh.Face(F(i - 1), B(i - 1), F(i));
        mesh.Face(B(i - 1), B(i), F(i));
    }
    mesh.Face(front, F(n), lf);
    mesh.Face(front, lf, rf);
    mesh.Face(front, rf, F(0));
    mesh.Face(F(n), B(n), lb);  // left wall
    mesh.Face(F(n), lb, lf);
    mesh.Face(lf, lb, rb);  // floor
    mesh.Face(lf, rb, rf);
    mesh.Face(F(0), rf, rb);  // right wall
    mesh.Face(F(0), rb, B(0));
    mesh.Face(back, lb, B(n));
    mesh.Face(back, rb, lb);
    mesh.Face(back, B(0), rb);
    SolidRecord* solid = mesh.Finish();
    if (!solid) return nullptr;
    // Stood up in place: every face's normal and box made anew.
    if (WorkShouldStop(SOLID_FACE_PASS_WORK * solid->faces->count)) {
        SolidDestroy(&solid);
        return nullptr;
    }
    Matrix4 t, step;
    Mat4Translation(&t, r, w, 0);
    Mat4Rotation(&step, 1.5707963267948966, 0, 0);
    Mat4Multiply(&t, &t, &step);
    Mat4Translation(&step, 0, d, 0);
    Mat4Multiply(&t, &t, &step);
    SolidTransform(solid, &t);
    return solid;
}

SolidRecord* SolidCreateArrow(double width, double thickness, double length, double headAngle)
{
    double w = AtLeast(width, EPSILON), t = AtLeast(thickness, EPSILON), L = AtLeast(length, TWO_EPSILON);
    double head = std::min(std::tan(DegToRad(std::fabs(headAngle))) * w / 2, L - EPSILON);
    double f = L - head;
    MeshBuilder mesh(SOLID_SHAPE_ARROW);
    mesh.Point(0, 0, 0);
    mesh.Point(w, 0, 0);
    mesh.Point(0, t, 0);
    mesh.Point(w, t, 0);
    mesh.Point(0, 0, f);
    mesh.Point(w, 0, f);
    mesh.Point(0, t, f);
    mesh.Point(w, t, f);
    mesh.Point(w / 2, 0, L);
    mesh.Point(w / 2, t, L);
    static const uint32_t faces[16][3] = {{0, 2, 3}, {0, 3, 1}, {4, 8, 9}, {4, 9, 6}, {4, 5, 8}, {5, 7, 9},
                                          {5, 9, 8}, {7, 6, 9}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                          {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6}};
    for (const auto& face : faces) mesh.Face(face[0], face[1], face[2]);
    return mesh.Finish();
}

SolidRecord* SolidCreateShell(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4,
                              const Vec4* p5, const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv,
                              double thickness)
{
    if (nu == 0) nu = 1;
    if (nv == 0) nv = 1;
    double t = AtLeast(thickness, EPSILON);
    List* a = PathGridCreate(p0, p1, p2, p3, p4, p5, p6, p7, p8, nu, nv);
    List* b = PathGridShell(p0, p1, p2, p3, p4, p5, p6, p7, p8, nu, nv, t);
    // Three grids are made (the second surface is laid off a grid of the first made again):
    // each guide's and transversal's samples as any path's, and each path; told to stop, no
    // solid is made.
    WorkMeter meter;
    uint64_t samples = 0, paths = 0;
    for (const List* grid : {a, a, b}) {
        if (!grid) continue;
        paths += (p6 ? 3 : 2) + grid->count;
        for (const PathRecord* c : ListItems<PathRecord>(grid)) samples += (p6 ? 3 : 2) + c->points->count;
    }
    SolidRecord* solid = nullptr;
    if (meter.StepInBatches(PATH_SAMPLE_WORK * samples + PATH_MADE_WORK * paths)) {
        if (a) ListDestroy(&a);
        if (b) ListDestroy(&b);
        return nullptr;
    }
    if (a && b && a->count > 0 && a->count == b->count) {
        std::vector<Vec4> pa, pb;
        uint32_t h = ListItemAs<PathRecord>(a, 0)->points->count;
        bool even = h > 0;
        for (const PathRecord* c : ListItems<PathRecord>(a)) {
            even = even && c->points->count == h;
            for (const Vec4& p : Points(c)) pa.push_back(p);
        }
        for (const PathRecord* c : ListItems<PathRecord>(b)) {
            even = even && c->points->count == h;
            for (const Vec4& p : Points(c)) pb.push_back(p);
        }
        if (even) solid = SolidCreateShellFromGrids(pa.data(), pb.data(), static_cast<int32_t>(a->count), static_cast<int32_t>(h));
    }
    // Every face walked again for the volume's sign.
    if (solid && (meter.StepInBatches(SOLID_FACE_PASS_WORK * solid->faces->count) || meter.Flush()))
        SolidDestroy(&solid);
    // The grid is moved off to the side its transversals' order gives; faces outward either way.
    if (solid && SolidVolume(solid) < 0)
        for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) FaceFlip(f);
    if (a) ListDestroy(&a);
    if (b) ListDestroy(&b);
    return solid;
}

SolidRecord* SolidCreateTerrain(const RegionRecord* region, int32_t nu, int32_t nv, double thickness)
{
    BoundingBox plan = {};
    bool any = false;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours))
        for (const PointNode* p : ListItems<PointNode>(c->points)) {
            if (!any) plan.min = plan.max = p->position;
            BoundingBoxExtend(&plan, &p->position);
            any = true;
        }
    if (!any) return nullptr;
    double xs[3] = {plan.min.x, (plan.min.x + plan.max.x) / 2, plan.max.x};
    double ys[3] = {plan.min.y, (plan.min.y + plan.max.y) / 2, plan.max.y};
    Vec4 control[9];
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) control[3 * row + col] = Vec4Make(xs[col], ys[row], 0);
    double t = AtLeast(thickness, EPSILON);
    SolidRecord* solid = SolidCreateShell(&control[0], &control[1], &control[2], &control[3], &control[4],
                                          &control[5], &control[6], &control[7], &control[8], nu, nv, t);
    if (!solid) return nullptr;
    // The block spans z from 0 to t whichever side the shell's second surface lies on.
    if (solid->box.max.z < t / 2)
        for (PointNode* v : ListItems<PointNode>(solid->vertices)) v->position.z += t;
    // Every top vertex weighs every point of the region: a unit of work per three pairs
    // (each pair is a distance and two divisions).
    const uint64_t points = static_cast<uint64_t>(RegionPointCount(region)) / 3;
    WorkMeter meter;
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        if (!(std::fabs(v->position.z - t) < EPSILON)) continue;
        if (meter.Step(1 + points)) {
            SolidDestroy(&solid);
            return nullptr;
        }
        double W = 0, Z = 0;
        for (const PathRecord* c : ListItems<PathRecord>(region->contours))
            for (const PointNode* q : ListItems<PointNode>(c->points)) {
                double d = std::hypot(v->position.x - q->position.x, v->position.y - q->position.y);
                if (d <= EPSILON) {
                    W = 1;
                    Z = q->position.z;
                    break;
                }
                W += 1 / d;
                Z += q->position.z / d;
            }
        if (W != 0) v->position.z = Z / W;
    }
    // Every face's normal and box made anew from its moved corners.
    if (meter.StepInBatches(SOLID_FACE_PASS_WORK * solid->faces->count) || meter.Flush()) {
        SolidDestroy(&solid);
        return nullptr;
    }
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    SolidUpdateFaces(solid);
    return solid;
}

SolidRecord* SolidCreateLoft(const RegionRecord* region)
{
    std::vector<std::vector<Vec4>> contours;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) contours.push_back(Points(c));
    if (contours.size() < 2 || contours[0].size() < 3) return nullptr;
    uint32_t c = static_cast<uint32_t>(contours[0].size());
    for (const auto& contour : contours)
        if (contour.size() != c) return nullptr;
    // Point i is left out where every contour repeats it (the closing repeat of imported
    // outlines): the contours still correspond point for point, and no ear is degenerate.
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < c; i++) {
        bool repeated = true;
        for (const auto& contour : contours)
            repeated = repeated && Vec4Compare(&contour[i], &contour[(i + 1) % c]) == 0;
        if (!repeated) order.push_back(i);
    }
    if (order.size() < 3) return nullptr;
    // Sides run outward when the first contour turns counter-clockwise.
    double area = 0;
    for (std::size_t i = 0; i < order.size(); i++) area += SlabContoursTurn(Vec4Make(0, 0, 0), contours[0][order[i]], contours[0][order[(i + 1) % order.size()]]);
    if (area < 0) std::reverse(order.begin(), order.end());

    std::vector<Vec4> pts;
    for (const auto& contour : contours) pts.insert(pts.end(), contour.begin(), contour.end());
    uint32_t lastFirst = static_cast<uint32_t>((contours.size() - 1) * c);
    std::vector<SlabTriangle> bottom, top;
    WorkMeter meter;
    bool capped = CapTriangles(pts, 0, order, &bottom, &meter) && CapTriangles(pts, lastFirst, order, &top, &meter);
    if (meter.Flush() || !capped) return nullptr;
    // Each vertex and face is made as an extrusion's are, and every face is walked again for
    // the volume's sign: all charged as they go, a stop leaving no solid.
    std::size_t k = order.size();
    const uint64_t faces = 2 * k * (contours.size() - 1) + bottom.size() + top.size();
    if (meter.StepInBatches(SOLID_LOFT_WORK + SOLID_EXTRUDE_ITEM_WORK * pts.size()) ||
        meter.StepInBatches((SOLID_EXTRUDE_ITEM_WORK + SOLID_FACE_PASS_WORK) * faces))
        return nullptr;
    MeshBuilder mesh(SOLID_SHAPE_LOFT);
    mesh.Reserve(pts.size());
    for (const Vec4& p : pts) mesh.Point(p);
    for (uint32_t j = 0; j + 1 < contours.size(); j++) {
        uint32_t L = j * c, U = (j + 1) * c;
        for (std::size_t i = 0; i < k; i++) {
            uint32_t a = order[i], b = order[(i + 1) % k];
            mesh.Face(L + a, U + b, U + a);
            mesh.Face(L + a, L + b, U + b);
        }
    }
    for (const SlabTriangle& t : bottom) mesh.Face(t.c, t.b, t.a);
    for (const SlabTriangle& t : top) mesh.Face(t.a, t.b, t.c);
    if (meter.Flush()) return nullptr;
    SolidRecord* solid = mesh.Finish();
    // A stack that runs downwards has its first contour on top.
    if (solid && SolidVolume(solid) < 0)
        for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) FaceFlip(f);
    return solid;
}
