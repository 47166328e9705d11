#pragma once
// What the plan view draws around and over its elements, in window pixels: labels, grid or
// scale bar, heliodon or north arrow, origin and placement markers, element markers, the
// Distribution overlay and its key, the snap marker, the rubber band and the tools' point
// marker. Both entries are called with the view's context current, its viewport set and
// the plan's model-space matrices loaded (orthographic projection, the plan transform as
// the modelview); they leave the matrices and the OpenGL state as they found them.
#include <cstdint>

struct ElementHeader;

// Before the elements: keeps the plan view centre point of the document (the point under
// the middle of the view, at the current floor's level) for the shading-mask charts.
void PlanPaintUnderlay(int32_t width, int32_t height);
// After the elements: every overlay, in the order the view stacks them.
void PlanPaintOverlay(int32_t width, int32_t height);
