// Joints of 2 to 8 walls without openings, typed as the user's text: no point of the joint lies
// in two solids. The solids' volumes add up to the height times GEOS's area of the union of their
// plans, at any angle, walls a degree apart or less included.
//
// The reported and the random joints are disabled while the joint's walk still overlaps them:
// two walls whose mitre lies past either's length (a degree or so apart) both keep their square
// ends, and a mitre behind the joint can take a wall's end across a neighbour's and over the
// fill. Run them with --gtest_also_run_disabled_tests.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/solid.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/wall.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_geos.h"
#include "tests/model/joined_wall_rounds.h"
#include "tests/model/wall_rounds.h"
#include "tests/support/user_text_session.h"

namespace {

// What the rebuild makes of the round: the solids' volumes summed against the height times the
// area their plans cover, which differ by what two solids share.
::testing::AssertionResult JointIsOneLayer(GEOSContextHandle_t h, const WallRound& round)
{
    UserTextSession session;
    if (WallRoundType(round).empty()) return ::testing::AssertionFailure() << "the walls were not made";
    MaquetteRebuild();
    double volume = 0.0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) volume += SolidVolume(s);
    JoinedElement all;
    for (const auto& [id, e] : JoinedMeasure(Vec4Make(round.jx, round.jy, 0)))
        all.floor.insert(all.floor.end(), e.floor.begin(), e.floor.end());
    GEOSGeometry* covered = JoinedFootprint(h, all);
    if (!covered) return ::testing::AssertionFailure() << "no solid";
    double plan = 0.0;
    GEOSArea_r(h, covered, &plan);
    GEOSGeom_destroy_r(h, covered);
    // The points are rounded where they stand, and a sliver of a wall's plan GEOS leaves
    // between touching triangles is no area.
    const double far = std::fmax(std::fabs(round.jx), std::fabs(round.jy));
    const double rounding = 1e-9 * plan + 100.0 * far * DBL_EPSILON * (1.0 + plan);
    const double overlap = volume - round.height * plan;
    if (std::fabs(overlap) > round.height * rounding)
        return ::testing::AssertionFailure() << "the solids add up to " << volume << " m3 against " << round.height * plan
                                             << " m3 of their plans (" << overlap << ")";
    return ::testing::AssertionSuccess();
}

// 2 to 8 walls from one point or ending at it, of 0.1 to 0.5 m, 2 to 16 m long, at any angle, a
// pair of them a degree apart or less now and then, at the origin or far out.
WallRound JointDraw(OutlineDraws& next)
{
    using wall_round::Uniform;
    WallRound round;
    const int place = next(3);
    const double px = place == 0 ? 0.0 : (next(2) ? 1 : -1) * std::pow(10.0, 5 + place) * (1 + Uniform(next));
    const double py = place == 0 ? 0.0 : (next(2) ? 1 : -1) * std::pow(10.0, 5 + place) * (1 + Uniform(next));
    round.jx = std::round(px * 8) / 8, round.jy = std::round(py * 8) / 8;
    const int count = 2 + next(7);
    std::vector<double> azimuths;
    while (static_cast<int>(azimuths.size()) < count) {
        double a = 2 * PI * Uniform(next);
        if (!azimuths.empty() && next(3) == 0)
            a = azimuths[next(static_cast<int>(azimuths.size()))] + (next(2) ? 1 : -1) * PI / 180 * (0.05 + 2 * Uniform(next));
        azimuths.push_back(a);
    }
    for (double a : azimuths) {
        const double length = 2 + 14 * Uniform(next);
        WallRoundWall w{round.jx, round.jy, round.jx + length * std::cos(a), round.jy + length * std::sin(a), 0};
        if (next(2)) std::swap(w.x0, w.x1), std::swap(w.y0, w.y1);
        w.thickness = (2 + next(9)) / 20.0;
        round.walls.push_back(w);
    }
    round.height = 3.0;
    round.what = std::to_string(count) + " walls " + (place ? "far out" : "at the origin");
    return round;
}

// Walls of the thicknesses given from the joint at (jx, jy), each at its azimuth (degrees) and
// of its length; a negative length draws it from its far end to the joint.
struct FanArm {
    double degrees, length, thickness;
};

WallRound Fan(double jx, double jy, const std::vector<FanArm>& arms)
{
    WallRound round;
    round.jx = jx, round.jy = jy;
    for (const FanArm& arm : arms) {
        const double a = arm.degrees * PI / 180, length = std::fabs(arm.length);
        WallRoundWall w{jx, jy, jx + length * std::cos(a), jy + length * std::sin(a), 0};
        if (arm.length < 0) std::swap(w.x0, w.x1), std::swap(w.y0, w.y1);
        w.thickness = arm.thickness;
        round.walls.push_back(w);
    }
    return round;
}

struct JointCase {
    const char* name;
    WallRound round;
};

void ExpectOneLayer(const std::vector<JointCase>& cases)
{
    GeosContext geos;
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(JointIsOneLayer(geos.h, c.round));
    }
}

// Joints that are one layer today and must stay so: an L, a Y, a T, an X and a fan whose walls a
// degree apart are long enough to mitre, of one or several thicknesses, drawn either way, at the
// origin and far out.
TEST(JointOverlap, OrdinaryJointsAreOneLayer)
{
    ExpectOneLayer({
        {"an L", Fan(0, 0, {{0, 5, 0.2}, {90, 5, 0.2}})},
        {"an L drawn round", Fan(0, 0, {{0, -5, 0.25}, {90, 4, 0.25}})},
        {"a Y", Fan(0, 0, {{0, 5, 0.2}, {120, 5, 0.2}, {240, 5, 0.2}})},
        {"a Y far out", Fan(1e6, 1e6, {{0, 5, 0.2}, {120, 5, 0.2}, {240, 5, 0.2}})},
        {"a Y of three thicknesses", Fan(0, 0, {{10, 5, 0.1}, {140, -6, 0.35}, {250, 4, 0.5}})},
        {"a T", Fan(0, 0, {{0, -5, 0.25}, {90, 4, 0.25}, {180, 5, 0.25}})},
        {"an X far out", Fan(-2e6, 3e6, {{0, -5, 0.3}, {90, 4, 0.3}, {180, 5, 0.3}, {270, -3, 0.3}})},
        {"0, 75 and 76 degrees, 30 m", Fan(0, 0, {{0, 30, 0.212}, {75, 30, 0.212}, {76, 30, 0.212}})},
    });
}

// The reporters' joints, and ones the random joints found:
// - three walls of 0.212 m at 0, 75 and 76 degrees, 8 m long: the two a degree apart meet about
//   12 m out, past both, so both keep their square ends and overlap (15.262 m3 for 11.851);
// - walls a degree or half a degree apart, two alone or beside others far out;
// - three walls of 0.2, 0.35 and 0.25 m at 165 (drawn to the joint), 27.6 and 194 degrees: the
//   second's mitre with the third, behind the joint, takes its end across the first's and over
//   the whole fill (0.92 m3 too much).
TEST(JointOverlap, DISABLED_ReportedJointsAreOneLayer)
{
    ExpectOneLayer({
        {"0, 75 and 76 degrees, 8 m", Fan(0, 0, {{0, 8, 0.212}, {75, 8, 0.212}, {76, 8, 0.212}})},
        {"0, 75 and 76 degrees, 8 m, far out", Fan(1e6, 1.3e6, {{0, 8, 0.212}, {75, 8, 0.212}, {76, 8, 0.212}})},
        {"two walls a degree apart", Fan(0, 0, {{10, 6, 0.3}, {11, 5, 0.3}})},
        {"90, 179, 30 and 30.5 degrees far out", Fan(1e6, -2e6, {{90, 5, 0.474}, {179, 6, 0.474}, {30, 7, 0.474}, {30.5, 4, 0.474}})},
        {"a mitre behind the joint", Fan(0, 0, {{165.07, -3.1193, 0.2}, {27.64, 7.8985, 0.35}, {194.02, 4.0597, 0.25}})},
    });
}

TEST(JointOverlap, DISABLED_RandomJointsAreOneLayer)
{
    GeosContext geos;
    OutlineDraws next;
    next.seed = 111;
    const int rounds = RandomRounds(300, 20);
    int wrong = 0;
    for (int k = 0; k < rounds; k++) {
        const WallRound round = JointDraw(next);
        const ::testing::AssertionResult right = JointIsOneLayer(geos.h, round);
        if (!right && ++wrong <= 5) ADD_FAILURE() << "round " << k << ", " << round.what << ": " << right.message();
    }
    EXPECT_EQ(wrong, 0) << "of " << rounds;
}

}  // namespace
