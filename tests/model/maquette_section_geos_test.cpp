// Random sections of slabs and walls typed as the user's texts, against GEOS: each side the
// section keeps is closed, the two sides of an element make it whole, and a slab's side is its
// thickness times GEOS's area of its region on that side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "script/script_runner.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/section_rounds.h"
#include "tests/geometry/slab_geos.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/joined_wall_rounds.h"
#include "tests/support/user_text_session.h"

namespace {

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Points(const std::vector<Vec4>& contour)
{
    std::string text = "(_";
    for (const Vec4& p : contour) text += " " + Number(p.x) + " " + Number(p.y);
    return text + ")";
}

// An elevation line from a to b: its normal (to the left of a -> b) points at the side kept.
struct Line {
    Vec4 a, b;
    std::string Text(bool reversed) const
    {
        const Vec4 &p = reversed ? b : a, &q = reversed ? a : b;
        return "(واجهة 0 " + Number(p.x) + " " + Number(p.y) + " " + Number(q.x) + " " + Number(q.y) + ")";
    }
};

// A side of the section: its solids' volume, and the first that is open.
struct Side {
    double volume = 0.0;
    std::string open;
};

Side Measure()
{
    Side side;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        side.volume += SolidVolume(s);
        if (!s->faces->count || !side.open.empty()) continue;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed) side.open = closed.message();
    }
    return side;
}

// The user's text and the rebuild (the solids whole); then the line typed and made current,
// the rebuild and the section (the side kept).
struct Cut {
    Side whole, kept;
    double thickness = 0;

    Cut(const std::string& text, const Line& line, bool reversed)
    {
        UserTextSession session;
        ScriptEvaluateScript(text.c_str(), 0);
        MaquetteRebuild();
        whole = Measure();
        if (g_document->currentFloor->slabs->count)
            thickness = SlabCapsHeight(static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item));
        ScriptEvaluateScript(line.Text(reversed).c_str(), 0);
        DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
        MaquetteRebuild();
        MaquetteClipAtElevation();
        kept = Measure();
    }
};

double Uniform(double lo, double hi) { return SectionUniform(lo, hi); }

// Random slabs of every kind of hole a user draws (crossing, touching, outside, slivers, off the
// grid, at the origin and at 1e5-1e7), each with one to three holes of any width (1e-5 to 1e-2 m
// and ordinary), and an elevation line across the slab, half of the time through a thin hole:
// either way round, the side kept is closed and is the slab's thickness times GEOS's area of the
// slab's region on that side, and the two sides make the whole. Once a third of the sections
// through holes thinner than the boolean's tolerance came out wrong, open, some empty.
TEST(MaquetteSectionGeos, RandomSlabsSectionsAreClosedAndOfGeosArea)
{
    GeosContext geos;
    const int rounds = RandomRounds(300, 12);
    int failed = 0, skipped = 0;
    for (int round = 0; round < rounds && failed < 5; round++) {
        const SectionRound drawn = SectionRoundDraw(static_cast<uint32_t>(round));
        const SlabRound& slab = drawn.slab;
        const Vec4 o = slab.contours[0][0];
        const Line line{drawn.a, drawn.b};
        std::string text = "(بلاطة 0 0 0 0 0.2";
        for (const auto& contour : slab.contours) text += " " + Points(contour);
        text += ")";
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << slab.what << "\n" << text << " "
                                        << line.Text(false));
        GEOSGeometry* region = SlabGeosRegion(geos.h, SlabGeosLocal(slab.contours, o));
        ASSERT_NE(region, nullptr);
        double area = 0;
        GEOSArea_r(geos.h, region, &area);
        const bool before = !HasFailure();
        double sum = 0, whole = 0;
        for (bool reversed : {false, true}) {
            const Cut cut(text, line, reversed);
            whole = cut.whole.volume;
            // The slab as made is the reference's: what is asked of the section alone.
            if (!cut.whole.open.empty() || std::fabs(whole - cut.thickness * area) > 1e-6 * std::fmax(1, area)) {
                skipped++;
                break;
            }
            const double right = cut.thickness * SectionGeosSideArea(geos.h, region, o, reversed ? line.b : line.a,
                                                                     reversed ? line.a : line.b);
            EXPECT_TRUE(cut.kept.open.empty()) << (reversed ? "the other side: " : "the first side: ") << cut.kept.open;
            EXPECT_NEAR(cut.kept.volume, right, 1e-9 * std::fmax(1, area)) << (reversed ? "the other side" : "the first side");
            sum += cut.kept.volume;
            if (reversed) {
                EXPECT_NEAR(sum, whole, 1e-9 * std::fmax(1, whole));
            }
        }
        GEOSGeom_destroy_r(geos.h, region);
        failed += before && HasFailure();
    }
    // Slabs the build itself makes wrong are for the slabs' own tests: a few at most.
    EXPECT_LE(skipped, rounds / 20);
}

// The solids of each element: their volume summed and the first that is open.
std::map<int32_t, Side> ByOwner()
{
    std::map<int32_t, Side> sides;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        Side& side = sides[s->ownerId];
        side.volume += SolidVolume(s);
        if (!s->faces->count || !side.open.empty()) continue;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed) side.open = closed.message();
    }
    return sides;
}

// Random straight walls with one to three openings of every style (rectangular, round, arched;
// windows and doors, overlapping as they fall), near the origin and at 1e5-1e7, and an elevation
// line across the wall at any angle, through an opening half of the time: either way round,
// every element's solids (the wall, each opening's frame and glazing) closed, the two sides of
// each making it whole. An arched window's frame once came out open.
TEST(MaquetteSectionGeos, RandomWallsSectionsAreClosedAndMakeTheWhole)
{
    const int rounds = RandomRounds(300, 12);
    int failed = 0, skipped = 0;
    for (int round = 0; round < rounds && failed < 5; round++) {
        RandomSeed(5100 + round);
        const bool far = RandomNext() % 2;
        const double x0 = far ? Uniform(1e5, 1e7) : Uniform(-5, 5), y0 = far ? Uniform(1e5, 1e7) : Uniform(-5, 5);
        const double length = Uniform(3, 20), turn = Uniform(0, 6.283185307179586), height = Uniform(2.5, 4);
        const double dx = std::cos(turn), dy = std::sin(turn);
        std::string text = "(جدار 0 0 0 0 " + Number(height) + " " + Number(x0) + " " + Number(y0) + " " +
                           Number(x0 + length * dx) + " " + Number(y0 + length * dy) + ")";
        const int openings = 1 + RandomNext() % 3;
        double through = Uniform(0, length);
        for (int k = 0; k < openings; k++) {
            const double width = Uniform(0.4, 2.5), start = Uniform(0, length - width);
            const bool door = RandomNext() % 3 == 0;
            const double apron = door ? 0 : Uniform(0.2, 1.5), tall = Uniform(0.5, height - apron - 0.1);
            text += " (فتحة 0 0 0 7 " + Number(start) + " " + Number(start + width) + " " + Number(apron) + " " +
                    Number(tall) + " " + std::to_string(RandomNext() % 3) + ")";
            if (RandomNext() % 2) through = start + Uniform(0, width);
        }
        const double cx = x0 + through * dx, cy = y0 + through * dy, across = Uniform(0.2, 2.9) + turn;
        const Line line{Vec4Make(cx - 10 * std::cos(across), cy - 10 * std::sin(across), 0),
                        Vec4Make(cx + 10 * std::cos(across), cy + 10 * std::sin(across), 0)};
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << text << " " << line.Text(false));
        const bool before = !HasFailure();
        std::map<int32_t, Side> whole, sides[2];
        for (int side = 0; side < 2; side++) {
            UserTextSession session;
            ScriptEvaluateScript(text.c_str(), 0);
            MaquetteRebuild();
            whole = ByOwner();
            ScriptEvaluateScript(line.Text(side == 1).c_str(), 0);
            DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
            MaquetteRebuild();
            MaquetteClipAtElevation();
            sides[side] = ByOwner();
        }
        bool made = whole.size() == static_cast<size_t>(1 + openings);
        for (const auto& [owner, w] : whole) made = made && w.open.empty();
        // Walls the build itself makes open are for the walls' own tests.
        if (!made) {
            skipped++;
            continue;
        }
        for (const auto& [owner, w] : whole) {
            SCOPED_TRACE(testing::Message() << "element " << owner);
            for (int side = 0; side < 2; side++) EXPECT_TRUE(sides[side][owner].open.empty()) << side << ": " << sides[side][owner].open;
            // The crossings a section adds are rounded to the coordinates' resolution, a few
            // nanometres at 1e7.
            EXPECT_NEAR(sides[0][owner].volume + sides[1][owner].volume, w.volume,
                        (1e-9 + 1e-15 * std::fmax(std::fabs(x0), std::fabs(y0))) * std::fmax(1, w.volume));
        }
        failed += before && HasFailure();
    }
    EXPECT_LE(skipped, rounds / 10);
}

// Random sections through joined walls with openings (joined_wall_rounds.h: L at a mitre of 10
// to 170 degrees, T and X, of every justification and thickness, openings of every style near
// the joint or along the wall, some sunk or past the top, near the origin and far out), either
// way round: every element's sides closed, neither larger than the whole, the two making it,
// and where the element is an upright prism of its footprint, each its height times GEOS's area
// there. A mitred wall with openings, cut by a box taken away in 3D, once kept more than the
// whole or came out open: 3 of 3,000 such sections.
TEST(MaquetteSectionGeos, RandomJoinedWallsSectionsAreClosedAndMakeTheWhole)
{
    GeosContext geos;
    // Rounds a box taken away in 3D cut wrong (a T at 10 degrees, two X), then the first ones.
    std::vector<uint32_t> drawn = {261, 1043, 2277};
    for (int r = 0; r < RandomRounds(120, 6); r++) drawn.push_back(static_cast<uint32_t>(r));
    const int rounds = static_cast<int>(drawn.size());
    int failed = 0, skipped = 0, prisms = 0;
    for (const uint32_t r : drawn) {
        if (failed >= 5) break;
        const JoinedWallRound round = JoinedWallRoundDraw(r);
        SCOPED_TRACE(testing::Message() << "round " << r << ": " << round.what << "\n" << round.text
                                        << JoinedLineText(round, false));
        std::map<int32_t, JoinedElement> whole, sides[2];
        for (int side = 0; side < 2; side++) {
            UserTextSession session;
            JoinedWallsCut(round, side == 1, &whole, &sides[side], nullptr);
        }
        const JoinedVerdict verdict = JoinedJudge(geos.h, round, whole, sides);
        // Walls the build itself makes open are for the walls' own tests.
        if (!verdict.made) {
            skipped++;
            continue;
        }
        prisms += verdict.prisms;
        EXPECT_EQ(verdict.wrong, 0) << verdict.first;
        failed += verdict.wrong > 0;
    }
    EXPECT_LE(skipped, rounds / 4);
    EXPECT_GE(prisms, rounds / 4);
}

}  // namespace
