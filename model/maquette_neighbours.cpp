// A wall's box less the openings of the walls joined to it that reach into it.
#include "model/maquette_neighbours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/solid_boolean.h"
#include "model/composite.h"
#include "model/element.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "model/wall.h"

namespace {

// What a solid's points and faces took to make, as an opening's own solids are charged;
// none when it was not made.
uint64_t MadeWork(const SolidRecord* solid)
{
    return solid ? SOLID_EXTRUDE_ITEM_WORK * (solid->vertices->count + solid->faces->count) : 0;
}

using Plan = std::vector<std::array<double, 2>>;

bool Shown(const ElementHeader* element) { return !element->group || element->group->visible == 1; }

// How far two convex outlines overlap: the least depth across any of their edges' normals,
// none or less when they are apart or only touch.
double OverlapDepth(const Plan& a, const Plan& b)
{
    double depth = 1e300;
    for (const Plan* p : {&a, &b})
        for (size_t i = 0; i < p->size(); i++) {
            const auto &s = (*p)[i], &e = (*p)[(i + 1) % p->size()];
            const double nx = s[1] - e[1], ny = e[0] - s[0], length = std::hypot(nx, ny);
            if (length <= 0.0) continue;
            double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
            for (int k = 0; k < 2; k++)
                for (const auto& q : k ? b : a) {
                    const double d = (q[0] * nx + q[1] * ny) / length;
                    lo[k] = std::fmin(lo[k], d), hi[k] = std::fmax(hi[k], d);
                }
            depth = std::fmin(depth, std::fmin(hi[0], hi[1]) - std::fmax(lo[0], lo[1]));
        }
    return depth;
}

// The convex hull of the box's points seen from above (monotone chain).
Plan Footprint(const SolidRecord* box)
{
    Plan points;
    for (const PointNode* v : ListItems<const PointNode>(box->vertices)) points.push_back({v->position.x, v->position.y});
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    Plan hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); i++) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) k--;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; i--) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) k--;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

double Magnitude(const WallRecord* wall, const std::vector<MaquetteNeighbourCuts>& reach)
{
    double magnitude = 0.0;
    auto take = [&](const WallRecord* w) {
        for (const Vec4* p : {&w->start, &w->end})
            magnitude = std::fmax(magnitude, std::fmax(std::fabs(p->x), std::fabs(p->y)));
    };
    take(wall);
    for (const MaquetteNeighbourCuts& r : reach) take(r.wall);
    return magnitude;
}

// Puts the solid's points in the order of their places and its faces in the order of their
// points', each face from its least: the corefinement's order follows where its meshes lie in
// memory, and a wall built again would otherwise come out the same in another order.
void InPlaceOrder(SolidRecord* solid)
{
    std::vector<ListNode*> nodes;
    std::vector<PointNode*> points;
    for (ListNode* n = solid->vertices->head; n; n = n->next) nodes.push_back(n), points.push_back(static_cast<PointNode*>(n->item));
    std::sort(points.begin(), points.end(), [](const PointNode* a, const PointNode* b) {
        return std::make_tuple(a->position.x, a->position.y, a->position.z) < std::make_tuple(b->position.x, b->position.y, b->position.z);
    });
    std::unordered_map<const PointNode*, size_t> rank;
    for (size_t k = 0; k < points.size(); k++) nodes[k]->item = points[k], rank.emplace(points[k], k);
    std::vector<ListNode*> faceNodes;
    std::vector<std::pair<std::array<size_t, 3>, FaceRecord*>> faces;
    for (ListNode* n = solid->faces->head; n; n = n->next) {
        FaceRecord* f = static_cast<FaceRecord*>(n->item);
        faceNodes.push_back(n);
        const auto at = [&](const PointNode* p) {
            const auto found = rank.find(p);
            return found == rank.end() ? SIZE_MAX : found->second;
        };
        std::array<size_t, 3> key{at(f->a), at(f->b), at(f->c)};
        while (key[0] > key[1] || key[0] > key[2]) {
            std::rotate(key.begin(), key.begin() + 1, key.end());
            PointNode* first = f->a;
            f->a = f->b, f->b = f->c, f->c = first;
        }
        faces.push_back({key, f});
    }
    std::stable_sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < faces.size(); k++) faceNodes[k]->item = faces[k].second;
}

}  // namespace

std::vector<MaquetteNeighbourCuts> MaquetteNeighbourReach(const WallRecord* wall, const MaquetteAxisFrame& frame,
                                                          const SolidRecord* box,
                                                          const std::vector<const WallRecord*>* const withOpenings[2],
                                                          WorkMeter* meter)
{
    std::vector<MaquetteNeighbourCuts> reach;
    if (!box || !box->vertices) return reach;
    const double ex = wall->end.x - wall->start.x, ey = wall->end.y - wall->start.y, horizontal = std::hypot(ex, ey);
    if (horizontal <= EPSILON) return reach;
    const double wx = ex / horizontal, wy = ey / horizontal;
    const Plan footprint = Footprint(box);
    if (footprint.size() < 3) return reach;
    for (int end = 0; end < 2; ++end) {
        const JunctionRecord* j = end ? wall->endJunction : wall->startJunction;
        if (!j || !withOpenings[end]) continue;
        const bool ownAtStart = wall->startJunction == j;
        const Vec4& own = ownAtStart ? wall->start : wall->end;
        for (const WallRecord* n : *withOpenings[end]) {
            meter->Step(MAQUETTE_NEIGHBOUR_MEMBER_WORK);
            if (n == wall || !Shown(n) || !n->openings || !n->openings->count) continue;
            const bool atStart = n->startJunction == j;
            if (!atStart && n->endJunction != j) continue;
            MaquetteAxisFrame nf;
            const double t = n->composite ? CompositeThickness(n->composite) : 0.0;
            SolidRecord* nbox = MaquetteAxisBox(n->start, n->end, n->corners, t, n->justification, n->height, &nf);
            if (!nbox) continue;
            meter->Step(MAQUETTE_NEIGHBOUR_FRAME_WORK + nbox->vertices->count + nbox->faces->count);
            SolidDestroy(&nbox);
            const double nx = n->end.x - n->start.x, ny = n->end.y - n->start.y, nh = std::hypot(nx, ny);
            const Vec4& theirs = atStart ? n->start : n->end;
            // Their end at the joint less ours, across our frame: the joins' tolerance.
            const double ox = own.x - theirs.x, oy = own.y - theirs.y;
            const double gx = ox * wx + oy * wy, gy = oy * wx - ox * wy;
            MaquetteNeighbourCuts r{n,
                                    {(nx * wx + ny * wy) / nh, (wx * ny - wy * nx) / nh, atStart ? 0.0 : nf.length,
                                     (ownAtStart ? 0.0 : -frame.length) + gx, gy, n->start.z - wall->start.z},
                                    {nf.nearSide, nf.nearSide + nf.thickness},
                                    {}};
            const double resolution = CoordinateResolution(Magnitude(wall, {r}));
            for (const OpeningRecord* o : ListItems<const OpeningRecord>(n->openings)) {
                meter->Step(MAQUETTE_NEIGHBOUR_OPENING_WORK);
                if (!Shown(o) || o->style < 0 || o->style > 2 || o->endOffset - o->startOffset <= EPSILON) continue;
                const double low = o->apron + r.frame.dz, high = o->apron + o->height + r.frame.dz;
                if (std::fmin(high, box->box.max.z) - std::fmax(low, box->box.min.z) <= resolution) continue;
                Plan outline;
                for (const double x : {o->startOffset, o->endOffset})
                    for (const double y : {r.sides[0], r.sides[1]}) {
                        const Vec4 p = r.frame.Out(Vec4Make(x, y, 0.0, 1.0));
                        outline.push_back({p.x, p.y});
                    }
                std::swap(outline[2], outline[3]);
                if (OverlapDepth(footprint, outline) > resolution) r.openings.push_back(o);
            }
            if (!r.openings.empty()) reach.push_back(std::move(r));
        }
    }
    return reach;
}

void MaquetteNeighbourCut(SolidRecord** box, const SolidRecord* whole, const WallRecord* wall, const MaquetteAxisFrame& frame,
                          const std::vector<MaquetteNeighbourCuts>& reach, WorkMeter* meter, bool* uncut)
{
    if (!*box || reach.empty() || meter->stopped) return;
    const double resolution = CoordinateResolution(Magnitude(wall, reach));
    // The wall's own cuts in its own frame, then each neighbour's in its.
    std::vector<FramedCuts> groups;
    auto add = [&](const std::vector<const OpeningRecord*>& openings, double near) {
        for (const OpeningRecord* o : openings) {
            SolidRecord *cut = nullptr, *frameSolid = nullptr, *glazing = nullptr;
            OpeningSolidBuilders[o->style](o, &cut, &frameSolid, &glazing);
            // Its frame and glazing are made with the cut, and thrown away: paid all the same.
            const uint64_t made = MadeWork(cut) + MadeWork(frameSolid) + MadeWork(glazing);
            SolidDestroy(&frameSolid);
            SolidDestroy(&glazing);
            if (!cut) {
                if (meter->Step(made)) return;
                continue;
            }
            SolidTranslate(cut, o->startOffset, near, o->apron);
            groups.back().cuts.push_back(cut);
            if (meter->Step(MAQUETTE_NEIGHBOUR_CUT_WORK + made)) return;
        }
    };
    std::vector<const OpeningRecord*> own;
    for (const OpeningRecord* o : ListItems<const OpeningRecord>(wall->openings))
        if (Shown(o) && o->style >= 0 && o->style <= 2) own.push_back(o);
    groups.push_back({{1.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {frame.nearSide, frame.nearSide + frame.thickness}, {}});
    add(own, frame.nearSide);
    for (const MaquetteNeighbourCuts& r : reach) {
        if (meter->stopped) break;
        groups.push_back({r.frame, {r.sides[0], r.sides[1]}, {}});
        add(r.openings, r.sides[0]);
    }
    // The box its own openings were cut from, less the neighbours' cuts; else the whole box less
    // all at once (a box whose own openings touch its top or floor may touch itself, which the
    // exact cut refuses); else the general boolean.
    const std::vector<FramedCuts> theirs(groups.begin() + 1, groups.end());
    SolidRecord* cut = meter->stopped ? nullptr : SolidSubtractFramedExact(*box, theirs.data(), theirs.size(), resolution, meter);
    if (!cut && !meter->stopped && whole) {
        cut = SolidSubtractFramedExact(whole, groups.data(), groups.size(), resolution, meter);
        // Every opening's cut, its own wall's included, was made of the whole box.
        if (cut) *uncut = false;
    }
    if (!cut && !meter->stopped) cut = SolidSubtractFramedPlain(*box, theirs, resolution, meter);
    for (FramedCuts& g : groups)
        for (const SolidRecord* c : g.cuts) {
            SolidRecord* made = const_cast<SolidRecord*>(c);
            SolidDestroy(&made);
        }
    if (meter->stopped || !cut) {
        if (!meter->stopped) *uncut = true;
        SolidDestroy(&cut);
        return;
    }
    // The wall's bottom, and its top when level, are exact planes: a point the cut rounded within
    // the wall's own resolution of one, or past it (a cut takes away, it never adds), is put on it.
    const double bottom = (*box)->box.min.z, top = (*box)->box.max.z;
    const double near = 4.0 * CoordinateResolution(std::fmax(frame.length, top - bottom));
    for (PointNode* v : ListItems<PointNode>(cut->vertices)) {
        if (v->position.z <= bottom + near) v->position.z = bottom;
        else if (wall->inclination == 0.0 && v->position.z >= top - near) v->position.z = top;
    }
    InPlaceOrder(cut);
    BoundingBoxFromPoints(&cut->box, cut->vertices);
    SolidUpdateFaces(cut);
    SolidDestroy(box);
    *box = cut;
}
