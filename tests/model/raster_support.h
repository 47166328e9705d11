#pragma once
// Raster set-up shared by the kernel's and the interface's raster tests.
#include "geometry/path.h"
#include "model/raster.h"

// Appends an anchor tying an image point to a world point; the raster owns it.
inline void RasterTestAnchor(RasterRecord* raster, double ix, double iy, double wx, double wy)
{
    AnchorRecord* a = AnchorCreate();
    a->raster = raster;
    a->imagePoint = Vec4Make(ix, iy, 0);
    a->worldPoint = Vec4Make(wx, wy, 0);
    ListAppend(raster->anchors, a);
}

inline void RasterTestSetCorners(RasterRecord* raster, const Vec4 (&corners)[4])
{
    int i = 0;
    for (PointNode* p : ListItems<PointNode>(raster->corners->points)) p->position = corners[i++];
}
