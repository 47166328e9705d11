// The planar union's crossings with an edge along an axis (a wall's bottom, top and ends): kept
// on both lines that make them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/random.h"
#include "geometry/planar_union.h"

namespace {

// A wall's face about its middle, as the walls hand it to the union: its outline of the first
// kind, of more than a few dozen points so that its edges go in after the openings' loops (the
// bottom, longest, last), and openings of the second kind.
struct Face {
    std::vector<PlanarPoint> points;
    std::vector<PlanarEdge> edges[PLANAR_KINDS];

    uint32_t Add(double x, double y)
    {
        points.push_back({x, y});
        return static_cast<uint32_t>(points.size() - 1);
    }
    void Loop(int kind, const std::vector<uint32_t>& loop)
    {
        for (std::size_t i = 0; i < loop.size(); i++) edges[kind].push_back({loop[i], loop[(i + 1) % loop.size()]});
    }
};

// Every crossing (a point the triangulation added) within a micrometre of the line x = at
// (along y: y = at) lies on it exactly; the first that does not, told.
::testing::AssertionResult CrossingsOn(const std::vector<PlanarPoint>& points, std::size_t given, bool alongY,
                                       double at)
{
    for (std::size_t i = given; i < points.size(); i++) {
        const double c = alongY ? points[i].y : points[i].x;
        if (c != at && std::fabs(c - at) < 1e-6)
            return ::testing::AssertionFailure() << "a crossing at (" << points[i].x << ", " << points[i].y << ") is "
                                                 << c - at << " off the line " << (alongY ? "y = " : "x = ") << at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Openings whose sloped sides cross a wall's bottom and its end (an arch sunk below the
// floor, a window past the wall's end), the bottom and the end put in after them: each
// crossing lies on the bottom or the end exactly. Kept on the sloped side's line alone, a
// rounding off the bottom, it bent the bottom through it, and the wall kept a face across the
// opening (a vertex of the bottom at z = -1.1e-16). At the origin and at a national grid's
// coordinates.
TEST(PlanarUnion, CrossingsWithAnEdgeAlongAnAxisLieOnIt)
{
    for (const double far : {0.0, 5e5}) {
        SCOPED_TRACE(far ? "far out" : "at the origin");
        RandomSeed(7);
        const double x0 = far - 6.3, x1 = far + 6.3, y0 = -1.4375, y1 = 1.4375;
        for (int round = 0; round < 40; round++) {
            Face face;
            // The outline: the bottom, the end, then the top in 70 pieces back to the start.
            std::vector<uint32_t> outline = {face.Add(x0, y0), face.Add(x1, y0)};
            for (int k = 0; k <= 70; k++) outline.push_back(face.Add(x1 - (x1 - x0) * k / 70, y1));
            face.Loop(0, outline);
            auto unit = [] { return RandomNext() / static_cast<double>(RANDOM_MAX); };
            // Three openings across the bottom, one across the end, their sides sloped.
            for (int k = 0; k < 3; k++) {
                const double x = x0 + 1 + 3.5 * k + unit();
                face.Loop(1, {face.Add(x, y0 - 0.3 - unit()), face.Add(x + 0.5 + unit(), y0 - 0.1 - unit()),
                              face.Add(x + 0.3 + unit(), y0 + 0.2 + unit()), face.Add(x - 0.2 * unit(), y0 + 0.1 + unit())});
            }
            face.Loop(1, {face.Add(x1 - 0.7 * unit() - 0.1, -0.5 - unit()), face.Add(x1 + 0.2 + unit(), -0.3 - unit()),
                          face.Add(x1 + 0.3 + unit(), 0.4 + unit()), face.Add(x1 - 0.1 - unit(), 0.3 + unit())});
            const std::size_t given = face.points.size();
            PlanarTriangles triangles;
            bool crowded = false;
            ASSERT_TRUE(PlanarTriangulate(&face.points, face.edges, UINT64_MAX, &triangles, &crowded, nullptr));
            EXPECT_GE(triangles.crossings, 8u);
            EXPECT_TRUE(CrossingsOn(face.points, given, true, y0)) << "round " << round;
            EXPECT_TRUE(CrossingsOn(face.points, given, false, x1)) << "round " << round;
        }
    }
}
