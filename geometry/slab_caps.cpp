#include "geometry/slab_caps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "base/work_prices.h"
#include "geometry/planar_union.h"

namespace {

constexpr uint32_t NONE = UINT32_MAX;
constexpr std::size_t UNKNOWN = SIZE_MAX;
// Points are taken on a grid of about a nanometre about the outline's first point: a slab
// moved and moved back, its points off by a rounding, is cut the same way (which diagonal of
// a rectangle is a test of four points on one circle), and points nearer than that are one.
constexpr double SNAP = 1073741824.0;
// Steps of that grid within which the short side of a triangle too flat for a face is closed.
constexpr double NEEDLE_STEPS = 16;

// Crossings past this many for each point, and a first triangulation whose holes' bounds
// could not tell whether to unite them first is given up, its crossings to tell.
constexpr uint64_t CROSSINGS_PER_POINT = 1;

double TwiceArea(const std::vector<PlanarPoint>& points, const std::vector<uint32_t>& loop)
{
    double twice = 0;
    const PlanarPoint& o = points[loop[0]];
    for (std::size_t i = 1; i + 1 < loop.size(); i++) {
        const PlanarPoint &p = points[loop[i]], &q = points[loop[i + 1]];
        twice += (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    }
    return twice;
}

// A crossing of two holes, and the two (UNKNOWN: not known).
struct Sample {
    PlanarPoint at;
    std::size_t of[2];
};

// Whether most of the samples lie inside some other hole. A crossing lies on the edges of the
// two holes that make it: where those are not known, a sample within a few grid steps of a
// hole's edge is on it, not inside.
bool MostlyInsideAHole(const std::vector<PlanarPoint>& points, const std::vector<Sample>& samples,
                       const std::vector<std::vector<PlanarEdge>>& holes, WorkMeter* meter)
{
    std::size_t inside = 0;
    for (const Sample& sample : samples) {
        const PlanarPoint& p = sample.at;
        const bool known = sample.of[0] != UNKNOWN;
        for (std::size_t h = 0; h < holes.size(); h++) {
            if (h == sample.of[0] || h == sample.of[1]) continue;
            const auto& hole = holes[h];
            int winding = 0;
            bool near = false;
            for (const PlanarEdge& e : hole) {
                const PlanarPoint &a = points[e.a], &b = points[e.b];
                const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                if (!known) {
                    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
                    // Within a few grid steps of the edge: on it.
                    const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (length * length);
                    if (std::fabs(cross) <= 4 * length && along >= 0 && along <= 1) near = true;
                }
                if (a.y <= p.y && b.y > p.y && cross > 0) winding++;
                if (a.y > p.y && b.y <= p.y && cross < 0) winding--;
            }
            if (meter && meter->Step(hole.size())) return false;
            if (winding != 0 && !near) {
                inside++;
                break;
            }
        }
    }
    return !samples.empty() && 2 * inside >= samples.size();
}

// Crossings sampled to tell whether holes cross inside their union.
constexpr std::size_t SAMPLES = 32;
// Pairs of holes whose crossings are looked for edge against edge: at most this many pairs
// of edges.
constexpr std::size_t PAIR_EDGES = 256;

enum class Order { AT_ONCE, UNITE_FIRST, TRY };

// How the holes had best go in, told in about n log n from their bounds: holes whose bounds
// overlap no other's cross no other (all at once); many pairs of holes that overlap, most of
// whose crossings lie inside a third hole (a stair of squares), are united first; many whose
// crossings lie where their union's boundary runs (slits across slits) go in at once. TRY
// where the pairs are too few or too large to tell by.
Order HolesOrder(const std::vector<PlanarPoint>& points, const std::vector<std::vector<PlanarEdge>>& holes,
                 std::size_t ownPoints, WorkMeter* meter)
{
    struct Bounds {
        double x0, y0, x1, y1;
    };
    std::vector<Bounds> bounds;
    bounds.reserve(holes.size());
    for (const auto& hole : holes) {
        Bounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const PlanarEdge& e : hole) {
            const PlanarPoint& p = points[e.a];
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        }
        bounds.push_back(b);
        if (meter && meter->Step(hole.size())) return Order::TRY;
    }
    std::vector<uint32_t> byX(holes.size());
    std::iota(byX.begin(), byX.end(), 0u);
    if (meter && meter->Step(byX.size())) return Order::TRY;
    std::sort(byX.begin(), byX.end(), [&](uint32_t i, uint32_t j) { return bounds[i].x0 < bounds[j].x0; });
    // The pairs whose bounds overlap, each hole against those that start along x before it
    // ends; stopped after about as many tries as points.
    const std::size_t tries = 2 * ownPoints;
    std::size_t tried = 0;
    bool cut = false;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (std::size_t k = 0; k < byX.size() && !cut; k++) {
        const Bounds& a = bounds[byX[k]];
        for (std::size_t m = k + 1; m < byX.size() && bounds[byX[m]].x0 <= a.x1; m++) {
            if (++tried > tries) {
                cut = true;
                break;
            }
            const Bounds& b = bounds[byX[m]];
            if (b.y0 <= a.y1 && a.y0 <= b.y1) pairs.emplace_back(byX[k], byX[m]);
        }
    }
    // A try compares two bounds: an eighth of a step's work.
    if (meter && meter->Step(tried / SLAB_CAPS_TRIES_PER_UNIT)) return Order::TRY;
    if (pairs.empty() && !cut) return Order::AT_ONCE;
    // Too few pairs to cross more than about once for each point.
    if (2 * pairs.size() < ownPoints) return Order::TRY;
    // A crossing of each of a few pairs spread over those found.
    std::vector<Sample> samples;
    for (std::size_t s = 0; s < SAMPLES; s++) {
        const auto& pair = pairs[s * pairs.size() / SAMPLES];
        const auto &p = holes[pair.first], &q = holes[pair.second];
        if (p.size() * q.size() > PAIR_EDGES) continue;
        if (meter && meter->Step(p.size() * q.size())) return Order::TRY;
        bool found = false;
        for (std::size_t i = 0; i < p.size() && !found; i++)
            for (std::size_t j = 0; j < q.size() && !found; j++) {
                const PlanarPoint &a = points[p[i].a], &b = points[p[i].b], &c = points[q[j].a], &d = points[q[j].b];
                const double ab = b.x - a.x, abY = b.y - a.y, cd = d.x - c.x, cdY = d.y - c.y;
                const double sc = ab * (c.y - a.y) - abY * (c.x - a.x), sd = ab * (d.y - a.y) - abY * (d.x - a.x);
                const double sa = cd * (a.y - c.y) - cdY * (a.x - c.x), sb = cd * (b.y - c.y) - cdY * (b.x - c.x);
                if (!((sc < 0 && sd > 0) || (sc > 0 && sd < 0)) || !((sa < 0 && sb > 0) || (sa > 0 && sb < 0))) continue;
                const double t = sa / (sa - sb);
                samples.push_back({{a.x + t * ab, a.y + t * abY}, {pair.first, pair.second}});
                found = true;
            }
    }
    if (2 * samples.size() < SAMPLES) return Order::TRY;
    const bool inside = MostlyInsideAHole(points, samples, holes, meter);
    if (meter && meter->stopped) return Order::TRY;
    return inside ? Order::UNITE_FIRST : Order::AT_ONCE;
}

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// A triangle too flat for a face whose short side is too long to close, with another
// triangle of the caps across its longest side, lies inside the slab: left out, it would
// leave its sides as walls facing each other across a crack. Its longest side is flipped
// instead, to the other triangle's far corner: the two become two others over the same
// ground, and no point moves. Points are taken about origin; true: stopped.
bool FlipNeedles(std::vector<SlabTriangle>* tris, const std::vector<Vec4>& points, const Vec4& origin, WorkMeter* meter)
{
    auto at = [&](uint32_t i) { return Vec4Make(points[i].x - origin.x, points[i].y - origin.y, 0); };
    auto turn = [&](uint32_t a, uint32_t b, uint32_t c) { return SlabContoursTurn(at(a), at(b), at(c)); };
    auto face = [&](const SlabTriangle& t) { return turn(t.a, t.b, t.c) > 4 * EPSILON; };
    // One that the closing of short sides turned over further is no needle: it goes.
    auto flat = [&](const SlabTriangle& t) { return std::fabs(turn(t.a, t.b, t.c)) <= 4 * EPSILON; };
    if (std::none_of(tris->begin(), tris->end(), flat)) return false;
    auto key = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
    std::unordered_map<uint64_t, std::size_t> across;
    across.reserve(3 * tris->size());
    auto enter = [&](std::size_t i) {
        const SlabTriangle& t = (*tris)[i];
        across[key(t.a, t.b)] = across[key(t.b, t.c)] = across[key(t.c, t.a)] = i;
    };
    for (std::size_t i = 0; i < tris->size(); i++) {
        if (meter && meter->Step()) return true;
        enter(i);
    }
    // A flip that would make a flat triangle is not made: each takes one away, so that a
    // flip another made possible is made in a later round, and the rounds end.
    for (bool flipped = true; flipped;) {
        flipped = false;
        for (std::size_t i = 0; i < tris->size(); i++) {
            if (meter && meter->Step()) return true;
            const SlabTriangle t = (*tris)[i];
            if (!flat(t)) continue;
            // The corners from the longest side's start: p -> q the longest side, r the third.
            const uint32_t c[3] = {t.a, t.b, t.c};
            int from = 0;
            double longest = -1;
            for (int k = 0; k < 3; k++) {
                const Vec4 u = at(c[k]), v = at(c[(k + 1) % 3]);
                const double side = std::hypot(u.x - v.x, u.y - v.y);
                if (side > longest) longest = side, from = k;
            }
            const uint32_t p = c[from], q = c[(from + 1) % 3], r = c[(from + 2) % 3];
            auto found = across.find(key(q, p));
            if (found == across.end() || found->second == i) continue;
            const std::size_t n = found->second;
            const SlabTriangle o = (*tris)[n];
            const uint32_t s = o.a != p && o.a != q ? o.a : o.b != p && o.b != q ? o.b : o.c;
            if (s == r || !face({p, s, r}) || !face({s, q, r})) continue;
            for (const SlabTriangle& gone : {t, o})
                for (uint64_t k : {key(gone.a, gone.b), key(gone.b, gone.c), key(gone.c, gone.a)}) {
                    auto e = across.find(k);
                    if (e != across.end() && (e->second == i || e->second == n)) across.erase(e);
                }
            (*tris)[i] = {p, s, r};
            (*tris)[n] = {s, q, r};
            enter(i);
            enter(n);
            flipped = true;
        }
    }
    return false;
}

}  // namespace

bool SlabCapsTriangulate(const std::vector<std::vector<Vec4>>& contours, double shortest, SlabCaps* caps,
                         WorkMeter* meter)
{
    caps->points.clear();
    caps->triangles.clear();
    caps->holed = false;
    caps->forced = 0;
    if (contours.empty() || contours[0].size() < 3) return false;
    // Worked about the outline's first point: far from the origin (a surveyor's grid) the
    // crossings and the flatness of triangles are told as well as near it.
    const Vec4 origin = contours[0][0];
    double reach = 0;
    std::size_t fed = 0;
    for (const std::vector<Vec4>& c : contours) {
        fed += c.size();
        for (const Vec4& p : c) reach = std::max({reach, std::fabs(p.x - origin.x), std::fabs(p.y - origin.y)});
    }
    if (!std::isfinite(reach)) return false;
    // The grid, coarser only where a slab reaches so far that its points would not be exact.
    double scale = SNAP;
    while (reach * scale > 0x1p52) scale /= 2;

    // Every point once, as first given; each contour counter-clockwise as its signed area
    // goes, so that holes drawn either way round cover where they overlap.
    std::unordered_map<PlanarCell, uint32_t, PlanarCellHash> indexOf;
    indexOf.reserve(fed);
    std::vector<PlanarPoint> points;
    std::vector<Vec4> given;
    std::vector<PlanarEdge> outline;
    std::vector<std::vector<PlanarEdge>> holes;
    for (std::size_t k = 0; k < contours.size(); k++) {
        std::vector<uint32_t> loop;
        loop.reserve(contours[k].size());
        for (const Vec4& p : contours[k]) {
            PlanarCell key{std::llround((p.x - origin.x) * scale), std::llround((p.y - origin.y) * scale)};
            auto found = indexOf.emplace(key, static_cast<uint32_t>(points.size()));
            if (found.second) {
                points.push_back({static_cast<double>(key.x), static_cast<double>(key.y)});
                given.push_back(p);
            }
            // A point repeated (the closing repeat of imported polygons too) is no edge.
            if (loop.empty() || loop.back() != found.first->second) loop.push_back(found.first->second);
            if (meter && meter->Step()) return false;
        }
        while (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
        if (loop.size() < 3) {
            if (k == 0) return false;
            continue;
        }
        if (TwiceArea(points, loop) < 0) std::reverse(loop.begin(), loop.end());
        std::vector<PlanarEdge> edges(loop.size());
        for (std::size_t i = 0; i < loop.size(); i++) edges[i] = {loop[i], loop[(i + 1) % loop.size()]};
        if (k == 0) outline = std::move(edges);
        else holes.push_back(std::move(edges));
    }
    const std::size_t ownPoints = points.size();

    // A hole that crosses itself takes out wherever it winds, each lobe once, whichever way
    // round it goes: it is replaced by the boundary of that region, wound one way, so that a
    // lobe going round backwards gives back nothing another hole takes out. Its crossings
    // join the table's points.
    for (auto& hole : holes) {
        if (meter && meter->Step(hole.size())) return false;
        if (!PlanarLoopCrossesItself(points, hole)) continue;
        std::vector<PlanarEdge> alone[PLANAR_KINDS];
        alone[1] = std::move(hole);
        PlanarTriangles lobes;
        hole.clear();
        // False when stopped, or when the hole folds flat and takes nothing out.
        if (PlanarTriangulate(&points, alone, UINT64_MAX, &lobes, nullptr, meter)) {
            if (!PlanarBoundary(lobes, 1, &hole, meter)) return false;
        } else if (meter && meter->stopped) {
            return false;
        }
    }
    holes.erase(std::remove_if(holes.begin(), holes.end(), [](const auto& hole) { return hole.empty(); }), holes.end());
    // The points before any crossing of the holes with one another.
    const std::size_t united = points.size();

    // Every edge into one triangulation, cut at its crossings; where the holes cross each
    // other mostly inside their union, they are united first, near ones together, level by
    // level. Where their bounds cannot tell, a first triangulation is tried, given up once
    // its crossings pass one for each point, and its crossings tell.
    PlanarTriangles planar;
    std::vector<PlanarEdge> all[PLANAR_KINDS];
    all[0] = outline;
    for (const auto& hole : holes) all[1].insert(all[1].end(), hole.begin(), hole.end());
    Order order = HolesOrder(points, holes, united, meter);
    if (meter && meter->stopped) return false;
    // Holes turned a hair from one another, whose rounded crossings run away, are united
    // first: made all at once, their exact crossings all along each other cost many times
    // what the union's boundary holds.
    if (order == Order::TRY) {
        bool crowded = false;
        if (PlanarTriangulate(&points, all, CROSSINGS_PER_POINT * united + kWorkMeterBatch, &planar, &crowded, meter,
                              false, true)) {
            order = Order::AT_ONCE;
        } else if (planar.ranAway) {
            order = Order::UNITE_FIRST;
        } else {
            if (!crowded) return false;
            std::vector<Sample> crossings;
            const std::size_t made = points.size() - united;
            for (std::size_t s = 0; s < SAMPLES && s < made; s++)
                crossings.push_back({points[united + s * made / std::min(SAMPLES, made)], {UNKNOWN, UNKNOWN}});
            const bool inside = MostlyInsideAHole(points, crossings, holes, meter);
            if (meter && meter->stopped) return false;
            points.resize(united);
            order = inside ? Order::UNITE_FIRST : Order::AT_ONCE;
            if (!inside && !PlanarTriangulate(&points, all, UINT64_MAX, &planar, nullptr, meter, false, true)) {
                if (!planar.ranAway) return false;
                order = Order::UNITE_FIRST;
            }
        }
    } else if (order == Order::AT_ONCE) {
        if (!PlanarTriangulate(&points, all, UINT64_MAX, &planar, nullptr, meter, false, true)) {
            if (!planar.ranAway) return false;
            order = Order::UNITE_FIRST;
        }
    }
    if (order == Order::UNITE_FIRST && !PlanarUniteInto(&points, std::move(holes), outline, 0, &planar, meter))
        return false;
    caps->forced = planar.forced;

    // The slab is wherever the outline winds, each lobe of one that crosses itself too, and
    // no hole does.
    std::vector<uint32_t> placed(points.size(), NONE);
    std::vector<SlabTriangle> kept;
    double outlineArea = 0;
    auto turn = [&](const std::array<uint32_t, 3>& c) {
        const PlanarPoint &a = points[c[0]], &b = points[c[1]], &d = points[c[2]];
        return ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / (scale * scale);
    };
    for (std::size_t f = 0; f < planar.corners.size(); f++) {
        if (meter && meter->Step()) return false;
        if (planar.winding[f][0] == 0) continue;
        outlineArea += turn(planar.corners[f]) / 2;
        if (planar.winding[f][1] != 0) continue;
        uint32_t corner[3];
        for (int i = 0; i < 3; i++) {
            const uint32_t v = planar.corners[f][i];
            uint32_t& place = placed[v];
            if (place == NONE) {
                place = static_cast<uint32_t>(caps->points.size());
                // A contour's own point as given; a crossing back off the grid.
                caps->points.push_back(v < ownPoints ? given[v]
                                                     : Vec4Make(points[v].x / scale + origin.x,
                                                                points[v].y / scale + origin.y, origin.z));
            }
            corner[i] = place;
        }
        kept.push_back({corner[0], corner[1], corner[2]});
    }

    // Edges too short for a wall are collapsed to their first point, and the triangles that
    // collapse with them go; what stays still meets edge for edge.
    auto local = [&](uint32_t i) {
        const Vec4& p = caps->points[i];
        return Vec4Make(p.x - origin.x, p.y - origin.y, 0);
    };
    // So is the shortest side of a triangle too flat for a face, where it spans no more than
    // a few steps of the grid (points of two holes turned a hair apart, a few nanometres from
    // one another): left out, such a needle would leave its two long sides as walls facing
    // each other across a crack as wide, metres long.
    const double needle = NEEDLE_STEPS / scale;
    std::vector<uint32_t> parent(caps->points.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto join = [&](uint32_t i, uint32_t j) {
        const uint32_t a = Root(parent, i), b = Root(parent, j);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    };
    for (const SlabTriangle& tri : kept) {
        if (meter && meter->Step()) return false;
        const uint32_t c[3] = {tri.a, tri.b, tri.c};
        for (int i = 0; i < 3; i++) {
            Vec4 p = local(c[i]), q = local(c[(i + 1) % 3]);
            if (std::hypot(p.x - q.x, p.y - q.y) < shortest) join(c[i], c[(i + 1) % 3]);
        }
    }
    // A needle made by closing another is closed in turn, until none is left.
    for (bool closed = true; closed;) {
        closed = false;
        for (const SlabTriangle& tri : kept) {
            if (meter && meter->Step()) return false;
            const uint32_t c[3] = {Root(parent, tri.a), Root(parent, tri.b), Root(parent, tri.c)};
            if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
            double side[3];
            for (int i = 0; i < 3; i++) {
                const Vec4 p = local(c[i]), q = local(c[(i + 1) % 3]);
                side[i] = std::hypot(p.x - q.x, p.y - q.y);
            }
            const int least = static_cast<int>(std::min_element(side, side + 3) - side);
            if (side[least] < needle && SlabContoursTurn(local(c[0]), local(c[1]), local(c[2])) <= 4 * EPSILON) {
                join(c[least], c[(least + 1) % 3]);
                closed = true;
            }
        }
    }
    std::vector<SlabTriangle> closed;
    closed.reserve(kept.size());
    for (SlabTriangle tri : kept) {
        if (meter && meter->Step()) return false;
        tri = {Root(parent, tri.a), Root(parent, tri.b), Root(parent, tri.c)};
        if (tri.a != tri.b && tri.b != tri.c && tri.c != tri.a) closed.push_back(tri);
    }
    if (FlipNeedles(&closed, caps->points, origin, meter)) return false;
    double capsArea = 0;
    for (const SlabTriangle& tri : closed) {
        if (meter && meter->Step()) return false;
        // Flatter than a face the solids keep: its sides become the boundary instead.
        double turn = SlabContoursTurn(local(tri.a), local(tri.b), local(tri.c));
        if (turn <= 4 * EPSILON) continue;
        caps->triangles.push_back(tri);
        capsArea += turn / 2;
    }
    caps->holed = outlineArea - capsArea > 1e-9 * outlineArea;
    return !caps->triangles.empty();
}

std::vector<std::pair<uint32_t, uint32_t>> SlabCapsBoundary(const SlabCaps& caps, WorkMeter* meter)
{
    // Each directed side of the triangles goes to the bucket of its lesser point, in the
    // triangles' order, as its greater point, its place (3 * triangle + corner) and its way in
    // one number; each bucket sorted then holds the sides of each pair of points together,
    // in the triangles' order. Every pass is charged as it goes, so that a slab of millions
    // of triangles reads a stop within it, and no table of a side's record is made whole.
    static_assert(SLAB_CAPS_SORT_WORK >= 1, "the sides' placing is charged a unit each");
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    const std::size_t points = caps.points.size();
    const std::size_t count = 3 * caps.triangles.size();
    if (count == 0 || points >= (std::size_t{1} << 31) || count >= (std::size_t{1} << 32)) return edges;
    const auto stop = [meter](uint64_t units) { return meter && meter->Step(units); };
    std::vector<uint32_t> start(points + 1, 0);
    for (const SlabTriangle& tri : caps.triangles) {
        if (stop(SLAB_CAPS_TRIANGLE_SIDES_WORK)) return edges;
        const uint32_t c[3] = {tri.a, tri.b, tri.c};
        for (int i = 0; i < 3; i++) {
            const uint32_t low = std::min(c[i], c[(i + 1) % 3]), high = std::max(c[i], c[(i + 1) % 3]);
            if (high >= points) return edges;
            start[low + 1]++;
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    // Uninitialised: its pages are first touched by the charged pass that fills it.
    std::unique_ptr<uint64_t[]> sides(new uint64_t[count]);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t t = 0; t < caps.triangles.size(); t++) {
            if (stop(SLAB_CAPS_TRIANGLE_PLACED_WORK)) return edges;
            const SlabTriangle& tri = caps.triangles[t];
            const uint32_t c[3] = {tri.a, tri.b, tri.c};
            for (int i = 0; i < 3; i++) {
                const uint32_t a = c[i], b = c[(i + 1) % 3];
                const uint64_t at = 3 * t + i;
                sides[next[std::min(a, b)]++] = uint64_t{std::max(a, b)} << 33 | at << 1 | (a > b ? 1 : 0);
            }
        }
    }
    // Of each pair, the sides one way less those the other way: the first of the way that
    // has more, in the triangles' order, are the boundary's.
    std::vector<uint8_t> kept(count, 0);
    std::size_t keptCount = 0;
    for (std::size_t v = 0; v < points; v++) {
        uint64_t* first = sides.get() + start[v];
        uint64_t* last = sides.get() + start[v + 1];
        if (first == last) continue;
        if (stop((last - first) * SLAB_CAPS_SORT_REST_WORK)) return edges;
        std::sort(first, last);
        for (uint64_t* i = first; i != last;) {
            uint64_t* j = i;
            int net = 0;
            for (; j != last && *j >> 33 == *i >> 33; j++) net += (*j & 1) ? -1 : 1;
            for (uint64_t* k = i; k != j && net != 0; k++)
                if (((*k & 1) != 0) == (net < 0)) {
                    kept[(*k >> 1) & 0xffffffffu] = 1;
                    keptCount++;
                    net += net < 0 ? 1 : -1;
                }
            i = j;
        }
    }
    edges.reserve(keptCount);
    for (std::size_t at = 0; at < count; at++) {
        if (!kept[at]) continue;
        if (stop(SLAB_CAPS_SORT_WORK)) return {};
        const SlabTriangle& tri = caps.triangles[at / 3];
        const uint32_t c[3] = {tri.a, tri.b, tri.c};
        edges.emplace_back(c[at % 3], c[(at % 3 + 1) % 3]);
    }
    return edges;
}
