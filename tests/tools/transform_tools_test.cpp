// The origin, displace, duplicate, rotate, expand, symmetry, boolean, view-to-extents and
// information tools, driven event by event with the fields the dispatcher fills.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/region.h"
#include "model/camera.h"
#include "model/dependency.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/settings.h"
#include "model/space.h"
#include "model/task.h"
#include "tests/tools/remote_recorder.h"
#include "tests/tools/tool_fixture.h"
#include "tests/tools/transform_test_support.h"
#include "tools/boolean_tool.h"
#include "tools/commit.h"
#include "tools/extents_tools.h"
#include "tools/interface_seams.h"
#include "tools/move_tools.h"
#include "tools/planning_tools.h"
#include "tools/rotate_tools.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Drives each tool function directly. The tools keep gesture state outside the document, so that
// state is cleared on both sides of a test and a half-finished gesture cannot reach the next one.
class TransformToolTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MoveToolsReset();
        RotateToolsReset();
        BooleanToolReset();
        ExtentsToolsReset();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: tool state first, the base fixture last. g_booleanOp is cleared
        // too, because the boolean tests leave their last operation in it.
        MoveToolsReset();
        RotateToolsReset();
        g_booleanOp = 0;
        ToolTest::TearDown();
    }
    // Offsets are distances along the wall from its start. The wall and both offsets are filled in
    // before OpeningLink, so the opening is complete when it enters the model.
    static OpeningRecord* AddOpening(WallRecord* w, double start, double end)
    {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = w;
        o->startOffset = start;
        o->endOffset = end;
        OpeningLink(o);
        return o;
    }
    // Compares x and y within rounding error. z is not looked at, so a test that cares about
    // height must check it separately.
    static void ExpectPoint(const Vec4& p, double x, double y)
    {
        EXPECT_NEAR(p.x, x, 1e-9);
        EXPECT_NEAR(p.y, y, 1e-9);
    }
};

TEST_F(TransformToolTest, OriginTakesThePressPointAndTheHeadingOfTheDrag)
{
    // Non-zero seeds make the first gesture meaningful: if a press without a drag wrote a length
    // or heading, 7 and 1 would be gone.
    g_placementLength = 7.0;
    g_placementAngle = 1.0;
    ToolGesture(ToolOrigin, 1, 1, 1, 1);  // no drag: the heading stays
    ExpectPoint(g_document->currentUser->origin, 1, 1);
    EXPECT_EQ(g_placementLength, 7.0);
    EXPECT_EQ(g_placementAngle, 1.0);
    // The drag is (3, 3), so the heading is atan2(3, 3) = pi/4 and the length is sqrt(9 + 9) = 3 *
    // sqrt(2).
    ToolGesture(ToolOrigin, 2, 3, 5, 6);
    ExpectPoint(g_document->currentUser->origin, 2, 3);
    EXPECT_NEAR(g_placementAngle, kPi / 4, 1e-12);
    EXPECT_NEAR(g_placementLength, 3 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(LastPrompt(), 69);
    EXPECT_EQ(JournalCount(), 0u);
    EXPECT_EQ(JournalIsModified(), 1) << "the origin is saved with the project";
    // Both are globals that the resets in this fixture do not name, so the test puts them back
    // itself.
    g_placementLength = 0.0;
    g_placementAngle = 0.0;
}

TEST_F(TransformToolTest, DisplacementMovesTheSelectionAndUndoesExactly)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    WallRecord* other = AddWall(4, 0, 4, 3);
    w->selected = 1;
    // The drag vector runs from the press, not from the previous event: it is (1, 0), then (1, 2).
    // The wall must end up moved by (1, 2); adding the two drags would give (2, 2).
    ToolEvent(ToolDisplace, 0, 1, 1);
    ToolEvent(ToolDisplace, 1, 2, 1);
    ToolEvent(ToolDisplace, 1, 2, 3);
    ToolEvent(ToolDisplace, 2, 2, 3);
    ExpectPoint(w->start, 1, 2);
    ExpectPoint(w->end, 5, 2);
    EXPECT_EQ(w->endJunction, nullptr);  // left the wall it was joined to
    ASSERT_EQ(JournalCount(), 1u);
    EXPECT_EQ(LastPrompt(), 75);
    UndoTransaction();
    ExpectPoint(w->start, 0, 0);
    ExpectPoint(w->end, 4, 0);
    // Undo has to restore the connection as well as the coordinates: the wall must share the very
    // junction object that the other wall starts at, not an equal one at the same place.
    EXPECT_NE(w->endJunction, nullptr);
    EXPECT_EQ(w->endJunction, other->startJunction);
    ApplyTransaction();
    ExpectPoint(w->end, 5, 2);
}

TEST_F(TransformToolTest, DisplacementOfNothingOrOfNoLengthRecordsNothing)
{
    // Nothing is selected yet, so a real drag ends in a prompt instead of a transaction.
    ToolGesture(ToolDisplace, 0, 0, 1, 1);
    EXPECT_TRUE(Shown(64));
    WallRecord* w = AddWall(0, 0, 4, 0);
    w->selected = 1;
    ToolGesture(ToolDisplace, 1, 1, 1, 1);
    EXPECT_EQ(JournalCount(), 0u);
    ExpectPoint(w->start, 0, 0);
    // A press released without a drag, after a gesture that left its drag vector behind.
    ToolGesture(ToolDisplace, 1, 1, 2, 1);
    // No phase 1 is sent, so dragVector still holds (1, 0) from the gesture before. If the release
    // used it, there would be a second transaction, and the single undo below would leave the wall
    // at x = 1.
    ToolEvent(ToolDisplace, 0, 3, 3);
    ToolEvent(ToolDisplace, 2, 3, 3);
    EXPECT_EQ(JournalCount(), 1u);
    UndoTransaction();
    ExpectPoint(w->start, 0, 0);
}

// Nothing carries a displacement, rotation or expansion to the peers: refused rather
// than made on this machine alone.
TEST_F(TransformToolTest, WhileConnectedTransformsAreRefusedNotMadeLocally)
{
    RemoteRecorder remote;
    WallRecord* w = AddWall(0, 0, 4, 0);
    w->selected = 1;
    g_document->connected = 1;
    // Expansion acts on the element under the pointer, while the other two act on the selection,
    // so that case alone passes the wall.
    struct Case {
        void (*tool)();
        ElementHeader* under;
    } cases[] = {{ToolDisplace, nullptr}, {ToolRotate, nullptr}, {ToolExpand, w}};
    for (const Case& c : cases) {
        // Remembers where this case's prompts begin. Without it, the refusal shown for the first
        // tool would also satisfy the check for the next two.
        size_t since = fake.prompts.size();
        // Pressed on the wall's end and dragged by (-1, 5), a gesture that would change the wall
        // under any of the three tools if it were let through.
        ToolGesture(c.tool, 4, 0, 3, 5, c.under);
        EXPECT_TRUE(Shown(MOVE_REFUSED_CONNECTED, since));
        ExpectPoint(w->start, 0, 0);
        ExpectPoint(w->end, 4, 0);
    }
    EXPECT_EQ(JournalCount(), 0u);
    EXPECT_TRUE(remote.sent.empty());
    g_document->connected = 0;
}

TEST_F(TransformToolTest, FloorsMoveByTheVerticalOfTheDragAndKeepLevelOrder)
{
    FloorRecord* upper = FloorCopy(g_document->floorTemplate);
    upper->level = 3.0;
    FloorLink(upper);
    floor->selected = 1;
    // The events are written out by hand because ToolEvent sets z to 0, and in the facade view the
    // height of the drag is what moves a floor.
    g_document->activeViewKind = VIEW_FACADE;
    g_document->toolPhase = 0;
    g_document->currentPoint = g_document->gestureStart = Vec4Make(0, 0, 0);
    ToolDisplace();
    g_document->currentPoint = Vec4Make(2, 1, 5);
    Vec4Subtract(&g_document->dragVector, &g_document->currentPoint, &g_document->gestureStart);
    g_document->toolPhase = 1;
    ToolDisplace();
    g_document->toolPhase = 2;
    ToolDisplace();
    // The level goes from 0 to 0 + 5 = 5, past the upper floor at 3. The list is kept in level
    // order, so the upper floor must now come first, and undo must restore the order along with
    // the level.
    EXPECT_DOUBLE_EQ(floor->level, 5.0);
    EXPECT_EQ(ListItemAt(g_document->floors, 0), upper);
    UndoTransaction();
    EXPECT_DOUBLE_EQ(floor->level, 0.0);
    EXPECT_EQ(ListItemAt(g_document->floors, 0), floor);
}

TEST_F(TransformToolTest, AnOpeningSlidesAlongItsWallAndStaysOnIt)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    OpeningRecord* o = AddOpening(w, 1.0, 2.0);
    o->selected = 1;
    // Only the part of the drag along the wall counts, so dy = 3 changes nothing. The opening is 1
    // wide on a wall of length 4, so its start is held within 0 to 3: dx = 9 gives 3 to 4 and dx =
    // -9 gives 0 to 1, with the width kept.
    struct Case {
        double dx, dy, start, end;
    } cases[] = {{0.5, 3, 1.5, 2.5}, {0, 3, 1.0, 2.0}, {-0.5, 0, 0.5, 1.5}, {9, 0, 3.0, 4.0}, {-9, 0, 0.0, 1.0}};
    for (const Case& c : cases) {
        ToolGesture(ToolDisplace, 1, 1, 1 + c.dx, 1 + c.dy);
        EXPECT_NEAR(o->startOffset, c.start, 1e-12) << c.dx;
        EXPECT_NEAR(o->endOffset, c.end, 1e-12) << c.dx;
        // The purely sideways drag leaves the journal empty, so there is no transaction to take
        // through undo and redo.
        if (JournalCount() == 0) continue;
        UndoTransaction();
        EXPECT_NEAR(o->startOffset, 1.0, 1e-12) << c.dx;
        EXPECT_NEAR(o->endOffset, 2.0, 1e-12) << c.dx;
        ApplyTransaction();
        EXPECT_NEAR(o->startOffset, c.start, 1e-12) << c.dx;
        // Returns the opening to 1 to 2, the position from which the next case's expected offsets
        // are worked out.
        UndoTransaction();
    }
}

TEST_F(TransformToolTest, AMovedOrTurnedCameraLooksFromItsNewPlace)
{
    CameraRecord* c = CameraCopy(g_document->cameraTemplate);
    Vec4 eye = Vec4Make(0, -10, 1.6), target = Vec4Make(0, 0, 1.6);
    CameraLookAt(c, &eye, &target);
    CameraLink(c);
    c->selected = 1;
    // An unlinked copy that serves as a reference. It never joins the document, so the test
    // destroys it at the end.
    CameraRecord* expected = CameraCopy(c);
    // Rebuilds the reference from the camera's present eye and target, then compares the derived
    // fields bit for bit. A tool that moved the eye but left the view, direction or distance
    // stale, or that adjusted them by its own arithmetic, would fail here.
    auto same = [&] {
        CameraLookAt(expected, &c->eye, &c->target);
        return std::memcmp(&expected->view, &c->view, sizeof(Matrix4)) == 0 &&
               std::memcmp(&expected->direction, &c->direction, sizeof(Vec4)) == 0 && expected->distance == c->distance;
    };
    ToolGesture(ToolDisplace, 0, 0, 3, 0);
    ExpectPoint(c->eye, 3, -10);
    EXPECT_TRUE(same());
    // The pivot is (3, 0) and the drag (0, 2) points at 90 degrees. The eye lies at (0, -10) from
    // the pivot, which turns to (10, 0), giving (13, 0). The target sits on the pivot and stays
    // there.
    ToolGesture(ToolRotate, 3, 0, 3, 2);
    ExpectPoint(c->eye, 13, 0);
    EXPECT_TRUE(same());
    // The direction runs from the target towards the eye: +x with the eye at (13, 0), and -y once
    // the rotation is undone and the eye is back at (3, -10).
    EXPECT_NEAR(c->direction.x, 1.0, 1e-9);
    UndoTransaction();
    EXPECT_TRUE(same());
    EXPECT_NEAR(c->direction.y, -1.0, 1e-9);
    // Its eye dragged by the expansion: redo puts it back at the drag's place and height.
    ToolEvent(ToolExpand, 0, 3, -10, c);
    ToolEvent(ToolExpand, 1, 5, -12, c);
    ToolEvent(ToolExpand, 2, 5, -12, c);
    UndoTransaction();
    ApplyTransaction();
    ExpectPoint(c->eye, 5, -12);
    // The pointer events carry z = 0, so this shows that the drag moves the eye in plan and keeps
    // its own height.
    EXPECT_DOUBLE_EQ(c->eye.z, 1.6);
    EXPECT_TRUE(same());
    CameraDestroy(&expected);
}

TEST_F(TransformToolTest, DuplicationHoldsOnlyItsCopies)
{
    g_document->activeViewKind = VIEW_SCHEDULE;
    TaskRecord* task = TaskCopy(g_document->taskTemplate);
    task->parent = root;
    TaskLink(task);
    DependencyRecord* dep = DependencyCopy(g_document->dependencyTemplate);
    dep->predecessor = root;
    dep->successor = task;
    DependencyLink(dep);
    // All three are selected, so the tool itself has to leave out the root and the dependency.
    task->selected = dep->selected = root->selected = 1;
    ToolGesture(ToolDuplicate, 0, 0, 2, 0);
    ASSERT_EQ(JournalCount(), 1u);
    // The newest transaction is at the tail of the journal.
    Transaction* t = static_cast<Transaction*>(g_document->journal->tail->item);
    ASSERT_EQ(t->objects->count, 1u);  // the task's copy: neither the root nor the dependency
    TaskRecord* copy = ListItemAs<TaskRecord>(t->objects, 0);
    EXPECT_NE(copy, task);
    EXPECT_EQ(root->selected, 0);
    EXPECT_DOUBLE_EQ(copy->start.x, task->start.x + 2);
    // Undone, then dropped by a new recording: the dependency stays alive in the model.
    UndoTransaction();
    ToolGesture(ToolDuplicate, 0, 0, 1, 0);
    // The dependency was selected but not copied. Had the dropped transaction listed it,
    // discarding that transaction could have destroyed a record the model still uses.
    EXPECT_EQ(ListItemAt(g_document->dependencies, 0), dep);
    EXPECT_EQ(dep->successor, task);
}

TEST_F(TransformToolTest, RotationTurnsByTheAzimuthOfTheFinalDrag)
{
    WallRecord* w = AddWall(1, 0, 2, 0);
    w->selected = 1;
    // The press is the pivot. The drags point at 180 and then 90 degrees, and the last one alone
    // decides: (1, 0) goes to (0, 1) and (2, 0) to (0, 2). Summing them to 270 degrees would put
    // the start at (0, -1).
    ToolEvent(ToolRotate, 0, 0, 0);
    ToolEvent(ToolRotate, 1, -1, 0);  // any first movement
    ToolEvent(ToolRotate, 1, 0, 3);
    ToolEvent(ToolRotate, 2, 0, 3);
    ExpectPoint(w->start, 0, 1);
    ExpectPoint(w->end, 0, 2);
    ASSERT_EQ(JournalCount(), 1u);
    UndoTransaction();
    ExpectPoint(w->start, 1, 0);
    ApplyTransaction();
    ExpectPoint(w->end, 0, 2);
    ToolGesture(ToolRotate, 0, 0, 5, 0);  // along +x: no turn, nothing recorded
    EXPECT_EQ(JournalCount(), 1u);
}

TEST_F(TransformToolTest, ExpandingAWallStartRepeatsExactlyOnRedo)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    OpeningRecord* o = AddOpening(w, 2.0, 3.0);
    // Dragged off the axis, then back: the openings follow the length, not the drag.
    ToolEvent(ToolExpand, 0, 0.1, 0, w);
    ToolEvent(ToolExpand, 1, 1, 3, w);
    ToolEvent(ToolExpand, 1, -1, 0, w);
    ToolEvent(ToolExpand, 2, -1, 0, w);
    // The start takes the pointer's position. Adding the drag of -1.1, measured from the press at
    // 0.1, would give -1.1 instead.
    ExpectPoint(w->start, -1, 0);
    // The wall grew from 4 to 5 at its start, so the offsets grow by 1, from 2 and 3 to 3 and 4.
    // The opening thereby stays where it was, at x = 2 to 3.
    EXPECT_NEAR(o->startOffset, 3.0, 1e-12);
    UndoTransaction();
    ExpectPoint(w->start, 0, 0);
    EXPECT_NEAR(o->startOffset, 2.0, 1e-12);
    ApplyTransaction();
    ExpectPoint(w->start, -1, 0);
    EXPECT_NEAR(o->startOffset, 3.0, 1e-12);
    EXPECT_NEAR(o->endOffset, 4.0, 1e-12);
}

TEST_F(TransformToolTest, AnOpeningEdgeDraggedPastTheOtherUndoesToItsOffsets)
{
    WallRecord* w = AddWall(0, 0, 6, 0);
    OpeningRecord* o = AddOpening(w, 2.0, 3.0);
    struct Case {
        double press, to, start, end;
    } cases[] = {{2.0, 5.0, 3.0, 5.0}, {3.0, 0.5, 0.5, 2.0}};  // handle 2, then handle 3
    for (const Case& c : cases) {
        ToolEvent(ToolExpand, 0, c.press, 0, o);
        // The wall, not the opening, is under the pointer from here on, yet the opening must keep
        // following: the tool has to hold on to the element that was pressed.
        ToolEvent(ToolExpand, 1, c.to, 0, w);
        ToolEvent(ToolExpand, 2, c.to, 0, w);
        EXPECT_NEAR(o->startOffset, c.start, 1e-12);
        EXPECT_NEAR(o->endOffset, c.end, 1e-12);
        UndoTransaction();
        EXPECT_NEAR(o->startOffset, 2.0, 1e-12);
        EXPECT_NEAR(o->endOffset, 3.0, 1e-12);
        ApplyTransaction();
        EXPECT_NEAR(o->startOffset, c.start, 1e-12);
        EXPECT_NEAR(o->endOffset, c.end, 1e-12);
        UndoTransaction();
    }
}

TEST_F(TransformToolTest, ASlabTurnedRoundByAnExpansionKeepsItsDraggedVertex)
{
    const Vec4 p[3] = {Vec4Make(0, 0, 0), Vec4Make(4, 0, 0), Vec4Make(0, 4, 0)};
    SlabRecord* s = AddSlabOutline(p, 3);
    // Writes the outline as text in list order, so a vertex that comes back at another index shows
    // up as well as one at another position.
    auto points = [&] {
        std::string text;
        for (PointNode* n : ListItems<PointNode>(ListItemAs<PathRecord>(s->contours->contours, 0)->points))
            text += std::to_string(n->position.x) + "," + std::to_string(n->position.y) + " ";
        return text;
    };
    std::string before = points();
    g_document->pickedVertex = 2;  // segment from vertex 1 to vertex 2, pressed at vertex 2
    ToolEvent(ToolExpand, 0, 0, 4, s);
    ToolEvent(ToolExpand, 1, 4, -4, s);
    ToolEvent(ToolExpand, 2, 4, -4, s);  // crosses the base: the outline turns clockwise
    std::string after = points();
    // With the vertex at (4, -4) the triangle's signed area would be -8. The tool must reverse the
    // outline to keep it counter-clockwise, which can move the dragged vertex to another index, so
    // undo and redo have to find it there.
    EXPECT_GT(PathSignedArea(ListItemAs<PathRecord>(s->contours->contours, 0)), 0.0);
    UndoTransaction();
    EXPECT_EQ(points(), before);
    ApplyTransaction();
    EXPECT_EQ(points(), after);
}

TEST_F(TransformToolTest, ACriteriaCellCyclesAndStepsBackOnUndo)
{
    g_document->activeViewKind = VIEW_CRITERIA;
    // Two clicks without a drag make two spaces; the second then has one relation cell.
    for (int k = 0; k < 2; k++) {
        g_document->toolPhase = 0;
        g_document->currentPoint = Vec4Make(0, 0, 0);
        ToolSpace();
        g_document->toolPhase = 2;
        ToolSpace();
    }
    SpaceRecord* space = ListItemAs<SpaceRecord>(g_document->spaces, 1);
    ASSERT_EQ(space->relations->count, 1u);
    int32_t* cell = ListItemAs<int32_t>(space->relations, 0);
    *cell = 0;
    // Chooses the cell to click, as no picking runs in this test.
    g_document->pickedVertex = 0;
    std::vector<int32_t> seen;
    for (int k = 0; k < 3; k++) {
        ToolGesture(ToolExpand, 0, 0, 0, 0, space);
        seen.push_back(*cell);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0}));
    // The first undo steps back over the wrap from 0 to 2, so simply subtracting one would not do.
    // The values then run 2, 1, 0.
    for (int k = 0; k < 3; k++) {
        UndoTransaction();
        seen.push_back(*cell);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 2, 1, 0}));
}

TEST_F(TransformToolTest, AMirroredWallStartsAtTheImageOfTheSourceEnd)
{
    WallRecord* w = AddWall(1, 1, 3, 2);
    w->selected = 1;
    // The axis runs from the press along the drag, here the x axis, so mirroring negates y. The
    // source end (3, 2) becomes the copy's start (3, -2). Reflection swaps the left and right of a
    // direction, and reversing the ends swaps them back.
    ToolEvent(ToolSymmetry, 0, 0, 0);
    ToolEvent(ToolSymmetry, 1, 5, 0);
    ToolEvent(ToolSymmetry, 1, 2, 0);  // drags do not accumulate
    ToolEvent(ToolSymmetry, 2, 2, 0);
    ASSERT_EQ(floor->walls->count, 2u);
    WallRecord* copy = ListItemAs<WallRecord>(floor->walls, 1);
    ExpectPoint(copy->start, 3, -2);
    ExpectPoint(copy->end, 1, -1);
    ExpectPoint(w->start, 1, 1);
    UndoTransaction();
    EXPECT_EQ(floor->walls->count, 1u);
}

// Adds up the slabs one by one, so overlapping pieces would be counted twice and spoil the
// expected total.
double SlabsArea(const List* slabs)
{
    double area = 0.0;
    for (SlabRecord* s : ListItems<SlabRecord>(slabs)) area += RegionArea(s->contours);
    return area;
}

TEST_F(TransformToolTest, BooleanReplacesBothSlabsByTheResult)
{
    // Two 2 by 2 squares share a 1 by 2 strip of area 2. Operation 0 keeps the strip, 1 leaves 4 -
    // 2 = 2 of one square, 2 joins them to 4 + 4 - 2 = 6, and 3 drops the strip, leaving 6 - 2 = 4
    // in two separate pieces.
    struct Case {
        int32_t op;
        double area;
        uint32_t pieces;
    } cases[] = {{0, 2.0, 1}, {1, 2.0, 1}, {2, 6.0, 1}, {3, 4.0, 2}};
    for (const Case& c : cases) {
        SlabRecord* a = AddSlabRect(0, 0, 2, 2);
        SlabRecord* b = AddSlabRect(1, 0, 3, 2);
        // An unusual height on the selected slab alone, so the results can be seen to take their
        // properties from it and not from the slab under the pointer.
        a->height = 0.37;
        a->selected = 1;
        g_booleanOp = c.op;
        ToolGesture(ToolBoolean, 2, 1, 2, 1, b);
        ASSERT_EQ(floor->slabs->count, c.pieces) << c.op;
        EXPECT_NEAR(SlabsArea(floor->slabs), c.area, 1e-9) << c.op;
        for (SlabRecord* r : ListItems<SlabRecord>(floor->slabs)) {
            EXPECT_NE(r, a);
            EXPECT_EQ(r->height, 0.37);
            EXPECT_EQ(r->composite, a->composite);
            EXPECT_EQ(r->group, a->group);
        }
        EXPECT_EQ(LastPrompt(), 101);
        UndoTransaction();
        ASSERT_EQ(floor->slabs->count, 2u);
        // Undo must bring the selected slab back at its old place in the list, not just somewhere
        // on the floor.
        EXPECT_EQ(ListItemAt(floor->slabs, 0), a);
        ApplyTransaction();
        UndoTransaction();
        // After the last undo both sources are on the floor again. They are removed so that the
        // next case counts only its own pieces.
        SlabUnlink(a);
        SlabUnlink(b);
        SlabDestroy(&a);
        SlabDestroy(&b);
    }
}

// An empty result would delete both slabs under the name of a boolean.
TEST_F(TransformToolTest, BooleanWithoutAResultChangesNothing)
{
    SlabRecord* a = AddSlabRect(0, 0, 1, 1);
    SlabRecord* b = AddSlabRect(5, 5, 6, 6);
    a->selected = 1;
    // The squares do not touch, so operation 0 has an empty result; 7 and -1 lie outside the
    // operations 0 to 3.
    for (int32_t op : {0, 7, -1}) {
        g_booleanOp = op;
        ToolGesture(ToolBoolean, 5.5, 5.5, 5.5, 5.5, b);
        EXPECT_EQ(LastPrompt(), 103) << op;
        EXPECT_EQ(JournalCount(), 0u);
        EXPECT_EQ(floor->slabs->count, 2u);
    }
    g_booleanOp = 0;
    ToolGesture(ToolBoolean, 0.5, 0.5, 0.5, 0.5, a);  // the selected slab itself: no other
    EXPECT_EQ(LastPrompt(), 103);
    ToolGesture(ToolBoolean, 0.5, 0.5, 0.5, 0.5, nullptr);
    EXPECT_EQ(LastPrompt(), 103);
    EXPECT_EQ(JournalCount(), 0u);
}

// Captures posted forms for as long as it lives. The handler captures nothing, so the bodies sit
// in a static list it can reach; the constructor empties that list, and the destructor leaves a
// handler that does nothing.
struct PostedForms {
    static std::vector<std::string>& bodies()
    {
        static std::vector<std::string> b;
        return b;
    }
    PostedForms()
    {
        bodies().clear();
        g_toolPorts.postPluginForm = [](const char* body) { bodies().push_back(body); };
    }
    ~PostedForms()
    {
        g_toolPorts.postPluginForm = [](const char*) {};
    }
};

TEST_F(TransformToolTest, InformationPostsTheElementsFirstAttribute)
{
    PostedForms posted;
    WallRecord* w = AddWall(0, 0, 4, 0);
    // The default attributes are cleared so that the text added below is the first one.
    ListClear(w->attributes);
    // Allocated at the full attribute size, not the length of the text, and handed to the wall's
    // list.
    char* value = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
    std::strcpy(value, "oak & ash");
    ListAppend(w->attributes, value);
    std::snprintf(g_document->currentUser->name, sizeof g_document->currentUser->name, "-");
    int32_t flag = g_pluginFlag;
    g_pluginFlag = 0;
    // With the flag at 0 the whole gesture must post nothing.
    ToolGesture(ToolInformation, 1, 0, 1, 0, w);
    EXPECT_TRUE(posted.bodies().empty());
    g_pluginFlag = 1;
    ToolEvent(ToolInformation, 0, 1, 0, w);
    EXPECT_EQ(LastPrompt(), 188);
    // Released over nothing: the form must still describe the wall that was pressed.
    ToolEvent(ToolInformation, 2, 1, 0, nullptr);
    ASSERT_EQ(posted.bodies().size(), 1u);
    // A find result of 0 means the body begins with this text, not merely that it contains it.
    EXPECT_EQ(posted.bodies()[0].find("__0=1-&__1=0&__2=0&__3="), 0u);
    // The space becomes %20 and the ampersand %26. A raw ampersand would end the field early and
    // start a false one.
    EXPECT_NE(posted.bodies()[0].find("&__4=oak%20%26%20ash&__5="), std::string::npos) << posted.bodies()[0];
    ToolGesture(ToolInformation, 1, 0, 1, 0, nullptr);
    EXPECT_EQ(LastPrompt(), 64);
    EXPECT_EQ(posted.bodies().size(), 1u);
    g_pluginFlag = flag;
}

TEST_F(TransformToolTest, ViewToExtentsFramesTheSelectionOrRefusesAnEmptyView)
{
    g_document->activeViewKind = VIEW_LAYOUT;
    // A bitwise copy of the layout view's matrix, to prove that the refusal leaves the view
    // untouched.
    Matrix4 before = g_document->transforms[9].view;
    ToolGesture(ToolViewToExtents, 0, 0, 0, 0);
    EXPECT_EQ(LastPrompt(), 184);
    EXPECT_EQ(std::memcmp(&before, &g_document->transforms[9].view, sizeof before), 0);

    g_document->activeViewKind = VIEW_PLAN;
    WallRecord* a = AddWall(0, 0, 4, 0);
    AddWall(30, 30, 40, 30);
    a->selected = 1;
    ToolGesture(ToolViewToExtents, 0, 0, 0, 0);
    EXPECT_EQ(LastPrompt(), 183);
    EXPECT_NE(std::memcmp(&before, &g_document->transforms[0].view, sizeof before), 0);
}

}  // namespace
