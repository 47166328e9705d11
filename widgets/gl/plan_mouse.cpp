/*
 * Decides what a mouse event means for the current tool and how the wheel zooms or pans, and
 * converts an image's pixels for use as a texture. PlanMouseStepOf is a chain of tests in which
 * the first match wins, so their order is part of the result. The functions keep no state; the
 * caller passes in the gesture phase and carries out the returned step.
 */
#include "widgets/gl/plan_mouse.h"

#include "base/tool_ids.h"

PlanMouseStep PlanMouseStepOf(int32_t toolId, PlanMouseEvent event, int32_t anyButtonDown, int32_t leftDown,
                              int32_t wheelDelta, uint32_t gesturePhase)
{
    const PlanMouseStep none{PLAN_ACTION_NONE, 0, 0};
    if (toolId == 0) return none;
    const bool gesture = gesturePhase == 0 || gesturePhase == 1;
    if (event == PLAN_MOUSE_LEFT_DOWN || event == PLAN_MOUSE_DOUBLE_CLICK) return {PLAN_ACTION_DISPATCH, 0, 0};
    if (event == PLAN_MOUSE_MOTION && anyButtonDown && leftDown && gesture) return {PLAN_ACTION_DISPATCH, 1, 1};
    // Outside a gesture a left release with no wheel delta falls through to the last line and is
    // dispatched as phase 3.
    if (event == PLAN_MOUSE_LEFT_UP && gesture) return {PLAN_ACTION_DISPATCH, 2, 0};
    if (wheelDelta != 0) return {PLAN_ACTION_WHEEL, 0, 0};
    if (event == PLAN_MOUSE_ENTER && gesturePhase == 3) return {PLAN_ACTION_FOCUS, 0, 0};
    // Leaving in the middle of a drag releases it; leaving after a bare press (phase 0) does
    // nothing.
    if (event == PLAN_MOUSE_LEAVE) return gesturePhase == 1 ? PlanMouseStep{PLAN_ACTION_DISPATCH, 2, 0} : none;
    return {PLAN_ACTION_DISPATCH, 3, 0};
}

int32_t PlanWheelZoomTool(int32_t rotation) { return rotation < 0 ? TOOL_ENLARGEMENT : TOOL_REDUCTION; }

void PlanWheelPanFactors(int32_t ctrl, int32_t shift, int32_t rotation, double* horizontal, double* vertical)
{
    *horizontal = ctrl ? (rotation > 0 ? -1.0 : 1.0) : 0.0;
    *vertical = shift ? (rotation > 0 ? 1.0 : -1.0) : 0.0;
}

std::vector<uint8_t> PlanTexturePixels(int32_t width, int32_t height, const uint8_t* rgb)
{
    std::vector<uint8_t> rgba;
    if (width <= 0 || height <= 0 || !rgb) return rgba;
    rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    for (int32_t i = 0; i < height; ++i) {
        // With height 3, output row 0 reads source row 2. Source rows are packed, with no padding
        // between them.
        const uint8_t* src = rgb + static_cast<size_t>(height - 1 - i) * width * 3;
        uint8_t* dst = rgba.data() + static_cast<size_t>(i) * width * 4;
        for (int32_t x = 0; x < width; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = src[0] == 255 && src[1] == 255 && src[2] == 255 ? 0 : 255;
        }
    }
    return rgba;
}
