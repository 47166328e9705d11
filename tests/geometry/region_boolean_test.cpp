#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/region_boolean.h"
#include "geos_reference.h"
#include "planar_outlines.h"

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

namespace {

// Rectangles whose edges lie 1e-10 to 1e-6 off the other's parallel edges, both turned by
// the same angle about a random point, so that the exact areas are those of the upright
// rectangles; some with their corners rounded to single precision, as a saved project
// holds them.
struct NearRectangles {
    double a[4], b[4];  // x0, y0, x1, y1 before turning
    double angle, cx, cy;
    bool single;
};

class RectangleDraw {
public:
    explicit RectangleDraw(uint64_t seed) : rng_(seed) {}
    double Unit() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    double Offset() { return (Unit() < 0.5 ? -1 : 1) * std::pow(10.0, Between(-10, -6)); }
    // The second rectangle's extent along one axis, given the first's [lo, hi]: one or
    // both of its ends near one of the first's ends, or, for the other axis, anywhere.
    void Axis(double lo, double hi, bool near, double* b0, double* b1)
    {
        double len = hi - lo;
        int mode = near ? static_cast<int>(Unit() * 4) : 4;
        switch (mode) {
        case 0: *b0 = lo + Offset(), *b1 = hi + Offset(); break;
        case 1: *b0 = lo + Offset(), *b1 = Between(lo + 0.3 * len, hi + 0.5 * len); break;
        case 2: *b0 = Between(lo - 0.5 * len, hi - 0.3 * len), *b1 = hi + Offset(); break;
        case 3: *b0 = hi + Offset(), *b1 = hi + Between(0.3, 1) * len; break;
        default: *b0 = Between(lo - 0.5 * len, lo + 0.4 * len), *b1 = Between(lo + 0.6 * len, hi + 0.5 * len);
        }
    }
    NearRectangles Next()
    {
        NearRectangles r;
        r.a[0] = Between(-3, 3), r.a[1] = Between(-3, 3);
        r.a[2] = r.a[0] + Between(0.5, 3), r.a[3] = r.a[1] + Between(0.5, 3);
        int nearAxes = 1 + static_cast<int>(Unit() * 3);  // 1 x, 2 y, 3 both
        Axis(r.a[0], r.a[2], nearAxes & 1, &r.b[0], &r.b[2]);
        Axis(r.a[1], r.a[3], nearAxes & 2, &r.b[1], &r.b[3]);
        r.angle = Unit() < 0.25 ? 0.0 : Between(0, 2 * 3.141592653589793);
        r.cx = Between(-2, 2), r.cy = Between(-2, 2);
        r.single = Unit() < 0.3;
        return r;
    }

private:
    std::mt19937_64 rng_;
};

Contour TurnedRect(const double* r, const NearRectangles& c)
{
    Contour out = Rect(r[0], r[1], r[2], r[3]);
    double cs = std::cos(c.angle), sn = std::sin(c.angle);
    for (Vec4& p : out) {
        double x = p.x - c.cx, y = p.y - c.cy;
        p = Vec4Make(c.cx + cs * x - sn * y, c.cy + sn * x + cs * y, 0);
        if (c.single) p = Vec4Make(static_cast<float>(p.x), static_cast<float>(p.y), 0);
    }
    return out;
}

}  // namespace

TEST(RegionBoolean, NearlyCoincidentParallelEdgesGiveTheExactAreas)
{
    RectangleDraw draw(20261212);
    int failures = 0;
    for (int i = 0; i < 400; i++) {
        NearRectangles c = draw.Next();
        double areaA = (c.a[2] - c.a[0]) * (c.a[3] - c.a[1]), areaB = (c.b[2] - c.b[0]) * (c.b[3] - c.b[1]);
        double overlap = std::max(0.0, std::min(c.a[2], c.b[2]) - std::max(c.a[0], c.b[0])) *
                         std::max(0.0, std::min(c.a[3], c.b[3]) - std::max(c.a[1], c.b[1]));
        struct {
            Op op;
            const char* name;
            double area;
        } ops[] = {{INTERSECT, "intersection", overlap},
                   {SUBTRACT, "subtraction", areaA - overlap},
                   {UNITE, "union", areaA + areaB - overlap},
                   {EXCLUDE, "exclusion", areaA + areaB - 2 * overlap}};
        for (const auto& op : ops) {
            std::vector<Shape> got = Apply(op.op, {TurnedRect(c.a, c)}, {TurnedRect(c.b, c)});
            double area = 0;
            for (const Shape& s : got) area += s.area;
            // Edges within the tolerance (a millionth of the coordinates) are taken as one.
            if (std::fabs(area - op.area) > 1e-4 && ++failures <= 20)
                ADD_FAILURE() << "case " << i << " " << op.name << ": area " << area << " in " << got.size()
                              << " regions instead of " << op.area << "; a " << c.a[0] << " " << c.a[1] << " "
                              << c.a[2] << " " << c.a[3] << ", b " << c.b[0] << " " << c.b[1] << " " << c.b[2]
                              << " " << c.b[3] << ", turned " << c.angle;
        }
    }
    EXPECT_EQ(failures, 0);
}

// Two rectangles turned, at the origin and at survey coordinates: each boolean's area and
// boundary are GEOS's, wherever the rectangles stand. A tolerance of a millionth of the
// distance from the origin, 0.3 m at 3e5 m, once merged their corners and edges.
TEST(RegionBoolean, BooleansFarFromTheOriginAreGeosBooleans)
{
    using geos_reference::Operation;
    OutlineDraws draw;
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * draw(1000000) / 1e6; };
    const struct {
        Op op;
        Operation reference;
    } ops[] = {{INTERSECT, Operation::Intersection},
               {SUBTRACT, Operation::Difference},
               {UNITE, Operation::Union},
               {EXCLUDE, Operation::SymmetricDifference}};
    for (int round = 0; round < RandomRounds(100, 10); round++) {
        NearRectangles turn[2];
        double corners[2][4];
        for (int k = 0; k < 2; k++) {
            corners[k][0] = between(-3, 3), corners[k][1] = between(-3, 3);
            corners[k][2] = corners[k][0] + between(0.5, 4), corners[k][3] = corners[k][1] + between(0.5, 4);
            turn[k].angle = between(0, 2 * M_PI);
            turn[k].cx = between(-2, 2), turn[k].cy = between(-2, 2);
            turn[k].single = false;
        }
        const Contour a = TurnedRect(corners[0], turn[0]), b = TurnedRect(corners[1], turn[1]);
        geos_reference::Outline oa, ob;
        for (const Vec4& p : a) oa.push_back({p.x, p.y});
        for (const Vec4& p : b) ob.push_back({p.x, p.y});
        for (const auto& op : ops) {
            const geos_reference::Measure reference = geos_reference::Boolean(oa, ob, op.reference);
            ASSERT_TRUE(reference.ok);
            // A sliver thinner than about the tolerance may go.
            if (reference.area > 0 && reference.area <= 1e-4 * reference.length) continue;
            for (double d : {0.0, 3e5, 1e6, 5e6, 1e7}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " operation " << op.op << " at " << d);
                auto moved = [d](Contour c) {
                    for (Vec4& p : c) p = Vec4Make(p.x + d, p.y + d, 0);
                    return c;
                };
                RegionRecord* ra = MakeRegion({moved(a)});
                RegionRecord* rb = MakeRegion({moved(b)});
                List* out = ListCreate(nullptr, FreeRegion);
                void (*fn[])(const RegionRecord*, const RegionRecord*, List*) = {RegionIntersect, RegionSubtract,
                                                                                 RegionUnite, RegionExclude};
                fn[op.op](ra, rb, out);
                double area = 0, length = 0;
                for (const RegionRecord* r : ListItems<RegionRecord>(out)) {
                    area += RegionArea(r);
                    length += RegionPerimeter(r);
                }
                EXPECT_NEAR(area, reference.area, 1e-6);
                EXPECT_NEAR(length, reference.length, 1e-6);
                ListDestroy(&out);
                RegionDestroy(&ra);
                RegionDestroy(&rb);
            }
        }
    }
}
