#pragma once
// Families of slabs whose holes crowd one place, which the tests of a slab's caps and the
// slab benchmark both build: each a 40 x 40 outline (counter-clockwise) with its holes
// (clockwise), and the area that must be left.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/vector.h"

struct SlabFamily {
    std::vector<std::vector<Vec4>> contours;
    double area;
};

inline std::vector<Vec4> SlabFamilyBox(double x0, double y0, double x1, double y1)
{
    return {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
}

// n thin triangles of the given length that all share the middle point, each half as wide
// as its share of the turn.
inline SlabFamily SlabFamilySharedPoint(int n, double length)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double turn = 6.283185307179586 / n;
    for (int k = 0; k < n; k++) {
        double a = k * turn, b = a + turn / 2;
        f.contours.push_back({Vec4Make(20, 20, 0), Vec4Make(20 + length * std::cos(b), 20 + length * std::sin(b), 0),
                              Vec4Make(20 + length * std::cos(a), 20 + length * std::sin(a), 0)});
        f.area -= length * length * std::sin(turn / 2) / 2;
    }
    return f;
}

// n slits 8 long at 45 degrees, side by side along the line y = 20 that they all cross,
// each as wide as half the step between them.
inline SlabFamily SlabFamilySlits(int n)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double step = 30.0 / n, w = step / 2, h = 4;
    for (int k = 0; k < n; k++) {
        double x = 5 + k * step;
        f.contours.push_back({Vec4Make(x - h, 20 - h, 0), Vec4Make(x + h, 20 + h, 0), Vec4Make(x + h + w, 20 + h, 0),
                              Vec4Make(x - h + w, 20 - h, 0)});
        f.area -= w * 2 * h;
    }
    return f;
}

// n C-shaped holes nested about the middle, each open to the right, their bars a third of
// the step between them thick.
inline SlabFamily SlabFamilyNestedC(int n)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double step = 19.0 / n, t = step / 3;
    for (int k = 0; k < n; k++) {
        double r = 0.5 + k * step, x0 = 20 - r, y0 = 20 - r, x1 = 20 + r, y1 = 20 + r;
        std::vector<Vec4> c = {Vec4Make(x0, y0, 0),     Vec4Make(x1, y0, 0),     Vec4Make(x1, y0 + t, 0),
                               Vec4Make(x0 + t, y0 + t, 0), Vec4Make(x0 + t, y1 - t, 0), Vec4Make(x1, y1 - t, 0),
                               Vec4Make(x1, y1, 0),     Vec4Make(x0, y1, 0)};
        std::reverse(c.begin(), c.end());
        f.contours.push_back(std::move(c));
        f.area -= 2 * r * t * 2 + (2 * r - 2 * t) * t;
    }
    return f;
}

// n triangles of the cell triangle's shape, one in each of the first n cells of a square of
// 1 m cells: holes apart, for comparison.
inline SlabFamily SlabFamilyApart(int n)
{
    int side = static_cast<int>(std::ceil(std::sqrt(n)));
    SlabFamily f{{SlabFamilyBox(0, 0, side, side)}, static_cast<double>(side) * side};
    for (int k = 0; k < n; k++) {
        double x = k % side, y = k / side;
        f.contours.push_back({Vec4Make(x + 0.2, y + 0.2, 0), Vec4Make(x + 0.4, y + 0.7, 0), Vec4Make(x + 0.7, y + 0.3, 0)});
        f.area -= 0.115;
    }
    return f;
}

// An outline of n points alternating between radii 19 and 10 about the middle.
inline SlabFamily SlabFamilyStarOutline(int n)
{
    SlabFamily f{{{}}, 0};
    const double turn = 6.283185307179586 / n;
    for (int k = 0; k < n; k++) {
        double r = k % 2 ? 10 : 19;
        f.contours[0].push_back(Vec4Make(20 + r * std::cos(k * turn), 20 + r * std::sin(k * turn), 0));
    }
    for (int k = 0; k < n; k++) {
        const Vec4& p = f.contours[0][k];
        const Vec4& q = f.contours[0][(k + 1) % n];
        f.area += ((p.x - 20) * (q.y - 20) - (p.y - 20) * (q.x - 20)) / 2;
    }
    return f;
}
