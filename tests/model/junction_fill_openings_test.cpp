// Openings near a junction, typed as the user's own text and built by the user's rebuild: an
// opening cuts every solid of its wall, the junction's fill included, at any angle between the
// walls, and a fill no opening reaches is made as it always was.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/framed_cut.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "base/work.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/geometry/geos_reference.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_geos.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/junction_probes.h"
#include "tests/model/junction_rounds.h"
#include "tests/model/opening_outlines.h"
#include "tests/model/wall_rounds.h"
#include "tests/support/user_text_session.h"

namespace {

double TotalVolume()
{
    double v = 0.0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) v += SolidVolume(s);
    return v;
}

std::string Walls(const std::vector<double>& degrees, double length)
{
    std::string text;
    for (const double a : degrees) {
        const double r = a * PI / 180;
        text += "(جدار 0 0 0 0 3 0 0 " + wall_round::Number(length * std::cos(r)) + " " + wall_round::Number(length * std::sin(r)) + ") ";
    }
    return text;
}

std::string Opening(const WallRecord* wall, double start, double end, double apron, double height, int style)
{
    using wall_round::Number;
    return "(فتحة 0 0 0 " + std::to_string(wall->id) + " " + Number(start) + " " + Number(end) + " " + Number(apron) +
           " " + Number(height) + " " + std::to_string(style) + ")";
}

std::vector<WallRecord*> FloorWalls()
{
    std::vector<WallRecord*> walls;
    for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) walls.push_back(w);
    return walls;
}

// `count` walls 8 m long from the origin, evenly turned, typed as the user's text: the floor's walls.
std::vector<WallRecord*> HubWalls(int count)
{
    std::vector<double> degrees;
    for (int k = 0; k < count; k++) degrees.push_back(360.0 * k / count);
    ScriptEvaluateScript(Walls(degrees, 8).c_str(), 0);
    return FloorWalls();
}

// The joint's fill cut, every solid closed and nothing of any wall of the floor left in an opening.
void ExpectFillCutAndEveryOpeningOpen()
{
    const SolidRecord* fill = Fill();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->shapeCode, SOLID_SHAPE_SUBTRACTION);
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->faces->count) {
            EXPECT_TRUE(SolidIsClosed(s, true)) << "a solid of element " << s->ownerId;
        }
    for (const WallRecord* w : FloorWalls())
        for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) EXPECT_EQ(ClosedShare(o), 0.0);
}

// Walls from one point, 20 m long, at the angles given, and an opening of each style near the
// joint in one of them (a window, a door, an arch, an ellipse), typed at once or once the walls
// were built, by the user or as a text from outside whose rebuild makes only what it changed:
// nothing of the opening's wall, its joint's fill included, is left inside it, and every solid
// is closed. Before, the fill between walls at 5 degrees closed 44 % of a window a metre from the
// joint, and at 15 degrees a quarter of a door beside it.
TEST(JunctionFillOpenings, AnOpeningNearTheJointCutsTheFillAtAnyAngle)
{
    const struct {
        std::vector<double> walls;  // degrees
        size_t host;
        double start, end, apron, height;
        int style;
        int later;  // typed after the walls were built: 1 by the user, 2 by a text from outside
    } cases[] = {
        {{0, 1}, 0, 1, 2, 1.2, 1, 0, 0},
        {{0, 1, 91}, 0, 1, 2, 1.2, 1, 0, 0},
        {{0, 1, 91}, 1, 3, 4.5, 0, 2.2, 2, 1},
        {{0, 5}, 0, 0.5, 1.5, 0, 2.1, 0, 0},
        {{0, 5, 90}, 0, 1, 2, 1.2, 1, 0, 0},
        {{0, 5, 90}, 1, 0.25, 1.75, 0.5, 1.5, 1, 2},
        {{0, 15}, 1, 0.25, 1.25, 0, 2.1, 0, 0},
        {{0, 15, 105}, 0, 0.25, 1.25, 0, 2.1, 0, 0},
        {{0, 15, 105}, 0, 0.5, 1.5, 0.75, 1.5, 2, 1},
        {{0, 30}, 0, 0.25, 1.25, 0.75, 1.5, 1, 0},
        {{0, 30, 120}, 1, 0.125, 1.125, 0, 2.1, 0, 0},
        {{0, 90}, 0, -0.5, 1, 0, 2.1, 0, 0},
        {{0, 90, 180}, 0, -0.5, 1, 0.5, 1.5, 2, 0},
        {{0, 90, 180}, 1, -1, 1, 0, 2.1, 0, 2},
    };
    for (const auto& c : cases) {
        std::string name = "walls at";
        for (double a : c.walls) name += " " + std::to_string(static_cast<int>(a));
        SCOPED_TRACE(name + ", an opening of style " + std::to_string(c.style) + " in wall " + std::to_string(c.host) +
                     (c.later == 1 ? ", typed later" : c.later == 2 ? ", typed later from outside" : ""));
        UserTextSession session;
        ScriptEvaluateScript(Walls(c.walls, 20).c_str(), 0);
        const std::vector<WallRecord*> walls = FloorWalls();
        ASSERT_EQ(walls.size(), c.walls.size());
        if (c.later) MaquetteRebuild();
        ScriptEvaluateScript(Opening(walls[c.host], c.start, c.end, c.apron, c.height, c.style).c_str(), 0);
        if (c.later == 2) MaquetteRebuildNoted();
        else MaquetteRebuild();
        const OpeningRecord* o = static_cast<const OpeningRecord*>(walls[c.host]->openings->tail->item);
        EXPECT_EQ(ClosedShare(o), 0.0);
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            if (s->faces->count == 0) continue;
            EXPECT_TRUE(SolidIsClosed(s, true)) << "a solid of element " << s->ownerId;
        }
    }
}

// The reporter's text: three walls from one point at 0, 5 and 90 degrees, a window a metre along
// the first, 1.2 m tall. The window takes its whole volume through the wall out of the wall and
// the fill together (0.3 m3: it took the wall's 0.169 before and nothing of the fill), and the
// fill stays one closed solid.
TEST(JunctionFillOpenings, TheReportersWindowIsOpenThroughTheFill)
{
    const std::string walls = "(جدار 0 0 0 0 3 0 0 10 0) (جدار 0 0 0 0 3 0 0 9.961946980917455 0.8715574274765816) "
                              "(جدار 0 0 0 0 3 0 0 0 10)";
    double volume[2];
    size_t solids[2];
    for (int window = 0; window < 2; window++) {
        UserTextSession session;
        ScriptEvaluateScript((walls + (window ? " (فتحة 0 0 0 7 1 2 1 1.2 0)" : "")).c_str(), 0);
        MaquetteRebuild();
        volume[window] = TotalVolume();
        solids[window] = g_document->solids->count;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) EXPECT_TRUE(SolidIsClosed(s, true));
        if (window) {
            const WallRecord* first = static_cast<const WallRecord*>(g_document->currentFloor->walls->head->item);
            ASSERT_EQ(first->openings->count, 1u);
            const OpeningRecord* o = static_cast<const OpeningRecord*>(first->openings->head->item);
            EXPECT_EQ(ClosedShare(o), 0.0);
            // The frame and glazing the window adds.
            for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                if (s->ownerId == o->id) volume[window] -= SolidVolume(s), solids[window]--;
        }
    }
    EXPECT_EQ(solids[1], solids[0]);
    EXPECT_NEAR(volume[0] - volume[1], 1.0 * 1.2 * 0.25, 1e-9);
}

// A fill that no opening reaches is made exactly as without the openings: walls at a point
// and a fan whose openings stand away from the joint, and past the walls' top.
TEST(JunctionFillOpenings, AFillNoOpeningReachesIsMadeAsBefore)
{
    for (const std::vector<double>& degrees : {std::vector<double>{0, 120, 240},
                                               std::vector<double>{0, 5, 90}, std::vector<double>{0, 30, 120}}) {
        std::vector<std::vector<double>> points[2];
        for (int openings = 0; openings < 2; openings++) {
            UserTextSession session;
            ScriptEvaluateScript(Walls(degrees, 20).c_str(), 0);
            if (openings)
                for (const WallRecord* w : FloorWalls())
                    ScriptEvaluateScript((Opening(w, 6, 7, 0.5, 1, 0) + Opening(w, -1, 3, 3.25, 1, 0)).c_str(), 0);
            MaquetteRebuild();
            const SolidRecord* fill = Fill();
            ASSERT_NE(fill, nullptr);
            for (const PointNode* v : ListItems<PointNode>(fill->vertices))
                points[openings].push_back({v->position.x, v->position.y, v->position.z});
        }
        EXPECT_EQ(points[1], points[0]);
    }
}

// The length within the polygon of the line x = c, by GEOS.
double AcrossAt(GEOSContextHandle_t h, const GEOSGeometry* polygon, double c)
{
    GEOSCoordSequence* points = GEOSCoordSeq_create_r(h, 2, 2);
    GEOSCoordSeq_setXY_r(h, points, 0, c, -1e9);
    GEOSCoordSeq_setXY_r(h, points, 1, c, 1e9);
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, points);
    GEOSGeometry* within = GEOSIntersection_r(h, polygon, line);
    double length = 0.0;
    if (within) GEOSLength_r(h, within, &length);
    for (GEOSGeometry* g : {line, within})
        if (g) GEOSGeom_destroy_r(h, g);
    return length;
}

// The fill's volume by GEOS less what openings of any style in one wall take of it: in the
// wall's frame the fill is its plan (x along, y across) times the junction's height, and the
// openings take at each x the plan's width within the wall times their outlines' union's height
// within the fill; both are linear between their corners' places along the wall, so two Gauss
// points a stretch integrate their product exactly. NaN for a plan that crosses itself.
double FillLessOpeningsByGeos(GEOSContextHandle_t h, const JunctionRecord* j, const std::vector<const OpeningRecord*>& openings)
{
    const WallRecord* wall = openings.front()->wall;
    const double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
    const double horizontal = std::hypot(dx, dy), ux = dx / horizontal, uy = dy / horizontal;
    const bool atStart = wall->startJunction == j;
    const Vec4& own = atStart ? wall->start : wall->end;
    const double along = atStart ? 0.0 : horizontal;
    geos_reference::Outline plan;
    for (const PointNode* p : ListItems<PointNode>(j->outline->points)) {
        const double x = p->position.x - own.x, y = p->position.y - own.y;
        plan.push_back({along + x * ux + y * uy, y * ux - x * uy});
    }
    const double t = CompositeThickness(wall->composite);
    const double lo = wall->justification == 2 ? -t : wall->justification == 1 ? -t / 2 : 0.0;
    std::vector<GEOSGeometry*> outlines;
    bool simple = true;
    for (const OpeningRecord* o : openings) {
        geos_reference::Outline outline;
        for (const auto& p : OpeningOutline(o)) outline.push_back({p[0], p[1]});
        outlines.push_back(geos_reference::Polygon(h, outline));
        simple = simple && outlines.back() && GEOSisValid_r(h, outlines.back()) == 1;
    }
    GEOSGeometry* opening = nullptr;
    if (simple) {
        GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, outlines.data(),
                                                        static_cast<unsigned>(outlines.size()));
        opening = GEOSUnaryUnion_r(h, all);
        GEOSGeom_destroy_r(h, all);
    } else {
        for (GEOSGeometry* g : outlines)
            if (g) GEOSGeom_destroy_r(h, g);
    }
    const geos_reference::Outline strip = {{-1e4, lo}, {1e4, lo}, {1e4, lo + t}, {-1e4, lo + t}};
    const geos_reference::Outline height = {{-1e4, 0}, {1e4, 0}, {1e4, j->height}, {-1e4, j->height}};
    GEOSGeometry* fill = geos_reference::Polygon(h, plan);
    GEOSGeometry* band = geos_reference::Polygon(h, strip);
    GEOSGeometry* high = geos_reference::Polygon(h, height);
    const bool valid = fill && band && opening && high && GEOSisValid_r(h, fill) == 1;
    GEOSGeometry* inWall = valid ? GEOSIntersection_r(h, fill, band) : nullptr;
    GEOSGeometry* inFill = valid ? GEOSIntersection_r(h, opening, high) : nullptr;
    double whole = 0.0, taken = 0.0;
    const bool measured = inWall && inFill && GEOSArea_r(h, fill, &whole) == 1;
    if (measured) {
        // Where either's corners lie along the wall.
        std::vector<double> places;
        for (const GEOSGeometry* g : {inWall, inFill}) {
            GEOSGeometry* corners = GEOSGeom_extractUniquePoints_r(h, g);
            for (int k = 0, n = corners ? GEOSGetNumGeometries_r(h, corners) : 0; k < n; k++) {
                double x = 0.0;
                if (GEOSGeomGetX_r(h, GEOSGetGeometryN_r(h, corners, k), &x) == 1) places.push_back(x);
            }
            if (corners) GEOSGeom_destroy_r(h, corners);
        }
        std::sort(places.begin(), places.end());
        const double gauss = 0.5 / std::sqrt(3.0);
        for (size_t k = 0; k + 1 < places.size(); k++) {
            const double a = places[k], b = places[k + 1];
            if (b <= a) continue;
            for (const double x : {(a + b) / 2 - gauss * (b - a), (a + b) / 2 + gauss * (b - a)})
                taken += (b - a) / 2 * AcrossAt(h, inWall, x) * AcrossAt(h, inFill, x);
        }
    }
    for (GEOSGeometry* g : {fill, band, opening, high, inWall, inFill})
        if (g) GEOSGeom_destroy_r(h, g);
    return measured ? whole * j->height - taken : NAN;
}

double FillLessAnOpeningByGeos(GEOSContextHandle_t h, const JunctionRecord* j, const OpeningRecord* o)
{
    return FillLessOpeningsByGeos(h, j, {o});
}

// Walls at a point (three to six, each of its own thickness, no two within a degree), at the
// origin and far out, with a window or door of one of them near the joint: the fill closed and
// of GEOS's volume.
TEST(JunctionFillOpenings, RandomFansKeepTheirFillClosedAndOfGeosVolume)
{
    GeosContext geos;
    OutlineDraws next;
    next.seed = 1207;
    int reached = 0, wrong = 0;
    for (int k = 0, rounds = RandomRounds(160, 12); k < rounds; k++) {
        WallRound round = WallRoundDraw(next, wall_round::FAMILY_COUNT - 1, -1, -1, true);
        // Only walls of the first justification are joined.
        for (WallRoundWall& w : round.walls) w.justification = 0;
        const size_t host = next(static_cast<int>(round.walls.size()));
        const WallRoundWall& w = round.walls[host];
        const bool atStart = w.x0 == round.jx && w.y0 == round.jy;
        const double length = std::hypot(w.x1 - w.x0, w.y1 - w.y0), from = 0.125 * next(8) - 0.5;
        const double width = 0.5 + 0.125 * next(8), start = atStart ? from : length - from - width;
        round.openings = {{host, 0, start, start + width, next(2) ? 0.0 : 0.125 * next(12), 0.5 + 0.125 * next(16)}};
        UserTextSession session;
        const std::vector<WallRecord*> walls = WallRoundType(round);
        ASSERT_FALSE(walls.empty());
        MaquetteRebuild();
        const SolidRecord* fill = Fill();
        const JunctionRecord* j = atStart ? walls[host]->startJunction : walls[host]->endJunction;
        if (!fill || !j || !j->outline || j->outline->points->count < 3) continue;
        const OpeningRecord* o = static_cast<const OpeningRecord*>(walls[host]->openings->head->item);
        const double right = FillLessAnOpeningByGeos(geos.h, j, o), volume = SolidVolume(fill);
        if (std::isnan(right)) continue;
        const double rounding = 1e-9 * right + 4.0 * SolidArea(fill) * WallRoundResolution(fill);
        reached += fill->shapeCode == SOLID_SHAPE_SUBTRACTION;
        const ::testing::AssertionResult closed = SolidIsClosed(fill, true);
        if ((!closed || !(std::fabs(volume - right) <= rounding)) && ++wrong <= 5)
            ADD_FAILURE() << "round " << k << ", " << round.what << ": " << closed.message() << ", volume " << volume
                          << " for GEOS's " << right;
    }
    EXPECT_EQ(wrong, 0);
    // Most rounds' openings reach the fill.
    EXPECT_GT(reached, RandomRounds(160, 12) / 2);
}

// The reporters' joints: three walls from one point with a door sunk below the floor and an
// arch up to the top at the first wall's joint end; three walls, two of them a degree apart,
// with an ellipse standing on the floor across a joint. Where an opening touched the fill's top
// or bottom the exact cut refused, the plain boolean's open fill was kept (58 and 149 edges
// unmatched) and most of the openings stayed filled.
TEST(JunctionFillOpenings, OpeningsTouchingTheFillsTopOrBottomCutItClosed)
{
    for (const char* text :
         {"(جدار 0 0 0 0 2.875 0 0 -5.125 3.0) (جدار 0 0 0 0 2.875 0 0 -5.25 -9.0) (جدار 0 0 0 0 2.875 0 0 4.875 -2.5) "
          "(فتحة 0 0 0 7 0.0 0.875 -0.25 2.875 0) (فتحة 0 0 0 7 -0.125 1.875 1.125 1.75 2)",
          "(جدار 0 0 0 0 2.8 26.6 -26.3 0 0) (جدار 0 0 0 0 2.8 0 0 -26.7 -26.1) (جدار 0 0 0 0 2.8 0 0 -26.6 -27) "
          "(فتحة 0 0 0 7 37.2 37.4 0.9 1.6 0) (فتحة 0 0 0 8 -0.1 0.38 0 1.1 1)"}) {
        SCOPED_TRACE(text);
        UserTextSession session;
        ScriptEvaluateScript(text, 0);
        MaquetteRebuild();
        ExpectFillCutAndEveryOpeningOpen();
    }
}

uint64_t s_units = 0;

// The maquette rebuilt, the units its work charged counted.
uint64_t RebuildCountingUnits()
{
    bool (*outer)(uint64_t) = g_workShouldStop;
    s_units = 0;
    g_workShouldStop = [](uint64_t u) { return (s_units += u) == 0; };
    MaquetteRebuild();
    g_workShouldStop = outer;
    return s_units;
}

// Eight walls from one point, the first with K ellipses a metre wide over the joint's fill, each
// 0.4/K m along and a little up from the one before, all overlapping: the fill cut, closed, of
// GEOS's volume less their union, nothing of any wall left in an ellipse; and the work charged
// for the rebuild grows about as K does. Before, their union took K^2.6 of the time.
TEST(JunctionFillOpenings, OverlappingEllipsesOverTheFillCutItAsTheirUnion)
{
    GeosContext geos;
    const int counts[] = {4, 16};
    uint64_t work[2] = {0, 0};
    for (int c = 0; c < 2; c++) {
        const int count = counts[c];
        SCOPED_TRACE(std::to_string(count) + " ellipses");
        UserTextSession session;
        ScriptEvaluateScript(Walls({0, 45, 90, 135, 180, 225, 270, 315}, 20).c_str(), 0);
        const std::vector<WallRecord*> walls = FloorWalls();
        ASSERT_EQ(walls.size(), 8u);
        std::string text;
        for (int k = 0; k < count; k++) {
            const double start = 0.05 + 0.4 * k / count;
            text += Opening(walls[0], start, start + 1.0, 0.5 + 0.5 * k / count, 1.5, 1) + " ";
        }
        ScriptEvaluateScript(text.c_str(), 0);
        work[c] = RebuildCountingUnits();
        const SolidRecord* fill = Fill();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->shapeCode, SOLID_SHAPE_SUBTRACTION);
        EXPECT_TRUE(SolidIsClosed(fill, true));
        std::vector<const OpeningRecord*> openings;
        for (const OpeningRecord* o : ListItems<OpeningRecord>(walls[0]->openings)) openings.push_back(o);
        ASSERT_EQ(openings.size(), static_cast<size_t>(count));
        const JunctionRecord* j = static_cast<const JunctionRecord*>(g_document->currentFloor->junctions->head->item);
        const double right = FillLessOpeningsByGeos(geos.h, j, openings);
        ASSERT_FALSE(std::isnan(right));
        EXPECT_NEAR(SolidVolume(fill), right, 1e-9 * right + 4.0 * SolidArea(fill) * WallRoundResolution(fill));
        for (const OpeningRecord* o : openings) EXPECT_EQ(ClosedShare(o), 0.0);
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->faces->count) {
            EXPECT_TRUE(SolidIsClosed(s, true)) << "a solid of element " << s->ownerId;
        }
    }
    EXPECT_LT(work[1], 2 * 4 * work[0]) << work[0] << " units for 4, " << work[1] << " for 16";
}

// Walls from one point whose openings mix their styles near the joint, a window, an ellipse, an
// arch up to the top and a door on the floor in turn, 8 and 16 of them: every solid closed, the
// fill cut, and nothing of a wall or the fill left in any opening. Their union, made of unions
// of cuts that cross near the point, is looked over once, not again at each boolean.
TEST(JunctionFillOpenings, MixedOpeningsAtManyWallsCutTheFillClosed)
{
    struct Kind {
        double apron, height;
        int style;
    };
    const Kind kinds[] = {{0.9, 1.2, 0}, {0.5, 1.5, 1}, {1.0, 2.0, 2}, {0.0, 2.1, 0}};
    for (const int count : {8, 16}) {
        SCOPED_TRACE(std::to_string(count) + " walls");
        std::vector<double> degrees;
        for (int k = 0; k < count; k++) degrees.push_back(360.0 * k / count);
        UserTextSession session;
        ScriptEvaluateScript(Walls(degrees, 8).c_str(), 0);
        const std::vector<WallRecord*> walls = FloorWalls();
        ASSERT_EQ(walls.size(), static_cast<size_t>(count));
        std::string text;
        for (int k = 0; k < count; k++) {
            const Kind& kind = kinds[k % 4];
            text += Opening(walls[k], 0.1, 0.9, kind.apron, kind.height, kind.style) + " ";
        }
        ScriptEvaluateScript(text.c_str(), 0);
        MaquetteRebuild();
        ExpectFillCutAndEveryOpeningOpen();
    }
}

// Eight walls from one point, 8 m long, each with an opening near the joint: windows, ellipses,
// arches, or the four kinds in turn. The fill's cut takes about the same time a face of the
// fill it makes whatever the style, so the work charged for the rebuild, a face of the fill,
// is about that of the windows (whose faces the cut makes in plain planes) for each. Before,
// the faces the cut triangulated again in the fill's long rationals were charged a flat step
// each: ellipses, arches and the mix came to half the windows' units a face, a third of their
// time.
TEST(JunctionFillOpenings, TheWorkChargedForAHubGrowsWithTheFacesItsFillIsCutInto)
{
    struct Kind {
        double apron, height;
        int style;
    };
    const Kind window{0.9, 1.2, 0}, ellipse{0.5, 1.5, 1}, arch{1.0, 2.0, 2}, door{0.0, 2.1, 0};
    const std::vector<std::vector<Kind>> hubs = {{window}, {ellipse}, {arch}, {window, ellipse, arch, door}};
    const char* const names[] = {"windows", "ellipses", "arches", "the mix"};
    double perFace[4] = {0, 0, 0, 0};
    for (size_t h = 0; h < hubs.size(); h++) {
        SCOPED_TRACE(names[h]);
        UserTextSession session;
        const std::vector<WallRecord*> walls = HubWalls(8);
        ASSERT_EQ(walls.size(), 8u);
        std::string text;
        for (size_t k = 0; k < walls.size(); k++) {
            const Kind& kind = hubs[h][k % hubs[h].size()];
            text += Opening(walls[k], 0.1, 0.9, kind.apron, kind.height, kind.style) + " ";
        }
        ScriptEvaluateScript(text.c_str(), 0);
        const uint64_t units = RebuildCountingUnits();
        ExpectFillCutAndEveryOpeningOpen();
        const SolidRecord* fill = Fill();
        ASSERT_NE(fill, nullptr);
        perFace[h] = static_cast<double>(units) / fill->faces->count;
    }
    for (size_t h = 1; h < hubs.size(); h++) {
        EXPECT_GT(perFace[h], 0.75 * perFace[0]) << names[h] << ": " << perFace[h] << " units a face, windows " << perFace[0];
        EXPECT_LT(perFace[h], 3.0 * perFace[0]) << names[h] << ": " << perFace[h] << " units a face, windows " << perFace[0];
    }
}

// `count` walls from one point, each with an opening of `style` 0.1-0.9 m from the joint, 0.5 to
// 1.5 m up: the fill comes out cut, closed and open through every opening, no face of the cut
// triangulated again in more than 60 pieces at once.
static void ExpectHubCutInFewPiecesAtOnce(int count, int style)
{
    UserTextSession session;
    const std::vector<WallRecord*> walls = HubWalls(count);
    ASSERT_EQ(walls.size(), static_cast<size_t>(count));
    MaquetteRebuild();
    ASSERT_NE(Fill(), nullptr);
    const double whole = SolidVolume(Fill());
    std::string text;
    for (const WallRecord* w : walls) text += Opening(w, 0.1, 0.9, 0.5, 1.5, style) + " ";
    ScriptEvaluateScript(text.c_str(), 0);
    FramedCutMostPiecesAtOnce();
    MaquetteRebuild();
    const std::size_t most = FramedCutMostPiecesAtOnce();
    ExpectFillCutAndEveryOpeningOpen();
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 60u);
    EXPECT_GT(SolidVolume(Fill()), 0.5 * whole);
    EXPECT_LT(SolidVolume(Fill()), whole);
}

// Sixteen walls from one point, each with an ellipse 0.1-0.9 m from the joint: each of the fill's
// tall sides is crossed by its neighbours' cuts along curves, and was triangulated again in one
// go in 164 pieces of long rationals (0.14-0.4 s with no stop read); cut in bands, each face of
// the cut is triangulated in far fewer at once, and the fill comes out as it did, closed, open
// through every ellipse.
TEST(JunctionFillOpenings, ManyCurvedOpeningsCutTheFillInBandsOfFewPiecesAtOnce)
{
    ExpectHubCutInFewPiecesAtOnce(16, 1);
}

// Forty walls from one point, each with an arch 0.1-0.9 m from the joint, all of one sill and
// springing line: their cuts overlap about the joint, and united whole, pair by pair, the union's
// faces in the sills' plane were triangulated again in each union, in up to 110 pieces of long
// rationals at once with no stop read. Their straight parts are united in plan, their tops
// after; the fill comes out closed, open through every arch.
TEST(JunctionFillOpenings, ManyArchesOfOneSillCutTheFillInFewPiecesAtOnce)
{
    ExpectHubCutInFewPiecesAtOnce(40, 2);
}

// Forty walls of 6 m from one point, each with an arch from the joint to a metre from it, its sill
// at 0.9 m and its crown at the walls' 3 m top: split into their straight parts and tops, the
// parts' union is refused, and the fill was left whole in every arch after 70-99 s. The arches'
// cuts whole cut it instead, none of the solids cut cut by cut: cut, closed and open through
// every arch.
TEST(JunctionFillOpenings, ArchesWhoseSplitIsRefusedCutTheFillWhole)
{
    UserTextSession session;
    std::vector<double> degrees;
    for (int k = 0; k < 40; k++) degrees.push_back(360.0 * k / 40);
    ScriptEvaluateScript(Walls(degrees, 6).c_str(), 0);
    std::string text;
    for (const WallRecord* w : FloorWalls()) text += Opening(w, 0.0, 1.0, 0.9, 2.1, 2) + " ";
    ScriptEvaluateScript(text.c_str(), 0);
    FramedCutsEachInTurn();
    MaquetteRebuild();
    EXPECT_EQ(FramedCutsEachInTurn(), 0u);
    ExpectFillCutAndEveryOpeningOpen();
}

// Random joints of two to six walls from one point, the angles between them 0.5 to 179
// degrees, at the origin and far out, with an opening of any style near or across the joint,
// standing on the floor, sunk below it, up to the top or between: every solid closed, no point
// inside the opening left in its wall or the junction's fill, and each wall and the fill of
// GEOS's volume (a wall a neighbour's opening reaches into no more than that). Before, an
// opening touching the fill's top or bottom left it open and filled.
TEST(JunctionFillOpenings, RandomJointsCutByOpeningsOfEveryStyleStayClosed)
{
    GeosContext geos;
    OutlineDraws next;
    next.seed = 4021;
    const int rounds = RandomRounds(36, 4);
    int reached = 0, wrong = 0;
    for (int k = 0; k < rounds; k++) {
        WallRound round;
        const int count = 2 + next(5);
        static const double kPlaces[3][2] = {{0.0, 0.0}, {12345.5, -67890.25}, {-951843.0, 1082835.5}};
        round.jx = kPlaces[k % 3][0], round.jy = kPlaces[k % 3][1];
        const double least = 0.5 * PI / 180;
        double angle = 2 * PI * wall_round::Uniform(next), used = 0.0;
        std::string what = std::to_string(count) + " walls at";
        for (int w = 0; w < count; w++) {
            const double length = 3.0 + 0.125 * next(40);
            round.walls.push_back({round.jx, round.jy, round.jx + length * std::cos(angle), round.jy + length * std::sin(angle), 0});
            what += " " + std::to_string(angle * 180 / PI);
            // A gap of 0.5 to 179 degrees that leaves room for those still to come and the last one.
            const double most = std::fmin(179.0 * PI / 180, (2 * PI - least - used) / (count - 1 - w));
            const double gap = least + (most - least) * wall_round::Uniform(next);
            angle += gap, used += gap;
        }
        // One opening, or two in one wall or two: the fill's volume is checked against one.
        const int openings = 1 + next(2);
        for (int n = 0; n < openings; n++) {
            const size_t host = next(count);
            const int style = next(3), stands = next(4);
            const double from = 0.125 * next(12) - 0.75, width = 0.5 + 0.125 * next(10);
            double apron = 0.125 * next(12), height = 0.5 + 0.125 * next(10);
            if (stands == 0) apron = 0.0;                         // on the floor
            else if (stands == 1) apron = -0.25;                  // sunk below it
            else if (stands == 2) height = round.height - apron;  // up to the top
            round.openings.push_back({host, style, from, from + width, apron, height});
            what += "; style " + std::to_string(style) + " in wall " + std::to_string(host) + " from " + std::to_string(from) +
                    ", apron " + std::to_string(apron) + ", height " + std::to_string(height);
        }
        round.what = what;
        UserTextSession session;
        const std::vector<WallRecord*> walls = WallRoundType(round);
        ASSERT_FALSE(walls.empty());
        MaquetteRebuild();
        std::string fault;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            const ::testing::AssertionResult closed = s->faces->count ? SolidIsClosed(s, true) : ::testing::AssertionSuccess();
            if (!closed) fault += " a solid of element " + std::to_string(s->ownerId) + " open: " + closed.message();
        }
        for (const WallRecord* w : walls)
            for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
                const double share = ClosedShare(o);
                if (share != 0.0) fault += " " + std::to_string(share) + " of an opening's points filled;";
            }
        for (const WallRecord* w : walls) {
            const double right = WallVolumeByGeos(geos.h, w);
            for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                if (s->ownerId == w->id && s != Fill() &&
                    (WallNeighboursReach(geos.h, w)
                         ? !(SolidVolume(s) <= right + 1e-8 * right + 4.0 * SolidArea(s) * WallRoundResolution(s))
                         : !(std::fabs(SolidVolume(s) - right) <= 1e-8 * right + 4.0 * SolidArea(s) * WallRoundResolution(s))))
                    fault += " wall " + std::to_string(w->id) + " of volume " + std::to_string(SolidVolume(s)) + " for " + std::to_string(right) + ";";
        }
        const SolidRecord* fill = Fill();
        const WallRecord* host = walls[round.openings[0].wall];
        const JunctionRecord* j = host->startJunction;
        if (fill && j && j->outline && j->outline->points->count >= 3) {
            reached += fill->shapeCode == SOLID_SHAPE_SUBTRACTION;
            const OpeningRecord* o = static_cast<const OpeningRecord*>(host->openings->head->item);
            const double right = FillLessAnOpeningByGeos(geos.h, j, o), volume = SolidVolume(fill);
            if (openings == 1 && !std::isnan(right) && !(std::fabs(volume - right) <= 1e-9 * right + 4.0 * SolidArea(fill) * WallRoundResolution(fill)))
                fault += " the fill of volume " + std::to_string(volume) + " for GEOS's " + std::to_string(right) + ";";
        }
        if (!fault.empty() && ++wrong <= 5) ADD_FAILURE() << "round " << k << ", " << round.what << ":" << fault;
    }
    EXPECT_EQ(wrong, 0);
    // Most rounds' openings reach the fill.
    EXPECT_GT(reached, rounds / 2);
}

// The text moved by (dx, dy): each wall's last four numbers are its ends.
std::string Moved(const std::string& text, double dx, double dy)
{
    const std::string wall = "(جدار";
    std::string moved;
    size_t at = 0;
    for (size_t found; (found = text.find(wall, at)) != std::string::npos;) {
        const size_t end = text.find(')', found);
        std::istringstream in(text.substr(found + wall.size(), end - found - wall.size()));
        std::vector<double> numbers;
        for (double v; in >> v;) numbers.push_back(v);
        moved += text.substr(at, found - at) + wall;
        for (size_t k = 0; k < numbers.size(); k++)
            moved += " " + junction_round::Number(numbers[k] + (k + 4 < numbers.size() ? 0.0 : (numbers.size() - k) % 2 ? dy : dx));
        at = end;
    }
    return moved + text.substr(at);
}

// The reporter's joint, typed as it was, at the origin and far out (under the sanitizers at the
// origin only: its cut is the costly one, made of each cut in turn): five walls from one point,
// one of the middle justification and two 2.9 degrees apart, with an ellipse standing on the
// floor, a sunk arch and a window at the joint. The union of the openings' cuts held a point
// twice, two fans of faces about it, and the subtraction that took it ended the process. Every
// solid is closed and no opening holds a point of its wall or of the fill.
TEST(JunctionFillOpenings, TheReportersJointIsMadeClosedAndOpenThroughTheFill)
{
    std::ifstream in(std::string(OKF_TEST_DATA) + "/joints/five_walls_ellipse_arch_window.scm");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    for (int k = 0, places = RandomRounds(2, 1); k < places; k++) {
        const auto& place = junction_round::kPlaces[k];
        SCOPED_TRACE("at " + std::to_string(place[0]) + ", " + std::to_string(place[1]));
        UserTextSession session;
        ScriptEvaluateScript(Moved(text.str(), place[0], place[1]).c_str(), 0);
        MaquetteRebuild();
        ASSERT_EQ(g_document->currentFloor->junctions->count, 1u);
        ExpectFillCutAndEveryOpeningOpen();
    }
}

// Three walls from one point with an ellipse on the floor, an arch past the top and two doors
// ending at the joint, typed as a user did, at the origin and far out: the cuts of two walls
// touch along an edge of their own, and their union, no surface of one edge between two faces,
// was refused; the fill was then cut opening by opening, in rationals that grew with each, in
// 18 s. The cuts that touch are taken out beside the union: the fill comes out cut, closed and
// open through every opening, none of the solids cut cut by cut.
TEST(JunctionFillOpenings, CutsThatTouchAtAJointAreTakenOutBesideTheirUnion)
{
    std::ifstream in(std::string(OKF_TEST_DATA) + "/joints/three_walls_four_openings.scm");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    double volume[2] = {0.0, 0.0};
    for (int k = 0; k < 2; k++) {
        const auto& place = junction_round::kPlaces[k];
        SCOPED_TRACE("at " + std::to_string(place[0]) + ", " + std::to_string(place[1]));
        UserTextSession session;
        ScriptEvaluateScript(Moved(text.str(), place[0], place[1]).c_str(), 0);
        FramedCutsEachInTurn();
        MaquetteRebuild();
        EXPECT_EQ(FramedCutsEachInTurn(), 0u);
        ASSERT_EQ(g_document->currentFloor->junctions->count, 1u);
        ExpectFillCutAndEveryOpeningOpen();
        ASSERT_NE(Fill(), nullptr);
        volume[k] = SolidVolume(Fill());
    }
    EXPECT_NEAR(volume[1], volume[0], 1e-6 * volume[0]);
}

// Five walls at the origin with five openings reaching their joint's fill, kept of the eight
// walls and eighteen openings a user met, whose fill the cut by the openings' union refuses: the
// cut by each opening in turn must make it, closed and open through every opening. On the eight
// walls that cut ran out of its budget and the fill was left whole, standing in the openings;
// then, built by the boolean's own joining of each step's result, it went round a point for ever
// in the sanitizers' build.
TEST(JunctionFillOpenings, AFillTheOpeningsUnionCannotCutIsCutByEachInTurn)
{
    const char* text =
        "(جدار 0 0 0 0 3.375 -14.987563115023073 7.194690881003841 0 0) "
        "(جدار 0 0 0 0 3.375 0 0 -6.8701183600563001 -14.311432448179929) "
        "(جدار 0 0 0 0 3.375 -5.7288563377723021 -15.206666467742565 0 0) "
        "(جدار 0 0 0 0 3.375 14.036922893300829 -5.2881750810205874 0 0) "
        "(جدار 0 0 0 0 3.375 0 0 15.88884328987443 -4.4491188913999933) (فتحة 0 0 0 7 16.625 17 0 3.375 1) "
        "(فتحة 0 0 0 8 1 1.75 2.375 3.125 0) (فتحة 0 0 0 9 16 16.75 0.625 2.625 0) "
        "(فتحة 0 0 0 10 12.8125 13.3125 -0.5 2.75 0) (فتحة 0 0 0 11 2.125 2.625 -0.25 3.875 1)";
    UserTextSession session;
    ScriptEvaluateScript(text, 0);
    MaquetteRebuild();
    ASSERT_EQ(g_document->currentFloor->junctions->count, 1u);
    ExpectFillCutAndEveryOpeningOpen();
}

// Random joints of two to eight walls at one point, drawn in and out of it, of every
// justification, at the origin and far out, with one to four openings of every style near and
// across the joint, standing on the floor, sunk below it, up to the top or past it: nothing
// ends the process, every solid is closed and no opening holds a point of its wall or of the
// fill. Before, one joint in two thousand ended the process and one in forty left its fill
// whole in the openings.
TEST(JunctionFillOpenings, RandomJointsOfUpToEightWallsAreClosedAndOpenThroughTheFill)
{
    const int rounds = RandomRounds(40, 3);
    int wrong = 0, cut = 0;
    for (const uint32_t seed : {7919u, 104729u, 1299709u}) {
        OutlineDraws next;
        next.seed = seed;
        for (int k = 0; k < rounds; k++) {
            const auto& place = junction_round::kPlaces[k % 2];
            const junction_round::Round round = junction_round::Draw(next, place[0], place[1]);
            UserTextSession session;
            ASSERT_TRUE(junction_round::Type(round)) << round.what;
            MaquetteRebuild();
            for (const JunctionRecord* j : ListItems<JunctionRecord>(g_document->currentFloor->junctions)) {
                const SolidRecord* fill = JunctionFill(j);
                cut += fill && fill->shapeCode == SOLID_SHAPE_SUBTRACTION;
            }
            const std::string fault = junction_round::Fault();
            if (!fault.empty() && ++wrong <= 5)
                ADD_FAILURE() << "seed " << seed << ", round " << k << ", " << round.what << ":" << fault;
        }
    }
    EXPECT_EQ(wrong, 0);
    // A quarter of the joints' fills at least are reached and cut.
    EXPECT_GE(4 * cut, 3 * rounds);
}

}  // namespace
