#pragma once
// Random walls as a user types them (straight, or joined in an L, a T, an X or a mitre of about
// 10 or 170 degrees; varied, also folded back into hairpins of 1 to 5 degrees or several meeting
// at a point, each of its own thickness from 0.1 to 0.35 m and justification) with openings of
// every style past their ends, top and bottom, coinciding and touching, on an eighth of a
// metre's grid or off it by 1e-9 to 1e-6, at the origin, at a national grid's coordinates, at
// 1e6 and at 1e7; and a wall's volume by GEOS, the reference the user's rebuild is checked
// against in the tests and the walls' benchmark.
#include <geos_c.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/coordinate_resolution.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/geometry/geos_reference.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/model/opening_outlines.h"

struct WallRoundWall {
    double x0, y0, x1, y1;
    int justification;
    int mirrors = -1;  // the wall it runs straight on from through the junction, if any
    double thickness = 0.25;  // its composite's: a fresh document's unless drawn
};

struct WallRoundOpening {
    size_t wall;  // of the round's walls
    int style;
    double start, end, apron, height;
};

struct WallRound {
    std::vector<WallRoundWall> walls;
    double jx = 0.0, jy = 0.0;  // the junction's point
    std::vector<WallRoundOpening> openings;
    double height = 3.0;
    std::string what;  // to tell a failing round by
};

namespace wall_round {

constexpr const char* FAMILIES[] = {"straight", "an L", "a T", "an X", "a mitre of 10 degrees", "a mitre of 170 degrees",
                                    "a hairpin", "walls at a point"};
constexpr int PLAIN_FAMILIES = 6, FAMILY_COUNT = 8;
constexpr const char* PLACES[] = {"at the origin", "at a national grid's coordinates", "at 1e7", "at 1e6"};

inline double Uniform(OutlineDraws& next) { return next(1 << 20) / static_cast<double>(1 << 20); }

// Off the grid by 1e-9 to 1e-6, either way.
inline double Jitter(OutlineDraws& next) { return (next(2) ? 1 : -1) * std::pow(10.0, -9.0 + 3.0 * Uniform(next)); }

inline std::string Number(double v)
{
    // The script reads no exponent: a small number is written out in full.
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    if (std::string(text).find('e') != std::string::npos) std::snprintf(text, sizeof text, "%.30f", v);
    return text;
}

}  // namespace wall_round

// Walls straight on from one another are drawn so, however far out: the far end is the
// other's mirrored through the junction's point, which is exact.
inline void WallRoundMirror(WallRound* round)
{
    auto far = [&](WallRoundWall& w) -> std::array<double*, 2> {
        return w.x0 == round->jx && w.y0 == round->jy ? std::array<double*, 2>{&w.x1, &w.y1}
                                                        : std::array<double*, 2>{&w.x0, &w.y0};
    };
    for (WallRoundWall& w : round->walls) {
        if (w.mirrors < 0) continue;
        const std::array<double*, 2> other = far(round->walls[w.mirrors]), own = far(w);
        *own[0] = round->jx - (*other[0] - round->jx);
        *own[1] = round->jy - (*other[1] - round->jy);
    }
}

// The round's family (0 to 5, or to 7 when varied), place (0 to 3) and grid are drawn unless
// given (>= 0). Varied, each wall is of a thickness drawn from 0.1 to 0.35 m and of a
// justification drawn, and half the openings stand within two metres of the wall's joined end.
inline WallRound WallRoundDraw(OutlineDraws& next, int family = -1, int place = -1, int onGrid = -1, bool varied = false)
{
    using namespace wall_round;
    WallRound round;
    if (family < 0) family = next(varied ? FAMILY_COUNT : PLAIN_FAMILIES);
    if (place < 0) place = next(4);
    if (onGrid < 0) onGrid = next(2);
    double px = 0.0, py = 0.0;
    if (place == 1) px = 2e5 + 6e5 * Uniform(next), py = 4.4e6 + 2.2e6 * Uniform(next);
    if (place == 2) px = (next(2) ? 1 : -1) * (1e7 + 2e6 * Uniform(next)), py = (next(2) ? 1 : -1) * (1e7 + 2e6 * Uniform(next));
    if (place == 3) px = (next(2) ? 1 : -1) * (1e6 + 2e5 * Uniform(next)), py = (next(2) ? 1 : -1) * (1e6 + 2e5 * Uniform(next));
    px = std::round(px * 8) / 8, py = std::round(py * 8) / 8;
    const double azimuth = onGrid ? 0.5 * PI * next(4) + (next(2) ? std::atan2(next(8) + 1, 8) : 0.0) : 2 * PI * Uniform(next);
    // Walls from the junction's point, in its frame, each length then turn from the first.
    const double turn10 = 10 * PI / 180, turn170 = 170 * PI / 180, degree = PI / 180;
    std::vector<std::array<double, 2>> arms;  // length, turn
    const double first = 2 + 0.125 * next(80);
    switch (family) {
        case 0: arms = {{first, 0}}; break;
        case 1: arms = {{first, 0}, {2 + 0.125 * next(40), PI / 2}}; break;
        case 2: arms = {{first, 0}, {first, PI}, {2 + 0.125 * next(40), PI / 2}}; break;
        case 3: arms = {{first, 0}, {first, PI}, {3, PI / 2}, {3, -PI / 2}}; break;
        // Long enough that the sharp mitre, three metres deep, stays within each wall.
        case 4: arms = {{first + 4, 0}, {6 + 0.125 * next(40), turn10 * (next(2) ? 1 : -1)}}; break;
        case 5: arms = {{first, 0}, {2 + 0.125 * next(40), turn170 * (next(2) ? 1 : -1)}}; break;
        case 6: {
            // Folded back by 1 to 5 degrees: the mitre, some forty metres deep at a degree
            // between walls of 0.35 m, stays within each wall.
            const double fold = (1 + next(5)) * degree;
            const double deep = 0.35 / std::tan(fold / 2) + 2;
            arms = {{deep + 0.125 * next(40), 0}, {deep + 0.125 * next(40), (PI - fold) * (next(2) ? 1 : -1)}};
            break;
        }
        default: {
            // Three to six walls about one point, no two within a degree of one another.
            const int count = 3 + next(4);
            std::vector<int> turns;
            while (static_cast<int>(turns.size()) < count) {
                const int t = next(360);
                bool apart = true;
                for (int u : turns) apart = apart && t != u;
                if (apart) turns.push_back(t);
            }
            for (int t : turns) arms.push_back({2 + 0.125 * next(64), t * degree});
            break;
        }
    }
    auto onTo = [&](double v) { return onGrid ? std::round(v * 8) / 8 : v + Jitter(next); };
    const double jx = onGrid ? px : px + Jitter(next), jy = onGrid ? py : py + Jitter(next);
    for (size_t k = 0; k < arms.size(); k++) {
        const double length = arms[k][0], a = azimuth + arms[k][1];
        WallRoundWall w{jx, jy, onTo(px + length * std::cos(a)), onTo(py + length * std::sin(a)), 0};
        if ((family == 2 && k == 1) || (family == 3 && (k == 1 || k == 3))) w.mirrors = static_cast<int>(k) - 1;
        // A lone wall is drawn from its start; walls ending at the junction from their far end
        // half the time.
        if (family > 0 && next(2)) std::swap(w.x0, w.x1), std::swap(w.y0, w.y1);
        if (family == 0 || varied) w.justification = next(3);
        if (varied) w.thickness = (2 + next(6)) / 20.0;
        round.walls.push_back(w);
    }
    round.jx = jx, round.jy = jy;
    WallRoundMirror(&round);
    const double h = round.height = 2.5 + 0.125 * next(8);
    const int count = 1 + next(6);
    for (int k = 0; k < count; k++) {
        WallRoundOpening o;
        o.wall = next(4) ? 0 : next(static_cast<int>(round.walls.size()));
        const WallRoundWall& w = round.walls[o.wall];
        const double length = std::hypot(w.x1 - w.x0, w.y1 - w.y0);
        o.style = next(3);
        const int how = next(6);
        if (how == 0 && k > 0) {
            o = round.openings.back();  // coinciding
        } else {
            o.start = 0.125 * (next(static_cast<int>(length * 8) + 8) - 4);  // past either end too
            if (varied && family > 0 && next(2)) {
                // Near the joined end: within two metres of it, past it too.
                const bool atStart = w.x0 == round.jx && w.y0 == round.jy;
                const double from = 0.125 * (next(24) - 8);
                o.start = atStart ? from : std::floor(length * 8) / 8 - from - 1;
            }
            if (how == 1 && k > 0) o.start = round.openings.back().end;  // touching
            const double width = 0.25 + 0.125 * next(14);
            o.end = o.start + width;
            o.apron = next(4) ? 0.125 * (next(static_cast<int>(h * 8) + 2) - 2) : 0.0;  // doors, past the top and bottom
            // Arches mostly at least as high as their half width, some lower.
            o.height = 0.25 + 0.125 * next(20) + (o.style == 2 && next(4) ? width / 2 : 0.0);
            if (!onGrid)
                for (double* v : {&o.start, &o.end, &o.apron, &o.height})
                    if (next(2)) *v += Jitter(next);
        }
        round.openings.push_back(o);
    }
    round.what = std::string(FAMILIES[family]) + " " + PLACES[place] + (onGrid ? ", on the grid" : ", off the grid");
    return round;
}

// The same round moved by (dx, dy), its points rounded where they land.
inline WallRound WallRoundMoved(WallRound round, double dx, double dy)
{
    for (WallRoundWall& w : round.walls) w.x0 += dx, w.y0 += dy, w.x1 += dx, w.y1 += dy;
    round.jx += dx, round.jy += dy;
    WallRoundMirror(&round);
    return round;
}

// The index of the document's composite of one layer of that thickness, added as the user adds
// one (of the first material) when there is none.
inline int WallRoundComposite(double thickness)
{
    int index = 0;
    for (const CompositeRecord* c : ListItems<CompositeRecord>(g_document->composites)) {
        if (c->layers && c->layers->count == 1 && CompositeThickness(c) == thickness) return index;
        index++;
    }
    CompositeRecord* c = CompositeCreate();
    LayerRecord* layer = LayerCreate();
    layer->thickness = thickness;
    layer->composite = c;
    layer->material = static_cast<MaterialRecord*>(ListItemAt(g_document->materials, 0));
    ListAppend(c->layers, layer);
    ListAppend(layer->material->layers, layer);
    ListAppend(g_document->composites, c);
    return index;
}

// The round typed as the user's text, walls then openings; the walls it made, in order.
inline std::vector<WallRecord*> WallRoundType(const WallRound& round)
{
    using wall_round::Number;
    std::string text;
    for (const WallRoundWall& w : round.walls)
        text += "(جدار 0 0 " + std::to_string(w.justification) + " " + std::to_string(WallRoundComposite(w.thickness)) + " " +
                Number(round.height) + " " + Number(w.x0) + " " + Number(w.y0) + " " + Number(w.x1) + " " + Number(w.y1) + ") ";
    const uint32_t before = g_document->currentFloor->walls->count;
    ScriptEvaluateScript(text.c_str(), 0);
    std::vector<WallRecord*> walls;
    uint32_t k = 0;
    for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls))
        if (k++ >= before) walls.push_back(w);
    if (walls.size() != round.walls.size()) return {};
    text.clear();
    for (const WallRoundOpening& o : round.openings)
        text += "(فتحة 0 0 0 " + std::to_string(walls[o.wall]->id) + " " + Number(o.start) + " " + Number(o.end) + " " +
                Number(o.apron) + " " + Number(o.height) + " " + std::to_string(o.style) + ") ";
    ScriptEvaluateScript(text.c_str(), 0);
    return walls;
}

// The wall's volume by GEOS from its real outline: its plan's corners in its frame (x along
// the axis from the start, y to its left), its face along the axis as far as the plan reaches,
// 0 to its height, less the union of its openings' outlines; each stretch between the corners'
// places along the axis, where the plan's width across is linear in x, weighs its region's
// area by the width at the region's centroid.
inline double WallVolumeByGeos(GEOSContextHandle_t h, const WallRecord* wall)
{
    const double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
    const double horizontal = std::hypot(dx, dy), ux = dx / horizontal, uy = dy / horizontal;
    std::array<double, 4> along, left;
    for (int k = 0; k < 4; k++) {
        const double cx = wall->corners[k].x - wall->start.x, cy = wall->corners[k].y - wall->start.y;
        along[k] = cx * ux + cy * uy;
        left[k] = cy * ux - cx * uy;
    }
    // The plan's width across at x: where the line across meets its edges.
    auto width = [&](double x) {
        double lo = 1e300, hi = -1e300;
        for (int k = 0; k < 4; k++) {
            const int n = (k + 1) % 4;
            const double a = along[k], b = along[n];
            if ((x < std::fmin(a, b)) || (x > std::fmax(a, b))) continue;
            const double y = a == b ? left[k] : left[k] + (left[n] - left[k]) * (x - a) / (b - a);
            lo = std::fmin(lo, y), hi = std::fmax(hi, y);
            if (a == b) lo = std::fmin(lo, left[n]), hi = std::fmax(hi, left[n]);
        }
        return hi > lo ? hi - lo : 0.0;
    };
    auto polygon = [&](const PlanarOutline& outline) { return geos_reference::Polygon(h, outline); };
    std::array<double, 4> places = along;
    std::sort(places.begin(), places.end());
    GEOSGeometry* region = polygon({{places[0], 0}, {places[3], 0}, {places[3], wall->height}, {places[0], wall->height}});
    std::vector<GEOSGeometry*> cuts;
    for (const OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        const PlanarOutline outline = OpeningOutline(o);
        if (outline.size() >= 3) cuts.push_back(polygon(outline));
    }
    if (!cuts.empty()) {
        GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, cuts.data(), static_cast<unsigned>(cuts.size()));
        GEOSGeometry* covered = GEOSUnaryUnion_r(h, all);
        GEOSGeometry* left_ = GEOSDifference_r(h, region, covered);
        for (GEOSGeometry* g : {all, covered, region}) GEOSGeom_destroy_r(h, g);
        region = left_;
    }
    double volume = 0.0;
    for (int k = 0; k < 3; k++) {
        if (!(places[k + 1] > places[k])) continue;
        GEOSGeometry* stretch =
            polygon({{places[k], -1}, {places[k + 1], -1}, {places[k + 1], wall->height + 1}, {places[k], wall->height + 1}});
        GEOSGeometry* part = GEOSIntersection_r(h, region, stretch);
        double area = 0.0;
        GEOSArea_r(h, part, &area);
        if (area > 0.0) {
            GEOSGeometry* centroid = GEOSGetCentroid_r(h, part);
            double cx = 0.0;
            GEOSGeomGetX_r(h, centroid, &cx);
            volume += area * width(cx);
            GEOSGeom_destroy_r(h, centroid);
        }
        for (GEOSGeometry* g : {stretch, part}) GEOSGeom_destroy_r(h, g);
    }
    GEOSGeom_destroy_r(h, region);
    return volume;
}

// Whether an opening of a wall joined to this one reaches into its plan, within its height: an
// opening cuts what stands in it across its wall, so the wall is then less than its own openings
// leave it; the joints' tests judge such a wall point by point.
inline bool WallNeighboursReach(GEOSContextHandle_t h, const WallRecord* wall)
{
    GEOSGeometry* plan = geos_reference::Polygon(
        h, {{wall->corners[0].x, wall->corners[0].y}, {wall->corners[1].x, wall->corners[1].y},
            {wall->corners[2].x, wall->corners[2].y}, {wall->corners[3].x, wall->corners[3].y}});
    if (!plan) return false;
    bool reached = false;
    for (const JunctionRecord* j : {wall->startJunction, wall->endJunction}) {
        if (!j || reached) continue;
        for (const WallRecord* n : ListItems<WallRecord>(j->walls)) {
            if (n == wall || !n->openings || reached) continue;
            const double dx = n->end.x - n->start.x, dy = n->end.y - n->start.y, length = std::hypot(dx, dy);
            const double ux = dx / length, uy = dy / length, t = CompositeThickness(n->composite);
            const double lo = n->justification == 1 ? -t / 2 : n->justification == 2 ? -t : 0.0;
            auto at = [&](double x, double y) {
                return std::array<double, 2>{n->start.x + x * ux - y * uy, n->start.y + x * uy + y * ux};
            };
            for (const OpeningRecord* o : ListItems<OpeningRecord>(n->openings)) {
                if (o->apron >= wall->height || o->apron + o->height <= 0.0) continue;
                GEOSGeometry* strip = geos_reference::Polygon(
                    h, {at(o->startOffset, lo), at(o->endOffset, lo), at(o->endOffset, lo + t), at(o->startOffset, lo + t)});
                GEOSGeometry* common = strip ? GEOSIntersection_r(h, plan, strip) : nullptr;
                double area = 0.0;
                if (common) GEOSArea_r(h, common, &area);
                reached = reached || area > 1e-9;
                for (GEOSGeometry* g : {strip, common})
                    if (g) GEOSGeom_destroy_r(h, g);
            }
        }
    }
    GEOSGeom_destroy_r(h, plan);
    return reached;
}

// A rounding of the largest coordinate of the solid's points, where they stand.
inline double WallRoundResolution(const SolidRecord* s)
{
    double magnitude = 0.0;
    for (const double c : {s->box.min.x, s->box.min.y, s->box.min.z, s->box.max.x, s->box.max.y, s->box.max.z})
        magnitude = std::fmax(magnitude, std::fabs(c));
    return std::ldexp(DBL_EPSILON, std::ilogb(std::fmax(magnitude, 1.0)));
}

// The resolution of the wall's coordinates in its own frame: of its length and height.
inline double WallRoundOwnResolution(const WallRecord* wall)
{
    const double length = std::hypot(wall->end.x - wall->start.x, wall->end.y - wall->start.y);
    return CoordinateResolution(std::fmax(length, wall->height));
}

// The area of the wall's faces facing up within a micrometre of the floor, or down within one of
// its top, that lie inside an opening's outline: a membrane left across an opening where its cut
// stops short of the wall's bottom or top. A face on the outline's own edge (a sill a hair above
// the floor, drawn so) is no membrane; one facing up within the coordinates' resolution of the
// floor, or down within it of the top, is one wherever it lies: the wall has no such face but
// the upper side of a sheet left across a doorway.
inline double WallMembraneArea(const WallRecord* wall, const SolidRecord* solid)
{
    const double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
    const double horizontal = std::hypot(dx, dy), ux = dx / horizontal, uy = dy / horizontal;
    const double resolution = WallRoundOwnResolution(wall);
    std::vector<PlanarOutline> outlines;
    for (const OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) outlines.push_back(OpeningOutline(o));
    // Inside the convex outline, counter-clockwise or not, by more than the roundings: the
    // heights are the solid's own, the places along the wall rounded where it stands.
    const double placed = 8.0 * DBL_EPSILON * std::fmax(std::fabs(wall->start.x), std::fabs(wall->start.y));
    auto inside = [placed](const PlanarOutline& outline, double x, double z) {
        int sense = 0;
        for (size_t i = 0; i < outline.size(); i++) {
            const auto &p = outline[i], &q = outline[(i + 1) % outline.size()];
            const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
            if (length == 0.0) continue;
            const double off = ((q[0] - p[0]) * (z - p[1]) - (q[1] - p[1]) * (x - p[0])) / length;
            if (std::fabs(off) <= 1e-12 + placed * std::fabs(q[1] - p[1]) / length) return false;
            const int s = off > 0 ? 1 : -1;
            if (sense && s != sense) return false;
            sense = s;
        }
        return sense != 0;
    };
    double area = 0.0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const double low = std::fmin(a.z, std::fmin(b.z, c.z)), high = std::fmax(a.z, std::fmax(b.z, c.z));
        // A sliver no wider than the rounding of the points where they stand (a neighbour's cut
        // crossing the joint's corner far out) is no sheet.
        const double longest = std::fmax(std::hypot(b.x - a.x, b.y - a.y), std::fmax(std::hypot(c.x - b.x, c.y - b.y), std::hypot(a.x - c.x, a.y - c.y)));
        if (std::fabs(nz) <= 4.0 * WallRoundResolution(solid) * longest) continue;
        if ((nz > 0.0 && high <= resolution) || (nz < 0.0 && low >= wall->height - resolution)) {
            area += std::fabs(nz) / 2.0;
            continue;
        }
        const bool floor = nz > 0.0 && high <= 1e-6, top = nz < 0.0 && low >= wall->height - 1e-6;
        if (!floor && !top) continue;
        const double cx = (a.x + b.x + c.x) / 3.0 - wall->start.x, cy = (a.y + b.y + c.y) / 3.0 - wall->start.y;
        const double along = cx * ux + cy * uy, z = (a.z + b.z + c.z) / 3.0;
        for (const PlanarOutline& outline : outlines)
            if (outline.size() >= 3 && inside(outline, along, z)) {
                area += std::fabs(nz) / 2.0;
                break;
            }
    }
    return area;
}

// Whether a point of the wall's solid lies below its bottom or above its top, or within the
// coordinates' resolution of either without being on it: the wall's bottom and top are exact
// planes, whatever its openings, and a point a rounding off them leaves a sheet or a crack.
// *at takes the first such point.
inline bool WallOffItsPlanes(const WallRecord* wall, const SolidRecord* solid, Vec4* at)
{
    const double resolution = WallRoundOwnResolution(wall), h = wall->height;
    for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
        const double z = v->position.z;
        if (z < 0.0 || z > h || (z != 0.0 && z <= resolution) || (z != h && z >= h - resolution)) {
            *at = v->position;
            return true;
        }
    }
    return false;
}
