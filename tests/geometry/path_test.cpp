#include <gtest/gtest.h>

#include <initializer_list>

#include "geometry/path.h"

namespace {

struct P2 {
    double x, y, z;
};

// A path owned by the test; closed unless told otherwise.
struct Path {
    PathRecord* p;
    Path(std::initializer_list<P2> pts, int32_t open = 0) : p(PathCreate())
    {
        p->open = open;
        for (const P2& q : pts) {
            PointNode* n = PointNodeCreate();
            n->position = Vec4Make(q.x, q.y, q.z);
            ListAppend(p->points, n);
        }
    }
    ~Path() { PathDestroy(&p); }
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;
};

const std::initializer_list<P2> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

SegmentRecord Edge(double x0, double y0, double x1, double y1)
{
    return SegmentRecord{Vec4Make(x0, y0, 0), Vec4Make(x1 - x0, y1 - y0, 0)};
}

}  // namespace

TEST(Path, CreateCopyDestroy)
{
    PathRecord* empty = PathCreate();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->open, 1);
    EXPECT_EQ(empty->points->count, 0u);
    EXPECT_EQ(PathSignedArea(empty), 0);
    EXPECT_EQ(PathLength(empty), 0);
    PathDestroy(&empty);
    EXPECT_EQ(empty, nullptr);
    PathDestroy(&empty);  // a null path is left alone

    Path square(kSquare);
    static_cast<PointNode*>(square.p->points->head->item)->mark = 7;
    PathRecord* copy = PathCopy(square.p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->open, 0);
    ASSERT_EQ(copy->points->count, 4u);
    const PointNode* first = static_cast<const PointNode*>(copy->points->head->item);
    EXPECT_NE(first, square.p->points->head->item);
    EXPECT_EQ(first->mark, 0);
    EXPECT_EQ(first->neighbours->count, 0u);
    EXPECT_EQ(Vec4Compare(&first->position, &static_cast<const PointNode*>(square.p->points->head->item)->position), 0);
    PathDestroy(&copy);
}

TEST(Path, AreaAndLength)
{
    Path ccw(kSquare);
    Path cw({{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
    Path open(kSquare, 1);
    EXPECT_DOUBLE_EQ(PathSignedArea(ccw.p), 1);
    EXPECT_DOUBLE_EQ(PathSignedArea(cw.p), -1);
    EXPECT_DOUBLE_EQ(PathSignedArea(open.p), 1);  // always over the closed polygon
    EXPECT_DOUBLE_EQ(PathLength(open.p), 3);
    EXPECT_DOUBLE_EQ(PathLength(ccw.p), 4);
    Path slope({{0, 0, 0}, {0, 3, 4}}, 1);  // lengths are 3D
    EXPECT_DOUBLE_EQ(PathLength(slope.p), 5);
}

TEST(Path, Centre)
{
    struct Case {
        std::initializer_list<P2> pts;
        int32_t open;
        double x, y, z;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, 1, 0, 0},  // midpoint on the corner
        {{{0, 0, 0}, {4, 0, 0}}, 1, 2, 0, 0},
        {{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}}, 1, 2, 0, 0},
        {{{2, 2, 2}, {2, 2, 2}}, 1, 2, 2, 2},             // zero length: ends on the second point
        {{{0, 0, 0}, {2, 4, 6}}, 0, 1, 2, 3},             // closed pair: its midpoint
        {{{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 0, 4.0 / 3, 1, 7},  // triangle centroid; z untouched
    };
    for (const Case& c : cases) {
        Path path(c.pts, c.open);
        Vec4 out = Vec4Make(9, 9, 7);
        PathCentre(&out, path.p);
        EXPECT_NEAR(out.x, c.x, 1e-12);
        EXPECT_NEAR(out.y, c.y, 1e-12);
        EXPECT_NEAR(out.z, c.z, 1e-12);
    }
    Path square(kSquare);
    Vec4 out = Vec4Make(9, 9, 7, 0);
    PathCentre(&out, square.p);
    EXPECT_DOUBLE_EQ(out.x, 0.5);
    EXPECT_DOUBLE_EQ(out.y, 0.5);
    EXPECT_EQ(out.z, 7);
    EXPECT_EQ(out.w, 0);
    // Nothing to take a centre of: out stays as it was.
    Path single({{1, 1, 0}}, 1), flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    out = Vec4Make(9, 9, 9);
    PathCentre(&out, single.p);
    PathCentre(&out, flat.p);
    EXPECT_EQ(out.x, 9);
    EXPECT_EQ(out.y, 9);
}

// A polygon's area and centroid do not depend on where it stands: the same triangle moved
// to survey coordinates has its area at the origin, and its centroid moved as far. Summed
// about the origin, each product of coordinates rounded by more than a small area.
TEST(Path, AreaAndCentreFarFromTheOrigin)
{
    for (double d : {0.0, 3e5, 1e6, 5e6, 1e7}) {
        SCOPED_TRACE(testing::Message() << "at " << d);
        Path triangle({{d + 0.25, d - 0.5, 0}, {d + 4.25, d - 0.5, 0}, {d + 0.25, d + 2.5, 0}});
        EXPECT_NEAR(PathSignedArea(triangle.p), 6, 1e-8);
        Vec4 out = Vec4Make(0, 0, 0);
        PathCentre(&out, triangle.p);
        EXPECT_NEAR(out.x - d, 0.25 + 4.0 / 3, 1e-8);
        EXPECT_NEAR(out.y - d, -0.5 + 1, 1e-8);
    }
}

TEST(Path, PointClass)
{
    Path square(kSquare);
    struct Case {
        double x, y;
        int32_t cls;
    };
    const Case cases[] = {
        {0.5, 0.5, 1}, {2, 0.5, 2}, {1, 1, 3}, {0.5, 0, 3}, {1, 0.5, 3}, {0, 0.5, 3}, {0.5, 1, 3},
        {-0.5, 0.5, 2}, {0.5, 2, 2}, {0.5, -1e-3, 2}, {1e-3, 1e-3, 1},
    };
    for (const Case& c : cases) {
        Vec4 p = Vec4Make(c.x, c.y, 0);
        EXPECT_EQ(PathPointClass(square.p, &p), c.cls) << c.x << "," << c.y;
    }
    // An open path is classified as its closed polygon; concave outlines count crossings right.
    Path open(kSquare, 1);
    Path ell({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    Vec4 in = Vec4Make(0.5, 0.5, 0), notch = Vec4Make(1.5, 1.5, 0), arm = Vec4Make(0.5, 1.5, 0);
    EXPECT_EQ(PathPointClass(open.p, &in), 1);
    EXPECT_EQ(PathPointClass(ell.p, &notch), 2);
    EXPECT_EQ(PathPointClass(ell.p, &arm), 1);
    Path empty({});
    EXPECT_EQ(PathPointClass(empty.p, &in), 2);
}

TEST(Path, IntersectsSegmentAndOverlap)
{
    Path square(kSquare);
    Path open(kSquare, 1);
    struct Case {
        SegmentRecord s;
        int32_t closed, open;
    };
    const Case cases[] = {
        {Edge(0.5, 0.5, 3, 3), 1, 1},     // starts inside
        {Edge(3, 3, 0.5, 0.5), 1, 1},     // ends inside
        {Edge(-1, 0.5, 2, 0.5), 1, 1},    // crosses two edges
        {Edge(-0.25, 0.25, 0.5, 1.75), 1, 1},  // through the left and top edges
        {Edge(2, 0, 2, 1), 0, 0},         // beside it
        {Edge(-1, 2, 2, -1), 1, 1},       // clips a corner diagonally
        {Edge(-1, 0.5, 0, 0.5), 1, 0},    // ends on the closing edge, which an open path lacks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathIntersectsSegment(square.p, &c.s), c.closed);
        EXPECT_EQ(PathIntersectsSegment(open.p, &c.s), c.open);
    }

    Path inside({{0.2, 0.2, 0}, {0.8, 0.2, 0}});
    Path crossing({{-1, 0.5, 0}, {2, 0.5, 0}}, 1);
    Path far({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
    Path around({{-1, -1, 0}, {2, -1, 0}, {2, 2, 0}, {-1, 2, 0}});  // encloses the square
    EXPECT_EQ(PathOverlap(square.p, inside.p), 2);
    EXPECT_EQ(PathOverlap(open.p, inside.p), 1);  // an open a never answers 2
    EXPECT_EQ(PathOverlap(square.p, crossing.p), 1);
    EXPECT_EQ(PathOverlap(square.p, far.p), 0);
    EXPECT_EQ(PathOverlap(square.p, around.p), 0);  // no point inside, no edge crossing
    EXPECT_EQ(PathOverlap(around.p, square.p), 2);
}

TEST(Path, SelfIntersects)
{
    struct Case {
        std::initializer_list<P2> pts;
        int32_t open, crosses;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 1},  // bow-tie
        {kSquare, 0, 0},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0},
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, -1, 0}}, 1, 1},  // open, last edge crosses the first
        {{{0, 0, 0}, {2, 1, 0}, {2, -1, 0}, {3, 0, 0}}, 0, 1},  // only the closing edge crosses
        {{{0, 0, 0}, {2, 1, 0}, {2, -1, 0}, {3, 0, 0}}, 1, 0},  // ... and an open path has none
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 0},  // repeated point
        {{{0, 0, 0}, {3, 0, 0}, {1, 0, 0}}, 0, 0},  // folded back on a line
        {{}, 0, 0},
        {{{1, 1, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        Path path(c.pts, c.open);
        EXPECT_EQ(PathSelfIntersects(path.p), c.crosses);
    }
}

TEST(Path, CreateClosedCopiesThePositions)
{
    Vec4 pts[3] = {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 2)};
    PathRecord* path = PathCreateClosed(pts, 3);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->open, 0);
    ASSERT_EQ(path->points->count, 3u);
    EXPECT_EQ(ListItemAs<PointNode>(path->points, 2)->position.z, 2.0);
    EXPECT_NEAR(PathSignedArea(path), 0.5, 1e-15);
    PathDestroy(&path);
}
