#pragma once
// The plan view's scene pass: framing, the element arrays (built again only when the
// document may have changed) and the rasters and symbols drawn at each paint. Runs with
// the shared context current on the plan view.
#include <cstdint>

struct ElementHeader;

// Viewport (0, 0, width, height), the projection and the plan's view matrix, as the
// scene pass loads them; also records them in the plan view's state. The pointer
// handler loads them before dispatching, since another view may have drawn with the
// shared context since.
void PlanLoadFraming(int32_t width, int32_t height);

// The whole picture of a width x height plan view into the current draw buffer; no swap.
void PlanRender(int32_t width, int32_t height);

// Draws one slab, curve or symbol again as the plan draws it, in the plan's model space
// (the overlays' recolouring of elements).
void PlanDrawElement(ElementHeader* element);

// A texture of tightly packed rows (RGBA when rgba is 1, else RGB), nearest filtering,
// repeated, modulating the current colour; left bound. The caller deletes it.
uint32_t PlanTextureUpload(int32_t width, int32_t height, int32_t rgba, const uint8_t* pixels);

// The document may have changed: the next paint builds the element arrays again.
void PlanGeometryInvalidate();
// Element array builds since start-up (tests and the benchmark read it).
extern uint64_t g_planGeometryBuilds;
