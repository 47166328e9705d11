/*
 * Builds, copies, measures and queries planar regions, and derives smoothed or interpolated ones.
 * A region is an ordered list of contours, and the queries take the first as the outer boundary
 * and the rest as holes, so that order has to survive every copy. The point and overlap tests ask
 * the outline first and turn to the holes only when it leaves the answer open. The two smoothing
 * functions build a fresh region and hand over nothing partial when smoothing fails or the work
 * meter says stop.
 */
#include "geometry/region.h"

#include <cstdlib>
#include <cstddef>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/path_smoothing.h"

namespace {

// Fits PathDestroy to the item destructor that ListCreate takes, which makes the contour list the
// owner of its paths.
void FreePath(void** slot) { PathDestroy(reinterpret_cast<PathRecord**>(slot)); }

// Null for a region without contours, so callers test it before they walk on to the holes.
const PathRecord* Outline(const RegionRecord* region)
{
    return region->contours->head ? static_cast<const PathRecord*>(region->contours->head->item) : nullptr;
}

// Carries over the position alone; a node the list does not take is destroyed here.
void AppendCopy(PathRecord* path, const Vec4& position)
{
    PointNode* node = PointNodeCreate();
    if (!node) return;
    node->position = position;
    if (!ListAppend(path->points, node)) PointNodeDestroy(&node);
}

// Takes ownership whatever happens: a contour the list refuses is destroyed, so the caller must
// not use it afterwards.
void AppendContour(RegionRecord* region, PathRecord* contour)
{
    if (contour && !ListAppend(region->contours, contour)) PathDestroy(&contour);
}

// Gives a linked list access by index. The pointers lead into the path's own nodes and hold only
// while that path and its points live.
std::vector<const Vec4*> Positions(const PathRecord* path)
{
    std::vector<const Vec4*> out;
    for (const PointNode* p : ListItems<PointNode>(path->points)) out.push_back(&p->position);
    return out;
}

}  // namespace

RegionRecord* RegionCreate()
{
    RegionRecord* region = static_cast<RegionRecord*>(std::malloc(sizeof(RegionRecord)));
    if (!region) return nullptr;
    region->contours = ListCreate(nullptr, FreePath);
    // Region edges only refer to contour points and own nothing, so freeing the block suffices.
    region->edges = ListCreate(ListComparePointer, FreeAndNull);
    // Either list may be the one that failed, so each is checked before the block goes.
    if (!region->contours || !region->edges) {
        if (region->contours) ListDestroy(&region->contours);
        if (region->edges) ListDestroy(&region->edges);
        std::free(region);
        return nullptr;
    }
    return region;
}

void RegionDestroy(RegionRecord** region)
{
    if (!*region) return;
    // The edges briefly outlive the points they refer to, which holds only while their destructor
    // doesn't follow those pointers.
    if ((*region)->contours) ListDestroy(&(*region)->contours);
    if ((*region)->edges) ListDestroy(&(*region)->edges);
    std::free(*region);
    *region = nullptr;
}

RegionRecord* RegionCopy(const RegionRecord* region)
{
    RegionRecord* copy = RegionCreate();
    if (!copy) return nullptr;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) {
        PathRecord* p = PathCopy(c);
        if (!p || !ListAppend(copy->contours, p)) {
            // The copy does not own p yet, so destroying the copy alone would leak it.
            PathDestroy(&p);
            RegionDestroy(&copy);
            return nullptr;
        }
    }
    return copy;
}

double RegionArea(const RegionRecord* region)
{
    const ListNode* n = region->contours->head;
    if (!n) return 0;
    // Outline and holes must run the same way round: an outline of 12 with a hole of 2 gives 10,
    // but a hole drawn the other way counts as -2 and gives 14.
    double area = PathSignedArea(static_cast<const PathRecord*>(n->item));
    for (n = n->next; n; n = n->next) area -= PathSignedArea(static_cast<const PathRecord*>(n->item));
    return area;
}

double RegionPerimeter(const RegionRecord* region)
{
    double length = 0;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) length += PathLength(c);
    return length;
}

int32_t RegionPointCount(const RegionRecord* region)
{
    int32_t count = 0;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) count += int32_t(c->points->count);
    return count;
}

int32_t RegionPointClass(const RegionRecord* region, const Vec4* point)
{
    const PathRecord* outline = Outline(region);
    if (!outline) return 2;
    int32_t c = PathPointClass(outline, point);
    // Outside or on the outline is final; only a point strictly inside can still fall in a hole.
    if (c != 1) return c;
    for (const ListNode* n = region->contours->head->next; n; n = n->next) {
        int32_t h = PathPointClass(static_cast<const PathRecord*>(n->item), point);
        if (h == 1) return 2;
        if (h == 3) return 3;
    }
    return 1;
}

int32_t RegionOverlapsPath(const RegionRecord* region, const PathRecord* path)
{
    const PathRecord* outline = Outline(region);
    if (!outline) return 0;
    int32_t o = PathOverlap(outline, path);
    // A 2 is never passed on: the first hole that answers 1 or 2 settles it as 1 or 0, and with no
    // such hole it becomes 1.
    if (o != 2) return o;
    for (const ListNode* n = region->contours->head->next; n; n = n->next) {
        int32_t h = PathOverlap(static_cast<const PathRecord*>(n->item), path);
        if (h == 1) return 1;
        if (h == 2) return 0;
    }
    return 1;
}

int32_t RegionOverlapsRegion(const RegionRecord* a, const RegionRecord* b)
{
    const PathRecord* outline = Outline(b);
    // Only the holes of a are looked at; those of b play no part.
    return outline ? RegionOverlapsPath(a, outline) : 0;
}

RegionRecord* RegionSmooth(const RegionRecord* region, int32_t n)
{
    RegionRecord* out = RegionCreate();
    if (!out) return nullptr;
    if (n < 1) n = 1;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) {
        PathRecord* p = c->points->count >= 3 ? PathSmoothClosed(c, n) : PathCopy(c);
        // A region with a contour missing would pass for a whole one.
        if (!p) {
            RegionDestroy(&out);
            return nullptr;
        }
        // Set on both branches, so a copied contour ends up closed as well.
        p->open = 0;
        AppendContour(out, p);
    }
    return out;
}

// Works in two passes: rails run along the stack through the i-th point of every section and are
// smoothed, then each sample index across the rails gives one new contour. Sections of 4, 5 and 4
// points give 4 rails of 3 points, the fifth point being ignored; if the shortest smoothed rail
// has 9 samples, at most 9 contours result. Here the contours are a stack of sections, not an
// outline with holes.
RegionRecord* RegionInterpolateContours(const RegionRecord* region, int32_t n)
{
    RegionRecord* out = RegionCreate();
    if (!out) return nullptr;
    if (n < 1) n = 1;
    std::vector<std::vector<const Vec4*>> stack;
    for (const PathRecord* c : ListItems<PathRecord>(region->contours)) stack.push_back(Positions(c));
    // An empty input gives an empty region, as null is kept for failure; stack[0] below also
    // relies on this.
    if (stack.empty()) return out;
    // Sections correspond point for point; a section with fewer points than the first
    // limits every rail to the points all of them have.
    size_t k = stack[0].size();
    for (const std::vector<const Vec4*>& s : stack)
        if (s.size() < k) k = s.size();

    // Each rail and each contour across them is a path made with its points copied, charged
    // as they go (the rails' smoothing charges its own samples); a stop leaves no stack.
    WorkMeter meter;
    // Destroys through copies of the pointers, so the caller's vector is left dangling and must
    // return at once.
    auto stop = [&](const std::vector<PathRecord*>& made) {
        for (PathRecord* r : made) PathDestroy(&r);
        RegionDestroy(&out);
        return nullptr;
    };
    std::vector<PathRecord*> rails;
    for (size_t i = 0; i < k; i++) {
        if (meter.Step(PATH_MADE_WORK + PATH_SAMPLE_WORK * stack.size())) return stop(rails);
        PathRecord* rail = PathCreate();
        if (!rail) continue;
        for (const std::vector<const Vec4*>& s : stack) AppendCopy(rail, *s[i]);
        PathRecord* smooth = PathSmooth(rail, n);
        // The raw rail goes before the result is tested, so neither outcome leaks it.
        PathDestroy(&rail);
        if (!smooth) {
            // Stopped by the work seam (or out of memory): no half-made stack.
            for (PathRecord*& r : rails) PathDestroy(&r);
            RegionDestroy(&out);
            return nullptr;
        }
        rails.push_back(smooth);
    }
    // Smoothing drops coincident samples, so rails may differ in length: take what all have.
    size_t m = rails.empty() ? 0 : rails[0]->points->count;
    for (const PathRecord* r : rails)
        if (r->points->count < m) m = r->points->count;

    // These point into the rails, which therefore stay alive until the last contour is made.
    std::vector<std::vector<const Vec4*>> samples;
    for (const PathRecord* r : rails) samples.push_back(Positions(r));
    for (size_t j = 0; j < m; j++) {
        if (meter.Step(PATH_MADE_WORK + PATH_SAMPLE_WORK * samples.size())) return stop(rails);
        PathRecord* contour = PathCreate();
        if (!contour) continue;
        contour->open = 0;
        for (const std::vector<const Vec4*>& r : samples) AppendCopy(contour, *r[j]);
        // Under 3 points counts as crossing without running the test. A negative result is no
        // answer and abandons everything, while a positive one drops just this section, so the
        // result can hold fewer than m contours, or none.
        int32_t crossing = contour->points->count < 3 ? 1 : PathSelfIntersects(contour);
        if (crossing < 0) {
            PathDestroy(&contour);
            for (PathRecord*& r : rails) PathDestroy(&r);
            RegionDestroy(&out);
            return nullptr;
        }
        if (crossing) {
            PathDestroy(&contour);
            continue;
        }
        // Reversing flips the sign of the area, but also the point order: in a reversed contour,
        // point i no longer comes from rail i.
        if (PathSignedArea(contour) < 0) ListReverse(contour->points);
        AppendContour(out, contour);
    }
    // Asks about work charged since the last check, so a late stop still yields null.
    if (meter.Flush()) return stop(rails);
    for (PathRecord*& r : rails) PathDestroy(&r);
    return out;
}
