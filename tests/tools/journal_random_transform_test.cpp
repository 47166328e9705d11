// Long random runs of displacements, duplications, rotations, expansions, mirror copies
// and slab booleans, mixed with walls, openings, slabs and floors, recorded through the
// tools themselves: after every step the document must equal the state recorded for its
// journal position, after every undo-all the starting state and after every redo-all the
// final one. Copies and boolean results are undone and dropped by later steps all along;
// the sanitizer build checks that nothing live is freed and nothing dropped is leaked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/region.h"
#include "model/element_id.h"
#include "model/space.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/journal_random_walk.h"
#include "tests/tools/transform_test_support.h"
#include "tools/boolean_tool.h"
#include "tools/commit.h"
#include "tools/move_tools.h"
#include "tools/planning_tools.h"
#include "tools/rotate_tools.h"

namespace {

// Half steps from -2.0 to 6.0 (draw 0 gives -2.0, draw 16 gives 6.0), so gestures also start and
// end outside the 4 by 4 area of the starting walls.
double RandomCoordinate() { return 0.5 * JournalRandomIn(17) - 2.0; }

FloorRecord* Floor() { return g_document->currentFloor; }

// A few random walls, openings and slabs of the current floor.
void SelectSome()
{
    // One to three draws, half of them for slabs. A draw may find an empty list or hit an element
    // already selected, so the selection can end up smaller than the number of draws, or empty.
    SelectionClear();
    for (int k = 1 + JournalRandomIn(3); k > 0; k--) {
        ElementHeader* e = nullptr;
        switch (JournalRandomIn(4)) {
        case 0: e = RandomItem<ElementHeader>(Floor()->walls); break;
        case 1: {
            WallRecord* w = RandomItem<WallRecord>(Floor()->walls);
            e = w ? RandomItem<ElementHeader>(w->openings) : nullptr;
            break;
        }
        default: e = RandomItem<ElementHeader>(Floor()->slabs); break;
        }
        if (e) e->selected = 1;
    }
}

// Press, two moves and a release. The release repeats the point of the last move, and the first
// move goes elsewhere, so the tool has to replace an intermediate position before it commits.
void Drag(void (*tool)(), ElementHeader* under = nullptr)
{
    double ax = RandomCoordinate(), ay = RandomCoordinate();
    ToolEvent(tool, 0, ax, ay, under);
    ToolEvent(tool, 1, RandomCoordinate(), RandomCoordinate(), under);
    double bx = RandomCoordinate(), by = RandomCoordinate();
    ToolEvent(tool, 1, bx, by, under);
    ToolEvent(tool, 2, bx, by, under);
}

// Moves the selected floors in the facade by a whole number of half storeys.
void FacadeGesture(void (*tool)())
{
    DocumentState* d = g_document;
    d->activeViewKind = VIEW_FACADE;
    d->toolPhase = 0;
    d->gestureStart = d->currentPoint = Vec4Make(0, 0, 0);
    tool();
    // The rise is one of -3, -1.5, 0, 1.5 or 3: draw 4 gives 1.5 * 2 = 3, which can bring one
    // floor to the level of another. Draw 2 leaves a purely sideways drag.
    d->currentPoint = Vec4Make(1, 0, 1.5 * (JournalRandomIn(5) - 2));
    // The tool is called directly here, so the drag vector is set by hand, before the phase 1
    // call.
    Vec4Subtract(&d->dragVector, &d->currentPoint, &d->gestureStart);
    d->toolPhase = 1;
    tool();
    d->toolPhase = 2;
    tool();
    d->activeViewKind = VIEW_PLAN;
}

bool RecordDisplacement()
{
    // Must be made before the gesture: it remembers the journal's tail, and the answer at the end
    // compares the tail with it.
    Recorded recorded;
    if (JournalRandomIn(4) == 0) {
        // Floors in the facade: levels only, the floor list in level order.
        SelectionClear();
        // Used without a null check: SetUp links a floor outside the journal, so the walk's undos
        // do not take it away.
        RandomItem<FloorRecord>(g_document->floors)->selected = 1;
        FacadeGesture(ToolDisplace);
    } else {
        SelectSome();
        g_document->activeViewKind = VIEW_PLAN;
        Drag(ToolDisplace);
    }
    g_document->activeViewKind = VIEW_PLAN;
    SelectionClear();
    return recorded();
}

bool RecordDuplication()
{
    Recorded recorded;
    // One call in six copies a whole floor; the others copy what SelectSome picked and rely on the
    // plan view that FacadeGesture restores.
    if (JournalRandomIn(6) == 0) {
        // A floor with everything on it.
        SelectionClear();
        RandomItem<FloorRecord>(g_document->floors)->selected = 1;
        FacadeGesture(ToolDuplicate);
    } else {
        SelectSome();
        Drag(ToolDuplicate);
    }
    SelectionClear();
    return recorded();
}

bool RecordRotation()
{
    Recorded recorded;
    SelectSome();
    Drag(ToolRotate);
    SelectionClear();
    return recorded();
}

bool RecordSymmetry()
{
    Recorded recorded;
    SelectSome();
    Drag(ToolSymmetry);
    SelectionClear();
    return recorded();
}

// Here the target is passed as the element under the pointer instead of being selected. The early
// returns come before any tool event, so they leave the journal and its undone tail as they were.
bool RecordExpansion()
{
    Recorded recorded;
    DocumentState* d = g_document;
    switch (JournalRandomIn(4)) {
    case 0: {
        WallRecord* w = RandomItem<WallRecord>(Floor()->walls);
        if (!w) return false;
        Drag(ToolExpand, w);
        break;
    }
    case 1: {
        WallRecord* w = RandomItem<WallRecord>(Floor()->walls);
        OpeningRecord* o = w ? RandomItem<OpeningRecord>(w->openings) : nullptr;
        if (!o) return false;
        // Along the wall, so that the edges may pass each other.
        double length = Vec4Distance(&w->start, &w->end);
        Vec4 p;
        // Presses on the opening's start edge, at its fraction of the wall: offset 0.2 on a wall
        // of length 4 gives 0.05. A wall of zero length would divide by zero, so it takes fraction
        // 0.
        Vec4Lerp(&p, &w->start, &w->end, length > 0 ? o->startOffset / length : 0);
        ToolEvent(ToolExpand, 0, p.x, p.y, o);
        // A tenth of the wall from 0 to 1. With an opening from 0.2 to 0.7 on a wall of length 4,
        // a draw of 5 drags the start edge to 2.0, past the end edge.
        Vec4Lerp(&p, &w->start, &w->end, 0.1 * JournalRandomIn(11));
        ToolEvent(ToolExpand, 1, p.x, p.y, w);
        ToolEvent(ToolExpand, 2, p.x, p.y, w);
        break;
    }
    case 2: {
        SlabRecord* s = RandomItem<SlabRecord>(Floor()->slabs);
        if (!s || s->contours->contours->count != 1) return false;
        const PathRecord* outer = ListItemAs<PathRecord>(s->contours->contours, 0);
        // The range includes the point count itself: a rectangle of four points gives 0 to 4, one
        // more value than it has vertices.
        d->pickedVertex = JournalRandomIn(static_cast<int32_t>(outer->points->count) + 1);
        Drag(ToolExpand, s);
        break;
    }
    default: {
        SpaceRecord* space = RandomItem<SpaceRecord>(d->spaces);
        if (!space || space->relations->count == 0) return false;
        d->pickedVertex = JournalRandomIn(static_cast<int32_t>(space->relations->count));
        ToolEvent(ToolExpand, 0, 0, 0, space);
        ToolEvent(ToolExpand, 2, 0, 0, space);
        break;
    }
    }
    return recorded();
}

bool RecordBoolean()
{
    SlabRecord* a = RandomItem<SlabRecord>(Floor()->slabs);
    SlabRecord* b = RandomItem<SlabRecord>(Floor()->slabs);
    // Two different slabs are needed. If a is found the list is not empty, so b is found too; with
    // a single slab both draws meet and nothing is recorded.
    if (!a || a == b) return false;
    Recorded recorded;
    SelectionClear();
    a->selected = 1;
    g_booleanOp = JournalRandomIn(5);  // 4: no such operation, refused
    ToolGesture(ToolBoolean, 0, 0, 0, 0, b);
    SelectionClear();
    return recorded();
}

// The walk draws evenly from these twelve entries, so a repeated one is a weight: walls, slabs and
// expansions come up twice as often as the rest.
const JournalRecorder kRecorders[] = {RecordWall,        RecordWall,      RecordOpening,   RecordSlab,     RecordSlab,
                                      RecordDisplacement, RecordDuplication, RecordRotation, RecordSymmetry,
                                      RecordExpansion,   RecordExpansion, RecordBoolean};

// Rounded so that a move and its undo compare equal; -0 prints as 0.
std::string Number(double v)
{
    // Rounding comes before adding 0.0: -0.0000001 rounds to -0, and -0 + 0.0 is +0, so it prints
    // as 0.000000 instead of -0.000000.
    char text[32];
    std::snprintf(text, sizeof text, " %.6f", std::round(v * 1e6) / 1e6 + 0.0);
    return text;
}

std::string Point(const Vec4& p) { return Number(p.x) + Number(p.y) + Number(p.z); }

// Sorts a copy of the pointers and leaves the list alone, so that an undo may put an element back
// at another place in its list without counting as a difference.
template <typename T>
std::vector<T*> ById(const List* list)
{
    std::vector<T*> items;
    for (T* item : ListItems<T>(list)) items.push_back(item);
    std::sort(items.begin(), items.end(), [](const T* a, const T* b) { return a->id < b->id; });
    return items;
}

std::string Ids(const List* list)
{
    std::string s;
    for (ElementHeader* e : ById<ElementHeader>(list)) {
        s += " " + std::to_string(e->id);
        // The id table must lead back to this very record. The mark alters the text, so a lost
        // entry breaks the comparison with a state recorded without it.
        if (ElementFromId(e->id) != e) s += "(lost)";
    }
    return s + "\n";
}

std::string Fingerprint(const GroupRecord* group, const CompositeRecord* composite)
{
    DocumentState* d = g_document;
    // Floors of one level may come back in another order among themselves.
    std::string s = "floors";
    double level = -1e300;
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        // Checks the list's own order, which the sorting by id below would hide. Equal levels
        // pass: 0, 3, 3 is in order, while 0, 3, 1.5 gets the mark.
        if (f->level < level) s += "(out of level order)";
        level = f->level;
    }
    for (FloorRecord* f : ById<FloorRecord>(d->floors)) s += " " + std::to_string(f->id) + Number(f->level);
    s += "\n";
    for (FloorRecord* f : ById<FloorRecord>(d->floors)) {
        s += "floor " + std::to_string(f->id) + "\n";
        for (WallRecord* w : ById<WallRecord>(f->walls)) {
            s += " wall " + std::to_string(w->id) + Point(w->start) + Point(w->end);
            s += w->startJunction ? " j" : " -";
            s += w->endJunction ? "j" : "-";
            for (OpeningRecord* o : ById<OpeningRecord>(w->openings))
                s += " opening " + std::to_string(o->id) + Number(o->startOffset) + Number(o->endOffset);
            s += "\n";
        }
        for (SlabRecord* slab : ById<SlabRecord>(f->slabs)) {
            s += " slab " + std::to_string(slab->id);
            // Contours and their points stay in list order, unlike the elements: an undo that
            // gives back the same outline from another starting point or in reverse counts as a
            // mismatch.
            for (PathRecord* p : ListItems<PathRecord>(slab->contours->contours)) {
                s += " |";
                for (PointNode* n : ListItems<PointNode>(p->points)) s += Number(n->position.x) + Number(n->position.y);
            }
            s += "\n";
        }
    }
    for (SpaceRecord* space : ListItems<SpaceRecord>(d->spaces)) {
        s += "relations";
        for (int32_t* cell : ListItems<int32_t>(space->relations)) s += " " + std::to_string(*cell);
        s += "\n";
    }
    s += "members" + Ids(group->members);
    s += "users" + Ids(composite->users);
    return s;
}

class JournalRandomTransformTest : public ModelTest {
protected:
    FakeServices fake;
    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        MoveToolsReset();
        RotateToolsReset();
        BooleanToolReset();
        DocumentState* d = g_document;
        d->activeViewKind = VIEW_PLAN;
        d->pickTolerance = 0.05;
        AddWall(0, 0, 4, 0);
        AddWall(4, 0, 4, 4);
        FloorRecord* upper = FloorCopy(d->floorTemplate);
        upper->level = 3;
        FloorLink(upper);
        // Spaces with relations, made by the space tool and kept out of the journal.
        d->activeViewKind = VIEW_CRITERIA;
        for (int k = 0; k < 3; k++) {
            ToolEvent(ToolSpace, 0, 0, 0);
            ToolEvent(ToolSpace, 2, 0, 0);
        }
        // Most recorders do not set the view themselves, so the walk has to start in the plan.
        d->activeViewKind = VIEW_PLAN;
        // The walk counts applied transactions from zero and compares that with the journal's
        // length. Three space creations left here would make the length 4 after the first
        // recording, and undo-all would go back past the recorded starting state.
        ListClear(d->journal);
    }
    void TearDown() override
    {
        // The tools are reset while the document still exists. The operation is a global that
        // RecordBoolean leaves at its last draw, so it is put back for later tests.
        MoveToolsReset();
        RotateToolsReset();
        g_booleanOp = 0;
        ModelTest::TearDown();
    }
};

TEST_F(JournalRandomTransformTest, LongRandomRunsComeBackToEveryRecordedState)
{
    std::vector<JournalRecorder> recorders(std::begin(kRecorders), std::end(kRecorders));
    for (uint32_t seed : {20261212u, 11u}) {
        if (seed != 20261212u) {
            // The first seed uses the document from the framework's own SetUp, and the framework's
            // final TearDown closes the one made here.
            TearDown();  // a fresh document for each seed
            SetUp();
        }
        JournalWalkCounts counts = JournalRandomWalk(seed, 8000, recorders, [&] { return Fingerprint(group, composite); });
        // A walk that fails returns early with low counts, so stopping here keeps the count checks
        // from adding misleading failures.
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        // A full walk of 8000 steps with the default period of 700 undoes everything 11 times
        // (steps 699 to 7699) and redoes everything 23 times, so these bounds leave room.
        EXPECT_GT(counts.undoAlls, 8);
        EXPECT_GT(counts.redoAlls, 8);
        // Recorders may return false without failing the walk; these minimums catch a tool that
        // refuses nearly every gesture and so goes untested.
        for (int32_t type : {TOOL_DISPLACEMENT, TOOL_DUPLICATION, TOOL_ROTATION, TOOL_EXPANSION, TOOL_SYMMETRY, TOOL_BOOLEAN})
            EXPECT_GT(counts.types[type], 20) << "type " << type << ", seed " << seed;
    }
}

}  // namespace
