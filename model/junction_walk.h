#pragma once
// The joining of walls and of beams, written once for both: the two records share the
// fields used here (ends, cap flags, junctions, corners, height, justification, floor).
// Traits give what differs: which members take part in the cuts, how the junction's
// height is chosen and how an element's outline corners are computed.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/work_prices.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/segment.h"
#include "model/element.h"
#include "model/end_index.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/junction_index.h"
#include "base/work.h"

namespace junction_walk {

// The work of a join or a detach is charged to whoever runs it, a unit for each member or
// end looked at; a join is never left half made, so the answer waits for the caller's next
// question.
inline void Charge(WorkMeter* meter, uint64_t units)
{
    if (meter) meter->Step(units);
}

// Angles closer than this to 0 or pi count as overlapping or straight.
constexpr double ANGLE_ZERO = 1.000000013351432e-10;
constexpr double ANGLE_PI = 3.141592653489793;

// Outline corners from the axis, the thickness and the justification: local frame x
// along the axis, y to its left, turned by the axis azimuth and moved to the start.
inline void OutlineCorners(Vec4 out[4], const Vec4& start, const Vec4& end, double t, int32_t justification)
{
    double dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    double a = length > 0.0 ? std::atan2(dy / length, dx / length) : 0.0;
    double lo = 0.0, hi = t;
    if (justification == 1) lo = -t / 2.0, hi = t / 2.0;
    else if (justification == 2) lo = 0.0, hi = -t;
    const double local[4][2] = {{0.0, lo}, {length, lo}, {length, hi}, {0.0, hi}};
    double c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; i++) {
        double x = local[i][0], y = local[i][1];
        out[i] = Vec4Make(x * c - y * s + start.x, x * s + y * c + start.y, 0.0, 1.0);
    }
}

template <typename T>
bool AtStart(const T* e, const JunctionRecord* j)
{
    if (e->startJunction == j) return true;
    if (e->endJunction == j) return false;
    return Vec4Compare(&e->start, &j->point) == 0;
}

template <typename T>
Vec4 Direction(const T* e, const JunctionRecord* j)
{
    bool atStart = AtStart(e, j);
    const Vec4& near = atStart ? e->start : e->end;
    const Vec4& far = atStart ? e->end : e->start;
    Vec4 d = Vec4Make(far.x - near.x, far.y - near.y, far.z - near.z, 0.0);
    Vec4 u;
    Vec4Normalize(&u, &d);
    u.w = 0.0;
    return u;
}

template <typename T>
Vec4& RightCorner(T* e, const JunctionRecord* j) { return AtStart(e, j) ? e->corners[0] : e->corners[2]; }
template <typename T>
Vec4& LeftCorner(T* e, const JunctionRecord* j) { return AtStart(e, j) ? e->corners[3] : e->corners[1]; }
template <typename T>
int32_t& Cap(T* e, const JunctionRecord* j) { return AtStart(e, j) ? e->startCap : e->endCap; }

inline double Azimuth(const Vec4& from, const Vec4& to)
{
    double a = std::atan2(to.y - from.y, to.x - from.x);
    return a < 0.0 ? a + 2.0 * PI : a;
}

inline double ClampedAngle(const Vec4& a, const Vec4& b)
{
    // From the sine and cosine both: the cosine alone rounds an angle within 1.5e-8 of 0 or pi
    // (walls drawn straight on from one another, whose directions are exact opposites) to
    // further off than these bounds, or not, by the last bit of the directions' lengths.
    const double cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
    double ang = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a.x * b.x + a.y * b.y + a.z * b.z);
    if (ang < ANGLE_ZERO) return 0.0;
    if (ang > ANGLE_PI) return PI;
    return ang;
}

inline bool CounterClockwise(const Vec4& prevDir, const Vec4& dir)
{
    return prevDir.x * dir.y - prevDir.y * dir.x >= 0.0;
}

// Where the face line through p along u meets the one through q along v; false when parallel.
inline bool FaceMeet(const Vec4& p, const Vec4& u, const Vec4& q, const Vec4& v, Vec4* out)
{
    SegmentRecord a{p, u}, b{q, v};
    a.origin.w = b.origin.w = 1.0;
    if (SegmentIntersect(&a, &b, out, nullptr, nullptr) == SEGMENT_NONE) return false;
    out->w = 1.0;
    return true;
}

// Whether a mitre's point lies along the member no further from the junction, ahead or
// behind, than the member is long. Faces at a small angle meet far away: a mitre there would
// take the members' ends, and the joint's outline, out past the members themselves, so such
// a pair is left as parallel faces are.
template <typename T>
bool WithinReach(const T* e, const JunctionRecord* j, const Vec4& p)
{
    const Vec4& far = AtStart(e, j) ? e->end : e->start;
    const double fx = far.x - j->point.x, fy = far.y - j->point.y;
    const double along = (p.x - j->point.x) * fx + (p.y - j->point.y) * fy;
    return std::fabs(along) <= fx * fx + fy * fy;
}

// An end's corners as the element's outline gives them, before any cut.
template <typename Traits, typename T>
Vec4 RawRight(const T* e, const JunctionRecord* j)
{
    Vec4 c[4];
    Traits::Corners(e, c);
    return AtStart(e, j) ? c[0] : c[2];
}
template <typename Traits, typename T>
Vec4 RawLeft(const T* e, const JunctionRecord* j)
{
    Vec4 c[4];
    Traits::Corners(e, c);
    return AtStart(e, j) ? c[3] : c[1];
}

// An end's corner as the element's outline gives it, less the junction's point, made from the
// element's ends less that point: far out, the outline's own corners are rounded where they
// stand, and the mitre through them would be a rounding off for every degree it leans.
template <typename Traits, typename T>
Vec4 RawAbout(const T* e, const JunctionRecord* j, bool right)
{
    T moved = *e;
    moved.start = Vec4Make(e->start.x - j->point.x, e->start.y - j->point.y, e->start.z - j->point.z, 1.0);
    moved.end = Vec4Make(e->end.x - j->point.x, e->end.y - j->point.y, e->end.z - j->point.z, 1.0);
    Vec4 c[4];
    Traits::Corners(&moved, c);
    return AtStart(e, j) ? c[right ? 0 : 3] : c[right ? 2 : 1];
}

// The corner less the junction's point: the outline's own, made about the point, while the
// corner is still the outline's.
template <typename Traits, typename T>
Vec4 CornerAbout(const T* e, const JunctionRecord* j, const Vec4& corner, bool right)
{
    const Vec4 raw = right ? RawRight<Traits>(e, j) : RawLeft<Traits>(e, j);
    if (Vec4Compare(&raw, &corner) == 0) return RawAbout<Traits>(e, j, right);
    return Vec4Make(corner.x - j->point.x, corner.y - j->point.y, corner.z - j->point.z, 1.0);
}

// FaceMeet of lines through points given less the junction's point: the mitre is rounded
// once, where it is placed, so that a junction far out is cut as one at the origin.
inline bool FaceMeetAbout(const JunctionRecord* j, const Vec4& p, const Vec4& u, const Vec4& q, const Vec4& v, Vec4* out)
{
    if (!FaceMeet(p, u, q, v, out)) return false;
    *out = Vec4Make(out->x + j->point.x, out->y + j->point.y, out->z + j->point.z, 1.0);
    return true;
}

// One member and the next round the junction: the angle between them and, where their face
// lines meet, the point. What a pair does to its first member (Out) and to its second (In)
// depends only on the two, as they are before any cut, and on what the first's own pair
// before did to its cap: so a member's cut is its two pairs', and a member joining a
// junction changes no cut but its neighbours' and the closing pair's.
struct PairCut {
    Vec4 prevDir, dir, p;
    double ang;
    bool ccw, meet;
};

template <typename Traits, typename T>
PairCut PairOf(const T* prev, const T* w, const JunctionRecord* j)
{
    PairCut c;
    c.prevDir = Direction(prev, j);
    c.dir = Direction(w, j);
    c.ang = ClampedAngle(c.prevDir, c.dir);
    c.ccw = CounterClockwise(c.prevDir, c.dir);
    c.meet = c.ang != PI && c.ang != 0.0 && Traits::Eligible(prev) && Traits::Eligible(w) &&
             FaceMeetAbout(j, RawAbout<Traits>(prev, j, false), c.prevDir, RawAbout<Traits>(w, j, true), c.dir, &c.p) &&
             WithinReach(prev, j, c.p) && WithinReach(w, j, c.p);
    return c;
}

template <typename Traits, typename T>
void PairOut(T* prev, const T* w, const JunctionRecord* j, const PairCut& c)
{
    if (c.ang == PI) {
        if (!Traits::Eligible(prev)) return;
        if (AtStart(prev, j)) {
            if (Traits::Eligible(w)) prev->startCap = AtStart(w, j) ? 2 : 0;
        } else if (prev->endCap != 0) {
            prev->endCap = 1;
        }
    } else if (c.ang == 0.0) {
        if (Traits::Eligible(prev)) Cap(prev, j) = 1;
    } else if (c.meet) {
        LeftCorner(prev, j) = c.p;
        int32_t& prevCap = Cap(prev, j);
        if (prevCap != 2) prevCap = 0;
    }
}

template <typename Traits, typename T>
void PairIn(const T* prev, T* w, const JunctionRecord* j, const PairCut& c)
{
    if (c.ang == PI) {
        if (!Traits::Eligible(prev) || AtStart(prev, j) || !Traits::Eligible(w)) return;
        if (!AtStart(w, j)) w->endCap = 2;
    } else if (c.meet) {
        RightCorner(w, j) = c.p;
        if (c.ccw) {
            if (!AtStart(w, j)) w->endCap = 0;
            else if (!AtStart(prev, j)) w->startCap = 0;
        }
    }
}

// The point the pair adds to the joint's outline, if any. Beside a branch, a straight pair adds
// the corner on the side it spans whichever way its members run: where the first starts at the
// joint that is its own left corner. Without it a member the branch mitres on its other side (a
// wall drawn in two pieces, the branch from their joint) left a triangle of its outline in no
// solid. Two walls alone fill nothing between them.
template <typename Traits, typename T>
bool PairPoint(const T* prev, const T* w, const JunctionRecord* j, const PairCut& c, Vec4* out)
{
    if (c.ang == PI) {
        if (!Traits::Eligible(prev) || !Traits::Eligible(w)) return false;
        if (!AtStart(prev, j)) *out = RawRight<Traits>(w, j);
        else if (j->walls->count > 2) *out = RawLeft<Traits>(prev, j);
        else return false;
        return true;
    }
    if (c.meet) *out = c.p;
    return c.meet;
}

// How far the pair turns counterclockwise.
inline double PairTurn(const PairCut& c)
{
    if (c.ang == PI) return PI;
    if (c.ang == 0.0) return 0.0;
    return c.ccw ? c.ang : 2.0 * PI - c.ang;
}

template <typename Traits, typename T = typename Traits::Record>
void ResetEnd(T* e, const JunctionRecord* j)
{
    if (!Traits::Eligible(e)) return;
    Vec4 c[4];
    Traits::Corners(e, c);
    if (e->startJunction == j) {
        e->corners[0] = c[0];
        e->corners[3] = c[3];
        e->startCap = 0;
    }
    if (e->endJunction == j) {
        e->corners[1] = c[1];
        e->corners[2] = c[2];
        e->endCap = 0;
    }
}

template <typename Traits, typename T = typename Traits::Record>
void Reset(JunctionRecord* j, WorkMeter* meter = nullptr)
{
    for (T* e : ListItems<T>(j->walls)) {
        Charge(meter, 1);
        ResetEnd<Traits>(e, j);
    }
}

// Puts item into the list before the node (null: at the end); null when memory ran out.
inline ListNode* InsertBefore(List* list, ListNode* before, void* item)
{
    if (!before) return ListAppend(list, item);
    if (before == list->head) return ListPrepend(list, item);
    ListNode* made = ListNodeCreate();
    if (!made) return nullptr;
    made->item = item;
    made->prev = before->prev;
    made->next = before;
    before->prev->next = made;
    before->prev = made;
    list->count++;
    return made;
}

inline ListNode* OutlineAppend(JunctionRecord* j, const Vec4& p, ListNode* before = nullptr)
{
    PointNode* node = PointNodeCreate();
    if (!node) return nullptr;
    node->position = p;
    node->position.w = 1.0;
    ListNode* made = InsertBefore(j->outline->points, before, node);
    if (!made) PointNodeDestroy(&node);
    return made;
}

inline void OutlineRemove(JunctionRecord* j, ListNode* node)
{
    List* list = j->outline->points;
    if (list->free && node->item) list->free(&node->item);
    ListRemoveNode(list, node);
}

// The closing pair, the last member back to the first, once every other pair is cut: which
// faces meet depends on the turn the others leave. Gives the point it adds to the outline.
template <typename Traits, typename T>
bool Close(T* prev, T* w, JunctionRecord* j, double remaining, Vec4* out)
{
    const PairCut c = PairOf<Traits>(prev, w, j);
    if (c.ang == PI || c.ang == 0.0) {
        PairOut<Traits>(prev, w, j, c);
        PairIn<Traits>(prev, w, j, c);
        return PairPoint<Traits>(prev, w, j, c, out);
    }
    if (!Traits::Eligible(prev) || !Traits::Eligible(w)) return false;
    const Vec4 &prevDir = c.prevDir, &dir = c.dir;
    const bool ccw = c.ccw;
    bool close = std::fabs(c.ang - remaining) < ANGLE_ZERO;
    Vec4 p;
    if (ccw == close) {
        if (!FaceMeetAbout(j, CornerAbout<Traits>(prev, j, LeftCorner(prev, j), false), prevDir,
                           CornerAbout<Traits>(w, j, RightCorner(w, j), true), dir, &p) ||
            !WithinReach(prev, j, p) || !WithinReach(w, j, p))
            return false;
        LeftCorner(prev, j) = p;
        RightCorner(w, j) = p;
    } else {
        if (!FaceMeetAbout(j, CornerAbout<Traits>(prev, j, RightCorner(prev, j), true), prevDir,
                           CornerAbout<Traits>(w, j, LeftCorner(w, j), false), dir, &p) ||
            !WithinReach(prev, j, p) || !WithinReach(w, j, p))
            return false;
        RightCorner(prev, j) = p;
        LeftCorner(w, j) = p;
    }
    T* a = ccw ? prev : w;
    T* b = ccw ? w : prev;
    if (close) {
        int32_t& capA = Cap(a, j);
        if (capA != 2) capA = 0;
        if (!AtStart(b, j)) b->endCap = 0;
    } else {
        int32_t& capB = Cap(b, j);
        if (capB != 2) capB = 0;
    }
    *out = p;
    return true;
}

template <typename Traits, typename T = typename Traits::Record>
void Cut(JunctionRecord* j, WorkMeter* meter = nullptr)
{
    delete j->index;
    j->index = nullptr;
    if (j->walls->count < 2) return;
    ListClear(j->outline->points);
    ListNode* node = j->walls->head;
    T* first = static_cast<T*>(node->item);
    T* prev = first;
    j->height = prev->height;
    double remaining = 2.0 * PI;
    for (node = node->next; node; node = node->next) {
        T* w = static_cast<T*>(node->item);
        Charge(meter, 1);
        j->height = Traits::CombineHeight(j->height, w->height);
        const PairCut c = PairOf<Traits>(prev, w, j);
        PairOut<Traits>(prev, w, j, c);
        PairIn<Traits>(prev, w, j, c);
        Vec4 p;
        if (PairPoint<Traits>(prev, w, j, c, &p)) OutlineAppend(j, p);
        remaining -= PairTurn(c);
        prev = w;
    }
    Vec4 p;
    if (Close<Traits>(prev, first, j, remaining, &p)) OutlineAppend(j, p);
}

// Junctions of fewer members are cut again whole when one joins.
constexpr uint32_t INDEXED_MEMBERS = 8;

// The index of a junction just cut whole, or none when its members are not in the order
// of their azimuths (so that a member joining finds its place as a walk of them would).
template <typename Traits, typename T = typename Traits::Record>
void IndexBuild(JunctionRecord* j, WorkMeter* meter)
{
    delete j->index;
    j->index = nullptr;
    if (j->walls->count < INDEXED_MEMBERS) return;
    JunctionIndex* x = new (std::nothrow) JunctionIndex();
    if (!x) return;
    try {
        ListNode* point = j->outline->points->head;
        double remaining = 2.0 * PI, last = -1.0;
        for (ListNode* node = j->walls->head; node; node = node->next) {
            T* w = static_cast<T*>(node->item);
            Charge(meter, 1);
            const double azimuth = Azimuth(j->point, AtStart(w, j) ? w->end : w->start);
            if (azimuth < last) {
                delete x;
                return;
            }
            last = azimuth;
            const JunctionIndex::Key key{azimuth, x->next++};
            x->members.emplace(key, node);
            JunctionIndex::Member& member = x->of[w] = {key, w->height, 0.0};
            x->heights.insert(w->height);
            if (!node->next) continue;
            T* next = static_cast<T*>(node->next->item);
            const PairCut c = PairOf<Traits>(w, next, j);
            Vec4 p;
            if (PairPoint<Traits>(w, next, j, c, &p) && point) {
                x->points.emplace(key, point);
                point = point->next;
            }
            member.turn = PairTurn(c);
            remaining -= member.turn;
        }
        x->closing = point;
        x->remaining = remaining;
    } catch (const std::bad_alloc&) {
        delete x;
        return;
    }
    j->index = x;
}

// Cuts the member at node, joined to the junction, as a whole cut would: from its outline,
// by the pair before it and the pair after it (none across the closing pair).
template <typename Traits, typename T = typename Traits::Record>
void CutMember(ListNode* node, JunctionRecord* j)
{
    T* e = static_cast<T*>(node->item);
    ResetEnd<Traits>(e, j);
    if (node->prev) {
        T* prev = static_cast<T*>(node->prev->item);
        PairIn<Traits>(prev, e, j, PairOf<Traits>(prev, e, j));
    }
    if (node->next) {
        T* next = static_cast<T*>(node->next->item);
        PairOut<Traits>(e, next, j, PairOf<Traits>(e, next, j));
    }
}

// Cuts the members at the nodes given (any may be null) and the first and the last again,
// then the closing pair: what a member joining or leaving changes.
template <typename Traits, typename T = typename Traits::Record>
void CutAround(JunctionRecord* j, ListNode* a, ListNode* b, ListNode* c)
{
    JunctionIndex* x = j->index;
    List* list = j->walls;
    ListNode* nodes[5] = {a, b, c, list->head, list->tail};
    for (int k = 0; k < 5; k++) {
        if (!nodes[k] || std::find(nodes, nodes + k, nodes[k]) != nodes + k) continue;
        CutMember<Traits>(nodes[k], j);
    }
    if (x->closing) {
        OutlineRemove(j, x->closing);
        x->closing = nullptr;
    }
    Vec4 p;
    if (Close<Traits>(static_cast<T*>(list->tail->item), static_cast<T*>(list->head->item), j, x->remaining, &p))
        x->closing = OutlineAppend(j, p);
}

// The point of the pair a, b in its place in the outline (before the closing pair's),
// keyed by a's key; the turn the pair takes is taken from what the closing pair has left.
template <typename Traits, typename T = typename Traits::Record>
void PlacePair(JunctionRecord* j, const T* a, const T* b)
{
    JunctionIndex* x = j->index;
    JunctionIndex::Member& member = x->of.at(a);
    const PairCut c = PairOf<Traits>(a, b, j);
    member.turn = PairTurn(c);
    x->remaining -= member.turn;
    Vec4 p;
    if (!PairPoint<Traits>(a, b, j, c, &p)) return;
    auto following = x->points.upper_bound(member.key);
    ListNode* made = OutlineAppend(j, p, following == x->points.end() ? x->closing : following->second);
    if (made) x->points.emplace_hint(following, member.key, made);
}

// The point of the pair that begins with a, out of the outline, and its turn given back.
inline void UnplacePair(JunctionRecord* j, const void* a)
{
    JunctionIndex* x = j->index;
    JunctionIndex::Member& member = x->of.at(a);
    auto old = x->points.find(member.key);
    if (old != x->points.end()) {
        OutlineRemove(j, old->second);
        x->points.erase(old);
    }
    x->remaining += member.turn;
    member.turn = 0.0;
}

// The junction cut whole, without its index, where memory ran out half way through a change
// of it.
template <typename Traits, typename T = typename Traits::Record>
void Recut(JunctionRecord* j)
{
    Reset<Traits>(j);
    Cut<Traits>(j);
}

// A member joining an indexed junction: its place found in the index, the pairs it ends
// and begins cut, its neighbours and the closing pair cut again, and nothing else. False
// when memory ran out before anything changed.
template <typename Traits, typename T = typename Traits::Record>
bool AttachIndexed(T* e, JunctionRecord* j, double azimuth)
{
    JunctionIndex* x = j->index;
    List* list = j->walls;
    ListNode* node = nullptr;
    try {
        const JunctionIndex::Key key{azimuth, x->next};
        auto after = x->members.upper_bound(key);
        ListNode* before = after == x->members.end() ? nullptr : after->second;
        // Room for the new member before the list changes, grown by doubling: a reserve of one
        // more each time would rehash the whole map at every join.
        if (static_cast<double>(x->of.size() + 1) > x->of.max_load_factor() * x->of.bucket_count())
            x->of.reserve(2 * (x->of.size() + 1));
        auto member = x->members.emplace_hint(after, key, nullptr);
        node = InsertBefore(list, before, e);
        if (!node) {
            x->members.erase(member);
            return false;
        }
        member->second = node;
        x->of.emplace(e, JunctionIndex::Member{key, e->height, 0.0});
        x->heights.insert(e->height);
        x->next++;
    } catch (const std::bad_alloc&) {
        return false;
    }
    T* prev = node->prev ? static_cast<T*>(node->prev->item) : nullptr;
    T* next = node->next ? static_cast<T*>(node->next->item) : nullptr;
    j->height = Traits::CombineHeight(j->height, e->height);
    try {
        // The pair it splits goes, and the pairs it ends and begins come in their place.
        if (prev && next) UnplacePair(j, prev);
        if (prev) PlacePair<Traits>(j, prev, e);
        if (next) PlacePair<Traits>(j, e, next);
    } catch (const std::bad_alloc&) {
        Recut<Traits>(j);
        return true;
    }
    // Its cut and its neighbours', then the closing pair's from theirs.
    CutAround<Traits>(j, node, node->prev, node->next);
    return true;
}

template <typename Traits, typename T = typename Traits::Record>
void Attach(T* e, JunctionRecord* j, WorkMeter* meter = nullptr)
{
    WorkMeter own;
    if (!meter) {
        Attach<Traits>(e, j, &own);
        own.Flush();
        return;
    }
    bool atStart;
    if (Vec4Compare(&e->start, &j->point) == 0) {
        e->startJunction = j;
        atStart = true;
    } else if (Vec4Compare(&e->end, &j->point) == 0) {
        e->endJunction = j;
        atStart = false;
    } else {
        return;
    }
    double azimuth = Azimuth(j->point, atStart ? e->end : e->start);
    if (j->index && AttachIndexed<Traits>(e, j, azimuth)) {
        Charge(meter, ATTACH_INDEXED_WORK);
        return;
    }
    uint32_t index = 0;
    for (T* m : ListItems<T>(j->walls)) {
        Charge(meter, 1);
        bool mStart = AtStart(m, j);
        if (Azimuth(j->point, mStart ? m->end : m->start) > azimuth) break;
        index++;
    }
    ListInsertAt(j->walls, e, index);
    Reset<Traits>(j, meter);
    Cut<Traits>(j, meter);
    IndexBuild<Traits>(j, meter);
}

template <typename Traits, typename T = typename Traits::Record>
void JoinEnd(T* e, bool startEnd, WorkMeter* meter)
{
    FloorRecord* floor = e->floor;
    List* list = Traits::List(floor);
    EndIndex* index = Traits::Index(floor);
    const Vec4& point = startEnd ? e->start : e->end;
    int32_t otherAtStart = 0;
    T* other = static_cast<T*>(EndIndexFind(index, list, &point, e, &otherAtStart, meter));
    if (!other) return;
    JunctionRecord* existing = otherAtStart ? other->startJunction : other->endJunction;
    if (existing) {
        Attach<Traits>(e, existing, meter);
        return;
    }
    JunctionRecord* j = JunctionCreate();
    if (!j) return;
    j->point = otherAtStart ? other->start : other->end;
    Attach<Traits>(other, j, meter);
    Attach<Traits>(e, j, meter);
    ListAppend(floor->junctions, j);
}

template <typename Traits, typename T = typename Traits::Record>
void Join(T* e)
{
    if (Vec4Compare(&e->start, &e->end) == 0) return;
    // An end that is already joined stays as it is: attaching it again would list the
    // element twice in its junction.
    WorkMeter meter;
    if (!e->startJunction) JoinEnd<Traits>(e, true, &meter);
    if (!e->endJunction) JoinEnd<Traits>(e, false, &meter);
    meter.Flush();
}

// A member leaving an indexed junction that keeps enough members: the pairs it ended and
// began go, the pair of its neighbours comes, and they and the closing pair are cut again.
// False when it is not in the index (nothing changed then).
template <typename Traits, typename T = typename Traits::Record>
bool DetachIndexed(T* e, JunctionRecord* j)
{
    JunctionIndex* x = j->index;
    auto found = x->of.find(e);
    if (found == x->of.end()) return false;
    auto member = x->members.find(found->second.key);
    if (member == x->members.end()) return false;
    ListNode* node = member->second;
    T* prev = node->prev ? static_cast<T*>(node->prev->item) : nullptr;
    T* next = node->next ? static_cast<T*>(node->next->item) : nullptr;
    if (prev) UnplacePair(j, prev);
    if (next) UnplacePair(j, e);
    ListNode *before = node->prev, *after = node->next;
    ListRemoveNode(j->walls, node);
    x->members.erase(member);
    x->heights.erase(x->heights.find(found->second.height));
    x->of.erase(found);
    j->height = Traits::CombineHeight(*x->heights.begin(), *x->heights.rbegin());
    try {
        if (prev && next) PlacePair<Traits>(j, prev, next);
    } catch (const std::bad_alloc&) {
        Recut<Traits>(j);
        return true;
    }
    CutAround<Traits>(j, before, after, nullptr);
    return true;
}

template <typename Traits, typename T = typename Traits::Record>
void Detach(T* e)
{
    WorkMeter meter;
    JunctionRecord** ends[2] = {&e->startJunction, &e->endJunction};
    for (JunctionRecord** slot : ends) {
        JunctionRecord* j = *slot;
        if (!j) continue;
        *slot = nullptr;
        if (j->index && j->walls->count > INDEXED_MEMBERS && DetachIndexed<Traits>(e, j)) {
            Charge(&meter, ATTACH_INDEXED_WORK);
            continue;
        }
        Charge(&meter, j->walls->count);  // the walk from the tail
        ListRemoveItemFromTail(j->walls, e);
        Reset<Traits>(j, &meter);
        Cut<Traits>(j, &meter);
        IndexBuild<Traits>(j, &meter);  // for the next to leave or join
        if (j->walls->count > 1) continue;
        if (j->walls->count == 1) {
            T* last = static_cast<T*>(j->walls->head->item);
            if (last->startJunction == j) last->startJunction = nullptr;
            if (last->endJunction == j) last->endJunction = nullptr;
        }
        if (e->floor) ListRemoveItemFromTail(e->floor->junctions, j);
        JunctionDestroy(&j);
    }
    meter.Flush();
}

}  // namespace junction_walk
