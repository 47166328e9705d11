// The kernel's long loops ask the stop seam as they go: they charge their work, grow their
// charge with their input, and when told to stop give what their callers take as a failure,
// with nothing half made kept (ASan checks that nothing leaks on the way out).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/region.h"
#include "geometry/region_boolean.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"

namespace {

// What one run of an operation gave: whether it gave its result at all, and a count of what
// it made (vertices and faces, points, regions), to compare runs.
struct Outcome {
    bool made = false;
    int64_t size = 0;
};

Vec4 Ring(double r, int k, int n, double cx = 0, double cy = 0)
{
    double a = 2 * M_PI * k / n;
    return Vec4Make(cx + r * std::cos(a), cy + r * std::sin(a), 0);
}

PathRecord* Circle(int n, double r, double cx = 0, double cy = 0, bool clockwise = false)
{
    std::vector<Vec4> pts;
    for (int k = 0; k < n; k++) pts.push_back(Ring(r, clockwise ? n - k : k, n, cx, cy));
    return PathCreateClosed(pts.data(), static_cast<uint32_t>(pts.size()));
}

// A star of n spikes: a polygon that is not convex, so that cutting its caps into ears
// takes many attempts.
PathRecord* Star(int n)
{
    std::vector<Vec4> pts;
    for (int k = 0; k < 2 * n; k++) pts.push_back(Ring(k % 2 ? 0.6 : 1.0, k, 2 * n));
    return PathCreateClosed(pts.data(), static_cast<uint32_t>(pts.size()));
}

RegionRecord* RegionOf(std::vector<PathRecord*> contours)
{
    RegionRecord* region = RegionCreate();
    for (PathRecord* c : contours) ListAppend(region->contours, c);
    return region;
}

// Three circles of n points, 5, 4 and 3 m across, one above the other a metre apart.
RegionRecord* StackOfSections(int n)
{
    std::vector<PathRecord*> sections;
    for (int k = 0; k < 3; k++) {
        PathRecord* c = Circle(n, 5 - k);
        for (PointNode* p : ListItems<PointNode>(c->points)) p->position.z = k;
        sections.push_back(c);
    }
    return RegionOf(sections);
}

int64_t SizeOf(const SolidRecord* s) { return s ? int64_t(s->vertices->count + s->faces->count) : 0; }

Outcome SolidOutcome(SolidRecord* s)
{
    Outcome o{s != nullptr, SizeOf(s)};
    SolidDestroy(&s);
    return o;
}

Outcome PathOutcome(PathRecord* p)
{
    Outcome o{p != nullptr, p ? int64_t(p->points->count) : 0};
    PathDestroy(&p);
    return o;
}

Outcome RegionOutcome(RegionRecord* r)
{
    Outcome o{r != nullptr, r ? RegionPointCount(r) : 0};
    RegionDestroy(&r);
    return o;
}

void FreeRegion(void** slot) { RegionDestroy(reinterpret_cast<RegionRecord**>(slot)); }

// Each loop kind through the kernel entry point that runs it, on an input of size n.
struct LoopCase {
    const char* name;
    int n;  // a size whose work is some thousands of units
    std::function<Outcome(int n)> run;
};

const std::vector<LoopCase>& Cases()
{
    static const std::vector<LoopCase> cases = {
        {"vertex index (a copy)", 24,
         [](int n) {
             SolidRecord* sphere = SolidCreateSphere(1, n, n);
             Outcome o = SolidOutcome(SolidCopy(sphere));
             SolidDestroy(&sphere);
             return o;
         }},
        {"vertex index (a hemisphere)", 24, [](int n) { return SolidOutcome(SolidCreateHemisphere(1, n, n)); }},
        // The grid grows with the points: its surfaces are charged besides their weighing.
        {"terrain", 64,
         [](int n) {
             RegionRecord* points = RegionOf({Circle(n, 10)});
             int i = 0;
             for (PointNode* p : ListItems<PointNode>(static_cast<PathRecord*>(points->contours->head->item)->points))
                 p->position.z = (i++ % 5) * 0.3;
             Outcome o = SolidOutcome(SolidCreateTerrain(points, n / 8, n / 8, 1));
             RegionDestroy(&points);
             return o;
         }},
        {"smoothing (open)", 64,
         [](int n) {
             PathRecord* path = Circle(n, 5);
             path->open = 1;
             Outcome o = PathOutcome(PathSmooth(path, 64));
             PathDestroy(&path);
             return o;
         }},
        {"smoothing (closed)", 64,
         [](int n) {
             PathRecord* path = Circle(n, 5);
             Outcome o = PathOutcome(PathSmoothClosed(path, 64));
             PathDestroy(&path);
             return o;
         }},
        {"smoothing (a region)", 32,
         [](int n) {
             RegionRecord* region = RegionOf({Circle(n, 5), Circle(n, 1, 0, 0, true)});
             Outcome o = RegionOutcome(RegionSmooth(region, 64));
             RegionDestroy(&region);
             return o;
         }},
        {"smoothing (a stack of sections)", 32,
         [](int n) {
             RegionRecord* stack = StackOfSections(n);
             Outcome o = RegionOutcome(RegionInterpolateContours(stack, 64));
             RegionDestroy(&stack);
             return o;
         }},
        {"loft", 64,
         [](int n) {
             RegionRecord* stack = StackOfSections(n);
             Outcome o = SolidOutcome(SolidCreateLoft(stack));
             RegionDestroy(&stack);
             return o;
         }},
        {"shell", 16,
         [](int n) {
             Vec4 p[9];
             for (int i = 0; i < 9; i++) p[i] = Vec4Make(5 * (i % 3), 5 * (i / 3), i == 4 ? 3 : 0);
             return SolidOutcome(
                 SolidCreateShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], n, n, 0.1));
         }},
        {"contour check", 96,
         [](int n) {
             PathRecord* path = Circle(n, 5);
             int32_t crossing = PathSelfIntersects(path);
             PathDestroy(&path);
             // A simple circle: 0 is the answer; -1 is no answer.
             return Outcome{crossing >= 0, crossing > 0 ? crossing : 0};
         }},
        {"cutting a cap into ears", 128,
         [](int n) {
             PathRecord* star = Star(n);
             Matrix4 identity;
             Mat4Identity(&identity);
             Outcome o = SolidOutcome(SolidExtrudePath(star, 1, &identity));
             PathDestroy(&star);
             return o;
         }},
        {"joining holes", 64,
         [](int n) {
             // A grid of n holes in a disc.
             std::vector<PathRecord*> contours = {Circle(8 * n, 100)};
             int side = static_cast<int>(std::ceil(std::sqrt(n)));
             double step = 120.0 / side;
             for (int i = 0; i < n; i++)
                 contours.push_back(Circle(8, step / 4, -60 + step * (i % side + 0.5), -60 + step * (i / side + 0.5), true));
             RegionRecord* region = RegionOf(contours);
             Outcome o = SolidOutcome(SolidExtrude(region, 1, 1, 0));
             RegionDestroy(&region);
             return o;
         }},
        {"solid boolean", 12,
         [](int n) {
             SolidRecord* a = SolidCreateSphere(1, n, 6);
             SolidRecord* b = SolidCreateSphere(1, n, 6);
             SolidTranslate(b, 0.7, 0.1, 0.05);
             Outcome o = SolidOutcome(SolidUnite(a, b));
             SolidDestroy(&a);
             SolidDestroy(&b);
             return o;
         }},
        {"region boolean", 48,
         [](int n) {
             RegionRecord* a = RegionOf({Circle(n, 5)});
             RegionRecord* b = RegionOf({Circle(n, 5, 3, 0.5)});
             List* out = ListCreate(ListComparePointer, FreeRegion);
             RegionIntersect(a, b, out);
             Outcome o{out->count > 0, 0};
             for (const RegionRecord* r : ListItems<RegionRecord>(out)) o.size += RegionPointCount(r);
             ListDestroy(&out);
             RegionDestroy(&a);
             RegionDestroy(&b);
             return o;
         }},
    };
    return cases;
}

uint64_t UnitsCharged(const LoopCase& c, int n, Outcome* outcome)
{
    StoppingWork seam(std::numeric_limits<uint64_t>::max());
    *outcome = c.run(n);
    return StoppingWork::Units();
}

// Charged the work as it goes, more for a larger input, and with a seam that never says stop
// the very result it gives with none.
TEST(WorkSeam, LongLoopsChargeWorkThatGrowsWithTheirInput)
{
    for (const LoopCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Outcome bare = c.run(c.n);
        ASSERT_TRUE(bare.made);
        Outcome small, large;
        uint64_t units = UnitsCharged(c, c.n, &small);
        uint64_t more = UnitsCharged(c, 4 * c.n, &large);
        EXPECT_TRUE(small.made);
        EXPECT_EQ(small.size, bare.size);
        EXPECT_TRUE(large.made);
        // Enough units that a stop half way falls inside the work, not after it.
        EXPECT_GE(units, 4 * kWorkMeterBatch);
        EXPECT_GE(more, 3 * units);
    }
}

// Told to stop half way, each gives its failure and keeps nothing half made; the work it
// did past the stop is at most a batch or so.
TEST(WorkSeam, LongLoopsToldToStopFailCleanly)
{
    for (const LoopCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Outcome whole;
        uint64_t units = UnitsCharged(c, c.n, &whole);
        ASSERT_TRUE(whole.made);
        for (uint64_t stopAt : {uint64_t(1), units / 2, units - kWorkMeterBatch}) {
            SCOPED_TRACE(stopAt);
            StoppingWork seam(stopAt);
            Outcome stopped = c.run(c.n);
            EXPECT_FALSE(stopped.made);
            EXPECT_EQ(stopped.size, 0);
            EXPECT_LT(StoppingWork::Units(), stopAt + 4 * kWorkMeterBatch);
        }
    }
}

}  // namespace
