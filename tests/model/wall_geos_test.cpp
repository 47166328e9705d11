// Walls typed as the user's own text and built by the user's rebuild of the maquette: where a
// wall stands changes nothing of its solids (the same volume at the origin, at a national
// grid's coordinates and ten thousand kilometres out, every solid closed), and no face of a
// wall is left across an opening that reaches its bottom, top or ends.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/solid.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/geometry/slab_geos.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/wall_rounds.h"
#include "tests/support/user_text_session.h"

namespace {

// What the user's rebuild makes of a text: every solid's volume summed, and the first solid
// that is not closed, if any.
struct Built {
    double volume = 0.0;
    double rounding = 0.0;  // how far the volume may move with its points' roundings where they stand
    int solids = 0;
    std::string open;
};

Built BuildTyped(const std::string& text)
{
    UserTextSession session;
    ScriptEvaluateScript(text.c_str(), 0);
    MaquetteRebuild();
    Built built;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        built.volume += SolidVolume(s);
        built.rounding += SolidArea(s) * WallRoundResolution(s);
        built.solids++;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed && built.open.empty()) built.open = closed.message();
    }
    return built;
}

// The reporters' texts, far out and moved to the origin: the same volume, closed. Far out, the
// survey's wall came out 1.87 m3 short and the one at 1e7 open and larger than the uncut wall.
TEST(WallScript, AWallFarOutIsTheSameAsAtTheOrigin)
{
    const struct {
        const char* name;
        const char* far;
        const char* origin;
    } cases[] = {
        {"a wall at a national grid's coordinates with five openings",
         "(جدار 0 0 0 0 3.625 671450.75 4569549 671443.51639644278 4569568.714841607) (فتحة 0 0 0 7 7.625 9.875 "
         "2.625 1.875 0) (فتحة 0 0 0 7 10.5 12.375 -0.125 2.125 1) (فتحة 0 0 0 7 9.875 12.875 1.625 1.75 1) (فتحة 0 "
         "0 0 7 9.25 12.125 3.125 0.625 1) (فتحة 0 0 0 7 4.5000000449280622 7.6249999775359694 0 3.75 0)",
         "(جدار 0 0 0 0 3.625 0.0 0.0 -7.233603557222523 19.714841607026756) (فتحة 0 0 0 7 7.625 9.875 2.625 1.875 "
         "0) (فتحة 0 0 0 7 10.5 12.375 -0.125 2.125 1) (فتحة 0 0 0 7 9.875 12.875 1.625 1.75 1) (فتحة 0 0 0 7 9.25 "
         "12.125 3.125 0.625 1) (فتحة 0 0 0 7 4.5000000449280622 7.6249999775359694 0 3.75 0)",
        },
        {"a wall at 1e7 with a window past the top and a full-height door touching it",
         "(جدار 0 0 0 0 3.25 -12449972.625 -10134936.625 -12449997.77960832 -10134938.817756316) (فتحة 0 0 0 7 16.75 "
         "18.125 2.875 1.5 0) (فتحة 0 0 0 7 14.87500004441188 16.749999977794062 0 3.75 0)",
         "(جدار 0 0 0 0 3.25 0.0 0.0 -25.154608320444822 -2.1927563156932592) (فتحة 0 0 0 7 16.75 18.125 2.875 1.5 "
         "0) (فتحة 0 0 0 7 14.87500004441188 16.749999977794062 0 3.75 0)",
        },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Built far = BuildTyped(c.far), origin = BuildTyped(c.origin);
        EXPECT_EQ(far.open, "");
        EXPECT_EQ(origin.open, "");
        EXPECT_EQ(far.solids, origin.solids);
        EXPECT_NEAR(far.volume, origin.volume, 1e-9 * origin.volume + far.rounding + origin.rounding);
    }
}

// The area of the wall's faces within a micrometre of the floor between from and to along a
// wall drawn from the origin along x: a membrane left across a door's threshold.
double AreaAcrossTheThreshold(const SolidRecord* solid, double from, double to)
{
    double area = 0.0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        const double x = (a.x + b.x + c.x) / 3.0;
        if (std::fmax(a.z, std::fmax(b.z, c.z)) <= 1e-6 && x > from && x < to) area += FaceArea(f);
    }
    return area;
}

// An arched door whose rise passes half its width by a rounding (its size typed a rounding off
// the grid): the arch's straight part, a rounding tall, is none, and no face of the wall is
// left across the threshold, as with the same door on the grid. Before, two faces of the wall
// 9e-10 m above the floor spanned the doorway.
TEST(WallScript, AnArchedDoorTypedOffTheGridLeavesNoFaceAcrossItsThreshold)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"on the grid", "(جدار 0 0 0 0 3 0 0 15.25 0) (فتحة 0 0 0 7 12.625 13.625 0 0.5 2)"},
        {"1.8e-9 narrower", "(جدار 0 0 0 0 3 0 0 15.25 0) (فتحة 0 0 0 7 12.625000001200583 13.624999999399709 0 0.5 2)"},
    };
    double volume[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(cases[k].name);
        UserTextSession session;
        ScriptEvaluateScript(cases[k].text, 0);
        MaquetteRebuild();
        ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
        const int32_t id = static_cast<const WallRecord*>(g_document->currentFloor->walls->head->item)->id;
        const SolidRecord* wall = nullptr;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == id) wall = s;
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(SolidIsClosed(wall, true));
        EXPECT_EQ(AreaAcrossTheThreshold(wall, 12.625, 13.625), 0.0);
        volume[k] = SolidVolume(wall);
    }
    EXPECT_NEAR(volume[1], volume[0], 1e-9);
}

// The wall's own solid: the last its id owns (a junction's, built before the walls, is owned
// by its first member's too).
const SolidRecord* WallSolid(const WallRecord* wall)
{
    const SolidRecord* last = nullptr;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->ownerId == wall->id) last = s;
    return last;
}

// Whether every solid the rebuild made is closed and each wall's is of GEOS's volume (the
// area of its face less the union of its openings' outlines, times the width of its plan; no
// more where a neighbour's opening reaches in),
// with no membrane left across an opening at its bottom or top and no point off either: the
// rebuild of the document the walls are in.
::testing::AssertionResult BuiltIsRight(GEOSContextHandle_t h, const std::vector<WallRecord*>& walls, std::vector<double>* volumes)
{
    MaquetteRebuild();
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        // Openings that cover a wall's whole face leave it a solid with no faces; its volume says
        // whether that is right.
        if (s->faces->count == 0) continue;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed) return ::testing::AssertionFailure() << "a solid of element " << s->ownerId << " open: " << closed.message();
    }
    for (size_t k = 0; k < walls.size(); k++) {
        const SolidRecord* solid = WallSolid(walls[k]);
        if (!solid) return ::testing::AssertionFailure() << "wall " << k << " has no solid";
        const double volume = SolidVolume(solid), right = WallVolumeByGeos(h, walls[k]);
        // An end whose corners lie closer along the wall than a billionth of its length is square,
        // and the points are rounded where they stand.
        const double rounding = 1e-8 * right + 4.0 * SolidArea(solid) * WallRoundResolution(solid);
        if (volumes) volumes->push_back(volume);
        const double membrane = WallMembraneArea(walls[k], solid);
        if (membrane > 0.0)
            return ::testing::AssertionFailure() << "wall " << k << ": " << membrane << " m2 of membrane across its openings";
        Vec4 off;
        if (WallOffItsPlanes(walls[k], solid, &off))
            return ::testing::AssertionFailure() << "wall " << k << ": a point off its bottom or top, at height " << off.z;
        // A neighbour's opening that reaches in takes its part too, and never adds.
        const bool reached = WallNeighboursReach(h, walls[k]);
        if (reached ? !(volume <= right + rounding) : !(std::fabs(volume - right) <= rounding))
            return ::testing::AssertionFailure() << "wall " << k << ": volume " << volume << " for GEOS's " << right << " ("
                                                 << volume - right << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RoundIsRight(GEOSContextHandle_t h, const WallRound& round, std::vector<double>* volumes = nullptr)
{
    UserTextSession session;
    const std::vector<WallRecord*> walls = WallRoundType(round);
    if (walls.empty()) return ::testing::AssertionFailure() << "the walls were not made: " << g_document->currentFloor->walls->count;
    return BuiltIsRight(h, walls, volumes);
}

// Walls as the reporters typed them, in a document with one-layer composites of 0.2, 0.35 and
// 0.1 m added (composites 1, 2 and 3): closed, of GEOS's volume, no face across an opening.
// - Beside a door sunk below the floor (or a window past the top), a door on the floor (up to
//   the top) kept a sheet across its threshold (its lintel): the wall's bottom had bent a
//   rounding below the floor where the sunk door's jamb crossed it, closed and of the right
//   volume, with two faces facing up over the bottom face under the doorway.
// - Walls folded back at a degree, or six walls at a point: a mitre deeper than half the wall
//   took its inner corner for the other end's, and the general boolean left the wall open.
TEST(WallGeos, ReportedWallsAreClosedWithNoFaceAcrossAnOpening)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"a door sunk below the floor beside a door on it",
         "(جدار 0 0 0 0 3 0 0 20 0) (فتحة 0 0 0 7 10 11 -0.5 3 0) (فتحة 0 0 0 7 5 6 0 2 0)"},
        {"two full-height doors, one sunk a quarter metre",
         "(جدار 0 0 0 0 3.25 0 0 12 0) (فتحة 0 0 0 7 2.125 4.5 0 3.25 0) (فتحة 0 0 0 7 5.625 7.875 -0.25 3.5 0)"},
        {"a door up to the top beside an arched window past it",
         "(جدار 0 0 0 0 3 0 0 20 0) (فتحة 0 0 0 7 10 11 -0.5 3.5 0) (فتحة 0 0 0 7 5 6 1 3 2)"},
        {"a hairpin of a degree, an ellipse past the top",
         "(جدار 0 0 0 1 3.25 0.0 0.0 25.56298243626952 -8.691025773063302) (جدار 0 0 0 1 3.25 25.56298243626952 "
         "-8.691025773063302 -0.19730800949037075 0.5716985082253814) (فتحة 0 0 0 7 8.375 9.875 0 3.875 1)"},
        {"a 0.1 m wall joined at a degree to a 0.2 m one, an arch and a door",
         "(جدار 0 0 0 1 3.125 0 0 -22.954828651630024 4.4120818866273614) (جدار 0 0 0 3 3.125 -22.954828651630024 "
         "4.4120818866273614 -1.4260464645973883 -0.11688461173694692) (فتحة 0 0 0 8 13.875 16.5 0.625 2.75 2) (فتحة 0 "
         "0 0 8 16.000000028198755 16.499999985900622 0 3.875 0)"},
        {"six walls at a point, mixed justifications",
         "(جدار 0 0 1 2 3.875 8.2015456914655491 -5.0373875442339067 0 0) (جدار 0 0 2 2 3.875 0 0 1.8631393220110046 "
         "4.3693491353720377) (جدار 0 0 0 2 3.875 3.235978822440166 7.5888695509093278 0 0) (جدار 0 0 0 2 3.875 "
         "0.6888426177741096 -4.9523222681826873 0 0) (جدار 0 0 0 2 3.875 5.5191778552067845 -2.3534391435928481 0 0) "
         "(جدار 0 0 0 2 3.875 0 0 -0.125 -11.5) (فتحة 0 0 0 10 -0.625 2.125 0 1.25 1) (فتحة 0 0 0 10 "
         "0.75000000165841818 2.6249999991707909 0 3 0)"},
    };
    GeosContext geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserTextSession session;
        for (const double thickness : {0.2, 0.35, 0.1}) WallRoundComposite(thickness);
        ScriptEvaluateScript(c.text, 0);
        std::vector<WallRecord*> walls;
        for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) walls.push_back(w);
        ASSERT_FALSE(walls.empty());
        EXPECT_TRUE(BuiltIsRight(geos.h, walls, nullptr));
    }
}

// The round at the origin, and the same text moved to a national grid's coordinates and to 1e7:
// every solid closed, each wall of GEOS's volume and of the same volume wherever it stands.
void ExpectTheSameWhereverItStands(GEOSContextHandle_t h, const WallRound& round)
{
    std::vector<double> origin;
    ASSERT_TRUE(RoundIsRight(h, round, &origin));
    for (const auto& [x, y] : {std::array<double, 2>{671450.75, 4569549}, std::array<double, 2>{-12449972.625, 10134936.625}}) {
        SCOPED_TRACE(testing::Message() << "moved to " << x << ", " << y);
        std::vector<double> far;
        EXPECT_TRUE(RoundIsRight(h, WallRoundMoved(round, x, y), &far));
        ASSERT_EQ(far.size(), origin.size());
        // The corners are rounded where they stand (2e-9 m at 1e7), and a hairpin's mitre, at a
        // degree, carries that a hundred times as far along the wall.
        for (size_t k = 0; k < far.size(); k++) EXPECT_NEAR(far[k], origin[k], 1e-7 + 1e-8 * origin[k]) << "wall " << k;
    }
}

// Each family of joined walls with openings of every style, at the origin and moved far out.
TEST(WallGeos, JoinedWallsAreTheSameWhereverTheyStand)
{
    GeosContext geos;
    OutlineDraws next;
    for (int family = 0; family < wall_round::PLAIN_FAMILIES; family++)
        for (int draw = 0, draws = RandomRounds(30, 4); draw < draws; draw++) {
            const WallRound round = WallRoundDraw(next, family, 0, draw % 2);
            SCOPED_TRACE(round.what);
            ExpectTheSameWhereverItStands(geos.h, round);
        }
}

// Hairpins of 1 to 5 degrees and walls at a point, each wall of a thickness and justification
// drawn, with openings of every style near the joint, at the origin and moved far out.
TEST(WallGeos, HairpinsAndWallsAtAPointAreTheSameWhereverTheyStand)
{
    GeosContext geos;
    OutlineDraws next;
    next.seed = 84;
    for (int family = wall_round::PLAIN_FAMILIES; family < wall_round::FAMILY_COUNT; family++)
        for (int draw = 0, draws = RandomRounds(24, 3); draw < draws; draw++) {
            const WallRound round = WallRoundDraw(next, family, 0, draw % 2, true);
            SCOPED_TRACE(round.what);
            ExpectTheSameWhereverItStands(geos.h, round);
        }
}

// Walls straight on from one another through a junction typed off the grid, whose directions
// are exact opposites: a T was cut straight through far out and not at the origin (the angle
// between them, from its cosine alone, came out 1.5e-8 short of a half turn or not, by the last
// bit of the directions' lengths), 0.13 m3 apart; an X threw out of the rebuild where the
// heights welded at a mitre's stretch made an edge's ends one.
TEST(WallGeos, WallsStraightOnThroughAJunctionAreTheSameWhereverTheyStand)
{
    struct Case {
        const char* name;
        std::vector<WallRoundWall> walls;
        std::vector<WallRoundOpening> openings;
        double height;
        double jx, jy;  // the junction's point
    };
    const double jx = 3.6971842455341274e-07, jy = -1.1213563645401006e-08;
    const double kx = 7.1362936042924562e-07, ky = -1.0109512756588502e-07;
    const Case cases[] = {
        {"a T",
         {{jx, jy, -5.2605459726233708, -4.0270684987254945, 0, -1},
          {jx, jy, 5.2605467120602203, 4.0270684762983677, 0, 0},
          {3.5711741022323347, -4.6650123118351612, jx, jy, 0, -1}},
         {},
         3.0, jx, jy},
        {"an X",
         {{-3.0945986718710499, 1.3468778014546601, kx, ky, 0, -1},
          {kx, ky, 3.0946000991297709, -1.3468780036449153, 0, 0},
          {kx, ky, -1.1972245182227002, -2.7507542092864199, 0, -1},
          {kx, ky, 1.1972259454814211, 2.7507540070961651, 0, 2}},
         {{3, 2, 0.25, 0.625, 0, 0.99999998316483918},
          {2, 1, 0.625, 2.000000068066202, 2.25, 2},
          {0, 0, 1.0000000072636759, 2.2500001666760823, 0.87499999848799903, 2},
          {0, 0, -0.25, 1.125, 0.25, 1.125},
          {0, 0, 2.375, 3.625, -0.25, 0.74999999452366373},
          {0, 1, 2.3749999973953146, 2.75, 0.875, 1.875}},
         3.375, kx, ky},
    };
    GeosContext geos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRound round;
        round.walls = c.walls;
        round.openings = c.openings;
        round.height = c.height;
        round.jx = c.jx;
        round.jy = c.jy;
        ExpectTheSameWhereverItStands(geos.h, round);
    }
}

// Random walls drawn round by round until some are wrong, at most five of them told.
void ExpectRandomRoundsRight(GEOSContextHandle_t h, uint32_t seed, int rounds, bool varied)
{
    OutlineDraws next;
    next.seed = seed;
    int wrong = 0;
    for (int k = 0; k < rounds; k++) {
        const WallRound round = WallRoundDraw(next, -1, -1, -1, varied);
        const ::testing::AssertionResult right = RoundIsRight(h, round);
        if (!right && ++wrong <= 5) ADD_FAILURE() << "round " << k << ", " << round.what << ": " << right.message();
    }
    EXPECT_EQ(wrong, 0) << "of " << rounds;
}

// Random walls of every family, place and grid: every solid closed, each wall of GEOS's volume,
// its bottom and top exact planes with no face across an opening. A few hundred rounds (fewer
// under the sanitizers); thousands in the walls' benchmark.
TEST(WallGeos, RandomWallsAreClosedAndOfGeosVolume)
{
    GeosContext geos;
    ExpectRandomRoundsRight(geos.h, 2026, RandomRounds(500, 30), false);
}

// The same of walls each of a thickness from 0.1 to 0.35 m and a justification drawn, hairpins
// of 1 to 5 degrees and walls at a point among them, openings near the joint.
TEST(WallGeos, RandomWallsOfEveryThicknessAndJoinAreClosedAndOfGeosVolume)
{
    GeosContext geos;
    ExpectRandomRoundsRight(geos.h, 84, RandomRounds(400, 20), true);
}

// Walls typed off the grid that came out wrong, each closed and of GEOS's volume now:
// - an X whose first wall's end at the junction is square but for a rounding (its corners
//   1.9e-9 m apart along it), and two arched doors, one past that end and one touching it but
//   for 1.7e-7 m: the end was left skewed by the rounding, the box was no prism across the
//   wall, and the boolean took the doors' edges beside the end for its own (open, 0.28 m3 short);
// - a T at a national grid's coordinates whose first wall has a window past its mitred end,
//   its jamb 6e-7 m inside the mitre's stretch: the window was taken as reaching through the
//   stretch within the boolean's tolerance, and the sliver beside it was lost (2.9e-7 m3);
// - the arched door whose rise passes half its width by a rounding, with no face of the wall
//   across its threshold.
TEST(WallGeos, WallsThatCameOutWrongAreRight)
{
    struct Case {
        const char* name;
        std::vector<WallRoundWall> walls;
        std::vector<WallRoundOpening> openings;
    };
    const Case cases[] = {
        {"an X, an end square but for a rounding",
         {{6.7822555854953928, -1.1254473426487372, -3.9022773261253041e-08, -3.3061487949490858e-07, 0},
          {-6.7822556635409397, 1.1254466814189783, -3.9022773261253041e-08, -3.3061487949490858e-07, 0},
          {-3.9022773261253041e-08, -3.3061487949490858e-07, 0.49110416536916901, 2.959529858643795, 0},
          {-0.49110424341471548, -2.959530519873554, -3.9022773261253041e-08, -3.3061487949490858e-07, 0}},
         {{0, 2, 4.125, 5.5, 0, 3.1875000531156608}, {0, 2, 5.5000001675733756, 7.1249999965131998, -0.25, 1.5624999983706436}}},
        {"an arched door whose rise passes half its width by a rounding",
         {{0, 0, 15.25, 0, 0}},
         {{0, 2, 12.625000001200583, 13.624999999399709, 0, 0.5}}},
        {"a T, a jamb a hair inside a mitre's stretch",
         {{671453.99229509011, 4569554.6336057642, 671450.75000001013, 4569548.9999999283, 0},
          {671447.50770493015, 4569543.3663940923, 671450.75000001013, 4569548.9999999283, 0},
          {671447.49984239822, 4569550.8705548858, 671450.75000001013, 4569548.9999999283, 0}},
         {{0, 0, 6.25, 7.3750000405856673, 1.1250009059688508, 2.375}}},
    };
    GeosContext geos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRound round;
        round.walls = c.walls;
        round.openings = c.openings;
        round.height = 3.0;
        EXPECT_TRUE(RoundIsRight(geos.h, round));
    }
}

}  // namespace
