#pragma once
// The mapping shared by the charts: a chart box of real units drawn into a
// context of W × H pixels with 30 pixels of margin on every side, x growing to the
// right and y upward. No toolkit here.
#include <cstdint>

#include "geometry/vector.h"

struct PixelPoint {
    int32_t x, y;
    bool operator==(const PixelPoint& o) const { return x == o.x && y == o.y; }
};

struct ChartMapping {
    double width, height;
    double sx, sy;    // pixels per unit
    Matrix4 view;     // chart to pixels
    Matrix4 inverse;  // pixels to chart
};
void ChartMappingMake(ChartMapping* mapping, int32_t width, int32_t height, double x0, double x1, double y0,
                      double y1);
// The image of a chart point, real and truncated toward zero.
Vec4 ChartImage(const ChartMapping* mapping, double x, double y);
PixelPoint ChartPixel(const ChartMapping* mapping, double x, double y);
// The chart point under a pixel.
Vec4 ChartPoint(const ChartMapping* mapping, double px, double py);
// True when the pixel lies on or inside the frame (30 pixels from every edge).
bool ChartInFrame(int32_t width, int32_t height, int32_t px, int32_t py);
