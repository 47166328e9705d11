// A wall's openings through the user's rebuild of the maquette: cut in one pass, the wall's
// solid stays closed, loses exactly the openings' volume, keeps faces in proportion to its
// openings, and the work charged for it grows about linearly with their number.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/work.h"
#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"
#include "model/maquette.h"
#include "model/document.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_runner.h"
#include "tests/geometry/geos_reference.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/model_fixture.h"
#include "tests/model/opening_outlines.h"
#include "tests/support/fake_services.h"
#include "tests/support/user_text_session.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

namespace {

uint64_t s_units = 0;
bool CountUnits(uint64_t units)
{
    s_units += units;
    return false;
}

class WallOpeningsTest : public ModelTest {
protected:
    const double kThickness = 0.2, kHeight = 3.0;

    // A fresh document, as the fixture makes it.
    void Fresh()
    {
        ModelTest::TearDown();
        ModelTest::SetUp();
    }
    OpeningRecord* AddOpening(WallRecord* wall, int32_t style, double start, double end, double apron = 0.9,
                              double height = 1.2)
    {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = wall;
        o->style = style;
        o->startOffset = start;
        o->endOffset = end;
        o->apron = apron;
        o->height = height;
        OpeningLink(o);
        return o;
    }
    // The volume of the opening's own cut solid, made without any boolean.
    static double CutVolume(const OpeningRecord* o)
    {
        SolidRecord *cut = nullptr, *frame = nullptr, *glazing = nullptr;
        OpeningSolidBuilders[o->style](o, &cut, &frame, &glazing);
        double v = cut ? SolidVolume(cut) : 0.0;
        for (SolidRecord* s : {cut, frame, glazing}) SolidDestroy(&s);
        return v;
    }
    // The wall's solid after the user's rebuild, with the work units the rebuild charged.
    SolidRecord* Rebuild(const WallRecord* wall, uint64_t* units)
    {
        bool (*outer)(uint64_t) = g_workShouldStop;
        s_units = 0;
        g_workShouldStop = CountUnits;
        MaquetteRebuild();
        g_workShouldStop = outer;
        if (units) *units = s_units;
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == wall->id) return s;
        return nullptr;
    }
};

// Openings 0.5 m wide, 1 m apart, K and then 2K of them.
TEST_F(WallOpeningsTest, ManyOpeningsCostInProportionToTheirNumber)
{
    const struct {
        int32_t style;
        int count;
        uint32_t facesPerOpening;
    } cases[] = {{0, 12, 32}, {1, 6, 160}, {2, 6, 100}};
    for (const auto& c : cases) {
        uint64_t units[2] = {0, 0};
        for (int pass = 0; pass < 2; pass++) {
            const int count = c.count << pass;
            SCOPED_TRACE(testing::Message() << "style " << c.style << ", " << count << " openings");
            Fresh();
            const double length = 1.0 + 1.5 * count;
            WallRecord* wall = AddWall(0, 0, length, 0);
            double cuts = 0.0;
            for (int k = 0; k < count; k++) cuts += CutVolume(AddOpening(wall, c.style, 1.0 + 1.5 * k, 1.5 + 1.5 * k));
            SolidRecord* solid = Rebuild(wall, &units[pass]);
            ASSERT_NE(solid, nullptr);
            EXPECT_TRUE(SolidIsClosed(solid));
            EXPECT_NEAR(SolidVolume(solid), length * kThickness * kHeight - cuts, 1e-6 * count);
            EXPECT_LE(solid->faces->count, c.facesPerOpening * count);
        }
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        EXPECT_LT(static_cast<double>(units[1]), 2.4 * static_cast<double>(units[0]));
    }
}

// A wall hundreds of metres long: its faces' diagonals pass millimetres from some of its
// openings' corners (3.5 mm above the corner at 181 m along a wall for 400 openings), and
// the wall stays closed with exactly the openings' volume taken out. Only the openings
// around such places are made, in a wall of the full length.
TEST_F(WallOpeningsTest, LongWallsStayClosedWhereTheirDiagonalsPassOpeningsCorners)
{
    const struct {
        int openings;      // the wall is as long as for this many
        int first, count;  // the openings made
    } cases[] = {{400, 118, 5}, {1600, 1110, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "openings " << c.first << " to " << c.first + c.count - 1 << " of "
                                        << c.openings);
        Fresh();
        const double length = 1.0 + 1.5 * c.openings;
        WallRecord* wall = AddWall(0, 0, length, 0);
        double cuts = 0.0;
        for (int k = c.first; k < c.first + c.count; k++)
            cuts += CutVolume(AddOpening(wall, 0, 1.0 + 1.5 * k, 1.5 + 1.5 * k));
        SolidRecord* solid = Rebuild(wall, nullptr);
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(SolidIsClosed(solid));
        EXPECT_NEAR(SolidVolume(solid), length * kThickness * kHeight - cuts, 1e-6);
    }
}

// The elliptic frame, built as a ring, is the solid the subtraction of its inner prism
// from its outer one gives: closed, of the same volume, in the same box, on the same corners.
TEST(EllipticFrame, IsTheOuterPrismLessTheInnerOne)
{
    const struct {
        double width, height, thickness, border;
    } cases[] = {{0.5, 1.2, 0.05, 0.05}, {2.0, 0.6, 0.1, 0.2}, {0.8, 0.8, 0.04, 0.1}};
    auto prism = [](double thickness, double rx, double ry) {
        SolidRecord* s = SolidCreateCylinder(thickness, 1.0, 32);
        SolidScale(s, rx, ry, 1.0);
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " by " << c.height);
        SolidRecord* outer = prism(c.thickness, c.width / 2, c.height / 2);
        SolidRecord* inner = prism(c.thickness, c.width / 2 - c.border, c.height / 2 - c.border);
        SolidRecord* cut = SolidSubtract(outer, inner);
        SolidRecord* ring = SolidEllipticFrame(c.width, c.height, c.thickness, c.border, 32);
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(SolidIsClosed(ring));
        EXPECT_NEAR(SolidVolume(ring), SolidVolume(cut), 1e-12);
        // Its corners are corners of the subtraction's, which only adds points along edges.
        for (const PointNode* v : ListItems<PointNode>(ring->vertices)) {
            bool found = false;
            for (const PointNode* w : ListItems<PointNode>(cut->vertices)) found = found || Vec4Compare(&v->position, &w->position) == 0;
            EXPECT_TRUE(found) << v->position.x << ", " << v->position.y << ", " << v->position.z;
        }
        for (int k = 0; k < 3; k++) {
            EXPECT_DOUBLE_EQ((&ring->box.min.x)[k], (&cut->box.min.x)[k]);
            EXPECT_DOUBLE_EQ((&ring->box.max.x)[k], (&cut->box.max.x)[k]);
        }
        for (SolidRecord* s : {outer, inner, cut, ring}) SolidDestroy(&s);
    }
}

// The arched frame is its outer arch less the inner one a border in: closed (every edge once each
// way, watertight), of the difference's volume, in the outer arch's box. Made by the boolean of
// the two, whose faces share two planes, the frame of a 0.52 by 2.08 m arch was left with two
// triangular holes under its crown, corners 2e-6 m apart.
TEST(ArchedFrame, IsTheOuterArchLessTheInnerOneClosed)
{
    const struct {
        double width, height, thickness, border;
    } cases[] = {{0.52060459612926469, 2.0833332060643044, 0.25, 0.1}, {1.0, 2.1, 0.05, 0.05}, {2.0, 1.2, 0.1, 0.2},
                 {0.8, 0.45, 0.04, 0.1}, {0.3, 0.4, 0.25, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " by " << c.height);
        SolidRecord* outer = SolidCreateArchOpening(c.width, c.height, c.thickness, 32);
        SolidRecord* inner = SolidCreateArchOpening(c.width - 2 * c.border, c.height - 2 * c.border, c.thickness, 32);
        SolidRecord* frame = SolidArchedFrame(c.width, c.height, c.thickness, c.border, 32);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(SolidIsClosed(frame, true));
        EXPECT_NEAR(SolidVolume(frame), SolidVolume(outer) - SolidVolume(inner), 1e-12);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR((&frame->box.min.x)[k], (&outer->box.min.x)[k], 1e-12);
            EXPECT_NEAR((&frame->box.max.x)[k], (&outer->box.max.x)[k], 1e-12);
        }
        for (SolidRecord* s : {outer, inner, frame}) SolidDestroy(&s);
    }
}

// Openings that overlap one another or run past the wall's end take the union of what
// they cover out of the wall, once.
TEST_F(WallOpeningsTest, OverlappingOpeningsAndOnesPastTheEndCutTheirUnion)
{
    const double area = 1.2;  // an opening's height
    const struct {
        const char* name;
        double spans[3][2];
        int count;
        double covered;  // length along the wall the openings cover
    } cases[] = {
        {"overlapping", {{1.0, 2.0}, {1.5, 2.5}, {2.2, 2.8}}, 3, 1.8},
        {"one inside another", {{1.0, 3.0}, {1.5, 2.0}}, 2, 2.0},
        {"touching", {{1.0, 2.0}, {2.0, 2.5}}, 2, 1.5},
        {"past the end", {{3.5, 4.5}}, 1, 0.5},
        {"overlapping past the end", {{3.0, 4.2}, {3.6, 4.8}}, 2, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        WallRecord* wall = AddWall(0, 0, 4, 0);
        for (int k = 0; k < c.count; k++) AddOpening(wall, 0, c.spans[k][0], c.spans[k][1]);
        SolidRecord* solid = Rebuild(wall, nullptr);
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(SolidIsClosed(solid));
        EXPECT_NEAR(SolidVolume(solid), (4 * kHeight - c.covered * area) * kThickness, 1e-9);
    }
}

// Openings of every style that overlap one another, coincide, touch or reach past the
// wall's end or top: the wall loses what their union covers, once, and stays closed. A stair
// of openings each a little along and up from the one before overlaps the next several or
// every other one: its union's outline has few points for the crossings of the outlines.
TEST_F(WallOpeningsTest, OverlappingOpeningsOfEveryStyleCutTheirUnion)
{
    const struct {
        const char* name;
        int count;
        double start, step, apron, climb;  // the k-th opening at start + k step, apron + k climb
        double width, height;
        double length;  // of the wall
    } cases[] = {
        {"a stair, each overlapping every other", 24, 0.5, 0.03, 0.5, 0.03, 1.0, 1.2, 4},
        {"a stair, each overlapping the next few", 24, 0.5, 0.1, 0.5, 0.02, 0.5, 1.2, 4},
        {"coincident", 6, 1.0, 0.0, 0.9, 0.0, 0.5, 1.2, 4},
        {"side by side", 6, 0.5, 0.5, 0.9, 0.0, 0.5, 1.2, 4},
        {"a stair past the top", 12, 0.5, 0.2, 1.8, 0.1, 0.5, 1.2, 4},
        {"side by side past the top", 6, 0.5, 0.5, 2.0, 0.0, 0.5, 1.5, 4},
        {"a stair past the end", 12, 2.5, 0.15, 0.5, 0.05, 0.5, 1.2, 4},
        {"flush with the top", 3, 0.5, 0.3, 1.8, 0.0, 0.5, 1.2, 4},
    };
    for (int32_t style = 0; style < 3; style++)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", style " << style);
            Fresh();
            WallRecord* wall = AddWall(0, 0, c.length, 0);
            for (int k = 0; k < c.count; k++) {
                const double start = c.start + k * c.step;
                AddOpening(wall, style, start, start + c.width, c.apron + k * c.climb, c.height);
            }
            SolidRecord* solid = Rebuild(wall, nullptr);
            ASSERT_NE(solid, nullptr);
            // Openings that touch at a point leave the wall between them an edge across it.
            EXPECT_TRUE(SolidIsClosed(solid, true));
            EXPECT_NEAR(SolidVolume(solid), (c.length * kHeight - RowOfOpeningsArea(wall, c.length)) * kThickness, 1e-9);
        }
}

// The length of a wall's bottom, top and ends (its face length by height) that its openings do
// not reach from inside the face, by GEOS: each opening's outline clipped to the face, the edges
// of those on the face's own, united.
double RimLeftByGeos(const WallRecord* wall, double length)
{
    GEOSContextHandle_t h = GEOS_init_r();
    auto polygon = [&](const PlanarOutline& outline) { return geos_reference::Polygon(h, outline); };
    // On a grid far finer than any size drawn, so that outlines a rounding apart meet.
    const double grid = 1e-12;
    GEOSGeometry* face = polygon({{0, 0}, {length, 0}, {length, wall->height}, {0, wall->height}});
    GEOSGeometry* sides = GEOSBoundary_r(h, face);
    std::vector<GEOSGeometry*> reached;
    for (const OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        const PlanarOutline outline = OpeningOutline(o);
        if (outline.size() < 3) continue;
        GEOSGeometry* own = polygon(outline);
        GEOSGeometry* inside = GEOSIntersectionPrec_r(h, own, face, grid);
        double area = 0.0;
        GEOSArea_r(h, inside, &area);
        if (area > 0.0) {
            GEOSGeometry* edges = GEOSBoundary_r(h, inside);
            reached.push_back(GEOSIntersectionPrec_r(h, edges, sides, grid));
            GEOSGeom_destroy_r(h, edges);
        }
        for (GEOSGeometry* g : {own, inside}) GEOSGeom_destroy_r(h, g);
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, reached.data(), static_cast<unsigned>(reached.size()));
    GEOSGeometry* covered = GEOSUnaryUnionPrec_r(h, all, grid);
    double along = 0.0;
    GEOSLength_r(h, covered, &along);
    for (GEOSGeometry* g : {face, sides, all, covered}) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    return 2.0 * (length + wall->height) - along;
}

// The area of the solid's faces on the planes of a wall's bottom, top and ends, to within a
// rounding of the crossings there (a membrane a rounding above the floor counts too).
double AreaOnTheWallsBox(const SolidRecord* solid, double length, double height)
{
    double area = 0.0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        for (double Vec4::*k : {&Vec4::x, &Vec4::z})
            for (double plane : {0.0, k == &Vec4::x ? length : height})
                if (std::fmax(std::fabs(a.*k - plane), std::fmax(std::fabs(b.*k - plane), std::fabs(c.*k - plane))) <= 1e-9)
                    area += FaceArea(f);
    }
    return area;
}

// Openings that share edges, touch along part of one, coincide, nest, climb in stairs by half
// their size or fill a grid (so that many edges lie on one line), in every style and mixed:
// the wall stays closed, loses exactly the area their union covers in its plane, and keeps
// of its bottom, top and ends what the openings do not reach by GEOS (in every fourth random
// round, where GEOS costs most).
TEST_F(WallOpeningsTest, OpeningsThatTouchShareEdgesOrNestCutTheirUnionExactly)
{
    struct Cut {
        int32_t style;
        double start, end, apron, height;
    };
    struct Case {
        std::string name;
        std::vector<Cut> cuts;
        bool rim = true;  // its bottom, top and ends checked by GEOS, which costs a round half again
    };
    std::vector<Case> cases = {
        {"sharing an upright edge", {{0, 1, 1.5, 0.9, 1.2}, {0, 1.5, 2, 0.9, 1.2}, {2, 2, 2.5, 0.9, 1.2}}},
        {"one above the other, sharing a level edge", {{0, 1, 1.5, 0.5, 0.5}, {0, 1, 1.5, 1, 0.5}, {2, 1, 1.5, 1.5, 0.5}}},
        {"touching along part of an edge", {{0, 1, 1.5, 0.5, 1}, {0, 1.5, 2, 0.8, 1}, {0, 2, 2.5, 1.1, 1}, {1, 2.5, 3, 1.1, 1}}},
        {"nested in corners, sharing two edges", {{0, 1, 3, 0.3, 2}, {0, 1, 1.3, 0.3, 0.5}, {0, 2.5, 3, 1.8, 0.5}, {2, 1.5, 2.5, 0.3, 2}}},
        {"nested apart", {{0, 1, 3, 0.3, 2}, {1, 1.5, 2, 0.8, 0.5}, {2, 2.2, 2.8, 0.6, 1}}},
        {"coincident in every style", {{0, 1, 2, 0.5, 1.5}, {1, 1, 2, 0.5, 1.5}, {2, 1, 2, 0.5, 1.5}, {0, 1, 2, 0.5, 1.5}, {1, 1, 2, 0.5, 1.5}}},
        {"ellipses touching at their ends", {{1, 0.5, 1, 1, 1}, {1, 1, 1.5, 1, 1}, {1, 1.5, 2, 1, 1}, {1, 1, 1.5, 2, 1}}},
        {"a wall's whole face", {{0, 0, 4, 0, 3}, {1, 1, 2, 1, 1}}},
    };
    // Cells of a quarter metre: every one, a checkerboard (cells meeting at corners), a stair
    // climbing by half a cell, and openings of every style on the grid's lines.
    for (int pattern = 0; pattern < 4; pattern++) {
        Case c{pattern == 0 ? "a full grid" : pattern == 1 ? "a checkerboard" : pattern == 2 ? "a stair by half a cell" : "every style on a grid", {}};
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 6; j++) {
                const double x = 0.5 + 0.25 * i, z = 0.5 + 0.25 * j;
                if (pattern == 0) c.cuts.push_back({0, x, x + 0.25, z, 0.25});
                if (pattern == 1 && (i + j) % 2 == 0) c.cuts.push_back({0, x, x + 0.25, z, 0.25});
                if (pattern == 2 && i == j) c.cuts.push_back({i % 3, 0.5 + 0.125 * i, 1 + 0.125 * i, 0.5 + 0.125 * j, 0.5});
                if (pattern == 3 && (i * 7 + j * 3) % 5 == 0) c.cuts.push_back({(i + j) % 3, x, x + 0.5, z, 0.75});
            }
        cases.push_back(c);
    }
    for (int32_t style = 0; style < 3; style++) {
        Case c{"a grid of overlapping halves, style " + std::to_string(style), {}};
        for (int i = 0; i < 6; i++)
            for (int j = 0; j < 4; j++) c.cuts.push_back({style, 0.5 + 0.25 * i, 1 + 0.25 * i, 0.5 + 0.25 * j, 0.5});
        cases.push_back(c);
    }
    // Openings on an eighth of a metre's grid, of random styles and sizes, up to a few dozen,
    // most of them touching or overlapping others; some past the wall's end or its top. Their
    // curves' points lie a rounding off the grid's lines, and their crossings round onto or
    // beside other points.
    OutlineDraws next;
    for (int round = 0, rounds = RandomRounds(400, 20); round < rounds; round++) {
        Case c{"random round " + std::to_string(round), {}, round % 4 == 0};
        const int count = 2 + next(40);
        for (int k = 0; k < count; k++) {
            const int32_t style = next(3);
            const double start = 0.125 * (next(34) - 2), apron = 0.125 * next(24), width = 0.125 * (2 + next(11));
            // An arch at least as high as its half width, its frame's border inside it.
            const double height = 0.125 * (2 + next(11)) + (style == 2 ? width / 2 : 0.0);
            c.cuts.push_back({style, start, start + width, apron, height});
        }
        cases.push_back(c);
    }
    const double length = 4.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        WallRecord* wall = AddWall(0, 0, length, 0);
        for (const Cut& cut : c.cuts) AddOpening(wall, cut.style, cut.start, cut.end, cut.apron, cut.height);
        SolidRecord* solid = Rebuild(wall, nullptr);
        ASSERT_NE(solid, nullptr);
        // A wall cut away whole is left with no faces.
        const double left = (length * kHeight - OpeningsUnionArea(wall, length)) * kThickness;
        if (left > 1e-9) EXPECT_TRUE(SolidIsClosed(solid, true));
        else EXPECT_EQ(solid->faces->count, 0u);
        EXPECT_NEAR(SolidVolume(solid), left, 1e-9);
        // Its bottom, top and ends: where the openings do not reach them, across its thickness.
        if (left <= 1e-9 || !c.rim) continue;
        EXPECT_NEAR(AreaOnTheWallsBox(solid, length, kHeight), kThickness * RimLeftByGeos(wall, length), 1e-9);
    }
}

// Twice the openings of a stair, each overlapping the next dozens, cost about twice the work,
// on a plain wall and on one joined to another at its end, whose box is no prism across it. The
// arches' frames, once a boolean each, took a share in proportion to their number: made directly,
// the wall's own cut stands nearly alone, at 2.40 times for twice the arches.
TEST_F(WallOpeningsTest, AStairOfOverlappingOpeningsCostsInProportionToItsLength)
{
    for (bool joined : {false, true})
        for (int32_t style = 0; style < 3; style++) {
            SCOPED_TRACE(testing::Message() << (joined ? "joined" : "plain") << " wall, style " << style);
            uint64_t units[2] = {0, 0};
            for (int pass = 0; pass < 2; pass++) {
                const int count = 12 << pass;
                Fresh();
                const double length = 2.0 + 0.02 * count;
                WallRecord* wall = AddWall(0, 0, length, 0);
                if (joined) AddWall(length, 0, length, 3);
                const double whole = SolidVolume(Rebuild(wall, nullptr));
                for (int k = 0; k < count; k++) AddOpening(wall, style, 0.75 + 0.02 * k, 1.25 + 0.02 * k, 0.5 + 0.02 * k);
                SolidRecord* solid = Rebuild(wall, &units[pass]);
                ASSERT_NE(solid, nullptr);
                EXPECT_TRUE(SolidIsClosed(solid));
                EXPECT_NEAR(SolidVolume(solid), whole - RowOfOpeningsArea(wall, length) * kThickness, 1e-9);
            }
            EXPECT_LT(static_cast<double>(units[1]), 2.5 * static_cast<double>(units[0]));
        }
}

// K and then 2K openings in one place take out what one of them does, closed, with the same
// volume and surface, for about twice the work: the grouping of overlapping cuts once met
// every pair of them in the tree of their boxes.
TEST_F(WallOpeningsTest, CoincidingOpeningsCostInProportionToTheirNumber)
{
    const double length = 4.0;
    WallRecord* wall = AddWall(0, 0, length, 0);
    AddOpening(wall, 0, 1.0, 2.0);
    const SolidRecord* one = Rebuild(wall, nullptr);
    ASSERT_NE(one, nullptr);
    const double volume = SolidVolume(one), area = SolidArea(one);
    EXPECT_NEAR(volume, length * kThickness * kHeight - 1.2 * kThickness, 1e-9);
    uint64_t units[2] = {0, 0};
    for (int pass = 0; pass < 2; pass++) {
        const int count = RandomRounds(1600, 400) << pass;
        SCOPED_TRACE(testing::Message() << count << " openings");
        Fresh();
        wall = AddWall(0, 0, length, 0);
        for (int k = 0; k < count; k++) AddOpening(wall, 0, 1.0, 2.0);
        SolidRecord* solid = Rebuild(wall, &units[pass]);
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(SolidIsClosed(solid));
        EXPECT_NEAR(SolidVolume(solid), volume, 1e-9);
        EXPECT_NEAR(SolidArea(solid), area, 1e-9);
    }
    EXPECT_LT(static_cast<double>(units[1]), 2.4 * static_cast<double>(units[0])) << units[0] << " then " << units[1];
}

// The same opening flush with the top of a wall 700 m long joined to others at both ends,
// whose box is mitred there, a door flush with its bottom, and an opening flush with the top
// through the mitred start: closed, exactly the openings' volume taken out.
TEST_F(WallOpeningsTest, OpeningsFlushWithTheTopOrBottomOfALongJoinedWallLeaveNoCrack)
{
    WallRecord* wall = AddWall(0, 0, 700, 0);
    AddWall(700, 0, 700, 5);
    AddWall(0, 5, 0, 0);
    const SolidRecord* box = Rebuild(wall, nullptr);
    const double whole = SolidVolume(box);
    // The start's corners on the near and far faces, apart where the end is mitred.
    double ends[2] = {1e300, 1e300};
    for (const PointNode* v : ListItems<PointNode>(box->vertices)) {
        double& end = ends[v->position.y > box->box.min.y + kThickness / 2];
        end = std::fmin(end, v->position.x);
    }
    EXPECT_GT(std::fabs(ends[1] - ends[0]), 0.1);
    double cuts = CutVolume(AddOpening(wall, 0, 1.0, 1.5, 1.8, 1.2));
    cuts += CutVolume(AddOpening(wall, 0, 3.0, 4.0, 0.0, 2.1));
    AddOpening(wall, 0, -0.2, 0.3, 1.8, 1.2);
    cuts += (0.3 - (ends[0] + ends[1]) / 2) * 1.2 * kThickness;
    SolidRecord* solid = Rebuild(wall, nullptr);
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(SolidIsClosed(solid));
    EXPECT_NEAR(SolidVolume(solid), whole - cuts, 1e-9);
}

// The area of the solid's plan (its bottom face's outline) between x = from and x = to.
double PlanAreaBetween(const SolidRecord* solid, double from, double to)
{
    std::vector<Vec4> plan;
    Vec4 centre = Vec4Make(0, 0, 0);
    for (const PointNode* v : ListItems<PointNode>(solid->vertices))
        if (v->position.z == solid->box.min.z) plan.push_back(v->position);
    for (const Vec4& p : plan) {
        centre.x += p.x / plan.size();
        centre.y += p.y / plan.size();
    }
    std::sort(plan.begin(), plan.end(), [&](const Vec4& p, const Vec4& q) {
        return std::atan2(p.y - centre.y, p.x - centre.x) < std::atan2(q.y - centre.y, q.x - centre.x);
    });
    // Clipped to each side of the strip in turn.
    for (const double sense : {1.0, -1.0}) {
        const double limit = sense > 0 ? from : to;
        std::vector<Vec4> kept;
        for (size_t i = 0; i < plan.size(); i++) {
            const Vec4 &p = plan[i], &q = plan[(i + 1) % plan.size()];
            const bool pIn = sense * (p.x - limit) >= 0, qIn = sense * (q.x - limit) >= 0;
            if (pIn) kept.push_back(p);
            if (pIn != qIn) {
                const double t = (limit - p.x) / (q.x - p.x);
                kept.push_back(Vec4Make(limit, p.y + t * (q.y - p.y), 0));
            }
        }
        plan.swap(kept);
    }
    double area = 0.0;
    for (size_t i = 0; i < plan.size(); i++) {
        const Vec4 &p = plan[i], &q = plan[(i + 1) % plan.size()];
        area += (p.x * q.y - q.x * p.y) / 2.0;
    }
    return area;
}

// Openings of a wall 700 m long joined to others at both ends that reach into the mitred
// ends, where the box is no prism across the wall: past the end with a jamb inside the mitre,
// wholly inside it, flush with the top or not, at either end or both: the wall is closed and
// loses what its plan holds under the openings.
TEST_F(WallOpeningsTest, OpeningsReachingIntoTheMitredEndsOfALongJoinedWallLeaveNoCrack)
{
    const struct {
        const char* name;
        double spans[3][4];  // start, end, apron, height
        int count;
    } cases[] = {
        {"past the start, flush with the top", {{-0.45, 0.05, 1.8, 1.2}}, 1},
        {"past the end, flush with the top", {{699.95, 700.45, 1.8, 1.2}}, 1},
        {"inside the start's mitre", {{-0.05, 0.08, 0.5, 1.0}}, 1},
        {"inside the end's mitre, flush with the top", {{699.93, 700.06, 2.0, 1.0}}, 1},
        {"jambs on the inner corners' places", {{-0.3, 0.2, 1.0, 1.0}, {699.8, 700.3, 2.0, 1.0}}, 2},
        {"both ends and between, flush with the top",
         {{-0.45, 0.05, 1.8, 1.2}, {350.0, 351.0, 1.8, 1.2}, {699.9, 700.02, 1.5, 1.5}},
         3},
    };
    for (const double across : {5.0, -5.0})  // the joined walls on either side, the mitres either way
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", joined walls towards " << across);
            Fresh();
            WallRecord* wall = AddWall(0, 0, 700, 0);
            AddWall(700, 0, 700, across);
            AddWall(0, across, 0, 0);
            const SolidRecord* box = Rebuild(wall, nullptr);
            ASSERT_NE(box, nullptr);
            const double whole = SolidVolume(box);
            double cuts = 0.0;
            for (int k = 0; k < c.count; k++) {
                const double* o = c.spans[k];
                AddOpening(wall, 0, o[0], o[1], o[2], o[3]);
                cuts += PlanAreaBetween(box, o[0], o[1]) * std::fmin(o[3], kHeight - o[2]);
            }
            SolidRecord* solid = Rebuild(wall, nullptr);
            ASSERT_NE(solid, nullptr);
            EXPECT_TRUE(SolidIsClosed(solid));
            EXPECT_NEAR(SolidVolume(solid), whole - cuts, 1e-9);
        }
}

// Openings of every style wholly inside a mitre of a long joined wall, whose sloping edges
// lie there too. The wall's thickness grows evenly across the mitre from its outer corner
// to its inner one, so an opening symmetric about its centre takes out its cut's volume times
// the share of the thickness at its centre.
TEST_F(WallOpeningsTest, OpeningsOfEveryStyleInsideAMitreOfALongJoinedWallLeaveNoCrack)
{
    const struct {
        const char* name;
        double start, apron;
        int end;  // of the wall whose mitre holds the opening
    } cases[] = {{"the start's", 0.04, 1.0, 0}, {"the end's, flush with the top", 699.84, 2.0, 1}};
    for (int32_t style = 0; style < 3; style++)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "inside " << c.name << " mitre, style " << style);
            Fresh();
            WallRecord* wall = AddWall(0, 0, 700, 0);
            AddWall(700, 0, 700, 5);
            AddWall(0, 5, 0, 0);
            const SolidRecord* box = Rebuild(wall, nullptr);
            ASSERT_NE(box, nullptr);
            const double whole = SolidVolume(box);
            // The end's corners on the near and far faces.
            double corners[2] = {c.end ? -1e300 : 1e300, c.end ? -1e300 : 1e300};
            for (const PointNode* v : ListItems<PointNode>(box->vertices)) {
                double& x = corners[v->position.y > box->box.min.y + kThickness / 2];
                x = c.end ? std::fmax(x, v->position.x) : std::fmin(x, v->position.x);
            }
            const double outer = c.end ? std::fmax(corners[0], corners[1]) : std::fmin(corners[0], corners[1]);
            const double inner = c.end ? std::fmin(corners[0], corners[1]) : std::fmax(corners[0], corners[1]);
            ASSERT_LT(c.start, std::fmax(outer, inner) - 0.12);
            ASSERT_GT(c.start, std::fmin(outer, inner));
            const double share = (c.start + 0.06 - outer) / (inner - outer);
            const double cut = CutVolume(AddOpening(wall, style, c.start, c.start + 0.12, c.apron, 1.0));
            SolidRecord* solid = Rebuild(wall, nullptr);
            ASSERT_NE(solid, nullptr);
            // An ellipse's or an arch's crown touching the top leaves an edge across the wall there.
            EXPECT_TRUE(SolidIsClosed(solid, style != 0));
            EXPECT_NEAR(SolidVolume(solid), whole - share * cut, 1e-9);
        }
}

// A wall's faces where an opening meets its bottom, top or ends: none of its points lies
// within a micrometre of its box's faces but off them (a membrane left by a cut that stops a
// rounding short), and no face of it lies on the floor within a door's span.
::testing::AssertionResult MeetsItsFacesExactly(const SolidRecord* solid, double doorFrom, double doorTo)
{
    const double near = 1e-6;
    const BoundingBox& box = solid->box;
    for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
        const Vec4& p = v->position;
        for (double gap : {p.x - box.min.x, box.max.x - p.x, p.z - box.min.z, box.max.z - p.z})
            if (gap > 0.0 && gap <= near)
                return ::testing::AssertionFailure() << "a point " << gap << " off a face: (" << p.x << ", " << p.y
                                                     << ", " << p.z << ")";
    }
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        const double x = (a.x + b.x + c.x) / 3.0;
        if (std::fmax(a.z, std::fmax(b.z, c.z)) - box.min.z <= near && x > doorFrom && x < doorTo)
            return ::testing::AssertionFailure() << "a face on the floor across the door, at x = " << x;
    }
    return ::testing::AssertionSuccess();
}

// Openings reaching a wall's bottom, top or ends, whose cuts stop a rounding short of them
// (an arch stood up by a quarter turn, an end at start plus width): the cut goes to the face,
// and the wall's area is its whole box's less the outline's, twice, plus the outline's edges
// that are not on the wall's own edges times the thickness. A rectangular door and an ellipse
// touching the floor, whose cuts reach it exactly, were right already.
TEST_F(WallOpeningsTest, OpeningsReachingTheWallsFacesAreCutToThem)
{
    const struct {
        const char* name;
        int32_t style;
        double start, end, apron, height;
        double length;  // of the wall
        bool joined;    // to another wall at its end, mitred there
    } cases[] = {
        {"an arched door", 2, 1.0, 2.5, 0.0, 2.1, 4.0, false},
        {"an ellipse touching the bottom", 1, 1.0, 2.0, 0.0, 1.2, 4.0, false},
        {"a rectangular door", 0, 1.0, 2.5, 0.0, 2.1, 4.0, false},
        {"an arch touching the top", 2, 1.0, 2.1, 0.1, 2.9, 4.0, false},
        {"a rectangle reaching the end", 0, 3.1, 7.3, 0.9, 1.2, 7.3, false},
        {"an ellipse reaching the end", 1, 3.1, 7.3, 0.9, 1.2, 7.3, false},
        {"an arched door reaching the end", 2, 3.1, 7.3, 0.0, 2.9, 7.3, false},
        {"an arched door in a joined wall", 2, 1.0, 2.5, 0.0, 2.1, 7.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        WallRecord* wall = AddWall(0, 0, c.length, 0);
        if (c.joined) AddWall(c.length, 0, c.length, 5);
        const double whole = SolidArea(Rebuild(wall, nullptr));
        const OpeningRecord* o = AddOpening(wall, c.style, c.start, c.end, c.apron, c.height);
        const PlanarOutline face = {{0, 0}, {c.length, 0}, {c.length, kHeight}, {0, kHeight}};
        const PlanarOutline cut = PlanarClip(OpeningOutline(o), face);
        // The outline's edges and the length of them that lies along the wall's edges.
        double edges = 0.0, along = 0.0;
        for (size_t i = 0; i < cut.size(); i++) {
            const auto &p = cut[i], &q = cut[(i + 1) % cut.size()];
            const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
            edges += length;
            for (int k = 0; k < 2; k++)
                for (double line : {0.0, k ? kHeight : c.length})
                    if (std::fabs(p[k] - line) < 1e-9 && std::fabs(q[k] - line) < 1e-9) along += length;
        }
        SolidRecord* solid = Rebuild(wall, nullptr);
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(SolidIsClosed(solid, true));
        EXPECT_NEAR(SolidArea(solid), whole - 2.0 * PlanarArea(cut) + kThickness * (edges - 2.0 * along), 1e-9);
        EXPECT_TRUE(MeetsItsFacesExactly(solid, c.apron == 0.0 ? c.start : 0.0, c.apron == 0.0 ? c.end : 0.0));
    }
}

// A text of 65 bytes: a wall 700 m long and an opening whose top is flush with the wall's,
// through the script as a user or a peer types it, then the user's rebuild. The wall's top
// near edge, one triangle's edge on the near face, is split where the opening meets it on
// the top face too: the wall is closed and exactly the opening's volume lighter.
TEST(WallOpeningsScript, AnOpeningFlushWithTheTopOfALongWallLeavesNoCrack)
{
    UserTextSession session;
    ScriptEvaluateScript("(جدار 0 0 0 0 3 0 0 700 0) (فتحة 0 0 0 7 1 1.5 1.8 1.2 0)", 0);
    ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
    const WallRecord* wall = static_cast<const WallRecord*>(g_document->currentFloor->walls->head->item);
    ASSERT_EQ(wall->openings->count, 1u);
    MaquetteRebuild();
    const SolidRecord* solid = nullptr;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->ownerId == wall->id) solid = s;
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(SolidIsClosed(solid));
    EXPECT_NEAR(SolidVolume(solid), 524.85, 1e-9);
}

}  // namespace

namespace {

// An arch lower than half its width has no rise left for its glazing: the glazing's outline
// lies on one line. Building it gives no glazing, and nothing crashes.
TEST_F(WallOpeningsTest, AnArchLowerThanHalfItsWidthIsBuiltWithoutItsFlatGlazing)
{
    for (double height : {0.125, 0.3, 0.4375}) {
        SCOPED_TRACE(testing::Message() << "arch 0.875 m wide, " << height << " m high");
        Fresh();
        WallRecord* wall = AddWall(0, 0, 4, 0);
        AddOpening(wall, 2, 1.0, 1.875, 0.9, height);
        const SolidRecord* solid = Rebuild(wall, nullptr);
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(SolidIsClosed(solid, true));
    }
}

}  // namespace
