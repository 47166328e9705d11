/*
 * Builds one matrix from chart units to pixels and inverts it, so that drawing and reading a point
 * under the pointer use the same mapping.
 */
#include "widgets/chart_mapping.h"

void ChartMappingMake(ChartMapping* mapping, int32_t width, int32_t height, double x0, double x1, double y0,
                      double y1)
{
    mapping->width = width;
    mapping->height = height;
    // Both scales are divisors below: the ranges must not be empty, nor the context exactly 60
    // pixels wide or high.
    mapping->sx = (width - 60) / (x1 - x0);
    mapping->sy = (height - 60) / (y1 - y0);
    // Translation first, then the scaling, then the mirror of y: x = 30 + sx (X - x0),
    // y = (H - 30) - sy (Y - y0).
    Matrix4 translate, scale, mirror, partial;
    // The shift comes before the scaling, so the pixel margins are divided by the scale. For width
    // 660 and x from 0 to 100, sx is 6 and the shift 5: X = 50 lands on 330.
    Mat4Translation(&translate, 30.0 / mapping->sx - x0, -(height - 30.0) / mapping->sy - y0, 0.0);
    Mat4Scaling(&scale, mapping->sx, mapping->sy, 1.0);
    Mat4Scaling(&mirror, 1.0, -1.0, 1.0);
    Mat4Multiply(&partial, &translate, &scale);
    Mat4Multiply(&mapping->view, &partial, &mirror);
    Mat4Invert(&mapping->inverse, &mapping->view);
}

Vec4 ChartImage(const ChartMapping* mapping, double x, double y)
{
    Vec4 p = Vec4Make(x, y, 0.0);
    Vec4Transform(&p, &mapping->view);
    return p;
}

PixelPoint ChartPixel(const ChartMapping* mapping, double x, double y)
{
    const Vec4 p = ChartImage(mapping, x, y);
    return PixelPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
}

Vec4 ChartPoint(const ChartMapping* mapping, double px, double py)
{
    Vec4 p = Vec4Make(px, py, 0.0);
    Vec4Transform(&p, &mapping->inverse);
    return p;
}

bool ChartInFrame(int32_t width, int32_t height, int32_t px, int32_t py)
{
    return px >= 30 && px <= width - 30 && py >= 30 && py <= height - 30;
}
