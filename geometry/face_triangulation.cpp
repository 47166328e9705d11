#include "geometry/face_triangulation.h"

#include <algorithm>
#include <deque>

#include "geometry/solid_boolean.h"

namespace solid_boolean {

void FaceTriangulation::Start(const P3* corners, const int32_t* ids, P3 normal)
{
    PlaneAxes(normal, &ax_, &ay_);
    mirror_ = 1.0;
    for (int32_t id : ids_) localOf_[id] = -1;
    pts_.clear();
    ids_.clear();
    tris_.clear();
    adj_.clear();
    around_.clear();
    fan_.clear();
    // A large face's buckets would be cleared again for every small face after it.
    if (fixed_.bucket_count() > 64) std::unordered_set<uint64_t>().swap(fixed_);
    else fixed_.clear();
    for (int i = 0; i < 3; i++) AddRaw(corners[i], ids[i]);
    if (Orient(0, 1, 2) < 0) {
        mirror_ = -1.0;
        for (auto& p : pts_) p[0] = -p[0];
    }
    NewTriangle(0, 1, 2);
    last_ = 0;
}

int FaceTriangulation::Insert(P3 p, int32_t id, int edge)
{
    if (id >= 0 && static_cast<size_t>(id) < localOf_.size() && localOf_[id] >= 0) return localOf_[id];
    int k = AddRaw(p, id);
    const bool boundary = edge >= 0;
    if (boundary) {
        // Onto the face's edge in the plane: a point a little off it, kept where it is,
        // could leave a neighbouring point of the same edge on the wrong side of it, or
        // a triangle between two of them and a third turned over.
        const auto& a = pts_[edge];
        const auto& b = pts_[(edge + 1) % 3];
        double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
        if (l2 > 0) {
            double s = ((pts_[k][0] - a[0]) * dx + (pts_[k][1] - a[1]) * dy) / l2;
            s = std::min(1.0, std::max(0.0, s));
            pts_[k] = {a[0] + s * dx, a[1] + s * dy};
        }
    }
    const int found = Locate(k);
    Place place = PlaceIn(found, k, boundary);
    if (place.kind == Place::NONE) place = PlaceNear(found, k, boundary);
    if (place.kind == Place::CORNER) {
        // Already there under another id: never happens for welded points.
        localOf_[id] = -1;
        ids_.pop_back();
        pts_.pop_back();
        around_.pop_back();
        fan_.pop_back();
        return place.at;
    }
    opposite_.clear();
    if (place.kind == Place::EDGE) SplitEdge(place.t, place.at, k);
    else SplitTriangle(place.t, k);
    Legalize(k);
    return k;
}

// A point of the face's edges goes onto the boundary edge it lies along, within the
// tolerance: the neighbour across that edge splits it at the same point. It must lie
// along the edge too, not merely near its line: a point just off the end of a long thin
// triangle's edge (a wall's diagonal passing a few millimetres from an opening's corner)
// would otherwise split the wrong edge. Any other point goes into the triangle that holds
// it, or onto an edge it lies exactly on: the edges inside the face are the
// triangulation's own, and a point snapped onto one of them from a fraction of a
// millimetre away turns the sliver on its other side over.
FaceTriangulation::Place FaceTriangulation::PlaceIn(int t, int k, bool boundary) const
{
    const std::array<int, 3>& v = tris_[t];
    for (int j = 0; j < 3; j++)
        if (Near(v[j], k)) return {Place::CORNER, t, v[j]};
    Place place;
    if (boundary) {
        double nearest = tol_;
        for (int j = 0; j < 3; j++) {
            if (adj_[t][j] >= 0) continue;
            double d = std::fabs(EdgeDistance(v[j], v[(j + 1) % 3], k));
            if (d <= nearest && OnSegment(v[j], v[(j + 1) % 3], k)) {
                nearest = d;
                place = {Place::EDGE, t, j};
            }
        }
        return place;
    }
    int on = -1;
    for (int j = 0; j < 3; j++) {
        double o = Orient(v[j], v[(j + 1) % 3], k);
        if (o < 0) return place;
        if (o == 0) {
            if (on >= 0) return place;
            on = j;
        }
    }
    return on >= 0 ? Place{Place::EDGE, t, on} : Place{Place::TRIANGLE, t, -1};
}

FaceTriangulation::Place FaceTriangulation::PlaceNear(int from, int k, bool boundary)
{
    // The neighbours of the triangle the walk found, then all of them; failing everything,
    // the edge nearest the point, or the triangle it is most inside of.
    for (int u : adj_[from]) {
        if (u < 0) continue;
        Place place = PlaceIn(u, k, boundary);
        if (place.kind != Place::NONE) return place;
    }
    BooleanCharge(meter_, tris_.size());
    Place fallback;
    double best = -1e300;
    for (size_t s = 0; s < tris_.size(); s++) {
        const int t = static_cast<int>(s);
        Place place = PlaceIn(t, k, boundary);
        if (place.kind != Place::NONE) return place;
        const std::array<int, 3>& v = tris_[t];
        double m = 1e300;
        int edge = 0;
        for (int j = 0; j < 3; j++) {
            double d = EdgeDistance(v[j], v[(j + 1) % 3], k);
            if (d < m) {
                m = d;
                edge = j;
            }
        }
        if (m > best) {
            best = m;
            fallback = m >= -tol_ ? Place{Place::EDGE, t, edge} : Place{Place::TRIANGLE, t, -1};
        }
    }
    return fallback;
}

bool FaceTriangulation::Enforce(int p, int q)
{
    // A cut through another point is two cuts.
    std::vector<std::pair<int, int>> work = {{p, q}};
    bool ok = true;
    while (!work.empty()) {
        auto [a, b] = work.back();
        work.pop_back();
        if (a == b) continue;
        int through = -1;
        crossing_.clear();
        int found = Trace(a, b, &through, &crossing_);
        if (found == 0) {
            fixed_.insert(BooleanEdgeKey(a, b));
        } else if (found == 2) {
            work.push_back({a, through});
            work.push_back({through, b});
        } else {
            ok = found == 1 && FlipOut(a, b, crossing_) && ok;
        }
    }
    return ok;
}

int FaceTriangulation::AddRaw(P3 p, int32_t id)
{
    pts_.push_back({mirror_ * Coord(p, ax_), Coord(p, ay_)});
    ids_.push_back(id);
    around_.push_back(-1);
    fan_.push_back(0);
    int k = static_cast<int>(pts_.size() - 1);
    if (id >= 0) {
        if (static_cast<size_t>(id) >= localOf_.size()) localOf_.resize(static_cast<size_t>(id) + 1, -1);
        localOf_[id] = k;
    }
    return k;
}

double FaceTriangulation::Dist(int a, int b) const { return std::hypot(pts_[b][0] - pts_[a][0], pts_[b][1] - pts_[a][1]); }

double FaceTriangulation::EdgeDistance(int a, int b, int p) const
{
    double l = Dist(a, b);
    return l > 0 ? Orient(a, b, p) / l : 0.0;
}

bool FaceTriangulation::OnSegment(int a, int b, int r) const
{
    if (r == a || r == b) return false;
    double len = Dist(a, b);
    if (std::fabs(Orient(a, b, r)) / len > tol_) return false;
    double s = ((pts_[r][0] - pts_[a][0]) * (pts_[b][0] - pts_[a][0]) +
                (pts_[r][1] - pts_[a][1]) * (pts_[b][1] - pts_[a][1])) /
               (len * len);
    return s * len > tol_ && (1 - s) * len > tol_;
}

// d is inside only where the determinant's sign is certain past the rounding of its terms
// (its error is bounded by this fraction of the sum of their magnitudes): what rounding
// alone puts inside stays outside, so that no flip ever undoes another. A bound scaled by
// the largest distance instead hides a near point inside a circle through a far one: in
// a long thin face, points millimetres apart at one end and a kilometre from a corner at
// the other kept an edge that long, and every cut across it crossed thousands of edges.
namespace {
constexpr double kRoundoff = 1.1102230246251565e-16;  // half the gap from 1 to the next double
constexpr double kInCircleBound = (10.0 + 96.0 * kRoundoff) * kRoundoff;
}  // namespace

bool FaceTriangulation::InCircle(int a, int b, int c, int d) const
{
    double adx = pts_[a][0] - pts_[d][0], ady = pts_[a][1] - pts_[d][1];
    double bdx = pts_[b][0] - pts_[d][0], bdy = pts_[b][1] - pts_[d][1];
    double cdx = pts_[c][0] - pts_[d][0], cdy = pts_[c][1] - pts_[d][1];
    double ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
    double det = adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
    double permanent = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * ad + (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * bd +
                       (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * cd;
    return det > kInCircleBound * permanent;
}

bool FaceTriangulation::Crosses(int p, int q, int a, int b) const
{
    double o1 = Orient(p, q, a), o2 = Orient(p, q, b);
    double o3 = Orient(a, b, p), o4 = Orient(a, b, q);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

int FaceTriangulation::Corner(int t, int v) const
{
    for (int j = 0; j < 3; j++)
        if (tris_[t][j] == v) return j;
    return -1;
}

int FaceTriangulation::EdgeIn(int t, int a, int b) const
{
    for (int j = 0; j < 3; j++)
        if (tris_[t][j] == a && tris_[t][(j + 1) % 3] == b) return j;
    return -1;
}

template <typename Visit>
bool FaceTriangulation::AroundVertex(int v, Visit visit)
{
    const int first = around_[v];
    if (first < 0) return false;
    const size_t guard = tris_.size() + 1;
    size_t seen = 0;
    auto visitCharged = [&](int t, int j) {
        if (!visit(t, j)) return false;
        BooleanCharge(meter_, seen);
        return true;
    };
    // Counterclockwise (across the edge that ends at v) until the fan closes or ends at
    // the face's boundary; then clockwise from the first for the rest.
    int t = first;
    bool closed = false;
    while (t >= 0 && seen++ < guard) {
        int j = Corner(t, v);
        if (j < 0) break;
        if (visitCharged(t, j)) return true;
        t = adj_[t][(j + 2) % 3];
        if (t == first) {
            closed = true;
            break;
        }
    }
    if (!closed) {
        int j = Corner(first, v);
        t = j >= 0 ? adj_[first][j] : -1;
        while (t >= 0 && t != first && seen++ < guard) {
            j = Corner(t, v);
            if (j < 0) break;
            if (visitCharged(t, j)) return true;
            t = adj_[t][j];
        }
    }
    BooleanCharge(meter_, seen);
    return false;
}

int FaceTriangulation::Holding(int a, int b, int* at)
{
    // Around the end with fewer triangles: the face's corners may have thousands.
    const bool fromA = fan_[a] <= fan_[b];
    int found = -1;
    AroundVertex(fromA ? a : b, [&](int t, int j) {
        if (tris_[t][fromA ? (j + 1) % 3 : (j + 2) % 3] != (fromA ? b : a)) return false;
        *at = fromA ? j : (j + 2) % 3;
        found = t;
        return true;
    });
    return found;
}

bool FaceTriangulation::HasEdge(int a, int b)
{
    int at;
    return Holding(a, b, &at) >= 0 || Holding(b, a, &at) >= 0;
}

void FaceTriangulation::SetTriangle(int t, int a, int b, int c)
{
    for (int v : tris_[t]) fan_[v]--;
    tris_[t] = {a, b, c};
    for (int v : tris_[t]) {
        fan_[v]++;
        around_[v] = t;
    }
}

int FaceTriangulation::NewTriangle(int a, int b, int c)
{
    tris_.push_back({a, b, c});
    adj_.push_back({-1, -1, -1});
    int t = static_cast<int>(tris_.size() - 1);
    for (int v : tris_[t]) {
        fan_[v]++;
        around_[v] = t;
    }
    return t;
}

void FaceTriangulation::Link(int t, int j, int u)
{
    adj_[t][j] = u;
    if (u < 0) return;
    int back = EdgeIn(u, tris_[t][(j + 1) % 3], tris_[t][j]);
    if (back >= 0) adj_[u][back] = t;
}

int FaceTriangulation::Locate(int k)
{
    // A walk across the edge the point lies furthest beyond, never straight back: with
    // no tolerance, so that a sliver along a row of points in line never takes in a
    // point far along that row.
    int t = last_ < static_cast<int>(tris_.size()) ? last_ : 0, from = -1;
    const size_t limit = tris_.size() + 8;
    size_t steps = 0;
    bool inside = false;
    while (steps++ < limit) {
        int worst = -1;
        double most = 0.0;
        for (int j = 0; j < 3; j++) {
            if (adj_[t][j] == from && from >= 0) continue;
            double e = EdgeDistance(tris_[t][j], tris_[t][(j + 1) % 3], k);
            if (e < most) {
                most = e;
                worst = j;
            }
        }
        if (worst < 0) {
            inside = true;
            break;
        }
        if (adj_[t][worst] < 0) {
            inside = most >= -tol_;  // on the face's boundary
            break;
        }
        from = t;
        t = adj_[t][worst];
    }
    BooleanCharge(meter_, steps);
    if (inside) return t;
    // The triangle the point is most inside of.
    BooleanCharge(meter_, tris_.size());
    int best = 0;
    double bestMin = -1e300;
    for (size_t s = 0; s < tris_.size(); s++) {
        double m = 1e300;
        for (int j = 0; j < 3; j++) m = std::min(m, EdgeDistance(tris_[s][j], tris_[s][(j + 1) % 3], k));
        if (m > bestMin) {
            bestMin = m;
            best = static_cast<int>(s);
        }
    }
    return best;
}

void FaceTriangulation::SplitTriangle(int t, int k)
{
    const int a = tris_[t][0], b = tris_[t][1], c = tris_[t][2];
    const std::array<int, 3> n = adj_[t];
    SetTriangle(t, a, b, k);
    int t1 = NewTriangle(b, c, k);
    int t2 = NewTriangle(c, a, k);
    adj_[t] = {-1, t1, t2};
    adj_[t1] = {-1, t2, t};
    adj_[t2] = {-1, t, t1};
    Link(t, 0, n[0]);
    Link(t1, 0, n[1]);
    Link(t2, 0, n[2]);
    opposite_ = {{a, b}, {b, c}, {c, a}};
    last_ = t;
}

void FaceTriangulation::SplitEdge(int t, int j, int k)
{
    const int a = tris_[t][j], b = tris_[t][(j + 1) % 3], c = tris_[t][(j + 2) % 3];
    const int u = adj_[t][j];
    const int bc = adj_[t][(j + 1) % 3], ca = adj_[t][(j + 2) % 3];
    SetTriangle(t, a, k, c);
    int t1 = NewTriangle(k, b, c);
    adj_[t] = {-1, t1, -1};
    adj_[t1] = {-1, -1, t};
    Link(t, 2, ca);
    Link(t1, 1, bc);
    opposite_.push_back({c, a});
    opposite_.push_back({b, c});
    int f = u >= 0 ? EdgeIn(u, b, a) : -1;
    if (f >= 0) {
        const int d = tris_[u][(f + 2) % 3];
        const int ad = adj_[u][(f + 1) % 3], db = adj_[u][(f + 2) % 3];
        SetTriangle(u, b, k, d);
        int u1 = NewTriangle(k, a, d);
        adj_[u] = {t1, u1, -1};
        adj_[u1] = {t, -1, u};
        adj_[t][0] = u1;
        adj_[t1][0] = u;
        Link(u, 2, db);
        Link(u1, 1, ad);
        opposite_.push_back({d, b});
        opposite_.push_back({a, d});
    }
    last_ = t;
}

void FaceTriangulation::Flip(int t, int j)
{
    const int a = tris_[t][j], b = tris_[t][(j + 1) % 3], c = tris_[t][(j + 2) % 3];
    const int u = adj_[t][j];
    const int f = EdgeIn(u, b, a);
    const int d = tris_[u][(f + 2) % 3];
    const int bc = adj_[t][(j + 1) % 3], ca = adj_[t][(j + 2) % 3];
    const int ad = adj_[u][(f + 1) % 3], db = adj_[u][(f + 2) % 3];
    SetTriangle(t, a, d, c);
    SetTriangle(u, d, b, c);
    adj_[t] = {-1, u, -1};
    adj_[u] = {-1, -1, t};
    Link(t, 0, ad);
    Link(t, 2, ca);
    Link(u, 0, db);
    Link(u, 1, bc);
}

// Lawson's flips around a new point: the triangulation stays Delaunay, so that the cuts
// between neighbouring points are mostly edges already and few flips remain to make them.
void FaceTriangulation::Legalize(int k)
{
    int guard = 0;
    while (!opposite_.empty() && guard++ < 100000) {
        auto [a, b] = opposite_.back();
        opposite_.pop_back();
        int at;
        int t = Holding(a, b, &at);
        if (t < 0 || tris_[t][(at + 2) % 3] != k) continue;
        int t2 = adj_[t][at];
        if (t2 < 0) continue;  // the face's own boundary
        int at2 = EdgeIn(t2, b, a);
        if (at2 < 0) continue;
        int d = tris_[t2][(at2 + 2) % 3];
        if (!InCircle(a, b, k, d)) continue;
        if (Orient(a, d, k) <= 0 || Orient(d, b, k) <= 0) continue;
        Flip(t, at);
        opposite_.push_back({a, d});
        opposite_.push_back({d, b});
    }
    BooleanCharge(meter_, guard);
    opposite_.clear();
}

int FaceTriangulation::Trace(int a, int b, int* through, std::vector<std::pair<int, int>>* crossing)
{
    // The triangle around a that the segment leaves a through.
    int start = -1, startAt = -1;
    bool exists = false;
    AroundVertex(a, [&](int t, int j) {
        int B = tris_[t][(j + 1) % 3], C = tris_[t][(j + 2) % 3];
        if (B == b || C == b) {
            exists = true;
            return true;
        }
        for (int r : {B, C})
            if (*through < 0 && OnSegment(a, b, r)) *through = r;
        if (start < 0 && Orient(a, B, b) > 0 && Orient(a, b, C) > 0) {
            start = t;
            startAt = j;
        }
        return false;
    });
    if (exists) return 0;
    if (*through >= 0) return 2;
    if (start < 0) return -1;
    // B stays on the right of the segment and C on its left.
    int t = start, e = (startAt + 1) % 3;
    int B = tris_[t][e], C = tris_[t][(e + 1) % 3];
    crossing->push_back({B, C});
    for (size_t steps = 0; steps <= tris_.size(); steps++) {
        BooleanCharge(meter_, 1);
        int u = adj_[t][e];
        if (u < 0) return -1;
        int f = EdgeIn(u, C, B);
        if (f < 0) return -1;
        int D = tris_[u][(f + 2) % 3];
        if (D == b) return 1;
        if (OnSegment(a, b, D)) {
            *through = D;
            return 2;
        }
        if (Orient(a, b, D) > 0) {
            C = D;
            e = (f + 1) % 3;
        } else {
            B = D;
            e = (f + 2) % 3;
        }
        t = u;
        crossing->push_back({B, C});
    }
    return -1;
}

// The edges the segment crosses are flipped in turn, those that cannot be yet (their
// quadrilateral is not convex) put back at the end, until none crosses it; then the
// edges the flips made are made Delaunay again, so that the next cuts cross few edges.
bool FaceTriangulation::FlipOut(int a, int b, const std::vector<std::pair<int, int>>& crossing)
{
    std::deque<std::pair<int, int>> queue(crossing.begin(), crossing.end());
    std::vector<std::pair<int, int>>& made = opposite_;
    made.clear();
    // A whole round of the queue without a flip: points in a line leave no convex
    // quadrilateral, and no further round would find one.
    size_t idle = 0;
    const size_t limit = 16 * tris_.size() + 64;  // a cycle of rounding gives up
    for (size_t iter = 0; !queue.empty(); iter++) {
        if (idle > queue.size() || iter >= limit) return false;
        BooleanCharge(meter_, 1);
        auto [u, v] = queue.front();
        queue.pop_front();
        if (fixed_.count(BooleanEdgeKey(u, v))) return false;  // a cut across another
        int at;
        int t = Holding(u, v, &at);
        if (t < 0 || adj_[t][at] < 0) return false;
        int t2 = adj_[t][at];
        int f = EdgeIn(t2, v, u);
        if (f < 0) return false;
        int c = tris_[t][(at + 2) % 3];
        int d = tris_[t2][(f + 2) % 3];
        // Quad u, d, v, c: flip diagonal u-v to c-d when it is convex.
        if (Orient(u, d, c) <= 0 || Orient(d, v, c) <= 0) {
            queue.push_back({u, v});
            idle++;
            continue;
        }
        idle = 0;
        Flip(t, at);
        if (c != a && c != b && d != a && d != b && Crosses(a, b, c, d)) queue.push_back({c, d});
        else made.push_back({c, d});
    }
    if (!HasEdge(a, b)) return false;
    fixed_.insert(BooleanEdgeKey(a, b));
    Restore();
    return true;
}

// Lawson's flips from the edges in opposite_, never across a cut.
void FaceTriangulation::Restore()
{
    size_t guard = 0;
    const size_t limit = 16 * tris_.size() + 64;
    while (!opposite_.empty() && guard++ < limit) {
        auto [u, v] = opposite_.back();
        opposite_.pop_back();
        if (fixed_.count(BooleanEdgeKey(u, v))) continue;
        int at;
        int t = Holding(u, v, &at);
        if (t < 0 || adj_[t][at] < 0) continue;
        int t2 = adj_[t][at];
        int f = EdgeIn(t2, v, u);
        if (f < 0) continue;
        int c = tris_[t][(at + 2) % 3];
        int d = tris_[t2][(f + 2) % 3];
        if (!InCircle(u, v, c, d)) continue;
        if (Orient(u, d, c) <= 0 || Orient(d, v, c) <= 0) continue;
        Flip(t, at);
        opposite_.push_back({u, d});
        opposite_.push_back({d, v});
        opposite_.push_back({v, c});
        opposite_.push_back({c, u});
    }
    BooleanCharge(meter_, guard);
    opposite_.clear();
}

}  // namespace solid_boolean
