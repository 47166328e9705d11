// The user's build of one large element told to stop at a count of work units in the middle
// of each of its stages (a slab's caps, their holes united first, the caps' boundary, the
// extrusion; a wall's openings and their cut): it stops within a few batches of where it is
// told, whichever stage that falls in, and the element is left without solids, as a stop in
// the caps always left it; the next build that is let run makes it whole. A wall's build at a
// crowded joint is charged for the members it passes there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/maquette.h"
#include "model/composite.h"
#include "model/junction.h"
#include "model/maquette_build.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "tests/geometry/slab_families.h"
#include "tests/model/model_fixture.h"

namespace {

// The build under a seam that stops once `at` units are charged; what it charged.
uint64_t BuildStoppedAt(void (*build)(), uint64_t at)
{
    StoppingWork work(at);
    build();
    return StoppingWork::Units();
}
uint64_t RebuildStoppedAt(uint64_t at) { return BuildStoppedAt(MaquetteRebuild, at); }

template <typename F>
uint64_t UnitsOf(F f)
{
    CountedWork counted;
    f();
    return CountedWork::Units();
}

struct Stage {
    std::string name;
    uint64_t begin, end;  // of the build's units
};

class MaquetteStopsTest : public ModelTest {
protected:
    int32_t element = 0;
    double volume = 0;  // of the element's solids, built whole

    double VolumeOf(int32_t owner) const
    {
        double v = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
            if (s->ownerId == owner) v += SolidVolume(s);
        return v;
    }
    uint32_t SolidsOf(int32_t owner) const
    {
        uint32_t n = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) n += s->ownerId == owner;
        return n;
    }

    // A slab of the family's contours, its caps not yet cut.
    SlabRecord* AddSlab(const SlabFamily& family)
    {
        SlabRecord* slab = AddSlabOf(family.contours);
        element = slab->id;
        return slab;
    }

    // The slab's stages in its build: the caps, then the boundary and the rest of the
    // extrusion (the whole build's units, less those of each stage measured alone).
    std::vector<Stage> SlabStages(SlabRecord* slab, const char* caps)
    {
        const uint64_t total = UnitsOf(MaquetteRebuild);
        volume = VolumeOf(element);
        std::shared_ptr<const SlabCapsMade> made = SlabCapsFind(slab);
        EXPECT_TRUE(made);
        if (!made) return {};
        const uint64_t cut = UnitsOf([&] {
            SlabCapsForget(slab);
            SlabCapsMake(slab);
        });
        const uint64_t boundary = UnitsOf([&] {
            WorkMeter meter;
            SlabCapsBoundary(made->caps, &meter);
            meter.Flush();
        });
        const uint64_t extrusion = UnitsOf([&] {
            SolidRecord* solid = SolidExtrudeCaps(made->caps, SlabCapsHeight(slab), &made->frame);
            SolidDestroy(&solid);
        });
        EXPECT_GE(total, cut + extrusion);
        const uint64_t extruded = total - extrusion;
        // Made again by the stopped builds to come.
        SlabCapsForget(slab);
        MaquetteRemove();
        return {{caps, extruded - cut, extruded},
                {"the caps' boundary", extruded, extruded + boundary},
                {"the extrusion", extruded + boundary, total}};
    }

    // A wall of 40 m with `count` windows where the repro's are, 1 m wide at 10 m.
    WallRecord* AddWallWithOpenings(int count)
    {
        WallRecord* wall = AddWall(0, 0, 40, 0);
        for (int k = 0; k < count; k++) {
            OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
            o->wall = wall;
            o->startOffset = 10;
            o->endOffset = 11;
            o->apron = 0.9;
            o->height = 1.2;
            OpeningLink(o);
        }
        element = wall->id;
        return wall;
    }

    // The openings' solids, then their cut out of the wall's box, measured alone as the
    // build makes it.
    std::vector<Stage> WallStages(WallRecord* wall)
    {
        const uint64_t total = UnitsOf(MaquetteRebuild);
        volume = VolumeOf(element);
        MaquetteAxisFrame frame;
        SolidRecord* box = MaquetteAxisBox(wall->start, wall->end, wall->corners, CompositeThickness(wall->composite),
                                           wall->justification, wall->height, &frame);
        std::vector<SolidRecord*> cuts;
        for (OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
            SolidRecord *cut = nullptr, *frameSolid = nullptr, *glazing = nullptr;
            OpeningSolidBuilders[o->style](o, &cut, &frameSolid, &glazing);
            SolidDestroy(&frameSolid);
            SolidDestroy(&glazing);
            SolidTranslate(cut, o->startOffset, frame.nearSide, o->apron);
            cuts.push_back(cut);
        }
        const uint64_t cutting = UnitsOf([&] { MaquetteCutAll(&box, cuts); });
        for (SolidRecord* cut : cuts) SolidDestroy(&cut);
        SolidDestroy(&box);
        EXPECT_GT(total, cutting);
        MaquetteRemove();
        return {{"the openings' solids", 0, total - cutting}, {"the openings' cut", total - cutting, total}};
    }

    // Told to stop in the middle of each stage: stopped within a few batches, the element
    // without solids; then built whole.
    void StopsInEachStage(const std::vector<Stage>& stages, const std::function<void()>& fresh = [] {})
    {
        ASSERT_GT(volume, 0);
        for (const Stage& stage : stages) {
            SCOPED_TRACE(stage.name);
            ASSERT_GE(stage.end - stage.begin, 4 * kWorkMeterBatch) << "too little work to stop in";
            const uint64_t at = stage.begin + (stage.end - stage.begin) / 2;
            fresh();
            const uint64_t stops = g_workStops;
            const uint64_t charged = RebuildStoppedAt(at);
            EXPECT_GE(charged, at);
            EXPECT_LT(charged, at + 4 * kWorkMeterBatch);
            EXPECT_NE(g_workStops, stops);
            EXPECT_EQ(SolidsOf(element), 0u);
            MaquetteRebuild();
            EXPECT_NEAR(VolumeOf(element), volume, 1e-9 * std::max(1.0, volume));
            MaquetteRemove();
        }
    }
};

// Slits across slits: the caps, their boundary and the extrusion each take a good part of the
// build. Squares each shifted from the last cross mostly inside their union: the holes are
// united first, level by level, before the caps are cut (their union's few edges make little
// else).
TEST_F(MaquetteStopsTest, ASlabStopsInEachStage)
{
    const struct {
        const char* name;
        SlabFamily family;
        size_t stages;  // of the slab's three, from the first
    } cases[] = {
        {"crossing slits", SlabFamilyCrossingSlits(24), 3},
        {"a stair of squares", SlabFamilyStair(60), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SlabRecord* slab = AddSlab(c.family);
        std::vector<Stage> stages = SlabStages(slab, c.stages == 1 ? "the holes united" : "the caps");
        stages.resize(std::min(stages.size(), c.stages));
        StopsInEachStage(stages, [slab] { SlabCapsForget(slab); });
    }
}

// The repro's loop of openings, each where the last is, fewer of them. A plain build (as
// opening a project makes), stopped there too, keeps none of the wall's pieces either: it
// once kept the frames of the openings it had made, and the wall uncut.
TEST_F(MaquetteStopsTest, AWallOfManyOpeningsStopsInEachStage)
{
    WallRecord* wall = AddWallWithOpenings(200);
    const std::vector<Stage> stages = WallStages(wall);
    StopsInEachStage(stages);
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name + ", a plain build");
        BuildStoppedAt(MaquetteBuild, stage.begin + (stage.end - stage.begin) / 2);
        EXPECT_EQ(g_document->solids->count, 0u);
        MaquetteRemove();
    }
}

// Walls drawn again and again over one another: the build passes every member of their two
// joints to tell whether a neighbour has openings, once for each joint, not once for each of
// its walls, and that walk is charged: a build told to stop half way makes fewer walls.
TEST_F(MaquetteStopsTest, AWallsBuildIsChargedForTheMembersOfItsJointsItPasses)
{
    constexpr uint64_t kWalls = 400;
    for (uint64_t k = 0; k < kWalls; ++k) AddWall(0, 0, 4, 0);
    const WallRecord* last = static_cast<const WallRecord*>(g_document->currentFloor->walls->tail->item);
    ASSERT_NE(last->startJunction, nullptr);
    ASSERT_EQ(last->startJunction->walls->count, kWalls);
    ASSERT_EQ(last->endJunction->walls->count, kWalls);
    const uint64_t walkedBefore = MaquetteJointMembersWalked();
    const uint64_t units = UnitsOf(MaquetteRebuild);
    EXPECT_EQ(MaquetteJointMembersWalked() - walkedBefore, 2 * kWalls);
    EXPECT_GE(units, 2 * kWalls / MAQUETTE_JOINT_MEMBERS_PASSED_PER_UNIT);
    MaquetteRemove();
    RebuildStoppedAt(units / 2);
    EXPECT_LT(g_document->solids->count, kWalls);
    MaquetteRemove();
}

}  // namespace
