#pragma once
// The geometry of a raster's rectified copy: where its corners lie once the anchors have
// placed the picture, and the angle the picture is turned by. The pixels themselves are
// turned by the interface, which owns the image toolkit.
#include <cstdint>

#include "geometry/vector.h"

struct RasterRecord;

// 1 when a picture of width x height pixels can be held: both at least 1 and the colour
// bytes within what one signed 32-bit size counts (the toolkit's images count so).
int32_t RasterSizeUsable(int32_t width, int32_t height);
// The rectified corners in the order of the source corners (top-left, bottom-left,
// bottom-right, top-right): the corners of the picture carried by the similarity that
// takes the first two anchors onto their world points when the anchors allow it
// (RasterCanRectify), else the source corners.
void RasterRectifiedCornersFit(const RasterRecord* raster, Vec4 corners[4]);
// The direction of the picture's x axis in the plan: from corner 1 to corner 4 (top-left
// to top-right), in radians; 0 when the two coincide.
double RasterCornersAngle(const Vec4 corners[4]);
