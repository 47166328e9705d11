#include "model/model_view.h"

double g_modelZoom = 1.0;
double g_modelPolarOffset = 0.0;
double g_modelAzimuthOffset = 0.0;
CameraRecord g_walkCamera = {};
