#pragma once
// The coordinates' resolution: how far apart two coordinates may lie and still be one place,
// for every snap of the walls, their mitred cut and the section. It is a few roundings of the
// largest coordinate in play, in the frame the operation works in (a wall's own, or the
// section's), not a part of any size drawn: a point that near a plane or a line was put off it
// by arithmetic, and one further off was drawn so.
#include <cfloat>
#include <cmath>

// Roundings of the largest coordinate: a point turned into a frame or summed from its widths is
// some of them off where it was meant; moved further, points drawn a hair apart would be made
// one, and cuts beside one moved kept slivers as flat as the move.
constexpr int COORDINATE_ROUNDINGS = 4;

// The resolution of coordinates up to magnitude (the largest absolute coordinate): so many of
// the roundings of numbers of its binary order.
inline double CoordinateResolution(double magnitude)
{
    return COORDINATE_ROUNDINGS * std::ldexp(DBL_EPSILON, std::ilogb(std::fmax(std::fabs(magnitude), DBL_MIN)));
}
