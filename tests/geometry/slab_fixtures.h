#pragma once
// Slabs with holes that the tests of the primitives and of the joining of a slab's contours
// build, and what such a slab must be once extruded.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "solid_checks.h"

struct SolidPtr {
    SolidRecord* s;
    explicit SolidPtr(SolidRecord* solid) : s(solid) {}
    ~SolidPtr() { SolidDestroy(&s); }
    SolidRecord* operator->() const { return s; }
    SolidRecord* get() const { return s; }
};

inline PathRecord* MakePath(const std::vector<Vec4>& pts)
{
    return PathCreateClosed(pts.data(), static_cast<uint32_t>(pts.size()));
}

inline std::vector<Vec4> Square(double x0, double y0, double side, double z = 0)
{
    return {Vec4Make(x0, y0, z), Vec4Make(x0 + side, y0, z), Vec4Make(x0 + side, y0 + side, z),
            Vec4Make(x0, y0 + side, z)};
}

inline RegionRecord* MakeRegion(const std::vector<std::vector<Vec4>>& contours)
{
    RegionRecord* region = RegionCreate();
    for (const auto& c : contours) ListAppend(region->contours, MakePath(c));
    return region;
}

// A small clockwise triangle in the unit cell at (x, y), of area 0.115.
inline std::vector<Vec4> CellTriangle(double x, double y)
{
    return {Vec4Make(x + 0.2, y + 0.2, 0), Vec4Make(x + 0.4, y + 0.7, 0), Vec4Make(x + 0.7, y + 0.3, 0)};
}
constexpr double CELL_TRIANGLE_AREA = 0.115;

// A square of side unit cells with a triangle cut out of each of the first `holes` cells.
inline std::vector<std::vector<Vec4>> HoledSquare(int side, int holes)
{
    std::vector<std::vector<Vec4>> contours = {Square(0, 0, side)};
    for (int k = 0; k < holes; k++) contours.push_back(CellTriangle(k % side, k / side));
    return contours;
}

// A slab whose holes lie on the lattice of 0.1, lengths counted in tenths: its area, in
// hundredths, is exact (twice it, as a triangle's may be a half).
struct LatticeSlab {
    std::vector<std::vector<Vec4>> contours;
    int64_t twiceArea;
    uint32_t points;
};

inline Vec4 Tenths(int x, int y) { return Vec4Make(x / 10.0, y / 10.0, 0); }

// Cuts the hole with the given corners of the lattice (in tenths) out of the slab, starting
// from corner `turn` and the other way round if reversed.
inline void CutLatticeHole(LatticeSlab* slab, std::vector<std::array<int, 2>> corners, int turn = 0, bool reversed = false)
{
    int64_t twice = 0;
    for (std::size_t i = 0; i < corners.size(); i++) {
        const auto& p = corners[i];
        const auto& q = corners[(i + 1) % corners.size()];
        twice += p[0] * q[1] - p[1] * q[0];
    }
    slab->twiceArea -= twice < 0 ? -twice : twice;
    std::rotate(corners.begin(), corners.begin() + turn % corners.size(), corners.end());
    if (reversed) std::reverse(corners.begin(), corners.end());
    std::vector<Vec4> hole;
    for (const auto& p : corners) hole.push_back(Tenths(p[0], p[1]));
    slab->points += static_cast<uint32_t>(hole.size());
    slab->contours.push_back(std::move(hole));
}

// The box x0..x1 by y0..y1 of the lattice (kind 4), or the triangle with its base on side
// kind of the box and its apex on the opposite side, at apex steps along it.
inline std::vector<std::array<int, 2>> LatticeBoxHole(int x0, int y0, int x1, int y1, int kind, int apex)
{
    int w = x1 - x0, h = y1 - y0;
    switch (kind) {
        case 0: return {{x0, y0}, {x1, y0}, {x0 + apex % (w + 1), y1}};
        case 1: return {{x1, y0}, {x1, y1}, {x0, y0 + apex % (h + 1)}};
        case 2: return {{x1, y1}, {x0, y1}, {x0 + apex % (w + 1), y0}};
        case 3: return {{x0, y1}, {x0, y0}, {x1, y0 + apex % (h + 1)}};
        default: return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
}

// A square slab of side tenths, not cut yet.
inline LatticeSlab LatticeSquare(int side)
{
    return LatticeSlab{{{Tenths(0, 0), Tenths(side, 0), Tenths(side, side), Tenths(0, side)}}, 2 * side * side, 4};
}

// A square of 2, 3 or 4 m with up to some forty holes of up to 0.6 by 0.6, on the lattice:
// each in a box of its own, a step inside the outline and a step at least from every other
// box across or along, so that holes never meet but often line up on the same x or y, and
// a hole's corner often lies on the line of another's edge.
inline LatticeSlab RandomLatticeSlab()
{
    int side = 10 * (2 + RandomNext() % 3);
    LatticeSlab slab = LatticeSquare(side);
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (int tries = 0; tries < 80; tries++) {
        int w = 1 + RandomNext() % 6, h = 1 + RandomNext() % 6;
        int x0 = 1 + RandomNext() % (side - 1 - w), y0 = 1 + RandomNext() % (side - 1 - h);
        Box b{x0, y0, x0 + w, y0 + h};
        int kind = RandomNext() % 5, apex = RandomNext(), turn = RandomNext() % 4;
        bool reversed = RandomNext() % 2;
        bool apart = true;
        for (const Box& o : boxes) apart = apart && (b.x1 < o.x0 || o.x1 < b.x0 || b.y1 < o.y0 || o.y1 < b.y0);
        if (!apart) continue;
        boxes.push_back(b);
        CutLatticeHole(&slab, LatticeBoxHole(b.x0, b.y0, b.x1, b.y1, kind, apex), turn, reversed);
    }
    return slab;
}

// A square of 2, 3 or 4 m with up to some forty holes of up to 0.6 by 0.6, on the lattice,
// each in a box of its own; the boxes may touch each other and the outline, so that holes
// meet at corners, a corner meets the middle of an edge, and edges run along each other.
// Dense, a square of 1 m packed with holes of up to 0.3 by 0.3, which close rings of holes
// around islands and chains of holes across the square.
inline LatticeSlab RandomTouchingLatticeSlab(bool dense)
{
    int side = dense ? 10 : 10 * (2 + RandomNext() % 3), largest = dense ? 3 : 6;
    LatticeSlab slab = LatticeSquare(side);
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (int tries = 0; tries < (dense ? 300 : 80); tries++) {
        int w = 1 + RandomNext() % largest, h = 1 + RandomNext() % largest;
        int x0 = RandomNext() % (side - w + 1), y0 = RandomNext() % (side - h + 1);
        Box b{x0, y0, x0 + w, y0 + h};
        int kind = RandomNext() % 5, apex = RandomNext(), turn = RandomNext() % 4;
        bool reversed = RandomNext() % 2;
        bool apart = true;
        for (const Box& o : boxes) apart = apart && (b.x1 <= o.x0 || o.x1 <= b.x0 || b.y1 <= o.y0 || o.y1 <= b.y0);
        if (!apart) continue;
        boxes.push_back(b);
        CutLatticeHole(&slab, LatticeBoxHole(b.x0, b.y0, b.x1, b.y1, kind, apex), turn, reversed);
    }
    return slab;
}

// The plan area of the faces whose corners all stand at height z, counter-clockwise seen
// from above counting positive; and the same with every face counting positive, which is
// larger where faces fold back over each other.
inline void CapArea(const SolidRecord* s, double z, double* area, double* unsignedArea)
{
    *area = *unsignedArea = 0;
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        if (std::fabs(a.z - z) > 1e-9 || std::fabs(b.z - z) > 1e-9 || std::fabs(c.z - z) > 1e-9) continue;
        double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        *area += twice / 2;
        *unsignedArea += std::fabs(twice) / 2;
    }
}

// What a holed slab of height 1 must be: closed, of the slab's volume, on every point of
// its contours, each cap covering the slab's area once. Where holes touch, walls meet along
// the edge over the common point (SolidIsClosed's watertight), and the contours' points are
// those of the region's boundary, not of the contours given.
inline ::testing::AssertionResult HoldsLatticeSlab(const SolidRecord* s, const LatticeSlab& slab, bool touching = false)
{
    const double area = static_cast<double>(slab.twiceArea) / 200;
    if (!s) return ::testing::AssertionFailure() << "no solid";
    ::testing::AssertionResult closed = SolidIsClosed(s, touching);
    if (!closed) return closed;
    if (std::fabs(SolidVolume(s) - area) > 1e-9)
        return ::testing::AssertionFailure() << "volume " << SolidVolume(s) << " for an area of " << area;
    if (!touching && s->vertices->count != 2 * slab.points)
        return ::testing::AssertionFailure() << s->vertices->count << " vertices for " << slab.points << " points";
    for (double z : {0.0, 1.0}) {
        double cap, folded;
        CapArea(s, z, &cap, &folded);
        if (std::fabs(std::fabs(cap) - area) > 1e-9 || std::fabs(folded - area) > 1e-9)
            return ::testing::AssertionFailure() << "cap at " << z << " of area " << cap << ", " << folded
                                                 << " counting every face positive, for an area of " << area;
    }
    return ::testing::AssertionSuccess();
}
