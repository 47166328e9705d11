#pragma once
// Plan edges of several contours, crossing, touching and running along each other as they
// may, cut at their crossings and triangulated, each triangle given its winding number; and
// the union of many such contours by divide and conquer, so that crossings that end up inside
// the union are never made into points of the next step. Predicates are exact. A crossing is
// made exactly and rounded; where the rounded crossings break the triangulation (or where the
// caller asks), it is made again with crossings kept exact, so that the pieces of an edge meet end to end on it, and
// each is rounded once, when it becomes a point of its own in the caller's table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"

struct PlanarPoint {
    double x, y;
};
// The cell of an integer grid a point rounds to, with its hash: the callers' points that round
// to one cell are one point of their table.
struct PlanarCell {
    int64_t x, y;
    bool operator==(const PlanarCell& o) const { return x == o.x && y == o.y; }
};
struct PlanarCellHash {
    std::size_t operator()(const PlanarCell& c) const
    {
        uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// A directed edge between two points of a table.
struct PlanarEdge {
    uint32_t a, b;
};

// Edges are of two kinds (a slab's outline and its holes, say), wound apart.
constexpr int PLANAR_KINDS = 2;

struct PlanarTriangles {
    // Counter-clockwise, on indexes into the point table.
    std::vector<std::array<uint32_t, 3>> corners;
    // Each triangle's winding number by each kind of edge: how many times the edges of that
    // kind go round it counter-clockwise.
    std::vector<std::array<int, PLANAR_KINDS>> winding;
    // Edges that were no edges of the triangulation when put in, and were cut through the
    // triangles that lay across them.
    uint32_t forced = 0;
    // Points the crossings added to the table.
    uint32_t crossings = 0;
    // Crossings rounded off an edge they cut, which then bends through them, or onto a point
    // a few roundings beside it: where one is, a region as thin as the rounding may lie
    // beside a point on that edge, on the wrong side of it (none when the crossings were made
    // exactly, or when every one lay on an edge along an axis).
    uint32_t bent = 0;
    // The rounded crossings ran on without end (edges turned a hair apart, each crossing the
    // others again at every rounding), and were given up.
    bool ranAway = false;
};

// A triangulation of more points than this outgrows the processor's cache: each of the works
// above then takes half as long again, every step a miss the memory's pace sets.
constexpr std::size_t PLANAR_CACHED_POINTS = 262144;
inline uint64_t PlanarWorkAt(uint64_t work, std::size_t points)
{
    return points > PLANAR_CACHED_POINTS ? work + work / 2 : work;
}
// The first this many bytes of a triangulation's blocks come from what the allocator holds
// freed (the triangulations of a union's levels before it, the last build's), touched
// already: the many small triangulations of a union cost their work alone.
constexpr uint64_t PLANAR_REUSED_BLOCK_BYTES = 8u << 20;

// Triangulates the edges of each kind together; crossings are added to points. Gives up
// (false, *crowded set, the crossings made so far added to points) once the crossings pass
// maxCrossings; false too when meter says stop.
// Exact: every crossing made exactly from the start, not first rounded (dearer, where edges
// cross much; a rounded crossing may leave a sliver as thin as the rounding beside a point on
// the edge it bends, which the caller would keep).
// Where the rounded crossings run away and giveUpRunaway is set, gives up (false,
// out->ranAway set, no crossing added) instead of making them all exactly: edges turned a
// hair apart cross one another all along their length, where a caller that can unite its
// parts first, a few at a time, keeps each union as small as its boundary.
bool PlanarTriangulate(std::vector<PlanarPoint>* points, const std::vector<PlanarEdge> (&edges)[PLANAR_KINDS],
                       uint64_t maxCrossings, PlanarTriangles* out, bool* crowded, WorkMeter* meter,
                       bool exact = false, bool giveUpRunaway = false);

// Whether a triangle that decides anything (inside the edges of kind `inside`, or any when it
// is negative) is no wider than a few roundings of the points' coordinates: its height over
// its longest side. Where crossings bent edges (out.bent), such a sliver may lie on the wrong
// side of a bent edge, a membrane or a crack of what is kept; made again with exact crossings,
// it is right.
bool PlanarHasSliver(const PlanarTriangles& triangles, const std::vector<PlanarPoint>& points, int inside,
                     WorkMeter* meter);

// The parts (of one kind) united, each counting where it winds (its winding number not zero),
// and triangulated with `last` as edges of the other kind into out. Near parts are united
// first, a few at a time, level by level, each union kept as its boundary (edges with the
// union on their left); the last lastParts at most (a few dozen, unless the caller knows its
// parts cross one another more than a slab's holes do) go into out with `last`, once they
// cross one another no more than a few times for each edge (else one more level first).
// Where the rounded crossings of a group break, its parts are united two at a time instead,
// and only a union of two that still breaks is made with exact crossings. Exact as for
// PlanarTriangulate. False when meter says stop.
bool PlanarUniteInto(std::vector<PlanarPoint>* points, std::vector<std::vector<PlanarEdge>> parts,
                     const std::vector<PlanarEdge>& last, int lastKind, PlanarTriangles* out, WorkMeter* meter,
                     std::size_t lastParts = 64, bool exact = false);

// Whether a loop's edges (each the next one's start, the last the first's) cross or touch one
// another anywhere but where one follows the other, or one turns straight back along the
// last, told exactly. A loop of more than a few
// dozen edges is told only to turn one way, once round (then it does not); else it is taken
// to, as telling edge by edge would cost more than uniting it by itself.
bool PlanarLoopCrossesItself(const std::vector<PlanarPoint>& points, const std::vector<PlanarEdge>& loop);

// The edges of the triangles whose winding of kind is not zero, with those triangles on their
// left, that no other such triangle shares. False when meter says stop.
bool PlanarBoundary(const PlanarTriangles& triangles, int kind, std::vector<PlanarEdge>* edges, WorkMeter* meter);
// The same of the triangles kept says (by their places in triangles).
bool PlanarBoundary(const PlanarTriangles& triangles, const std::vector<bool>& kept, std::vector<PlanarEdge>* edges,
                    WorkMeter* meter);
