#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/maquette.h"
#include "model/maquette_rebuild.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "tests/model/model_fixture.h"

namespace {

PathRecord* Box(double x0, double y0, double x1, double y1)
{
    const Vec4 corners[] = {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
    return PathCreateClosed(corners, 4);
}

// A 10 x 10 slab, 0.2 thick, with two holes that cross: 72 square metres.
class SlabCapsCacheTest : public ModelTest {
protected:
    SlabRecord* slab = nullptr;
    void SetUp() override
    {
        ModelTest::SetUp();
        slab = SlabCopy(g_document->slabTemplate);
        ListAppend(slab->contours->contours, Box(0, 0, 10, 10));
        ListAppend(slab->contours->contours, Box(1, 1, 5, 5));
        ListAppend(slab->contours->contours, Box(3, 3, 7, 7));
        SlabLink(slab);
    }
    double SolidsVolume() const
    {
        double volume = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == slab->id) volume += SolidVolume(s);
        return volume;
    }
    static uint64_t WorkOf(void (*f)())
    {
        CountedWork counted;
        f();
        return CountedWork::Units();
    }
    // What making the slab's solid of its kept caps charges, without cutting them.
    static uint64_t ExtrusionWork(const SlabRecord* slab)
    {
        std::shared_ptr<const SlabCapsMade> made = SlabCapsFind(slab);
        if (!made) return UINT64_MAX;
        CountedWork counted;
        SolidRecord* solid = SolidExtrudeCaps(made->caps, SlabCapsHeight(slab), &made->frame);
        SolidDestroy(&solid);
        return CountedWork::Units();
    }
};

bool StopAtOnce(uint64_t) { return true; }

// One cut of a slab's caps serves its solid and its net area: a rebuild for anything else
// about the slab (its selection) and the net area cut nothing; a change of its contours cuts
// them again.
TEST_F(SlabCapsCacheTest, OneCutServesTheSolidAndTheNetArea)
{
    const uint64_t cut = WorkOf(MaquetteRebuild);
    EXPECT_GT(cut, 0u);
    EXPECT_NEAR(SolidsVolume(), 72 * 0.2, 1e-9);
    static double area = 0;
    EXPECT_EQ(WorkOf([] { area = SlabNetArea(static_cast<SlabRecord*>(g_document->currentFloor->slabs->head->item)); }), 0u);
    EXPECT_NEAR(area, 72, 1e-9);

    // The solid is made again, of the caps kept: its extrusion and the slab's own record of
    // what it made (its key gathered and compared), not the cut.
    slab->selected = 1;
    const uint64_t again = WorkOf(MaquetteRebuild), extrusion = ExtrusionWork(slab);
    EXPECT_GE(again, extrusion + maquette::Build::UNIT_WORK);
    EXPECT_LT(again - extrusion, (cut - extrusion) / 4) << again << " of " << cut;
    EXPECT_NEAR(SolidsVolume(), 72 * 0.2, 1e-9);

    PathRecord* hole = ListItemAs<PathRecord>(slab->contours->contours, 2);
    for (PointNode* p : ListItems<PointNode>(hole->points)) p->position.x += 1;  // overlapping the other less
    EXPECT_GT(WorkOf(MaquetteRebuild), 0u);
    EXPECT_NEAR(SolidsVolume(), 70 * 0.2, 1e-9);
    EXPECT_NEAR(SlabNetArea(slab), 70, 1e-9);
}

// A cut the seam stops keeps nothing half made; a slab whose solids wait for the outside
// source whose account stopped them keeps its caps for that source's deferred build to cut:
// whoever reads its net area meanwhile cuts it for the area alone (the union of the holes,
// not the contours' formula), charged, once for as long as the slab is as it was, and keeps
// none of its caps; its perimeter is the contours' until then.
TEST_F(SlabCapsCacheTest, AStoppedCutKeepsNothingAndAWaitingSlabIsItsSourcesToCut)
{
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = StopAtOnce;
    EXPECT_EQ(SlabCapsMake(slab), nullptr);
    const int owner = 0;
    MaquetteRebuildOutside(&owner);
    g_workShouldStop = outer;
    EXPECT_EQ(SlabCapsFind(slab), nullptr);
    ASSERT_TRUE(SlabCapsWait(slab));
    ASSERT_EQ(MaquetteDeferredCount(&owner), 1u);
    static double area = 0;
    const auto readArea = [] { area = SlabNetArea(static_cast<SlabRecord*>(g_document->currentFloor->slabs->head->item)); };
    EXPECT_GT(WorkOf(readArea), 0u);
    EXPECT_NEAR(area, 72, 1e-9);
    EXPECT_EQ(SlabCapsFind(slab), nullptr);
    EXPECT_EQ(WorkOf(readArea), 0u) << "the area is remembered";
    EXPECT_NEAR(area, 72, 1e-9);
    static double perimeter = 0;
    EXPECT_EQ(WorkOf([] {
                  perimeter = SlabPerimeter(static_cast<SlabRecord*>(g_document->currentFloor->slabs->head->item));
              }),
              0u);
    EXPECT_NEAR(perimeter, 40 + 16 + 16, 1e-9) << "the contours' sum until it is cut";

    MaquetteBuildDeferred(&owner);
    EXPECT_FALSE(SlabCapsWait(slab));
    std::shared_ptr<const SlabCapsMade> made = SlabCapsFind(slab);
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->area, 72, 1e-9);
    EXPECT_NEAR(SolidsVolume(), 72 * 0.2, 1e-9);
    EXPECT_NEAR(SlabPerimeter(slab), 40 + 24, 1e-9);
}

// A slab its source gave up, with more points than a cut on the reader's time allows, is not
// cut for its area (500 slits each way cross 250,000 times: seconds of work the source gave
// up): its net area is the contours' formula, held at none when the slits' areas summed pass
// the outline's, whichever way the outline runs.
TEST_F(SlabCapsCacheTest, AGivenUpSlabTooLargeToCutHasTheFormulaNeverBelowNone)
{
    const struct {
        const char* name;
        double width;
        bool clockwise;
        double area;
    } cases[] = {
        {"narrow slits", 0.01, false, 1600 - 1000 * 39 * 0.01},
        {"slits summed past the outline", 0.05, false, 0},
        {"slits summed past the outline, which runs clockwise", 0.05, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlabRecord* large = SlabCopy(g_document->slabTemplate);
        ListClear(large->contours->contours);
        large->smooth = 1;
        PathRecord* outline = Box(0, 0, 40, 40);
        if (c.clockwise) ListReverse(outline->points);
        ListAppend(large->contours->contours, outline);
        for (int i = 0; i < 500; ++i) {
            const double a = 0.5 + 0.078 * i;
            ListAppend(large->contours->contours, Box(0.5, a, 39.5, a + c.width));
            ListAppend(large->contours->contours, Box(a, 0.5, a + c.width, 39.5));
        }
        SlabLink(large);
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = StopAtOnce;
        const int owner = 0;
        MaquetteRebuildOutside(&owner);
        g_workShouldStop = outer;
        MaquetteAbandonDeferred(&owner);
        ASSERT_TRUE(SlabCapsWait(large));

        static const SlabRecord* read = nullptr;
        static double area = 0;
        read = large;
        EXPECT_EQ(WorkOf([] { area = SlabNetArea(read); }), 0u);
        EXPECT_NEAR(std::fabs(area), c.area, 1e-6);
        EXPECT_FALSE(c.clockwise ? area > 0 : area < 0) << area;
        double caps = 0;
        EXPECT_FALSE(SlabCapsArea(large, &caps));
        EXPECT_EQ(SlabCapsFind(large), nullptr) << "the caps stay the source's to cut";
        MaquetteElementFreed(large);
        SlabUnlink(large);
        SlabDestroy(&large);
    }
}

// The caps are kept per slab record: freeing the record lets them go.
TEST_F(SlabCapsCacheTest, AFreedSlabsCapsGo)
{
    ASSERT_NE(SlabCapsMake(slab), nullptr);
    const size_t kept = SlabCapsKept();
    SlabUnlink(slab);
    SlabDestroy(&slab);
    EXPECT_EQ(SlabCapsKept(), kept - 1);
}

}  // namespace
