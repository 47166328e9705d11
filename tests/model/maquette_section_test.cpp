// The section at the current elevation, as the user's texts and the maquette's rebuild meet it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/work.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/maquette.h"
#include "model/selection.h"
#include "script/script_runner.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/solid_checks.h"
#include "tests/support/crossing_solid.h"
#include "tests/support/failing_new.h"
#include "tests/support/section_charges.h"
#include "tests/support/user_text_session.h"

namespace {

// Each element's solids: their volume summed, and whether every one is closed.
struct Made {
    double volume = 0.0;
    bool closed = true;
    std::string open;
};
using MadeByOwner = std::map<int32_t, Made>;

MadeByOwner Measure()
{
    MadeByOwner made;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        Made& m = made[s->ownerId];
        m.volume += SolidVolume(s);
        if (!s->faces->count) continue;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed) m.closed = false, m.open = closed.message();
    }
    return made;
}

// The elements the user's text makes, whole (the rebuild alone), and then each side of the
// elevation line typed after them: the line from (x0, y0) to (x1, y1), made current as the
// user does in the browser, the rebuild and the section that follows it; then the same line
// the other way round.
struct Sides {
    MadeByOwner whole, side[2];
};

Sides TypeAndCut(const std::string& elements, double x0, double y0, double x1, double y1)
{
    Sides sides;
    for (int side = 0; side < 2; side++) {
        UserTextSession session;
        ScriptEvaluateScript(elements.c_str(), 0);
        MaquetteRebuild();
        sides.whole = Measure();
        char line[160];
        if (side == 0) std::snprintf(line, sizeof line, "(واجهة 0 %.17g %.17g %.17g %.17g)", x0, y0, x1, y1);
        else std::snprintf(line, sizeof line, "(واجهة 0 %.17g %.17g %.17g %.17g)", x1, y1, x0, y0);
        ScriptEvaluateScript(line, 0);
        DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
        MaquetteRebuild();
        MaquetteClipAtElevation();
        sides.side[side] = Measure();
    }
    return sides;
}

// Every element's two sides closed and summing to it whole.
void ExpectClosedSidesOfTheWhole(const Sides& sides, double tolerance)
{
    for (const auto& [owner, whole] : sides.whole) {
        SCOPED_TRACE(testing::Message() << "element " << owner);
        EXPECT_TRUE(whole.closed) << whole.open;
        for (int side = 0; side < 2; side++) {
            const auto found = sides.side[side].find(owner);
            ASSERT_NE(found, sides.side[side].end());
            EXPECT_TRUE(found->second.closed) << "side " << side << ": " << found->second.open;
        }
        EXPECT_NEAR(sides.side[0].at(owner).volume + sides.side[1].at(owner).volume, whole.volume, tolerance);
    }
}

// A 12.375 x 21.375 slab (0.25 thick with its build-up) with one hole 2.25 m long and 1.3e-5 m
// wide, and an elevation line across the hole: either way round, the side kept is closed and is
// the thickness times the area of the slab on that side (GEOS's: 33.0644 m3), and the two make
// the whole. The box taken away in 3D merged the hole's sides within its tolerance and broke:
// one side came out empty and open, the other larger than the whole slab and open.
TEST(MaquetteSection, AHoleThinnerThanTheBooleansToleranceKeepsItsSlab)
{
    const Sides sides = TypeAndCut(
        "(بلاطة 0 0 0 0 0.2 (_ 0.0 0.0 12.375 0.0 12.375 21.375 0.0 21.375) (_ 5.4999999965115514 "
        "7.0000000446331496 7.6356702892807489 7.7095735068335847 7.6356664251047901 7.7095857886650432 "
        "5.4999958988670183 7.0000123545986357))",
        -3.7297913783250944, 59.694104980526845, 16.104791378325096, -38.319104980526845);
    ASSERT_EQ(sides.whole.size(), 1u);
    const int32_t slab = sides.whole.begin()->first;
    EXPECT_NEAR(sides.whole.at(slab).volume, 66.1289, 1e-4);
    for (int side = 0; side < 2; side++) EXPECT_NEAR(sides.side[side].at(slab).volume, 33.0644, 1e-4) << side;
    ExpectClosedSidesOfTheWhole(sides, 1e-9);
}

// A wall with an arched window and an elevation line across the window, typed as a user types
// them (a few digits each): the wall, the window's frame and its glazing each closed on either
// side, the two sides making the whole. The box taken away in 3D left the frame open (its
// slivers where the arch meets its legs split on one face and not on the next), in one of these
// the glazing too, and in another the wall.
TEST(MaquetteSection, AWallsArchedWindowIsClosedOnEitherSide)
{
    const struct {
        const char* wall;
        double x0, y0, x1, y1;  // the elevation line
    } cases[] = {
        {"(جدار 0 0 0 0 3 4.2145 -2.2591 -0.44769 -2.8187) (فتحة 0 0 0 7 0.649 1.351 1.184 0.9902 2)", 8.0081,
         -0.24781, -1.0666, -4.449},
        {"(جدار 0 0 0 0 3 -1.686 -3.8733 6.4129 2.4098) (فتحة 0 0 0 7 5.498 6.03 0.6021 1.006 2)", 0.34758, -4.8306,
         5.1316, 3.9508},
        {"(جدار 0 0 0 0 3 -0.72619 4.3448 -10.94 5.6681) (فتحة 0 0 0 7 6.897 7.771 1.48 1.953 2)", -4.6984, 8.8472,
         -11.783, 1.7896},
        {"(جدار 0 0 0 0 3 3.7637 -3.4091 11.2 -6.8116) (فتحة 0 0 0 7 0.4972 1.018 0.9309 1.916 2)", -0.27653,
         -5.1827, 9.3058, -2.3227},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall);
        const Sides sides = TypeAndCut(c.wall, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(sides.whole.size(), 2u);  // the wall, and the window's frame and glazing
        ExpectClosedSidesOfTheWhole(sides, 1e-9);
    }
}

// Two walls at a 10-degree bend, mitred, with a small elliptic window, and an elevation line
// across them, typed as the user's text: either way round every element closed on its side,
// neither side larger than the whole, the two making it. A mitred wall with openings was cut
// by a box taken away in 3D and kept 18.957 m3, more than the whole, 79 edges open.
TEST(MaquetteSection, AMitredWallWithAWindowIsCutIntoClosedSidesOfTheWhole)
{
    const Sides sides = TypeAndCut(
        "(جدار 0 0 0 0 2.875 0.0 0.0 -15.307442604214884 5.453870269731851) (جدار 0 0 0 0 2.875 "
        "-15.307442604214884 5.453870269731851 -21.592974006052827 6.518163460830692) (فتحة 0 0 0 7 10.625 11.5 0 "
        "0.375 1)",
        -33.7478197022283, -36.91907622528379, 33.65381091288873, 36.95257050349028);
    for (const auto& [owner, made] : sides.whole)
        for (int side = 0; side < 2; side++) EXPECT_LE(sides.side[side].at(owner).volume, made.volume + 1e-9) << owner;
    ExpectClosedSidesOfTheWhole(sides, 1e-9);
}

// A solid whose surface crosses itself where the plane meets it (two boxes' surfaces in one
// mesh, overlapping) has no side either cut can make: it is left whole, never emptied nor
// cut wrong, and counted for the user to be told; a closed box beside it is cut.
TEST(MaquetteSection, ASolidNoCutCanMakeIsLeftWholeAndCounted)
{
    UserTextSession session;
    ScriptEvaluateScript("(واجهة 0 0.5 -5 0.5 5)", 0);
    DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
    SolidRecord* crossing = CrossingBoxesSolid();
    SolidRecord* box = SolidCreateBox(1, 1, 1, 0.0);
    ASSERT_TRUE(crossing && box);
    ASSERT_EQ(crossing->faces->count, 24u);
    const double volume = SolidVolume(crossing);
    for (SolidRecord* s : {crossing, box}) {
        s->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(g_document->solids, s);
    }
    MaquetteClipAtElevation();
    ASSERT_EQ(g_document->solids->count, 2u);
    const SolidRecord* left = static_cast<const SolidRecord*>(g_document->solids->head->item);
    const SolidRecord* cut = static_cast<const SolidRecord*>(g_document->solids->tail->item);
    EXPECT_EQ(SolidVolume(left), volume);
    EXPECT_NEAR(SolidVolume(cut), 0.5, 1e-12);
    EXPECT_TRUE(SolidIsClosed(cut, true));
    EXPECT_EQ(MaquetteSectionUncutCount(), 1u);
    // Counted while it stays whole, and no longer once it goes.
    MaquetteClipAtElevation();
    EXPECT_EQ(MaquetteSectionUncutCount(), 1u);
    SolidRecord* gone = static_cast<SolidRecord*>(g_document->solids->head->item);
    ListRemoveNode(g_document->solids, g_document->solids->head);
    SolidDestroy(&gone);
    MaquetteClipAtElevation();
    EXPECT_EQ(MaquetteSectionUncutCount(), 0u);
}

// Where the section's plane passes a box by a hair, the coordinates' resolution there decides
// whether the box lies across it: a box a rounding off the plane lies in it (emptied behind
// it, whole in front of it), one further off is cut, near the origin as far out. The plane is
// the elevation x = at (its front on the side its frame gives y > 0); the box reaches from
// `from` to `to` across it in that frame.
TEST(MaquetteSection, ABoxAHairFromThePlaneIsCutByTheCoordinatesResolution)
{
    enum Outcome { EMPTIED, WHOLE, CUT };
    struct Case {
        double at, from, to;
        Outcome outcome;
    };
    const Case cases[] = {
        {0.5, -1, 1e-12, CUT},     // behind but for a sliver drawn so
        {0.5, -1e-12, 1, CUT},     // a sliver behind, drawn so
        {0.5, -1e-16, 1, WHOLE},   // a rounding behind
        {0.5, -1, 1e-16, EMPTIED}, // a rounding in front
        {1e6, -1, 2e-10, EMPTIED},
        {1e6, -1e-5, 1, CUT},
        {1e6, -1, 1e-6, CUT},
        {1e7, -1, 4e-9, EMPTIED},
        {1e7, -1e-4, 1, CUT},
        {1e7, -2e-9, 1, WHOLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plane at " << c.at << ", box from " << c.from << " to " << c.to);
        UserTextSession session;
        char text[160];
        std::snprintf(text, sizeof text, "(واجهة 0 %.17g %.17g %.17g %.17g)", c.at, c.at - 5, c.at, c.at + 5);
        ScriptEvaluateScript(text, 0);
        ElevationRecord* elevation = static_cast<ElevationRecord*>(g_document->elevations->tail->item);
        DocumentSetCurrentElevation(elevation);
        Matrix4 frame;
        ElevationViewMatrix(&frame, elevation);
        Vec4 ahead{c.at + 1, c.at, 0, 1};
        Vec4Transform(&ahead, &frame);
        const double front = ahead.y > 0 ? 1 : -1;
        SolidRecord* box = SolidCreateBox(c.to - c.from, 1, 1, 0.0);
        ASSERT_TRUE(box);
        SolidTranslate(box, front > 0 ? c.at + c.from : c.at - c.to, c.at - 0.5, 0);
        box->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(g_document->solids, box);
        const size_t corners = box->vertices->count;
        const auto extent = [&](const SolidRecord* s) {
            double lo = DBL_MAX, hi = -DBL_MAX;
            for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
                Vec4 p = v->position;
                Vec4Transform(&p, &frame);
                lo = std::fmin(lo, p.y), hi = std::fmax(hi, p.y);
            }
            return std::make_pair(lo, hi);
        };
        const auto [lo, hi] = extent(box);
        MaquetteClipAtElevation();
        ASSERT_EQ(g_document->solids->count, 1u);
        const SolidRecord* made = static_cast<const SolidRecord*>(g_document->solids->head->item);
        EXPECT_EQ(MaquetteSectionUncutCount(), 0u);
        const double resolution = CoordinateResolution(c.at + 5);
        switch (c.outcome) {
        case EMPTIED:
            EXPECT_EQ(made->vertices->count, 0u);
            break;
        case WHOLE:
            EXPECT_EQ(made, box);
            EXPECT_EQ(made->vertices->count, corners);
            EXPECT_EQ(extent(made).first, lo);
            break;
        case CUT: {
            if (!made->vertices->count) {
                ADD_FAILURE() << "emptied";
                break;
            }
            const auto [cutLo, cutHi] = extent(made);
            EXPECT_GE(cutLo, -resolution);
            EXPECT_LE(cutLo, resolution);
            EXPECT_EQ(cutHi, hi);
            EXPECT_TRUE(SolidIsClosed(made, true));
            break;
        }
        }
    }
}

// A 20 m slab of n slits along x crossing n along y, typed as the user's text.
std::string CrossingSlits(int n)
{
    std::string text = "(بلاطة 0 0 0 0 0.2 (_ 0 0 20 0 20 20 0 20)";
    char hole[160];
    for (int i = 0; i < n; i++) {
        const double at = 1 + 18.0 * i / n;
        std::snprintf(hole, sizeof hole, " (_ 1 %.17g 19 %.17g 19 %.17g 1 %.17g)", at, at, at + 0.05, at + 0.05);
        text += hole;
        std::snprintf(hole, sizeof hole, " (_ %.17g 1 %.17g 1 %.17g 19 %.17g 19)", at, at + 0.05, at + 0.05, at);
        text += hole;
    }
    return text + ")";
}

// The slab of crossing slits and an elevation line across it, made current; the rebuild, and
// the slab's solid as it stands before the section.
struct SlitsBeforeTheSection {
    UserTextSession session;
    SolidRecord* slab = nullptr;
    uint32_t faces = 0;
    double volume = 0.0;

    explicit SlitsBeforeTheSection(int n, const char* line = "(واجهة 0 -1 3 21 17)")
    {
        ScriptEvaluateScript((CrossingSlits(n) + " " + line).c_str(), 0);
        DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
        MaquetteRebuild();
        if (g_document->solids->count != 1) return;
        slab = static_cast<SolidRecord*>(g_document->solids->head->item);
        faces = slab->faces->count;
        volume = SolidVolume(slab);
    }
    const SolidRecord* Now() const { return static_cast<const SolidRecord*>(g_document->solids->head->item); }
};

// The user's section after a build reads Escape as it cuts, with no stop of anyone's in place:
// pressed at any of the reads a whole cut makes, the cut ends at that read (no later one) and
// the slab stays whole; never pressed, the cut is made, closed. Only a read while the whole is
// freed, the cut already in its place, leaves the cut as it was made. It once read nothing: a
// slab of 500 x 500 crossing slits held the window for 17 s after the build, Escape ignored.
TEST(MaquetteSection, TheUsersSectionStopsAtEscapeAndLeavesTheSlabWhole)
{
    int reads = 0;
    uint32_t cutFaces = 0;
    double cutVolume = 0.0;
    {
        SlitsBeforeTheSection before(RandomRounds(40, 30));
        ASSERT_NE(before.slab, nullptr);
        before.session.fake.escapeAfterPolls = INT32_MAX;
        MaquetteClipAtElevation();
        reads = before.session.fake.escapePolls;
        EXPECT_TRUE(SolidIsClosed(before.Now(), true));
        EXPECT_LT(SolidVolume(before.Now()), before.volume - 1);
        cutFaces = before.Now()->faces->count;
        cutVolume = SolidVolume(before.Now());
    }
    ASSERT_GE(reads, 2);
    for (int at = 0; at < reads; at++) {
        SCOPED_TRACE(testing::Message() << "Escape at read " << at << " of " << reads);
        SlitsBeforeTheSection before(RandomRounds(40, 30));
        before.session.fake.escapeAfterPolls = at;
        MaquetteClipAtElevation();
        EXPECT_EQ(before.session.fake.escapePolls, at + 1);
        if (at + 1 == reads && before.Now()->faces->count == cutFaces) {
            EXPECT_EQ(SolidVolume(before.Now()), cutVolume);
            continue;
        }
        EXPECT_EQ(before.Now()->faces->count, before.faces);
        EXPECT_EQ(SolidVolume(before.Now()), before.volume);
    }
}

// A share's end or a stop seam of any kind told to stop anywhere in the cut: the cut charges
// no more than a few batches of work after it, no one charge is large, and the slab is left
// whole. Whoever pays for a section pays for its walk over the solids it leaves as they are
// too: a slab wholly in front of the plane once cost its vertices' walk uncharged.
TEST(MaquetteSection, TheCutStopsWithinAFewBatchesOfBeingTold)
{
    const struct {
        const char* name;
        const char* line;
        bool cut;
    } cases[] = {
        {"across the slits", "(واجهة 0 -1 3 21 17)", true},
        {"in front of the slab", "(واجهة 0 -1 -5 21 -5)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SectionCharges whole;
        {
            SlitsBeforeTheSection before(RandomRounds(40, 30), c.line);
            ASSERT_NE(before.slab, nullptr);
            const uint32_t vertices = before.slab->vertices->count;
            whole = SectionStoppedAt(UINT64_MAX);
            EXPECT_GE(whole.charged, vertices);
            EXPECT_EQ(SolidVolume(before.Now()) < before.volume - 1, c.cut);
        }
        if (!c.cut) continue;
        ASSERT_GE(whole.charged, 8 * kWorkMeterBatch);
        EXPECT_LT(whole.largest, 4 * kWorkMeterBatch);
        for (uint64_t at : whole.Stops(16)) {
            SCOPED_TRACE(at);
            SlitsBeforeTheSection before(RandomRounds(40, 30), c.line);
            EXPECT_LT(SectionStoppedAt(at).charged, at + 4 * kWorkMeterBatch);
            EXPECT_EQ(before.Now()->faces->count, before.faces);
            EXPECT_EQ(SolidVolume(before.Now()), before.volume);
        }
    }
}

}  // namespace

#if OKF_ADDRESS_SPACE_TESTS
// What the cut works with lives in a few large blocks, whether it is made or told to stop
// anywhere: the table of the kept faces' edges once took a block of its own for each edge,
// millions of them for a slab of 500 x 500 slits, and letting go of them after Escape held
// the window most of a second that no charge covered. Here the blocks the section takes stay
// under half the slab's faces, where one per edge is more than their number.
TEST(MaquetteSection, TheCutsTablesAreAFewBlocksWhereverItStops)
{
    static uint64_t charged = 0, stopAt = 0;
    auto section = [](uint64_t at) {
        bool (*outer)(uint64_t) = g_workShouldStop;
        charged = 0;
        stopAt = at;
        g_workShouldStop = [](uint64_t u) { return (charged += u) >= stopAt; };
        const size_t before = g_newBlocks;
        MaquetteClipAtElevation();
        g_workShouldStop = outer;
        return g_newBlocks - before;
    };
    uint64_t units = 0;
    {
        SlitsBeforeTheSection before(RandomRounds(40, 30));
        ASSERT_NE(before.slab, nullptr);
        const size_t blocks = section(UINT64_MAX);
        units = charged;
        ASSERT_LT(SolidVolume(before.Now()), before.volume - 1);
        EXPECT_LT(blocks, before.faces / 2) << before.faces << " faces";
    }
    for (int k = 1; k < 8; k++) {
        const uint64_t at = units * k / 8;
        SCOPED_TRACE(at);
        SlitsBeforeTheSection before(RandomRounds(40, 30));
        const size_t blocks = section(at);
        EXPECT_EQ(SolidVolume(before.Now()), before.volume);
        EXPECT_LT(blocks, before.faces / 2) << before.faces << " faces";
    }
}
#endif
