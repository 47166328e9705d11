#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/path_smoothing.h"
#include "base/work.h"
#include "base/work_prices.h"

namespace {

PathRecord* MakePath(std::initializer_list<Vec4> pts)
{
    PathRecord* p = PathCreate();
    for (const Vec4& q : pts) {
        PointNode* n = PointNodeCreate();
        n->position = q;
        ListAppend(p->points, n);
    }
    return p;
}

std::vector<Vec4> Points(const PathRecord* path)
{
    std::vector<Vec4> out;
    for (const PointNode* n : ListItems<PointNode>(path->points)) out.push_back(n->position);
    return out;
}

std::vector<std::vector<Vec4>> Rows(const List* grid)
{
    std::vector<std::vector<Vec4>> rows;
    for (const PathRecord* t : ListItems<PathRecord>(grid)) rows.push_back(Points(t));
    return rows;
}

void ExpectAt(const Vec4& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// No two consecutive points (the last and the first included) coincide.
bool NoRepeats(const std::vector<Vec4>& pts)
{
    for (size_t i = 0; i < pts.size(); i++)
        if (Vec4Compare(&pts[i], &pts[(i + 1) % pts.size()]) == 0) return false;
    return true;
}

const Vec4 kP[] = {Vec4Make(0, 0, 0), Vec4Make(1, 1, 0), Vec4Make(2, 0, 0), Vec4Make(2, 0, 0)};

}  // namespace

TEST(PathSmoothing, CurveThrough)
{
    PathRecord* p = PathCurveThrough(&kP[0], &kP[1], &kP[2], 1);
    std::vector<Vec4> pts = Points(p);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(p->open, 1);
    ExpectAt(pts[0], 0, 0, 0);
    ExpectAt(pts[1], 1, 1, 0);
    ExpectAt(pts[2], 2, 0, 0);
    PathDestroy(&p);

    p = PathCurveThrough(&kP[0], &kP[1], &kP[2], 2);
    pts = Points(p);
    ASSERT_EQ(pts.size(), 5u);
    ExpectAt(pts[2], 1, 1, 0);
    ExpectAt(pts[4], 2, 0, 0);
    ExpectAt(pts[1], 0.5, 0.75, 0);  // the quadratic, not a polyline through p1
    PathDestroy(&p);

    Vec4 to = Vec4Make(2, 0, 0);
    p = PathCurveThrough(&kP[0], &to, nullptr, 4);
    pts = Points(p);
    ASSERT_EQ(pts.size(), 5u);
    for (size_t i = 0; i < pts.size(); i++) ExpectAt(pts[i], 0.5 * i, 0, 0);
    EXPECT_EQ(pts[4].w, 1);
    PathDestroy(&p);

    // Resolutions below 1 count as 1; a large one still ends exactly on the last point.
    struct Case {
        int32_t n;
        bool third;
        size_t count;
    };
    const Case cases[] = {{0, true, 3}, {-5, true, 3}, {0, false, 2}, {-1, false, 2}, {1000, true, 2001}, {3, false, 4}};
    for (const Case& c : cases) {
        p = PathCurveThrough(&kP[0], &kP[1], c.third ? &kP[2] : nullptr, c.n);
        pts = Points(p);
        ASSERT_EQ(pts.size(), c.count) << c.n;
        EXPECT_EQ(Vec4Compare(&pts.back(), c.third ? &kP[2] : &kP[1]), 0);
        PathDestroy(&p);
    }
    // Missing end points give an empty curve.
    p = PathCurveThrough(nullptr, &kP[1], &kP[2], 2);
    EXPECT_EQ(p->points->count, 0u);
    PathDestroy(&p);
}

TEST(PathSmoothing, SmoothOpen)
{
    struct Case {
        std::initializer_list<Vec4> pts;
        int32_t n;
        size_t count;
    };
    const Case cases[] = {
        {{}, 3, 0},
        {{Vec4Make(1, 1, 0)}, 3, 0},
        {{Vec4Make(0, 0, 0), Vec4Make(2, 0, 0)}, 4, 5},
        {{Vec4Make(0, 0, 0), Vec4Make(1, 1, 0), Vec4Make(2, 0, 0)}, 2, 5},
        {{Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(3, 0, 0)}, 2, 7},
        {{Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(3, 0, 0)}, 0, 4},
        {{Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(3, 0, 0)}, -3, 4},
    };
    for (const Case& c : cases) {
        PathRecord* in = MakePath(c.pts);
        PathRecord* out = PathSmooth(in, c.n);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->open, 1);
        EXPECT_EQ(out->points->count, c.count) << c.pts.size() << " points, n " << c.n;
        EXPECT_EQ(in->points->count, c.pts.size());  // input untouched
        PathDestroy(&out);
        PathDestroy(&in);
    }

    // Four collinear points: each input point once, one sample inside every span.
    PathRecord* in = MakePath({Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0), Vec4Make(3, 0, 0)});
    PathRecord* out = PathSmooth(in, 2);
    std::vector<Vec4> pts = Points(out);
    ASSERT_EQ(pts.size(), 7u);
    for (size_t i = 0; i < 4; i++) ExpectAt(pts[2 * i], double(i), 0, 0);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_GT(pts[2 * i + 1].x, double(i));
        EXPECT_LT(pts[2 * i + 1].x, double(i + 1));
        EXPECT_EQ(pts[2 * i + 1].y, 0);
    }
    EXPECT_TRUE(NoRepeats(std::vector<Vec4>(pts.begin(), pts.end() - 1)));
    PathDestroy(&out);
    PathDestroy(&in);

    // Coincident input points give no repeated samples, and the curve still ends on the last point.
    in = MakePath({Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(1, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 1, 0)});
    out = PathSmooth(in, 3);
    pts = Points(out);
    EXPECT_TRUE(NoRepeats(std::vector<Vec4>(pts.begin(), pts.end() - 1)));
    ExpectAt(pts.back(), 2, 1, 0);
    PathDestroy(&out);
    PathDestroy(&in);
}

TEST(PathSmoothing, SmoothClosed)
{
    PathRecord* square = MakePath({Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(1, 1, 0), Vec4Make(0, 1, 0)});
    square->open = 0;
    PathRecord* out = PathSmoothClosed(square, 1);
    std::vector<Vec4> pts = Points(out);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(out->open, 1);  // the caller marks it closed
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(Vec4Compare(&pts[i], &Points(square)[i]), 0);
    PathDestroy(&out);

    out = PathSmoothClosed(square, 4);
    pts = Points(out);
    ASSERT_EQ(pts.size(), 16u);
    EXPECT_TRUE(NoRepeats(pts));
    for (const Vec4& p : pts) {  // a rounded ring around the square's centre
        EXPECT_GT(std::hypot(p.x - 0.5, p.y - 0.5), 0.5);
        EXPECT_LE(std::hypot(p.x - 0.5, p.y - 0.5), std::sqrt(0.5) + 1e-12);
    }
    PathDestroy(&out);

    out = PathSmoothClosed(square, -2);
    EXPECT_EQ(out->points->count, 4u);
    PathDestroy(&out);
    PathDestroy(&square);

    PathRecord* two = MakePath({Vec4Make(0, 0, 0), Vec4Make(1, 0, 0)});
    out = PathSmoothClosed(two, 4);
    EXPECT_EQ(out->points->count, 0u);
    PathDestroy(&out);
    PathDestroy(&two);

    // A triangle with a doubled corner still yields a ring without repeated points.
    PathRecord* tri = MakePath({Vec4Make(0, 0, 0), Vec4Make(2, 0, 0), Vec4Make(2, 0, 0), Vec4Make(1, 2, 0)});
    out = PathSmoothClosed(tri, 3);
    EXPECT_TRUE(NoRepeats(Points(out)));
    PathDestroy(&out);
    PathDestroy(&tri);
}

TEST(PathSmoothing, GridCreate)
{
    // Two curved guides along x at y = 0 and y = 2: straight transversals across.
    const Vec4 a0 = Vec4Make(0, 0, 0), a1 = Vec4Make(1, 0, 1), a2 = Vec4Make(2, 0, 0);
    const Vec4 b0 = Vec4Make(0, 2, 0), b1 = Vec4Make(1, 2, 1), b2 = Vec4Make(2, 2, 0);
    List* grid = PathGridCreate(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 1, 1);
    std::vector<std::vector<Vec4>> rows = Rows(grid);
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<Vec4>& t : rows) {
        ASSERT_EQ(t.size(), 3u);
        EXPECT_NEAR(t[1].y, 1, 1e-12);
        EXPECT_NEAR(t[1].x, t[0].x, 1e-12);
        EXPECT_NEAR(t[1].z, t[0].z, 1e-12);
    }
    ExpectAt(rows[1][0], 1, 0, 1);
    ExpectAt(rows[2][2], 2, 2, 0);
    ListDestroy(&grid);

    // Three guides: (2nu + 1) transversals of (2nv + 1) points, grid (i, j) = sample j of row i.
    const Vec4 c0 = Vec4Make(0, 4, 0), c1 = Vec4Make(1, 4, 1), c2 = Vec4Make(2, 4, 0);
    const Vec4 m0 = Vec4Make(0, 2, 1), m1 = Vec4Make(1, 2, 2), m2 = Vec4Make(2, 2, 1);
    grid = PathGridCreate(&a0, &a1, &a2, &m0, &m1, &m2, &c0, &c1, &c2, 2, 3);
    rows = Rows(grid);
    ASSERT_EQ(rows.size(), 5u);
    for (const std::vector<Vec4>& t : rows) ASSERT_EQ(t.size(), 7u);
    ExpectAt(rows[0][0], 0, 0, 0);
    ExpectAt(rows[2][3], 1, 2, 2);  // p4 sits at the centre
    ExpectAt(rows[4][6], 2, 4, 0);
    ListDestroy(&grid);

    // A straight guide has fewer samples: the walk stops with the shorter guide.
    grid = PathGridCreate(&a0, &a2, nullptr, &b0, &b1, &b2, nullptr, nullptr, nullptr, 2, 1);
    EXPECT_EQ(grid->count, 3u);
    ListDestroy(&grid);
    grid = PathGridCreate(&a0, &a1, &a2, &b0, &b1, &b2, &c0, nullptr, &c2, 2, 1);  // third guide unusable
    EXPECT_EQ(grid->count, 0u);
    ListDestroy(&grid);
}

TEST(PathSmoothing, GridOffset)
{
    const Vec4 a0 = Vec4Make(0, 0, 0), a1 = Vec4Make(1, 0, 0), a2 = Vec4Make(2, 0, 0);
    const Vec4 b0 = Vec4Make(0, 2, 0), b1 = Vec4Make(1, 2, 0), b2 = Vec4Make(2, 2, 0);
    for (double thickness : {0.25, 0.0, -3.0}) {
        List* strips = PathGridOffset(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 1, 1, thickness);
        std::vector<std::vector<Vec4>> rows = Rows(strips);
        ASSERT_EQ(rows.size(), 2u);
        const double d = thickness < EPSILON ? 1 : thickness;
        for (const std::vector<Vec4>& s : rows) {
            ASSERT_EQ(s.size(), 2u);
            for (const Vec4& p : s) EXPECT_NEAR(std::fabs(p.z), d, 1e-12);
            EXPECT_EQ(s[0].z, rows[0][0].z);  // the same side for every cell
        }
        ExpectAt(rows[0][0], 0.5, 0.5, rows[0][0].z);
        ExpectAt(rows[1][1], 1.5, 1.5, rows[0][0].z);
        ListDestroy(&strips);
    }
}

// The grid the strips are read from is charged by its samples, so that a larger grid costs
// in proportion; told to stop, no strip is made.
TEST(PathSmoothing, GridOffsetIsChargedAndStops)
{
    const Vec4 a0 = Vec4Make(0, 0, 0), a1 = Vec4Make(1, 0, 1), a2 = Vec4Make(2, 0, 0);
    const Vec4 b0 = Vec4Make(0, 2, 0), b1 = Vec4Make(1, 2, 1), b2 = Vec4Make(2, 2, 0);
    static uint64_t charged = 0;
    static bool stop = false;
    const WorkSeam outer = WorkSeamInstall([](uint64_t units) {
        charged += units;
        return stop;
    });
    std::vector<uint64_t> units;
    for (int32_t n : {4, 40}) {
        charged = 0;
        List* strips = PathGridOffset(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, n, n, 0.1);
        ASSERT_NE(strips, nullptr);
        EXPECT_EQ(strips->count, 2u * n);
        ListDestroy(&strips);
        // Its 2n + 1 transversals of 2n + 1 samples and the guides' samples at least.
        const uint64_t samples = uint64_t(2 * n + 1) * (2 * n + 3);
        EXPECT_GE(charged, PATH_SAMPLE_WORK * samples);
        units.push_back(charged);
    }
    EXPECT_GT(units[1], 20 * units[0]);
    stop = true;
    EXPECT_EQ(PathGridOffset(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 40, 40, 0.1), nullptr);
    WorkSeamRestore(outer);
}

TEST(PathSmoothing, GridShell)
{
    // A flat surface moves off as a whole by the thickness.
    const Vec4 a0 = Vec4Make(0, 0, 0), a1 = Vec4Make(1, 0, 0), a2 = Vec4Make(2, 0, 0);
    const Vec4 b0 = Vec4Make(0, 2, 0), b1 = Vec4Make(1, 2, 0), b2 = Vec4Make(2, 2, 0);
    List* flat = PathGridCreate(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 2, 2);
    List* shell = PathGridShell(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 2, 2, 0.5);
    std::vector<std::vector<Vec4>> before = Rows(flat), after = Rows(shell);
    ASSERT_EQ(after.size(), before.size());
    const double side = after[0][0].z;
    EXPECT_NEAR(std::fabs(side), 0.5, 1e-12);
    List* offset = PathGridOffset(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 2, 2, 0.5);
    EXPECT_EQ(Rows(offset)[0][0].z, side);  // same side as the cell normals
    for (size_t i = 0; i < after.size(); i++) {
        ASSERT_EQ(after[i].size(), before[i].size());
        for (size_t j = 0; j < after[i].size(); j++)
            ExpectAt(after[i][j], before[i][j].x, before[i][j].y, side);
    }
    ListDestroy(&offset);
    ListDestroy(&shell);
    ListDestroy(&flat);

    // A vault (three guides bent up in the middle): every control point moves by the
    // thickness, and all of them to the same side of the surface.
    const Vec4 p[9] = {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(2, 0, 0),
                       Vec4Make(0, 1, 1), Vec4Make(1, 1, 1), Vec4Make(2, 1, 1),
                       Vec4Make(0, 2, 0), Vec4Make(1, 2, 0), Vec4Make(2, 2, 0)};
    List* vault = PathGridCreate(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], 1, 1);
    shell = PathGridShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], 1, 1, 0.3);
    before = Rows(vault);
    after = Rows(shell);
    ASSERT_EQ(after.size(), 3u);
    const int corners[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    double sign = 0;
    for (const auto& c : corners) {
        const Vec4& q = before[c[0]][c[1]];
        const Vec4& r = after[c[0]][c[1]];
        EXPECT_NEAR(Vec4Distance(&q, &r), 0.3, 1e-12);
        // The vault's apex line is y = 1: "outward" points away from the axis below it.
        Vec4 radial = Vec4Make(0, q.y - 1, q.z + 1), moved;
        Vec4Subtract(&moved, &r, &q);
        double s = Vec4Dot(&moved, &radial) > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        EXPECT_EQ(s, sign);
    }
    ListDestroy(&shell);
    ListDestroy(&vault);

    // Degenerate settings are clamped, not refused.
    shell = PathGridShell(&a0, &a1, &a2, &b0, &b1, &b2, nullptr, nullptr, nullptr, 0, -1, 0);
    after = Rows(shell);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(std::fabs(after[1][1].z), 1, 1e-12);
    ListDestroy(&shell);
}
