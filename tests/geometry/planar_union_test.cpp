// The planar union's crossings with an edge along an axis (a wall's bottom, top and ends): kept
// on both lines that make them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/work.h"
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

namespace {

// A seam that counts the work charged and says stop once it passes a limit.
struct CountingSeam {
    static inline uint64_t charged = 0, limit = UINT64_MAX;
    WorkSeam outer;
    explicit CountingSeam(uint64_t stopAt)
    {
        charged = 0;
        limit = stopAt;
        outer = WorkSeamInstall([](uint64_t units) {
            charged += units;
            return charged >= limit;
        });
    }
    ~CountingSeam() { WorkSeamRestore(outer); }
};

// An outline of many points (its edges go in one by one, after the loops) crossed by `n`
// slits each way (loops of four), every slit crossing every other way's.
Face SlitFace(int n)
{
    Face face;
    std::vector<uint32_t> outline;
    for (int i = 0; i < 96; i++)
        outline.push_back(face.Add(30 * std::cos(2 * M_PI * i / 96), 30 * std::sin(2 * M_PI * i / 96)));
    face.Loop(0, outline);
    for (int i = 0; i < n; i++) {
        const double a = -19 + 38.0 * i / n, b = a + 0.05;
        face.Loop(1, {face.Add(-19, a), face.Add(19, a), face.Add(19, b), face.Add(-19, b)});
        face.Loop(1, {face.Add(a, -19), face.Add(b, -19), face.Add(b, 19), face.Add(a, 19)});
    }
    return face;
}

bool SameTriangles(const PlanarTriangles& p, const PlanarTriangles& q)
{
    return p.corners == q.corners && p.winding == q.winding && p.crossings == q.crossings && p.bent == q.bent;
}

}  // namespace

// The triangulation charges its work as it goes: told to stop anywhere in it, rounded or
// exact, it returns false with nothing kept (no crossing left in the points, no triangle),
// before its end; charged with no stop, it makes what it makes with no meter. A stop heard
// once the crossings were numbered left them in the caller's points.
TEST(PlanarUnion, AStopAnywhereInTheTriangulationKeepsNothing)
{
    const Face face = SlitFace(12);
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "rounded");
        std::vector<PlanarPoint> alonePoints = face.points;
        PlanarTriangles alone;
        ASSERT_TRUE(PlanarTriangulate(&alonePoints, face.edges, UINT64_MAX, &alone, nullptr, nullptr, exact));
        ASSERT_GT(alone.crossings, 2u * 12 * 12);

        uint64_t total = 0;
        {
            CountingSeam seam(UINT64_MAX);
            WorkMeter meter;
            std::vector<PlanarPoint> points = face.points;
            PlanarTriangles charged;
            ASSERT_TRUE(PlanarTriangulate(&points, face.edges, UINT64_MAX, &charged, nullptr, &meter, exact));
            EXPECT_TRUE(SameTriangles(charged, alone));
            EXPECT_EQ(points.size(), alonePoints.size());
            total = CountingSeam::charged;
        }
        ASSERT_GT(total, 16 * kWorkMeterBatch);
        for (const double part : {0.05, 0.25, 0.5, 0.75, 0.9, 0.97, 0.995}) {
            SCOPED_TRACE(part);
            CountingSeam seam(static_cast<uint64_t>(part * static_cast<double>(total)));
            WorkMeter meter;
            std::vector<PlanarPoint> points = face.points;
            PlanarTriangles stopped;
            EXPECT_FALSE(PlanarTriangulate(&points, face.edges, UINT64_MAX, &stopped, nullptr, &meter, exact));
            EXPECT_TRUE(meter.stopped);
            EXPECT_EQ(points.size(), face.points.size());
            EXPECT_TRUE(stopped.corners.empty());
            EXPECT_EQ(stopped.crossings, 0u);
        }
    }
}

// A loop that goes straight back along itself touches itself, told for small loops as for
// large ones: a triangle whose three points lie on one line (either way round, the middle
// point anywhere in the loop) and a square with a spike out of a side; a thin triangle off
// the line by a grid step, a square and a loop that turns through a point on a line do not.
TEST(PlanarUnion, ALoopFoldedBackAlongItselfCrossesItself)
{
    struct Case {
        const char* name;
        std::vector<PlanarPoint> loop;
        bool crosses;
    } cases[] = {
        {"three points on a line, the middle last", {{-8, 22}, {-9, 14}, {-7, 30}}, true},
        {"three points on a line, the middle first", {{-8, 22}, {-7, 30}, {-9, 14}}, true},
        {"a square with a spike", {{0, 0}, {4, 0}, {4, 2}, {6, 2}, {4, 2}, {4, 4}, {0, 4}}, true},
        {"a thin triangle", {{-8, 22}, {-9, 14}, {-7, 31}}, false},
        {"a square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false},
        {"a square with a point on a side", {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlanarEdge> loop;
        for (uint32_t i = 0; i < c.loop.size(); i++) loop.push_back({i, static_cast<uint32_t>((i + 1) % c.loop.size())});
        EXPECT_EQ(PlanarLoopCrossesItself(c.loop, loop), c.crosses);
    }
}
