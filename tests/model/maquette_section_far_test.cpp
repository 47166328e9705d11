// The section far from the origin: the same text cut there keeps what it keeps at the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "script/script_runner.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/solid_checks.h"
#include "tests/support/user_text_session.h"

namespace {

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A wall with its openings and an elevation line, as numbers, so that the same text can be
// typed moved by (dx, dy).
struct WallText {
    double height;
    double wall[4];  // from x, y to x, y
    std::vector<std::string> openings;
    double line[4];

    std::string Text(double dx, double dy) const
    {
        std::string text = "(جدار 0 0 0 0 " + Number(height);
        for (int i = 0; i < 4; i++) text += " " + Number(wall[i] + (i % 2 ? dy : dx));
        text += ")";
        for (const std::string& o : openings) text += " " + o;
        text += " (واجهة 0";
        for (int i = 0; i < 4; i++) text += " " + Number(line[i] + (i % 2 ? dy : dx));
        return text + ")";
    }
};

// What the section keeps of each element: its volume, whether it is closed, and how far its
// furthest point lies behind the plane.
struct Kept {
    double volume = 0.0, behind = 0.0;
    std::string open;
};

// The user's text typed, its last elevation made current, the rebuild and the section.
std::map<int32_t, Kept> TypeAndCut(const std::string& text, size_t* uncut)
{
    UserTextSession session;
    ScriptEvaluateScript(text.c_str(), 0);
    DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
    MaquetteRebuild();
    MaquetteClipAtElevation();
    *uncut = MaquetteSectionUncutCount();
    Matrix4 frame;
    ElevationViewMatrix(&frame, g_document->currentElevation);
    std::map<int32_t, Kept> kept;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        Kept& k = kept[s->ownerId];
        k.volume += SolidVolume(s);
        for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
            Vec4 p = v->position;
            Vec4Transform(&p, &frame);
            k.behind = std::max(k.behind, -p.y);
        }
        if (!s->faces->count || !k.open.empty()) continue;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed) k.open = closed.message();
    }
    return kept;
}

// The text at the origin and moved by (dx, dy): nothing left whole, every element's part
// closed, none behind the plane by more than the resolution there, and each the volume it is at
// the origin, within what the coordinates' resolution out there moves a wall's faces by.
template <typename Text>
void ExpectTextCutAsAtTheOrigin(const Text& text, double dx, double dy)
{
    size_t uncutHere = 0, uncutThere = 0;
    const std::map<int32_t, Kept> here = TypeAndCut(text(0, 0), &uncutHere);
    const std::map<int32_t, Kept> there = TypeAndCut(text(dx, dy), &uncutThere);
    const double resolution = CoordinateResolution(std::max(std::fabs(dx), std::fabs(dy)) + 100);
    EXPECT_EQ(uncutHere, 0u);
    EXPECT_EQ(uncutThere, 0u);
    ASSERT_EQ(here.size(), there.size());
    for (const auto& [owner, k] : there) {
        SCOPED_TRACE(testing::Message() << "element " << owner);
        EXPECT_TRUE(k.open.empty()) << k.open;
        EXPECT_LE(k.behind, resolution);
        ASSERT_EQ(here.count(owner), 1u);
        // A wall's faces (some hundred square metres with its openings) each a few roundings off.
        EXPECT_NEAR(k.volume, here.at(owner).volume, 1e-12 + 1e3 * resolution);
    }
}

void ExpectCutAsAtTheOrigin(const WallText& wall, double dx, double dy)
{
    ExpectTextCutAsAtTheOrigin([&](double x, double y) { return wall.Text(x, y); }, dx, dy);
}

// Sections along a wall through an opening that passes its end, one ending a hair short of the
// end beside another on the floor, and one slanted past an opening at the end: as typed far out,
// each kept what it keeps at the origin. Far out the plane's crossings with the wall's end were
// put a rounding apart, the face in the plane could not be made, and the box taken away in 3D
// was kept unchecked: open, 11.43 m3 of a wall of 9.81; open; 0.17 m3 past the plane.
TEST(MaquetteSectionFar, TheTestersTextsKeepWhatTheyKeepAtTheOrigin)
{
    const struct {
        WallText wall;
        double dx, dy;
        double wallKept;  // at the origin
    } cases[] = {
        {{3.125, {0, 0, 12.37151665581041, -0.29359944655152503}, {"(فتحة 0 0 0 7 11.625 13.125 0 1 1)"},
          {-49.98355336127861, 1.286232241880498, 49.9882984028518, -1.0862885383394314}},
         -71836.5, -93664.125, 5.712991},
        {{2.5, {0, 0, 18.45458529354073, 2.513743551913649},
          {"(فتحة 0 0 0 7 17.625 18.625 0 1.125 2)", "(فتحة 0 0 0 7 4.875 6.875 0 0.5 1)"},
          {-49.55600746476557, -6.649219815386459, 49.52901424549054, 6.847389858914539}},
         -951843.75, -1082835.125, 6.715044},
        {{2.625, {0, 0, -2.812772294426395, 6.41001653818239}, {"(فتحة 0 0 0 7 5.875 7 0 1.875 1)"},
          {24.287313082742912, -37.23694455489749, -28.79562725408323, 47.51092530149617}},
         58195.5, 68233.25, 4.009493},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall.Text(c.dx, c.dy));
        ExpectCutAsAtTheOrigin(c.wall, c.dx, c.dy);
        size_t uncut = 0;
        const std::map<int32_t, Kept> kept = TypeAndCut(c.wall.Text(c.dx, c.dy), &uncut);
        // The wall is the first element made.
        ASSERT_FALSE(kept.empty());
        EXPECT_NEAR(kept.begin()->second.volume, c.wallKept, 1e-6);
    }
}

double Uniform(double lo, double hi) { return lo + (hi - lo) * RandomNext() / static_cast<double>(RANDOM_MAX); }

// Random walls with openings at the wall's ends, on its floor or up to its top, and an elevation
// line along the wall inside it, across it by an opening's side or slanted; each typed at the
// origin and 1e3.5 to 1e7 out: every part closed, on its side, the volume it is at the origin.
// About one in eleven came out otherwise: most left whole and told, some silently wrong.
TEST(MaquetteSectionFar, RandomWallsWithOpeningsAtTheirEndsCutAsAtTheOrigin)
{
    // A round that kept 0.17 m3 behind the plane, then the first ones.
    std::vector<int> drawn = {268};
    for (int r = 0; r < RandomRounds(60, 8); r++) drawn.push_back(r);
    int failed = 0;
    for (const int round : drawn) {
        if (failed >= 5) break;
        RandomSeed(6300 + round);
        WallText wall;
        wall.height = Uniform(2.5, 4);
        const double length = Uniform(3, 20), turn = Uniform(0, 6.283185307179586);
        const double ux = std::cos(turn), uy = std::sin(turn);
        wall.wall[0] = 0, wall.wall[1] = 0, wall.wall[2] = length * ux, wall.wall[3] = length * uy;
        const int openings = 1 + RandomNext() % 2;
        double through = Uniform(0, length);
        for (int k = 0; k < openings; k++) {
            const double width = Uniform(0.5, 2);
            // At either end, the opening passing it or ending a hair short of it, or anywhere.
            double start = Uniform(0, length - width);
            switch (RandomNext() % 4) {
            case 0: start = length - width / 2 + Uniform(-1, 1) * std::pow(10.0, Uniform(-6, -1)); break;
            case 1: start = length - width - std::pow(10.0, Uniform(-11, -2)); break;
            case 2: start = -width * Uniform(0.3, 0.7); break;
            }
            // On the floor, up to the top, or between.
            const int where = RandomNext() % 3;
            const double apron = where == 0 ? 0 : Uniform(0.2, 1);
            const double tall = where == 1 ? wall.height - apron : Uniform(0.5, wall.height - apron - 0.1);
            wall.openings.push_back("(فتحة 0 0 0 7 " + Number(start) + " " + Number(start + width) + " " +
                                    Number(apron) + " " + Number(tall) + " " + std::to_string(RandomNext() % 3) + ")");
            if (RandomNext() % 2) through = std::clamp(start + (RandomNext() % 2 ? 0 : width), 0.0, length);
        }
        // Along the wall, a little to either side of its line; across it; or slanted.
        const int kind = RandomNext() % 5 < 3 ? 0 : 1 + RandomNext() % 2;
        const double angle = kind == 0 ? turn : kind == 1 ? turn + 1.5707963267948966 : turn + Uniform(0.05, 1.5);
        const double aside = kind == 0 ? Uniform(-0.25, 0.25) : 0.0;
        const double cx = through * ux - aside * uy, cy = through * uy + aside * ux;
        const double lx = std::cos(angle), ly = std::sin(angle);
        const double reach = 40;
        wall.line[0] = cx - reach * lx, wall.line[1] = cy - reach * ly;
        wall.line[2] = cx + reach * lx, wall.line[3] = cy + reach * ly;
        // 1e3.5 to 1e7 out, on a grid of the coordinates' resolution there, either way.
        const double far = std::pow(10.0, Uniform(3.5, 7)), bearing = Uniform(0, 6.283185307179586);
        const double dx = std::round(far * std::cos(bearing)), dy = std::round(far * std::sin(bearing));
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << wall.Text(dx, dy));
        const bool before = !HasFailure();
        ExpectCutAsAtTheOrigin(wall, dx, dy);
        failed += before && HasFailure();
    }
}

// Walls from one point, each from (x, y) at its angle and length, with openings typed after
// them; and an elevation line through (lx, ly) at its angle: moved by (dx, dy) as typed.
struct JointText {
    double height, x, y;
    std::vector<std::pair<double, double>> walls;  // angle, length
    std::vector<std::string> openings;
    double lx, ly, angle;

    std::string Text(double dx, double dy) const
    {
        std::string text;
        for (const auto& [turn, length] : walls)
            text += "(جدار 0 0 0 0 " + Number(height) + " " + Number(x + dx) + " " + Number(y + dy) + " " +
                    Number(x + dx + length * std::cos(turn)) + " " + Number(y + dy + length * std::sin(turn)) + ") ";
        for (const std::string& o : openings) text += o + " ";
        const double reach = 50, cx = std::cos(angle), cy = std::sin(angle);
        return text + "(واجهة 0 " + Number(lx + dx - reach * cx) + " " + Number(ly + dy - reach * cy) + " " +
               Number(lx + dx + reach * cx) + " " + Number(ly + dy + reach * cy) + ")";
    }
};

// The testers' texts: four walls from one point with an ellipse across the joint and a window
// beside it, a slanted section through the joint, at (100000, -130000) and at the origin; and an
// ellipse's frame whose face lies in the plane. Far out the wall's two sides, meeting along the
// joint's axis, were put a rounding of the far coordinates across one another: the face in the
// plane crossed itself, the wall was left whole and told (0.07 m3 kept past the plane). The
// frame, turned into the plane's frame from the line's point 50 m off, lay a hair past the
// coordinates' resolution behind it: cut, then refused by the check, and told.
TEST(MaquetteSectionFar, TheTestersJointAndTouchingFrameAreCutAndNothingIsLeftWhole)
{
    const std::string walls[2] = {
        "(جدار 0 0 0 0 3.125 100000.0 -130000.0 99988.625 -129999.5) (جدار 0 0 0 0 3.125 100000.0 -130000.0 "
        "99999.625 -130007.5) (جدار 0 0 0 0 3.125 100000.0 -130000.0 100004.125 -130000.375) (جدار 0 0 0 0 3.125 "
        "100000.0 -130000.0 100000.375 -129992.0)",
        "(جدار 0 0 0 0 3.125 0.0 0.0 -11.375 0.5) (جدار 0 0 0 0 3.125 0.0 0.0 -0.375 -7.5) (جدار 0 0 0 0 3.125 0.0 "
        "0.0 4.125 -0.375) (جدار 0 0 0 0 3.125 0.0 0.0 0.375 8.0)"};
    const std::string openings = " (فتحة 0 0 0 10 0.0 0.875 -0.375 2.625 1) (فتحة 0 0 0 7 -0.5 0.75 0.0 2.375 1) ";
    const std::string lines[2] = {"(واجهة 0 99966.45433380155 -129962.92321104382 100033.54566619845 -130037.07678895618)",
                                  "(واجهة 0 -33.54566619844991 37.07678895618301 33.54566619844991 -37.07678895618301)"};
    size_t uncut[2] = {0, 0};
    std::map<int32_t, Kept> kept[2];
    for (int at = 0; at < 2; at++) kept[at] = TypeAndCut(walls[at] + openings + lines[at], &uncut[at]);
    EXPECT_EQ(uncut[0], 0u);
    EXPECT_EQ(uncut[1], 0u);
    ASSERT_EQ(kept[0].size(), kept[1].size());
    const double resolution = CoordinateResolution(2e5);
    for (const auto& [owner, far] : kept[0]) {
        SCOPED_TRACE(testing::Message() << "element " << owner);
        EXPECT_TRUE(far.open.empty()) << far.open;
        EXPECT_LE(far.behind, resolution);
        EXPECT_NEAR(far.volume, kept[1].at(owner).volume, 1e3 * resolution);
    }
    size_t touching = 0;
    const std::map<int32_t, Kept> frame = TypeAndCut(
        "(جدار 0 0 0 0 2.75 3.125 -3.75 0.0 0.0) (فتحة 0 0 0 7 -0.375 1.0 0.0 2.125 1) "
        "(واجهة 0 33.15952516062759 -39.79143019275309 -30.85891480582041 37.03069776698448)",
        &touching);
    EXPECT_EQ(touching, 0u);
    for (const auto& [owner, k] : frame) EXPECT_TRUE(k.open.empty()) << "element " << owner << ": " << k.open;
}

// Whether every solid the text builds, before any section, is closed.
bool BuiltClosed(const std::string& text)
{
    UserTextSession session;
    ScriptEvaluateScript(text.c_str(), 0);
    MaquetteRebuild();
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->faces->count && !SolidIsClosed(s, true)) return false;
    return true;
}

// Random joints of three to six walls from one point, an opening of every style near or across
// the joint on each of some (on the floor, up to the top, or between), and a section through the
// joint at any angle, along a wall's face or its axis (touching the solids that lie against it),
// or through an opening's side: at the origin and 1e3.5 to 1e7 out, nothing is left whole, every
// part closed, on its side, and each element the volume it keeps at the origin.
TEST(MaquetteSectionFar, RandomJointsWithOpeningsCutAsAtTheOriginAndNoneLeftWhole)
{
    int failed = 0, skipped = 0;
    const int rounds = RandomRounds(45, 6);
    for (int round = 0; round < rounds && failed < 5; round++) {
        RandomSeed(9400 + round);
        JointText joint;
        joint.height = Uniform(2.5, 4);
        joint.x = std::round(Uniform(-5, 5) * 8) / 8, joint.y = std::round(Uniform(-5, 5) * 8) / 8;
        const int count = 3 + RandomNext() % 4;
        double turn = Uniform(0, 6.283185307179586);
        for (int k = 0; k < count; k++) {
            joint.walls.emplace_back(turn, Uniform(3, 12));
            turn += Uniform(0.3, 6.283185307179586 / count * 1.6);
        }
        // A third of the rounds are the testers' four walls, turned, with their ellipse across
        // the joint and window beside it, the joint on the metre's eighths.
        const bool testers = round % 3 == 0;
        if (testers) {
            joint.walls.clear();
            for (const auto& [wx, wy] : {std::pair{-11.375, 0.5}, {-0.375, -7.5}, {4.125, -0.375}, {0.375, 8.0}})
                joint.walls.emplace_back(std::atan2(wy, wx) + turn, std::hypot(wx, wy));
            joint.openings = {"(فتحة 0 0 0 10 0.0 0.875 -0.375 2.625 1)", "(فتحة 0 0 0 7 -0.5 0.75 0.0 2.375 1)"};
            joint.height = 3.125;
        }
        const int openings = testers ? 0 : 1 + RandomNext() % 3;
        for (int k = 0; k < openings; k++) {
            const double width = Uniform(0.5, 1.5), start = Uniform(-width, 0.8);
            const int where = RandomNext() % 3;
            const double apron = where == 0 ? 0 : Uniform(0.2, 1);
            const double tall = where == 1 ? joint.height - apron : Uniform(0.5, joint.height - apron - 0.1);
            const int style = RandomNext() % 3 == 0 ? 10 : 7;
            // The opening goes in the wall made last before it: one wall each, the last ones.
            joint.openings.push_back("(فتحة 0 0 0 " + std::to_string(style) + " " + Number(start) + " " +
                                     Number(start + width) + " " + Number(apron) + " " + Number(tall) + " " +
                                     std::to_string(RandomNext() % 3) + ")");
        }
        // Through the joint at any angle, or along a wall's axis or one of its faces.
        const auto& [along, length] = joint.walls[RandomNext() % joint.walls.size()];
        (void)length;
        const int kind = RandomNext() % 3;
        const double aside = kind == 2 ? 0.125 * (RandomNext() % 2 ? 1 : -1) : 0.0;
        joint.angle = kind == 0 ? Uniform(0, 6.283185307179586) : along;
        joint.lx = joint.x - aside * std::sin(along), joint.ly = joint.y + aside * std::cos(along);
        const double far = std::pow(10.0, Uniform(3.5, 7)), bearing = Uniform(0, 6.283185307179586);
        const double dx = std::round(far * std::cos(bearing)), dy = std::round(far * std::sin(bearing));
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << joint.Text(dx, dy));
        // Joints the build itself makes open are for the joints' own tests: an open solid has
        // no side to keep.
        if (!BuiltClosed(joint.Text(0, 0)) || !BuiltClosed(joint.Text(dx, dy))) {
            skipped++;
            continue;
        }
        const bool before = !HasFailure();
        ExpectTextCutAsAtTheOrigin([&](double x, double y) { return joint.Text(x, y); }, dx, dy);
        failed += before && HasFailure();
    }
    EXPECT_LE(skipped, rounds / 10);
}

}  // namespace
