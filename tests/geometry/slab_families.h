#pragma once
// Families of slabs whose holes crowd one place, which the tests of a slab's caps and the
// slab benchmark both build: each a 40 x 40 outline (counter-clockwise) with its holes
// (clockwise), and the area that must be left.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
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

// A side x side slab with k slits along x crossing k slits along y, each a third of the step
// between them wide: k * k crossings of slits, and as many islands left between them.
inline SlabFamily SlabFamilyCrossingSlits(int k, double side = 40)
{
    SlabFamily f{{SlabFamilyBox(0, 0, side, side)}, side * side};
    const double step = (side - 2) / k, w = step / 3;
    for (int i = 0; i < k; i++) {
        double at = 1 + i * step + w;
        f.contours.push_back(SlabFamilyBox(0.5, at, side - 0.5, at + w));
        f.contours.push_back(SlabFamilyBox(at, 0.5, at + w, side - 0.5));
    }
    f.area -= 2 * k * w * (side - 1) - static_cast<double>(k) * k * w * w;
    return f;
}

// n squares of side 20, each shifted by 10 / n along x and y from the one before: every two
// cross, n * n crossings in all, and their union a stair of about 4n points.
inline SlabFamily SlabFamilyStair(int n)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double s = 20, d = 10.0 / n;
    for (int k = 0; k < n; k++) f.contours.push_back(SlabFamilyBox(5 + k * d, 5 + k * d, 5 + k * d + s, 5 + k * d + s));
    f.area -= s * s + (n - 1) * (2 * s * d - d * d);
    return f;
}

// n notches 2 long across the outline's lower edge, side by side, each half the step wide.
inline SlabFamily SlabFamilyNotches(int n)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double step = 38.0 / n, w = step / 2;
    for (int k = 0; k < n; k++) f.contours.push_back(SlabFamilyBox(1 + k * step, -1, 1 + k * step + w, 1));
    f.area -= n * w;
    return f;
}

// One comb-shaped hole: a back 1 wide along y = 2..3 with n teeth down across the outline's
// lower edge to y = -1, each half the step wide.
inline SlabFamily SlabFamilyComb(int n)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double step = 38.0 / n, w = step / 2;
    std::vector<Vec4> comb = {Vec4Make(1, 3, 0)};
    for (int k = 0; k < n; k++) {
        double x = 1 + k * step;
        comb.push_back(Vec4Make(x, -1, 0));
        comb.push_back(Vec4Make(x + w, -1, 0));
        comb.push_back(Vec4Make(x + w, 2, 0));
        if (k + 1 < n) comb.push_back(Vec4Make(x + step, 2, 0));
    }
    comb.push_back(Vec4Make(1 + (n - 1) * step + w, 3, 0));
    f.contours.push_back(std::move(comb));
    f.area -= ((n - 1) * step + w) * 1 + n * w * 2;
    return f;
}

// n slits 10 long side by side, all crossed by one bar 2 wide across their middles.
inline SlabFamily SlabFamilySlitsCrossedByAHole(int n)
{
    SlabFamily f{{SlabFamilyBox(0, 0, 40, 40)}, 1600};
    const double step = 36.0 / n, w = step / 2;
    for (int k = 0; k < n; k++) f.contours.push_back(SlabFamilyBox(2 + k * step, 15, 2 + k * step + w, 25));
    f.contours.push_back(SlabFamilyBox(1, 19, 39, 21));
    f.area -= n * w * 8 + 38 * 2;
    return f;
}

inline double SlabFamilyPolygonArea(const std::vector<Vec4>& c)
{
    double twice = 0;
    for (std::size_t i = 0; i < c.size(); i++) {
        const Vec4 &p = c[i], &q = c[(i + 1) % c.size()];
        twice += (p.x - c[0].x) * (q.y - c[0].y) - (p.y - c[0].y) * (q.x - c[0].x);
    }
    return twice / 2;
}

// A round slab of n points about the middle, radius 19, with a round hole of n points of
// radius 10 (a circle of n points is a test of flips: every four points lie on one circle).
inline SlabFamily SlabFamilyRings(int n)
{
    SlabFamily f{{{}, {}}, 0};
    for (int k = 0; k < n; k++) {
        double a = 6.283185307179586 * k / n;
        f.contours[0].push_back(Vec4Make(20 + 19 * std::cos(a), 20 + 19 * std::sin(a), 0));
        f.contours[1].push_back(Vec4Make(20 + 10 * std::cos(a), 20 + 10 * std::sin(a), 0));
    }
    f.area = SlabFamilyPolygonArea(f.contours[0]) - SlabFamilyPolygonArea(f.contours[1]);
    return f;
}

// A 40 x 1 slab whose lower edge holds n points in a line.
inline SlabFamily SlabFamilyPointsInALine(int n)
{
    SlabFamily f{{{}}, 40};
    for (int k = 0; k < n; k++) f.contours[0].push_back(Vec4Make(40.0 * k / n, 0, 0));
    f.contours[0].push_back(Vec4Make(40, 0, 0));
    f.contours[0].push_back(Vec4Make(40, 1, 0));
    f.contours[0].push_back(Vec4Make(0, 1, 0));
    return f;
}

// n slits of 20 m by 1 cm through the middle of a 40 m square slab, each turned `degrees`
// from the last, as their reporters typed them (1,000 turned 0.0000000572957795 degrees, a
// nanoradian: 521 bytes with the line's end).
inline std::string SlabFamilyTurnedSlitsText(int n, const char* degrees)
{
    return "(state (r x y) (_ (+ (* -10 x) (* 0.005 y)) (- (* -10 y) (* 0.005 x)) (+ (* 10 x) (* 0.005 y)) "
           "(- (* 10 y) (* 0.005 x)) (- (* 10 x) (* 0.005 y)) (+ (* 10 y) (* 0.005 x)) (- (* -10 x) (* 0.005 y)) "
           "(+ (* -10 y) (* 0.005 x)))) (state (h i a) (if (= i " +
           std::to_string(n) + ") a (h (+ i 1) (ثنائي (r (جتا (* " + degrees + " i)) (جيب (* " + degrees +
           " i))) a)))) (تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0.2 (ثنائي (_ -20 -20 20 -20 20 20 "
           "-20 20) (h 1 (_ (r 1 0))))))))))";
}

// 16 clusters of n slits 2 m by 2 mm in a 16 m square slab, each slit turned 1e-10 rad from
// the last in its cluster, as their reporter typed them (100 to a cluster: 658 bytes).
inline std::string SlabFamilySlitClustersText(int n)
{
    return "(state (r x y u v) (_ (+ u (- (* 0.001 y) x)) (- v (+ y (* 0.001 x))) (+ u (+ x (* 0.001 y))) (+ v "
           "(- y (* 0.001 x))) (+ u (- x (* 0.001 y))) (+ v (+ y (* 0.001 x))) (- u (+ x (* 0.001 y))) (+ v (- "
           "(* 0.001 x) y)))) (state (d q i) (+ 17.188733853924695 (* 5.729577951308232 (% q 7)) (* "
           "0.000000005729577951308232 i))) (state (h q i a) (if (= q 16) a (if (= i " +
           std::to_string(n) + ") (h (+ q 1) 0 a) (h q (+ i 1) (ثنائي (r (جتا (d q i)) (جيب (d q i)) (* 3 (% q 4)) (* 3 (صحيح (/ q "
           "4)))) a))))) (تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0.2 (ثنائي (_ -2 -2 14 -2 14 14 "
           "-2 14) (h 0 0 (_ (r 1 0 -99 -99))))))))))";
}

// n slits 10 m by 2 mm through the middle of a 40 m square slab, each turned 10^-exponent rad
// from the last, as the reporter's script wrote them (2,000 at 1e-12: 310 KB).
inline std::string SlabFamilySlitFanText(int n, int exponent)
{
    std::string text = "(بلاطة 0 0 0 0 0.2 (_ -20 -20 20 -20 20 20 -20 20)";
    char number[32];
    for (int k = 0; k < n; k++) {
        const double t = 0.3 + k * std::pow(10.0, -exponent), c = std::cos(t), s = std::sin(t), w = 1e-3;
        const double xy[8] = {-5 * c + w * s, -5 * s - w * c, 5 * c + w * s, 5 * s - w * c,
                              5 * c - w * s, 5 * s + w * c, -5 * c - w * s, -5 * s + w * c};
        text += " (_";
        for (double v : xy) {
            std::snprintf(number, sizeof number, " %.17g", v);
            text += number;
        }
        text += ")";
    }
    return text + ")";
}
