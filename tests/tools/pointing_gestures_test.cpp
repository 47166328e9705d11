// Gestures a user makes in the plan, sent through the real dispatcher and snapping in the
// phases the plan view sends: a press anywhere on a wall's body places an opening, and the
// slab tool draws a slab by a drag and refuses a press released where it was pressed.
#include <cmath>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/opening.h"
#include "model/slab.h"
#include "tests/tools/tool_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A stand-in OpenGL that puts window pixel (x, y) at model point (x, y) / 100: a pixel is
// a centimetre, fine enough to press between a wall's faces.
void InstallCentimetreGl()
{
    InstallTenthGl();
    g_gl.gluUnProject = [](double wx, double wy, double, const double*, const double*, const int32_t*, double* ox,
                           double* oy, double* oz) -> int32_t {
        *ox = wx / 100.0;
        *oy = wy / 100.0;
        *oz = 0.0;
        return 1;
    };
}

int32_t Px(double model) { return static_cast<int32_t>(std::lround(model * 100.0)); }
void Send(int32_t phase, double x, double y) { ToolDispatcher(Px(x), Px(y), phase); }

class PointingGestureTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        InstallCentimetreGl();  // the pick tolerance stays 0.05 m: five pixels
    }
};

// ---- Openings: the press may fall anywhere between the wall's faces.

struct Depth {
    int32_t justification;
    double across;  // off the axis, positive on the wall's left (its start towards its end)
    bool placed;
    const char* where;
};

// The fixture's walls are 0.2 m thick; the tolerance is 0.05 m.
const Depth kDepths[] = {
    {0, 0.0, true, "on the axis, the face of a wall drawn on its left"},
    {0, 0.04, true, "within the tolerance of the axis"},
    {0, 0.08, true, "inside, near the axis face"},
    {0, 0.10, true, "in the middle"},
    {0, 0.16, true, "inside, near the far face"},
    {0, 0.20, true, "on the far face"},
    {0, 0.24, true, "beyond the far face, within the tolerance"},
    {0, 0.27, false, "beyond the far face and the tolerance"},
    {0, -0.04, true, "outside the axis face, within the tolerance"},
    {0, -0.07, false, "outside the axis face, beyond the tolerance"},
    {1, -0.10, true, "centred wall: on its right face"},
    {1, 0.13, true, "centred wall: past its left face, within the tolerance"},
    {1, 0.17, false, "centred wall: past its left face and the tolerance"},
    {2, -0.15, true, "wall drawn on its right: inside"},
    {2, 0.08, false, "wall drawn on its right: on the left, beyond the tolerance"},
};

TEST_F(PointingGestureTest, PressAnywhereOnAWallsBodyPlacesTheOpeningAlongItsAxis)
{
    Use(TOOL_OPENING);
    const double angles[] = {0.0, 30.0, 90.0, 145.0, 250.0};
    int32_t k = 0;
    for (double degrees : angles) {
        const double a = degrees * kPi / 180.0;
        const double ux = std::cos(a), uy = std::sin(a);
        for (const Depth& c : kDepths) {
            SCOPED_TRACE(std::string(c.where) + " at " + std::to_string(degrees) + " degrees");
            // Each wall on its own, far from the others and from the origin's marks.
            const double sx = 10.0 + 12.0 * (k % 8), sy = 10.0 + 12.0 * (k / 8);
            k++;
            WallRecord* w = AddWall(sx, sy, sx + 4.0 * ux, sy + 4.0 * uy, c.justification);
            auto at = [&](double along) {
                return Vec4Make(sx + along * ux - c.across * uy, sy + along * uy + c.across * ux, 0.0);
            };
            const uint32_t journal = JournalCount();
            const Vec4 press = at(1.5), release = at(2.7);
            Send(3, press.x, press.y);
            Send(0, press.x, press.y);
            if (!c.placed) {
                EXPECT_EQ(LastPrompt(), 229);
                EXPECT_EQ(w->openings->count, 0u);
                Send(2, press.x, press.y);
                EXPECT_EQ(JournalCount(), journal);
                continue;
            }
            ASSERT_EQ(w->openings->count, 1u);
            Send(1, release.x, release.y);
            EXPECT_EQ(LastPrompt(), 224) << "the drag stays on the wall";
            Send(2, release.x, release.y);
            EXPECT_EQ(LastPrompt(), 225);
            const OpeningRecord* o = ListItemAs<OpeningRecord>(w->openings, 0);
            // Offsets along the axis; a pixel is a centimetre.
            EXPECT_NEAR(o->startOffset, 1.5, 0.015);
            EXPECT_NEAR(o->endOffset, 2.7, 0.015);
            EXPECT_EQ(JournalCount(), journal + 1);
        }
    }
}

// Pressing on the body where an opening already is starts another opening in its wall.
TEST_F(PointingGestureTest, PressOnTheBodyOverAnOpeningStartsAnotherInItsWall)
{
    WallRecord* w = AddWall(10, 10, 14, 10);
    Use(TOOL_OPENING);
    Send(3, 11, 10.1);
    Send(0, 11, 10.1);
    Send(1, 12, 10.1);
    Send(2, 12, 10.1);
    ASSERT_EQ(w->openings->count, 1u);
    Send(3, 11.5, 10.15);
    Send(0, 11.5, 10.15);
    Send(1, 11.8, 10.15);
    Send(2, 11.8, 10.15);
    ASSERT_EQ(w->openings->count, 2u);
    const OpeningRecord* o = ListItemAs<OpeningRecord>(w->openings, 1);
    EXPECT_NEAR(o->startOffset, 1.5, 1e-9);
    EXPECT_NEAR(o->endOffset, 1.8, 1e-9);
}

// ---- Slabs: the phases the plan view sends. A press and a double-click both dispatch a
// press; each button release a release; moves between presses are hovers.

struct Step {
    enum What { CLICK, DOUBLE_CLICK, DRAG } what;
    double x, y, x2, y2;
};

Step Click(double x, double y) { return {Step::CLICK, x, y, x, y}; }
Step DoubleClick(double x, double y) { return {Step::DOUBLE_CLICK, x, y, x, y}; }
Step DragTo(double x, double y, double x2, double y2) { return {Step::DRAG, x, y, x2, y2}; }

// One step, shifted right by ox so that each case draws on ground of its own.
void Play(Step s, double ox = 0.0)
{
    s.x += ox;
    s.x2 += ox;
    Send(3, s.x, s.y);
    switch (s.what) {
    case Step::CLICK:
        Send(0, s.x, s.y);
        Send(2, s.x, s.y);
        break;
    case Step::DOUBLE_CLICK:
        Send(0, s.x, s.y);
        Send(2, s.x, s.y);
        Send(0, s.x, s.y);
        Send(2, s.x, s.y);
        break;
    case Step::DRAG:
        Send(0, s.x, s.y);
        Send(1, (s.x + s.x2) / 2, (s.y + s.y2) / 2);
        Send(1, s.x2, s.y2);
        Send(2, s.x2, s.y2);
        break;
    }
    Send(3, s.x2 + 7.3, s.y2 + 7.2);  // the pointer moves on, away from the drawing
}

struct SlabCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<double, double>> corners;  // of the one slab made; empty: refused
};

std::vector<std::pair<double, double>> CornersOf(const SlabRecord* s)
{
    std::vector<std::pair<double, double>> out;
    const PathRecord* contour = ListItemAs<PathRecord>(s->contours->contours, 0);
    for (const PointNode* p : ListItems<PointNode>(contour->points)) out.emplace_back(p->position.x, p->position.y);
    return out;
}

TEST_F(PointingGestureTest, ASlabIsDrawnByADragAndAClickMakesNone)
{
    const SlabCase cases[] = {
        {"a drag", {DragTo(1, 1, 5, 1)}, {{1, 1}, {5, 1}}},
        {"a drag that bends on its way", {DragTo(1, 1, 5, 4)}, {{1, 1}, {5, 4}}},
        {"a click, then a drag", {Click(1, 1), DragTo(1, 1, 5, 1)}, {{1, 1}, {5, 1}}},
        {"a click", {Click(1, 1)}, {}},
        {"a double-click", {DoubleClick(1, 1)}, {}},
        {"a drag back to its press", {DragTo(1, 1, 1, 1)}, {}},
    };
    double ox = 0.0;
    for (const SlabCase& c : cases) {
        SCOPED_TRACE(c.name);
        ox += 20.0;
        Use(TOOL_SLAB);
        const uint32_t slabs = floor->slabs->count;
        const uint32_t journal = JournalCount();
        const size_t prompts = fake.prompts.size();
        for (const Step& s : c.steps) Play(s, ox);
        EXPECT_EQ(g_document->currentTool, TOOL_SLAB);
        if (c.corners.empty()) {
            EXPECT_EQ(floor->slabs->count, slabs) << "nothing is left in the model";
            EXPECT_EQ(JournalCount(), journal) << "nor in the journal";
            EXPECT_TRUE(Shown(323, prompts)) << "the refusal is said";
            EXPECT_FALSE(Shown(321, prompts)) << "never reported as done";
            continue;
        }
        ASSERT_EQ(floor->slabs->count, slabs + 1);
        const SlabRecord* s = ListItemAs<SlabRecord>(floor->slabs, slabs);
        auto want = c.corners;
        for (auto& w : want) w.first += ox;
        EXPECT_EQ(CornersOf(s), want);
        EXPECT_EQ(JournalCount(), journal + 1) << "one step";
        size_t done = 0;
        for (size_t k = prompts; k < fake.prompts.size(); k++) done += fake.prompts[k].message == 321 ? 1 : 0;
        EXPECT_EQ(done, 1u) << "said once, at the release";
        UndoTransaction();
        EXPECT_EQ(LastPrompt(), 322);
        EXPECT_EQ(floor->slabs->count, slabs) << "one undo takes the slab away";
        ApplyTransaction();
        EXPECT_EQ(floor->slabs->count, slabs + 1);
    }
}

}  // namespace
