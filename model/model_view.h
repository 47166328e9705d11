#pragma once
// The 3D view's navigation state that the kernel reads: the renderer looks through the same
// camera as the view. The 3D view writes it; the kernel never does.
#include "model/camera.h"

// Factor on the camera's eye-to-target distance; 1.0 at start.
extern double g_modelZoom;
// Added to the camera direction's polar angle and azimuth (radians); 0.0 at start.
extern double g_modelPolarOffset;
extern double g_modelAzimuthOffset;
// The walker's camera, used instead of the current camera while the Walk switch is on.
// Only its eye, target and field of view are read.
extern CameraRecord g_walkCamera;
