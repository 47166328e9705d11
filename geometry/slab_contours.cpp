#include "geometry/slab_contours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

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

// How near contours come before they touch: points nearer each other than this are one
// place, and a point nearer another contour's edge than this lies on it. One tolerance for
// both, so that what the touch test joins the merge of points joins too; well inside
// GRID_MARGIN, so that what touches a point is filed in its cell.
constexpr double TOUCH = 1e-7;

bool NearPoint(const Vec4& a, const Vec4& p) { return std::hypot(p.x - a.x, p.y - a.y) <= TOUCH; }

bool NearSegment(const Vec4& a, const Vec4& b, const Vec4& p)
{
    // Most edges a question meets are far off: told by their box first.
    if (p.x < std::min(a.x, b.x) - TOUCH || p.x > std::max(a.x, b.x) + TOUCH || p.y < std::min(a.y, b.y) - TOUCH ||
        p.y > std::max(a.y, b.y) + TOUCH)
        return false;
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= TOUCH;
}

// Points filed by squares of TOUCH a side, so that every point within TOUCH of a place lies
// in its square or one of the eight around it, however many points crowd one spot.
class TouchSquares {
public:
    // Calls f(id) for the ids filed in the squares around p, until it returns true: then true.
    template <typename F>
    bool Around(const Vec4& p, uint64_t* looks, F f) const
    {
        int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (int64_t dy = -1; dy <= 1; dy++)
            for (int64_t dx = -1; dx <= 1; dx++) {
                ++*looks;
                auto found = ids_.find(Key(cx + dx, cy + dy));
                if (found == ids_.end()) continue;
                for (uint32_t id : found->second) {
                    ++*looks;
                    if (f(id)) return true;
                }
            }
        return false;
    }
    void File(uint32_t id, const Vec4& p) { ids_[Key(Cell(p.x), Cell(p.y))].push_back(id); }

private:
    // Far out (or NaN) every square falls in one of two: such points are never within
    // TOUCH of another anyway.
    static int64_t Cell(double v)
    {
        double c = std::floor(v / TOUCH);
        return c > -1e18 && c < 1e18 ? static_cast<int64_t>(c) : (c > 0 ? INT64_C(2000000000000000000) : 0);
    }
    static uint64_t Key(int64_t x, int64_t y)
    {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
    }
    // Squares whose keys collide share a list: a false neighbour is told apart by distance.
    std::unordered_map<uint64_t, std::vector<uint32_t>> ids_;
};

// The region's boundary where its contours touch (a corner on another contour's corner or
// edge, edges along each other, within TOUCH): the points within TOUCH of each other merged
// into places, each contour's edges split at the places of other contours that lie on them,
// and the slab's material (inside the outline and outside every hole, a hole inside another
// hole included) bounded again. Each edge between two places counts the contours along it,
// one way less the other, which is how much the winding number steps across it; the winding
// number is 0 outside the contours that touch the outline, and outside any other group of
// touching holes 1 less the holes around it, and the material is where it is 1. Its boundary is walked into rings, taking at each
// place the edge that leaves the same stretch of material as the edge it came in by: the
// counter-clockwise rings are outlines, the clockwise ones holes, each hole with the smallest
// outline around it. A ring then meets itself or another only at points, as a hole pinched in
// by the bridges does, and the walls that follow the rings meet the caps edge for edge. The
// edges around each place are sorted by angle once, so that a place that many rings pass
// through costs no more than as many places. groups gets each outline with its holes; false
// when no contours touch (or the winding or the walk does not close, which contours that
// touch without crossing never give), and groups is left alone. Told to stop, true with
// nothing in groups.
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
    constexpr uint32_t NONE = UINT32_MAX;
    uint64_t looks = 0;

    // Each point's place: the first point within TOUCH of it that is a place itself. A place
    // knows the ring of its first point and whether points of other rings stand there too.
    std::vector<uint32_t> same(n);
    std::vector<char> shared(n, 0);
    TouchSquares squares;
    for (uint32_t j = 0; j < n; j++) {
        const Vec4& p = pts[j];
        same[j] = j;
        squares.Around(p, &looks, [&](uint32_t k) {
            if (k < same[j] && NearPoint(pts[k], p)) same[j] = k;
            return false;
        });
        if (same[j] == j) squares.File(j, p);
        else if (ringOf[same[j]] != ringOf[j]) shared[same[j]] = 1;
        if (ChargeLooks(meter, &looks)) return true;
    }

    // Edge i runs from point i to the next of its contour; the places of other contours on
    // each edge, by how far along it.
    PlanGrid edges(box, n);
    for (uint32_t i = 0; i < n; i++) looks += 1 + edges.FileAlong(i, pts[i], pts[nextOf[i]]);
    if (ChargeLooks(meter, &looks)) return true;
    std::vector<std::vector<std::pair<double, uint32_t>>> splits(n);
    bool touching = false;
    Visits visits(n);
    for (uint32_t j = 0; j < n; j++) {
        if (same[j] != j) continue;
        const Vec4& p = pts[j];
        visits.Next();
        // An edge that meets p passes near it, so is filed in p's cell.
        edges.Items(edges.Col(p.x), edges.Row(p.y), &looks, [&](uint32_t e) {
            if ((ringOf[e] == ringOf[j] && !shared[j]) || !visits.First(e)) return false;
            const Vec4& a = pts[e];
            const Vec4& b = pts[nextOf[e]];
            if (!NearSegment(a, b, p)) return false;
            touching = true;
            if (!NearPoint(a, p) && !NearPoint(b, p)) {
                double dx = b.x - a.x, dy = b.y - a.y;
                splits[e].emplace_back(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), j);
            }
            return false;
        });
        if (ChargeLooks(meter, &looks)) return true;
    }
    for (uint32_t j = 0; j < n; j++) touching = touching || shared[same[j]];
    if (!touching) return false;

    // The contours again on places, each edge split at the places on it.
    struct Edge {
        uint32_t from, to;
        bool outline;
    };
    std::vector<Edge> all;
    std::vector<uint32_t> ring;
    auto addRing = [&](bool outline) {
        std::vector<uint32_t> kept;
        for (uint32_t p : ring)
            if (kept.empty() || kept.back() != p) kept.push_back(p);
        while (kept.size() > 1 && kept.front() == kept.back()) kept.pop_back();
        if (kept.size() < 2) return;
        for (std::size_t i = 0; i < kept.size(); i++) all.push_back(Edge{kept[i], kept[(i + 1) % kept.size()], outline});
    };
    for (uint32_t i = 0; i < n; i++) {
        if (i > 0 && ringOf[i] != ringOf[i - 1]) {
            addRing(ringOf[i - 1] == 0);
            ring.clear();
        }
        ring.push_back(same[i]);
        std::sort(splits[i].begin(), splits[i].end());
        for (const auto& s : splits[i]) ring.push_back(s.second);
        looks += 1 + splits[i].size();
    }
    addRing(ringOf[n - 1] == 0);

    // The edges between two places, each once: its count of contours from the lower place to
    // the higher less the other way, the first edge of the contours each way, and whether the
    // outline runs along it.
    struct Link {
        uint32_t lo, hi;
        int32_t count;
        uint32_t firstUp, firstDown;
        bool outline;
    };
    std::vector<Link> links;
    std::vector<uint32_t> linkOf(all.size());
    {
        std::unordered_map<uint64_t, uint32_t> known;
        for (uint32_t e = 0; e < all.size(); e++) {
            uint32_t lo = std::min(all[e].from, all[e].to), hi = std::max(all[e].from, all[e].to);
            auto found = known.emplace(static_cast<uint64_t>(lo) << 32 | hi, static_cast<uint32_t>(links.size()));
            if (found.second) links.push_back(Link{lo, hi, 0, NONE, NONE, false});
            Link& link = links[found.first->second];
            link.outline = link.outline || all[e].outline;
            bool up = all[e].from == lo;
            link.count += up ? 1 : -1;
            uint32_t& first = up ? link.firstUp : link.firstDown;
            if (first == NONE) first = e;
            linkOf[e] = found.first->second;
        }
        looks += all.size();
    }
    // Around each place, the links it ends, by angle counter-clockwise: the sectors between
    // them are the stretches the winding number is counted on, sector i lying
    // counter-clockwise of link i. The links the contours cancel step it by nothing, but they
    // still join the places of the contours that touch, so that the material they enclose
    // together is counted from outside them all.
    std::vector<uint32_t> aroundFirst(n + 1, 0);
    for (const Link& link : links) aroundFirst[link.lo + 1]++, aroundFirst[link.hi + 1]++;
    for (uint32_t p = 0; p < n; p++) aroundFirst[p + 1] += aroundFirst[p];
    struct Spoke {
        double angle;
        uint32_t link, place;
    };
    std::vector<Spoke> around(aroundFirst[n]);
    {
        std::vector<uint32_t> fill(aroundFirst.begin(), aroundFirst.end() - 1);
        for (uint32_t l = 0; l < links.size(); l++) {
            const Link& link = links[l];
            const Vec4& a = pts[link.lo];
            const Vec4& b = pts[link.hi];
            around[fill[link.lo]++] = Spoke{std::atan2(b.y - a.y, b.x - a.x), l, link.lo};
            around[fill[link.hi]++] = Spoke{std::atan2(a.y - b.y, a.x - b.x), l, link.hi};
        }
    }
    for (uint32_t p = 0; p < n; p++) {
        std::sort(around.begin() + aroundFirst[p], around.begin() + aroundFirst[p + 1], [](const Spoke& a, const Spoke& b) {
            return a.angle != b.angle ? a.angle < b.angle : a.link < b.link;
        });
        looks += aroundFirst[p + 1] - aroundFirst[p];
    }
    if (ChargeLooks(meter, &looks)) return true;
    // Where each link stands around its lower and its higher place.
    std::vector<uint32_t> atLo(links.size(), NONE), atHi(links.size(), NONE);
    for (uint32_t p = 0; p < n; p++)
        for (uint32_t s = aroundFirst[p]; s < aroundFirst[p + 1]; s++) (links[around[s].link].lo == p ? atLo : atHi)[around[s].link] = s;
    // How much the winding number steps crossing spoke s counter-clockwise: the count of the
    // link leaving its place there.
    auto step = [&](uint32_t p, uint32_t s) {
        const Link& link = links[around[s].link];
        return link.lo == p ? link.count : -link.count;
    };

    // The winding number of each sector, group by group of places joined by links: the
    // sector below the lowest place of a group (the last, as every link leaves it upwards)
    // lies outside the group: outside the outline where the outline runs along one of the
    // group's links (a place of a hole's point on the outline is the hole's).
    const int32_t UNKNOWN = INT32_MIN;
    std::vector<int32_t> winding(around.size(), UNKNOWN);
    std::vector<uint32_t> groupOf(n, NONE), firstOfRing(contours.size(), 0), crossed;
    for (std::size_t k = 1; k < contours.size(); k++)
        firstOfRing[k] = firstOfRing[k - 1] + static_cast<uint32_t>(contours[k - 1].size());
    std::vector<char> odd(contours.size(), 0);
    std::vector<uint32_t> group, queue;
    auto fill = [&](uint32_t p, uint32_t s, int32_t w) {
        // Sector s of place p has winding w; the rest of p's follow. False if they were told
        // otherwise already or do not close around p.
        uint32_t first = aroundFirst[p], count = aroundFirst[p + 1] - first;
        if (winding[s] != UNKNOWN) return winding[s] == w;
        winding[s] = w;
        for (uint32_t k = 1; k <= count; k++) {
            uint32_t at = first + (s - first + k) % count;
            w += step(p, at);
            if (winding[at] != UNKNOWN && winding[at] != w) return false;
            winding[at] = w;
        }
        looks += count;
        return true;
    };
    for (uint32_t start = 0; start < n; start++) {
        if (groupOf[start] != NONE || aroundFirst[start] == aroundFirst[start + 1]) continue;
        group.assign(1, start);
        groupOf[start] = start;
        bool outlineTouched = false;
        for (std::size_t g = 0; g < group.size(); g++) {
            uint32_t p = group[g];
            for (uint32_t s = aroundFirst[p]; s < aroundFirst[p + 1]; s++) {
                const Link& link = links[around[s].link];
                outlineTouched = outlineTouched || link.outline;
                uint32_t q = link.lo == p ? link.hi : link.lo;
                if (groupOf[q] == NONE) groupOf[q] = start, group.push_back(q);
            }
        }
        uint32_t lowest = start;
        for (uint32_t p : group) {
            if (pts[p].y < pts[lowest].y || (pts[p].y == pts[lowest].y && pts[p].x < pts[lowest].x)) lowest = p;
        }
        // Holes that touch only each other lie inside the outline, and inside the holes of
        // other groups around them: their lowest place tells which, by the other contours its
        // ray crosses an odd number of times. Each ring's places are all in one group.
        int32_t outside = 0;
        if (!outlineTouched) {
            const Vec4& p = pts[lowest];
            bool toLeft = false;
            crossed.clear();
            visits.Next();
            edges.Beside(p, &toLeft, [&](int col, int row) {
                return edges.Items(col, row, &looks, [&](uint32_t e) {
                    uint32_t r = ringOf[e];
                    if (!visits.First(e) || groupOf[same[firstOfRing[r]]] == start) return false;
                    if (CrossesBeside(pts[e], pts[nextOf[e]], p, toLeft)) odd[r] ^= 1, crossed.push_back(r);
                    return false;
                });
            });
            for (uint32_t r : crossed) {
                if (odd[r]) outside += r == 0 ? 1 : -1;
                odd[r] = 0;
            }
        }
        queue.assign(1, lowest);
        if (!fill(lowest, aroundFirst[lowest + 1] - 1, outside)) return false;
        for (std::size_t g = 0; g < queue.size(); g++) {
            uint32_t p = queue[g];
            for (uint32_t s = aroundFirst[p]; s < aroundFirst[p + 1]; s++) {
                // The sector clockwise of the spoke lies on its right, which is the left of
                // the way back, counter-clockwise of the spoke at the other end.
                uint32_t l = around[s].link;
                uint32_t q = links[l].lo == p ? links[l].hi : links[l].lo;
                uint32_t back = links[l].lo == p ? atHi[l] : atLo[l];
                uint32_t right = s == aroundFirst[p] ? aroundFirst[p + 1] - 1 : s - 1;
                bool known = winding[back] != UNKNOWN;
                if (!fill(q, back, winding[right])) return false;
                if (!known) queue.push_back(q);
            }
        }
        if (ChargeLooks(meter, &looks)) return true;
    }

    // The material's boundary: the links with winding 1 on one side only, taken the way that
    // has it on the left. Coming in along a link, the walk leaves by the first such link
    // clockwise from the way back: the material's stretches and the rest take turns around a
    // place, so that one bounds the stretch the walk came along.
    std::vector<char> leaves(around.size(), 0);
    for (uint32_t l = 0; l < links.size(); l++) {
        if (links[l].count == 0) continue;
        int32_t left = winding[atLo[l]], right = left - links[l].count;
        if (left == 1) leaves[atLo[l]] = 1;
        else if (right == 1) leaves[atHi[l]] = 1;
    }
    std::vector<uint32_t> nextOut(around.size(), NONE);
    for (uint32_t p = 0; p < n; p++) {
        uint32_t first = aroundFirst[p], count = aroundFirst[p + 1] - first, last = NONE;
        for (uint32_t k = 0; k < 2 * count; k++) {
            uint32_t at = first + k % count;
            if (k >= count) nextOut[at] = last;
            if (leaves[at]) last = at;
        }
        looks += count;
    }
    auto otherEnd = [&](uint32_t s) {
        uint32_t l = around[s].link;
        return links[l].lo == around[s].place ? atHi[l] : atLo[l];
    };
    std::vector<char> used(around.size(), 0);
    std::vector<std::vector<Vec4>> outlines, holes;
    std::vector<double> outlineAreas;
    for (uint32_t e = 0; e < all.size(); e++) {
        const Link& link = links[linkOf[e]];
        bool up = all[e].from == link.lo;
        if ((up ? link.firstUp : link.firstDown) != e) continue;
        uint32_t start = up ? atLo[linkOf[e]] : atHi[linkOf[e]];
        if (link.count == 0 || !leaves[start] || used[start]) continue;
        std::vector<Vec4> walked;
        used[start] = 1;
        for (uint32_t s = start;;) {
            walked.push_back(pts[around[s].place]);
            looks++;
            uint32_t next = nextOut[otherEnd(s)];
            if (next == NONE) return false;
            if (next == start) break;
            if (used[next]) return false;
            used[next] = 1;
            s = next;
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
                 std::vector<std::vector<uint32_t>>* rings, std::vector<SlabTriangle>* allCap, WorkMeter* meter)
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
    std::vector<SlabTriangle> cap;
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
    for (const SlabTriangle& tri : cap) allCap->push_back(SlabTriangle{tri.a + offset, tri.b + offset, tri.c + offset});
    return true;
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

// The contour's plan points without repeated points (the closing repeat of imported
// polygons included) and without the inner points of straight runs, counter-clockwise
// when ccw and clockwise otherwise. Neither adds to the shape, and both make every ear at
// them degenerate.
std::vector<Vec4> SlabContoursClean(const PathRecord* path, bool ccw)
{
    std::vector<Vec4> pts;
    for (const PointNode* p : ListItems<PointNode>(path->points)) pts.push_back(p->position);
    SlabContoursDropRepeats(&pts);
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

bool SlabContoursEarClip(const std::vector<Vec4>& pts, const std::vector<uint32_t>& map, std::vector<SlabTriangle>* out,
                         WorkMeter* meter)
{
    return EarClip(pts, map, out, meter);
}

bool SlabContoursJoin(std::vector<std::vector<Vec4>> contours, std::vector<Vec4>* pts,
                      std::vector<std::vector<uint32_t>>* rings, std::vector<SlabTriangle>* cap, bool* untangled,
                      WorkMeter* meter)
{
    const std::vector<Vec4>& outline = contours[0];
    if (contours.size() > 1) {
        PlanBounds box;
        for (const Vec4& p : outline) box.Add(p);
        PlanGrid grid(box, outline.size());
        uint64_t looks = 0;
        for (std::size_t k = 0; k < outline.size(); k++)
            looks += 1 + grid.FileAlong(static_cast<uint32_t>(k), outline[k], outline[k == 0 ? outline.size() - 1 : k - 1]);
        ChargeLooks(meter, &looks);
        Visits visits(outline.size());
        std::size_t kept = 1;
        for (std::size_t k = 1; k < contours.size(); k++) {
            if (!HoleInside(outline, grid, &visits, contours[k], meter)) continue;
            if (kept != k) contours[kept] = std::move(contours[k]);
            kept++;
        }
        contours.resize(kept);
    }
    if (meter->stopped) return false;
    std::vector<std::vector<std::vector<Vec4>>> groups;
    *untangled = contours.size() > 1 && UntangleTouchingContours(contours, &groups, meter);
    if (meter->stopped) return false;
    if (!*untangled) groups.push_back(std::move(contours));
    for (std::vector<std::vector<Vec4>>& group : groups)
        if (!CapContours(&group, pts, rings, cap, meter)) return false;
    return true;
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
