#pragma once
// Probes of a junction's fill and of what stands in an opening, for the tests and the fuzz
// target of walls at one point: whether a point lies in a solid, the fill of the one junction
// the walls make, and the share of points through an opening that its wall's solids still hold.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/element.h"
#include "model/floor.h"
#include "geometry/path.h"
#include "model/junction.h"
#include "model/opening.h"
#include "model/wall.h"
#include "tests/model/opening_outlines.h"

// Whether p lies inside the closed solid: the faces a ray from it crosses, counted. The ray
// leans every way, so that it meets no edge of the axis-aligned faces the walls are made of.
inline bool Inside(const SolidRecord* solid, const Vec4& p)
{
    if (p.x < solid->box.min.x || p.x > solid->box.max.x || p.y < solid->box.min.y || p.y > solid->box.max.y ||
        p.z < solid->box.min.z || p.z > solid->box.max.z)
        return false;
    const double d[3] = {0.5773502691896258, 0.3162277660168379, 0.7527726527090808};
    int crossings = 0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const double q[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * q[0] + e1[1] * q[1] + e1[2] * q[2];
        if (det == 0.0) continue;
        const double s[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
        const double u = (s[0] * q[0] + s[1] * q[1] + s[2] * q[2]) / det;
        if (u < 0.0 || u > 1.0) continue;
        const double r[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / det;
        if (v < 0.0 || u + v > 1.0) continue;
        if ((e2[0] * r[0] + e2[1] * r[1] + e2[2] * r[2]) / det > 0.0) crossings++;
    }
    return crossings % 2 == 1;
}

// The junction's fill: the solid of its first member that lies within its outline's box (a
// rebuild that makes only what changed puts it anywhere in the list); null without one.
inline const SolidRecord* JunctionFill(const JunctionRecord* j)
{
    if (!j || !j->walls || !j->walls->head || !j->outline || !j->outline->points->count) return nullptr;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const PointNode* p : ListItems<PointNode>(j->outline->points)) {
        lo[0] = std::fmin(lo[0], p->position.x), hi[0] = std::fmax(hi[0], p->position.x);
        lo[1] = std::fmin(lo[1], p->position.y), hi[1] = std::fmax(hi[1], p->position.y);
    }
    const double reach = 1e-6 * std::fmax(1.0, std::fmax(std::fabs(j->point.x), std::fabs(j->point.y)));
    const int32_t first = static_cast<const ElementHeader*>(j->walls->head->item)->id;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->ownerId == first && s->box.min.x >= lo[0] - reach && s->box.max.x <= hi[0] + reach &&
            s->box.min.y >= lo[1] - reach && s->box.max.y <= hi[1] + reach)
            return s;
    return nullptr;
}

// The fill of the one junction the walls make; null without one.
inline const SolidRecord* Fill()
{
    const List* junctions = g_document->currentFloor->junctions;
    if (junctions->count != 1) return nullptr;
    return JunctionFill(static_cast<const JunctionRecord*>(junctions->head->item));
}

// The solids of the opening's wall: its own, and the fills of its junctions, each built before
// every wall and owned by its first member. Other walls joined at a small angle share the space
// near the joint with it, and keep what is theirs there.
inline std::vector<const SolidRecord*> WallSolids(const WallRecord* wall)
{
    std::vector<const SolidRecord*> solids;
    for (const JunctionRecord* j : {wall->startJunction, wall->endJunction}) {
        const SolidRecord* fill = JunctionFill(j);
        if (fill && std::find(solids.begin(), solids.end(), fill) == solids.end()) solids.push_back(fill);
    }
    const size_t fills = solids.size();
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->ownerId == wall->id && std::find(solids.begin(), solids.begin() + fills, s) == solids.begin() + fills)
            solids.push_back(s);
    return solids;
}

// Points through the opening, across its wall's whole thickness: a grid inside the opening's
// outline, a centimetre in from it, and from either face of the wall.
inline std::vector<Vec4> OpeningProbes(const OpeningRecord* o)
{
    const WallRecord* wall = o->wall;
    const double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
    const double horizontal = std::hypot(dx, dy), ux = dx / horizontal, uy = dy / horizontal;
    const double t = CompositeThickness(wall->composite);
    const double lo = wall->justification == 1 ? -t / 2 : wall->justification == 2 ? -t : 0.0;
    const PlanarOutline outline = OpeningOutline(o);
    const double margin = 0.01;
    auto within = [&](double x, double z) {
        for (size_t i = 0; i < outline.size(); i++) {
            const auto &p = outline[i], &q = outline[(i + 1) % outline.size()];
            const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
            if (length > 0 && ((q[0] - p[0]) * (z - p[1]) - (q[1] - p[1]) * (x - p[0])) / length < margin) return false;
        }
        return true;
    };
    double xmin = 1e300, xmax = -1e300, zmin = 1e300, zmax = -1e300;
    for (const auto& p : outline)
        xmin = std::fmin(xmin, p[0]), xmax = std::fmax(xmax, p[0]), zmin = std::fmin(zmin, p[1]), zmax = std::fmax(zmax, p[1]);
    std::vector<Vec4> probes;
    const int n = 9;
    for (int i = 0; i <= n; i++)
        for (int k = 0; k <= n; k++) {
            const double x = xmin + (xmax - xmin) * i / n, z = zmin + (zmax - zmin) * k / n;
            if (!within(x, z)) continue;
            for (int j = 0; j <= 4; j++) {
                const double y = lo + margin + (t - 2 * margin) * j / 4;
                probes.push_back(Vec4Make(wall->start.x + x * ux - y * uy, wall->start.y + x * uy + y * ux, wall->start.z + z, 1.0));
            }
        }
    return probes;
}

// The share of the opening's probes that a solid of its wall still holds.
inline double ClosedShare(const OpeningRecord* o)
{
    const std::vector<const SolidRecord*> solids = WallSolids(o->wall);
    const std::vector<Vec4> probes = OpeningProbes(o);
    size_t closed = 0;
    for (const Vec4& p : probes)
        closed += std::any_of(solids.begin(), solids.end(), [&](const SolidRecord* s) { return Inside(s, p); });
    return probes.empty() ? 1.0 : static_cast<double>(closed) / probes.size();
}
