// The rebuild that keeps the solids of unchanged elements must leave the solid list
// exactly as a full build does: the same solids, faces and colours in the same order,
// after long random runs of edits, undos and redos and after the changes the journal
// does not see (selection, display switches, materials, a solid moved by a script).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/work.h"
#include "geometry/face.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solid_primitives.h"
#include "model/composite.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/maquette_build.h"
#include "model/material.h"
#include "model/model_ports.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/journal_random_walk.h"
#include "tests/tools/transform_test_support.h"
#include "tools/commit.h"
#include "tools/journal.h"
#include "tools/move_tools.h"
#include "tools/rotate_tools.h"

namespace {

std::string Exact(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, " %a", v);
    return text;
}

// Rounded so that a move and its undo compare equal; -0 prints as 0.
std::string Rounded(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, " %.6f", std::round(v * 1e6) / 1e6 + 0.0);
    return text;
}

// Everything a reader of the list sees, in list order: owner, origin, colour, texture,
// vertices, and each face by its corners' places in the vertex list.
std::string Print(const List* solids, std::string (*number)(double))
{
    std::string s;
    for (const SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        s += "solid " + std::to_string(solid->ownerId) + " " + std::to_string(solid->originFlags) + " " +
             std::to_string(solid->selected) + " " + std::to_string(solid->texture);
        for (double c : solid->colour) s += number(c);
        s += number(solid->textureScale) + (solid->material ? " m" : " -") + "\n";
        // Places by node address in a map: a walk of the list for every corner would make
        // the print of a large solid take the square of its size.
        std::unordered_map<const PointNode*, size_t> places;
        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
            places.emplace(v, places.size());
            s += " v" + number(v->position.x) + number(v->position.y) + number(v->position.z) + "\n";
        }
        auto index = [&places](const PointNode* p) {
            auto at = places.find(p);
            return at == places.end() ? std::string("?") : std::to_string(at->second);
        };
        for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces))
            s += " f " + index(f->a) + " " + index(f->b) + " " + index(f->c) + "\n";
    }
    return s;
}

// The list a full build makes from the present document, printed exactly; the
// document's own list is left as it was.
std::string FullBuild()
{
    List* kept = g_document->solids;
    g_document->solids = ListCreate(ListComparePointer, ListFreeAs<SolidRecord, SolidDestroy>);
    MaquetteBuild();
    MaquetteClipAtElevation();
    std::string printed = Print(g_document->solids, Exact);
    ListDestroy(&g_document->solids);
    g_document->solids = kept;
    return printed;
}

// Rebuilds the document's list, keeping what it can, and checks it against a full build.
std::string RebuildAndCompare()
{
    MaquetteRebuild();
    MaquetteClipAtElevation();
    EXPECT_EQ(Print(g_document->solids, Exact), FullBuild());
    return Print(g_document->solids, Rounded);
}

double RandomCoordinate() { return 0.5 * JournalRandomIn(17) - 2.0; }

// A few walls, openings and slabs of the current floor.
void SelectSome()
{
    FloorRecord* floor = g_document->currentFloor;
    SelectionClear();
    for (int k = 1 + JournalRandomIn(3); k > 0; k--) {
        ElementHeader* e = nullptr;
        switch (JournalRandomIn(3)) {
        case 0: e = RandomItem<ElementHeader>(floor->walls); break;
        case 1: {
            WallRecord* w = RandomItem<WallRecord>(floor->walls);
            e = w ? RandomItem<ElementHeader>(w->openings) : nullptr;
            break;
        }
        default: e = RandomItem<ElementHeader>(floor->slabs); break;
        }
        if (e) e->selected = 1;
    }
}

bool RecordGesture(void (*tool)())
{
    Recorded recorded;
    SelectSome();
    double x = RandomCoordinate(), y = RandomCoordinate();
    ToolEvent(tool, 0, x, y);
    x = RandomCoordinate(), y = RandomCoordinate();
    ToolEvent(tool, 1, x, y);
    ToolEvent(tool, 2, x, y);
    SelectionClear();
    return recorded();
}

bool RecordDisplacement() { return RecordGesture(ToolDisplace); }
bool RecordRotation() { return RecordGesture(ToolRotate); }

const JournalRecorder kRecorders[] = {RecordWall, RecordWall, RecordWall, RecordOpening, RecordSlab,
                                      RecordDisplacement, RecordDisplacement, RecordRotation};

class MaquetteIncrementalTest : public ModelTest {
protected:
    FakeServices fake;
    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        MoveToolsReset();
        RotateToolsReset();
        g_document->activeViewKind = VIEW_PLAN;
        g_document->pickTolerance = 0.05;
        ListClear(g_document->journal);
    }
    void TearDown() override
    {
        MoveToolsReset();
        RotateToolsReset();
        DisplayFlagsReset();
        ModelTest::TearDown();
    }
};

TEST_F(MaquetteIncrementalTest, RandomRunsOfEditsAndUndosKeepTheFullBuildsSolids)
{
    std::vector<JournalRecorder> recorders(std::begin(kRecorders), std::end(kRecorders));
    // Every step builds the whole model twice: a shorter walk, with as many undo-alls.
    JournalWalkCounts counts = JournalRandomWalk(20261212u, 420, recorders, RebuildAndCompare, 200);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(counts.undoAlls, 1);
    for (int32_t type : {TOOL_WALL, TOOL_OPENING, TOOL_SLAB, TOOL_DISPLACEMENT, TOOL_ROTATION})
        EXPECT_GT(counts.types[type], 10) << "type " << type;
}

// Walls joined in a ring with a window each, a slab under them, and the section plane
// across them: what a rebuild keeps and what it makes again.
class MaquetteKeepTest : public MaquetteIncrementalTest {
public:
    using ModelTest::material;
    std::vector<WallRecord*> walls;
    SlabRecord* slab = nullptr;
    void SetUp() override
    {
        MaquetteIncrementalTest::SetUp();
        const double ring[5][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
        for (int k = 0; k < 4; k++) {
            WallRecord* w = AddWall(ring[k][0], ring[k][1], ring[k + 1][0], ring[k + 1][1]);
            OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
            o->wall = w;
            o->startOffset = 1.0;
            o->endOffset = 2.0;
            OpeningLink(o);
            walls.push_back(w);
        }
        slab = AddSlabRect(0, 0, 4, 3);
    }

protected:
    // The solids of the list that the last rebuild made rather than kept.
    static std::vector<int32_t> MadeBy(const std::vector<SolidRecord*>& before)
    {
        std::vector<int32_t> owners;
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
            bool kept = false;
            for (SolidRecord* b : before) kept = kept || b == s;
            if (!kept) owners.push_back(s->ownerId);
        }
        return owners;
    }
    static std::vector<SolidRecord*> Now()
    {
        std::vector<SolidRecord*> all;
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) all.push_back(s);
        return all;
    }
};

TEST_F(MaquetteKeepTest, OnlyWhatAChangeReachesIsMadeAgain)
{
    struct Case {
        const char* change;
        void (*apply)(MaquetteKeepTest*);
        bool everything;  // every solid is made again
    };
    const Case cases[] = {
        {"nothing", [](MaquetteKeepTest*) {}, false},
        {"a wall selected", [](MaquetteKeepTest* t) { t->walls[1]->selected = 1; }, false},
        {"a slab selected", [](MaquetteKeepTest* t) { t->slab->selected = 1; }, false},
        {"an opening moved",
         [](MaquetteKeepTest* t) {
             OpeningRecord* o = ListItemAs<OpeningRecord>(t->walls[2]->openings, 0);
             o->startOffset += 0.25;
             o->endOffset += 0.25;
         },
         false},
        {"a wall's height", [](MaquetteKeepTest* t) { t->walls[3]->height += 1.0; }, false},
        {"the material's colour",
         [](MaquetteKeepTest* t) { t->material->fillColour += 1.0; }, true},
        {"the radiation display", [](MaquetteKeepTest*) { g_displayFlags.radiation = 1; }, true},
        {"a kept solid moved by a script",
         [](MaquetteKeepTest*) { SolidTranslate(static_cast<SolidRecord*>(g_document->solids->head->item), 1, 0, 0); },
         false},
    };
    RebuildAndCompare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        std::vector<SolidRecord*> before = Now();
        c.apply(this);
        RebuildAndCompare();
        std::vector<int32_t> made = MadeBy(before);
        if (c.everything) {
            EXPECT_EQ(made.size(), g_document->solids->count);
        } else {
            EXPECT_LT(made.size(), 4u) << "made " << made.size() << " of " << g_document->solids->count;
        }
        if (std::strcmp(c.change, "nothing") == 0) {
            EXPECT_TRUE(made.empty());
        }
        DisplayFlagsReset();
        RebuildAndCompare();
    }
}

TEST_F(MaquetteKeepTest, MovingAWallMakesItsJoinedNeighboursAgainAndNothingElse)
{
    RebuildAndCompare();
    std::vector<SolidRecord*> before = Now();
    Vec4 a = walls[0]->start, b = walls[0]->end;
    a.y -= 0.5, b.y -= 0.5;
    WallDetachJunctions(walls[0]);
    WallSetEnds(walls[0], &a, &b);
    WallJoinEnds(walls[0]);
    RebuildAndCompare();
    std::vector<int32_t> made = MadeBy(before);
    // The wall with its window, its two neighbours (mitres) and the junctions of its ends;
    // the opposite wall and the slab are kept.
    for (int32_t owner : made) EXPECT_NE(owner, walls[2]->id);
    for (int32_t owner : made) EXPECT_NE(owner, slab->id);
    EXPECT_FALSE(made.empty());
}

TEST_F(MaquetteKeepTest, SolidsTheSectionCutAreMadeAgainWholeBeforeTheNextCut)
{
    ElevationRecord* e = g_document->currentElevation;
    ASSERT_NE(e, nullptr);
    const ElevationRecord kept = *e;
    // Across the ring: every wall parallel to x is cut, the slab too.
    e->a = Vec4Make(2, -1, 0);
    e->b = Vec4Make(2, 5, 0);
    RebuildAndCompare();
    RebuildAndCompare();
    walls[0]->selected = 1;
    RebuildAndCompare();
    e->a = Vec4Make(2, 5, 0);
    e->b = Vec4Make(2, -1, 0);
    RebuildAndCompare();
    g_document->currentElevation = nullptr;
    RebuildAndCompare();
    g_document->currentElevation = e;
    e->a = kept.a;
    e->b = kept.b;
}

// A rebuild at the plane the section cut the solids at keeps them as cut: nothing is made
// or cut again, and the list is what a full build and section make. Another plane makes
// them again whole and cuts them there.
TEST_F(MaquetteKeepTest, ARebuildAtTheSamePlaneKeepsWhatTheSectionCut)
{
    ElevationRecord* e = g_document->currentElevation;
    const ElevationRecord kept = *e;
    e->a = Vec4Make(2, -1, 0);
    e->b = Vec4Make(2, 5, 0);
    RebuildAndCompare();
    for (int turn = 0; turn < 2; turn++) {
        const std::vector<SolidRecord*> before = Now();
        RebuildAndCompare();
        EXPECT_EQ(MadeBy(before), std::vector<int32_t>{}) << "turn " << turn;
    }
    e->a = Vec4Make(3, -1, 0);
    e->b = Vec4Make(3, 5, 0);
    const std::vector<SolidRecord*> before = Now();
    RebuildAndCompare();
    EXPECT_FALSE(MadeBy(before).empty()) << "the solids cut at the other plane were kept";
    e->a = kept.a;
    e->b = kept.b;
}

// A rebuild that the stop seam ends half way (the account of a text that set off the
// refresh ran out) misses solids; the rebuild after it, with nothing to stop it, makes
// what the full build makes, not the missing pieces kept as if made.
uint64_t s_seamCalls = 0;
bool StopAtOnce(uint64_t)
{
    s_seamCalls++;
    return true;
}

TEST_F(MaquetteKeepTest, ARebuildThatWasToldToStopKeepsNothingHalfMade)
{
    // A finely smoothed slab: cutting its caps into ears is long work that asks the seam.
    slab->smooth = 64;
    RebuildAndCompare();
    walls[1]->height += 0.5;
    slab->height += 0.1;
    s_seamCalls = 0;
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = StopAtOnce;
    MaquetteRebuild();
    g_workShouldStop = outer;
    ASSERT_GT(s_seamCalls, 0u);
    EXPECT_NE(Print(g_document->solids, Exact), FullBuild()) << "the stop took nothing away";
    RebuildAndCompare();
}

// ---- The rebuild of a text from outside, which makes only what the journal's steps touched.

// The printed solids of a list, one block each, sorted: what the list holds whatever its
// order (the rebuild puts what it makes at the end, a full build in the floors' order).
std::vector<std::string> Blocks(const std::string& printed)
{
    std::vector<std::string> blocks;
    for (size_t at = 0; at < printed.size();) {
        size_t next = printed.find("\nsolid ", at);
        next = next == std::string::npos ? printed.size() : next + 1;
        blocks.push_back(printed.substr(at, next - at));
        at = next;
    }
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// The document's list after the rebuild of a text from outside, against a full build; how
// many such rebuilds ran, and how many of them looked at the noted elements alone.
size_t s_noted = 0, s_patched = 0;
std::string NotedRebuildAndCompare()
{
    MaquetteRebuildNoted();
    s_noted++;
    s_patched += MaquettePatchedNodes() != nullptr;
    MaquetteClipAtElevation();
    EXPECT_EQ(Blocks(Print(g_document->solids, Exact)), Blocks(FullBuild()));
    std::string blocks;
    for (const std::string& block : Blocks(Print(g_document->solids, Rounded))) blocks += block;
    return blocks;
}

// A step of `type` on a random wall of the floor, with the value block it takes, if any.
bool RecordOnAWall(int32_t type, void* value)
{
    WallRecord* w = RandomItem<WallRecord>(g_document->currentFloor->walls);
    if (!w) {
        std::free(value);
        return false;
    }
    Recorded recorded;
    Transaction* t = CommitBegin(type);
    CommitAdd(t, w);
    if (value) CommitAddValue(t, value);
    CommitPush(t);
    return recorded();
}

// Steps of a peer's text: a wall of the floor moved by the journal's displacement step, and
// one deleted, with its openings, as the deletion primitive records it.
bool RecordWallMoved()
{
    auto* value = static_cast<DisplacementValue*>(std::calloc(1, sizeof(DisplacementValue)));
    value->vector = Vec4Make(0.5 * (JournalRandomIn(5) - 2), 0.5 * (JournalRandomIn(5) - 2), 0, 0);
    return RecordOnAWall(TOOL_DISPLACEMENT, value);
}
bool RecordWallDeleted() { return RecordOnAWall(TOOL_DELETION, nullptr); }

// The walls' height, as the inspector's property edit records it.
bool RecordWallHeight()
{
    WallRecord* w = RandomItem<WallRecord>(g_document->currentFloor->walls);
    if (!w) return false;
    Recorded recorded;
    WallRecord* source = WallCopy(w);
    source->height = 2.0 + 0.5 * JournalRandomIn(4);
    List* elements = ListCreate(ListComparePointer, nullptr);
    ListAppend(elements, w);
    Transaction* t = CommitBegin(TOOL_WALL_HEIGHT);
    PropertyEditRecord(t, elements, source, "height");
    ListDestroy(&elements);
    WallDestroy(&source);
    if (!t->objects->count) {
        TransactionDestroy(&t);
        return false;
    }
    CommitPush(t);
    return recorded();
}

TEST_F(MaquetteIncrementalTest, TextsFromOutsideMakeWhatTheirStepsTouchAsAFullBuildWould)
{
    const std::vector<JournalRecorder> recorders = {RecordWall,      RecordWall,        RecordWall,
                                                    RecordOpening,   RecordSlab,        RecordWallMoved,
                                                    RecordWallMoved, RecordWallDeleted, RecordWallHeight};
    // A full rebuild first: the noted ones go on from what it left.
    MaquetteRebuild();
    s_noted = s_patched = 0;
    JournalWalkCounts counts = JournalRandomWalk(20261214u, 300, recorders, NotedRebuildAndCompare, 150);
    ASSERT_FALSE(HasFailure());
    for (int32_t type : {TOOL_WALL, TOOL_OPENING, TOOL_SLAB, TOOL_DISPLACEMENT, TOOL_DELETION, TOOL_WALL_HEIGHT})
        EXPECT_GT(counts.types[type], 5) << "type " << type;
    // Every one looked at the noted elements alone.
    EXPECT_GT(s_noted, 250u);
    EXPECT_EQ(s_patched, s_noted);
}

// Changes no step tells element by element have the noted rebuild walk everything, so that
// it still makes what a full build makes.
TEST_F(MaquetteKeepTest, ATextsRebuildWalksEverythingAfterAChangeTheStepsDoNotTell)
{
    struct Case {
        const char* change;
        void (*apply)(MaquetteKeepTest*);
    };
    const Case cases[] = {
        {"the material's colour, by its step",
         [](MaquetteKeepTest* t) {
             t->material->fillColour += 1.0;
             Transaction* step = CommitBegin(TOOL_MATERIAL_UPDATE);
             MaquetteNoteStep(step->type, step->objects, 1, 1);
             TransactionDestroy(&step);
         }},
        {"the radiation display", [](MaquetteKeepTest*) { g_displayFlags.radiation = 1; }},
        {"the floor's level", [](MaquetteKeepTest*) { g_document->currentFloor->level += 1.0; }},
        {"the section's plane",
         [](MaquetteKeepTest*) {
             g_document->currentElevation->a = Vec4Make(2, -1, 0);
             g_document->currentElevation->b = Vec4Make(2, 5, 0);
         }},
        {"a wall moved by a tool that applies its step itself", [](MaquetteKeepTest* t) {
             Vec4 a = t->walls[0]->start, b = t->walls[0]->end;
             a.y -= 0.5, b.y -= 0.5;
             WallDetachJunctions(t->walls[0]);
             WallSetEnds(t->walls[0], &a, &b);
             WallJoinEnds(t->walls[0]);
             MaquetteNoteUnknown();
         }},
    };
    const ElevationRecord kept = *g_document->currentElevation;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        RebuildAndCompare();
        c.apply(this);
        MaquetteRebuildNoted();
        EXPECT_EQ(MaquettePatchedNodes(), nullptr);
        MaquetteClipAtElevation();
        EXPECT_EQ(Print(g_document->solids, Exact), FullBuild());
        DisplayFlagsReset();
    }
    g_document->currentElevation->a = kept.a;
    g_document->currentElevation->b = kept.b;
}

// A section that a text's account stops while it cuts what the text's rebuild made leaves
// nothing whole for the next section to cut on someone else's time: the element waits,
// without solids, for its owner's deferred build, which the user's own rebuild and section
// pass over, and which makes and cuts it as a full build does.
TEST_F(MaquetteKeepTest, ACutAnOwnersAccountStoppedWaitsForTheOwnersDeferredBuild)
{
    ElevationRecord* e = g_document->currentElevation;
    const ElevationRecord kept = *e;
    e->a = Vec4Make(2, -1, 0);
    e->b = Vec4Make(2, 5, 0);
    auto solidsOf = [](const WallRecord* w) {
        uint32_t n = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) n += s->ownerId == w->id;
        return n;
    };
    const int owner = 0;
    // The text's rebuild looks at the noted wall alone, or (after a change the steps do not
    // tell) at everything.
    for (bool walksAll : {false, true}) {
        SCOPED_TRACE(walksAll ? "a rebuild that walks everything" : "a rebuild of the noted elements");
        RebuildAndCompare();
        {
            Recorded recorded;
            Transaction* t = CommitBegin(TOOL_DISPLACEMENT);
            CommitAdd(t, walls[0]);
            auto* value = static_cast<DisplacementValue*>(std::calloc(1, sizeof(DisplacementValue)));
            value->vector = Vec4Make(0, walksAll ? 0.5 : -0.5, 0, 0);
            CommitAddValue(t, value);
            CommitPush(t);
            ASSERT_TRUE(recorded());
        }
        if (walksAll) MaquetteNoteUnknown();
        MaquetteRebuildNoted(&owner);
        ASSERT_EQ(MaquettePatchedNodes() == nullptr, walksAll);
        ASSERT_GT(solidsOf(walls[0]), 0u);
        s_seamCalls = 0;
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = StopAtOnce;
        MaquetteClipAtElevationFor(&owner);
        g_workShouldStop = outer;
        ASSERT_GT(s_seamCalls, 0u);
        EXPECT_EQ(solidsOf(walls[0]), 0u) << "the wall was left whole for the next section";
        EXPECT_EQ(MaquetteDeferredCount(&owner), 1u);

        MaquetteRebuild();
        MaquetteClipAtElevation();
        EXPECT_EQ(solidsOf(walls[0]), 0u) << "the user's rebuild made the owner's wall";

        MaquetteBuildDeferred(&owner);
        MaquetteClipAtElevationFor(&owner);
        EXPECT_EQ(MaquetteDeferredCount(&owner), 0u);
        EXPECT_GT(solidsOf(walls[0]), 0u);
        EXPECT_EQ(Blocks(Print(g_document->solids, Exact)), Blocks(FullBuild()));
    }
    e->a = kept.a;
    e->b = kept.b;
}


// What an owner gave up waits for the user's choice: a rebuild for a text from outside passes
// it over, and so do the user's rebuilds and full builds that follow other actions; a change
// to it (whoever's rebuild follows it) or Run (the user's rebuild or full build after
// MaquetteChooseGivenUp) makes it as a full build does. The user's build makes it after the
// rest, and Escape stops that alone: the user's own change is made, the element stays given up.
class MaquetteGivenUpTest : public MaquetteKeepTest {
public:
    const int owner = 0, peer = 0;
    static uint32_t SolidsOf(const ElementHeader* e)
    {
        uint32_t n = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) n += s->ownerId == e->id;
        return n;
    }
    static void Displace(ElementHeader* e, double dy)
    {
        Recorded recorded;
        Transaction* t = CommitBegin(TOOL_DISPLACEMENT);
        CommitAdd(t, e);
        auto* value = static_cast<DisplacementValue*>(std::calloc(1, sizeof(DisplacementValue)));
        value->vector = Vec4Make(0, dy, 0, 0);
        CommitAddValue(t, value);
        CommitPush(t);
        ASSERT_TRUE(recorded());
    }
    // A change to the element, built for the owner and stopped at once, then given up.
    void GiveUp(ElementHeader* e)
    {
        RebuildAndCompare();
        Displace(e, 0.25);
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = StopAtOnce;
        MaquetteRebuildNoted(&owner);
        g_workShouldStop = outer;
        const size_t waiting = MaquetteDeferredCount(&owner);
        ASSERT_GE(waiting, 1u);
        ASSERT_EQ(SolidsOf(e), 0u);
        MaquetteAbandonDeferred(&owner);
        EXPECT_EQ(MaquetteGivenUpCount(), waiting);
        // Another source's text passes it over, whether it walks everything or not.
        MaquetteRebuildNoted(&peer);
        MaquetteNoteUnknown();
        MaquetteRebuildOutside(&peer);
        EXPECT_EQ(SolidsOf(e), 0u) << "a text from outside made what was given up";
    }
};

TEST_F(MaquetteGivenUpTest, OnlyAChangeToItOrRunMakesIt)
{
    const struct {
        const char* what;
        void (*make)(MaquetteGivenUpTest& t);
        bool makes;
    } makers[] = {
        {"the user's rebuild of another change", [](MaquetteGivenUpTest& t) {
             Displace(t.walls[2], 0.25);
             MaquetteRebuild();
         }, false},
        {"a full build", [](MaquetteGivenUpTest&) {
             MaquetteRemove();
             MaquetteBuild();
         }, false},
        {"Run", [](MaquetteGivenUpTest&) {
             MaquetteChooseGivenUp();
             MaquetteRebuild();
         }, true},
        {"Run through a full build", [](MaquetteGivenUpTest&) {
             MaquetteChooseGivenUp();
             MaquetteRemove();
             MaquetteBuild();
         }, true},
        {"the user's edit of it", [](MaquetteGivenUpTest& t) {
             Displace(t.walls[0], -0.25);
             MaquetteRebuild();
         }, true},
        {"a peer's edit of it", [](MaquetteGivenUpTest& t) {
             Displace(t.walls[0], -0.25);
             MaquetteRebuildNoted(&t.peer);
         }, true},
    };
    for (const auto& m : makers) {
        SCOPED_TRACE(m.what);
        GiveUp(walls[0]);
        const size_t givenUp = MaquetteGivenUpCount();
        m.make(*this);
        MaquetteClipAtElevation();
        if (!m.makes) {
            EXPECT_EQ(SolidsOf(walls[0]), 0u) << "made by an action that did not choose it";
            EXPECT_EQ(MaquetteGivenUpCount(), givenUp);
            MaquetteChooseGivenUp();
            MaquetteRebuild();
            MaquetteClipAtElevation();
        }
        EXPECT_GT(SolidsOf(walls[0]), 0u) << "given up for good";
        EXPECT_EQ(MaquetteGivenUpCount(), 0u);
        EXPECT_EQ(Blocks(Print(g_document->solids, Exact)), Blocks(FullBuild()));
    }
}

// The source of the text from outside that the interpreter says is running.
const void* s_outsideSource = nullptr;

// A change that a text from outside makes to what was given up is that source's to build: the
// user's rebuilds that follow pass it over, and the source's deferred build makes it, or,
// stopped, leaves it to be given up again. Choosing it would hand it to the user's next action.
TEST_F(MaquetteGivenUpTest, ATextFromOutsideThatChangesItBuildsItOnItsOwnShare)
{
    GiveUp(walls[0]);
    const size_t givenUp = MaquetteGivenUpCount();
    const auto changedByPeer = [this](double dy) {
        s_outsideSource = &peer;
        const void* (*outer)() = g_modelPorts.outsideSource;
        g_modelPorts.outsideSource = [] { return s_outsideSource; };
        Displace(walls[0], dy);
        g_modelPorts.outsideSource = outer;
    };
    changedByPeer(-0.25);
    // The user's own change elsewhere, and the user's rebuild after it.
    Displace(walls[2], 0.25);
    MaquetteRebuild();
    EXPECT_EQ(SolidsOf(walls[0]), 0u) << "the user's rebuild made the peer's change";
    EXPECT_EQ(MaquetteDeferredCount(&peer), 1u);
    // The peer's build that its share stops: given up again.
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = StopAtOnce;
    MaquetteBuildDeferred(&peer);
    g_workShouldStop = outer;
    MaquetteAbandonDeferred(&peer);
    EXPECT_EQ(SolidsOf(walls[0]), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), givenUp);
    MaquetteRebuild();
    EXPECT_EQ(SolidsOf(walls[0]), 0u) << "made by an action that did not choose it";
    // Changed again, and built on the peer's share.
    changedByPeer(0.25);
    MaquetteBuildDeferred(&peer);
    EXPECT_GT(SolidsOf(walls[0]), 0u);
    EXPECT_EQ(MaquetteDeferredCount(&peer), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), givenUp - 1);
    // What else the first change gave up (its neighbours) waits for Run.
    MaquetteChooseGivenUp();
    MaquetteRebuild();
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    MaquetteClipAtElevation();
    EXPECT_EQ(Blocks(Print(g_document->solids, Exact)), Blocks(FullBuild()));
}

// Run chooses what was given up for its own build alone: what that build does not reach (on
// a floor above the current one) is left to the user's next choice, never to a text from
// outside whose rebuild walks everything once the floor is back.
TEST_F(MaquetteGivenUpTest, RunChoosesItForItsOwnBuildAlone)
{
    GiveUp(walls[0]);
    const size_t givenUp = MaquetteGivenUpCount();
    FloorRecord* shown = g_document->currentFloor;
    FloorRecord* below = FloorCreate();
    ListPrepend(g_document->floors, below);
    g_document->currentFloor = below;
    MaquetteChooseGivenUp();
    MaquetteRebuild();
    g_document->currentFloor = shown;
    ListRemoveItem(g_document->floors, below);
    FloorDestroy(&below);
    MaquetteNoteUnknown();
    MaquetteRebuildOutside(&peer);
    EXPECT_EQ(SolidsOf(walls[0]), 0u) << "a text from outside made what Run chose";
    EXPECT_EQ(MaquetteGivenUpCount(), givenUp);
    MaquetteChooseGivenUp();
    MaquetteRebuild();
    EXPECT_GT(SolidsOf(walls[0]), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    MaquetteClipAtElevation();
    EXPECT_EQ(Blocks(Print(g_document->solids, Exact)), Blocks(FullBuild()));
}

namespace {
bool (*s_usersSeam)(uint64_t) = nullptr;
uint64_t s_forwarded = 0;
// A meter over the stop seam in place (a test's, a benchmark's): it counts and forwards.
bool Forward(uint64_t units)
{
    s_forwarded += units;
    return s_usersSeam(units);
}
}  // namespace

// The user's own build, stopped by the user's Escape, gives up what it leaves unmade: so it
// does when a meter forwards to the user's seam, and no seam put over the user's is taken
// for it (a text's evaluation inside the build).
TEST_F(MaquetteGivenUpTest, TheUsersStoppedBuildGivesUpWhatItLeavesWhoeverForwardsItsSeam)
{
    slab->smooth = 64;
    for (bool forwarded : {false, true}) {
        SCOPED_TRACE(forwarded ? "a meter forwards to the user's seam" : "the user's seam");
        RebuildAndCompare();
        Displace(slab, 0.25);
        {
            WorkEscapeStops users(1, true, true);
            EXPECT_TRUE(g_workUsersEscape);
            {
                const WorkSeam outer = WorkSeamInstall(StopAtOnce);
                EXPECT_FALSE(g_workUsersEscape) << "a seam over the user's was taken for the user's";
                WorkSeamRestore(outer);
            }
            EXPECT_TRUE(g_workUsersEscape);
            s_usersSeam = g_workShouldStop;
            s_forwarded = 0;
            if (forwarded) g_workShouldStop = Forward;
            fake.keys[1] = true;
            MaquetteRebuild();
            fake.keys[1] = false;
            g_workShouldStop = s_usersSeam;
            EXPECT_EQ(s_forwarded > 0, forwarded);
        }
        EXPECT_FALSE(g_workUsersEscape);
        EXPECT_EQ(SolidsOf(slab), 0u) << "Escape did not stop the build";
        EXPECT_EQ(MaquetteGivenUpCount(), 1u) << "the user's stopped build left the slab unmade, not given up";
        MaquetteChooseGivenUp();
        MaquetteRebuild();
        EXPECT_GT(SolidsOf(slab), 0u);
        EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    }
    {
        WorkEscapeStops others(1, true);
        EXPECT_FALSE(g_workUsersEscape) << "a build the user did not start read as the user's";
    }
}

TEST_F(MaquetteGivenUpTest, EscapeStopsItsBuildAloneAndLeavesItGivenUp)
{
    // A finely smoothed slab: cutting its caps asks the seam.
    slab->smooth = 64;
    GiveUp(slab);
    // The user's own change and Run: the wall is made before the slab, which Escape stops.
    Displace(walls[2], 0.5);
    MaquetteChooseGivenUp();
    fake.keys[1] = true;
    MaquetteRebuild();
    fake.keys[1] = false;
    EXPECT_EQ(SolidsOf(slab), 0u) << "Escape did not stop the build";
    EXPECT_GT(SolidsOf(walls[2]), 0u) << "Escape stopped the user's own change";
    EXPECT_EQ(MaquetteGivenUpCount(), 1u);
    // Stopped, it waits for the user's next choice, not the next action.
    MaquetteRebuild();
    EXPECT_EQ(SolidsOf(slab), 0u);
    MaquetteChooseGivenUp();
    MaquetteRebuild();
    EXPECT_GT(SolidsOf(slab), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    MaquetteClipAtElevation();
    EXPECT_EQ(Blocks(Print(g_document->solids, Exact)), Blocks(FullBuild()));
}

}  // namespace
