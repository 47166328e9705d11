#pragma once
// How the plan view turns mouse events into tool phases, free of the toolkit so that the
// window class only translates its events into these values.
#include <cstdint>
#include <vector>

enum PlanMouseEvent {
    PLAN_MOUSE_LEFT_DOWN,
    PLAN_MOUSE_LEFT_UP,
    PLAN_MOUSE_MOTION,
    PLAN_MOUSE_DOUBLE_CLICK,  // any button
    PLAN_MOUSE_WHEEL,
    PLAN_MOUSE_ENTER,
    PLAN_MOUSE_LEAVE,
    PLAN_MOUSE_OTHER,  // middle and right presses and releases
};

enum PlanMouseAction {
    PLAN_ACTION_NONE,
    PLAN_ACTION_DISPATCH,  // ToolDispatcher with the phase given
    PLAN_ACTION_WHEEL,
    PLAN_ACTION_FOCUS,
};

struct PlanMouseStep {
    PlanMouseAction action;
    int32_t phase;    // for PLAN_ACTION_DISPATCH
    int32_t refresh;  // 1: repaint the view after dispatching (a drag)
};

// What an event does, given the buttons held and the document's gesture phase (0 press,
// 1 drag, 2 release, 3 idle). A current tool id of 0 ignores every event.
PlanMouseStep PlanMouseStepOf(int32_t toolId, PlanMouseEvent event, int32_t anyButtonDown, int32_t leftDown,
                              int32_t wheelDelta, uint32_t gesturePhase);

// OpenGL window y (counted up from the bottom) of an event's toolkit y: the top row is
// height - 1, the bottom row 0, both inside the viewport.
inline int32_t PlanPointerY(int32_t viewportHeight, int32_t eventY) { return viewportHeight - 1 - eventY; }

// Zoom about the pointer: forward turns reduce, backward turns enlarge.
int32_t PlanWheelZoomTool(int32_t rotation);
// With Ctrl or Shift held the wheel pans: the factors applied to the horizontal and
// vertical components of a tenth of the visible extent.
void PlanWheelPanFactors(int32_t ctrl, int32_t shift, int32_t rotation, double* horizontal, double* vertical);

// RGBA rows bottom first from RGB rows top first; pure white becomes transparent so that
// a label layer shows only its drawing.
std::vector<uint8_t> PlanTexturePixels(int32_t width, int32_t height, const uint8_t* rgb);
