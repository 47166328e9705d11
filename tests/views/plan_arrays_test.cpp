// The plan's element arrays brought up to date piece by piece must equal a build from
// scratch: same vertices, same colours, same draw steps in the same order, after random
// runs of recordings, undos and redos and after each kind of edit that changes what an
// element draws (its own record or what it reads of its neighbours and settings).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/work_units.h"
#include "geometry/region.h"
#include "geometry/solid_primitives.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/maquette.h"
#include "model/maquette_rebuild.h"
#include "model/opening.h"
#include "model/slab_caps_cache.h"
#include "tests/support/coinciding_openings.h"
#include "tests/support/fake_services.h"
#include "tests/support/failing_new.h"
#include "tests/tools/journal_random_walk.h"
#include "tests/views/plan_scene.h"
#include "views/plan_geometry.h"

namespace {

PlanDrawSettings Settings(int32_t sequence = 0)
{
    return PlanDrawSettings{sequence, PlanColour{0, 0.8, 0.8}, PlanColour{1, 1, 1}};
}

std::string Dump(const PlanGeometry& g)
{
    std::string out;
    out.append(reinterpret_cast<const char*>(g.vertices.data()), g.vertices.size() * sizeof(PlanVertex));
    for (const PlanStep& s : g.steps) {
        char line[160];
        std::snprintf(line, sizeof line, "|%d %d %g %u %g %d %d %u %u %d", s.kind, s.primitive, s.lineWidth,
                      s.stipple, s.pointSize, s.edgesOnly, s.depthTest, s.first, s.count, s.floorIndex);
        out += line;
    }
    return out;
}

class PlanArraysTest : public PlanScene {
protected:
    FakeServices fake;
    PlanGeometryCache cache;

    void SetUp() override
    {
        PlanScene::SetUp();
        JournalInstall();
        BuildScene();
    }

    // K slits along a slab crossing K slits across it: a slab whose caps are dear to cut.
    static RegionRecord* CrossingSlits(int k)
    {
        RegionRecord* region = RegionCreate();
        ListAppend(region->contours, Rectangle(-4, -4, 4, 4));
        for (int i = 0; i < k; i++) {
            const double at = -3.5 + 7.0 * (i + 0.5) / k;
            ListAppend(region->contours, Rectangle(-3.5, at, 3.5, at + 0.02));
            ListAppend(region->contours, Rectangle(at, -3.5, at + 0.02, 3.5));
        }
        return region;
    }

    // The cache's arrays, checked against a build from scratch.
    std::string Updated(int32_t sequence = 0)
    {
        PlanGeometry full;
        PlanGeometryUpdate(g_document, Settings(sequence), &cache);
        const PlanGeometry& incremental = cache.Arrays();
        PlanGeometryBuild(g_document, Settings(sequence), &full);
        EXPECT_EQ(incremental.vertices.size(), full.vertices.size());
        const std::string dump = Dump(incremental);
        EXPECT_TRUE(dump == Dump(full)) << "the updated arrays differ from a full build";
        return dump;
    }
};

TEST_F(PlanArraysTest, RandomRunsOfEditsAndUndosKeepTheArraysOfAFullBuild)
{
    bool first = true;
    for (uint32_t seed : {1u, 7u, 2024u}) {
        // Each run starts from the scene with an empty journal.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        Updated();
        JournalRandomWalk(seed, 400, {RecordWall, RecordOpening}, [&] { return Updated(); });
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
    }
}

TEST_F(PlanArraysTest, EachKindOfChangeRebuildsWhatItChanges)
{
    // Two walls of different thickness in one line: the first draws the step to the second.
    DocumentSetCurrentComposite(AddComposite(0.25), 7);
    WallRecord* first = AddWall(6, 0, 9, 0, 1);
    DocumentSetCurrentComposite(AddComposite(0.15), 7);
    WallRecord* second = AddWall(9, 0, 12, 0, 1);
    ASSERT_NE(first->endJunction, nullptr);
    ASSERT_EQ(first->endJunction, second->startJunction);
    Updated();
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t sequence;
    };
    const Case cases[] = {
        {"a wall moved", [&] { Vec4 a = Vec4Make(-4.5, 2.5, 0), b = Vec4Make(0, 2.5, 0); WallSetEnds(doorWall, &a, &b); }, 0},
        {"a wall selected", [&] { windowWall->selected = 1; }, 0},
        {"a layer made thicker", [&] {
             LayerRecord* l = static_cast<LayerRecord*>(doorWall->composite->layers->head->item);
             l->thickness += 0.05;
         }, 0},
        {"an opening widened", [&] {
             static_cast<OpeningRecord*>(doorWall->openings->head->item)->endOffset += 0.3;
         }, 0},
        {"a slab's corner moved", [&] {
             PathRecord* outer = static_cast<PathRecord*>(slab->contours->contours->head->item);
             static_cast<PointNode*>(outer->points->head->item)->position.x -= 0.5;
         }, 0},
        {"the group hidden", [&] { group->visible = 0; }, 0},
        {"the group shown again", [&] { group->visible = 1; }, 0},
        {"the Sequence switch on", [] {}, 1},
        {"a task completed", [&] { root->completion = 100.0; }, 1},
        {"the lower floor made current", [&] {
             g_document->currentFloor = lowerWall->floor;
         }, 0},
        {"the middle floor current again", [&] { g_document->currentFloor = doorWall->floor; }, 0},
        {"the next wall's start widened", [&] {
             second->corners[0].y += 0.02;
             second->corners[3].y -= 0.02;
         }, 0},
        {"a wall removed", [&] { WallUnlink(selectedWall); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Updated(c.sequence);
    }
    WallLink(selectedWall);
    Updated();
}

TEST_F(PlanArraysTest, OneWallMovedAmongManyBuildsThatWallAlone)
{
    for (int k = 0; k < 200; ++k) AddWall(10.0 + 4.0 * (k % 20), 4.0 * (k / 20), 13.0 + 4.0 * (k % 20), 4.0 * (k / 20), 1);
    PlanGeometryUpdate(g_document, Settings(), &cache);
    EXPECT_EQ(PlanGeometryUpdate(g_document, Settings(), &cache), 0u);  // nothing changed
    WallRecord* wall = ListItemAs<WallRecord>(g_document->currentFloor->walls, 100);
    Vec4 a = Vec4Make(wall->start.x + 0.5, wall->start.y, 0), b = Vec4Make(wall->end.x + 0.5, wall->end.y, 0);
    WallSetEnds(wall, &a, &b);
    EXPECT_EQ(PlanGeometryUpdate(g_document, Settings(), &cache), 1u);
    const std::string patched = Dump(cache.Arrays());
    EXPECT_EQ(Updated(), patched);
}

#if OKF_ADDRESS_SPACE_TESTS
// A wall's openings are prepared in proportion to their number: four times the openings, about
// four times the bytes taken, where a part copied at every opening took sixteen times.
TEST_F(PlanArraysTest, AWallOfManyOpeningsTakesMemoryInProportionToThem)
{
    WallRecord* wall = AddWall(0, 10, 400, 10, 1);
    CompositeRecord* frame = AddComposite(0.1);
    CompositeRecord* glazing = AddComposite(0.02);
    auto taken = [] {
        PlanGeometry g;
        const size_t before = g_newBytes;
        PlanGeometryBuild(g_document, Settings(), &g);
        return g_newBytes - before;
    };
    CoincidingOpenings(wall, 1000, frame, glazing);
    const size_t thousand = taken();
    CoincidingOpenings(wall, 3000, frame, glazing);
    const size_t fourThousand = taken();
    EXPECT_LT(fourThousand, 6 * thousand) << thousand << " bytes for 1,000 openings";
}
#endif

}  // namespace

// A slab's fill covers what its solid's caps do, the outline less the union of its holes:
// two crossing holes take out their union, once.
TEST_F(PlanArraysTest, ASlabsFillIsItsOutlineLessTheUnionOfItsHoles)
{
    RegionRecord* region = RegionCreate();
    ListAppend(region->contours, Rectangle(0, 0, 2, 2));
    ListAppend(region->contours, Rectangle(0.5, 0.5, 1, 1));
    ListAppend(region->contours, Rectangle(0.75, 0.75, 1.25, 1.25));
    RegionDestroy(&slab->contours);
    slab->contours = region;
    PlanGeometry g;
    PlanElementBuild(g_document, slab, Settings(), 1, 1, &g);
    double area = 0;
    for (const PlanStep& s : g.steps) {
        if (s.primitive != PLAN_TRIANGLES) continue;
        for (uint32_t i = s.first; i + 2 < s.first + s.count; i += 3) {
            const PlanVertex &a = g.vertices[i], &b = g.vertices[i + 1], &c = g.vertices[i + 2];
            area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        }
    }
    EXPECT_NEAR(area, 3.5625, 1e-6);
}

namespace {

std::vector<PlanVertex> Fill(const PlanGeometry& g)
{
    std::vector<PlanVertex> fill;
    for (const PlanStep& s : g.steps)
        if (s.kind == PLAN_STEP_ARRAYS && s.primitive == PLAN_TRIANGLES)
            fill.insert(fill.end(), g.vertices.begin() + s.first, g.vertices.begin() + s.first + s.count);
    return fill;
}

size_t Loops(const PlanGeometry& g)
{
    size_t loops = 0;
    for (const PlanStep& s : g.steps) loops += s.kind == PLAN_STEP_ARRAYS && s.primitive == PLAN_LINE_LOOP;
    return loops;
}

uint64_t WorkOf(const std::function<void()>& f)
{
    CountedWork counted;
    f();
    return CountedWork::Units();
}

bool StopAtOnce(uint64_t) { return true; }

}  // namespace

// The plan fills a slab with the caps its solid is made of, cut once: after the maquette's
// build the plan cuts nothing, and a slab nobody built yet is cut by the plan under the stop
// seam, for the maquette's build to find.
TEST_F(PlanArraysTest, ASlabsFillIsTheCapsOfItsSolidCutOnce)
{
    RegionDestroy(&slab->contours);
    slab->contours = CrossingSlits(10);
    EXPECT_GT(WorkOf(MaquetteRebuild), 0u);
    PlanGeometry g;
    EXPECT_EQ(WorkOf([&] { PlanElementBuild(g_document, slab, Settings(), 1, 1, &g); }), 0u);
    std::shared_ptr<const SlabCapsMade> made = SlabCapsFind(slab);
    ASSERT_NE(made, nullptr);
    const std::vector<PlanVertex> fill = Fill(g);
    ASSERT_EQ(fill.size(), 3 * made->caps.triangles.size());
    for (size_t i = 0; i < made->caps.triangles.size(); i++) {
        const SlabTriangle& t = made->caps.triangles[i];
        const uint32_t corner[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(fill[3 * i + k].x, static_cast<float>(made->caps.points[corner[k]].x));
            EXPECT_EQ(fill[3 * i + k].y, static_cast<float>(made->caps.points[corner[k]].y));
        }
    }

    RegionDestroy(&slab->contours);
    slab->contours = CrossingSlits(12);
    g = PlanGeometry();
    const uint64_t cut = WorkOf([&] { PlanElementBuild(g_document, slab, Settings(), 1, 1, &g); });
    EXPECT_GT(cut, 0u);
    EXPECT_FALSE(Fill(g).empty());
    // The maquette makes its solid of the caps the plan cut: it charges that extrusion and the
    // elements' own records of what they made, not the cut.
    made = SlabCapsFind(slab);
    ASSERT_NE(made, nullptr);
    const uint64_t extrusion = WorkOf([&] {
        SolidRecord* solid = SolidExtrudeCaps(made->caps, SlabCapsHeight(slab), &made->frame);
        SolidDestroy(&solid);
    });
    EXPECT_GT(extrusion, 0u);
    const uint64_t again = WorkOf(MaquetteRebuild);
    EXPECT_GE(again, extrusion + maquette::Build::UNIT_WORK);
    EXPECT_LT(again - extrusion, cut / 4) << again << " against the cut's " << cut;
}

// A slab whose build an outside source's account stopped waits for that source's deferred
// build: the plan draws its outline alone and cuts nothing meanwhile, then fills it once
// that build has made it.
TEST_F(PlanArraysTest, ASlabWaitingForItsSourcesBuildIsNotCutByThePlan)
{
    RegionDestroy(&slab->contours);
    slab->contours = CrossingSlits(10);
    MaquetteRebuild();
    Updated();
    RegionDestroy(&slab->contours);
    slab->contours = CrossingSlits(12);
    const int owner = 0;
    MaquetteNoteUnknown();
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = StopAtOnce;
    MaquetteRebuildOutside(&owner);
    g_workShouldStop = outer;
    ASSERT_TRUE(SlabCapsWait(slab));

    PlanGeometry g;
    EXPECT_EQ(WorkOf([&] { PlanElementBuild(g_document, slab, Settings(), 1, 1, &g); }), 0u);
    EXPECT_TRUE(Fill(g).empty());
    EXPECT_EQ(Loops(g), slab->contours->contours->count);
    EXPECT_EQ(WorkOf([&] { Updated(); }), 0u);

    MaquetteBuildDeferred(&owner);
    ASSERT_FALSE(SlabCapsWait(slab));
    EXPECT_EQ(WorkOf([&] { EXPECT_GE(PlanGeometryUpdate(g_document, Settings(), &cache), 1u); }), 0u);
    g = PlanGeometry();
    PlanElementBuild(g_document, slab, Settings(), 1, 1, &g);
    EXPECT_EQ(Fill(g).size(), 3 * SlabCapsFind(slab)->caps.triangles.size());
    Updated();
}
