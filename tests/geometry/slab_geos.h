#pragma once
// Random slabs of every kind of hole a user draws, and GEOS's region of a slab's contours:
// the reference the caps are checked against, in the tests and the slab benchmark.
#include <geos_c.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "base/work.h"
#include "geometry/slab_caps.h"
#include "geometry/solid_primitives.h"
#include "geometry/vector.h"

// ---- Random rounds

struct SlabRound {
    // The outline first, then the holes.
    std::vector<std::vector<Vec4>> contours;
    // What was drawn, to tell a failing round by.
    std::string what;
    // Some contours may cross themselves.
    bool crossing = false;
};

namespace slab_round {

inline int Draw(int n) { return RandomNext() % n; }
inline double Unit() { return RandomNext() / static_cast<double>(RANDOM_MAX); }

// Points in eighths of a metre.
using Eighths = std::array<int, 2>;
using Loop = std::vector<Eighths>;

// Up to n points about (cx, cy) at increasing angles, each at its own radius up to r: simple,
// each edge turning less than half round the middle (a point that rounding to the lattice
// turned back past the one before is left out, and a polygon left with a wider turn is its
// first three points).
inline Loop Star(int cx, int cy, int r, int n)
{
    const double full = 6.283185307179586;
    Loop loop;
    double first = 0, last = -10, widest = 0;
    for (int k = 0; k < n; k++) {
        const double a = (k + 0.5 * Unit()) * full / n;
        const double radius = r * (0.25 + 0.75 * Unit());
        const Eighths p = {cx + static_cast<int>(std::lround(radius * std::cos(a))),
                           cy + static_cast<int>(std::lround(radius * std::sin(a)))};
        double at = std::atan2(p[1] - cy, p[0] - cx);
        if (at < 0) at += full;
        if ((p[0] == cx && p[1] == cy) || at <= last) continue;
        if (loop.empty()) first = at;
        else widest = std::max(widest, at - last);
        loop.push_back(p);
        last = at;
    }
    widest = std::max(widest, first + full - last);
    if (loop.size() > 3 && widest >= full / 2) loop.resize(3);
    return loop;
}

// n points anywhere in the box: crossing itself as it happens to.
inline Loop Scribble(int x, int y, int w, int h, int n)
{
    Loop loop;
    for (int i = 0; i < n; i++) loop.push_back({x + Draw(w + 1), y + Draw(h + 1)});
    return loop;
}

inline Loop Box(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The points of the lattice on the edge p -> q, p and q included.
inline std::vector<Eighths> OnEdge(const Eighths& p, const Eighths& q)
{
    const int g = std::max(1, std::gcd(std::abs(q[0] - p[0]), std::abs(q[1] - p[1])));
    std::vector<Eighths> on;
    for (int k = 0; k <= g; k++) on.push_back({p[0] + (q[0] - p[0]) / g * k, p[1] + (q[1] - p[1]) / g * k});
    return on;
}

}  // namespace slab_round

// The round of the seed: an outline (a rectangle, a triangle, a polygon of 3 to 40 points)
// of 4 to 43 m, and 2 to 60 holes: rectangles, triangles, slivers, polygons of 3 to 40
// points, holes on an edge or at a point of an earlier contour, along the outline's edges,
// partly or wholly outside; in a third of the rounds, self-crossing scribbles, bow ties and
// figures of eight too, and now and then an outline that crosses itself.
// Points on the grid of 1/8 m, or off it by 1e-9 to 1e-6 (a point shared by two contours
// moved the same way, or each time its own way); near the origin or 1e5 to 1e7 away. Every
// contour either way round.
inline SlabRound SlabRoundDraw(uint32_t seed)
{
    using namespace slab_round;
    RandomSeed(seed);
    SlabRound round;
    const int w = 32 + Draw(313), h = 32 + Draw(313);
    std::vector<Loop> loops;
    // A third of the rounds hold contours that cross themselves.
    const bool crossing = round.crossing = Draw(3) == 0;
    const int outlineKind = Draw(crossing ? 10 : 9);
    if (outlineKind < 4) loops.push_back(Box(0, 0, w, h)), round.what = "rectangle";
    else if (outlineKind < 6) loops.push_back({{0, 0}, {w, Draw(h / 4)}, {Draw(w + 1), h}}), round.what = "triangle";
    else if (outlineKind < 9) loops.push_back(Star(w / 2, h / 2, std::min(w, h) / 2, 3 + Draw(38))), round.what = "polygon";
    else loops.push_back(Scribble(0, 0, w, h, 4 + Draw(9))), round.what = "self-crossing";
    round.what += " outline";

    const int holes = 2 + Draw(59);
    int kinds[9] = {};
    for (int k = 0; k < holes; k++) {
        // Anywhere over the outline's box and a little past it.
        const int size = 1 + Draw(std::max(2, std::min(w, h) / (Draw(3) ? 6 : 2)));
        const int x = Draw(w + w / 4) - w / 8, y = Draw(h + h / 4) - h / 8;
        int kind = Draw(9);
        if (!crossing && kind == 4) kind = 3;
        if (!crossing && kind == 8) kind = 0;
        kinds[kind]++;
        Loop hole;
        switch (kind) {
        case 0: hole = Box(x, y, x + 1 + Draw(size), y + 1 + Draw(size)); break;
        case 1: hole = Scribble(x, y, size, size, 3); break;
        case 2: {
            // A sliver: a long edge and a point an eighth or two off it, or a strip an eighth wide.
            const int dx = size + Draw(3 * size + 1), dy = Draw(2 * size + 1) - size, off = 1 + Draw(2);
            if (Draw(2)) hole = {{x, y}, {x + dx, y + dy}, {x + dx / 2, y + dy / 2 + off}};
            else hole = {{x, y}, {x + dx, y + dy}, {x + dx, y + dy + off}, {x, y + off}};
            break;
        }
        case 3: hole = Star(x, y, 1 + size, 3 + Draw(38)); break;
        case 4: hole = Scribble(x, y, size, size, 4 + Draw(9)); break;
        case 5:
        case 6: {
            // On an edge, or at a point, of an earlier contour: the outline (along its edge)
            // or a hole.
            const Loop& other = loops[Draw(2) ? 0 : Draw(static_cast<int>(loops.size()))];
            const int i = Draw(static_cast<int>(other.size()));
            const Eighths p = other[i], q = other[(i + 1) % other.size()];
            const std::vector<Eighths> on = OnEdge(p, q);
            const int a = Draw(static_cast<int>(on.size())), b = Draw(static_cast<int>(on.size()));
            const Eighths r = {p[0] + Draw(2 * size + 1) - size, p[1] + Draw(2 * size + 1) - size};
            if (kind == 5 && a != b) {
                const Eighths s = {r[0] + on[b][0] - on[a][0], r[1] + on[b][1] - on[a][1]};
                hole = Draw(2) ? Loop{on[a], on[b], r} : Loop{on[a], on[b], s, r};
            } else {
                hole = {on[a], r, {r[0] + Draw(size + 1), r[1] - Draw(size + 1)}};
            }
            break;
        }
        case 7: {
            // Wholly outside the outline's box, or across its edge.
            const int side = Draw(4), far = Draw(2) ? size + 1 : -size / 2;
            const int u = Draw(w + 1), v = Draw(h + 1);
            Eighths c = side == 0 ? Eighths{u, -far} : side == 1 ? Eighths{u, h + far} : side == 2 ? Eighths{-far, v} : Eighths{w + far, v};
            hole = Box(c[0] - size, c[1] - size, c[0] + size, c[1] + size);
            break;
        }
        default:
            // A bow tie or a figure of eight.
            if (Draw(2)) hole = {{x, y}, {x + size, y + size}, {x + size, y}, {x, y + size}};
            else hole = {{x, y}, {x + size, y}, {x + size, y + size}, {x + 2 * size, y + size}, {x + 2 * size, y + 2 * size},
                         {x + size, y + 2 * size}, {x + size, y + size}, {x, y + size}};
            break;
        }
        loops.push_back(std::move(hole));
    }
    static const char* const kindNames[9] = {"rectangles", "triangles", "slivers", "polygons", "scribbles",
                                             "on an edge", "at a point", "outside", "bow ties"};
    round.what += ", holes:";
    for (int kind = 0; kind < 9; kind++)
        if (kinds[kind]) round.what += " " + std::to_string(kinds[kind]) + " " + kindNames[kind];

    // Off the grid: each point of the lattice moved once (shared points stay shared), or
    // each point of each contour on its own (shared points come apart a little).
    const int grid = Draw(3);
    double offset[2] = {0, 0};
    if (Draw(2))
        for (double& o : offset) o = std::round(8 * std::pow(10.0, 5 + 2 * Unit())) / 8;
    round.what += grid == 0 ? ", on the grid" : grid == 1 ? ", off the grid" : ", each off the grid its own way";
    round.what += offset[0] ? ", far from the origin" : ", at the origin";
    std::map<Eighths, std::array<double, 2>> moved;
    auto jitter = [] {
        const double by = std::pow(10.0, -9 + 3 * Unit());
        return Draw(2) ? by : -by;
    };
    for (Loop& loop : loops) {
        if (Draw(2)) std::reverse(loop.begin(), loop.end());
        std::vector<Vec4> contour;
        for (const Eighths& p : loop) {
            std::array<double, 2> off = {0, 0};
            if (grid == 1) {
                auto found = moved.find(p);
                if (found == moved.end()) found = moved.emplace(p, std::array<double, 2>{jitter(), jitter()}).first;
                off = found->second;
            } else if (grid == 2 && Draw(2)) {
                off = {jitter(), jitter()};
            }
            contour.push_back(Vec4Make(offset[0] + p[0] / 8.0 + off[0], offset[1] + p[1] / 8.0 + off[1], 0));
        }
        round.contours.push_back(std::move(contour));
    }
    return round;
}

// n slits 20 long and 0.01 wide through the middle of a 40 x 40 slab, each turned by turn
// (in radians) from the last.
inline std::vector<std::vector<Vec4>> SlabTurnedSlits(int n, double turn)
{
    std::vector<std::vector<Vec4>> contours = {
        {Vec4Make(-20, -20, 0), Vec4Make(20, -20, 0), Vec4Make(20, 20, 0), Vec4Make(-20, 20, 0)}};
    for (int k = 0; k < n; k++) {
        const double c = std::cos(k * turn), s = std::sin(k * turn), l = 10, w = 0.005;
        contours.push_back({Vec4Make(-l * c + w * s, -l * s - w * c, 0), Vec4Make(l * c + w * s, l * s - w * c, 0),
                            Vec4Make(l * c - w * s, l * s + w * c, 0), Vec4Make(-l * c - w * s, -l * s + w * c, 0)});
    }
    return contours;
}

// A slit 2 l long and 2 w wide about (u, v), along the unit (c, s).
inline std::vector<Vec4> SlabSlit(double c, double s, double u, double v, double l, double w)
{
    return {Vec4Make(u - l * c + w * s, v - l * s - w * c, 0), Vec4Make(u + l * c + w * s, v + l * s - w * c, 0),
            Vec4Make(u + l * c - w * s, v + l * s + w * c, 0), Vec4Make(u - l * c - w * s, v - l * s + w * c, 0)};
}

// clusters clusters of n slits 2 m by 2 mm in a 16 m square slab, on a 3 m grid four to a
// row, each cluster at its own angle, each slit turned by turn (in radians) from the last in
// its cluster (16 of 100 turned 1e-10 apart: the 658-byte text of the user who reported them).
inline std::vector<std::vector<Vec4>> SlabSlitClusters(int clusters, int n, double turn)
{
    std::vector<std::vector<Vec4>> contours = {
        {Vec4Make(-2, -2, 0), Vec4Make(14, -2, 0), Vec4Make(14, 14, 0), Vec4Make(-2, 14, 0)}};
    for (int q = 0; q < clusters; q++)
        for (int i = 0; i < n; i++) {
            const double a = 0.3 + 0.1 * (q % 7) + turn * i;
            contours.push_back(SlabSlit(std::cos(a), std::sin(a), 3.0 * (q % 4), 3.0 * (q / 4), 1, 0.001));
        }
    return contours;
}

// n slits 10 m by 2 mm through the middle of a 40 m square slab, each turned by turn (in
// radians) from the last (2,000 turned 1e-12 apart: the text the reporter's script wrote).
inline std::vector<std::vector<Vec4>> SlabSlitFan(int n, double turn)
{
    std::vector<std::vector<Vec4>> contours = {
        {Vec4Make(-20, -20, 0), Vec4Make(20, -20, 0), Vec4Make(20, 20, 0), Vec4Make(-20, 20, 0)}};
    for (int k = 0; k < n; k++) {
        const double a = 0.3 + k * turn;
        contours.push_back(SlabSlit(std::cos(a), std::sin(a), 0, 0, 5, 0.001));
    }
    return contours;
}

// A round of holes turned a hair apart: 1 to 6 bundles of 2 to 60 slits (or thin rectangles
// of up to a metre's width), each slit of a bundle turned 1e-8 to 1e-13 rad from the last
// about the bundle's middle or about one of its ends; bundles anywhere over a 20 m slab, so
// that some cross one another and the outline; at the origin or 1e5 to 1e7 away. No more
// than 1e-8: two slits turned further apart, whose crossing the nanometre grid of their
// points moves metres along them, part there by more than the micrometre GEOS's boundary is
// checked within (so both of two right regions may differ from GEOS's).
inline SlabRound SlabNearParallelRoundDraw(uint32_t seed)
{
    using namespace slab_round;
    RandomSeed(seed);
    SlabRound round;
    const double far = Draw(3) ? 0 : std::pow(10.0, 5 + 2 * Unit());
    const double ox = far, oy = far * Unit();
    round.contours.push_back({Vec4Make(ox, oy, 0), Vec4Make(ox + 20, oy, 0), Vec4Make(ox + 20, oy + 20, 0),
                              Vec4Make(ox, oy + 20, 0)});
    const int bundles = 1 + Draw(6);
    std::ostringstream what;
    what << bundles << " bundles" << (far ? " far out" : "");
    for (int b = 0; b < bundles; b++) {
        const int n = 2 + Draw(59);
        const double turn = std::pow(10.0, -8 - 5 * Unit()), angle = 6.283185307179586 * Unit();
        const double l = 0.5 + 8 * Unit(), w = Draw(4) ? 0.0005 + 0.01 * Unit() : 0.5 * Unit() + 0.001;
        const double u = ox + 24 * Unit() - 2, v = oy + 24 * Unit() - 2;
        const bool aboutEnd = Draw(3) == 0;
        what << "; " << n << " turned " << turn << (aboutEnd ? " about an end" : "");
        for (int i = 0; i < n; i++) {
            const double c = std::cos(angle + i * turn), s = std::sin(angle + i * turn);
            round.contours.push_back(aboutEnd ? SlabSlit(c, s, u + l * c, v + l * s, l, w) : SlabSlit(c, s, u, v, l, w));
        }
    }
    round.what = what.str();
    return round;
}

// ---- GEOS's region

// GEOS's overlays snap-round every point and crossing to this grid (about the outline's first
// point): robust so, where its floating overlay now and then takes or leaves a wedge of a
// slab's area (half a square metre of one of two thousand rounds).
constexpr double SLAB_GEOS_GRID = 0x1p-36;

// GEOS's union, difference and symmetric difference on that grid, or in floating point where
// snap-rounding gives up (a few rounds of ten thousand). Null when both fail.
inline GEOSGeometry* SlabGeosUnion(GEOSContextHandle_t h, const GEOSGeometry* g)
{
    GEOSGeometry* united = GEOSUnaryUnionPrec_r(h, g, SLAB_GEOS_GRID);
    return united ? united : GEOSUnaryUnion_r(h, g);
}
inline GEOSGeometry* SlabGeosDifference(GEOSContextHandle_t h, const GEOSGeometry* a, const GEOSGeometry* b)
{
    GEOSGeometry* left = GEOSDifferencePrec_r(h, a, b, SLAB_GEOS_GRID);
    return left ? left : GEOSDifference_r(h, a, b);
}
inline GEOSGeometry* SlabGeosApart(GEOSContextHandle_t h, const GEOSGeometry* a, const GEOSGeometry* b)
{
    GEOSGeometry* apart = GEOSSymDifferencePrec_r(h, a, b, SLAB_GEOS_GRID);
    return apart ? apart : GEOSSymDifference_r(h, a, b);
}

// The polygon of a contour as given, closed.
inline GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const std::vector<Vec4>& c)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(c.size() + 1), 2);
    for (std::size_t i = 0; i <= c.size(); i++)
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), c[i % c.size()].x, c[i % c.size()].y);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

// How many times the contour goes round p, counter-clockwise counting positive.
inline int SlabGeosWinding(const std::vector<Vec4>& c, double x, double y)
{
    int winding = 0;
    for (std::size_t i = 0; i < c.size(); i++) {
        const Vec4 &a = c[i], &b = c[(i + 1) % c.size()];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (a.y <= y && b.y > y && cross > 0) winding++;
        if (a.y > y && b.y <= y && cross < 0) winding--;
    }
    return winding;
}

// Where the contour winds (its winding number not zero), whatever it crosses: a ring that
// does not cross itself is its polygon; one that does is noded, its faces found by GEOS's
// polygonizer, and the faces it goes round (told at a point inside each) united. Null when
// GEOS fails.
inline GEOSGeometry* SlabGeosNonZero(GEOSContextHandle_t h, const std::vector<Vec4>& c)
{
    if (c.size() < 3) return GEOSGeom_createEmptyPolygon_r(h);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(c.size() + 1), 2);
    for (std::size_t i = 0; i <= c.size(); i++)
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), c[i % c.size()].x, c[i % c.size()].y);
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    GEOSGeometry* region = nullptr;
    if (GEOSisSimple_r(h, line) == 1) {
        region = GeosPolygon(h, c);
    } else if (GEOSGeometry* noded = GEOSNode_r(h, line)) {
        const GEOSGeometry* pieces[] = {noded};
        GEOSGeometry* faces = GEOSPolygonize_r(h, pieces, 1);
        std::vector<GEOSGeometry*> wound;
        for (int i = 0, n = faces ? GEOSGetNumGeometries_r(h, faces) : 0; i < n; i++) {
            const GEOSGeometry* face = GEOSGetGeometryN_r(h, faces, i);
            GEOSGeometry* inside = GEOSPointOnSurface_r(h, face);
            double x = 0, y = 0;
            if (inside && GEOSGeomGetX_r(h, inside, &x) && GEOSGeomGetY_r(h, inside, &y) && SlabGeosWinding(c, x, y) != 0)
                wound.push_back(GEOSGeom_clone_r(h, face));
            if (inside) GEOSGeom_destroy_r(h, inside);
        }
        if (faces) {
            GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, wound.data(), static_cast<unsigned>(wound.size()));
            region = SlabGeosUnion(h, all);
            GEOSGeom_destroy_r(h, all);
            GEOSGeom_destroy_r(h, faces);
        }
        GEOSGeom_destroy_r(h, noded);
    }
    GEOSGeom_destroy_r(h, line);
    return region;
}

// The slab's region by GEOS: the outline less the union of the holes, each where it winds.
// Null when GEOS fails.
inline GEOSGeometry* SlabGeosRegion(GEOSContextHandle_t h, const std::vector<std::vector<Vec4>>& contours)
{
    GEOSGeometry* outline = SlabGeosNonZero(h, contours[0]);
    std::vector<GEOSGeometry*> holes;
    bool failed = !outline;
    for (std::size_t k = 1; k < contours.size(); k++) {
        GEOSGeometry* hole = SlabGeosNonZero(h, contours[k]);
        failed = failed || !hole;
        if (hole) holes.push_back(hole);
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, holes.data(), static_cast<unsigned>(holes.size()));
    GEOSGeometry* united = failed ? nullptr : SlabGeosUnion(h, all);
    GEOSGeometry* left = united ? SlabGeosDifference(h, outline, united) : nullptr;
    for (GEOSGeometry* g : {united, all, outline})
        if (g) GEOSGeom_destroy_r(h, g);
    return left;
}

// The contours moved by -origin: moved so far as a slab is from its first point, each
// coordinate's difference is exact, and GEOS works as near the origin as the caps do.
inline std::vector<std::vector<Vec4>> SlabGeosLocal(const std::vector<std::vector<Vec4>>& contours, const Vec4& origin)
{
    std::vector<std::vector<Vec4>> local = contours;
    for (auto& c : local)
        for (Vec4& p : c) p = Vec4Make(p.x - origin.x, p.y - origin.y, 0);
    return local;
}

struct SlabMeasure {
    bool made = false;
    double area = 0, length = 0;
};

// GEOS's area and boundary length of the slab's region, about the outline's first point.
inline SlabMeasure SlabGeosMeasure(GEOSContextHandle_t h, const std::vector<std::vector<Vec4>>& contours)
{
    SlabMeasure m;
    GEOSGeometry* region = SlabGeosRegion(h, SlabGeosLocal(contours, contours[0][0]));
    if (!region) return m;
    m.made = GEOSArea_r(h, region, &m.area) && GEOSLength_r(h, region, &m.length);
    GEOSGeom_destroy_r(h, region);
    return m;
}

// One GEOS context for a scope.
struct GeosContext {
    GEOSContextHandle_t h = GEOS_init_r();
    GeosContext() = default;
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    ~GeosContext() { GEOS_finish_r(h); }
};

// ---- The caps against GEOS

// The slabs' thickness: the walls their caps must keep.
constexpr double SLAB_GEOS_HEIGHT = 0.2;

// The region of a slab's caps: its triangles, about the outline's first point.
struct SlabCapsRegion {
    bool made = false;
    std::vector<std::array<Vec4, 3>> triangles;
    // SlabCapsBoundary's edges, and their length.
    std::vector<std::array<Vec4, 2>> edges;
    double boundary = 0;
    // Boundary edges whose ends are not matched: a point left by more edges than reach it.
    int open = 0;
};

// The region of the triangles (made or not), about origin.
inline SlabCapsRegion SlabCapsRegionOf(const SlabCaps& caps, bool made, const Vec4& origin)
{
    SlabCapsRegion c;
    c.made = made && !caps.triangles.empty();
    auto at = [&](uint32_t i) { return Vec4Make(caps.points[i].x - origin.x, caps.points[i].y - origin.y, 0); };
    for (const SlabTriangle& t : caps.triangles) c.triangles.push_back({at(t.a), at(t.b), at(t.c)});
    std::map<uint32_t, int> ends;
    for (const auto& [a, b] : SlabCapsBoundary(caps)) {
        const Vec4 p = at(a), q = at(b);
        c.edges.push_back({p, q});
        c.boundary += std::hypot(q.x - p.x, q.y - p.y);
        ends[a]++;
        ends[b]--;
    }
    for (const auto& end : ends) c.open += std::abs(end.second);
    return c;
}

// The caps of the contours, about the outline's first point.
inline SlabCapsRegion SlabCapsOf(const std::vector<std::vector<Vec4>>& contours)
{
    SlabCaps caps;
    WorkMeter meter;
    const bool made = SlabCapsTriangulate(contours, SolidExtrudeShortest(SLAB_GEOS_HEIGHT), &caps, &meter) && !meter.Flush();
    return SlabCapsRegionOf(caps, made, contours[0][0]);
}

// The boundary's length of the region with its corners on a grid of `grid`, snap-rounded as
// GEOS does: rounding a point by a nanometre moves where two edges a few nanometres apart
// cross by metres, and so makes or takes away a sliver between them, whose sides count twice
// its length; on the grid such slivers are gone, whichever of two roundings made them.
inline double SlabGeosGriddedLength(GEOSContextHandle_t h, const GEOSGeometry* region, double grid)
{
    double length = -1;
    GEOSGeometry* gridded = GEOSGeom_setPrecision_r(h, region, grid, 0);
    if (gridded) {
        GEOSLength_r(h, gridded, &length);
        GEOSGeom_destroy_r(h, gridded);
    }
    return length;
}

// What differs between the caps and GEOS's region, each kind told apart.
struct SlabCapsVerdict {
    bool geosFailed = false, noCaps = false, open = false, folded = false, area = false, astray = false, boundary = false;
    std::string what;
    bool Right() const { return !(geosFailed || noCaps || open || folded || area || astray || boundary); }
};

// A region of triangles (a slab's caps, a wall's face) against GEOS's region of the contours
// it was made from, about the outline's first point: made where GEOS leaves anything; closed,
// no triangle turned over; where GEOS's region is (their difference) and of its area within
// 1e-9 of it (or of the outline's box, for a slab whose holes leave little); each boundary
// edge (a side wall of the slab) on the region's boundary, none inside it (a triangle's side
// along two of the other side's); the boundary as long as the region's, within a rounding at
// each corner, or else on a grid of 10 micrometres (SlabGeosGriddedLength).
inline SlabCapsVerdict SlabRegionAgainstGeos(GEOSContextHandle_t h, const std::vector<std::vector<Vec4>>& contours,
                                             const SlabCapsRegion& caps)
{
    SlabCapsVerdict v;
    std::ostringstream r;
    r.precision(12);
    GEOSGeometry* geos = SlabGeosRegion(h, SlabGeosLocal(contours, contours[0][0]));
    double area = 0, length = 0;
    if (!geos || !GEOSArea_r(h, geos, &area) || !GEOSLength_r(h, geos, &length)) {
        if (geos) GEOSGeom_destroy_r(h, geos);
        v.geosFailed = true;
        v.what = "GEOS failed";
        return v;
    }
    double x0 = contours[0][0].x, x1 = x0, y0 = contours[0][0].y, y1 = y0;
    for (const Vec4& p : contours[0]) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double areaTol = 1e-9 * std::max(area, (x1 - x0) * (y1 - y0));
    // Each corner of the region may be a rounding (a nanometre) off, and its edges as much
    // longer or shorter.
    const double lengthTol = 1e-9 * std::max(length, 2 * (x1 - x0 + y1 - y0)) + 2e-9 * GEOSGetNumCoordinates_r(h, geos);
    if (!caps.made && area > areaTol) v.noCaps = true, r << "no caps, for GEOS's area " << area << "; ";
    double capsArea = 0, folded = 0;
    std::vector<GEOSGeometry*> triangles;
    for (const auto& t : caps.triangles) {
        const double turn = SlabContoursTurn(t[0], t[1], t[2]);
        capsArea += turn / 2;
        if (turn < 0) folded -= turn / 2;
        triangles.push_back(GeosPolygon(h, {t[0], t[1], t[2]}));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, triangles.data(), static_cast<unsigned>(triangles.size()));
    GEOSGeometry* ours = SlabGeosUnion(h, all);
    GEOSGeometry* apart = ours ? SlabGeosApart(h, ours, geos) : nullptr;
    double apartArea = 0;
    if (!ours || !apart || !GEOSArea_r(h, apart, &apartArea)) {
        v.geosFailed = true, r << "GEOS failed on the caps; ";
    } else if (caps.made) {
        if (caps.open) v.open = true, r << "open at " << caps.open << " ends of boundary edges; ";
        if (folded > areaTol) v.folded = true, r << "triangles turned over, of area " << folded << "; ";
        if (std::fabs(capsArea - area) > areaTol)
            v.area = true, r << "area " << capsArea << " for GEOS's " << area << " (off by " << capsArea - area << "); ";
        if (apartArea > areaTol) v.area = true, r << apartArea << " of area where only one of the caps and GEOS is; ";
        // Within a micrometre: edges a few roundings apart cross far from where GEOS has them,
        // but not so far from its lines.
        GEOSGeometry* lines = GEOSBoundary_r(h, geos);
        const GEOSPreparedGeometry* near = lines ? GEOSPrepare_r(h, lines) : nullptr;
        double astray = 0;
        for (const auto& e : caps.edges) {
            GEOSGeometry* middle = GEOSGeom_createPointFromXY_r(h, (e[0].x + e[1].x) / 2, (e[0].y + e[1].y) / 2);
            double d = 0;
            if (near && GEOSPreparedDistance_r(h, near, middle, &d) && d > 1e-6) astray += std::hypot(e[1].x - e[0].x, e[1].y - e[0].y);
            GEOSGeom_destroy_r(h, middle);
        }
        if (near) GEOSPreparedGeom_destroy_r(h, near);
        if (lines) GEOSGeom_destroy_r(h, lines);
        if (astray > 0) v.astray = true, r << "boundary edges " << astray << " long off GEOS's boundary; ";
        if (std::fabs(caps.boundary - length) > lengthTol) {
            const double grid = 1e-5;
            const double oursGridded = SlabGeosGriddedLength(h, ours, grid), geosGridded = SlabGeosGriddedLength(h, geos, grid);
            if (oursGridded < 0 || geosGridded < 0) v.geosFailed = true, r << "GEOS failed to grid the regions; ";
            else if (std::fabs(oursGridded - geosGridded) > lengthTol + 50 * grid)
                v.boundary = true, r << "boundary " << caps.boundary << " long for GEOS's " << length << " (off by "
                                     << caps.boundary - length << "; " << oursGridded << " for " << geosGridded
                                     << " on a grid of " << grid << "); ";
        }
    }
    for (GEOSGeometry* g : {apart, ours, all, geos})
        if (g) GEOSGeom_destroy_r(h, g);
    v.what = r.str();
    return v;
}

inline SlabCapsVerdict SlabCapsAgainstGeos(GEOSContextHandle_t h, const std::vector<std::vector<Vec4>>& contours)
{
    return SlabRegionAgainstGeos(h, contours, SlabCapsOf(contours));
}
