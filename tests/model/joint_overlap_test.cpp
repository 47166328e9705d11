// Joints of 2 to 8 walls without openings, typed as the user's text: no point of the joint lies
// in two solids. The solids' volumes add up to the height times GEOS's area of the union of their
// plans, at any angle, walls a degree apart or less included.
//
// Both tests are disabled: the joint's walk leaves them overlapping today. Two walls whose
// mitre lies past either's length (a degree or so apart) both keep their square ends; and at
// joints of walls of different thicknesses drawn either way the fill's outline overlaps the
// walls' mitred ends. Run them with --gtest_also_run_disabled_tests.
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

// The reporters' joints: three walls of 0.212 m at 0, 75 and 76 degrees, 8 m long, whose two
// a degree apart were both left whole and overlapped, their mitre about 12 m out; four walls of
// 0.474 m at 90, 179, 30 and 30 degrees far out.
TEST(JointOverlap, DISABLED_ReportedJointsAreOneLayer)
{
    auto fan = [](double jx, double jy, double t, std::vector<std::pair<double, double>> arms) {
        WallRound round;
        round.jx = jx, round.jy = jy;
        for (const auto& [degrees, length] : arms) {
            const double a = degrees * PI / 180;
            WallRoundWall w{jx, jy, jx + length * std::cos(a), jy + length * std::sin(a), 0};
            w.thickness = t;
            round.walls.push_back(w);
        }
        return round;
    };
    const struct {
        const char* name;
        WallRound round;
    } cases[] = {
        {"0, 75 and 76 degrees, 8 m", fan(0, 0, 0.212, {{0, 8}, {75, 8}, {76, 8}})},
        {"0, 75 and 76 degrees, 8 m, far out", fan(1e6, 1.3e6, 0.212, {{0, 8}, {75, 8}, {76, 8}})},
        {"0, 75 and 76 degrees, 30 m", fan(0, 0, 0.212, {{0, 30}, {75, 30}, {76, 30}})},
        {"a Y", fan(0, 0, 0.2, {{0, 5}, {120, 5}, {240, 5}})},
        {"an L", fan(0, 0, 0.2, {{0, 5}, {90, 5}})},
        {"a Y far out", fan(1e6, 1e6, 0.2, {{0, 5}, {120, 5}, {240, 5}})},
        {"two walls a degree apart", fan(0, 0, 0.3, {{10, 6}, {11, 5}})},
        {"90, 179 and 30 degrees twice, far out", fan(1e6, -2e6, 0.474, {{90, 5}, {179, 6}, {30, 7}, {30.5, 4}})},
    };
    GeosContext geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(JointIsOneLayer(geos.h, c.round));
    }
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
