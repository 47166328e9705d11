#pragma once
// The one tolerance of the solid and region booleans: the splitting, the merging of
// points and the classification all compare against it, so that what one step takes for
// a single plane, line or point the others take for it too.
#include <algorithm>

#include "geometry/vector.h"

// A fraction of the largest coordinate of the operands. Coordinates are stored in single
// precision (rounded by up to 2^-24 of their size, about 6e-8), so faces and edges drawn to
// coincide may be off by a few of those; the tolerance is well above that rounding and far
// below any size a drawing means.
constexpr double BOOLEAN_RELATIVE_TOLERANCE = 1e-6;

// The tolerance for operands whose coordinates are at most magnitude in absolute value.
inline double BooleanTolerance(double magnitude)
{
    return std::max(EPSILON, BOOLEAN_RELATIVE_TOLERANCE * magnitude);
}
