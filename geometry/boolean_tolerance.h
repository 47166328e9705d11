#pragma once
// The one tolerance of the solid and region booleans: the splitting, the merging of
// points and the classification all compare against it, so that what one step takes for
// a single plane, line or point the others take for it too.
#include <algorithm>
#include <cmath>

#include "geometry/vector.h"

// A fraction of the operands' size, the widest extent of their box: the booleans work in a
// frame centred on that box, so that a model far from the origin is cut as it would be at
// the origin. Solids hold their points in double precision, but some came through single
// precision (a 3DS mesh, a project's elements), rounded by up to 2^-24 of their distance
// from the origin, about 6e-8: faces drawn to coincide may be off by a few of those. Within
// about eight sizes of the origin the tolerance stays above that; farther, single
// precision itself keeps less than a millionth of the size. It is far below any size a
// drawing means.
constexpr double BOOLEAN_SIZE_TOLERANCE = 2e-6;
// A fraction of the operands' distance from the origin: a small part made far away (a
// centimetre at 1e7 m) still lies above the double-precision rounding of where it was placed.
constexpr double BOOLEAN_PLACEMENT_TOLERANCE = 1e-12;
// A fraction of a length the caller chooses: the grouping of cuts by their boxes takes
// their largest coordinate (a coarse bound, which only puts more cuts into one union), the
// lines of a prism's base its size.
constexpr double BOOLEAN_RELATIVE_TOLERANCE = 1e-6;

inline double BooleanTolerance(double magnitude) { return std::max(EPSILON, BOOLEAN_RELATIVE_TOLERANCE * magnitude); }

// The box of a boolean's operands, gathered point by point: the frame's centre, the
// operands' size and their distance from the origin.
struct BooleanExtent {
    double lo[3] = {1e300, 1e300, 1e300};
    double hi[3] = {-1e300, -1e300, -1e300};

    void Add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    bool Empty() const { return lo[0] > hi[0]; }
    // The centre of the frame on one axis: the middle of the box where it lies at least its
    // extent from the origin, else 0 (near the origin the frame gains nothing). A coordinate
    // of the box moved into the frame and back is then the same number: it is within a
    // factor of two of the middle, and the difference of two such numbers is exact.
    double Centre(int k) const
    {
        if (Empty()) return 0.0;
        const double c = 0.5 * (lo[k] + hi[k]);
        return std::fabs(c) >= hi[k] - lo[k] ? c : 0.0;
    }
    double Size() const
    {
        return Empty() ? 0.0 : std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    }
    double Distance() const
    {
        double d = 0.0;
        if (!Empty())
            for (int k = 0; k < 3; k++) d = std::max({d, -lo[k], hi[k]});
        return d;
    }
    // The one tolerance for operands of this box.
    double Tolerance() const
    {
        return std::max({EPSILON, BOOLEAN_SIZE_TOLERANCE * Size(), BOOLEAN_PLACEMENT_TOLERANCE * Distance()});
    }
};
