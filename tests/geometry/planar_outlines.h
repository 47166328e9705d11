#pragma once
// Convex outlines in a plane and the area their union covers, worked out apart from any
// boolean or polygon union: the reference the cuts of walls and plates are checked against.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

using PlanarOutline = std::vector<std::array<double, 2>>;

// Counter-clockwise in (along the wall, up).
inline double PlanarArea(const PlanarOutline& p)
{
    double a = 0.0;
    for (size_t i = 0; i < p.size(); i++) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a / 2.0;
}

// The convex hull of the points, counter-clockwise, with no point along an edge.
inline PlanarOutline PlanarHull(PlanarOutline points)
{
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    auto turn = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    PlanarOutline hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); i++) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) k--;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) k--;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The part of subject inside the convex clip (both counter-clockwise).
inline PlanarOutline PlanarClip(PlanarOutline subject, const PlanarOutline& clip)
{
    for (size_t e = 0; e < clip.size() && !subject.empty(); e++) {
        const auto& a = clip[e];
        const auto& b = clip[(e + 1) % clip.size()];
        auto side = [&](const std::array<double, 2>& p) {
            return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
        };
        PlanarOutline kept;
        for (size_t i = 0; i < subject.size(); i++) {
            const auto& p = subject[i];
            const auto& q = subject[(i + 1) % subject.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) kept.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                kept.push_back({p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t});
            }
        }
        subject.swap(kept);
    }
    return subject;
}

// The area the union of convex outlines (counter-clockwise) covers, with no boolean: the plane
// is cut across at the x of every corner and of every crossing of two edges. Between two such
// cuts no edges cross, so the length the union covers along an upright line grows linearly
// with x, and its value halfway times the strip's width is the strip's area.
inline double UnionOfOutlinesArea(const std::vector<PlanarOutline>& outlines)
{
    struct Edge {
        std::array<double, 2> p, q;  // p.x < q.x; upright edges left out
        size_t outline;
    };
    std::vector<Edge> edges;
    std::vector<double> xs;
    for (size_t k = 0; k < outlines.size(); k++)
        for (size_t i = 0; i < outlines[k].size(); i++) {
            auto p = outlines[k][i], q = outlines[k][(i + 1) % outlines[k].size()];
            xs.push_back(p[0]);
            if (p[0] == q[0]) continue;
            if (p[0] > q[0]) std::swap(p, q);
            edges.push_back({p, q, k});
        }
    for (size_t i = 0; i < edges.size(); i++)
        for (size_t j = i + 1; j < edges.size(); j++) {
            const Edge &e = edges[i], &f = edges[j];
            const double rx = e.q[0] - e.p[0], ry = e.q[1] - e.p[1], sx = f.q[0] - f.p[0], sy = f.q[1] - f.p[1];
            const double d = rx * sy - ry * sx;
            if (d == 0.0) continue;
            const double t = ((f.p[0] - e.p[0]) * sy - (f.p[1] - e.p[1]) * sx) / d;
            const double u = ((f.p[0] - e.p[0]) * ry - (f.p[1] - e.p[1]) * rx) / d;
            if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0) xs.push_back(e.p[0] + t * rx);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    double area = 0.0;
    for (size_t s = 0; s + 1 < xs.size(); s++) {
        const double x = (xs[s] + xs[s + 1]) / 2.0;
        // Each outline's stretch along the line, from the ends of its edges that cross it.
        std::vector<std::pair<double, double>> spans(outlines.size(), {1e300, -1e300});
        for (const Edge& e : edges) {
            if (!(e.p[0] < x && x < e.q[0])) continue;
            const double y = e.p[1] + (e.q[1] - e.p[1]) * (x - e.p[0]) / (e.q[0] - e.p[0]);
            spans[e.outline] = {std::min(spans[e.outline].first, y), std::max(spans[e.outline].second, y)};
        }
        std::sort(spans.begin(), spans.end());
        double covered = 0.0, reach = -1e300;
        for (const auto& [lo, hi] : spans) {
            if (hi < lo) continue;
            covered += std::max(0.0, hi - std::max(lo, reach));
            reach = std::max(reach, hi);
        }
        area += covered * (xs[s + 1] - xs[s]);
    }
    return area;
}

// The draws of the random sets of outlines the cuts are checked with: a fixed linear
// congruential sequence, so that a round is the same on every machine; each draw is below n.
struct OutlineDraws {
    uint32_t seed = 12345;
    int operator()(int n)
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    }
};

// How many random rounds to run: all of them, or the first few under the sanitizers, where a
// round costs fifteen to twenty times as much and the faults looked for are of memory, which
// the first rounds reach as well. OKF_RANDOM_ROUNDS=n runs n rounds instead, for a long run
// by hand on the same seeds.
inline int RandomRounds(int all, int sanitized)
{
    if (const char* asked = std::getenv("OKF_RANDOM_ROUNDS"))
        if (const int n = std::atoi(asked); n > 0) return n;
#if defined(__SANITIZE_ADDRESS__)
    (void)all;
    return sanitized;
#else
    (void)sanitized;
    return all;
#endif
}
