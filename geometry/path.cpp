/*
 * Measures polylines and polygons and tests how they meet points, segments and one another. Most
 * of the geometry runs through one edge walker that takes a callback: a callback answering true
 * ends the walk, so the sums answer false to see every edge. The overlap test builds on the
 * segment test, which in turn builds on the point test. Functions that build a path hand back a
 * complete one or null, freeing what they had made when a node fails.
 */
#include "geometry/path.h"

#include <cmath>
#include <cstdlib>

#include "base/work.h"

namespace {

// Adapts the list's untyped slot to the typed destroy call, so the list can release the nodes it
// owns.
void FreePoint(void** slot) { PointNodeDestroy(reinterpret_cast<PointNode**>(slot)); }

const Vec4& At(const ListNode* n) { return static_cast<const PointNode*>(n->item)->position; }

// Calls edge(p, q) for every edge in order: consecutive points, then last -> first when
// closed (or always, when asClosed).
template <typename Fn>
bool AnyEdge(const PathRecord* path, bool asClosed, Fn edge)
{
    const List* pts = path->points;
    if (!pts || !pts->head) return false;
    for (const ListNode* n = pts->head; n->next; n = n->next)
        if (edge(At(n), At(n->next))) return true;
    // With a single point, head and tail are the same node, so the callback still runs once, on a
    // zero-length edge.
    if (asClosed) return edge(At(pts->tail), At(pts->head));
    return false;
}

SegmentRecord EdgeSegment(const Vec4& p, const Vec4& q)
{
    SegmentRecord s;
    s.origin = p;
    // The direction keeps the edge's full length, so origin plus direction gives q back;
    // PathIntersectsSegment relies on this to find a segment's far end.
    Vec4Subtract(&s.direction, &q, &p);
    return s;
}

// The two segments cross within both of them.
bool Cross(const SegmentRecord* a, const SegmentRecord* b)
{
    return SegmentIntersect(a, b, nullptr, nullptr, nullptr) == SEGMENT_WITHIN &&
           SegmentIntersect(b, a, nullptr, nullptr, nullptr) == SEGMENT_WITHIN;
}

}  // namespace

PathRecord* PathCreate()
{
    PathRecord* path = static_cast<PathRecord*>(std::malloc(sizeof(PathRecord)));
    if (!path) return nullptr;
    path->points = ListCreate(PointNodeCompare, FreePoint);
    if (!path->points) {
        std::free(path);
        return nullptr;
    }
    path->open = 1;
    return path;
}

void PathDestroy(PathRecord** path)
{
    if (!*path) return;
    if ((*path)->points) ListDestroy(&(*path)->points);
    std::free(*path);
    *path = nullptr;
}

PathRecord* PathCopy(const PathRecord* path)
{
    PathRecord* copy = PathCreate();
    if (!copy) return nullptr;
    copy->open = path->open;
    for (const PointNode* p : ListItems<PointNode>(path->points)) {
        PointNode* node = PointNodeCreate();
        if (node) node->position = p->position;
        if (!node || !ListAppend(copy->points, node)) {
            // A node that was not appended does not belong to the list, so destroying the copy
            // would not release it.
            PointNodeDestroy(&node);
            PathDestroy(&copy);
            return nullptr;
        }
    }
    return copy;
}

double PathSignedArea(const PathRecord* path)
{
    // Summed about the first point: about the origin, a path far from it sums products of
    // its distance that cancel, each rounded by more than the area of a small path.
    if (!path->points || !path->points->head) return 0;
    const Vec4 o = At(path->points->head);
    double sum = 0;
    AnyEdge(path, true, [&](const Vec4& p, const Vec4& q) {
        // Each term is twice the signed area of the triangle o, p, q. For a unit square starting
        // at (10, 10) the four edges give 0, 1, 1 and 0, and half their sum is 1.
        sum += (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
        return false;
    });
    return 0.5 * sum;
}

double PathLength(const PathRecord* path)
{
    double length = 0;
    AnyEdge(path, path->open == 0, [&](const Vec4& p, const Vec4& q) {
        length += Vec4Distance(&p, &q);
        return false;
    });
    return length;
}

void PathCentre(Vec4* out, const PathRecord* path)
{
    const List* pts = path->points;
    if (path->open) {
        double h = PathLength(path) / 2;
        for (const ListNode* n = pts->head; n && n->next; n = n->next) {
            const Vec4& p = At(n);
            const Vec4& q = At(n->next);
            double l = Vec4Distance(&p, &q);
            // Here h is the length still to walk. For points at x = 0, 2 and 10 it starts at 5,
            // drops to 3 after the first edge, and 3/8 of the second lands on x = 5. The strict
            // test also keeps a zero-length edge from being divided by.
            if (l > h) {
                Vec4 d;
                Vec4Subtract(&d, &q, &p);
                Vec4Scale(&d, &d, h / l);
                Vec4Add(out, &p, &d);
                out->w = 1;
                return;
            }
            h -= l;
            if (h <= 0) {
                *out = q;
                return;
            }
        }
        return;
    }
    // Two points enclose no area, so the centroid sums below would leave out unset.
    if (pts->count == 2) {
        Vec4Lerp(out, &At(pts->head), &At(pts->tail), 0.5);
        return;
    }
    // About the first point, as the area.
    const Vec4 o = At(pts->head);
    double s = 0, sx = 0, sy = 0;
    AnyEdge(path, true, [&](const Vec4& p, const Vec4& q) {
        const double px = p.x - o.x, py = p.y - o.y, qx = q.x - o.x, qy = q.y - o.y;
        // Each triangle's centroid, relative to o, is (p + q) / 3, weighted by f, twice its signed
        // area; hence the division by 3s. A clockwise path makes both sums negative, and the signs
        // cancel.
        double f = px * qy - qx * py;
        s += f;
        sx += (px + qx) * f;
        sy += (py + qy) * f;
        return false;
    });
    if (s == 0) return;
    // Only x and y are written; z and w stay as the caller left them.
    out->x = o.x + sx / (3 * s);
    out->y = o.y + sy / (3 * s);
}

int32_t PathPointClass(const PathRecord* path, const Vec4* point)
{
    int32_t right = 0, left = 0;
    bool onVertex = AnyEdge(path, true, [&](const Vec4& p, const Vec4& q) {
        // Testing q alone covers every vertex, since the closing edge ends at the first point.
        if (Vec4Compare(&q, point) == 0) return true;
        // A vertex level with the point counts as below in the right-hand test and as above in the
        // left-hand one, so each test counts a shared vertex consistently.
        bool rightStraddle = (p.y > point->y) != (q.y > point->y);
        bool leftStraddle = (p.y < point->y) != (q.y < point->y);
        if (rightStraddle || leftStraddle) {
            // A straddle means p.y != q.y, so the division is safe.
            double x = p.x + (point->y - p.y) * (q.x - p.x) / (q.y - p.y);
            if (rightStraddle && point->x < x) right++;
            if (leftStraddle && x < point->x) left++;
        }
        return false;
    });
    if (onVertex) return 3;
    // Off the boundary both parities agree. For the unit square and the point (0.5, 0) on its
    // bottom edge, right is 1 and left is 0, which gives 3.
    if ((right & 1) != (left & 1)) return 3;
    return (right & 1) ? 1 : 2;
}

int32_t PathIntersectsSegment(const PathRecord* path, const SegmentRecord* segment)
{
    Vec4 end;
    Vec4Add(&end, &segment->origin, &segment->direction);
    // A segment lying wholly inside crosses no edge, so its ends are tested first. This takes even
    // an open path as closed, while the edge walk below leaves out the closing edge.
    if (PathPointClass(path, &segment->origin) == 1 || PathPointClass(path, &end) == 1) return 1;
    bool crosses = AnyEdge(path, path->open == 0, [&](const Vec4& p, const Vec4& q) {
        SegmentRecord edge = EdgeSegment(p, q);
        return Cross(segment, &edge);
    });
    return crosses ? 1 : 0;
}

int32_t PathOverlap(const PathRecord* a, const PathRecord* b)
{
    // The order of the arguments matters: with both closed, a small square b within a gives 2, but
    // swapped, the outer square's points and edges miss the inner one and the answer is 0.
    if (a->open == 0)
        for (const PointNode* p : ListItems<PointNode>(b->points))
            if (PathPointClass(a, &p->position) == 1) return 2;
    bool meets = AnyEdge(b, b->open == 0, [&](const Vec4& p, const Vec4& q) {
        SegmentRecord edge = EdgeSegment(p, q);
        return PathIntersectsSegment(a, &edge) == 1;
    });
    return meets ? 1 : 0;
}

int32_t PathSelfIntersects(const PathRecord* path)
{
    const List* pts = path->points;
    if (!pts || !pts->head) return 0;
    // Every pair of edges is compared: one unit of work each.
    WorkMeter meter;
    uint64_t later = pts->count;
    for (const ListNode* n1 = pts->head; n1->next; n1 = n1->next) {
        // Charged before the comparisons it pays for: four points cost 3 + 2 + 1 = 6, matching
        // PathEdgePairs.
        if (meter.Step(--later)) return -1;
        SegmentRecord e1 = EdgeSegment(At(n1), At(n1->next));
        // Every later edge from the one starting at e1's end, the closing edge included.
        for (const ListNode* n2 = n1->next; n2; n2 = n2->next) {
            const ListNode* to = n2->next;
            if (!to) {
                if (path->open) break;
                to = pts->head;
            }
            SegmentRecord e2 = EdgeSegment(At(n2), At(to));
            double dA, dB;
            // The first call fills dA and dB, so it has to stay ahead of their tests.
            if (SegmentIntersect(&e1, &e2, nullptr, &dA, &dB) == SEGMENT_WITHIN && dA > EPSILON && dB > EPSILON &&
                SegmentIntersect(&e2, &e1, nullptr, nullptr, nullptr) == SEGMENT_WITHIN)
                return 1;
        }
    }
    // Work not yet reported is asked about here, so a path with no crossing found can still give
    // -1.
    return meter.Flush() ? -1 : 0;
}

PathRecord* PathCreateClosed(const Vec4* points, uint32_t count)
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    // PathCreate marks a new path open, so the flag is cleared here; a count of 0 gives an empty
    // closed path.
    path->open = 0;
    for (uint32_t i = 0; i < count; i++) {
        PointNode* node = PointNodeCreate();
        if (node) node->position = points[i];
        if (!node || !ListAppend(path->points, node)) {
            PointNodeDestroy(&node);
            PathDestroy(&path);
            return nullptr;
        }
    }
    return path;
}
