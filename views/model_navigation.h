#pragma once
// How the 3D view turns the mouse into navigation, free of the toolkit: orbit and tilt by
// dragging, zoom by the wheel, and in walk mode a turn of the walker or a step of one
// metre. Only the view globals and the walker's camera change, never the document.
#include <cstdint>

#include "geometry/vector.h"

struct CameraRecord;

struct ModelNavigation {
    int32_t dragging = 0;
    float lastX = 0.0f, lastY = 0.0f;
};

// The angles that one drag step adds: a quarter of the viewport's height tilts by one
// radian, a quarter of its width turns by one radian; sign is -1, or +1 in the Arabic
// interface. 0 (nothing changes) for a viewport less than 4 pixels high or wide.
int32_t ModelDragAngles(float lastX, float lastY, int32_t x, int32_t y, int32_t vw, int32_t vh, int32_t sign,
                        double* polar, double* azimuth);

// The zoom after one wheel notch of rotation r: smaller toward the user, larger away.
double ModelWheelZoom(double zoom, int32_t rotation);

// The walker's step for a wheel notch: one metre along the horizontal direction from the
// target to the eye (backward) for r >= 0, forward for r < 0; zero when the camera looks
// straight down.
Vec4 ModelWalkStep(const CameraRecord& camera, int32_t rotation);

// The walker's new target after turning by delta radians about the vertical through the
// eye.
Vec4 ModelWalkTurnTarget(const CameraRecord& camera, double delta);

// The navigation of one mouse event in window pixels (y down). leftDown: the left button
// is held; wheel: the wheel rotation (0 for none). Returns 1 when the view changed and
// must be repainted. walk: the Walk switch; arabic: the interface language is Arabic.
int32_t ModelNavigate(ModelNavigation* nav, int32_t x, int32_t y, int32_t leftDown, int32_t wheelRotation,
                      int32_t vw, int32_t vh, int32_t walk, int32_t arabic);

// Back to the initial view: the offsets 0, the zoom 1; in walk mode the walker first takes
// the current camera's eye, target and field of view.
void ModelResetView();
