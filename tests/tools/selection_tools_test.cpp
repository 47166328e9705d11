/*
 * Tests picking, box and posted selection, then zooming and panning, by driving the tools and
 * reading back selected flags, prompts and transforms. The selection tests start from two parallel
 * walls and send gestures through the driver, or set the document's gesture fields directly when a
 * box must be given in model points. The navigation tests replace the view hooks with a small
 * scale-and-offset model, so the window mapping and the document's own plan transform can be
 * checked separately after one gesture. Tools read their input from the global document, so its
 * fields must be set before each call.
 */
#include "tools/selection_tools.h"

#include <string>

#include "model/curve.h"
#include "model/group.h"
#include "model/skill.h"
#include "model/space.h"
#include "model/task.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tool_snap.h"

namespace {

using GD = GestureDriver;

class SelectionToolTest : public ToolTest {
protected:
    // Horizontal walls, both from x = 0 to 4, with a on y = 0 and b on y = 3. The click and box
    // coordinates below rely on this layout.
    WallRecord* a = nullptr;
    WallRecord* b = nullptr;

    void SetUp() override
    {
        ToolTest::SetUp();
        a = AddWall(0, 0, 4, 0);
        b = AddWall(0, 3, 4, 3);
        Use(TOOL_SELECTION);
    }
    // Needs at least one recorded prompt, since back() on an empty vector is undefined.
    const std::string& LastText() const { return fake.prompts.back().text; }
    // A press at one model point and a release at another, as the view would dispatch them
    // after converting.
    void Gesture(const Vec4& from, const Vec4& to)
    {
        // Runs phases 0, 1 and 2 straight through ToolSelect, bypassing the dispatcher. The
        // pointed object is cleared first so that an earlier pick cannot turn the box into a click
        // on it.
        DocumentState* d = g_document;
        d->pointed = nullptr;
        d->currentPoint = d->gestureStart = from;
        d->toolPhase = 0;
        ToolSelect();
        d->currentPoint = to;
        d->toolPhase = 1;
        ToolSelect();
        d->toolPhase = 2;
        ToolSelect();
    }
};

TEST_F(SelectionToolTest, ClickTogglesThePickedObjectAndNamesIt)
{
    // Starts selected, so the first click must switch it off; the click on b below covers the
    // opposite direction.
    a->selected = 1;
    GD::Send(0, 2, 0);
    GD::Send(2, 2, 0);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(LastPrompt(), 1312) << "the prompt says the click deselected";
    // The bracketed number is the count left after the click: 0 here, and 1 once b is selected.
    EXPECT_EQ(LastText(), "[0]: " + std::to_string(a->id));
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x1824317, 6));
    EXPECT_EQ(g_selectToggleCount, 0);
    EXPECT_VEC2_NEAR(g_selectLastPoint, 0, 0);

    GD::Send(0, 2, 3);
    GD::Send(2, 2, 3);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(LastPrompt(), 63);
    EXPECT_EQ(LastText(), "[1]: " + std::to_string(b->id));
}

TEST_F(SelectionToolTest, BoxInvertsWhatItMeetsAndEmptyGroundClearsAll)
{
    a->selected = 1;
    // The box spans x 1 to 2 and y -1 to 4, so it meets y = 0 and y = 3 without enclosing either
    // wall. Inversion then swaps the two flags.
    GD::Drag(1, -1, 2, 4);  // crosses both axes
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);

    a->selected = 1;
    floor->selected = 1;  // not shown by the plan; cleared all the same
    GD::Drag(10, 10, 12, 12);
    EXPECT_EQ(a->selected + b->selected + floor->selected, 0);
    EXPECT_EQ(LastText(), "[0]");
}

TEST_F(SelectionToolTest, SelectingACurveOrSlabLendsItsColoursUnlessDistributionIsOn)
{
    DocumentState* d = g_document;
    Use(TOOL_CURVE);
    GD::Drag(0, 6, 4, 6);
    CurveRecord* c = ListItemAs<CurveRecord>(floor->curves, 0);
    c->colour = 42;
    Use(TOOL_SELECTION);
    // Distribution on comes first because the templates keep a lent colour: with the order
    // reversed, the 42 from the first pass would still be there when the second expects it absent.
    for (int32_t distribution : {1, 0}) {
        g_displayFlags.distribution = distribution;
        // A click toggles, so without this reset the second pass would deselect the curve.
        c->selected = 0;
        GD::Send(0, 0, 6);
        GD::Send(2, 0, 6);
        EXPECT_EQ(c->selected, 1);
        EXPECT_EQ(d->slabTemplate->colour == 42, distribution == 0);
        EXPECT_EQ(d->curveTemplate->colour == 42, distribution == 0);
    }
    DisplayFlagsReset();
}

TEST_F(SelectionToolTest, PostedSelectionsChooseByTagColourAndKind)
{
    DocumentState* d = g_document;
    SymbolRecord* s = SymbolCopy(d->symbolTemplate);
    s->flood = 7;
    SymbolLink(s);
    ListAppend(group->fields, std::calloc(1, 256));
    auto tag = [](void* e, const char* text) {
        // The cast goes through void*, so it holds only for records whose ElementHeader sits at
        // their very start.
        ElementHeader* h = static_cast<ElementHeader*>(e);
        // The text buffer is appended only once; tagging the same element again overwrites item 0.
        if (h->attributes->count == 0) ListAppend(h->attributes, std::calloc(1, ATTRIBUTE_TEXT_SIZE));
        std::snprintf(static_cast<char*>(ListItemAt(h->attributes, 0)), ATTRIBUTE_TEXT_SIZE, "%s", text);
    };
    tag(a, "North wall");
    tag(b, "south");
    tag(s, "tree");
    struct Case {
        int32_t tool;
        const char* text;
        double value;
        int32_t a, b, s;
    };
    // "WALL" must find "North wall", so matching ignores case and accepts part of a text. The last
    // three columns are the flags expected on a, b and s.
    const Case cases[] = {
        {TOOL_SELECT_BY_TAG, "WALL", 0, 1, 0, 0},
        {TOOL_SELECT_BY_TAG, "s", 0, 0, 1, 0},
        {TOOL_SELECT_BY_FLOOD, "", 7, 0, 0, 1},
        {TOOL_SELECT_BY_KIND, "", KIND_WALL, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Everything starts selected, so an expected 0 proves that the command replaces the
        // selection instead of adding to it.
        a->selected = b->selected = s->selected = 1;
        std::snprintf(g_toolText, TOOL_TEXT_SIZE, "%s", c.text);
        g_toolValue = c.value;
        d->currentTool = c.tool;
        ToolDispatcher(0, 0, 2);
        EXPECT_EQ(a->selected, c.a) << c.tool << c.text;
        EXPECT_EQ(b->selected, c.b) << c.tool << c.text;
        EXPECT_EQ(s->selected, c.s) << c.tool << c.text;
        EXPECT_EQ(LastPrompt(), 63);
        // The prompt carries the bare total, for example "2" for the kind row, where 1 + 1 + 0 are
        // selected.
        EXPECT_EQ(LastText(), std::to_string(c.a + c.b + c.s));
    }
}

// Each view's box meets what that view draws, and nothing of the other views.
TEST_F(SelectionToolTest, BoxInTheOtherViewsMeetsWhatTheyShow)
{
    DocumentState* d = g_document;
    FloorRecord* upper = FloorCopy(d->floorTemplate);
    // The facade box runs from z = 2 to 4, so a level of 3.0 falls inside it.
    upper->level = 3.0;
    FloorLink(upper);
    TaskRecord* task = TaskCopy(d->taskTemplate);
    task->start = Vec4Make(10, 2, 0);
    task->end = Vec4Make(20, 2, 0);
    TaskLink(task);
    SpaceRecord* first = SpaceCopy(d->spaceTemplate);
    SpaceRecord* second = SpaceCopy(d->spaceTemplate);
    ListAppend(d->spaces, first);
    ListAppend(d->spaces, second);
    SkillRecord* skill = SkillCopy(d->skillTemplate);
    skill->position = Vec4Make(30, 30, 0);
    ListAppend(d->skills, skill);
    struct Case {
        int32_t view;
        Vec4 from, to;
        ElementHeader* meets;
        ElementHeader* misses;
    };
    // Rows are stacked by list index, so an index of 1 starts one row height up. The box then
    // covers 0.1 to 0.4 above that bottom edge, which keeps it off the row of the first space.
    const double row = g_criteriaRowHeight * ListIndexOf(d->spaces, second);  // the bottom of its row
    const Case cases[] = {
        {VIEW_FACADE, Vec4Make(0, 0, 2), Vec4Make(5, 0, 4), upper, floor},
        {VIEW_SCHEDULE, Vec4Make(15, 1, 0), Vec4Make(16, 3, 0), task, a},
        {VIEW_CRITERIA, Vec4Make(1, row + 0.1, 0), Vec4Make(2, row + 0.4, 0), second, first},
        {VIEW_SOLVER, Vec4Make(29, 29, 0), Vec4Make(31, 31, 0), skill, task},
    };
    for (const Case& c : cases) {
        // A box inverts what it meets, so each case has to start with nothing selected.
        SelectionClear();
        d->activeViewKind = c.view;
        Gesture(c.from, c.to);
        EXPECT_EQ(c.meets->selected, 1) << c.view;
        EXPECT_EQ(c.misses->selected, 0) << c.view;
        EXPECT_EQ(a->selected, 0) << c.view;
    }
}

// A stand-in for a view: window = scale * model + offset, its modelview changed by the
// tools' translations and scalings, 200 x 100 pixels.
struct FakeView {
    // Static because the hooks are lambdas without captures and have nowhere else to keep state.
    // Install resets all three values, so it can be called again to start afresh.
    static double scale, ox, oy;
    static void Install()
    {
        scale = 10.0;
        ox = oy = 0.0;
        g_toolViews.Unproject = [](Vec4* out, double x, double y) {
            *out = Vec4Make((x - ox) / scale, (y - oy) / scale, 0);
        };
        g_toolViews.Project = [](double* x, double* y, const Vec4* p) {
            *x = p->x * scale + ox;
            *y = p->y * scale + oy;
        };
        g_toolViews.ViewSize = [](int32_t, int32_t* w, int32_t* h) {
            *w = 200;
            *h = 100;
        };
        // The shift is multiplied by the current scale because it acts on model coordinates before
        // scaling: scale * (p + t) + o.
        g_toolViews.Translate = [](double x, double y, double) {
            ox += scale * x;
            oy += scale * y;
        };
        // Scales about the model origin and leaves the offsets alone, so holding another point
        // still takes translations around it.
        g_toolViews.Scale = [](double f, double, double) { scale *= f; };
    }
};
double FakeView::scale, FakeView::ox, FakeView::oy;

class NavigationTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        FakeView::Install();
    }
    // The document's plan transform, applied to a model point.
    Vec4 Plan(double x, double y)
    {
        Vec4 p = Vec4Make(x, y, 0);
        Vec4Transform(&p, &g_document->transforms[0].view);
        return p;
    }
    // A whole gesture at model points, as the view would dispatch it after converting.
    void Gesture(const Vec4& from, const Vec4& to)
    {
        // Only the release is played, through the tool table, so the drag vector has to be filled
        // in here as end minus start.
        DocumentState* d = g_document;
        d->gestureStart = from;
        d->currentPoint = to;
        Vec4Subtract(&d->dragVector, &to, &from);
        d->toolPhase = 2;
        ToolTable[d->currentTool]();
    }
};

TEST_F(NavigationTest, ZoomBoxOfHalfTheWidthAndAQuarterOfTheHeightEnlargesByOnePointEightAndCentres)
{
    Use(TOOL_ENLARGEMENT);
    // The window shows (0, 0)-(20, 10); the box (2, 2)-(12, 4.5).
    Gesture(Vec4Make(2, 2, 0), Vec4Make(12, 4.5, 0));
    // The box is 10 by 2.5 in a 20 by 10 window, so the width limits the zoom to 2, and 0.9 of
    // that is 1.8. At 18 pixels per unit the box fills 180 of the 200 pixels across.
    EXPECT_NEAR(FakeView::scale, 18.0, 1e-9);
    double cx = 0, cy = 0;
    Vec4 middle = Vec4Make(7, 3.25, 0);
    g_toolViews.Project(&cx, &cy, &middle);
    EXPECT_NEAR(cx, 100.0, 1e-9);
    EXPECT_NEAR(cy, 50.0, 1e-9);
    // The document's transform made the same change: scaled by 1.8 about the box's middle.
    Vec4 p = Plan(8, 3.25);
    // Two points one unit apart give the scale as their distance, whatever translation the
    // transform also holds.
    EXPECT_NEAR(p.x - Plan(7, 3.25).x, 1.8, 1e-9);
    double scale[3];
    Mat4GetScale(scale, &g_document->transforms[0].view);
    EXPECT_NEAR(scale[0], 1.8, 1e-9);
    EXPECT_EQ(LastPrompt(), 183);
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x101, 1));
}

TEST_F(NavigationTest, ClickZoomKeepsTheClickedPointUnderThePointer)
{
    struct Case {
        int32_t tool;
        double factor;
    };
    for (const Case& c : {Case{TOOL_ENLARGEMENT, 1 / 0.9}, Case{TOOL_REDUCTION, 0.9}}) {
        // Both the fake view and the plan transform accumulate changes, so each case resets them
        // before zooming.
        FakeView::Install();
        Mat4Identity(&g_document->transforms[0].view);
        Use(c.tool);
        Vec4 at = Vec4Make(3, 4, 0);
        // Equal end points make a zero drag, which the tools treat as a click.
        Gesture(at, at);
        EXPECT_NEAR(FakeView::scale, 10.0 * c.factor, 1e-9) << c.tool;
        double x = 0, y = 0;
        g_toolViews.Project(&x, &y, &at);
        // At the starting scale of 10 and no offset, (3, 4) lies at pixel (30, 40), and it must
        // still be there after the zoom.
        EXPECT_NEAR(x, 30.0, 1e-9) << c.tool;
        EXPECT_NEAR(y, 40.0, 1e-9) << c.tool;
    }
}

TEST_F(NavigationTest, PanMovesTheViewOnceByTheWholeDragAtTheRelease)
{
    Use(TOOL_PANORAMIC);
    DocumentState* d = g_document;
    // A move with a drag of (1, 2) must leave the transform alone; applied here as well, it would
    // be added to the (3, 2) of the release.
    d->toolPhase = 1;
    d->dragVector = Vec4Make(1, 2, 0);
    ToolPan();
    EXPECT_VEC2_NEAR(Plan(0, 0), 0, 0);
    Gesture(Vec4Make(1, 1, 0), Vec4Make(4, 3, 0));
    EXPECT_VEC2_NEAR(Plan(0, 0), 3, 2);
    EXPECT_EQ(LastPrompt(), 172);
    // A view kind without a transform is left alone.
    Use(TOOL_PANORAMIC, VIEW_3D);
    // Counted after the tool is chosen, so only a prompt from the gesture itself could fail the
    // check.
    size_t prompts = fake.prompts.size();
    Gesture(Vec4Make(1, 1, 0), Vec4Make(4, 3, 0));
    EXPECT_EQ(fake.prompts.size(), prompts);
}

}  // namespace
