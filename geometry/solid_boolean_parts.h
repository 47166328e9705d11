#pragma once
// What the pieces of the solid boolean (solid_boolean.cpp, face_triangulation.cpp) share:
// points in double precision and the charging of the operation's work meter.
#include <cmath>
#include <cstdint>

#include "base/work.h"
#include "base/work_prices.h"

namespace solid_boolean {

// Thrown inside a boolean when the stop seam says stop, and caught where the operation
// began: the context and every piece made so far are freed on the way out.
struct BooleanStopped {};

// Counts units of work on the operation's meter; leaves by BooleanStopped when told to stop.
// What is counted (a face, a pair of faces, a triangle looked at) weighs about two units.
inline void BooleanCharge(WorkMeter* meter, uint64_t units)
{
    if (meter->Step(BOOLEAN_COUNT_WORK * units)) throw BooleanStopped();
}

// What the steps of a boolean weigh besides the face, pair or triangle looked at, in those
// (BooleanCharge) counts. On small operands they are most of the work: a frame's box less its
// inner box (12 faces each, their caps coplanar) looks at few faces and pairs, but welds,
// splits and classifies as many points and pieces as a boolean of a thousand faces may.

struct P3 {
    double x, y, z;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(P3 a) { return std::sqrt(Dot(a, a)); }
inline P3 Unit(P3 a)
{
    double l = Length(a);
    return l > 0.0 ? a * (1.0 / l) : a;
}
inline double Coord(P3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
// The two axes a plane of this normal is seen along: those left when the normal's largest
// coordinate is dropped, in turn after it.
inline void PlaneAxes(P3 normal, int* ax, int* ay)
{
    int drop = 0;
    if (std::fabs(normal.y) > std::fabs(Coord(normal, drop))) drop = 1;
    if (std::fabs(normal.z) > std::fabs(Coord(normal, drop))) drop = 2;
    *ax = (drop + 1) % 3;
    *ay = (drop + 2) % 3;
}

}  // namespace solid_boolean
