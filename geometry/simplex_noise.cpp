#include "geometry/simplex_noise.h"

#include <cmath>
#include <cstdint>

namespace {

// The bit pattern table of the reference noise: it mixes bits of the lattice coordinates
// into the gradient choice without a permutation table.
const int32_t kPattern[8] = {0x15, 0x38, 0x32, 0x2c, 0x0d, 0x13, 0x07, 0x2a};

int32_t Bit(int32_t n, int32_t b) { return static_cast<int32_t>((static_cast<uint32_t>(n) >> b) & 1u); }

int32_t PatternOf(int32_t i, int32_t j, int32_t k, int32_t b)
{
    return kPattern[Bit(i, b) << 2 | Bit(j, b) << 1 | Bit(k, b)];
}

int32_t Shuffle(int32_t i, int32_t j, int32_t k)
{
    return PatternOf(i, j, k, 0) + PatternOf(j, k, i, 1) + PatternOf(k, i, j, 2) + PatternOf(i, j, k, 3) +
           PatternOf(j, k, i, 4) + PatternOf(k, i, j, 5) + PatternOf(i, j, k, 6) + PatternOf(j, k, i, 7);
}

struct Cell {
    int32_t i, j, k;
    double u, v, w;
    int32_t a[3];
};

// The contribution of the next corner of the simplex; advances the corner along axis `axis`.
double Corner(Cell& c, int32_t axis)
{
    double s = (c.a[0] + c.a[1] + c.a[2]) / 6.0;
    double x = c.u - c.a[0] + s, y = c.v - c.a[1] + s, z = c.w - c.a[2] + s;
    double t = 0.6 - x * x - y * y - z * z;
    int32_t h = Shuffle(c.i + c.a[0], c.j + c.a[1], c.k + c.a[2]);
    c.a[axis]++;
    if (t < 0) return 0.0;
    int32_t b5 = h >> 5 & 1, b4 = h >> 4 & 1, b3 = h >> 3 & 1, b2 = h >> 2 & 1, b = h & 3;
    double p = b == 1 ? x : b == 2 ? y : z;
    double q = b == 1 ? y : b == 2 ? z : x;
    double r = b == 1 ? z : b == 2 ? x : y;
    p = b5 == b3 ? -p : p;
    q = b5 == b4 ? -q : q;
    r = b5 != (b4 ^ b3) ? -r : r;
    t *= t;
    return 8.0 * t * t * (p + (b == 0 ? q + r : b2 == 0 ? q : r));
}

}  // namespace

double SimplexNoise(double x, double y, double z)
{
    double s = (x + y + z) / 3.0;
    double fx = std::floor(x + s), fy = std::floor(y + s), fz = std::floor(z + s);
    // The lattice indexes are 32-bit; beyond that (or for NaN) there is no cell to take.
    const double limit = 1073741824.0;
    if (!(std::fabs(fx) < limit && std::fabs(fy) < limit && std::fabs(fz) < limit)) return 0.0;
    Cell c;
    c.i = static_cast<int32_t>(fx);
    c.j = static_cast<int32_t>(fy);
    c.k = static_cast<int32_t>(fz);
    s = (c.i + c.j + c.k) / 6.0;
    c.u = x - c.i + s;
    c.v = y - c.j + s;
    c.w = z - c.k + s;
    c.a[0] = c.a[1] = c.a[2] = 0;
    int32_t hi = c.u >= c.w ? (c.u >= c.v ? 0 : 1) : (c.v >= c.w ? 1 : 2);
    int32_t lo = c.u < c.w ? (c.u < c.v ? 0 : 1) : (c.v < c.w ? 1 : 2);
    double sum = Corner(c, hi);
    sum += Corner(c, 3 - hi - lo);
    sum += Corner(c, lo);
    sum += Corner(c, 0);
    return sum;
}
