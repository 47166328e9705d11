#include "geometry/slab_contours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/work_prices.h"

namespace {

double Turn(const Vec4& a, const Vec4& b, const Vec4& c) { return SlabContoursTurn(a, b, c); }
bool SamePlan(const Vec4& a, const Vec4& b) { return SlabContoursSamePlan(a, b); }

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

// Whether the edge a-b crosses the ray from p towards +x (or towards -x): the crossings
// that tell inside from outside.
bool CrossesBeside(const Vec4& a, const Vec4& b, const Vec4& p, bool toLeft)
{
    if ((a.y > p.y) == (b.y > p.y)) return false;
    double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    return toLeft ? x < p.x : p.x < x;
}

// How far from a point or a segment the grid below looks for what may touch it: well past
// the tolerance of the tests above, by which a point within EPSILON / length of a segment's
// line meets it (so at most some 1e-5 away).
constexpr double GRID_MARGIN = 1e-4;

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
    // then true. looks counts the cell and its items. The items of forgotten ids are unlinked
    // as they are met, so that a cell that many passing items were filed in is looked at for
    // those still there.
    template <typename F>
    bool Items(int col, int row, uint64_t* looks, F f) const
    {
        ++*looks;
        for (uint32_t* link = &first_[Index(col, row)]; *link != NONE;) {
            const Entry& e = entries_[*link];
            ++*looks;
            if (e.id < forgotten_.size() && forgotten_[e.id]) {
                *link = e.next;
                continue;
            }
            if (f(e.id)) return true;
            link = &entries_[*link].next;
        }
        return false;
    }

    // Forgets id: whatever was filed for it is gone.
    void Forget(uint32_t id)
    {
        if (forgotten_.size() <= id) forgotten_.resize(id + 1, 0);
        forgotten_[id] = 1;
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

    // The same for the cells within reach of the triangle a b c, column by column: a long
    // thin triangle across the grid passes near far fewer cells than its box holds.
    template <typename Visit>
    bool NearTriangle(const Vec4& a, const Vec4& b, const Vec4& c, double reach, Visit visit) const
    {
        double xa = std::min({a.x, b.x, c.x}) - reach, xb = std::max({a.x, b.x, c.x}) + reach;
        int c0 = Col(xa), c1 = Col(xb);
        // Over a column or two the box is as near.
        if (!(reach < HUGE_VAL) || c1 - c0 < 2)
            return InBox(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                         std::max({a.y, b.y, c.y}), reach, visit);
        const Vec4* corner[3] = {&a, &b, &c};
        for (int col = c0; col <= c1; col++) {
            // The sides over the column's width, widened by the reach: a point within reach of
            // the triangle lies within reach of a point of the triangle there.
            double lx = (col == c0 ? xa : x0_ + col * cell_) - reach;
            double rx = (col == c1 ? xb : x0_ + (col + 1) * cell_) + reach;
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (int k = 0; k < 3; k++) {
                const Vec4& p = *corner[k];
                const Vec4& q = *corner[(k + 1) % 3];
                double from = std::max(lx, std::min(p.x, q.x)), to = std::min(rx, std::max(p.x, q.x));
                if (from > to) continue;
                double dx = q.x - p.x;
                double ya = dx == 0 ? p.y : p.y + (from - p.x) / dx * (q.y - p.y);
                double yb = dx == 0 ? q.y : p.y + (to - p.x) / dx * (q.y - p.y);
                lo = std::min({lo, ya, yb});
                hi = std::max({hi, ya, yb});
            }
            if (lo > hi) continue;
            for (int r = Row(lo - reach), r1 = Row(hi + reach); r <= r1; r++)
                if (visit(col, r)) return true;
        }
        return false;
    }

    // The same for the cells of p's row from p's column to the nearer end of the row.
    // toLeft tells which.
    template <typename Visit>
    bool Beside(const Vec4& p, bool* toLeft, Visit visit) const
    {
        int r = Row(p.y), col = Col(p.x);
        *toLeft = col < nx_ - 1 - col;
        for (int c = col; c >= 0 && c < nx_; c += *toLeft ? -1 : 1)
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
    // A question unlinks the items of forgotten ids.
    mutable std::vector<uint32_t> first_;
    mutable std::vector<Entry> entries_;
    std::vector<char> forgotten_;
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
    // An edge that crosses the ray from p along its row does so in a cell of that row. The
    // ray runs to the nearer end of the row: from the rim of a fan of edges (holes that share
    // a point), the way across crosses most of them and the way out few.
    bool inside = false, toLeft = false;
    visits->Next();
    grid.Beside(p, &toLeft, [&](int col, int row) {
        return grid.Items(col, row, looks, [&](uint32_t id) {
            if (visits->First(id) && edge(id, &a, &b) && CrossesBeside(*a, *b, p, toLeft)) inside = !inside;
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
bool EarClip(const std::vector<Vec4>& pts, const std::vector<uint32_t>& map, std::vector<SlabTriangle>* out,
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
    // The corners at one position are filed once, the first of them standing for all, with
    // the count of them still alive: where many rings pass through one point, an ear near it
    // looks at one corner there, not at each.
    std::vector<uint32_t> standIn(m), aliveAt(m, 0);
    uint64_t looks = 0;
    for (uint32_t i = 0; i < m; i++) {
        next[i] = i + 1 == m ? 0 : i + 1;
        prev[i] = i == 0 ? m - 1 : i - 1;
        const Vec4& p = at(i);
        standIn[i] = i;
        corners.Items(corners.Col(p.x), corners.Row(p.y), &looks, [&](uint32_t j) {
            if (at(j).x != p.x || at(j).y != p.y) return false;
            standIn[i] = j;
            return true;
        });
        if (standIn[i] == i) corners.File(i, p);
        aliveAt[standIn[i]]++;
        // Each corner stands for the edge that ends at it, filed under the corner's index
        // until the edge changes; then under a new id, the old one forgotten, so that cut
        // edges leave the cells they were filed in.
        looks += 1 + edges.FileAlong(i, at(i), at(prev[i]));
    }
    std::vector<uint32_t> edgeId(m), cornerOf(m);
    for (uint32_t i = 0; i < m; i++) edgeId[i] = cornerOf[i] = i;
    auto edge = [&](uint32_t id, const Vec4** a, const Vec4** b) {
        uint32_t i = cornerOf[id];
        if (!alive[i] || edgeId[i] != id) return false;
        *a = &at(i);
        *b = &at(prev[i]);
        return true;
    };
    Visits visits(2 * m);
    uint32_t attempts = 2 * m;
    uint32_t a = m - 1;
    // The points dropped without a triangle that lie on the edge from each corner to the
    // next, in order: the ear cut from that edge takes them as corners too, so that the cap
    // meets the walls at every point they share.
    std::vector<std::vector<uint32_t>> along(m);
    // The corners that turn right are no ears and no straight points either: the walk passes
    // a run of them at once, each still an attempt. Cutting ears keeps the corners in the
    // order of their indexes, so that the next corner that may be an ear is the next index
    // of those that may, and a run's length is the count of live corners between, kept in a
    // Fenwick tree: a hole of thousands of corners turning right, walked round for each ear
    // cut elsewhere, costs no more than a handful.
    const uint32_t total = m;
    // One bit a corner, set for those that may be ears.
    std::vector<uint64_t> mayBeEars((total + 63) / 64, 0);
    auto mayBeEar = [&](uint32_t b) { return (mayBeEars[b / 64] >> (b % 64) & 1) != 0; };
    // The next corner after b that may be an ear, round the end; NONE if there is none.
    auto nextMayBeEar = [&](uint32_t b) {
        const uint32_t words = static_cast<uint32_t>(mayBeEars.size());
        uint32_t w = b / 64;
        uint64_t bits = (b % 64 == 63 ? 0 : mayBeEars[w] >> (b % 64 + 1) << (b % 64 + 1));
        for (uint32_t k = 0; k <= words; k++) {
            if (bits) return w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
            w = w + 1 == words ? 0 : w + 1;
            bits = mayBeEars[w];
        }
        return static_cast<uint32_t>(UINT32_MAX);
    };
    std::vector<uint32_t> live(total + 1, 0);
    for (uint32_t i = 1; i <= total; i++) {
        live[i] += 1;
        if (i + (i & -i) <= total) live[i + (i & -i)] += live[i];
    }
    auto liveBefore = [&](uint32_t i) {
        uint32_t count = 0;
        for (; i > 0; i -= i & -i) count += live[i];
        return count;
    };
    auto refresh = [&](uint32_t b) {
        double turn = Turn(at(prev[b]), at(b), at(next[b]));
        if (std::fabs(turn) < EPSILON || turn >= EPSILON) mayBeEars[b / 64] |= uint64_t(1) << (b % 64);
        else mayBeEars[b / 64] &= ~(uint64_t(1) << (b % 64));
        looks += GRID_LOOKS_PER_UNIT;
    };
    for (uint32_t i = 0; i < total; i++) refresh(i);
    // Drops corner b; the walk goes on from the corner after it.
    auto drop = [&](uint32_t b) {
        uint32_t before = prev[b], after = next[b];
        along[b].clear();
        next[before] = after;
        prev[after] = before;
        alive[b] = 0;
        if (--aliveAt[standIn[b]] == 0) corners.Forget(standIn[b]);
        edges.Forget(edgeId[b]);
        edges.Forget(edgeId[after]);
        edgeId[after] = static_cast<uint32_t>(cornerOf.size());
        cornerOf.push_back(after);
        mayBeEars[b / 64] &= ~(uint64_t(1) << (b % 64));
        for (uint32_t i = b + 1; i <= total; i += i & -i) live[i]--;
        refresh(before);
        refresh(after);
        looks += edges.FileAlong(edgeId[after], at(after), at(before));
        m--;
        attempts = 2 * m;
        a = after;
    };
    while (m > 2) {
        if (attempts == 0 || ChargeLooks(meter, &looks)) return false;
        uint32_t b = next[a];
        if (!mayBeEar(b)) {
            uint32_t to = nextMayBeEar(b);
            if (to == UINT32_MAX) return false;
            uint32_t run = to > b ? liveBefore(to) - liveBefore(b) : m - (liveBefore(b) - liveBefore(to));
            if (attempts <= run) return false;
            attempts -= run;
            looks += run;
            b = to;
            a = prev[b];
        }
        uint32_t c = next[b];
        const Vec4& A = at(a);
        const Vec4& B = at(b);
        const Vec4& C = at(c);
        double turn = Turn(A, B, C);
        // A corner within EPSILON of the line a-c that lies beyond c or before a is a sliver
        // that goes out and comes back, not a straight point: it bounds the walls' edges a-b
        // and b-c, so that the cap cuts it as an ear (when it turns left at all) rather than
        // lose it.
        bool sliver = false;
        if (std::fabs(turn) < EPSILON && !SamePlan(A, C) && !SamePlan(B, A) && !SamePlan(B, C)) {
            double dx = C.x - A.x, dy = C.y - A.y;
            double t = ((B.x - A.x) * dx + (B.y - A.y) * dy) / (dx * dx + dy * dy);
            sliver = !(t > 0 && t < 1);
        }
        if (std::fabs(turn) < EPSILON && !sliver) {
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
                if (aliveAt[j] == 0) return false;
                const Vec4& p = at(j);
                // The repeated ends of a hole's bridge are the corners themselves, not obstacles
                // (and so are a, b and c, which stand at their own positions).
                if (SamePlan(p, A) || SamePlan(p, B) || SamePlan(p, C)) return false;
                return InEar(A, B, C, p);
            });
        };
        bool ear = (turn >= EPSILON || (sliver && turn > 0)) && !corners.NearTriangle(A, B, C, GRID_MARGIN + TriangleReach(A, B, C), holds) &&
                   PlanClass(edges, &visits, edge, Vec4Make((A.x + C.x) / 2, (A.y + C.y) / 2, 0), &looks) != 2;
        if (!ear) {
            attempts--;
            a = b;
            continue;
        }
        // The last triangle closes on the edge c-a too, with what lies on it.
        FanSides(a, b, c, along[a], along[b], m == 3 ? along[c] : std::vector<uint32_t>(),
                 [&](uint32_t p, uint32_t q, uint32_t r) { out->push_back(SlabTriangle{map[p], map[q], map[r]}); });
        along[a].clear();
        drop(b);
    }
    return !meter->Step(looks / GRID_LOOKS_PER_UNIT);
}

}  // namespace

// Drops every point at the plan position of the one before it, the first point's repeat at
// the end included.
void SlabContoursDropRepeats(std::vector<Vec4>* pts)
{
    std::vector<Vec4> kept;
    for (const Vec4& p : *pts)
        if (kept.empty() || !SamePlan(kept.back(), p)) kept.push_back(p);
    while (kept.size() > 1 && SamePlan(kept.front(), kept.back())) kept.pop_back();
    *pts = std::move(kept);
}

namespace {

// Whether b adds nothing to the contour between a and c: it stands where a does, or a, b and c
// lie on one line (either way along it). Told against the edges' own lengths, so that a fine
// curve keeps its points at any scale, with what the rounding of coordinates as far from the
// origin as `reach` allows besides.
bool Straight(const Vec4& a, const Vec4& b, const Vec4& c, double reach)
{
    if (SamePlan(a, b)) return true;
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double u = std::hypot(ux, uy), v = std::hypot(vx, vy);
    // The sine of the turn below a part in ten billion, or b off the line by less than the
    // coordinates' rounding.
    return std::fabs(ux * vy - uy * vx) <= u * v * 1e-10 + (u + v) * reach * 1e-15;
}

}  // namespace

// The contour's plan points without repeated points (the closing repeat of imported
// polygons included) and without the inner points of straight runs, counter-clockwise
// when ccw and clockwise otherwise. Neither adds to the shape, and both make every ear at
// them degenerate.
std::vector<Vec4> SlabContoursClean(const PathRecord* path, bool ccw)
{
    std::vector<Vec4> given;
    double reach = 0;
    for (const PointNode* p : ListItems<PointNode>(path->points)) {
        given.push_back(p->position);
        reach = std::max({reach, std::fabs(p->position.x), std::fabs(p->position.y)});
    }
    WorkMeter meter;
    // One pass: each point is looked at as it comes and taken back at most once, so that a
    // run of many points in line costs as many steps.
    std::vector<Vec4> pts;
    pts.reserve(given.size());
    for (const Vec4& p : given) {
        while (!pts.empty() && (SamePlan(pts.back(), p) || (pts.size() >= 2 && Straight(pts[pts.size() - 2], pts.back(), p, reach)))) {
            pts.pop_back();
            meter.Step();
        }
        pts.push_back(p);
        meter.Step();
    }
    // Where the contour closes, the last and the first points are looked at again, each taken
    // back in turn until both ends turn.
    std::size_t first = 0;
    for (bool changed = true; changed && pts.size() - first >= 3;) {
        changed = false;
        const std::size_t n = pts.size();
        if (Straight(pts[n - 2], pts[n - 1], pts[first], reach) || SamePlan(pts[n - 1], pts[first])) {
            pts.pop_back();
            changed = true;
        } else if (Straight(pts[n - 1], pts[first], pts[first + 1], reach)) {
            first++;
            changed = true;
        }
        meter.Step();
    }
    // What the seam answers is for the caller's own meter, which asks next.
    meter.Flush();
    pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(first));
    if (pts.size() < 3) return {};
    // About its own first point: far from the origin the products would drown the area.
    double area = 0;
    for (std::size_t i = 0; i < pts.size(); i++) area += Turn(pts[0], pts[i], pts[(i + 1) % pts.size()]);
    if ((area > 0) != ccw) std::reverse(pts.begin(), pts.end());
    return pts;
}

bool SlabContoursEarClip(const std::vector<Vec4>& pts, const std::vector<uint32_t>& map, std::vector<SlabTriangle>* out,
                         WorkMeter* meter)
{
    return EarClip(pts, map, out, meter);
}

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
