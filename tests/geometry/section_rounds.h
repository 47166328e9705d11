#pragma once
// Random sections of slabs: a slab of every kind of hole a user draws (slab_geos.h) with one to
// three holes of any width (1e-5 to 1e-2 m, or ordinary) besides, and an elevation line across
// it, through a thin hole half of the time; and GEOS's area of the slab's region on the side of
// the line a section keeps. The tests and the section's benchmark draw the same rounds.
#include <cmath>
#include <vector>

#include "base/random.h"
#include "tests/geometry/slab_geos.h"

struct SectionRound {
    SlabRound slab;
    // The elevation line: its normal (to the left of a -> b) points at the side kept.
    Vec4 a, b;
};

inline double SectionUniform(double lo, double hi) { return lo + (hi - lo) * RandomNext() / static_cast<double>(RANDOM_MAX); }

inline SectionRound SectionRoundDraw(uint32_t seed)
{
    SectionRound round;
    SlabRound& slab = round.slab;
    slab = SlabRoundDraw(9100 + seed);
    RandomSeed(77 + seed);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const Vec4& p : slab.contours[0]) {
        lo[0] = std::fmin(lo[0], p.x), hi[0] = std::fmax(hi[0], p.x);
        lo[1] = std::fmin(lo[1], p.y), hi[1] = std::fmax(hi[1], p.y);
    }
    const int thin = 1 + RandomNext() % 3;
    Vec4 middle = slab.contours[0][0];
    for (int k = 0; k < thin; k++) {
        const double width = RandomNext() % 4 ? std::pow(10.0, SectionUniform(-5, -2)) : SectionUniform(0.05, 1);
        const double length = SectionUniform(0.5, 5), turn = SectionUniform(0, 6.283185307179586);
        middle = Vec4Make(SectionUniform(lo[0], hi[0]), SectionUniform(lo[1], hi[1]), 0);
        const double dx = std::cos(turn), dy = std::sin(turn);
        auto at = [&](double along, double across) {
            return Vec4Make(middle.x + along * dx - across * dy, middle.y + along * dy + across * dx, 0);
        };
        slab.contours.push_back({at(-length / 2, 0), at(length / 2, 0), at(length / 2, width), at(-length / 2, width)});
    }
    slab.what += ", " + std::to_string(thin) + " holes of any width";
    const Vec4 through =
        RandomNext() % 2 ? middle : Vec4Make(SectionUniform(lo[0], hi[0]), SectionUniform(lo[1], hi[1]), 0);
    const double turn = SectionUniform(0, 6.283185307179586), reach = 2 * (hi[0] - lo[0] + hi[1] - lo[1]);
    round.a = Vec4Make(through.x - reach * std::cos(turn), through.y - reach * std::sin(turn), 0);
    round.b = Vec4Make(through.x + reach * std::cos(turn), through.y + reach * std::sin(turn), 0);
    return round;
}

// GEOS's area of region (its points less o) on the left of a -> b.
inline double SectionGeosSideArea(GEOSContextHandle_t h, const GEOSGeometry* region, const Vec4& o, const Vec4& a,
                                  const Vec4& b)
{
    const double ux = b.x - a.x, uy = b.y - a.y, length = std::hypot(ux, uy);
    const double dx = ux / length, dy = uy / length, nx = -dy, ny = dx, far = 1e4;
    const double ax = a.x - o.x, ay = a.y - o.y;
    const std::vector<Vec4> half = {
        Vec4Make(ax - far * dx, ay - far * dy, 0), Vec4Make(ax + far * dx, ay + far * dy, 0),
        Vec4Make(ax + far * dx + far * nx, ay + far * dy + far * ny, 0),
        Vec4Make(ax - far * dx + far * nx, ay - far * dy + far * ny, 0)};
    GEOSGeometry* plane = GeosPolygon(h, half);
    // A half-plane cuts the region in floating point as well as on a grid, and at a fraction
    // of the cost; the grid where that gives up.
    GEOSGeometry* kept = GEOSIntersection_r(h, region, plane);
    if (!kept) kept = GEOSIntersectionPrec_r(h, region, plane, SLAB_GEOS_GRID);
    double area = -1;
    if (kept) GEOSArea_r(h, kept, &area);
    for (GEOSGeometry* g : {kept, plane})
        if (g) GEOSGeom_destroy_r(h, g);
    return area;
}
