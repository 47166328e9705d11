// Slabs typed as the user's own text and built by the user's rebuild, checked against GEOS's
// region of the same contours: the outline less the union of the holes, each where it winds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/work_units.h"
#include "geometry/path.h"
#include "geometry/planar_union.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "script/script_runner.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_families.h"
#include "tests/geometry/slab_geos.h"
#include "tests/geometry/solid_checks.h"
#include "tests/support/user_text_session.h"

namespace {

// The slits of SlabFamilyTurnedSlitsText each turned a millionth of a degree from the last:
// the text of the user who reported them, n its only number.
std::string TurnedSlitsText(int n) { return SlabFamilyTurnedSlitsText(n, "0.000001"); }

// n thin triangles sharing the centre of a 40 m square slab, each over the next three: the
// text of the user who reported 4,000 of them.
std::string FanText(int n)
{
    const std::string k = std::to_string(n);
    return "(state (t i) (_ 0 0 (* 15 (جتا (* 6.283185307179586 (/ (+ i 4) " + k +
           ")))) (* 15 (جيب (* 6.283185307179586 (/ (+ i 4) " + k + ")))) (* 15 (جتا (* 6.283185307179586 (/ i " + k +
           ")))) (* 15 (جيب (* 6.283185307179586 (/ i " + k + ")))))) (state (h i a) (if (= i " + k +
           ") a (h (+ i 1) (ثنائي (t i) a)))) (تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0.2 (ثنائي "
           "(_ -20 -20 20 -20 20 20 -20 20) (h 1 (_ (t 0))))))))))";
}

// The solid the rebuild made of the slab; null when none.
const SolidRecord* SolidOf(const SlabRecord* slab)
{
    const SolidRecord* solid = nullptr;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->ownerId == slab->id) solid = s;
    return solid;
}

// GEOS's area of the slab's contours: the right area of its caps.
double GeosAreaOf(const SlabRecord* slab)
{
    std::vector<std::vector<Vec4>> contours;
    Matrix4 frame;
    SolidExtrudeContours(slab->contours, 1, 0.0, &contours, &frame);
    GeosContext geos;
    return SlabGeosMeasure(geos.h, contours).area;
}

struct Typed {
    const char* name;
    std::string text;
    double area;  // what the reporter was told is right (GEOS's, to four places); 0: GEOS's alone
};

std::vector<Typed> TypedSlabs()
{
    return {
        {"eleven small holes near a corner, three places of decimals",
         "(بلاطة 0 0 0 0 0.2 (_ 0 0 12.75 0 12.75 37.75) (_ -1.125 25.125 -3.577 35.641 -3.578 35.641) "
         "(_ 0 0 2.375 -0.875 -0.875 -2.875) (_ 7.75 8.75 5.25 5.25 6.125 6.75) (_ -2.07 0 0.365 0 0.365 -0.071) "
         "(_ 11.625 24.25 12.25 24.25 12.25 29.875) (_ 0.365 -0.071 3.375 3.125 -2.25 -4) "
         "(_ 13.5 1.875 12.625 3.125 15.5 -1.625) (_ 17 0.25 15.5 0.25 16.25 -2.875) "
         "(_ 4.5 -3.75 -0.125 1.375 1.125 -3.125) (_ -0.006 0 5.507 0 5.507 -1.412) (_ 5.507 0 5.75 3.25 3.875 2.875))",
         234.4735},
        {"three holes outside the outline, touching one another within a micrometre",
         "(بلاطة 0 0 0 0 0.2 (_ -0.00000000931294569164 0.00000000047631408501 21.74999999993255 "
         "-0.00000049029253765393 21.74999997956935 17.500000000490846) (_ 22.62500000179236 14.124999998228347 "
         "39.49999938830255 14.124999930538213 39.499999893571086 14.25000000411032) (_ 22.625000006137 "
         "14.124999998302352 39.49999999895365 14.124999996305698 22.625000294746883 14.249999999769171) "
         "(_ 22.6249998928632 14.125000481166492 24.250000000730097 10.625000184928586 22.125000060280225 "
         "13.24999999578655))",
         190.3125},
        {"ten thousand kilometres out, three holes touching at corners",
         "(بلاطة 0 0 0 0 0.2 (_ 10516104.875000155 10116745.625 10516130.500000011 10116745.625000002 "
         "10516130.500000004 10116780.249999791) (_ 10516127.24999995 10116774.249999836 10516127.374999907 "
         "10116774.249999937 10516127.250000002 10116799.749999998) (_ 10516103.665950676 10116774.25000001 "
         "10516127.250000002 10116799.75 10516127.250000304 10116774.25) (_ 10516127.249999994 10116799.858539721 "
         "10516127.375000002 10116799.749999998 10516127.25 10116799.749999998))",
         442.4714},
        {"4,000 thin triangles round the centre, each over the next three", FanText(RandomRounds(4000, 1000)), 0.0},
        {"300 slits turned a micro-radian apart", TurnedSlitsText(RandomRounds(300, 100)), 0.0},
        {"1,000 slits turned a micro-radian apart", TurnedSlitsText(RandomRounds(1000, 200)), 0.0},
    };
}

// Each comes out with its solid, closed, as thick as the slab over its whole net area, and that
// area is GEOS's. Before, each had no solid and a net area of 0, with "Slab is done" on the
// line.
TEST(SlabScript, TheSlabsUsersTypedAreMadeAndOfGeosArea)
{
    UserTextSession session;
    for (const Typed& typed : TypedSlabs()) {
        SCOPED_TRACE(typed.name);
        const uint32_t before = g_document->currentFloor->slabs->count;
        ScriptEvaluateScript(typed.text.c_str(), 0);
        ASSERT_EQ(g_document->currentFloor->slabs->count, before + 1);
        const SlabRecord* slab = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item);
        MaquetteRebuild();
        const SolidRecord* solid = SolidOf(slab);
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(SolidIsClosed(solid, true));

        const double right = GeosAreaOf(slab);
        if (typed.area > 0) EXPECT_NEAR(right, typed.area, 5e-5);
        const double area = SlabNetArea(slab);
        EXPECT_NEAR(area, right, 1e-9 * 1600);
        EXPECT_NEAR(SolidVolume(solid), SlabCapsHeight(slab) * right, 1e-6 * right);
    }
}

// Typed as the user's text in a fresh session: the slab's solid after the user's rebuild,
// closed and as thick as the slab over GEOS's area of its contours, and the work units the
// rebuild charged; in *size, the points of the slab's contours and the faces of its solid.
uint64_t RebuildUnitsOfRightSlab(const std::string& text, std::size_t* size = nullptr)
{
    UserTextSession session;
    ScriptEvaluateScript(text.c_str(), 0);
    EXPECT_EQ(g_document->currentFloor->slabs->count, 1u);
    if (g_document->currentFloor->slabs->count != 1) return 0;
    const SlabRecord* slab = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->head->item);
    uint64_t units = 0;
    {
        CountedWork counted;
        MaquetteRebuild();
        units = CountedWork::Units();
    }
    const SolidRecord* solid = SolidOf(slab);
    EXPECT_NE(solid, nullptr);
    if (!solid) return units;
    EXPECT_TRUE(SolidIsClosed(solid, true));
    const double right = GeosAreaOf(slab);
    EXPECT_NEAR(SolidVolume(solid), SlabCapsHeight(slab) * right, 1e-6 * right);
    if (size) {
        *size = solid->faces->count;
        for (const PathRecord* contour : ListItems<PathRecord>(slab->contours->contours)) *size += contour->points->count;
    }
    return units;
}

// Slits turned a nanoradian apart cross at a hair's angle, where rounded crossings break the
// triangulation of most groups of the holes' union: the slab is right, and costs about what
// the same slits a microradian apart cost, whose rounded crossings hold. Each group that
// broke, made again whole with exact crossings, cost over three times as much.
TEST(SlabScript, SlitsANanoradianApartCostAboutWhatSlitsFurtherApartCost)
{
    const int n = RandomRounds(1000, 250);
    const std::string nanoradian = SlabFamilyTurnedSlitsText(n, "0.0000000572957795");
    if (n == 1000) EXPECT_EQ(nanoradian.size() + 1, 521u) << "the reporter's text, less its last line's end";
    const uint64_t hair = RebuildUnitsOfRightSlab(nanoradian);
    const uint64_t micro = RebuildUnitsOfRightSlab(SlabFamilyTurnedSlitsText(n, "0.0000572957795"));
    EXPECT_GT(micro, 0u);
    EXPECT_LE(hair, 2 * micro) << hair << " units a nanoradian apart, " << micro << " a microradian apart";
}

// Slits turned a hair from one another cross all along each other, where the rounded crossings
// ran on a rounding at a time, each pair crossing again a hundred times over, before the
// exact ones were made (16 clusters of 100 slits 1e-10 rad apart took 23 s, 2,000 slits
// through a point 1e-12 rad apart 18 to 27 s): the user's rebuild of each, as reported (fewer
// under the sanitizers), is right and charges no more work for each point of the slab's
// contours and of its solid than putting some 64 points into a triangulation costs; slits a
// microradian apart, whose rounded crossings hold, charge about 20.
TEST(SlabScript, SlitsTurnedAHairApartCostInProportionToTheSlab)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"16 clusters of slits 1e-10 rad apart", SlabFamilySlitClustersText(RandomRounds(100, 20))},
        {"slits through a point 1e-12 rad apart", SlabFamilySlitFanText(RandomRounds(2000, 200), 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t size = 0;
        const uint64_t units = RebuildUnitsOfRightSlab(c.text, &size);
        EXPECT_GT(size, 0u);
        EXPECT_LE(units, 64 * PLANAR_POINT_WORK * size) << units << " units for " << size << " points and faces";
    }
}

}  // namespace
