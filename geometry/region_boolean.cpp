#include "geometry/region_boolean.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/boolean_tolerance.h"
#include "geometry/face.h"
#include "geometry/path.h"

namespace {

constexpr double FULL_TURN = 6.283185307179586;
// A ray whose direction is within this cosine of an edge's runs along it.
constexpr double GRAZING = 1e-9;
// Point marks: inside and outside are read back; boundary stops a flood.
constexpr int32_t MARK_INSIDE = 1, MARK_OUTSIDE = 2, MARK_BOUNDARY = 3;

struct RegionBooleanContext {
    RegionRecord* a;
    RegionRecord* b;
    List* vertices;  // the trace graph, by position; not owning
    // The copies are in a frame centred on the operands' box, so that the tolerance and the
    // rounding are those of the same regions at the origin; what is made goes back.
    double centre[2];
};

// Thrown inside a region boolean when the stop seam says stop, and caught where the
// operation began, which frees what it made so far.
struct RegionStopped {};

// About one unit per pair of points or edges compared.
inline void RegionCharge(WorkMeter* meter, uint64_t units)
{
    if (meter->Step(units)) throw RegionStopped();
}

Vec4 Along(const Vec4& p, const Vec4& q) { return Vec4Make(q.x - p.x, q.y - p.y, 0); }
double Cross(const Vec4& u, const Vec4& v) { return u.x * v.y - u.y * v.x; }

// Distance in plan from r to the segment p-q.
double SegmentDistance(const Vec4& p, const Vec4& q, const Vec4& r)
{
    Vec4 d = Along(p, q), w = Along(p, r);
    double l2 = d.x * d.x + d.y * d.y;
    double t = l2 > 0 ? (w.x * d.x + w.y * d.y) / l2 : 0.0;
    if (t <= 0) return std::hypot(w.x, w.y);
    if (t >= 1) return std::hypot(r.x - q.x, r.y - q.y);
    return std::fabs(Cross(d, w)) / std::sqrt(l2);
}

double PlanDistance(const Vec4& p, const Vec4& q) { return std::hypot(q.x - p.x, q.y - p.y); }

const Vec4& Position(const ListNode* n) { return static_cast<const PointNode*>(n->item)->position; }

// The successor of a contour point: the first point after the last one unless the path is open.
const ListNode* Next(const PathRecord* path, const ListNode* n)
{
    if (n->next) return n->next;
    return path->open ? nullptr : path->points->head;
}

// Makes c meet d wherever they come within tol of each other, so that both regions share
// every point where their outlines meet: a point of c near a point of d moves onto it;
// a point of d near an edge of c, and a crossing of two edges that pass no point within
// tol, become new points of c. Points of c on d's outline are marked as boundary.
void ContourSplitAtCrossings(PathRecord* c, const PathRecord* d, double tol, WorkMeter* meter)
{
    for (ListNode* n = c->points->head; n; n = n->next) {
        RegionCharge(meter, d->points->count);
        PointNode* p = static_cast<PointNode*>(n->item);
        for (const ListNode* m = d->points->head; m; m = m->next) {
            const ListNode* mSucc = Next(d, m);
            if (PlanDistance(p->position, Position(m)) <= tol) {
                p->position = Position(m);
                p->mark = MARK_BOUNDARY;
                break;
            }
            if (mSucc && SegmentDistance(Position(m), Position(mSucc), p->position) <= tol) p->mark = MARK_BOUNDARY;
        }
    }
    uint32_t index = 0;
    for (ListNode* n = c->points->head; n; index++) {
        const ListNode* succ = Next(c, n);
        ListNode* oldNext = n->next;
        if (!succ) break;
        const Vec4 p = Position(n), q = Position(succ);
        const Vec4 pq = Along(p, q);
        double length = std::hypot(pq.x, pq.y);
        // New points by distance from p; each more than tol from p, q and one another.
        std::vector<std::pair<double, Vec4>> pending;
        auto add = [&](const Vec4& x) {
            double along = ((x.x - p.x) * pq.x + (x.y - p.y) * pq.y) / length;
            if (PlanDistance(p, x) <= tol || PlanDistance(q, x) <= tol) return;
            for (const auto& e : pending)
                if (PlanDistance(e.second, x) <= tol) return;
            std::size_t at = 0;
            while (at < pending.size() && pending[at].first < along) at++;
            pending.insert(pending.begin() + static_cast<std::ptrdiff_t>(at), {along, x});
        };
        if (length > tol) {
            RegionCharge(meter, d->points->count + pending.size());
            for (const ListNode* m = d->points->head; m; m = m->next) {
                const Vec4& r = Position(m);
                bool nearR = SegmentDistance(p, q, r) <= tol;
                if (nearR) add(r);
                const ListNode* mSucc = Next(d, m);
                if (!mSucc) continue;
                const Vec4& s2 = Position(mSucc);
                // Edges that pass within tol of an end of the other meet at that end, above.
                if (nearR || SegmentDistance(p, q, s2) <= tol || SegmentDistance(r, s2, p) <= tol ||
                    SegmentDistance(r, s2, q) <= tol)
                    continue;
                Vec4 rs = Along(r, s2);
                double o1 = Cross(rs, Along(r, p)), o2 = Cross(rs, Along(r, q));
                double o3 = Cross(pq, Along(p, r)), o4 = Cross(pq, Along(p, s2));
                if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) || !((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) continue;
                double t = o1 / (o1 - o2);
                add(Vec4Make(p.x + t * pq.x, p.y + t * pq.y, p.z + t * (q.z - p.z)));
            }
        }
        for (const auto& e : pending) {
            PointNode* node = PointNodeCreate();
            if (!node) continue;
            node->position = e.second;
            node->mark = MARK_BOUNDARY;
            if (!ListInsertAt(c->points, node, ++index)) {
                PointNodeDestroy(&node);
                index--;
            }
        }
        n = oldNext;
    }
}

RegionEdge* RegionEdgeCreate(PointNode* start, PointNode* end)
{
    RegionEdge* edge = static_cast<RegionEdge*>(std::calloc(1, sizeof(RegionEdge)));
    if (!edge) return nullptr;
    edge->start = start;
    edge->end = end;
    return edge;
}

// Splits r's contours at o's and fills r's edge list: the outline counter-clockwise, the
// holes clockwise, whichever way they were drawn.
void RegionSplitEdges(RegionRecord* r, const RegionRecord* o, double tol, WorkMeter* meter)
{
    bool outline = true;
    for (PathRecord* c : ListItems<PathRecord>(r->contours)) {
        for (const PathRecord* d : ListItems<PathRecord>(o->contours)) ContourSplitAtCrossings(c, d, tol, meter);
        bool forward = (PathSignedArea(c) > 0) == outline;
        outline = false;
        for (ListNode* n = c->points->head; n; n = n->next) {
            const ListNode* succ = Next(c, n);
            if (!succ) break;
            Vec4 d = Along(Position(n), Position(succ));
            if (std::hypot(d.x, d.y) < EPSILON) continue;
            PointNode* p = static_cast<PointNode*>(n->item);
            PointNode* q = static_cast<PointNode*>(succ->item);
            RegionEdge* edge = forward ? RegionEdgeCreate(p, q) : RegionEdgeCreate(q, p);
            if (edge && !ListAppend(r->edges, edge)) std::free(edge);
        }
    }
}

// Right-hand normal of an edge: out of a counter-clockwise outline.
Vec4 RegionEdgeNormal(const RegionEdge* edge)
{
    Vec4 d = Along(edge->start->position, edge->end->position), z = Vec4Make(0, 0, 1), n;
    Vec4Normalize(&d, &d);
    Vec4Cross(&n, &d, &z);
    Vec4Normalize(&n, &n);
    return n;
}

int32_t RegionEdgeRayClassify(const RegionEdge* edge, const RegionRecord* other, double tol, WorkMeter* meter)
{
    Vec4 origin;
    Vec4Lerp(&origin, &edge->start->position, &edge->end->position, 0.5);
    Vec4 direction = RegionEdgeNormal(edge);
    // A ray along an edge of the other region is turned aside by a hair and cast again; a
    // bound keeps a pathological outline from holding the operation forever.
    for (int attempt = 0; attempt < 1000; attempt++) {
        RegionCharge(meter, other->edges->count);
        const RegionEdge* best = nullptr;
        double bestDistance = DBL_MAX;
        bool again = false;
        for (const RegionEdge* g : ListItems<RegionEdge>(other->edges)) {
            Vec4 normal = RegionEdgeNormal(g);
            double dot = Vec4Dot(&normal, &direction);
            Vec4 gd = Along(g->start->position, g->end->position);
            double denom = Cross(gd, direction);
            if (std::fabs(denom) <= 1e-12 * std::hypot(gd.x, gd.y)) continue;
            Vec4 w = Along(g->start->position, origin);
            double along = Cross(w, direction) / denom;  // on g
            double dist = Cross(w, gd) / denom * std::hypot(direction.x, direction.y);
            double slack = tol / std::hypot(gd.x, gd.y);
            bool within = along >= -slack && along <= 1 + slack;
            if (std::fabs(dist) <= tol && std::fabs(dot) < GRAZING) {
                direction.x += RandomUnit() * 1e-5;
                direction.y += RandomUnit() * 1e-5;
                again = true;
                break;
            }
            if (std::fabs(dist) <= tol && std::fabs(dot) >= GRAZING) {
                if (within) {
                    best = g;
                    bestDistance = 0;
                    break;
                }
            } else if (std::fabs(dot) >= GRAZING && dist > tol && dist < bestDistance && within) {
                best = g;
                bestDistance = dist;
            }
        }
        if (again) continue;
        if (!best) return FACE_OUTSIDE;
        Vec4 normal = RegionEdgeNormal(best);
        double dot = Vec4Dot(&normal, &direction);
        if (bestDistance == 0) {
            if (dot >= GRAZING) return FACE_SAME;
            if (dot <= -GRAZING) return FACE_OPPOSITE;
        } else {
            if (dot >= GRAZING) return FACE_INSIDE;
            if (dot <= -GRAZING) return FACE_OUTSIDE;
        }
        return edge->status;
    }
    return edge->status;
}

// Marks the point and every unmarked point joined to it.
void FloodMark(PointNode* point, int32_t mark, WorkMeter* meter)
{
    std::vector<PointNode*> todo = {point};
    point->mark = mark;
    while (!todo.empty()) {
        PointNode* p = todo.back();
        todo.pop_back();
        RegionCharge(meter, 1 + p->neighbours->count);
        for (PointNode* n : ListItems<PointNode>(p->neighbours))
            if (n->mark == 0) {
                n->mark = mark;
                todo.push_back(n);
            }
    }
}

void RegionClassifyEdges(RegionRecord* r, const RegionRecord* o, double tol, WorkMeter* meter)
{
    for (RegionEdge* e : ListItems<RegionEdge>(r->edges)) {
        PointNodeAddNeighbour(e->start, e->end);
        PointNodeAddNeighbour(e->end, e->start);
    }
    for (RegionEdge* e : ListItems<RegionEdge>(r->edges)) {
        auto known = [](const PointNode* p) { return p->mark == MARK_INSIDE || p->mark == MARK_OUTSIDE; };
        if (known(e->start)) {
            e->status = e->start->mark;
            continue;
        }
        if (known(e->end)) {
            e->status = e->end->mark;
            continue;
        }
        e->status = RegionEdgeRayClassify(e, o, tol, meter);
        if (e->start->mark == 0 && e->status != 0) FloodMark(e->start, e->status, meter);
        if (e->end->mark == 0 && e->status != 0) FloodMark(e->end, e->status, meter);
    }
    for (RegionEdge* e : ListItems<RegionEdge>(r->edges)) {
        ListClear(e->start->neighbours);
        ListClear(e->end->neighbours);
    }
}

void RegionInvertInsideEdges(RegionRecord* r)
{
    for (RegionEdge* e : ListItems<RegionEdge>(r->edges))
        if (e->status == FACE_INSIDE) std::swap(e->start, e->end);
}

void RegionBooleanContextDestroy(RegionBooleanContext* context)
{
    RegionDestroy(&context->a);
    RegionDestroy(&context->b);
    if (context->vertices) ListDestroy(&context->vertices);
}

bool RegionBooleanContextCreate(RegionBooleanContext* context, const RegionRecord* a, const RegionRecord* b,
                                WorkMeter* meter)
{
    context->a = RegionCopy(a);
    context->b = RegionCopy(b);
    context->vertices = ListCreate(PointNodeCompare, nullptr);
    if (!context->a || !context->b || !context->vertices) {
        RegionBooleanContextDestroy(context);
        return false;
    }
    BooleanExtent extent;
    for (const RegionRecord* r : {context->a, context->b})
        for (const PathRecord* c : ListItems<PathRecord>(r->contours))
            for (const PointNode* p : ListItems<PointNode>(c->points)) extent.Add(p->position.x, p->position.y, 0.0);
    context->centre[0] = extent.Centre(0);
    context->centre[1] = extent.Centre(1);
    for (const RegionRecord* r : {context->a, context->b})
        for (PathRecord* c : ListItems<PathRecord>(r->contours))
            for (PointNode* p : ListItems<PointNode>(c->points)) {
                p->position.x -= context->centre[0];
                p->position.y -= context->centre[1];
            }
    const double tol = extent.Tolerance();
    try {
        RegionSplitEdges(context->a, context->b, tol, meter);
        RegionSplitEdges(context->b, context->a, tol, meter);
        RegionClassifyEdges(context->a, context->b, tol, meter);
        RegionClassifyEdges(context->b, context->a, tol, meter);
    } catch (const RegionStopped&) {
        RegionBooleanContextDestroy(context);
        return false;
    }
    return true;
}

// The graph vertex at the point's position, added when there is none.
PointNode* GraphVertex(RegionBooleanContext* context, PointNode* point)
{
    PointNode* found = static_cast<PointNode*>(ListFind(context->vertices, point));
    if (found) return found;
    return ListAppend(context->vertices, point) ? point : nullptr;
}

// links remembers the pairs made, so that a point where many kept edges meet (the middle of
// a star of holes) is not scanned for each.
void RegionCollectEdges(RegionBooleanContext* context, const RegionRecord* r, int32_t s1, int32_t s2,
                        PointNodeLinks* links)
{
    for (const RegionEdge* e : ListItems<RegionEdge>(r->edges)) {
        if (e->status != s1 && e->status != s2) continue;
        PointNode* p = GraphVertex(context, e->start);
        PointNode* q = GraphVertex(context, e->end);
        if (!p || !q || p == q) continue;
        PointNodeLink(links, p, q);
        PointNodeLink(links, q, p);
    }
}

void Unlink(RegionBooleanContext* context, PointNode* p, PointNode* q)
{
    ListRemoveItem(p->neighbours, q);
    ListRemoveItem(q->neighbours, p);
    if (p->neighbours->count == 0) ListRemoveItem(context->vertices, p);
    if (q->neighbours->count == 0) ListRemoveItem(context->vertices, q);
}

double Azimuth(const Vec4& v)
{
    double a = std::atan2(v.y, v.x);
    return a < 0 ? a + FULL_TURN : a;
}

// Traces one loop from the lowest vertex, always taking the first edge counter-clockwise
// from the way back, which keeps to the outside of the kept edges; its edges leave the
// graph. Empty when the trace ends in a dead end, whose edges then leave the graph instead.
std::vector<Vec4> TraceLoop(RegionBooleanContext* context, WorkMeter* meter)
{
    PointNode* current = nullptr;
    for (PointNode* v : ListItems<PointNode>(context->vertices))
        if (!current || v->position.y < current->position.y) current = v;
    PointNode* previous = nullptr;
    Vec4 reference = Vec4Make(1, 0, 0);
    std::vector<PointNode*> path;
    while (true) {
        RegionCharge(meter, 1 + path.size() + current->neighbours->count);
        std::size_t seen = 0;
        while (seen < path.size() && Vec4Compare(&path[seen]->position, &current->position) != 0) seen++;
        if (seen < path.size()) {
            path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(seen));
            break;
        }
        path.push_back(current);
        PointNode* chosen = nullptr;
        double bestTurn = FULL_TURN;
        double beta = Azimuth(reference);
        for (PointNode* candidate : ListItems<PointNode>(current->neighbours)) {
            if (candidate == previous) continue;
            double turn = Azimuth(Along(current->position, candidate->position)) - beta;
            if (turn < 0) turn += FULL_TURN;
            if (turn > FULL_TURN) turn -= FULL_TURN;
            if (turn < bestTurn) {
                bestTurn = turn;
                chosen = candidate;
            }
        }
        if (!chosen) {
            // An open chain of kept edges: no loop to close.
            for (std::size_t i = 0; i + 1 < path.size(); i++) Unlink(context, path[i], path[i + 1]);
            if (path.size() == 1) ListRemoveItem(context->vertices, current);
            return {};
        }
        reference = Along(chosen->position, current->position);
        previous = current;
        current = chosen;
    }
    std::vector<Vec4> loop;
    for (std::size_t i = 0; i < path.size(); i++) {
        Unlink(context, path[i], path[(i + 1) % path.size()]);
        loop.push_back(path[i]->position);
    }
    return loop;
}

// Adds the regions to out only once all of them are made: a compose told to stop adds none.
void RegionCompose(RegionBooleanContext* context, int32_t s1, int32_t s2, int32_t s3, int32_t s4, List* out,
                   WorkMeter* meter)
{
    PointNodeLinks links;
    RegionCollectEdges(context, context->a, s1, s2, &links);
    RegionCollectEdges(context, context->b, s3, s4, &links);
    // Loops by signed area, largest first, in the order found among equals.
    std::vector<std::pair<double, PathRecord*>> loops;
    std::vector<RegionRecord*> made;
    try {
        // Every trace takes at least one edge or vertex off the graph; the bound only guards that.
        std::size_t bound = context->vertices->count + 1;
        for (const PointNode* v : ListItems<PointNode>(context->vertices)) bound += v->neighbours->count;
        while (context->vertices->count > 0 && bound-- > 0) {
            std::vector<Vec4> loop = TraceLoop(context, meter);
            if (loop.size() >= 3) {
                PathRecord* path = PathCreateClosed(loop.data(), static_cast<uint32_t>(loop.size()));
                if (path) {
                    double area = PathSignedArea(path);
                    std::size_t at = 0;
                    while (at < loops.size() && loops[at].first >= area) at++;
                    loops.insert(loops.begin() + static_cast<std::ptrdiff_t>(at), {area, path});
                }
            }
        }
        while (!loops.empty()) {
            RegionRecord* region = RegionCreate();
            if (!region) break;
            made.push_back(region);
            ListAppend(region->contours, loops.front().second);
            loops.erase(loops.begin());
            for (std::size_t i = 0; i < loops.size();) {
                // Points and edge midpoints: a hole may touch the outline at every one of its
                // corners (the middle of two crossing bars left by their exclusion).
                bool inside = false;
                const List* pts = loops[i].second->points;
                for (const ListNode* n = pts->head; n && !inside; n = n->next) {
                    RegionCharge(meter, REGION_POINT_INSIDE_WORK * static_cast<uint64_t>(RegionPointCount(region)));
                    Vec4 mid;
                    Vec4Lerp(&mid, &Position(n), &Position(n->next ? n->next : pts->head), 0.5);
                    inside = RegionPointClass(region, &Position(n)) == 1 || RegionPointClass(region, &mid) == 1;
                }
                if (inside && ListAppend(region->contours, loops[i].second)) {
                    loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    i++;
                }
            }
        }
        // What is charged last is asked about too.
        if (meter->Flush()) throw RegionStopped();
    } catch (const RegionStopped&) {
        for (RegionRecord*& r : made) RegionDestroy(&r);
        made.clear();
    }
    for (RegionRecord* r : made) {
        for (PathRecord* c : ListItems<PathRecord>(r->contours))
            for (PointNode* p : ListItems<PointNode>(c->points)) {
                p->position.x += context->centre[0];
                p->position.y += context->centre[1];
            }
        if (!ListAppend(out, r)) RegionDestroy(&r);
    }
    for (auto& loop : loops) PathDestroy(&loop.second);
}

template <typename Compose>
void RegionBoolean(const RegionRecord* a, const RegionRecord* b, Compose compose)
{
    RegionBooleanContext context = {};
    WorkMeter meter;
    if (!RegionBooleanContextCreate(&context, a, b, &meter)) return;
    compose(&context, &meter);
    RegionBooleanContextDestroy(&context);
}

}  // namespace

void RegionIntersect(const RegionRecord* a, const RegionRecord* b, List* out)
{
    RegionBoolean(a, b, [&](RegionBooleanContext* c, WorkMeter* m) { RegionCompose(c, FACE_INSIDE, FACE_SAME, FACE_INSIDE, FACE_INSIDE, out, m); });
}

void RegionSubtract(const RegionRecord* a, const RegionRecord* b, List* out)
{
    RegionBoolean(a, b, [&](RegionBooleanContext* c, WorkMeter* m) {
        RegionInvertInsideEdges(c->b);
        RegionCompose(c, FACE_OUTSIDE, FACE_OPPOSITE, FACE_INSIDE, FACE_INSIDE, out, m);
        RegionInvertInsideEdges(c->b);
    });
}

void RegionUnite(const RegionRecord* a, const RegionRecord* b, List* out)
{
    RegionBoolean(a, b, [&](RegionBooleanContext* c, WorkMeter* m) { RegionCompose(c, FACE_OUTSIDE, FACE_SAME, FACE_OUTSIDE, FACE_OUTSIDE, out, m); });
}

void RegionExclude(const RegionRecord* a, const RegionRecord* b, List* out)
{
    RegionBoolean(a, b, [&](RegionBooleanContext* c, WorkMeter* m) { RegionCompose(c, FACE_OUTSIDE, FACE_INSIDE, FACE_OUTSIDE, FACE_INSIDE, out, m); });
}
