#include "model/raster_rectify.h"

#include <cmath>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/raster.h"

int32_t RasterSizeUsable(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return 0;
    return static_cast<int64_t>(width) * height <= INT32_MAX / 3 ? 1 : 0;
}

void RasterRectifiedCornersFit(const RasterRecord* raster, Vec4 corners[4])
{
    if (!RasterCanRectify(raster)) {
        uint32_t i = 0;
        for (const PointNode* p : ListItems<PointNode>(raster->corners->points)) {
            if (i == 4) break;
            corners[i++] = p->position;
        }
        for (; i < 4; ++i) corners[i] = Vec4{0, 0, 0, 1};
        return;
    }
    const AnchorRecord* first = static_cast<const AnchorRecord*>(raster->anchors->head->item);
    const AnchorRecord* second = static_cast<const AnchorRecord*>(raster->anchors->head->next->item);
    const Vec4& i0 = first->imagePoint;
    const Vec4& w0 = first->worldPoint;
    double dIx = i0.x - second->imagePoint.x, dIy = i0.y - second->imagePoint.y;
    double dWx = w0.x - second->worldPoint.x, dWy = w0.y - second->worldPoint.y;
    // One turn, one uniform scale and one shift: x' = a x - b y + tx, y' = b x + a y + ty.
    double a = (dWx * dIx + dWy * dIy) / (dIx * dIx + dIy * dIy);
    double b = (dWy - a * dIy) / dIx;  // the anchors never share an image x here
    double tx = w0.x - a * i0.x + b * i0.y, ty = w0.y - b * i0.x - a * i0.y;
    const double w = raster->width, h = raster->height;
    const double image[4][2] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        double x = image[i][0], y = image[i][1];
        corners[i] = Vec4{a * x - b * y + tx, b * x + a * y + ty, 0, 1};
    }
}

double RasterCornersAngle(const Vec4 corners[4])
{
    double dx = corners[3].x - corners[0].x, dy = corners[3].y - corners[0].y;
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(dy, dx);
}
