#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/region_boolean.h"

namespace {

using Contour = std::vector<Vec4>;

Contour Rect(double x0, double y0, double x1, double y1)
{
    return {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
}

Contour Reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

RegionRecord* MakeRegion(const std::vector<Contour>& contours)
{
    RegionRecord* region = RegionCreate();
    for (const Contour& c : contours) ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
    return region;
}

void FreeRegion(void** slot) { RegionDestroy(reinterpret_cast<RegionRecord**>(slot)); }

enum Op { INTERSECT, SUBTRACT, UNITE, EXCLUDE };

struct Shape {
    double area;  // RegionArea
    uint32_t holes;
};

// The regions of the operation, largest first.
std::vector<Shape> Apply(Op op, const std::vector<Contour>& a, const std::vector<Contour>& b)
{
    RegionRecord* ra = MakeRegion(a);
    RegionRecord* rb = MakeRegion(b);
    List* out = ListCreate(nullptr, FreeRegion);
    void (*fn[])(const RegionRecord*, const RegionRecord*, List*) = {RegionIntersect, RegionSubtract, RegionUnite,
                                                                     RegionExclude};
    fn[op](ra, rb, out);
    std::vector<Shape> shapes;
    for (const RegionRecord* r : ListItems<RegionRecord>(out)) {
        EXPECT_EQ(r->edges->count, 0u);
        shapes.push_back(Shape{RegionArea(r), r->contours->count - 1});
    }
    std::sort(shapes.begin(), shapes.end(), [](const Shape& x, const Shape& y) { return x.area > y.area; });
    // The inputs keep their contours and their empty edge lists.
    EXPECT_EQ(ra->contours->count, a.size());
    EXPECT_EQ(rb->contours->count, b.size());
    EXPECT_EQ(ListItemAs<PathRecord>(ra->contours, 0)->points->count, a[0].size());
    EXPECT_EQ(ListItemAs<PathRecord>(rb->contours, 0)->points->count, b[0].size());
    EXPECT_EQ(ra->edges->count, 0u);
    EXPECT_EQ(rb->edges->count, 0u);
    ListDestroy(&out);
    RegionDestroy(&ra);
    RegionDestroy(&rb);
    return shapes;
}

}  // namespace

TEST(RegionBoolean, Cases)
{
    const Contour square = Rect(0, 0, 2, 2);
    struct Case {
        const char* name;
        Op op;
        std::vector<Contour> a, b;
        std::vector<Shape> expected;
    } cases[] = {
        {"disjoint union", UNITE, {square}, {Rect(5, 0, 6, 1)}, {{4, 0}, {1, 0}}},
        {"disjoint intersection", INTERSECT, {square}, {Rect(5, 0, 6, 1)}, {}},
        {"disjoint subtraction", SUBTRACT, {square}, {Rect(5, 0, 6, 1)}, {{4, 0}}},
        {"inner square subtracted", SUBTRACT, {square}, {Rect(0.5, 0.5, 1.5, 1.5)}, {{3, 1}}},
        {"inner square intersected", INTERSECT, {square}, {Rect(0.5, 0.5, 1.5, 1.5)}, {{1, 0}}},
        {"overlap intersection", INTERSECT, {square}, {Rect(1, 1, 3, 3)}, {{1, 0}}},
        {"overlap union", UNITE, {square}, {Rect(1, 1, 3, 3)}, {{7, 0}}},
        {"overlap subtraction", SUBTRACT, {square}, {Rect(1, 1, 3, 3)}, {{3, 0}}},
        // Every edge of both split outlines: the union's outline with the overlap as a hole.
        {"overlap exclusion", EXCLUDE, {square}, {Rect(1, 1, 3, 3)}, {{6, 1}}},
        {"half overlap intersection", INTERSECT, {square}, {Rect(1, -1, 3, 3)}, {{2, 0}}},
        {"shared edge union", UNITE, {square}, {Rect(2, 0, 4, 2)}, {{8, 0}}},
        {"shared edge subtraction", SUBTRACT, {square}, {Rect(2, 0, 4, 2)}, {{4, 0}}},
        {"shared edge intersection", INTERSECT, {square}, {Rect(2, 0, 4, 2)}, {}},
        {"clockwise outlines", UNITE, {Reversed(square)}, {Reversed(Rect(1, 1, 3, 3))}, {{7, 0}}},
        // The hole's edges are classified like any other and come back as a hole.
        {"hole kept by intersection", INTERSECT, {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)}, {Rect(0.5, 0.5, 3, 3)},
         {{5.25, 1}}},
        {"hole drawn clockwise", INTERSECT, {Rect(0, 0, 4, 4), Reversed(Rect(1, 1, 2, 2))}, {Rect(0.5, 0.5, 3, 3)},
         {{5.25, 1}}},
        {"hole filled by union", UNITE, {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2)}, {Rect(0.5, 0.5, 3, 3)}, {{16, 0}}},
        {"bar cuts square in two", SUBTRACT, {Rect(0, 0, 3, 3)}, {Rect(1, -1, 2, 4)}, {{3, 0}, {3, 0}}},
        {"cross union", UNITE, {Rect(0, 1, 3, 2)}, {Rect(1, 0, 2, 3)}, {{5, 0}}},
        // The cross's outline with its middle as a hole that touches it at the corners.
        {"cross exclusion", EXCLUDE, {Rect(0, 1, 3, 2)}, {Rect(1, 0, 2, 3)}, {{4, 1}}},
        {"identical squares", UNITE, {square}, {square}, {{4, 0}}},
        {"identical subtraction", SUBTRACT, {square}, {square}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Shape> got = Apply(c.op, c.a, c.b);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].area, c.expected[i].area, 1e-9) << "region " << i;
            EXPECT_EQ(got[i].holes, c.expected[i].holes) << "region " << i;
        }
    }
}

TEST(RegionBoolean, ResultContoursAreClosedCounterClockwise)
{
    RegionRecord* a = MakeRegion({Rect(0, 0, 2, 2)});
    RegionRecord* b = MakeRegion({Rect(0.5, 0.5, 1.5, 1.5)});
    List* out = ListCreate(nullptr, FreeRegion);
    RegionSubtract(a, b, out);
    ASSERT_EQ(out->count, 1u);
    const RegionRecord* r = ListItemAs<RegionRecord>(out, 0);
    for (const PathRecord* c : ListItems<PathRecord>(r->contours)) {
        EXPECT_EQ(c->open, 0);
        EXPECT_GT(PathSignedArea(c), 0);
    }
    Vec4 inHole = Vec4Make(1, 1, 0), inBody = Vec4Make(0.25, 1, 0);
    EXPECT_EQ(RegionPointClass(r, &inHole), 2);
    EXPECT_EQ(RegionPointClass(r, &inBody), 1);
    ListDestroy(&out);
    RegionDestroy(&a);
    RegionDestroy(&b);
}
