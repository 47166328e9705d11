/*
 * Plays pointer gestures against the creation tools and checks prompts, model lists and the
 * journal. GD::Send takes a phase and a point: 3 comes before the press, 0 is the press, 1 a drag
 * and 2 the release, while GD::Drag plays a whole gesture between two points. Use selects the
 * tool, and where needed the view, before any phase is sent. Some tools link their record at the
 * press and others wait for the release, but a finished gesture adds one journal entry and a
 * refused one adds none.
 */
#include "tools/creation_tools.h"

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/camera.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/lamp.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/text_element.h"
#include "model/view.h"
#include "tests/tools/tool_fixture.h"
#include "tools/commit.h"
#include "tools/creation_gesture.h"

namespace {

// Every test starts with one wall from (0, 10) to (6, 10), so a wall drawn by gesture has index 1
// and brings the count to 2. The template image measures 200 by 100, which fixes a 2:1 aspect for
// the rasters.
class CreationToolTest : public ToolTest {
protected:
    WallRecord* host = nullptr;

    void SetUp() override
    {
        // The base set-up comes first, since the wall and the template image are added to what it
        // prepares.
        ToolTest::SetUp();
        host = AddWall(0, 10, 6, 10);
        GiveRasterTemplateAnImage(200, 100);
    }
};

using GD = GestureDriver;

TEST_F(CreationToolTest, WallGestureLinksAtThePressFollowsTheDragAndUndoesAsOneStep)
{
    Use(TOOL_WALL);
    uint32_t before = JournalCount();
    GD::Send(3, 1, 1);
    EXPECT_EQ(LastPrompt(), 211);
    GD::Send(0, 1, 1);
    // The done message already appears at the press, because the wall is in the model from then
    // on; the drag replaces it with 212 and the release shows it again.
    EXPECT_EQ(LastPrompt(), 213);
    ASSERT_EQ(floor->walls->count, 2u);
    WallRecord* w = ListItemAs<WallRecord>(floor->walls, 1);
    GD::Send(1, 3, 1);
    EXPECT_EQ(LastPrompt(), 212);
    GD::Send(1, 4, 1);
    GD::Send(2, 4, 1);
    EXPECT_EQ(LastPrompt(), 213);
    EXPECT_EQ(g_document->toolPhase, 3);
    EXPECT_VEC2_NEAR(w->end, 4, 1);
    // Press, drags and release together make one entry, so a single undo removes the whole wall.
    EXPECT_EQ(JournalCount(), before + 1);

    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 214);
    EXPECT_EQ(ListIndexOf(floor->walls, w), -1);
    ApplyTransaction();
    EXPECT_NE(ListIndexOf(floor->walls, w), -1);
    // The redo brings back the wall as it was at the release, not as it was at the press.
    EXPECT_VEC2_NEAR(w->end, 4, 1);
}

TEST_F(CreationToolTest, WallPressedAndReleasedAtOnePointWarnsAndLeavesNothingBehind)
{
    Use(TOOL_WALL);
    GD::Drag(1, 1, 4, 1);
    WallRecord* kept = ListItemAs<WallRecord>(floor->walls, 1);
    uint32_t before = JournalCount();
    // Remembers how many prompts came before, so that Shown looks only at those of this gesture.
    size_t prompts = fake.prompts.size();
    GD::Send(0, 2, 2);
    // The press can't yet tell that the wall will have no length; only the release finds that out.
    EXPECT_EQ(LastPrompt(), 213);
    GD::Send(2, 2, 2);
    EXPECT_EQ(LastPrompt(), 215);
    EXPECT_FALSE(Shown(214, prompts));  // withdrawn without an undo message
    EXPECT_EQ(floor->walls->count, 2u);
    EXPECT_EQ(JournalCount(), before);
    // The undo that follows is the earlier wall's.
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 214);
    EXPECT_EQ(ListIndexOf(floor->walls, kept), -1);
}

TEST_F(CreationToolTest, WallPressOutsideThePlanOrWhileConnectedCreatesNothing)
{
    for (bool connected : {false, true}) {
        // Each pass has one reason to refuse: the facade view while not connected, then the
        // connection in the plan view, where a wall is otherwise possible.
        Use(TOOL_WALL, connected ? VIEW_PLAN : VIEW_FACADE);
        g_document->connected = connected ? 1 : 0;
        uint32_t before = JournalCount();
        GD::Send(0, 1, 1);
        // Connected, nothing failed: creating is not available then, and it says so.
        EXPECT_EQ(LastPrompt(), connected ? CREATION_WHILE_CONNECTED : 216) << connected;
        size_t prompts = fake.prompts.size();
        GD::Send(1, 3, 1);
        GD::Send(2, 3, 1);
        EXPECT_EQ(fake.prompts.size(), prompts) << "drag and release do nothing";
        EXPECT_EQ(JournalCount(), before);
        EXPECT_EQ(floor->walls->count, 1u);
    }
}

// Every tool whose result has two defining points: pressed and released at one point it
// warns, and the model and the journal are as before the press.
struct ZeroCase {
    const char* name;
    int32_t tool;
    int32_t view;
    int32_t refused;
    // A function and not a number, because it is read again after the refused gesture and after
    // the good one.
    std::function<uint32_t()> count;  // records of the kind in the model
};

TEST_F(CreationToolTest, ResultsWithoutExtentAreRefusedAtTheRelease)
{
    DocumentState* d = g_document;
    // A camera whose eye and target heights agree looks at its own eye at a click.
    d->cameraTemplate->target.z = d->cameraTemplate->eye.z;
    // The opening first, while its host is the only wall under the pointer.
    const ZeroCase cases[] = {
        {"opening", TOOL_OPENING, VIEW_PLAN, 228, [&] { return host->openings->count; }},
        {"wall", TOOL_WALL, VIEW_PLAN, 215, [&] { return floor->walls->count; }},
        {"beam", TOOL_BEAM, VIEW_PLAN, 258, [&] { return floor->beams->count; }},
        {"dimension", TOOL_DIMENSION, VIEW_PLAN, 285, [&] { return floor->dimensions->count; }},
        {"camera", TOOL_CAMERA, VIEW_PLAN, 431, [&] { return d->cameras->count; }},
        {"elevation", TOOL_ELEVATION, VIEW_PLAN, 454, [&] { return d->elevations->count; }},
        {"raster", TOOL_RASTER, VIEW_PLAN, 402, [&] { return floor->rasters->count; }},
        {"view", TOOL_VIEW, VIEW_LAYOUT, 462, [&] { return d->views->count; }},
    };
    for (const ZeroCase& c : cases) {
        Use(c.tool, c.view);
        uint32_t journal = JournalCount(), records = c.count();
        // (3, 10) lies on the host wall, so the opening finds its wall there; the other tools take
        // the same point.
        GD::Send(3, 3, 10);
        GD::Send(0, 3, 10);
        GD::Send(2, 3, 10);
        EXPECT_EQ(LastPrompt(), c.refused) << c.name;
        EXPECT_EQ(c.count(), records) << c.name;
        EXPECT_EQ(JournalCount(), journal) << c.name;
        // The same tool still works afterwards.
        GD::Drag(1, 10, 4, 10);
        EXPECT_EQ(c.count(), records + 1) << c.name;
        EXPECT_EQ(JournalCount(), journal + 1) << c.name;
    }
}

TEST_F(CreationToolTest, CameraTurnsTowardsThePointerWithoutEverHoldingNaN)
{
    DocumentState* d = g_document;
    CameraRecord* previous = d->currentCamera;
    // With equal heights, eye and target coincide at the press, and a direction of zero length is
    // where the angles could become NaN.
    d->cameraTemplate->target.z = d->cameraTemplate->eye.z;
    Use(TOOL_CAMERA);
    GD::Send(0, 1, 1);
    ASSERT_EQ(d->cameras->count, 2u);
    CameraRecord* c = ListItemAs<CameraRecord>(d->cameras, 1);
    EXPECT_TRUE(std::isfinite(c->polar) && std::isfinite(c->azimuth)) << "eye = target at the press";
    GD::Send(1, 4, 5);
    GD::Send(2, 4, 5);
    EXPECT_EQ(LastPrompt(), 429);
    EXPECT_VEC2_NEAR(c->eye, 1, 1);
    EXPECT_VEC2_NEAR(c->target, 4, 5);
    // Eye (1, 1) minus target (4, 5) is (-3, -4), so the azimuth is atan2(-4, -3), about -2.21.
    EXPECT_NEAR(c->azimuth, std::atan2(-4.0, -3.0), 1e-9);  // from the target to the eye

    // Made current by the user, then undone: the camera current before comes back.
    DocumentSetCurrentCamera(c);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 430);
    EXPECT_EQ(d->currentCamera, previous);
}

TEST_F(CreationToolTest, RasterKeepsTheAspectOfItsTemplateImage)
{
    Use(TOOL_RASTER);
    // The width decides: 4 across at 200 by 100 pixels gives a height of 4 * 100 / 200 = 2, and
    // the pointer's 7 is ignored.
    GD::Drag(0, 0, 4, 7);
    EXPECT_EQ(LastPrompt(), 400);
    ASSERT_EQ(floor->rasters->count, 1u);
    RasterRecord* r = ListItemAs<RasterRecord>(floor->rasters, 0);
    // The corners start at the top left and run down, across and up again.
    const double expected[4][2] = {{0, 2}, {0, 0}, {4, 0}, {4, 2}};
    for (int k = 0; k < 4; k++)
        EXPECT_VEC2_NEAR(ListItemAs<PointNode>(r->corners->points, k)->position, expected[k][0], expected[k][1]);
    // Without an image there is nothing to lay down.
    g_document->rasterTemplate->width = 1;
    GD::Send(0, 0, 0);
    EXPECT_EQ(LastPrompt(), 403);
}

TEST_F(CreationToolTest, FloorDraggedPastAnotherLevelTakesItsPlaceInTheOrder)
{
    DocumentState* d = g_document;
    FloorRecord* upper = FloorCopy(d->floorTemplate);
    upper->level = 3.0;
    FloorLink(upper);
    Use(TOOL_FLOOR, VIEW_FACADE);
    // In the facade the pointer's height is the level. The drag starts at 1, below the upper floor
    // at 3, and ends at 6, above it, so the new floor has to change places on the way.
    GD::Drag(0, 1, 0, 6);
    ASSERT_EQ(d->floors->count, 3u);
    // Reads the levels in list order without sorting, so the comparisons below test the order
    // itself.
    auto levels = [&] {
        std::vector<double> out;
        for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) out.push_back(f->level);
        return out;
    };
    EXPECT_EQ(levels(), (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(d->currentFloor, floor) << "a new floor is not made current";
    UndoTransaction();
    EXPECT_EQ(levels(), (std::vector<double>{0, 3}));
    ApplyTransaction();
    EXPECT_EQ(levels(), (std::vector<double>{0, 3, 6}));
    // The plan has no floor tool.
    Use(TOOL_FLOOR, VIEW_PLAN);
    GD::Send(0, 0, 0);
    EXPECT_EQ(LastPrompt(), 443);
}

TEST_F(CreationToolTest, PostIsRecordedAtItsReleaseAndDroppedWhileConnected)
{
    Use(TOOL_POST);
    // The connected pass must come first: it expects no posts at all, and the checks after the
    // loop are about the post made in the second pass.
    for (bool connected : {true, false}) {
        g_document->connected = connected ? 1 : 0;
        uint32_t before = JournalCount();
        GD::Send(0, 2, 3);
        EXPECT_EQ(LastPrompt(), connected ? CREATION_WHILE_CONNECTED : 267);
        EXPECT_EQ(JournalCount(), before) << "nothing recorded at the press";
        GD::Send(2, 2, 3);
        EXPECT_EQ(JournalCount(), before + (connected ? 0 : 1));
        EXPECT_EQ(floor->posts->count, connected ? 0u : 1u);
    }
    EXPECT_EQ(LastPrompt(), 268);
    EXPECT_VEC2_NEAR(ListItemAs<PostRecord>(floor->posts, 0)->position, 2, 3);
    // A copy left by a press without its release is not lost either (the leak check sees it).
    g_document->connected = 1;
    GD::Send(0, 1, 1);
}

TEST_F(CreationToolTest, OpeningKeepsItsSmallerOffsetFirstAndNeedsItsWall)
{
    Use(TOOL_OPENING);
    GD::Send(3, 3, 10);
    GD::Send(0, 3, 10);
    ASSERT_EQ(host->openings->count, 1u);
    OpeningRecord* o = ListItemAs<OpeningRecord>(host->openings, 0);
    // Offsets are measured along the wall from its start at x = 0. The press at 3 and the drag to
    // 1 would give 3 and 1, so they are swapped to keep the smaller first.
    GD::Send(1, 1, 10);
    EXPECT_EQ(LastPrompt(), 224);
    EXPECT_DOUBLE_EQ(o->startOffset, 1.0);
    EXPECT_DOUBLE_EQ(o->endOffset, 3.0);
    GD::Send(1, 1, 5);  // off the wall: the offsets stay
    EXPECT_EQ(LastPrompt(), 227);
    EXPECT_DOUBLE_EQ(o->startOffset, 1.0);
    // Releasing off the wall still completes the opening, with the last offsets found on it.
    GD::Send(2, 1, 5);
    EXPECT_EQ(LastPrompt(), 225);

    // A press on the new opening starts another in its wall; one on empty ground none.
    GD::Drag(2, 10, 2.5, 10);
    EXPECT_EQ(host->openings->count, 2u);
    GD::Send(0, 3, 3);
    EXPECT_EQ(LastPrompt(), 229);
}

TEST_F(CreationToolTest, PointToolsPlaceAtThePressAndRefuseWhereTheyCanNot)
{
    DocumentState* d = g_document;
    Use(TOOL_ANCHOR);
    GD::Send(0, 1, 1);
    EXPECT_EQ(LastPrompt(), 410) << "no raster under the pointer";
    Use(TOOL_RASTER);
    GD::Drag(0, 0, 4, 2);  // 4 m for 200 pixels
    RasterRecord* raster = ListItemAs<RasterRecord>(floor->rasters, 0);
    Use(TOOL_ANCHOR);
    GD::Send(0, 1, 1);
    GD::Send(2, 1, 1);
    EXPECT_EQ(LastPrompt(), 408);
    ASSERT_EQ(raster->anchors->count, 1u);
    const AnchorRecord* anchor = ListItemAs<AnchorRecord>(raster->anchors, 0);
    // One pixel covers 4 / 200 = 0.02 m, so the press at (1, 1) falls on pixel 1 / 0.02 = 50 in
    // both directions.
    EXPECT_VEC2_NEAR(anchor->imagePoint, 50, 50);

    Use(TOOL_TEXT);
    GD::Drag(1, 1, 2, 2);
    ASSERT_EQ(floor->texts->count, 1u);
    // The text follows the drag to its end, unlike the lamp further down.
    EXPECT_VEC2_NEAR(ListItemAs<TextRecord>(floor->texts, 0)->position, 2, 2);
    Use(TOOL_TEXT, VIEW_FACADE);
    size_t prompts = fake.prompts.size();
    GD::Send(0, 1, 1);
    EXPECT_EQ(fake.prompts.size(), prompts) << "a text press elsewhere is silent";

    Use(TOOL_PART);
    // One past the last entry, so the first press finds none. The entry appended below then takes
    // exactly this position and becomes the current one.
    g_currentPart = static_cast<int32_t>(g_parts->count);
    GD::Send(0, 1, 1);
    EXPECT_EQ(LastPrompt(), 390) << "no library entry at the current position";
    PartRecord* entry = PartCreate();
    entry->group = group;
    entry->task = root;
    entry->floor = floor;
    ListAppend(g_parts, entry);
    GD::Drag(1, 1, 3, 2);
    ASSERT_EQ(floor->parts->count, 1u);
    EXPECT_VEC2_NEAR(ListItemAs<PartRecord>(floor->parts, 0)->position, 3, 2);
    // The position is global, so it is reset for whatever runs next.
    g_currentPart = 0;

    Use(TOOL_LAMP);
    uint32_t lamps = d->lamps->count;
    GD::Drag(1, 2, 3, 3);
    EXPECT_EQ(LastPrompt(), 419);
    ASSERT_EQ(d->lamps->count, lamps + 1);
    EXPECT_VEC2_NEAR(ListItemAs<LampRecord>(d->lamps, lamps)->position, 1, 2);  // stays at its press
    // One entry each for the raster, anchor, text, part and lamp; the refused and silent presses
    // added nothing.
    EXPECT_EQ(JournalCount(), 5u);
}

TEST_F(CreationToolTest, ViewTakesThePlanSizeAndMatrixAndIsRecordedAtItsRelease)
{
    DocumentState* d = g_document;
    // A scaling of 2 marks the plan's matrix, so the 2.0 checked at the end can be told from an
    // identity matrix.
    Mat4Scaling(&d->transforms[0].view, 2, 2, 2);
    Use(TOOL_VIEW, VIEW_LAYOUT);
    GD::Send(0, 0, 0);
    EXPECT_EQ(LastPrompt(), 459);
    EXPECT_EQ(d->viewTemplate->width, 400);
    EXPECT_EQ(d->viewTemplate->height, 200);
    // The press only shows its prompt; the journal entry comes with the release.
    EXPECT_EQ(JournalCount(), 0u);
    GD::Send(1, 4, 7);
    GD::Send(2, 4, 7);
    EXPECT_EQ(LastPrompt(), 460);
    ASSERT_EQ(d->views->count, 1u);
    ViewRecord* v = ListItemAs<ViewRecord>(d->views, 0);
    // The plan's 400 by 200 sets the aspect: 4 across gives a height of 2, so the first corner is
    // at (0, 2) although the pointer went to 7.
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(v->corners->points, 0)->position, 0, 2);
    EXPECT_EQ(v->transform.m[0], 2.0);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 461);
    EXPECT_EQ(d->views->count, 0u);
}

}  // namespace
