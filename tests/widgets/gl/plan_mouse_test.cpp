/*
 * Checks how mouse input on the plan becomes tool steps, wheel zoom and pan, pointer rows and
 * texture pixels, by plain calls with no window. A step depends on the tool, event, buttons, wheel
 * and previous phase passed in, so table rows are independent of each other. A gesture runs
 * through phase 0 at the press, 1 while dragging and 2 at the release; 3 means none is under way.
 */
#include <gtest/gtest.h>

#include "base/tool_ids.h"
#include "widgets/gl/plan_mouse.h"

namespace {

TEST(PlanMouse, EventsBecomeToolPhases)
{
    // Motion gives phase 1 only with the left button down and a previous phase of 0 or 1;
    // otherwise it gives 3. A double click starts at 0 even with leftDown 0.
    const struct {
        int32_t tool;
        PlanMouseEvent event;
        int32_t anyDown, leftDown, wheel;
        uint32_t phase;
        PlanMouseAction action;
        int32_t dispatched, refresh;
    } cases[] = {
        {0, PLAN_MOUSE_LEFT_DOWN, 1, 1, 0, 3, PLAN_ACTION_NONE, 0, 0},  // no tool: nothing
        {0, PLAN_MOUSE_WHEEL, 0, 0, 120, 3, PLAN_ACTION_NONE, 0, 0},
        {12, PLAN_MOUSE_LEFT_DOWN, 1, 1, 0, 3, PLAN_ACTION_DISPATCH, 0, 0},
        {12, PLAN_MOUSE_DOUBLE_CLICK, 1, 0, 0, 2, PLAN_ACTION_DISPATCH, 0, 0},
        {12, PLAN_MOUSE_MOTION, 1, 1, 0, 0, PLAN_ACTION_DISPATCH, 1, 1},
        {12, PLAN_MOUSE_MOTION, 1, 1, 0, 1, PLAN_ACTION_DISPATCH, 1, 1},
        {12, PLAN_MOUSE_MOTION, 1, 1, 0, 3, PLAN_ACTION_DISPATCH, 3, 0},  // drag without a press
        {12, PLAN_MOUSE_MOTION, 1, 0, 0, 1, PLAN_ACTION_DISPATCH, 3, 0},  // right-button drag
        {12, PLAN_MOUSE_LEFT_UP, 0, 0, 0, 1, PLAN_ACTION_DISPATCH, 2, 0},
        {12, PLAN_MOUSE_LEFT_UP, 0, 0, 0, 3, PLAN_ACTION_DISPATCH, 3, 0},  // release without a press
        {12, PLAN_MOUSE_WHEEL, 0, 0, -120, 3, PLAN_ACTION_WHEEL, 0, 0},
        {12, PLAN_MOUSE_ENTER, 0, 0, 0, 3, PLAN_ACTION_FOCUS, 0, 0},
        {12, PLAN_MOUSE_ENTER, 0, 0, 0, 1, PLAN_ACTION_DISPATCH, 3, 0},
        {12, PLAN_MOUSE_LEAVE, 1, 1, 0, 1, PLAN_ACTION_DISPATCH, 2, 0},  // a drag leaving ends
        {12, PLAN_MOUSE_LEAVE, 0, 0, 0, 3, PLAN_ACTION_NONE, 0, 0},
        {12, PLAN_MOUSE_OTHER, 1, 0, 0, 3, PLAN_ACTION_DISPATCH, 3, 0},
    };
    for (const auto& c : cases) {
        PlanMouseStep step = PlanMouseStepOf(c.tool, c.event, c.anyDown, c.leftDown, c.wheel, c.phase);
        EXPECT_EQ(step.action, c.action) << c.event << " in phase " << c.phase;
        // In rows with another action the expected phase of 0 is only a filler.
        if (c.action == PLAN_ACTION_DISPATCH) {
            EXPECT_EQ(step.phase, c.dispatched) << c.event << " in phase " << c.phase;
        }
        EXPECT_EQ(step.refresh, c.refresh) << c.event;
    }
}

TEST(PlanMouse, WheelZoomsOrPans)
{
    EXPECT_EQ(PlanWheelZoomTool(120), TOOL_REDUCTION);
    EXPECT_EQ(PlanWheelZoomTool(120), 56);
    EXPECT_EQ(PlanWheelZoomTool(-120), 55);
    // Ctrl drives h and shift drives v, with opposite signs. A rotation of 0 counts as negative,
    // hence 1 and -1 in the last row.
    const struct {
        int32_t ctrl, shift, rotation;
        double h, v;
    } cases[] = {{1, 0, 120, -1, 0}, {1, 0, -120, 1, 0}, {0, 1, 120, 0, 1},
                 {0, 1, -120, 0, -1}, {1, 1, 120, -1, 1}, {1, 1, 0, 1, -1}};
    for (const auto& c : cases) {
        // Starting at 9 shows that the factor of the key not held is written as 0, not left alone.
        double h = 9, v = 9;
        PlanWheelPanFactors(c.ctrl, c.shift, c.rotation, &h, &v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
    }
    // The top and bottom rows of a 400-row view fall on its first and last rows.
    EXPECT_EQ(PlanPointerY(400, 0), 399);
    // Rows count from 0, so the flip is 400 - 1 - 399 = 0.
    EXPECT_EQ(PlanPointerY(400, 399), 0);
}

TEST(PlanMouse, TexturePixelsFlipRowsAndClearWhite)
{
    // Two rows of two pixels, top row first: white, near-white / red, black.
    const uint8_t rgb[] = {255, 255, 255, 255, 255, 254, 255, 0, 0, 0, 0, 0};
    // The bottom row comes out first. Only exact white gets alpha 0, so 255, 255, 254 stays
    // opaque.
    std::vector<uint8_t> rgba = PlanTexturePixels(2, 2, rgb);
    ASSERT_EQ(rgba.size(), 16u);
    const uint8_t expected[] = {255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 255, 255, 254, 255};
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(rgba[i], expected[i]) << i;
    EXPECT_TRUE(PlanTexturePixels(0, 2, rgb).empty());
}

}  // namespace
