#pragma once
// The pixels of raster elements: the picture read from the raster's file (or from one the
// user picks when that file cannot be read), and the rectified copy turned to the angle
// at which the anchors lay the picture. InstallInterfaceServices makes LoadRasterImage
// and RotateRasterImage reach these.
struct RasterRecord;

void RasterPictureLoad(RasterRecord* raster);
void RasterPictureRotate(RasterRecord* raster);
