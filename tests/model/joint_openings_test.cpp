// Walls joined at a point, typed as the user's own text and built by the user's rebuild: an
// opening is open through all that stands in its outline across its wall (its own wall, a
// neighbour's mitred end, a through wall, the joint's fill), and the walls' solids cover the
// joint without a gap: their union is that of the walls' outlines and the joint's (GEOS).
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/element.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/geometry/geos_reference.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_geos.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/junction_probes.h"
#include "tests/model/opening_outlines.h"
#include "tests/model/wall_rounds.h"
#include "tests/support/user_text_session.h"

namespace {

std::vector<WallRecord*> FloorWalls()
{
    std::vector<WallRecord*> walls;
    for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) walls.push_back(w);
    return walls;
}

// The solids of the walls and of their joints' fills (each owned by a wall), not the openings'
// frames and glazing.
std::vector<const SolidRecord*> WallSolids(const std::vector<WallRecord*>& walls)
{
    std::vector<const SolidRecord*> solids;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        for (const WallRecord* w : walls)
            if (s->ownerId == w->id && s->faces->count) {
                solids.push_back(s);
                break;
            }
    return solids;
}

// The fills of the floor's joints: the solid of a joint's first member that lies within its
// outline's box.
std::vector<const SolidRecord*> Fills()
{
    std::vector<const SolidRecord*> fills;
    for (const JunctionRecord* j : ListItems<JunctionRecord>(g_document->currentFloor->junctions)) {
        if (!j->walls->head || j->outline->points->count < 3) continue;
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
                fills.push_back(s);
    }
    return fills;
}

// A wall's frame: x along it from its start, y to its left, z up from its base.
struct WallFrame {
    const WallRecord* wall;
    double ux, uy, lo, t;
    explicit WallFrame(const WallRecord* w) : wall(w)
    {
        const double dx = w->end.x - w->start.x, dy = w->end.y - w->start.y, h = std::hypot(dx, dy);
        ux = dx / h, uy = dy / h;
        t = CompositeThickness(w->composite);
        lo = w->justification == 1 ? -t / 2 : w->justification == 2 ? -t : 0.0;
    }
    Vec4 Out(double x, double y, double z) const
    {
        return Vec4Make(wall->start.x + x * ux - y * uy, wall->start.y + x * uy + y * ux, wall->start.z + z, 1.0);
    }
    std::array<double, 3> In(const Vec4& p) const
    {
        const double x = p.x - wall->start.x, y = p.y - wall->start.y;
        return {x * ux + y * uy, y * ux - x * uy, p.z - wall->start.z};
    }
};

// Whether the convex outline holds (x, z) further in than margin; a margin below zero takes in
// what lies that close outside it too.
bool Within(const PlanarOutline& outline, double x, double z, double margin)
{
    double area = 0.0;
    for (size_t i = 0; i < outline.size(); i++) {
        const auto &p = outline[i], &q = outline[(i + 1) % outline.size()];
        area += p[0] * q[1] - q[0] * p[1];
    }
    if (area == 0.0) return false;
    const double turn = area > 0 ? 1.0 : -1.0;
    for (size_t i = 0; i < outline.size(); i++) {
        const auto &p = outline[i], &q = outline[(i + 1) % outline.size()];
        const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
        if (length == 0.0) continue;
        const double off = ((q[0] - p[0]) * (z - p[1]) - (q[1] - p[1]) * (x - p[0])) / length;
        if (off * turn <= margin) return false;
    }
    return true;
}

// Whether p lies inside an opening of the walls, across its wall's thickness, by more than margin
// (below zero: or that close outside it).
bool InAnOpening(const std::vector<WallRecord*>& walls, const Vec4& p, double margin)
{
    for (const WallRecord* w : walls) {
        if (!w->openings->count) continue;
        const WallFrame f(w);
        const std::array<double, 3> q = f.In(p);
        if (q[1] <= f.lo + margin || q[1] >= f.lo + f.t - margin) continue;
        for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings))
            if (Within(OpeningOutline(o), q[0], q[2], margin)) return true;
    }
    return false;
}

// What the joint's walls get wrong once built: a solid open; a point inside an opening (a grid a
// centimetre in from its outline, from one face of its wall to the other) inside a wall (those
// inside a joint's fill are counted in *fillPoints); a point of a wall's outline or a joint's
// (drawn at random, up to the walls' height) outside every opening in no solid, where the walls
// are an L, a T or an X or all mitred, or in two, where they are an L, a T or an X all mitred.
std::string JointFaults(const std::vector<WallRecord*>& walls, double height, bool joined, OutlineDraws& next, int* fillPoints)
{
    std::string fault;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        if (!s->faces->count) continue;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed) fault += " a solid of element " + std::to_string(s->ownerId) + " open: " + closed.message() + ";";
    }
    const std::vector<const SolidRecord*> solids = WallSolids(walls), fills = Fills();
    int filled = 0, inFill = 0;
    for (const WallRecord* w : walls) {
        const WallFrame f(w);
        for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
            const PlanarOutline outline = OpeningOutline(o);
            double xmin = 1e300, xmax = -1e300, zmin = 1e300, zmax = -1e300;
            for (const auto& p : outline)
                xmin = std::fmin(xmin, p[0]), xmax = std::fmax(xmax, p[0]), zmin = std::fmin(zmin, p[1]), zmax = std::fmax(zmax, p[1]);
            const int n = 8;
            for (int i = 0; i <= n; i++)
                for (int k = 0; k <= n; k++) {
                    const double x = xmin + (xmax - xmin) * i / n, z = zmin + (zmax - zmin) * k / n;
                    if (!Within(outline, x, z, 0.01)) continue;
                    for (int j = 0; j <= 4; j++) {
                        const Vec4 p = f.Out(x, f.lo + 0.01 + (f.t - 0.02) * j / 4, z);
                        for (const SolidRecord* s : solids)
                            if (Inside(s, p)) {
                                const bool fill = std::find(fills.begin(), fills.end(), s) != fills.end();
                                if (!(fill ? inFill : filled)++ && !fill)
                                    fault += " an opening of wall " + std::to_string(w->id) + " holds wall " + std::to_string(s->ownerId) + ";";
                                break;
                            }
                    }
                }
        }
    }
    if (filled) fault += " " + std::to_string(filled) + " points inside openings lie in a wall;";
    *fillPoints += inFill;
    // The outlines: each wall's mitred one and each joint's.
    std::vector<std::vector<Vec4>> outlines;
    bool mitred = true;
    for (const WallRecord* w : walls) {
        outlines.push_back({w->corners[0], w->corners[1], w->corners[2], w->corners[3]});
        mitred = mitred && w->justification == 0;
    }
    // Walls of other justifications are not mitred: in a fan they may leave room between them.
    if (!joined && !mitred) return fault;
    for (const JunctionRecord* j : ListItems<JunctionRecord>(g_document->currentFloor->junctions)) {
        std::vector<Vec4> o;
        for (const PointNode* p : ListItems<PointNode>(j->outline->points)) o.push_back(p->position);
        if (o.size() >= 3) outlines.push_back(o);
    }
    int none = 0, twice = 0;
    for (const std::vector<Vec4>& o : outlines)
        for (int k = 0; k < 24; k++) {
            // A point of a triangle fanned from the first corner.
            const size_t t = 1 + next(static_cast<int>(o.size()) - 2);
            double a = wall_round::Uniform(next), b = wall_round::Uniform(next);
            if (a + b > 1) a = 1 - a, b = 1 - b;
            const Vec4 p = Vec4Make(o[0].x + a * (o[t].x - o[0].x) + b * (o[t + 1].x - o[0].x),
                                    o[0].y + a * (o[t].y - o[0].y) + b * (o[t + 1].y - o[0].y),
                                    height * (0.001 + 0.998 * wall_round::Uniform(next)), 1.0);
            // A joint's outline need not be convex: its own points only. One that comes back
            // to its point fans triangles of no area, whose points lie on its edges, between
            // solids, not in one.
            const double ux = o[t].x - o[0].x, uy = o[t].y - o[0].y, vx = o[t + 1].x - o[0].x, vy = o[t + 1].y - o[0].y;
            const double longest = std::fmax(ux * ux + uy * uy, vx * vx + vy * vy);
            if (std::fabs(ux * vy - uy * vx) <= 1e-9 * longest) continue;
            // Nor one on an opening's outline or its wall's face, which the cut may take or leave.
            if (SlabGeosWinding(o, p.x, p.y) == 0 || InAnOpening(walls, p, -1e-6)) continue;
            int in = 0;
            for (const SolidRecord* s : solids) in += Inside(s, p);
            none += in == 0;
            twice += joined && mitred && in > 1;
        }
    if (none) fault += " " + std::to_string(none) + " points of the outlines in no solid;";
    if (twice) fault += " " + std::to_string(twice) + " points of the outlines in two solids;";
    return fault;
}

GEOSGeometry* Plan(GEOSContextHandle_t h, const std::vector<Vec4>& points, const Vec4& o)
{
    geos_reference::Outline outline;
    for (const Vec4& p : points) outline.push_back({p.x - o.x, p.y - o.y});
    return geos_reference::Polygon(h, outline);
}

// The area of the parts' union, each taken in turn (the parts are destroyed).
double UnionArea(GEOSContextHandle_t h, const std::vector<GEOSGeometry*>& parts)
{
    GEOSGeometry* whole = nullptr;
    for (GEOSGeometry* g : parts) {
        if (!g) continue;
        GEOSGeometry* more = whole ? GEOSUnion_r(h, whole, g) : GEOSGeom_clone_r(h, g);
        GEOSGeom_destroy_r(h, g);
        if (whole) GEOSGeom_destroy_r(h, whole);
        whole = more;
    }
    double area = -1.0;
    if (whole) GEOSArea_r(h, whole, &area);
    if (whole) GEOSGeom_destroy_r(h, whole);
    return area;
}

// The walls' solids, built without openings, against GEOS: each an upright prism of the walls'
// height; the union of their plans (their faces down at the floor) that of every wall's mitred
// outline, every joint's, and the outline as drawn of every wall that runs straight on through a
// joint (a wall drawn in pieces); where every wall is mitred, no two overlapping (their volumes
// add up to the union's). Empty when right.
std::string UnionFaults(GEOSContextHandle_t h, const std::vector<WallRecord*>& walls, double height, const Vec4& o)
{
    std::vector<GEOSGeometry*> drawn, made;
    bool mitred = true;
    // A wall that runs straight on through a joint into another keeps its body there as drawn.
    std::vector<const WallRecord*> straight;
    for (const JunctionRecord* j : ListItems<JunctionRecord>(g_document->currentFloor->junctions)) {
        auto away = [&](const WallRecord* w) {
            const Vec4& far = w->startJunction == j ? w->end : w->start;
            const double dx = far.x - j->point.x, dy = far.y - j->point.y, length = std::hypot(dx, dy);
            return std::array<double, 2>{dx / length, dy / length};
        };
        for (const WallRecord* a : ListItems<WallRecord>(j->walls))
            for (const WallRecord* b : ListItems<WallRecord>(j->walls)) {
                const std::array<double, 2> u = away(a), v = away(b);
                if (std::fabs(u[0] * v[1] - u[1] * v[0]) < 1e-9 && u[0] * v[0] + u[1] * v[1] < 0) straight.push_back(a);
            }
    }
    for (const WallRecord* w : walls) {
        const WallFrame f(w);
        const double length = std::hypot(w->end.x - w->start.x, w->end.y - w->start.y);
        if (std::find(straight.begin(), straight.end(), w) != straight.end())
            drawn.push_back(Plan(h, {f.Out(0, f.lo, 0), f.Out(length, f.lo, 0), f.Out(length, f.lo + f.t, 0), f.Out(0, f.lo + f.t, 0)}, o));
        drawn.push_back(Plan(h, {w->corners[0], w->corners[1], w->corners[2], w->corners[3]}, o));
        mitred = mitred && w->justification == 0;
    }
    for (const JunctionRecord* j : ListItems<JunctionRecord>(g_document->currentFloor->junctions)) {
        std::vector<Vec4> points;
        for (const PointNode* p : ListItems<PointNode>(j->outline->points)) points.push_back(p->position);
        if (points.size() < 3) continue;
        GEOSGeometry* g = Plan(h, points, o);
        if (g && GEOSisValid_r(h, g) == 1) drawn.push_back(g);
        else if (g) GEOSGeom_destroy_r(h, g);
    }
    std::string fault;
    double volume = 0.0;
    for (const SolidRecord* s : WallSolids(walls)) {
        volume += SolidVolume(s);
        double floor = 0.0;
        for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
            const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
            const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (nz >= 0.0 || a.z != 0.0 || b.z != 0.0 || c.z != 0.0) continue;
            floor -= nz / 2;
            made.push_back(Plan(h, {a, c, b}, o));
        }
        if (std::fabs(SolidVolume(s) - floor * height) > 1e-9 * std::fmax(1.0, SolidVolume(s)) + 1e-7)
            fault += " a solid of element " + std::to_string(s->ownerId) + " is no prism of its plan;";
    }
    const double right = UnionArea(h, drawn), plan = UnionArea(h, made);
    if (!(std::fabs(plan - right) <= 1e-9 * right + 1e-7))
        fault += " the solids' plan " + std::to_string(plan) + " m2 for the outlines' " + std::to_string(right) + ";";
    if (mitred && !(std::fabs(volume - plan * height) <= 1e-9 * volume + 1e-6))
        fault += " the solids' volumes add up to " + std::to_string(volume) + " m3 for their union's " + std::to_string(plan * height) + ";";
    return fault;
}

// The reporters' texts, typed in a fresh document.
const char* const L_WINDOW_AT_CORNER =
    "(جدار 0 0 0 0 3 0 0 6 0) (جدار 0 0 0 0 3 6 0 6 4) (فتحة 0 0 0 8 0 0.8 0 2.1 0) (فتحة 0 0 0 7 5.2 6 1.8 1.2 0)";
const char* const T_STEM_ON_FACE = "(جدار 0 0 0 0 3 0 -5 0 0) (جدار 0 0 0 0 3 0 0 0 5) (جدار 0 0 0 0 3 0 0 5 0)";

double TotalVolume()
{
    double v = 0.0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) v += SolidVolume(s);
    return v;
}

// The reporters' texts. An L of two walls, a window and a door each reaching the corner: the
// other wall's mitred end stood in each, and the frame and glazing inside it. A straight wall
// drawn in two pieces through (0, 0) and a branch east along its face: 11.15625 m3, a triangle
// of 0.25 m a side times 3 m in no solid, for the outlines' 11.25.
TEST(JointOpenings, TheReportersCornerAndTeeAreOpenAndWhole)
{
    GeosContext geos;
    OutlineDraws next;
    {
        SCOPED_TRACE("a window and a door at an L's corner");
        UserTextSession session;
        ScriptEvaluateScript(L_WINDOW_AT_CORNER, 0);
        MaquetteRebuild();
        const std::vector<WallRecord*> walls = FloorWalls();
        ASSERT_EQ(walls.size(), 2u);
        int fillPoints = 0;
        EXPECT_EQ(JointFaults(walls, 3.0, true, next, &fillPoints), "");
        EXPECT_EQ(fillPoints, 0);
        // The frames and glazing stand in no wall: a point a millimetre in from each of their faces.
        int inWalls = 0, probes = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            if (s->ownerId == walls[0]->id || s->ownerId == walls[1]->id) continue;
            for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
                const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
                const double n[3] = {(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y),
                                     (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
                                     (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (length < 1e-12) continue;
                const Vec4 p = Vec4Make((a.x + b.x + c.x) / 3 - 0.001 * n[0] / length, (a.y + b.y + c.y) / 3 - 0.001 * n[1] / length,
                                        (a.z + b.z + c.z) / 3 - 0.001 * n[2] / length, 1.0);
                if (!Inside(s, p)) continue;
                probes++;
                for (const SolidRecord* w : WallSolids(walls)) inWalls += Inside(w, p);
            }
        }
        EXPECT_GT(probes, 100);
        EXPECT_EQ(inWalls, 0);
    }
    {
        SCOPED_TRACE("a branch on the face of a wall in two pieces");
        UserTextSession session;
        ScriptEvaluateScript(T_STEM_ON_FACE, 0);
        MaquetteRebuild();
        EXPECT_NEAR(TotalVolume(), 11.25, 1e-9);
        EXPECT_EQ(UnionFaults(geos.h, FloorWalls(), 3.0, Vec4Make(0, 0, 0)), "");
    }
}

// A reporter's text: an L of walls 105 degrees apart, an arch near the joint whose crown passes
// the top by 0.17 m. Its frame came out open, two triangular holes under the wall's top.
TEST(JointOpenings, AnArchPastTheTopAtAnLIsClosedAndOpenThrough)
{
    UserTextSession session;
    ScriptEvaluateScript("(جدار 0 0 0 0 3.125 5.023450217893696 -1.5255975577892968 0.0 0.0) "
                         "(جدار 0 0 0 0 3.125 -2.7077363208081806 -4.351297394678113 0.0 0.0) "
                         "(فتحة 0 0 0 7 4.0224644551018942 4.5430690512311589 1.2138845864882997 2.0833332060643044 2)",
                         0);
    MaquetteRebuild();
    const std::vector<WallRecord*> walls = FloorWalls();
    ASSERT_EQ(walls.size(), 2u);
    ASSERT_EQ(walls[0]->openings->count, 1u);
    OutlineDraws next;
    int fillPoints = 0;
    EXPECT_EQ(JointFaults(walls, 3.125, true, next, &fillPoints), "");
    EXPECT_EQ(fillPoints, 0);
    // The opening's frame and pane stand beside the walls.
    EXPECT_EQ(g_document->solids->count, 4u);
}

// One round: walls of one height joined at a point, and their openings.
struct JointRound {
    WallRound round;
    bool joint = true;  // an L, a T or an X, not a fan of walls
};

// An L, a T (its through wall straight, in two pieces drawn either way round or in one, its
// branch from the joint or to it), an X, or two to eight walls at a point, 0.1 to 0.35 m thick,
// mostly mitred (justification 0); at the origin or far out; with openings of every style near
// and across the joint, on the floor, sunk below it, up to the top or past it.
JointRound JointRoundDraw(OutlineDraws& next, int k)
{
    JointRound j;
    WallRound& round = j.round;
    static const double kPlaces[3][2] = {{0.0, 0.0}, {12345.5, -67890.25}, {-951843.0, 1082835.5}};
    round.jx = kPlaces[k % 3][0], round.jy = kPlaces[k % 3][1];
    round.height = 2.5 + 0.125 * next(8);
    const int kind = next(4);
    const double turn = 2 * PI * wall_round::Uniform(next);
    auto justification = [&] { return next(4) ? 0 : 1 + next(2); };
    auto arm = [&](double angle, double length, double thickness, int just, bool toJoint) {
        WallRoundWall w{round.jx, round.jy, round.jx + length * std::cos(angle), round.jy + length * std::sin(angle), just};
        w.thickness = thickness;
        if (toJoint) std::swap(w.x0, w.x1), std::swap(w.y0, w.y1);
        round.walls.push_back(w);
    };
    const double right = PI / 2, branch = next(2) ? right : (30 + 120 * wall_round::Uniform(next)) * PI / 180;
    std::string what;
    if (kind == 0) {
        const double a = next(2) ? right : (20 + 140 * wall_round::Uniform(next)) * PI / 180;
        for (int w = 0; w < 2; w++) arm(turn + w * a, 3 + 0.125 * next(40), (2 + next(6)) / 20.0, justification(), next(2));
        what = "an L";
    } else if (kind == 1) {
        const double t = (2 + next(6)) / 20.0, length = 3 + 0.125 * next(40);
        const int just = justification();
        if (next(4)) {
            // In two pieces, one drawn to the joint and the other on from it, either way round.
            const bool toJoint = next(2);
            arm(turn, length, t, just, toJoint);
            arm(turn + PI, length, t, just, !toJoint);
            round.walls[1].mirrors = 0;
            WallRoundMirror(&round);
            what = "a T of two pieces";
        } else {
            // In one, the branch starting on its face outside it.
            WallRoundWall w{round.jx - length * std::cos(turn), round.jy - length * std::sin(turn),
                            round.jx + length * std::cos(turn), round.jy + length * std::sin(turn), 0};
            w.thickness = t;
            if (next(2)) std::swap(w.x0, w.x1), std::swap(w.y0, w.y1);
            round.walls.push_back(w);
            what = "a T of one piece";
        }
        const bool one = round.walls.size() == 1;
        // Off a lone through wall, square to it on the side away from its body, from its face.
        double side = turn + (one ? right : branch);
        if (one) {
            const double ux = round.walls[0].x1 - round.walls[0].x0, uy = round.walls[0].y1 - round.walls[0].y0;
            // Its body lies to its left: the branch goes right.
            if (ux * std::sin(side) - uy * std::cos(side) > 0) side += PI;
        }
        arm(side, 3 + 0.125 * next(40), (2 + next(6)) / 20.0, one ? 0 : justification(), next(2));
    } else if (kind == 2) {
        const double t = (2 + next(6)) / 20.0, u = (2 + next(6)) / 20.0, length = 3 + 0.125 * next(40);
        const bool first = next(2), second = next(2);
        arm(turn, length, t, 0, first);
        arm(turn + PI, length, t, 0, !first);
        arm(turn + branch, length, u, 0, second);
        arm(turn + branch + PI, length, u, 0, !second);
        round.walls[1].mirrors = 0, round.walls[3].mirrors = 2;
        WallRoundMirror(&round);
        what = "an X";
    } else {
        const int count = 2 + next(7);
        const double least = 2 * PI / 180;
        double angle = turn, used = 0.0;
        for (int w = 0; w < count; w++) {
            arm(angle, 3 + 0.125 * next(40), (2 + next(6)) / 20.0, justification(), next(2));
            const double most = std::fmin(179.0 * PI / 180, (2 * PI - least - used) / (count - 1 - w + 1e-9));
            const double gap = least + (most - least) * wall_round::Uniform(next);
            angle += gap, used += gap;
        }
        what = std::to_string(count) + " walls at a point";
        j.joint = false;
    }
    // The openings, each placed from the joint along its wall.
    for (size_t w = 0; w < round.walls.size(); w++) {
        const WallRoundWall& wall = round.walls[w];
        const double length = std::hypot(wall.x1 - wall.x0, wall.y1 - wall.y0);
        const double jointAt = std::hypot(round.jx - wall.x0, round.jy - wall.y0);
        const bool oneThrough = kind == 1 && w == 0 && round.walls.size() == 2;
        for (int n = next(3); n > 0; n--) {
            const int style = next(3), stands = next(5);
            const double width = 0.5 + 0.125 * next(10);
            // Near the joint, across it, or past it; along a lone through wall, about the branch.
            double from = 0.125 * next(18) - 0.75;
            if (kind == 1 && w + 1 == round.walls.size() && round.walls.size() == 2) from = std::fabs(from);
            double start = jointAt < length / 2 ? jointAt + from : jointAt - from - width;
            if (oneThrough) start = jointAt + from - width / 2;
            double apron = 0.125 * next(12), height = 0.5 + 0.125 * next(10);
            if (stands == 0) apron = 0.0;                                       // a door, on the floor
            else if (stands == 1) apron = -0.25;                                // sunk below it
            else if (stands == 2) height = round.height - apron;               // up to the top
            else if (stands == 3) height = round.height - apron + 0.25;        // past it
            round.openings.push_back({w, style, start, start + width, apron, height});
            what += "; style " + std::to_string(style) + " in wall " + std::to_string(w) + " " + std::to_string(start) +
                    " to " + std::to_string(start + width) + ", apron " + std::to_string(apron) + ", height " +
                    std::to_string(height);
        }
    }
    round.what = what;
    return j;
}

// Random joints, on fixed seeds, each its own test: built without their openings, the solids of
// an L, a T or an X are their outlines' union (GEOS); with them, every solid closed, nothing of a
// wall left inside an opening and every point of the outlines outside the openings in a solid, in
// exactly one where the walls of an L, a T or an X are all mitred. Before, a window at an L's
// corner stood in the other wall's end, a branch's window in the through wall, and a quarter of
// the T's in two pieces lacked a triangle at their joint, and a fill the cut by the openings'
// union refused was left whole, standing in them.
class JointRounds : public ::testing::TestWithParam<uint32_t> {};

// Round k of a seed, built: its faults (none: empty), told with the walls it drew; *fillPoints
// counts the points inside its openings that lie in a fill.
std::string RoundFaults(GeosContext& geos, const JointRound& j, uint32_t seed, int k, int* fillPoints)
{
    WallRound bare = j.round;
    bare.openings.clear();
    UserTextSession session;
    const std::vector<WallRecord*> walls = WallRoundType(bare);
    if (walls.empty()) return "round " + std::to_string(k) + ": no walls typed";
    MaquetteRebuild();
    std::string fault = j.joint ? UnionFaults(geos.h, walls, bare.height, Vec4Make(bare.jx, bare.jy, 0)) : "";
    std::string text;
    for (const WallRoundOpening& o : j.round.openings)
        text += "(فتحة 0 0 0 " + std::to_string(walls[o.wall]->id) + " " + wall_round::Number(o.start) + " " +
                wall_round::Number(o.end) + " " + wall_round::Number(o.apron) + " " + wall_round::Number(o.height) + " " +
                std::to_string(o.style) + ") ";
    ScriptEvaluateScript(text.c_str(), 0);
    MaquetteRebuild();
    OutlineDraws points;
    points.seed = 100 * seed + k;
    fault += JointFaults(walls, bare.height, j.joint, points, fillPoints);
    if (fault.empty()) return fault;
    std::string drawn;
    for (const WallRoundWall& w : bare.walls)
        drawn += " (" + wall_round::Number(w.x0) + " " + wall_round::Number(w.y0) + " " + wall_round::Number(w.x1) + " " +
                 wall_round::Number(w.y1) + ", " + std::to_string(w.justification) + ", " + std::to_string(w.thickness) + ")";
    return "round " + std::to_string(k) + ", " + j.round.what + "; height " + std::to_string(bare.height) + ", walls" +
           drawn + ":" + fault;
}

TEST_P(JointRounds, AreOpenThroughAndLeaveNoGap)
{
    GeosContext geos;
    OutlineDraws next;
    next.seed = 7100 + GetParam();
    const int rounds = RandomRounds(30, 3);
    int wrong = 0, fillPoints = 0, fillRounds = 0;
    for (int k = 0; k < rounds; k++) {
        const int before = fillPoints;
        const std::string fault = RoundFaults(geos, JointRoundDraw(next, k), GetParam(), k, &fillPoints);
        fillRounds += fillPoints != before;
        if (!fault.empty() && ++wrong <= 5) ADD_FAILURE() << fault;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(fillPoints, 0) << "points inside openings lie in the fills of " << fillRounds << " of " << rounds << " joints";
}

INSTANTIATE_TEST_SUITE_P(Seeds, JointRounds, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// Rounds that 2,000 rounds a seed found wrong, each drawn on its seed and built alone. X joints
// far out whose openings took all of the fill but a sheet thinner than the rounding there left
// a fill of no volume, turned inside out (seed 2, 3, 4 and 6); and points drawn on a joint
// outline's edges, or on an opening's face, were asked to lie in a solid (seed 1 and 5).
TEST(JointRoundsFound, AreOpenThroughAndLeaveNoGap)
{
    const struct {
        uint32_t seed;
        int round;
    } found[] = {{2, 1273}, {3, 235}, {4, 1267}, {6, 994}, {1, 534}, {5, 430}};
    GeosContext geos;
    for (const auto& f : found) {
        OutlineDraws next;
        next.seed = 7100 + f.seed;
        for (int k = 0; k < f.round; k++) JointRoundDraw(next, k);
        int fillPoints = 0;
        EXPECT_EQ(RoundFaults(geos, JointRoundDraw(next, f.round), f.seed, f.round, &fillPoints), "") << "seed " << f.seed;
        EXPECT_EQ(fillPoints, 0) << "seed " << f.seed << ", round " << f.round;
    }
}


}  // namespace
