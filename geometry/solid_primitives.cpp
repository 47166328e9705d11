#include "geometry/solid_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/work.h"
#include "geometry/bounding_box.h"
#include "geometry/path_smoothing.h"
#include "geometry/segment.h"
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
    double a = FULL_TURN * k / n;
    return Vec4Make(r * std::cos(a), r * std::sin(a), z);
}

bool SamePlan(const Vec4& a, const Vec4& b) { return std::fabs(a.x - b.x) < EPSILON && std::fabs(a.y - b.y) < EPSILON; }

// z of (b - a) x (c - a): twice the signed plan area of the triangle.
double Turn(const Vec4& a, const Vec4& b, const Vec4& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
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

    // Appended without merging, so that indexes follow the order of the calls.
    uint32_t Point(const Vec4& p)
    {
        PointNode* node = solid_ ? PointNodeCreate() : nullptr;
        if (node) {
            node->position = p;
            node->position.w = 1.0;
            if (!ListAppend(solid_->vertices, node)) PointNodeDestroy(&node);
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

    SolidRecord* Finish()
    {
        if (!ok_ || !solid_) return nullptr;
        BoundingBoxFromPoints(&solid_->box, solid_->vertices);
        SolidRecord* out = solid_;
        solid_ = nullptr;
        return out;
    }

private:
    SolidRecord* solid_;
    std::vector<PointNode*> v_;
    bool ok_ = true;
};

// ---- Cap triangulation --------------------------------------------------------------

struct Triangle {
    uint32_t a, b, c;
};

// Inside the counter-clockwise triangle or on its boundary, within EPSILON of distance.
bool InTriangle(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& p)
{
    const Vec4* corner[3] = {&a, &b, &c};
    for (int e = 0; e < 3; e++) {
        const Vec4& s = *corner[e];
        const Vec4& t = *corner[(e + 1) % 3];
        double length = std::hypot(t.x - s.x, t.y - s.y);
        if (Turn(s, t, p) < -EPSILON * length) return false;
    }
    return true;
}

// Whether p stands in the way of cutting the ear a b c (counter-clockwise) off a polygon:
// inside it, or on the cut a-c. A point on the sides a-b or b-c is where the polygon meets
// itself: the other side of a bridge in line with holes' edges, whose own point on this side
// went in a straight line. Nothing beyond it reaches into the ear, and the ear's side takes
// the point that went (along its edge) as a corner.
bool InEar(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& p)
{
    return InTriangle(a, b, c, p) && Turn(a, b, p) > EPSILON * std::hypot(b.x - a.x, b.y - a.y) &&
           Turn(b, c, p) > EPSILON * std::hypot(c.x - b.x, c.y - b.y);
}

// How far beyond its box a point may lie and still be in the triangle for InTriangle, which
// grows it by EPSILON on each side: farthest past its sharpest corner, EPSILON / sin(angle / 2).
double TriangleReach(const Vec4& a, const Vec4& b, const Vec4& c)
{
    const Vec4* corner[3] = {&a, &b, &c};
    double reach = 0;
    for (int k = 0; k < 3; k++) {
        const Vec4& o = *corner[k];
        const Vec4& p = *corner[(k + 1) % 3];
        const Vec4& q = *corner[(k + 2) % 3];
        double lp = std::hypot(p.x - o.x, p.y - o.y), lq = std::hypot(q.x - o.x, q.y - o.y);
        // The chord between the unit vectors along the corner's sides is 2 sin(angle / 2).
        double chord = std::hypot((p.x - o.x) / lp - (q.x - o.x) / lq, (p.y - o.y) / lp - (q.y - o.y) / lq);
        double r = 2 * EPSILON / chord;
        reach = r > reach || r != r ? r : reach;  // NaN, taken on: the whole grid is looked at
    }
    return reach;
}

// Whether the closed plan segments p-q and r-s meet (touching included).
bool SegmentsMeet(const Vec4& p, const Vec4& q, const Vec4& r, const Vec4& s)
{
    auto sign = [](double v) { return v > EPSILON ? 1 : (v < -EPSILON ? -1 : 0); };
    auto within = [](const Vec4& a, const Vec4& b, const Vec4& x) {
        return std::min(a.x, b.x) - EPSILON <= x.x && x.x <= std::max(a.x, b.x) + EPSILON &&
               std::min(a.y, b.y) - EPSILON <= x.y && x.y <= std::max(a.y, b.y) + EPSILON;
    };
    int o1 = sign(Turn(p, q, r)), o2 = sign(Turn(p, q, s));
    int o3 = sign(Turn(r, s, p)), o4 = sign(Turn(r, s, q));
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && within(p, q, r)) || (o2 == 0 && within(p, q, s)) || (o3 == 0 && within(r, s, p)) ||
           (o4 == 0 && within(r, s, q));
}

// Whether the edge a-b crosses the ray from p towards +x: the crossings that tell inside
// from outside.
bool CrossesRightOf(const Vec4& a, const Vec4& b, const Vec4& p)
{
    return (a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
}

// How far from a point or a segment the grid below looks for what may touch it: well past
// the tolerance of the tests above, by which a point within EPSILON / length of a segment's
// line meets it (so at most some 1e-5 away).
constexpr double GRID_MARGIN = 1e-4;
// A cell or an item of a cell looked at is about a quarter of a unit of work.
constexpr uint64_t GRID_LOOKS_PER_UNIT = 4;

struct PlanBounds {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void Add(const Vec4& p)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// A uniform grid over a plan box, about one cell per item, in which ids are filed by the
// cell where a point lies or by every cell that a segment passes near: a question about a
// place then looks at what lies near it instead of at everything. Places outside the box
// fall in its border cells.
class PlanGrid {
public:
    PlanGrid(const PlanBounds& box, std::size_t items)
    {
        x0_ = box.x0 - GRID_MARGIN;
        y0_ = box.y0 - GRID_MARGIN;
        double w = box.x1 - box.x0 + 2 * GRID_MARGIN, h = box.y1 - box.y0 + 2 * GRID_MARGIN;
        double k = static_cast<double>(std::max<std::size_t>(items, 1));
        cell_ = std::max(std::sqrt(w * h / k), std::max(w, h) / k);
        if (std::isfinite(cell_) && cell_ > 0) {
            // At most k cells a side, so at most some 3 k cells.
            nx_ = static_cast<int>(std::min(k, std::max(1.0, std::ceil(w / cell_))));
            ny_ = static_cast<int>(std::min(k, std::max(1.0, std::ceil(h / cell_))));
        } else {
            cell_ = 1;
        }
        first_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_), NONE);
    }

    int Cols() const { return nx_; }
    int Rows() const { return ny_; }
    double CellSize() const { return cell_; }
    int Col(double x) const { return Clamp((x - x0_) / cell_, nx_); }
    int Row(double y) const { return Clamp((y - y0_) / cell_, ny_); }
    // Calls f(id) for the ids filed in a cell, the last filed first, until it returns true:
    // then true. looks counts the cell and its items.
    template <typename F>
    bool Items(int col, int row, uint64_t* looks, F f) const
    {
        ++*looks;
        for (uint32_t e = first_[Index(col, row)]; e != NONE; e = entries_[e].next) {
            ++*looks;
            if (f(entries_[e].id)) return true;
        }
        return false;
    }

    void File(uint32_t id, const Vec4& p) { Add(Index(Col(p.x), Row(p.y)), id); }
    // Gives the number of cells the segment was filed in.
    uint64_t FileAlong(uint32_t id, const Vec4& p, const Vec4& q)
    {
        uint64_t filed = 0;
        Along(p, q, [&](int col, int row) {
            Add(Index(col, row), id);
            filed++;
            return false;
        });
        return filed;
    }

    // Calls visit(col, row) for the cells within reach of the box, until it returns true:
    // then true.
    template <typename Visit>
    bool InBox(double xa, double ya, double xb, double yb, double reach, Visit visit) const
    {
        int c0 = Col(xa - reach), c1 = Col(xb + reach), r0 = Row(ya - reach), r1 = Row(yb + reach);
        if (!(reach < HUGE_VAL)) c0 = 0, r0 = 0, c1 = nx_ - 1, r1 = ny_ - 1;
        for (int r = r0; r <= r1; r++)
            for (int c = c0; c <= c1; c++)
                if (visit(c, r)) return true;
        return false;
    }

    // The same for the cells within GRID_MARGIN of the segment p-q, column by column.
    template <typename Visit>
    bool Along(const Vec4& p, const Vec4& q, Visit visit) const
    {
        const double m = GRID_MARGIN;
        double xa = std::min(p.x, q.x) - m, xb = std::max(p.x, q.x) + m;
        double dx = q.x - p.x;
        auto yAt = [&](double x) {
            double t = (x - p.x) / dx;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            return p.y + t * (q.y - p.y);
        };
        int c0 = Col(xa), c1 = Col(xb);
        for (int c = c0; c <= c1; c++) {
            double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
            if (dx != 0) {
                // The segment over the column's width, widened by the margin.
                double lx = c == c0 ? xa : x0_ + c * cell_, rx = c == c1 ? xb : x0_ + (c + 1) * cell_;
                double ya = yAt(lx - m), yb = yAt(rx + m);
                lo = std::min(ya, yb);
                hi = std::max(ya, yb);
            }
            for (int r = Row(lo - m), r1 = Row(hi + m); r <= r1; r++)
                if (visit(c, r)) return true;
        }
        return false;
    }

    // The same for the cells of p's row from p's column to the right.
    template <typename Visit>
    bool RightOf(const Vec4& p, Visit visit) const
    {
        int r = Row(p.y);
        for (int c = Col(p.x); c < nx_; c++)
            if (visit(c, r)) return true;
        return false;
    }

private:
    static constexpr uint32_t NONE = UINT32_MAX;
    // The cells' items are chained through one array, not a vector each: a grid of many
    // cells is filled without an allocation per cell.
    struct Entry {
        uint32_t id, next;
    };
    void Add(std::size_t cell, uint32_t id)
    {
        entries_.push_back(Entry{id, first_[cell]});
        first_[cell] = static_cast<uint32_t>(entries_.size() - 1);
    }
    static int Clamp(double v, int n)
    {
        if (!(v >= 0)) return 0;
        if (!(v < n - 1)) return n - 1;
        return static_cast<int>(v);
    }
    std::size_t Index(int col, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(col);
    }

    double x0_, y0_, cell_;
    int nx_ = 1, ny_ = 1;
    std::vector<uint32_t> first_;
    std::vector<Entry> entries_;
};

// Marks the ids met during one question, so that an item filed in several cells counts once.
class Visits {
public:
    explicit Visits(std::size_t ids) : mark_(ids, 0) {}
    void Next()
    {
        if (++round_ == 0) {
            std::fill(mark_.begin(), mark_.end(), 0);
            round_ = 1;
        }
    }
    bool First(uint32_t id)
    {
        if (mark_[id] == round_) return false;
        mark_[id] = round_;
        return true;
    }

private:
    std::vector<uint32_t> mark_;
    uint32_t round_ = 0;
};

// 1 strictly inside a polygon whose edges are filed in grid by id, 2 outside, 3 on its
// boundary; by crossings in plan. edge(id, &a, &b) gives the ends of a live edge (false for
// an id that is no edge any more); looks counts the cells and items looked at.
template <typename Edge>
int PlanClass(const PlanGrid& grid, Visits* visits, Edge edge, const Vec4& p, uint64_t* looks)
{
    const Vec4* a = nullptr;
    const Vec4* b = nullptr;
    // An edge that meets p passes near it, so is filed in p's cell.
    if (grid.Items(grid.Col(p.x), grid.Row(p.y), looks,
                   [&](uint32_t id) { return edge(id, &a, &b) && SegmentsMeet(*a, *b, p, p); }))
        return 3;
    // An edge that crosses the ray to the right of p does so in a cell of p's row.
    bool inside = false;
    visits->Next();
    grid.RightOf(p, [&](int col, int row) {
        return grid.Items(col, row, looks, [&](uint32_t id) {
            if (visits->First(id) && edge(id, &a, &b) && CrossesRightOf(*a, *b, p)) inside = !inside;
            return false;
        });
    });
    return inside ? 1 : 2;
}

// Charges the looks counted so far, and one unit for the step that made them; true: stop.
bool ChargeLooks(WorkMeter* meter, uint64_t* looks)
{
    uint64_t units = 1 + *looks / GRID_LOOKS_PER_UNIT;
    *looks %= GRID_LOOKS_PER_UNIT;
    return meter->Step(units);
}

// Cuts the counter-clockwise triangle a b c, whose sides a-b, b-c and c-a hold the points
// ab, bc and ca in order, into triangles on every one of them, none of them flat.
template <typename Emit>
void FanSides(uint32_t a, uint32_t b, uint32_t c, const std::vector<uint32_t>& ab, const std::vector<uint32_t>& bc,
              const std::vector<uint32_t>& ca, Emit emit)
{
    if (!ca.empty()) {
        // Split from b to the first point r of c-a: b c r holds points on one side, r a b on two.
        uint32_t r = ca.front();
        FanSides(b, c, r, bc, {}, {}, emit);
        FanSides(r, a, b, std::vector<uint32_t>(ca.begin() + 1, ca.end()), ab, {}, emit);
        return;
    }
    // Fanned from the first point y of b-c (or from c) over a-b, then from a over y-c.
    uint32_t y = bc.empty() ? c : bc.front();
    uint32_t from = a;
    for (uint32_t p : ab) {
        emit(from, p, y);
        from = p;
    }
    emit(from, b, y);
    for (std::size_t k = 0; k < bc.size(); k++) emit(bc[k], k + 1 < bc.size() ? bc[k + 1] : c, a);
}

// Ear clipping of the polygon that map runs over counter-clockwise; the triangles come out
// counter-clockwise. False when it runs out of attempts, or when meter says stop. An ear is
// compared only with the corners filed near it, and whether its cut leaves the polygon (its
// midpoint lies outside: only where the polygon meets itself, at points the ear test passes
// over as they coincide with the ear's corners or lie on its sides, can an ear test pass
// such a cut) is told by the edges filed along the midpoint's row.
bool EarClip(const std::vector<Vec4>& pts, const std::vector<uint32_t>& map, std::vector<Triangle>* out,
             WorkMeter* meter)
{
    uint32_t m = static_cast<uint32_t>(map.size());
    if (m < 3) return true;
    auto at = [&](uint32_t i) -> const Vec4& { return pts[map[i]]; };
    PlanBounds box;
    for (uint32_t i = 0; i < m; i++) box.Add(at(i));
    PlanGrid corners(box, m), edges(box, m);
    std::vector<uint32_t> next(m), prev(m);
    std::vector<char> alive(m, 1);
    uint64_t looks = 0;
    for (uint32_t i = 0; i < m; i++) {
        next[i] = i + 1 == m ? 0 : i + 1;
        prev[i] = i == 0 ? m - 1 : i - 1;
        corners.File(i, at(i));
        // Each corner stands for the edge that ends at it.
        looks += 1 + edges.FileAlong(i, at(i), at(prev[i]));
    }
    auto edge = [&](uint32_t id, const Vec4** a, const Vec4** b) {
        if (!alive[id]) return false;
        *a = &at(id);
        *b = &at(prev[id]);
        return true;
    };
    Visits visits(m);
    uint32_t attempts = 2 * m;
    uint32_t a = m - 1;
    // The points dropped without a triangle that lie on the edge from each corner to the
    // next, in order: the ear cut from that edge takes them as corners too, so that the cap
    // meets the walls at every point they share.
    std::vector<std::vector<uint32_t>> along(m);
    // Drops corner b; the walk goes on from the corner after it.
    auto drop = [&](uint32_t b) {
        uint32_t before = prev[b], after = next[b];
        along[b].clear();
        next[before] = after;
        prev[after] = before;
        alive[b] = 0;
        looks += edges.FileAlong(after, at(after), at(before));
        m--;
        attempts = 2 * m;
        a = after;
    };
    while (m > 2) {
        if (attempts == 0 || ChargeLooks(meter, &looks)) return false;
        uint32_t b = next[a], c = next[b];
        const Vec4& A = at(a);
        const Vec4& B = at(b);
        const Vec4& C = at(c);
        double turn = Turn(A, B, C);
        if (std::fabs(turn) < EPSILON) {
            // A point in a straight line with its neighbours, or back on itself, where a
            // touching hole is pinched in: it bounds no area, so it goes without a triangle.
            // What lay on a-b, b and what lay on b-c now lie on a-c where they lie within it.
            std::vector<uint32_t> kept;
            double dx = C.x - A.x, dy = C.y - A.y;
            auto keep = [&](uint32_t j) {
                const Vec4& p = at(j);
                double t = ((p.x - A.x) * dx + (p.y - A.y) * dy) / (dx * dx + dy * dy);
                if (t > 0 && t < 1 && !SamePlan(p, A) && !SamePlan(p, C)) kept.push_back(j);
            };
            if (!SamePlan(A, C)) {
                for (uint32_t j : along[a]) keep(j);
                keep(b);
                for (uint32_t j : along[b]) keep(j);
            }
            along[a] = std::move(kept);
            drop(b);
            continue;
        }
        auto holds = [&](int col, int row) {
            return corners.Items(col, row, &looks, [&](uint32_t j) {
                if (!alive[j] || j == a || j == b || j == c) return false;
                const Vec4& p = at(j);
                // The repeated ends of a hole's bridge are the corners themselves, not obstacles.
                if (SamePlan(p, A) || SamePlan(p, B) || SamePlan(p, C)) return false;
                return InEar(A, B, C, p);
            });
        };
        bool ear = turn >= EPSILON &&
                   !corners.InBox(std::min({A.x, B.x, C.x}), std::min({A.y, B.y, C.y}), std::max({A.x, B.x, C.x}),
                                  std::max({A.y, B.y, C.y}), GRID_MARGIN + TriangleReach(A, B, C), holds) &&
                   PlanClass(edges, &visits, edge, Vec4Make((A.x + C.x) / 2, (A.y + C.y) / 2, 0), &looks) != 2;
        if (!ear) {
            attempts--;
            a = b;
            continue;
        }
        // The last triangle closes on the edge c-a too, with what lies on it.
        FanSides(a, b, c, along[a], along[b], m == 3 ? along[c] : std::vector<uint32_t>(),
                 [&](uint32_t p, uint32_t q, uint32_t r) { out->push_back(Triangle{map[p], map[q], map[r]}); });
        along[a].clear();
        drop(b);
    }
    return !meter->Step(looks / GRID_LOOKS_PER_UNIT);
}

// The points filed in a grid by their ids, from the nearest to an origin inside the grid's
// box: rings of cells around the origin's are read as far as needed, and a point is given
// once no point of the rings not yet read can be nearer.
class NearestFirst {
public:
    NearestFirst(const PlanGrid& grid, const std::vector<Vec4>& pts, const Vec4& origin)
        : grid_(grid), pts_(pts), origin_(origin), col_(grid.Col(origin.x)), row_(grid.Row(origin.y))
    {
        last_ = std::max(std::max(col_, grid.Cols() - 1 - col_), std::max(row_, grid.Rows() - 1 - row_));
    }

    // The next nearest id that take accepts; false when none is left.
    template <typename Take>
    bool Next(Take take, uint32_t* id, uint64_t* looks)
    {
        for (;;) {
            // A point of a ring beyond ring_ lies at least ring_ cell sizes away.
            if (!heap_.empty() && (ring_ >= last_ || heap_.front().first <= ring_ * grid_.CellSize())) {
                std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
                *id = heap_.back().second;
                heap_.pop_back();
                return true;
            }
            if (ring_ >= last_) return false;
            ring_++;
            auto scan = [&](int col, int row) {
                grid_.Items(col, row, looks, [&](uint32_t i) {
                    if (take(i)) {
                        heap_.emplace_back(std::hypot(pts_[i].x - origin_.x, pts_[i].y - origin_.y), i);
                        std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
                    }
                    return false;
                });
            };
            int r = ring_;
            int c0 = std::max(col_ - r, 0), c1 = std::min(col_ + r, grid_.Cols() - 1);
            int r0 = std::max(row_ - r, 0), r1 = std::min(row_ + r, grid_.Rows() - 1);
            for (int row = r0; row <= r1; row++) {
                if (row == row_ - r || row == row_ + r) {
                    for (int col = c0; col <= c1; col++) scan(col, row);
                } else {
                    if (col_ - r >= 0) scan(col_ - r, row);
                    if (col_ + r < grid_.Cols()) scan(col_ + r, row);
                }
            }
        }
    }

private:
    const PlanGrid& grid_;
    const std::vector<Vec4>& pts_;
    Vec4 origin_;
    int col_, row_, last_;
    int ring_ = -1;
    std::vector<std::pair<double, uint32_t>> heap_;
};

// Whether a bridge from o towards d leaves o strictly inside the polygon's corner there,
// the polygon coming from p to o and going on to q with its inside on the left: along
// none of the corner's edges, and where o is met more than once (the end of an earlier
// bridge), in the one of its corners that it really leaves from.
bool InsideCorner(const Vec4& p, const Vec4& o, const Vec4& q, const Vec4& d)
{
    bool leftOfNext = Turn(o, q, d) > EPSILON * std::hypot(q.x - o.x, q.y - o.y);
    bool rightOfPrev = Turn(o, p, d) < -EPSILON * std::hypot(p.x - o.x, p.y - o.y);
    // A convex corner is the wedge between its edges; any other, everything but the wedge
    // on their outside.
    return Turn(p, o, q) > 0 ? leftOfNext && rightOfPrev : leftOfNext || rightOfPrev;
}

// Joins each clockwise hole into the counter-clockwise outline by a bridge to a vertex of
// the polygon so far that sees it, so that one polygon (with the bridge's two ends
// repeated) can be ear clipped. The holes go from the right, each trying its vertices from
// the right, and each of those the vertices of the polygon so far from the nearest; a
// bridge may cross or touch no edge of the polygon so far nor of any hole not yet joined
// (it is tried against the edges filed in the cells it passes), and must leave both its
// ends into the inside: where holes line up, a bridge along a hole's edge or an earlier
// bridge would fold the polygon onto itself. Several bridges may end at one vertex, each in
// the corner it leaves from. A hole that no vertex sees is left out, and marked so in
// leftOutHoles.
// The cells and edges looked at are charged on meter; told to stop, it returns what it has
// joined so far and the caller reads the meter.
std::vector<uint32_t> BridgeHoles(const std::vector<Vec4>& pts, const std::vector<uint32_t>& outline,
                                  const std::vector<std::vector<uint32_t>>& holes, std::vector<char>* leftOutHoles,
                                  WorkMeter* meter)
{
    // Each hole's rightmost point (the first of them). Holes level on the right go from the
    // lowest up, so that each finds the one joined just before it beside it: in any other
    // order a hole may find every vertex it would see hidden by holes still to come.
    std::vector<const Vec4*> right(holes.size());
    std::vector<std::size_t> order(holes.size());
    for (std::size_t k = 0; k < holes.size(); k++) {
        order[k] = k;
        right[k] = &pts[holes[k][0]];
        for (uint32_t i : holes[k])
            if (pts[i].x > right[k]->x) right[k] = &pts[i];
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (right[a]->x != right[b]->x) return right[a]->x > right[b]->x;
        return right[a]->y != right[b]->y ? right[a]->y < right[b]->y : a < b;
    });

    // The polygon so far: a ring of nodes from the outline's first point, and for each point
    // the chain of its nodes (a bridge's ends are met twice, or more).
    constexpr uint32_t NONE = UINT32_MAX;
    std::vector<uint32_t> nodePoint, nodeNext, nodePrev, nodeSame;
    std::vector<uint32_t> firstNode(pts.size(), NONE);
    auto newNode = [&](uint32_t point) {
        uint32_t node = static_cast<uint32_t>(nodePoint.size());
        nodePoint.push_back(point);
        nodeNext.push_back(node);
        nodePrev.push_back(node);
        nodeSame.push_back(firstNode[point]);
        firstNode[point] = node;
        return node;
    };
    for (uint32_t k = 0; k < outline.size(); k++) {
        newNode(outline[k]);
        nodeNext[k] = k + 1 == outline.size() ? 0 : k + 1;
        nodePrev[k] = k == 0 ? static_cast<uint32_t>(outline.size() - 1) : k - 1;
    }
    auto polygon = [&] {
        std::vector<uint32_t> poly;
        uint32_t node = 0;
        do {
            poly.push_back(nodePoint[node]);
            node = nodeNext[node];
        } while (node != 0);
        return poly;
    };

    // The polygon's points, which bridges may reach, and every edge a bridge may not cross:
    // the outline's, the holes' (those of a hole left out no longer count) and the bridges'.
    struct Wall {
        uint32_t a, b;
        std::size_t hole;  // its place in order, or holes.size()
    };
    PlanBounds box;
    for (const Vec4& p : pts) box.Add(p);
    PlanGrid targets(box, pts.size()), grid(box, pts.size());
    std::vector<Wall> walls;
    uint64_t looks = 0;
    auto fileRing = [&](const std::vector<uint32_t>& ring, std::size_t hole) {
        for (std::size_t k = 0; k < ring.size(); k++) {
            Wall w{ring[k], ring[(k + 1) % ring.size()], hole};
            looks += 1 + grid.FileAlong(static_cast<uint32_t>(walls.size()), pts[w.a], pts[w.b]);
            walls.push_back(w);
        }
    };
    fileRing(outline, holes.size());
    for (std::size_t hi = 0; hi < order.size(); hi++) fileRing(holes[order[hi]], hi);
    for (uint32_t i : outline) targets.File(i, pts[i]);
    std::vector<char> leftOut(holes.size() + 1, 0);
    Visits visits(walls.size() + holes.size());

    // An edge that merely ends where the bridge does is no obstacle: whether the bridge
    // runs along it is told by the corners it leaves.
    auto blocked = [&](uint32_t from, uint32_t to) {
        visits.Next();
        return grid.Along(pts[from], pts[to], [&](int col, int row) {
            return grid.Items(col, row, &looks, [&](uint32_t e) {
                const Wall& w = walls[e];
                if (!visits.First(e) || leftOut[w.hole]) return false;
                if (w.a == from || w.b == from || w.a == to || w.b == to) return false;
                return SegmentsMeet(pts[from], pts[to], pts[w.a], pts[w.b]);
            });
        });
    };
    // The node of t whose corner a bridge towards d leaves from, or NONE.
    auto cornerOf = [&](uint32_t t, const Vec4& d) {
        for (uint32_t node = firstNode[t]; node != NONE; node = nodeSame[node]) {
            looks++;
            if (InsideCorner(pts[nodePoint[nodePrev[node]]], pts[t], pts[nodePoint[nodeNext[node]]], d)) return node;
        }
        return NONE;
    };
    auto join = [&](const std::vector<uint32_t>& hole, std::size_t hk, uint32_t node, bool pinched) {
        std::size_t n = hole.size();
        uint32_t h = hole[hk], t = nodePoint[node], after = nodeNext[node];
        auto add = [&](uint32_t point) {
            if (firstNode[point] == NONE) targets.File(point, pts[point]);
            uint32_t added = newNode(point);
            nodeNext[node] = added;
            nodePrev[added] = node;
            nodeNext[added] = after;
            nodePrev[after] = added;
            node = added;
        };
        // A hole that touches the polygon at t is pinched in at the common point.
        for (std::size_t j = pinched ? 1 : 0; j <= (pinched ? n - 1 : n); j++) add(hole[(hk + j) % n]);
        add(t);
        if (!pinched) {
            looks += grid.FileAlong(static_cast<uint32_t>(walls.size()), pts[h], pts[t]);
            walls.push_back(Wall{h, t, holes.size()});
        }
    };

    for (std::size_t hi = 0; hi < order.size(); hi++) {
        const std::vector<uint32_t>& hole = holes[order[hi]];
        std::size_t n = hole.size();
        std::vector<std::size_t> byX(n);
        for (std::size_t k = 0; k < n; k++) byX[k] = k;
        std::stable_sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return pts[hole[a]].x > pts[hole[b]].x; });
        bool joined = false;
        for (std::size_t k = 0; k < n && !joined; k++) {
            std::size_t hk = byX[k];
            const Vec4& h = pts[hole[hk]];
            const Vec4& behind = pts[hole[(hk + n - 1) % n]];
            const Vec4& ahead = pts[hole[(hk + 1) % n]];
            NearestFirst nearest(targets, pts, h);
            uint32_t t = 0;
            while (!joined && nearest.Next([&](uint32_t i) { return firstNode[i] != NONE; }, &t, &looks)) {
                if (ChargeLooks(meter, &looks)) return polygon();
                bool pinched = SamePlan(h, pts[t]);
                // Pinched in, the hole goes in the corner its first edge leaves into.
                uint32_t node = cornerOf(t, pinched ? ahead : h);
                if (pinched && node == NONE) node = firstNode[t];
                if (node == NONE || (!pinched && !InsideCorner(behind, h, ahead, pts[t])) || blocked(hole[hk], t))
                    continue;
                join(hole, hk, node, pinched);
                joined = true;
            }
        }
        if (!joined) leftOut[hi] = 1;
    }
    for (std::size_t hi = 0; hi < order.size(); hi++) (*leftOutHoles)[order[hi]] = leftOut[hi];
    meter->Step(looks / GRID_LOOKS_PER_UNIT);
    return polygon();
}

// Drops every point at the plan position of the one before it, the first point's repeat at
// the end included.
void DropRepeats(std::vector<Vec4>* pts)
{
    std::vector<Vec4> kept;
    for (const Vec4& p : *pts)
        if (kept.empty() || !SamePlan(kept.back(), p)) kept.push_back(p);
    while (kept.size() > 1 && SamePlan(kept.front(), kept.back())) kept.pop_back();
    *pts = std::move(kept);
}

// The contour's plan points without repeated points (the closing repeat of imported
// polygons included) and without the inner points of straight runs, counter-clockwise
// when ccw and clockwise otherwise. Neither adds to the shape, and both make every ear at
// them degenerate.
std::vector<Vec4> CleanContour(const PathRecord* path, bool ccw)
{
    std::vector<Vec4> pts;
    for (const PointNode* p : ListItems<PointNode>(path->points)) pts.push_back(p->position);
    DropRepeats(&pts);
    bool changed = true;
    while (changed && pts.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; i++) {
            const Vec4& a = pts[(i + pts.size() - 1) % pts.size()];
            const Vec4& b = pts[i];
            const Vec4& c = pts[(i + 1) % pts.size()];
            if (SamePlan(a, b) || std::fabs(Turn(a, b, c)) < EPSILON) {
                pts.erase(pts.begin() + i);
                changed = true;
                i--;
            }
        }
    }
    if (pts.size() < 3) return {};
    double area = 0;
    for (std::size_t i = 0; i < pts.size(); i++) area += Turn(Vec4Make(0, 0, 0), pts[i], pts[(i + 1) % pts.size()]);
    if ((area > 0) != ccw) std::reverse(pts.begin(), pts.end());
    return pts;
}

// A hole lies inside the outline, though it may touch it at corners (the middle of two
// crossing bars that the region exclusion leaves). The outline's edges are filed in grid,
// edge k ending at point k.
bool HoleInside(const std::vector<Vec4>& outline, const PlanGrid& grid, Visits* visits, const std::vector<Vec4>& hole,
                WorkMeter* meter)
{
    auto edge = [&](uint32_t k, const Vec4** a, const Vec4** b) {
        *a = &outline[k];
        *b = &outline[k == 0 ? outline.size() - 1 : k - 1];
        return true;
    };
    bool within = false;
    for (std::size_t i = 0; i < hole.size(); i++) {
        uint64_t looks = 0;
        int corner = PlanClass(grid, visits, edge, hole[i], &looks);
        if (corner != 2 && !within) {
            Vec4 mid;
            Vec4Lerp(&mid, &hole[i], &hole[(i + 1) % hole.size()], 0.5);
            within = corner == 1 || PlanClass(grid, visits, edge, mid, &looks) == 1;
        }
        if (ChargeLooks(meter, &looks) || corner == 2) return false;
    }
    return within;
}

// The region's boundary where its contours touch (a corner on another contour's corner or
// edge, edges along each other): each contour's edges split at the points of other contours
// that lie on them, the edges that two contours share (which run opposite ways, the inside
// on their left) dropped, and what is left walked again into rings, taking at each point
// the edge that leaves the same stretch of the inside as the edge it came in by: the
// counter-clockwise rings are outlines, the clockwise ones holes, each hole with the
// smallest outline around it. A ring then meets itself or another only at points, as a
// hole pinched in by the bridges does, and the walls that follow the rings meet the caps
// edge for edge. groups gets each outline with its holes; false when no contours touch (or
// the walk does not close, which contours that touch without crossing never give), and
// groups is left alone. Told to stop, true with nothing in groups.
bool UntangleTouchingContours(const std::vector<std::vector<Vec4>>& contours,
                              std::vector<std::vector<std::vector<Vec4>>>* groups, WorkMeter* meter)
{
    std::vector<Vec4> pts;
    std::vector<uint32_t> ringOf, nextOf;
    PlanBounds box;
    for (std::size_t k = 0; k < contours.size(); k++) {
        uint32_t first = static_cast<uint32_t>(pts.size());
        for (std::size_t i = 0; i < contours[k].size(); i++) {
            pts.push_back(contours[k][i]);
            box.Add(contours[k][i]);
            ringOf.push_back(static_cast<uint32_t>(k));
            nextOf.push_back(i + 1 == contours[k].size() ? first : static_cast<uint32_t>(pts.size()));
        }
    }
    const uint32_t n = static_cast<uint32_t>(pts.size());
    // Edge i runs from point i to the next of its contour.
    PlanGrid edges(box, n);
    uint64_t looks = 0;
    for (uint32_t i = 0; i < n; i++) looks += 1 + edges.FileAlong(i, pts[i], pts[nextOf[i]]);
    if (ChargeLooks(meter, &looks)) return true;
    // The points of other contours on each edge, by how far along it.
    std::vector<std::vector<std::pair<double, uint32_t>>> splits(n);
    bool touching = false;
    Visits visits(n);
    for (uint32_t j = 0; j < n; j++) {
        const Vec4& p = pts[j];
        visits.Next();
        // An edge that meets p passes near it, so is filed in p's cell.
        edges.Items(edges.Col(p.x), edges.Row(p.y), &looks, [&](uint32_t e) {
            if (ringOf[e] == ringOf[j] || !visits.First(e)) return false;
            const Vec4& a = pts[e];
            const Vec4& b = pts[nextOf[e]];
            if (!SegmentsMeet(a, b, p, p)) return false;
            touching = true;
            if (!SamePlan(a, p) && !SamePlan(b, p)) {
                double dx = b.x - a.x, dy = b.y - a.y;
                splits[e].emplace_back(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), j);
            }
            return false;
        });
        if (ChargeLooks(meter, &looks)) return true;
    }
    if (!touching) return false;

    // Each point's first point at the same place.
    std::vector<uint32_t> same(n);
    PlanGrid points(box, n);
    for (uint32_t j = 0; j < n; j++) {
        const Vec4& p = pts[j];
        same[j] = j;
        points.InBox(p.x, p.y, p.x, p.y, GRID_MARGIN, [&](int col, int row) {
            return points.Items(col, row, &looks, [&](uint32_t k) {
                if (same[k] != k || !SamePlan(pts[k], p)) return false;
                same[j] = k;
                return true;
            });
        });
        points.File(j, p);
        if (ChargeLooks(meter, &looks)) return true;
    }

    // The edges between places (first points), those shared by two contours dropped.
    struct Edge {
        uint32_t from, to;
        bool live;
    };
    std::vector<Edge> all;
    std::vector<uint32_t> ring;
    auto addRing = [&]() {
        std::vector<uint32_t> kept;
        for (uint32_t p : ring)
            if (kept.empty() || kept.back() != p) kept.push_back(p);
        while (kept.size() > 1 && kept.front() == kept.back()) kept.pop_back();
        if (kept.size() < 2) return;
        for (std::size_t i = 0; i < kept.size(); i++) all.push_back(Edge{kept[i], kept[(i + 1) % kept.size()], true});
    };
    for (uint32_t i = 0; i < n; i++) {
        if (i > 0 && ringOf[i] != ringOf[i - 1]) {
            addRing();
            ring.clear();
        }
        ring.push_back(same[i]);
        std::sort(splits[i].begin(), splits[i].end());
        for (const auto& s : splits[i]) ring.push_back(same[s.second]);
        looks += 1 + splits[i].size();
    }
    addRing();
    std::unordered_map<uint64_t, std::vector<uint32_t>> unmatched;
    auto key = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
    for (uint32_t e = 0; e < all.size(); e++) {
        auto back = unmatched.find(key(all[e].to, all[e].from));
        if (back != unmatched.end() && !back->second.empty()) {
            all[back->second.back()].live = false;
            all[e].live = false;
            back->second.pop_back();
        } else {
            unmatched[key(all[e].from, all[e].to)].push_back(e);
        }
    }
    std::vector<std::vector<uint32_t>> leaving(n);
    for (uint32_t e = 0; e < all.size(); e++)
        if (all[e].live) leaving[all[e].from].push_back(e);

    // The walk: from an edge coming in from u, the first edge leaving clockwise from the
    // way back to u bounds the same stretch of the inside.
    std::vector<char> used(all.size(), 0);
    std::vector<std::vector<Vec4>> outlines, holes;
    std::vector<double> outlineAreas;
    for (uint32_t start = 0; start < all.size(); start++) {
        if (!all[start].live || used[start]) continue;
        std::vector<Vec4> walked;
        uint32_t e = start;
        used[e] = 1;
        for (;;) {
            walked.push_back(pts[all[e].from]);
            const Vec4& u = pts[all[e].from];
            const Vec4& v = pts[all[e].to];
            double back = std::atan2(u.y - v.y, u.x - v.x);
            uint32_t best = UINT32_MAX;
            double bestTurn = HUGE_VAL;
            for (uint32_t f : leaving[all[e].to]) {
                looks++;
                if (used[f] && f != start) continue;
                const Vec4& w = pts[all[f].to];
                double turn = back - std::atan2(w.y - v.y, w.x - v.x);
                while (turn <= 0) turn += FULL_TURN;
                while (turn > FULL_TURN) turn -= FULL_TURN;
                if (turn < bestTurn) bestTurn = turn, best = f;
            }
            if (best == UINT32_MAX) return false;
            if (best == start) break;
            used[best] = 1;
            e = best;
        }
        if (ChargeLooks(meter, &looks)) return true;
        if (walked.size() < 3) continue;
        double area = 0;
        for (std::size_t i = 0; i < walked.size(); i++) area += Turn(Vec4Make(0, 0, 0), walked[i], walked[(i + 1) % walked.size()]);
        if (area > 0) {
            outlines.push_back(std::move(walked));
            outlineAreas.push_back(area);
        } else if (area < 0) {
            holes.push_back(std::move(walked));
        }
    }

    // Each hole in the smallest outline around it: one of its points strictly inside, or,
    // all of them on the outline, the middle of one of its edges.
    std::vector<std::vector<std::vector<Vec4>>> found(outlines.size());
    for (std::size_t k = 0; k < outlines.size(); k++) found[k].push_back(outlines[k]);
    std::vector<PlanBounds> bounds(outlines.size());
    for (std::size_t k = 0; k < outlines.size(); k++)
        for (const Vec4& p : outlines[k]) bounds[k].Add(p);
    std::vector<std::unique_ptr<PlanGrid>> grids(outlines.size());
    std::vector<std::unique_ptr<Visits>> marks(outlines.size());
    auto inside = [&](std::size_t k, const std::vector<Vec4>& hole) {
        const std::vector<Vec4>& outline = outlines[k];
        if (!grids[k]) {
            grids[k] = std::make_unique<PlanGrid>(bounds[k], outline.size());
            for (std::size_t i = 0; i < outline.size(); i++)
                looks += 1 + grids[k]->FileAlong(static_cast<uint32_t>(i), outline[i], outline[i == 0 ? outline.size() - 1 : i - 1]);
            marks[k] = std::make_unique<Visits>(outline.size());
        }
        auto edge = [&](uint32_t i, const Vec4** a, const Vec4** b) {
            *a = &outline[i];
            *b = &outline[i == 0 ? outline.size() - 1 : i - 1];
            return true;
        };
        for (const Vec4& p : hole) {
            int place = PlanClass(*grids[k], marks[k].get(), edge, p, &looks);
            if (place != 3) return place == 1;
        }
        for (std::size_t i = 0; i < hole.size(); i++) {
            Vec4 mid;
            Vec4Lerp(&mid, &hole[i], &hole[(i + 1) % hole.size()], 0.5);
            int place = PlanClass(*grids[k], marks[k].get(), edge, mid, &looks);
            if (place != 3) return place == 1;
        }
        return false;
    };
    for (std::vector<Vec4>& hole : holes) {
        PlanBounds hb;
        for (const Vec4& p : hole) hb.Add(p);
        std::size_t home = outlines.size();
        for (std::size_t k = 0; k < outlines.size(); k++) {
            looks++;
            const PlanBounds& b = bounds[k];
            if (hb.x0 < b.x0 || hb.y0 < b.y0 || hb.x1 > b.x1 || hb.y1 > b.y1) continue;
            if (home < outlines.size() && outlineAreas[home] <= outlineAreas[k]) continue;
            if (outlines.size() == 1 || inside(k, hole)) home = k;
        }
        if (ChargeLooks(meter, &looks)) return true;
        if (home < outlines.size()) found[home].push_back(std::move(hole));
    }
    *groups = std::move(found);
    return true;
}

// Cuts the cap of an outline (counter-clockwise) and its holes (clockwise), appending their
// points to pts, the rings it keeps (as indexes into pts) to rings and the cap's triangles
// to cap. A hole the bridges can not join is left out of the walls too, so that the slab
// is closed. False when the cap can not be cut, or when meter says stop.
bool CapContours(std::vector<std::vector<Vec4>>* group, std::vector<Vec4>* allPts,
                 std::vector<std::vector<uint32_t>>* rings, std::vector<Triangle>* allCap, WorkMeter* meter)
{
    std::vector<std::vector<Vec4>>& contours = *group;
    std::vector<Vec4> pts;
    std::vector<uint32_t> firsts;
    for (const std::vector<Vec4>& c : contours) {
        firsts.push_back(static_cast<uint32_t>(pts.size()));
        pts.insert(pts.end(), c.begin(), c.end());
    }
    auto ring = [&](std::size_t k) {
        std::vector<uint32_t> r(contours[k].size());
        for (std::size_t i = 0; i < r.size(); i++) r[i] = firsts[k] + static_cast<uint32_t>(i);
        return r;
    };
    std::vector<Triangle> cap;
    std::vector<std::vector<uint32_t>> holes;
    for (std::size_t k = 1; k < contours.size(); k++) holes.push_back(ring(k));
    std::vector<char> leftOut(holes.size(), 0);
    std::vector<uint32_t> joined = BridgeHoles(pts, ring(0), holes, &leftOut, meter);
    std::size_t kept = 1;
    for (std::size_t k = 1; k < contours.size(); k++) {
        if (leftOut[k - 1]) continue;
        firsts[kept] = firsts[k];
        if (kept != k) contours[kept] = std::move(contours[k]);
        kept++;
    }
    contours.resize(kept);
    bool capped = !meter->stopped && EarClip(pts, joined, &cap, meter);
    if (!capped && !holes.empty() && !meter->stopped) {
        // Rather the outline without its holes than no solid at all.
        cap.clear();
        contours.resize(1);
        capped = EarClip(pts, ring(0), &cap, meter);
    }
    if (!capped) return false;
    const uint32_t offset = static_cast<uint32_t>(allPts->size());
    allPts->insert(allPts->end(), pts.begin(), pts.end());
    for (std::size_t k = 0; k < contours.size(); k++) {
        rings->push_back(ring(k));
        for (uint32_t& i : rings->back()) i += offset;
    }
    for (const Triangle& tri : cap) allCap->push_back(Triangle{tri.a + offset, tri.b + offset, tri.c + offset});
    return true;
}

// The extrusion of an outline (counter-clockwise) and its holes (clockwise), every point
// taken through t and then raised by height for the top. Null when the caps can not be
// triangulated; holes that do not lie inside the outline are left out, and holes that touch
// the outline or each other take their area out of the slab with what they touch.
SolidRecord* ExtrudeContours(std::vector<std::vector<Vec4>> contours, double height, const Matrix4* t, int32_t shape,
                             int32_t holedShape)
{
    // Checking the holes and cutting the caps are the work that grows faster than the
    // points: told to stop there, no solid.
    WorkMeter meter;
    const std::vector<Vec4>& outline = contours[0];
    if (contours.size() > 1) {
        PlanBounds box;
        for (const Vec4& p : outline) box.Add(p);
        PlanGrid grid(box, outline.size());
        uint64_t looks = 0;
        for (std::size_t k = 0; k < outline.size(); k++)
            looks += 1 + grid.FileAlong(static_cast<uint32_t>(k), outline[k], outline[k == 0 ? outline.size() - 1 : k - 1]);
        ChargeLooks(&meter, &looks);
        Visits visits(outline.size());
        std::size_t kept = 1;
        for (std::size_t k = 1; k < contours.size(); k++) {
            if (!HoleInside(outline, grid, &visits, contours[k], &meter)) continue;
            if (kept != k) contours[kept] = std::move(contours[k]);
            kept++;
        }
        contours.resize(kept);
    }
    if (meter.stopped) return nullptr;
    std::vector<std::vector<std::vector<Vec4>>> groups;
    bool untangled = contours.size() > 1 && UntangleTouchingContours(contours, &groups, &meter);
    if (meter.stopped) return nullptr;
    if (!untangled) groups.push_back(std::move(contours));
    std::vector<Vec4> pts;
    std::vector<std::vector<uint32_t>> rings;
    std::vector<Triangle> cap;
    for (std::vector<std::vector<Vec4>>& group : groups)
        if (!CapContours(&group, &pts, &rings, &cap, &meter)) return nullptr;
    if (meter.Flush() || rings.empty()) return nullptr;

    MeshBuilder mesh(untangled || rings.size() > 1 ? holedShape : shape);
    std::vector<uint32_t> top(pts.size()), bottom(pts.size());
    for (const std::vector<uint32_t>& r : rings) {
        for (uint32_t i : r) {
            Vec4 p = pts[i];
            Vec4Transform(&p, t);
            p.z += height;
            top[i] = mesh.Point(p);
        }
        for (uint32_t i : r) {
            Vec4 p = pts[i];
            Vec4Transform(&p, t);
            bottom[i] = mesh.Point(p);
        }
    }
    for (const std::vector<uint32_t>& r : rings) {
        for (std::size_t i = 0; i < r.size(); i++) {
            uint32_t a = r[i], b = r[(i + 1) % r.size()];
            mesh.Face(top[a], bottom[a], bottom[b]);
            mesh.Face(top[a], bottom[b], top[b]);
        }
    }
    for (const Triangle& tri : cap) mesh.Face(top[tri.a], top[tri.b], top[tri.c]);
    for (const Triangle& tri : cap) mesh.Face(bottom[tri.c], bottom[tri.b], bottom[tri.a]);
    SolidRecord* solid = mesh.Finish();
    // A downward extrusion has its rings the other way up.
    if (solid && height < 0)
        for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) FaceFlip(f);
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
        if (!SamePlan(p->position, first->position)) return SlopeTransform(t, first->position, p->position, slope);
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
                  std::vector<Triangle>* out, WorkMeter* meter)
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
    return EarClip(pts, map, out, meter);
}

}  // namespace

int32_t PolygonIsEar(const Vec4* points, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t count, const uint32_t* map)
{
    const Vec4& a = points[map[i0]];
    const Vec4& b = points[map[i1]];
    const Vec4& c = points[map[i2]];
    if (Turn(a, b, c) < EPSILON) return 0;
    for (uint32_t j = 0; j < count; j++) {
        if (j == i0 || j == i1 || j == i2) continue;
        const Vec4& p = points[map[j]];
        // The repeated ends of a hole's bridge are the corners themselves, not obstacles.
        if (SamePlan(p, a) || SamePlan(p, b) || SamePlan(p, c)) continue;
        if (InTriangle(a, b, c, p)) return 0;
    }
    return 1;
}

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
    std::vector<Vec4> outline = CleanContour(path, true);
    if (outline.empty()) return nullptr;
    return ExtrudeContours({outline}, height, matrix, SOLID_SHAPE_EXTRUSION, SOLID_SHAPE_EXTRUSION);
}

SolidRecord* SolidExtrudeSloped(const PathRecord* path, double thickness, double slope)
{
    Matrix4 t;
    if (!ContourSlope(&t, path, slope)) return nullptr;
    return SolidExtrudePath(path, AtLeast(thickness, EPSILON), &t);
}

SolidRecord* SolidExtrude(const RegionRecord* region, uint32_t smoothing, double height, double slope)
{
    if (!(height > 0) || !region->contours->head) return nullptr;
    RegionRecord* smoothed = nullptr;
    if (smoothing != 1) {
        smoothed = RegionSmooth(region, static_cast<int32_t>(smoothing));
        if (!smoothed) return nullptr;
        region = smoothed;
    }
    SolidRecord* solid = nullptr;
    std::vector<std::vector<Vec4>> contours;
    Matrix4 t;
    const PathRecord* outline = region->contours->head ? static_cast<const PathRecord*>(region->contours->head->item) : nullptr;
    if (outline && ContourSlope(&t, outline, slope)) {
        for (const PathRecord* c : ListItems<PathRecord>(region->contours)) {
            std::vector<Vec4> pts = CleanContour(c, contours.empty());
            if (pts.empty() && contours.empty()) break;
            if (!pts.empty()) contours.push_back(std::move(pts));
        }
        if (!contours.empty())
            solid = ExtrudeContours(contours, height, &t, SOLID_SHAPE_EXTRUSION, SOLID_SHAPE_SUBTRACTION);
    }
    RegionDestroy(&smoothed);
    return solid;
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
    DropRepeats(&pts);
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
    SolidRecord* solid = nullptr;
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
    if (meter.Flush()) {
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
    for (std::size_t i = 0; i < order.size(); i++) area += Turn(Vec4Make(0, 0, 0), contours[0][order[i]], contours[0][order[(i + 1) % order.size()]]);
    if (area < 0) std::reverse(order.begin(), order.end());

    std::vector<Vec4> pts;
    for (const auto& contour : contours) pts.insert(pts.end(), contour.begin(), contour.end());
    uint32_t lastFirst = static_cast<uint32_t>((contours.size() - 1) * c);
    std::vector<Triangle> bottom, top;
    WorkMeter meter;
    bool capped = CapTriangles(pts, 0, order, &bottom, &meter) && CapTriangles(pts, lastFirst, order, &top, &meter);
    if (meter.Flush() || !capped) return nullptr;
    MeshBuilder mesh(SOLID_SHAPE_LOFT);
    for (const Vec4& p : pts) mesh.Point(p);
    std::size_t k = order.size();
    for (uint32_t j = 0; j + 1 < contours.size(); j++) {
        uint32_t L = j * c, U = (j + 1) * c;
        for (std::size_t i = 0; i < k; i++) {
            uint32_t a = order[i], b = order[(i + 1) % k];
            mesh.Face(L + a, U + b, U + a);
            mesh.Face(L + a, L + b, U + b);
        }
    }
    for (const Triangle& t : bottom) mesh.Face(t.c, t.b, t.a);
    for (const Triangle& t : top) mesh.Face(t.a, t.b, t.c);
    SolidRecord* solid = mesh.Finish();
    // A stack that runs downwards has its first contour on top.
    if (solid && SolidVolume(solid) < 0)
        for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) FaceFlip(f);
    return solid;
}
