#include "geometry/solid_boolean.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/boolean_tolerance.h"
#include "geometry/face_triangulation.h"
#include "geometry/prism_union.h"
#include "geometry/solid_boolean_parts.h"

using namespace solid_boolean;

namespace {

// The tolerance of a dense mesh, as a fraction of its coordinates per face of both operands.
constexpr double DENSE_MESH_TOLERANCE = 0.01;

// An operand as triangles over the context's shared point pool.
struct Mesh {
    std::vector<int32_t> tri;  // three pool ids per face
    std::vector<P3> normal;    // unit, per face
    std::vector<double> offset;  // normal . first corner
};

// Bounding-volume tree over the faces of a mesh: every face-pair test and every ray
// goes through it, so that the cost follows the size of the intersection, not the
// product of the face counts.
struct Bvh {
    struct Node {
        double lo[3], hi[3];
        int32_t first;  // first item of a leaf, or the left child
        int32_t count;  // items of a leaf; 0 for an inner node
        int32_t right;  // the right child
    };
    std::vector<Node> nodes;
    int32_t root = -1;
    std::vector<int32_t> items;
};

struct Box3 {
    double lo[3], hi[3];
};

inline bool BoxesOverlap(const double* alo, const double* ahi, const double* blo, const double* bhi, double tol)
{
    for (int k = 0; k < 3; k++)
        if (alo[k] > bhi[k] + tol || blo[k] > ahi[k] + tol) return false;
    return true;
}

uint64_t MortonSpread(uint64_t v)
{
    v &= 0x1fffff;
    v = (v | v << 32) & 0x1f00000000ffffull;
    v = (v | v << 16) & 0x1f0000ff0000ffull;
    v = (v | v << 8) & 0x100f00f00f00f00full;
    v = (v | v << 4) & 0x10c30c30c30c30c3ull;
    v = (v | v << 2) & 0x1249249249249249ull;
    return v;
}

// The boxes of the nodes are gathered after the tree is laid out, children before
// parents, so that each face box is read once.
void BvhBuild(Bvh* bvh, const Box3* boxes, int32_t n)
{
    bvh->nodes.clear();
    bvh->items.resize(n);
    bvh->root = -1;
    if (n == 0) return;
    // Faces in the order of a Morton curve through their centres: halving a stretch of
    // that order halves space, so the tree is built without partitioning.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int32_t f = 0; f < n; f++)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], boxes[f].lo[k] + boxes[f].hi[k]);
            hi[k] = std::max(hi[k], boxes[f].lo[k] + boxes[f].hi[k]);
        }
    std::vector<std::pair<uint64_t, int32_t>> keyed(n);
    for (int32_t f = 0; f < n; f++) {
        uint64_t code = 0;
        for (int k = 0; k < 3; k++) {
            double span = hi[k] - lo[k];
            double u = span > 0 ? (boxes[f].lo[k] + boxes[f].hi[k] - lo[k]) / span : 0.0;
            code |= MortonSpread(static_cast<uint64_t>(u * 2097151.0)) << k;
        }
        keyed[f] = {code, f};
    }
    std::sort(keyed.begin(), keyed.end());
    for (int32_t i = 0; i < n; i++) bvh->items[i] = keyed[i].second;
    bvh->nodes.reserve(static_cast<size_t>(n) + 1);  // leaves hold two or more faces
    struct Job {
        int32_t node, begin, end;
    };
    std::vector<Job> jobs;
    bvh->nodes.push_back({});
    jobs.push_back({0, 0, n});
    while (!jobs.empty()) {
        Job job = jobs.back();
        jobs.pop_back();
        Bvh::Node& node = bvh->nodes[job.node];
        if (job.end - job.begin <= 4) {
            node.first = job.begin;
            node.count = job.end - job.begin;
            node.right = -1;
            continue;
        }
        int32_t mid = (job.begin + job.end) / 2;
        int32_t left = static_cast<int32_t>(bvh->nodes.size());
        node.first = left;
        node.right = left + 1;
        node.count = 0;
        bvh->nodes.push_back({});
        bvh->nodes.push_back({});
        jobs.push_back({left, job.begin, mid});
        jobs.push_back({left + 1, mid, job.end});
    }
    for (size_t i = bvh->nodes.size(); i-- > 0;) {
        Bvh::Node& node = bvh->nodes[i];
        for (int k = 0; k < 3; k++) {
            node.lo[k] = 1e300;
            node.hi[k] = -1e300;
        }
        if (node.count > 0) {
            for (int32_t j = node.first; j < node.first + node.count; j++)
                for (int k = 0; k < 3; k++) {
                    node.lo[k] = std::min(node.lo[k], boxes[bvh->items[j]].lo[k]);
                    node.hi[k] = std::max(node.hi[k], boxes[bvh->items[j]].hi[k]);
                }
        } else {
            const Bvh::Node& l = bvh->nodes[node.first];
            const Bvh::Node& r = bvh->nodes[node.right];
            for (int k = 0; k < 3; k++) {
                node.lo[k] = std::min(l.lo[k], r.lo[k]);
                node.hi[k] = std::max(l.hi[k], r.hi[k]);
            }
        }
    }
    bvh->root = 0;
}

// Calls visit(face) for every face whose box overlaps the query box.
template <typename Visit>
void BvhQuery(const Bvh& bvh, const double* lo, const double* hi, double tol, Visit visit)
{
    if (bvh.nodes.empty()) return;
    int32_t stack[128];
    int top = 0;
    stack[top++] = bvh.root;
    while (top > 0) {
        const Bvh::Node& node = bvh.nodes[stack[--top]];
        if (!BoxesOverlap(node.lo, node.hi, lo, hi, tol)) continue;
        if (node.count > 0) {
            for (int32_t i = node.first; i < node.first + node.count; i++) visit(bvh.items[i]);
        } else {
            stack[top++] = node.first;
            stack[top++] = node.right;
        }
    }
}

// The shared point pool: every vertex of both operands and every point made by the
// intersection. Points of the intersection are welded by position, so that pieces made
// from different face pairs meet at the very same vertex; a union-find keeps the merges.
struct Pool {
    std::vector<P3> points;
    std::vector<int32_t> parent;
    std::vector<char> welded;  // registered in the grid
    double weld = 0.0;         // weld radius
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<Cell, std::vector<int32_t>, CellHash> grid;
    // The operation's meter, when it has one: each look-up in the grid is charged to it.
    WorkMeter* meter = nullptr;

    int32_t Find(int32_t i)
    {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    void Unite(int32_t a, int32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b) return;
        // The lower id stays: operand vertices come before the points of the intersection.
        if (a < b) parent[b] = a;
        else parent[a] = b;
    }
    Cell CellOf(P3 p) const
    {
        double s = 1.0 / (2.0 * weld);
        return {static_cast<int64_t>(std::floor(p.x * s)), static_cast<int64_t>(std::floor(p.y * s)),
                static_cast<int64_t>(std::floor(p.z * s))};
    }
    int32_t Nearby(P3 p)
    {
        if (meter) BooleanCharge(meter, BOOLEAN_NEARBY_WORK);
        Cell c = CellOf(p);
        for (int64_t dx = -1; dx <= 1; dx++)
            for (int64_t dy = -1; dy <= 1; dy++)
                for (int64_t dz = -1; dz <= 1; dz++) {
                    auto it = grid.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                    if (it == grid.end()) continue;
                    for (int32_t id : it->second) {
                        P3 d = points[id] - p;
                        if (Dot(d, d) <= weld * weld) return Find(id);
                    }
                }
        return -1;
    }
    int32_t Append(P3 p)
    {
        points.push_back(p);
        parent.push_back(static_cast<int32_t>(parent.size()));
        welded.push_back(0);
        return static_cast<int32_t>(points.size() - 1);
    }
    void Register(int32_t id)
    {
        if (meter) BooleanCharge(meter, BOOLEAN_REGISTER_WORK);
        welded[id] = 1;
        grid[CellOf(points[id])].push_back(id);
    }
    // A point of the intersection: an existing point within the weld radius, or a new one.
    int32_t AddPoint(P3 p)
    {
        int32_t near = Nearby(p);
        if (near >= 0) return near;
        int32_t id = Append(p);
        Register(id);
        return id;
    }
    // An operand vertex met by the intersection joins the points welded by position.
    int32_t AddVertex(int32_t id)
    {
        if (!welded[id]) {
            int32_t near = Nearby(points[id]);
            Register(id);
            if (near >= 0) Unite(near, id);
        }
        return Find(id);
    }
};

struct Segment {
    int32_t face;
    int32_t p, q;
};

}  // namespace

// The two operands over one point pool, and what the splitting found.
struct BooleanContext {
    Pool pool;
    Mesh mesh[2];
    Bvh bvh[2];
    std::vector<Segment> segments[2];                            // cuts of each operand's faces
    std::unordered_map<uint64_t, std::vector<int32_t>> edgePoints[2];  // points on each operand's edges
    std::vector<int32_t> pieces[2];                              // split triangles, three pool ids each
    std::vector<int32_t> status[2];                              // FaceStatus of every piece
    // The pool's points are in a frame centred on the operands' box: where they lie in the
    // world, their rounding and the tolerance are those of a model at the origin.
    P3 centre = {0, 0, 0};
    double tol = EPSILON;
    WorkMeter meter;  // about one unit per face, pair of faces or triangle looked at
};

namespace {

// Pool ids of an operand's vertices, by node address: an open-addressing table, since a
// node-based map would allocate once per vertex. It grows when half full, so that faces
// whose corners are not in the vertex list still find room.
class VertexIds {
public:
    explicit VertexIds(size_t count) { Reset(count); }
    // The id stored for the node, or -1 after storing fresh for it.
    int32_t FindOrAdd(const PointNode* node, int32_t fresh)
    {
        if (2 * (used_ + 1) > keys_.size()) Grow();
        for (size_t i = Slot(node);; i = (i + 1) & mask_) {
            if (keys_[i] == node) return ids_[i];
            if (!keys_[i]) {
                keys_[i] = node;
                ids_[i] = fresh;
                used_++;
                return -1;
            }
        }
    }

private:
    void Reset(size_t count)
    {
        size_t capacity = 16;
        while (capacity < 2 * count) capacity *= 2;
        keys_.assign(capacity, nullptr);
        ids_.assign(capacity, -1);
        mask_ = capacity - 1;
        used_ = 0;
    }
    size_t Slot(const PointNode* node) const
    {
        return static_cast<size_t>(((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }
    void Grow()
    {
        std::vector<const PointNode*> keys;
        std::vector<int32_t> ids;
        keys.swap(keys_);
        ids.swap(ids_);
        Reset(keys.size());
        for (size_t i = 0; i < keys.size(); i++)
            if (keys[i]) FindOrAdd(keys[i], ids[i]);
    }

    std::vector<const PointNode*> keys_;
    std::vector<int32_t> ids_;
    size_t mask_ = 0, used_ = 0;
};

// Reads an operand's faces into the pool, one pool id per distinct corner.
void MeshLoad(BooleanContext* ctx, int side, const SolidRecord* solid)
{
    Mesh& m = ctx->mesh[side];
    Pool& pool = ctx->pool;
    size_t faces = solid->faces ? solid->faces->count : 0;
    size_t vertices = solid->vertices ? solid->vertices->count : 0;
    VertexIds ids(std::max(vertices, faces / 2 + 3));
    m.tri.reserve(3 * faces);
    pool.points.reserve(pool.points.size() + vertices);
    pool.parent.reserve(pool.parent.size() + vertices);
    pool.welded.reserve(pool.welded.size() + vertices);
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        BooleanCharge(&ctx->meter, 1);
        for (const PointNode* c : {f->a, f->b, f->c}) {
            int32_t fresh = static_cast<int32_t>(pool.points.size());
            int32_t id = ids.FindOrAdd(c, fresh);
            if (id < 0) {
                id = pool.Append({c->position.x, c->position.y, c->position.z});
            }
            m.tri.push_back(id);
        }
    }
}

void MeshPrepare(BooleanContext* ctx, int side)
{
    Mesh& m = ctx->mesh[side];
    size_t n = m.tri.size() / 3;
    m.normal.resize(n);
    m.offset.resize(n);
    std::unique_ptr<Box3[]> boxes(new Box3[n]);
    for (size_t f = 0; f < n; f++) {
        BooleanCharge(&ctx->meter, 1);
        P3 a = ctx->pool.points[m.tri[3 * f]], b = ctx->pool.points[m.tri[3 * f + 1]],
           c = ctx->pool.points[m.tri[3 * f + 2]];
        m.normal[f] = Unit(Cross(b - a, c - a));
        m.offset[f] = Dot(m.normal[f], a);
        for (int k = 0; k < 3; k++) {
            boxes[f].lo[k] = std::min({Coord(a, k), Coord(b, k), Coord(c, k)});
            boxes[f].hi[k] = std::max({Coord(a, k), Coord(b, k), Coord(c, k)});
        }
    }
    BvhBuild(&ctx->bvh[side], boxes.get(), static_cast<int32_t>(n));
}

inline int Sign(double d, double tol) { return d > tol ? 1 : d < -tol ? -1 : 0; }

// A point where a triangle's boundary meets the other triangle's plane.
struct Crossing {
    double t;        // position along the planes' common line
    int32_t vertex;  // pool id of a corner on the plane, or -1
    int32_t u, v;    // the edge crossed, when vertex is -1
    P3 p;
};

// The one or two points where triangle (ids, d = signed distances to the plane) meets
// the plane; edges are interpolated from their lower id so that both faces along an edge
// compute the same point.
int PlaneCrossings(const Pool& pool, const int32_t* ids, const double* d, const int* s, P3 dir, Crossing* out)
{
    int n = 0;
    for (int i = 0; i < 3 && n < 2; i++)
        if (s[i] == 0) out[n++] = {Dot(pool.points[ids[i]], dir), ids[i], -1, -1, pool.points[ids[i]]};
    for (int i = 0; i < 3 && n < 2; i++) {
        int j = (i + 1) % 3;
        if (s[i] * s[j] != -1) continue;
        int lo = ids[i] < ids[j] ? i : j, hi = lo == i ? j : i;
        double t = d[lo] / (d[lo] - d[hi]);
        P3 a = pool.points[ids[lo]], b = pool.points[ids[hi]];
        P3 p = a + (b - a) * t;
        out[n++] = {Dot(p, dir), -1, ids[lo], ids[hi], p};
    }
    if (n == 2 && out[1].t < out[0].t) std::swap(out[0], out[1]);
    if (n == 1) out[1] = out[0];
    return n;
}

int32_t CrossingId(BooleanContext* ctx, int side, const Crossing& c)
{
    if (c.vertex >= 0) return ctx->pool.AddVertex(c.vertex);
    int32_t id = ctx->pool.AddPoint(c.p);
    ctx->edgePoints[side][BooleanEdgeKey(c.u, c.v)].push_back(id);
    return id;
}

void AddCut(BooleanContext* ctx, int32_t faceA, int32_t faceB, int32_t p, int32_t q)
{
    if (p == q) return;
    BooleanCharge(&ctx->meter, BOOLEAN_CUT_WORK);
    ctx->segments[0].push_back({faceA, p, q});
    ctx->segments[1].push_back({faceB, p, q});
}

// Coplanar faces: each one's edges, clipped to the other, cut both.
void CutCoplanar(BooleanContext* ctx, int32_t fa, int32_t fb)
{
    Pool& pool = ctx->pool;
    const double tol = ctx->tol;
    const Mesh& ma = ctx->mesh[0];
    const Mesh& mb = ctx->mesh[1];
    int ax, ay;
    PlaneAxes(ma.normal[fa], &ax, &ay);
    auto uv = [&](P3 p) { return std::array<double, 2>{Coord(p, ax), Coord(p, ay)}; };
    for (int side = 0; side < 2; side++) {
        const int32_t* edgeTri = side == 0 ? &mb.tri[3 * fb] : &ma.tri[3 * fa];  // edges clipped
        const int32_t* clipTri = side == 0 ? &ma.tri[3 * fa] : &mb.tri[3 * fb];  // against this
        std::array<double, 2> c[3];
        for (int i = 0; i < 3; i++) c[i] = uv(pool.points[clipTri[i]]);
        double area = (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[1][1] - c[0][1]) * (c[2][0] - c[0][0]);
        if (std::fabs(area) <= tol * tol) return;
        double sigma = area > 0 ? 1.0 : -1.0;
        for (int e = 0; e < 3; e++) {
            int32_t u = edgeTri[e], v = edgeTri[(e + 1) % 3];
            if (u > v) std::swap(u, v);
            P3 pu = pool.points[u], pv = pool.points[v];
            std::array<double, 2> P = uv(pu), Q = uv(pv);
            double len = std::hypot(Q[0] - P[0], Q[1] - P[1]);
            if (len <= tol) continue;
            double lo = 0.0, hi = 1.0;
            bool empty = false;
            for (int k = 0; k < 3 && !empty; k++) {
                const auto& a = c[k];
                const auto& b = c[(k + 1) % 3];
                double el = std::hypot(b[0] - a[0], b[1] - a[1]);
                if (el <= 0) continue;
                double f0 = sigma * ((b[0] - a[0]) * (P[1] - a[1]) - (b[1] - a[1]) * (P[0] - a[0])) / el;
                double f1 = sigma * ((b[0] - a[0]) * (Q[1] - a[1]) - (b[1] - a[1]) * (Q[0] - a[0])) / el;
                if (f0 < -tol && f1 < -tol) empty = true;
                else if (f0 < -tol) lo = std::max(lo, f0 / (f0 - f1));
                else if (f1 < -tol) hi = std::min(hi, f0 / (f0 - f1));
            }
            if (empty || (hi - lo) * len <= tol) continue;
            // Ends inside the other face are the edge's own corners; clipped ends lie on the edge.
            int edgeSide = side == 0 ? 1 : 0;
            auto endId = [&](double t, int32_t corner) {
                if (t == 0.0 || t == 1.0) return pool.AddVertex(corner);
                int32_t id = pool.AddPoint(pu + (pv - pu) * t);
                ctx->edgePoints[edgeSide][BooleanEdgeKey(u, v)].push_back(id);
                return id;
            };
            AddCut(ctx, fa, fb, endId(lo, u), endId(hi, v));
        }
    }
}

// Cuts of face fa of the first operand and face fb of the second.
void CutFacePair(BooleanContext* ctx, int32_t fa, int32_t fb)
{
    Pool& pool = ctx->pool;
    const double tol = ctx->tol;
    const Mesh& ma = ctx->mesh[0];
    const Mesh& mb = ctx->mesh[1];
    const int32_t* ta = &ma.tri[3 * fa];
    const int32_t* tb = &mb.tri[3 * fb];
    double da[3], db[3];
    int sa[3], sb[3];
    for (int i = 0; i < 3; i++) {
        da[i] = Dot(mb.normal[fb], pool.points[ta[i]]) - mb.offset[fb];
        sa[i] = Sign(da[i], tol);
        db[i] = Dot(ma.normal[fa], pool.points[tb[i]]) - ma.offset[fa];
        sb[i] = Sign(db[i], tol);
    }
    if (sa[0] == sa[1] && sa[1] == sa[2] && sa[0] != 0) return;
    if (sb[0] == sb[1] && sb[1] == sb[2] && sb[0] != 0) return;
    bool coplanarA = sa[0] == 0 && sa[1] == 0 && sa[2] == 0;
    bool coplanarB = sb[0] == 0 && sb[1] == 0 && sb[2] == 0;
    if (coplanarA || coplanarB) {
        CutCoplanar(ctx, fa, fb);
        return;
    }
    P3 dir = Cross(ma.normal[fa], mb.normal[fb]);
    if (Length(dir) == 0.0) return;  // the signs above rule out parallel planes but for rounding
    dir = Unit(dir);
    Crossing ca[2], cb[2];
    if (PlaneCrossings(pool, ta, da, sa, dir, ca) == 0) return;
    if (PlaneCrossings(pool, tb, db, sb, dir, cb) == 0) return;
    double lo = std::max(ca[0].t, cb[0].t), hi = std::min(ca[1].t, cb[1].t);
    if (hi - lo <= tol) return;
    // Each end of the common stretch is the inner of the two triangles' ends; ends that
    // agree are one point.
    auto endId = [&](const Crossing& x, const Crossing& y) {
        if (std::fabs(x.t - y.t) <= tol) {
            int32_t i = CrossingId(ctx, 0, x), j = CrossingId(ctx, 1, y);
            pool.Unite(i, j);
            return pool.Find(i);
        }
        return x.t == lo || x.t == hi ? CrossingId(ctx, 0, x) : CrossingId(ctx, 1, y);
    };
    int32_t p = endId(ca[0], cb[0]);
    int32_t q = endId(ca[1], cb[1]);
    AddCut(ctx, fa, fb, p, q);
}

// Every face pair whose boxes overlap, found by walking the two trees together.
void SolidSplitFaces(BooleanContext* ctx)
{
    const Bvh& A = ctx->bvh[0];
    const Bvh& B = ctx->bvh[1];
    if (A.nodes.empty() || B.nodes.empty()) return;
    const double tol = ctx->tol;
    // Face boxes come from the leaves' items; recompute them on the fly from the pool.
    auto faceBox = [&](int side, int32_t f, double* lo, double* hi) {
        const int32_t* t = &ctx->mesh[side].tri[3 * f];
        for (int k = 0; k < 3; k++) {
            double a = Coord(ctx->pool.points[t[0]], k), b = Coord(ctx->pool.points[t[1]], k),
                   c = Coord(ctx->pool.points[t[2]], k);
            lo[k] = std::min({a, b, c});
            hi[k] = std::max({a, b, c});
        }
    };
    std::vector<std::pair<int32_t, int32_t>> stack;
    stack.push_back({A.root, B.root});
    while (!stack.empty()) {
        auto [ia, ib] = stack.back();
        stack.pop_back();
        BooleanCharge(&ctx->meter, 1);
        const Bvh::Node& na = A.nodes[ia];
        const Bvh::Node& nb = B.nodes[ib];
        if (!BoxesOverlap(na.lo, na.hi, nb.lo, nb.hi, tol)) continue;
        if (na.count > 0 && nb.count > 0) {
            for (int32_t i = na.first; i < na.first + na.count; i++) {
                int32_t fa = A.items[i];
                double alo[3], ahi[3];
                faceBox(0, fa, alo, ahi);
                BooleanCharge(&ctx->meter, nb.count);
                for (int32_t j = nb.first; j < nb.first + nb.count; j++) {
                    int32_t fb = B.items[j];
                    double blo[3], bhi[3];
                    faceBox(1, fb, blo, bhi);
                    if (BoxesOverlap(alo, ahi, blo, bhi, tol)) CutFacePair(ctx, fa, fb);
                }
            }
            continue;
        }
        bool splitA = nb.count > 0 ||
                      (na.count == 0 && (na.hi[0] - na.lo[0]) + (na.hi[1] - na.lo[1]) + (na.hi[2] - na.lo[2]) >=
                                            (nb.hi[0] - nb.lo[0]) + (nb.hi[1] - nb.lo[1]) + (nb.hi[2] - nb.lo[2]));
        if (splitA) {
            stack.push_back({na.first, ib});
            stack.push_back({na.right, ib});
        } else {
            stack.push_back({ia, nb.first});
            stack.push_back({ia, nb.right});
        }
    }
}

// Vertex-to-face incidence of a triangle list, as offsets into one array.
struct Incidence {
    std::vector<int32_t> start, faces;
    void Build(const std::vector<int32_t>& tri, int32_t vertexCount)
    {
        start.assign(static_cast<size_t>(vertexCount) + 1, 0);
        for (int32_t v : tri) start[v + 1]++;
        for (int32_t i = 0; i < vertexCount; i++) start[i + 1] += start[i];
        faces.resize(tri.size());
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < tri.size(); i++) faces[fill[tri[i]]++] = static_cast<int32_t>(i / 3);
    }
};

// The index of cell (x, y) along a Hilbert curve through a grid of 2^16 by 2^16 cells.
uint64_t HilbertIndex(uint32_t x, uint32_t y)
{
    uint64_t d = 0;
    for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += static_cast<uint64_t>(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - (x & (s - 1)) + (x & ~(s - 1));
                y = s - 1 - (y & (s - 1)) + (y & ~(s - 1));
            }
            std::swap(x, y);
        }
    }
    return d;
}

// A face's points (an edge's index with each point of that edge, or -1 with the ends of its
// cuts), in the order they are best inserted in: rounds of doubling size, each drawn at
// random (with a fixed seed) and put in order along a Hilbert curve through the face's
// plane. A point is then found by a walk of a few triangles from the one before, and
// makes a few flips on average. In the order the points were found in (the edges' points
// first, then the cuts by pairs of faces), or in one pass along a curve, the section of a
// crowded slab leaves a face fans of thousands of slivers about single points: each walk
// near them crosses the slivers one by one, and each point in a row of them flips them.
void OrderForInsertion(const Pool& pool, P3 normal, std::vector<std::pair<int32_t, int>>* points)
{
    const size_t n = points->size();
    if (n < 3) return;
    int axes[2];
    PlaneAxes(normal, &axes[0], &axes[1]);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& [id, edge] : *points)
        for (int i = 0; i < 2; i++) {
            lo[i] = std::min(lo[i], Coord(pool.points[id], axes[i]));
            hi[i] = std::max(hi[i], Coord(pool.points[id], axes[i]));
        }
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-300});
    auto cell = [&](int32_t id, int i) {
        const double c = (Coord(pool.points[id], axes[i]) - lo[i]) / span * 65535.0;
        return static_cast<uint32_t>(std::min(65535.0, std::max(0.0, c)));
    };
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    for (size_t i = n - 1; i > 0; i--) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        std::swap((*points)[i], (*points)[(seed >> 33) % (i + 1)]);
    }
    std::vector<std::pair<uint64_t, std::pair<int32_t, int>>> keyed(n);
    for (size_t i = 0; i < n; i++) keyed[i] = {HilbertIndex(cell((*points)[i].first, 0), cell((*points)[i].first, 1)), (*points)[i]};
    for (size_t end = n; end > 0;) {
        const size_t begin = end > 64 ? end / 2 : 0;
        std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin), keyed.begin() + static_cast<std::ptrdiff_t>(end));
        end = begin;
    }
    for (size_t i = 0; i < n; i++) (*points)[i] = keyed[i].second;
}

// Splits the faces of one operand along its cuts and the points on its edges.
void SplitOperand(BooleanContext* ctx, int side)
{
    Pool& pool = ctx->pool;
    Mesh& m = ctx->mesh[side];
    const int32_t nf = static_cast<int32_t>(m.tri.size() / 3);
    const int32_t nv = static_cast<int32_t>(pool.points.size());
    for (int32_t& v : m.tri) v = pool.Find(v);
    std::vector<Segment>& segs = ctx->segments[side];
    for (Segment& s : segs) {
        s.p = pool.Find(s.p);
        s.q = pool.Find(s.q);
    }
    std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) { return a.face < b.face; });
    // Welding may have merged corners: key the edges by the surviving ids.
    std::unordered_map<uint64_t, std::vector<int32_t>> rekeyed;
    for (auto& [key, list] : ctx->edgePoints[side]) {
        int32_t u = pool.Find(static_cast<int32_t>(key >> 32)), v = pool.Find(static_cast<int32_t>(key & 0xffffffffu));
        if (u == v) continue;
        std::vector<int32_t>& to = rekeyed[BooleanEdgeKey(u, v)];
        to.insert(to.end(), list.begin(), list.end());
    }
    ctx->edgePoints[side].swap(rekeyed);
    // Ends of cuts that lie on an edge of their face split that edge for both faces along it:
    // the nearest edge only. In a sharp corner a point on one edge may lie within the
    // tolerance of the other too; split there as well, the other face along it would
    // have a point that this face's triangulation cannot take (it is a corner of its
    // pieces already), and the solid would open along that edge.
    for (const Segment& s : segs) {
        const int32_t* t = &m.tri[3 * s.face];
        for (int32_t id : {s.p, s.q}) {
            if (id == t[0] || id == t[1] || id == t[2]) continue;
            P3 p = pool.points[id];
            int nearest = -1;
            double least = ctx->tol * ctx->tol;
            for (int e = 0; e < 3; e++) {
                P3 a = pool.points[t[e]], b = pool.points[t[(e + 1) % 3]];
                P3 ab = b - a;
                double l2 = Dot(ab, ab);
                if (l2 <= 0) continue;
                double u = Dot(p - a, ab) / l2;
                if (u <= 0 || u >= 1) continue;
                P3 off = p - (a + ab * u);
                if (Dot(off, off) <= least) {
                    least = Dot(off, off);
                    nearest = e;
                }
            }
            if (nearest >= 0) ctx->edgePoints[side][BooleanEdgeKey(t[nearest], t[(nearest + 1) % 3])].push_back(id);
        }
    }
    std::vector<char> touched(nf, 0);
    for (const Segment& s : segs) touched[s.face] = 1;
    // Faces along an edge with points: only faces with a corner at the end of such an edge
    // are looked up, so one pass over the faces in order does.
    std::vector<char> edgeEnd(nv, 0);
    for (auto& [key, list] : ctx->edgePoints[side]) {
        for (int32_t& id : list) id = pool.Find(id);
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        edgeEnd[key >> 32] = 1;
    }
    if (!ctx->edgePoints[side].empty())
        for (int32_t f = 0; f < nf; f++) {
            const int32_t* t = &m.tri[3 * f];
            for (int e = 0; e < 3 && !touched[f]; e++) {
                int32_t u = t[e], v = t[(e + 1) % 3];
                if ((edgeEnd[u] || edgeEnd[v]) && ctx->edgePoints[side].count(BooleanEdgeKey(u, v))) touched[f] = 1;
            }
        }
    std::vector<int32_t>& out = ctx->pieces[side];
    out.clear();
    out.reserve(m.tri.size() + 6 * segs.size());
    FaceTriangulation tri(ctx->tol, &ctx->meter);
    std::vector<std::pair<int32_t, int>> points, inner;
    std::vector<char> onEdge(nv, 0);
    size_t si = 0;
    for (int32_t f = 0; f < nf; f++) {
        BooleanCharge(&ctx->meter, 1);
        const int32_t* t = &m.tri[3 * f];
        size_t sEnd = si;
        while (sEnd < segs.size() && segs[sEnd].face == f) sEnd++;
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            si = sEnd;
            continue;  // collapsed by welding
        }
        if (!touched[f]) {
            out.insert(out.end(), t, t + 3);
            si = sEnd;
            continue;
        }
        // A face that is split: its triangulation started and emitted, its points gathered,
        // ordered and put in one by one, its cuts enforced (what the walks in it find is
        // charged by the triangulation).
        BooleanCharge(&ctx->meter, BOOLEAN_SPLIT_FACE_WORK + BOOLEAN_SPLIT_POINT_WORK * (sEnd - si));
        P3 corners[3] = {pool.points[t[0]], pool.points[t[1]], pool.points[t[2]]};
        tri.Start(corners, t, m.normal[f]);
        // A point of an edge goes onto that edge, even as the end of a cut.
        points.clear();
        for (int e = 0; e < 3; e++) {
            auto it = ctx->edgePoints[side].find(BooleanEdgeKey(t[e], t[(e + 1) % 3]));
            if (it == ctx->edgePoints[side].end()) continue;
            for (int32_t id : it->second) {
                if (onEdge[id]) continue;
                onEdge[id] = 1;
                points.push_back({id, e});
            }
        }
        // The edges' points go in before the others: one inside within the tolerance of one of
        // them would take it in, and the edge would not be split where its neighbour is.
        inner.clear();
        for (size_t k = si; k < sEnd; k++)
            for (int32_t id : {segs[k].p, segs[k].q})
                if (!onEdge[id]) inner.push_back({id, -1});
        for (const auto& [id, e] : points) onEdge[id] = 0;
        BooleanCharge(&ctx->meter, BOOLEAN_SPLIT_POINT_WORK * points.size());
        for (auto* group : {&points, &inner}) {
            OrderForInsertion(pool, m.normal[f], group);
            for (const auto& [id, e] : *group) tri.Insert(pool.points[id], id, e);
        }
        for (size_t k = si; k < sEnd; k++)
            tri.Enforce(tri.Insert(pool.points[segs[k].p], segs[k].p, -1), tri.Insert(pool.points[segs[k].q], segs[k].q, -1));
        tri.Emit([&](int32_t a, int32_t b, int32_t c) {
            if (a != b && b != c && a != c) {
                out.push_back(a);
                out.push_back(b);
                out.push_back(c);
            }
        });
        si = sEnd;
    }
}

// Nearest-hit classification of a point against one operand. Hits that graze a face or
// fall near an edge are ambiguous: the ray is cast again in another direction.
int32_t ClassifyPointWalk(const BooleanContext* ctx, int side, P3 origin, P3 normal, WorkMeter* meter, uint64_t& walked)
{
    // The nodes and faces a ray looks at, charged as it goes: a ray past a corner of thousands
    // of long thin faces (the middle of a star of holes) meets the boxes of all of them.
    const auto walk = [&] {
        if (meter && ++walked % BOOLEAN_RAY_WALK_BATCH == 0) BooleanCharge(meter, BOOLEAN_RAY_WALK_BATCH);
    };
    const Mesh& m = ctx->mesh[side];
    const Bvh& bvh = ctx->bvh[side];
    const Pool& pool = ctx->pool;
    const double tol = ctx->tol;
    // On a face of the other operand: same or opposite.
    double lo[3] = {origin.x, origin.y, origin.z}, hi[3] = {origin.x, origin.y, origin.z};
    int32_t onSurface = 0;
    BvhQuery(bvh, lo, hi, tol, [&](int32_t f) {
        walk();
        if (onSurface) return;
        if (std::fabs(Dot(m.normal[f], origin) - m.offset[f]) > tol) return;
        double cosine = Dot(m.normal[f], normal);
        if (std::fabs(cosine) < 0.999) return;
        P3 a = pool.points[m.tri[3 * f]], b = pool.points[m.tri[3 * f + 1]], c = pool.points[m.tri[3 * f + 2]];
        P3 n = m.normal[f];
        if (Dot(Cross(b - a, origin - a), n) < -tol * Length(b - a)) return;
        if (Dot(Cross(c - b, origin - b), n) < -tol * Length(c - b)) return;
        if (Dot(Cross(a - c, origin - c), n) < -tol * Length(a - c)) return;
        onSurface = cosine > 0 ? FACE_SAME : FACE_OPPOSITE;
    });
    if (onSurface) return onSurface;
    uint32_t seed = 12345u;
    P3 dir = Unit(normal);
    for (int attempt = 0; attempt < 64; attempt++) {
        if (attempt > 0 || Length(dir) == 0.0) {
            // A spread of fixed directions, the same on every run.
            do {
                P3 r;
                double* c[3] = {&r.x, &r.y, &r.z};
                for (double* v : c) {
                    seed = seed * 1103515245u + 12345u;
                    *v = static_cast<double>((seed >> 8) & 0xffff) / 32767.5 - 1.0;
                }
                dir = r;
            } while (Length(dir) < 0.1 || Length(dir) > 1.0);
            dir = Unit(dir);
        }
        double best = 1e300;
        double bestDot = 0.0;
        bool ambiguous = false;
        // Slab walk of the tree, nearest hit kept.
        if (!bvh.nodes.empty()) {
            P3 inv = {1.0 / dir.x, 1.0 / dir.y, 1.0 / dir.z};
            int32_t stack[128];
            int top = 0;
            stack[top++] = bvh.root;
            while (top > 0) {
                const Bvh::Node& node = bvh.nodes[stack[--top]];
                walk();
                double t0 = 0.0, t1 = best;
                bool miss = false;
                for (int k = 0; k < 3 && !miss; k++) {
                    double o = Coord(origin, k), iv = Coord(inv, k);
                    double ta = (node.lo[k] - tol - o) * iv, tb = (node.hi[k] + tol - o) * iv;
                    if (std::isnan(ta) || std::isnan(tb)) continue;
                    if (ta > tb) std::swap(ta, tb);
                    t0 = std::max(t0, ta);
                    t1 = std::min(t1, tb);
                    if (t0 > t1) miss = true;
                }
                if (miss) continue;
                if (node.count == 0) {
                    stack[top++] = node.first;
                    stack[top++] = node.right;
                    continue;
                }
                for (int32_t i = node.first; i < node.first + node.count; i++) {
                    walk();
                    int32_t f = bvh.items[i];
                    P3 a = pool.points[m.tri[3 * f]], b = pool.points[m.tri[3 * f + 1]],
                       c = pool.points[m.tri[3 * f + 2]];
                    P3 e1 = b - a, e2 = c - a;
                    P3 pv = Cross(dir, e2);
                    double det = Dot(e1, pv);
                    double scale = Length(e1) * Length(e2);
                    if (std::fabs(det) <= 1e-12 * scale) continue;  // parallel to the face
                    double invDet = 1.0 / det;
                    P3 tv = origin - a;
                    double u = Dot(tv, pv) * invDet;
                    P3 qv = Cross(tv, e1);
                    double v = Dot(dir, qv) * invDet;
                    double t = Dot(e2, qv) * invDet;
                    const double margin = 1e-9;
                    if (u < -margin || v < -margin || u + v > 1 + margin) continue;
                    if (t <= tol || t > best + tol) continue;
                    double cosine = Dot(m.normal[f], dir);
                    bool edgeHit = u < margin || v < margin || u + v > 1 - margin;
                    bool grazing = std::fabs(cosine) < 1e-6;
                    if (t < best - tol) {
                        best = t;
                        bestDot = cosine;
                        ambiguous = edgeHit || grazing;
                    } else {
                        ambiguous = true;  // two faces at the same distance
                    }
                }
            }
        }
        if (ambiguous) continue;
        if (best == 1e300) return FACE_OUTSIDE;
        return bestDot > 0 ? FACE_INSIDE : FACE_OUTSIDE;
    }
    return FACE_OUTSIDE;
}

int32_t ClassifyPoint(const BooleanContext* ctx, int side, P3 origin, P3 normal, WorkMeter* meter = nullptr)
{
    uint64_t walked = 0;
    const int32_t status = ClassifyPointWalk(ctx, side, origin, normal, meter, walked);
    // What is left of the walk below a whole 64 is charged too, with the rays' own set-up: a
    // small operand's rays never reach 64, and are cast again at every graze.
    if (meter) BooleanCharge(meter, walked % BOOLEAN_RAY_WALK_BATCH + BOOLEAN_RAY_WORK);
    return status;
}

// Classifies the pieces of one operand against the other: regions bounded by the
// intersection take the status of one piece each.
void SolidClassifyFaces(BooleanContext* ctx, int side)
{
    const std::vector<int32_t>& tri = ctx->pieces[side];
    const std::vector<int32_t>& other = ctx->pieces[1 - side];
    const Pool& pool = ctx->pool;
    const int32_t nv = static_cast<int32_t>(pool.points.size());
    // An edge of the intersection is an edge of both operands' pieces between points of it.
    std::vector<char> onCut(nv, 0);
    for (int s = 0; s < 2; s++) {
        for (const Segment& g : ctx->segments[s]) onCut[g.p] = onCut[g.q] = 1;
        for (const auto& [key, list] : ctx->edgePoints[s])
            for (int32_t id : list) onCut[id] = 1;
    }
    std::unordered_set<uint64_t> otherEdges, cut;
    // Each piece's edges are hashed, those along the cut kept in a set of their own.
    for (size_t i = 0; i < other.size(); i += 3) {
        BooleanCharge(&ctx->meter, BOOLEAN_PIECE_EDGES_WORK);
        for (int e = 0; e < 3; e++) {
            int32_t u = other[i + e], v = other[i + (e + 1) % 3];
            if (onCut[u] && onCut[v]) otherEdges.insert(BooleanEdgeKey(u, v));
        }
    }
    for (size_t i = 0; i < tri.size(); i += 3) {
        BooleanCharge(&ctx->meter, BOOLEAN_PIECE_EDGES_WORK);
        for (int e = 0; e < 3; e++) {
            uint64_t key = BooleanEdgeKey(tri[i + e], tri[i + (e + 1) % 3]);
            if (onCut[tri[i + e]] && onCut[tri[i + (e + 1) % 3]] && otherEdges.count(key)) cut.insert(key);
        }
    }
    std::vector<int32_t> region;
    uint32_t regions = BooleanFloodRegions(tri, nv, &cut, &region, &ctx->meter);
    if (regions == 0 && !tri.empty()) {
        if (ctx->meter.stopped) throw BooleanStopped();
        throw std::bad_alloc();  // the flood ran out of memory
    }
    // The largest of the first pieces met in each region speaks for it: tiny slivers
    // along the cut give poor normals.
    std::vector<int32_t> speaker(regions, -1), seen(regions, 0);
    std::vector<double> area(regions, -1.0);
    for (size_t f = 0; f < region.size(); f++) {
        int32_t r = region[f];
        if (seen[r] >= 256) continue;
        seen[r]++;
        P3 a = pool.points[tri[3 * f]], b = pool.points[tri[3 * f + 1]], c = pool.points[tri[3 * f + 2]];
        double ar = Length(Cross(b - a, c - a));
        if (ar > area[r]) {
            area[r] = ar;
            speaker[r] = static_cast<int32_t>(f);
        }
    }
    std::vector<int32_t> regionStatus(regions, FACE_OUTSIDE);
    for (uint32_t r = 0; r < regions; r++) {
        BooleanCharge(&ctx->meter, 1);
        int32_t f = speaker[r];
        P3 a = pool.points[tri[3 * f]], b = pool.points[tri[3 * f + 1]], c = pool.points[tri[3 * f + 2]];
        P3 centroid = (a + b + c) * (1.0 / 3.0);
        regionStatus[r] = ClassifyPoint(ctx, 1 - side, centroid, Unit(Cross(b - a, c - a)), &ctx->meter);
    }
    ctx->status[side].resize(region.size());
    for (size_t f = 0; f < region.size(); f++) ctx->status[side][f] = regionStatus[region[f]];
}

// Moves the points loaded into a frame centred on their box (with extent, the other points
// the operation looks at; they come back unchanged), and sets the one tolerance for every
// step from the box's size (boolean_tolerance.h). Dense meshes get a finer one: the more
// vertices, the likelier some lie within the tolerance of the other surface without lying
// on it, where the splitting settles the contact face pair by face pair; such meshes are
// tessellated curved solids, which have no coplanar faces for a coarse tolerance to merge.
// Neither goes below the rounding of where the operands were placed.
void ContextEnterFrame(BooleanContext* ctx, BooleanExtent extent)
{
    for (const P3& p : ctx->pool.points) extent.Add(p.x, p.y, p.z);
    ctx->centre = {extent.Centre(0), extent.Centre(1), extent.Centre(2)};
    for (P3& p : ctx->pool.points) p = p - ctx->centre;
    const double size = extent.Size();
    const size_t faces = (ctx->mesh[0].tri.size() + ctx->mesh[1].tri.size()) / 3;
    ctx->tol = std::max(EPSILON, BOOLEAN_SIZE_TOLERANCE * size);
    if (faces > 0) ctx->tol = std::min(ctx->tol, std::max(EPSILON, DENSE_MESH_TOLERANCE * size / static_cast<double>(faces)));
    ctx->tol = std::max(ctx->tol, BOOLEAN_PLACEMENT_TOLERANCE * extent.Distance());
    ctx->pool.weld = ctx->tol;
}

// The second operand is the solids bs together: they must not overlap one another.
BooleanContext* BooleanContextCreate(const SolidRecord* a, const SolidRecord* const* bs, size_t count)
{
    std::unique_ptr<BooleanContext> ctx(new BooleanContext());
    ctx->pool.meter = &ctx->meter;
    // The context's tables made and freed, the trees built, however small the operands.
    BooleanCharge(&ctx->meter, BOOLEAN_CONTEXT_WORK);
    MeshLoad(ctx.get(), 0, a);
    for (size_t i = 0; i < count; i++) MeshLoad(ctx.get(), 1, bs[i]);
    ContextEnterFrame(ctx.get(), BooleanExtent());
    MeshPrepare(ctx.get(), 0);
    MeshPrepare(ctx.get(), 1);
    SolidSplitFaces(ctx.get());
    SplitOperand(ctx.get(), 0);
    SplitOperand(ctx.get(), 1);
    SolidClassifyFaces(ctx.get(), 0);
    SolidClassifyFaces(ctx.get(), 1);
    return ctx.release();
}

void BooleanContextDestroy(BooleanContext** ctx)
{
    delete *ctx;
    *ctx = nullptr;
}

// Assembles the pieces whose status the operation keeps into a new solid; the pieces of
// b are turned over when flip is set.
SolidRecord* BooleanCompose(BooleanContext* ctx, int32_t keepA1, int32_t keepA2, int32_t keepB, bool flip)
{
    SolidRecord* result = SolidCreate();
    if (!result) return nullptr;
    try {
        std::vector<int32_t> local(ctx->pool.points.size(), -1);
        std::vector<PointNode*> nodes;
        auto vertex = [&](int32_t id) {
            if (local[id] < 0) {
                PointNode* node = PointNodeCreate();
                if (!node) return static_cast<PointNode*>(nullptr);
                P3 p = ctx->pool.points[id] + ctx->centre;
                node->position = Vec4Make(p.x, p.y, p.z);
                if (!ListAppend(result->vertices, node)) {
                    PointNodeDestroy(&node);
                    return node;
                }
                local[id] = static_cast<int32_t>(nodes.size());
                nodes.push_back(node);
            }
            return nodes[local[id]];
        };
        for (int side = 0; side < 2; side++) {
            const std::vector<int32_t>& tri = ctx->pieces[side];
            for (size_t f = 0; f < ctx->status[side].size(); f++) {
                BooleanCharge(&ctx->meter, 1);
                int32_t s = ctx->status[side][f];
                bool keep = side == 0 ? (s == keepA1 || s == keepA2) : s == keepB;
                if (!keep) continue;
                PointNode* a = vertex(tri[3 * f]);
                PointNode* b = vertex(tri[3 * f + 1]);
                PointNode* c = vertex(tri[3 * f + 2]);
                if (!a || !b || !c) continue;
                if (side == 1 && flip) std::swap(a, b);
                FaceRecord* face = FaceCreate(result, a, b, c);
                if (face && !ListAppend(result->faces, face)) FaceDestroy(&face);
            }
        }
    } catch (const std::bad_alloc&) {
        SolidDestroy(&result);
        return nullptr;
    } catch (const BooleanStopped&) {
        SolidDestroy(&result);
        return nullptr;
    }
    if (result->vertices->count > 0) BoundingBoxFromPoints(&result->box, result->vertices);
    return result;
}

SolidRecord* SolidBoolean(const SolidRecord* a, const SolidRecord* const* bs, size_t count, int32_t keepA1,
                          int32_t keepA2, int32_t keepB, bool flip, int32_t shapeCode)
{
    // Running out of memory, or being told to stop, gives no solid, as the other builders
    // do; nothing is left half made.
    BooleanContext* ctx = nullptr;
    try {
        ctx = BooleanContextCreate(a, bs, count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const BooleanStopped&) {
        return nullptr;
    }
    SolidRecord* result = BooleanCompose(ctx, keepA1, keepA2, keepB, flip);
    // What is charged last is asked about too: many small booleans in a row stop as one
    // large one does.
    if (ctx->meter.Flush()) SolidDestroy(&result);
    BooleanContextDestroy(&ctx);
    if (result) {
        result->shapeCode = shapeCode;
        result->originFlags = a->originFlags;
    }
    return result;
}

}  // namespace

SolidRecord* SolidIntersect(const SolidRecord* a, const SolidRecord* b)
{
    return SolidBoolean(a, &b, 1, FACE_INSIDE, FACE_SAME, FACE_INSIDE, false, SOLID_SHAPE_INTERSECTION);
}

SolidRecord* SolidSubtract(const SolidRecord* a, const SolidRecord* b)
{
    return SolidBoolean(a, &b, 1, FACE_OUTSIDE, FACE_OPPOSITE, FACE_INSIDE, true, SOLID_SHAPE_SUBTRACTION);
}

SolidRecord* SolidUnite(const SolidRecord* a, const SolidRecord* b)
{
    return SolidBoolean(a, &b, 1, FACE_OUTSIDE, FACE_SAME, FACE_OUTSIDE, false, SOLID_SHAPE_UNION);
}

namespace {

// The cuts in groups whose boxes overlap or touch, through the tree over their boxes;
// each group's indexes in order, the groups in the order of their first cut.
std::vector<std::vector<int32_t>> OverlappingGroups(const std::vector<const SolidRecord*>& cuts, WorkMeter* meter,
                                                    double* tolerance)
{
    const int32_t n = static_cast<int32_t>(cuts.size());
    std::vector<Box3> boxes(n);
    double magnitude = 0.0;
    for (int32_t i = 0; i < n; i++) {
        Box3& box = boxes[i];
        std::fill(box.lo, box.lo + 3, 1e300);
        std::fill(box.hi, box.hi + 3, -1e300);
        for (const FaceRecord* f : ListItems<FaceRecord>(cuts[i]->faces)) {
            BooleanCharge(meter, 1);
            for (const PointNode* c : {f->a, f->b, f->c}) {
                const double p[3] = {c->position.x, c->position.y, c->position.z};
                for (int k = 0; k < 3; k++) {
                    box.lo[k] = std::min(box.lo[k], p[k]);
                    box.hi[k] = std::max(box.hi[k], p[k]);
                    magnitude = std::max(magnitude, std::fabs(p[k]));
                }
            }
        }
    }
    Bvh bvh;
    BvhBuild(&bvh, boxes.data(), n);
    std::vector<int32_t> parent(n);
    for (int32_t i = 0; i < n; i++) parent[i] = i;
    auto find = [&](int32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    const double tol = BooleanTolerance(magnitude);
    *tolerance = tol;
    // A cut of a node of the tree all of whose cuts are known to be in one group, or -1: a
    // query passes over such a node once its own cut is in that group, so that K cuts in
    // one place cost about K, not the K times K pairs of them.
    std::vector<int32_t> one(bvh.nodes.size(), -1);
    std::vector<std::pair<int32_t, bool>> stack;  // a node, and whether its children are done
    for (int32_t i = 0; i < n; i++) {
        if (bvh.nodes.empty()) break;
        stack.assign(1, {bvh.root, false});
        while (!stack.empty()) {
            const auto [index, after] = stack.back();
            stack.pop_back();
            const Bvh::Node& node = bvh.nodes[index];
            BooleanCharge(meter, 1);
            if (after) {
                const int32_t l = one[node.first], r = one[node.right];
                if (l >= 0 && r >= 0 && find(l) == find(r)) one[index] = l;
                continue;
            }
            if (one[index] >= 0 && find(one[index]) == find(i)) continue;
            if (!BoxesOverlap(node.lo, node.hi, boxes[i].lo, boxes[i].hi, tol)) continue;
            if (node.count > 0) {
                for (int32_t k = node.first; k < node.first + node.count; k++) {
                    const int32_t j = bvh.items[k];
                    BooleanCharge(meter, 1);
                    // A leaf's items come whole: cuts that only share a leaf are apart.
                    if (!BoxesOverlap(boxes[i].lo, boxes[i].hi, boxes[j].lo, boxes[j].hi, tol)) continue;
                    int32_t ri = find(i), rj = find(j);
                    if (ri != rj) parent[std::max(ri, rj)] = std::min(ri, rj);
                }
                const int32_t first = bvh.items[node.first];
                bool same = true;
                for (int32_t k = node.first + 1; k < node.first + node.count && same; k++)
                    same = find(bvh.items[k]) == find(first);
                if (same) one[index] = first;
                continue;
            }
            stack.push_back({index, true});
            stack.push_back({node.first, false});
            stack.push_back({node.right, false});
        }
    }
    std::vector<std::vector<int32_t>> groups;
    std::vector<int32_t> groupOf(n, -1);
    for (int32_t i = 0; i < n; i++) {
        int32_t r = find(i);
        if (groupOf[r] < 0) {
            groupOf[r] = static_cast<int32_t>(groups.size());
            groups.emplace_back();
        }
        groups[groupOf[r]].push_back(i);
    }
    return groups;
}

}  // namespace

SolidRecord* SolidSubtractAll(const SolidRecord* a, const SolidRecord* const* cuts, size_t count)
{
    std::vector<const SolidRecord*> parts, operands;
    std::vector<SolidRecord*> made;  // the unions of overlapping cuts
    auto freeMade = [&] {
        for (SolidRecord*& s : made) SolidDestroy(&s);
    };
    WorkMeter meter;
    try {
        for (size_t i = 0; i < count; i++)
            if (cuts[i] && cuts[i]->faces && cuts[i]->faces->count > 0) parts.push_back(cuts[i]);
        // Overlapping prisms of one axis and end planes (a wall's openings) are one prism of
        // the union of their outlines. Other overlapping cuts are united pairwise, level by
        // level, so that a long chain of them costs about its length times its depth rather
        // than its length squared.
        double tol = 0.0;
        std::vector<std::vector<int32_t>> groups = OverlappingGroups(parts, &meter, &tol);
        // The cuts are united and taken from a with the tolerance of the operands' size, not
        // of their distance from the origin: a wall at 1e6 m keeps its openings' edges.
        BooleanExtent extent;
        for (const SolidRecord* solid : parts)
            for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
                BooleanCharge(&meter, 1);
                extent.Add(v->position.x, v->position.y, v->position.z);
            }
        for (const PointNode* v : ListItems<PointNode>(a->vertices)) {
            BooleanCharge(&meter, 1);
            extent.Add(v->position.x, v->position.y, v->position.z);
        }
        tol = extent.Tolerance();
        // A plain wall and its openings are prisms of one axis: the wall's outline less the
        // openings' is made in the plane, with no face of the wall left a sliver along which
        // points within the tolerance of two of its edges go onto either.
        if (!parts.empty()) {
            SolidRecord* planar = nullptr;
            if (PrismSubtractAll(a, parts.data(), parts.size(), tol, &meter, &planar)) {
                if (meter.Flush()) SolidDestroy(&planar);
                if (planar) {
                    planar->shapeCode = SOLID_SHAPE_SUBTRACTION;
                    planar->originFlags = a->originFlags;
                }
                return planar;
            }
        }
        for (const std::vector<int32_t>& group : groups) {
            std::vector<const SolidRecord*> level;
            for (int32_t i : group) level.push_back(parts[i]);
            if (level.size() > 1) {
                made.push_back(nullptr);
                if (PrismsUnite(level.data(), level.size(), tol, &meter, &made.back())) {
                    operands.push_back(made.back());
                    continue;
                }
                made.pop_back();
            }
            while (level.size() > 1) {
                std::vector<const SolidRecord*> next;
                for (size_t k = 0; k + 1 < level.size(); k += 2) {
                    made.push_back(nullptr);  // room first: running out of memory leaks no union
                    made.back() = SolidUnite(level[k], level[k + 1]);
                    if (!made.back()) {
                        freeMade();
                        return nullptr;
                    }
                    next.push_back(made.back());
                }
                if (level.size() % 2) next.push_back(level.back());
                level.swap(next);
            }
            operands.push_back(level[0]);
        }
    } catch (const std::bad_alloc&) {
        freeMade();
        return nullptr;
    } catch (const BooleanStopped&) {
        freeMade();
        return nullptr;
    }
    SolidRecord* result = meter.Flush() ? nullptr
                                        : SolidBoolean(a, operands.data(), operands.size(), FACE_OUTSIDE,
                                                       FACE_OPPOSITE, FACE_INSIDE, true, SOLID_SHAPE_SUBTRACTION);
    freeMade();
    return result;
}

int32_t FaceRayClassify(const FaceRecord* face, const SolidRecord* other)
{
    BooleanContext ctx;
    try {
        MeshLoad(&ctx, 1, other);
        BooleanExtent extent;
        for (const PointNode* c : {face->a, face->b, face->c}) extent.Add(c->position.x, c->position.y, c->position.z);
        ContextEnterFrame(&ctx, extent);
        MeshPrepare(&ctx, 1);
    } catch (const std::bad_alloc&) {
        return FACE_UNCLASSIFIED;  // out of memory: no answer
    } catch (const BooleanStopped&) {
        return FACE_UNCLASSIFIED;  // told to stop: no answer
    }
    const Vec4& a = face->a->position;
    const Vec4& b = face->b->position;
    const Vec4& c = face->c->position;
    P3 centroid = P3{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0} - ctx.centre;
    P3 normal = Unit(Cross(P3{b.x - a.x, b.y - a.y, b.z - a.z}, P3{c.x - a.x, c.y - a.y, c.z - a.z}));
    return ClassifyPoint(&ctx, 1, centroid, normal);
}

uint32_t BooleanFloodRegions(const std::vector<int32_t>& triangles, int32_t vertexCount,
                             const std::unordered_set<uint64_t>* cutEdges, std::vector<int32_t>* region,
                             WorkMeter* meter)
{
    auto step = [meter](uint64_t units) { return meter && meter->Step(units); };
    try {
        const int32_t nf = static_cast<int32_t>(triangles.size() / 3);
        const int32_t slots = 3 * nf;
        // Every face's edges, by their lower end and then their other: the faces of one edge
        // are one run of that order, so that an edge crossed once is never looked at again,
        // however many faces share either of its ends (a star of holes shares one corner
        // among thousands of faces, and one vertical edge among hundreds of them).
        auto lower = [&](int32_t slot) {
            const int32_t f = slot / 3, e = slot % 3;
            return std::min(triangles[3 * f + e], triangles[3 * f + (e + 1) % 3]);
        };
        auto upper = [&](int32_t slot) {
            const int32_t f = slot / 3, e = slot % 3;
            return std::max(triangles[3 * f + e], triangles[3 * f + (e + 1) % 3]);
        };
        // Two stable counting sorts, by the upper end and then by the lower, so that no
        // sort of the thousands of edges round one point runs unasked.
        std::vector<int32_t> order(slots), byUpper(slots);
        std::vector<int32_t> start(static_cast<size_t>(vertexCount) + 1);
        for (int pass = 0; pass < 2; pass++) {
            auto end = [&](int32_t slot) { return pass == 0 ? upper(slot) : lower(slot); };
            std::fill(start.begin(), start.end(), 0);
            for (int32_t slot = 0; slot < slots; slot++) {
                if (step(1)) throw BooleanStopped();
                start[end(slot) + 1]++;
            }
            for (int32_t v = 0; v < vertexCount; v++) start[v + 1] += start[v];
            std::vector<int32_t>& out = pass == 0 ? byUpper : order;
            for (int32_t i = 0; i < slots; i++) {
                const int32_t slot = pass == 0 ? i : byUpper[i];
                out[start[end(slot)]++] = slot;
            }
        }
        // Each slot's edge, numbered along the order; an edge whose two ends are one point
        // joins every face round that point.
        std::vector<int32_t> edgeOf(slots), edgeFirst;
        for (int32_t i = 0; i < slots; i++) {
            if (i == 0 || lower(order[i]) != lower(order[i - 1]) || upper(order[i]) != upper(order[i - 1]))
                edgeFirst.push_back(i);
            edgeOf[order[i]] = static_cast<int32_t>(edgeFirst.size()) - 1;
        }
        const int32_t edges = static_cast<int32_t>(edgeFirst.size());
        edgeFirst.push_back(slots);
        // 1: crossed already, or a cut that is never crossed.
        std::vector<char> done(edges, 0), pointDone;
        if (cutEdges && !cutEdges->empty())
            for (int32_t k = 0; k < edges; k++) {
                if (step(1)) throw BooleanStopped();
                const int32_t slot = order[edgeFirst[k]];
                done[k] = cutEdges->count(BooleanEdgeKey(lower(slot), upper(slot))) ? 1 : 0;
            }
        Incidence around;  // for edges of one point only
        region->assign(nf, -1);
        uint32_t count = 0;
        std::vector<int32_t> work;
        auto reach = [&](int32_t g) {
            if (step(1)) throw BooleanStopped();
            if ((*region)[g] >= 0) return;
            (*region)[g] = static_cast<int32_t>(count);
            work.push_back(g);
        };
        for (int32_t seed = 0; seed < nf; seed++) {
            if ((*region)[seed] >= 0) continue;
            (*region)[seed] = static_cast<int32_t>(count);
            work.push_back(seed);
            while (!work.empty()) {
                const int32_t f = work.back();
                work.pop_back();
                for (int e = 0; e < 3; e++) {
                    const int32_t k = edgeOf[3 * f + e];
                    if (done[k]) continue;
                    done[k] = 1;
                    const int32_t u = triangles[3 * f + e];
                    if (u != triangles[3 * f + (e + 1) % 3]) {
                        for (int32_t i = edgeFirst[k]; i < edgeFirst[k + 1]; i++) reach(order[i] / 3);
                        continue;
                    }
                    if (around.start.empty()) {
                        around.Build(triangles, vertexCount);
                        pointDone.assign(vertexCount, 0);
                    }
                    if (pointDone[u]) continue;
                    pointDone[u] = 1;
                    for (int32_t i = around.start[u]; i < around.start[u + 1]; i++) reach(around.faces[i]);
                }
            }
            count++;
        }
        return count;
    } catch (const std::bad_alloc&) {
        region->clear();  // out of memory: no regions
        return 0;
    } catch (const BooleanStopped&) {
        region->clear();  // told to stop: no regions
        return 0;
    }
}
