#pragma once
// The 3D view's scene as numbers, free of OpenGL: the camera's matrices, the ground
// overlays (grid, compass ring, sun paths and sun, wind rose) and the sun-hours legend, so
// that each is tested without a window. Ground overlays are given in the ground frame:
// the plane z = 0 under the camera target's x and y.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/solar.h"
#include "geometry/vector.h"

struct CameraRecord;
struct RasterRecord;

struct ModelSegment {
    Vec4 from, to;
};

// The camera the scene looks through: the walker's while the Walk switch is on, else the
// document's current camera (null when there is none).
const CameraRecord* ModelSceneCamera();

// The modelview matrix (column-major, column vectors): the camera orbits its target at
// zoom x its distance, tilted and turned by the offsets.
void ModelViewMatrix(const CameraRecord& camera, double zoom, double polarOffset, double azimuthOffset, double out[16]);

struct ModelProjection {
    int32_t orthographic;
    double fovDegrees, aspect;     // perspective
    double left, right, bottom, top;  // orthographic box
    double nearPlane, farPlane;
};
// The projection for a w x h viewport; 0 for a viewport without area or a camera without
// a usable field of view, in which case nothing may be drawn.
int32_t ModelProjectionOf(const CameraRecord& camera, double zoom, int32_t orthographic, double far, int32_t w,
                          int32_t h, ModelProjection* out);

// The stippled ground grid: 11 lines each way for steps sx and sy, from -5 to 5 steps;
// empty for a step that is not above 0 (or not a number).
std::vector<ModelSegment> ModelGridLines(double sx, double sy);

struct ModelRingRadii {
    double inner, ring, outer;  // the ends of the short and long ticks
};
ModelRingRadii ModelHeliodonRadii(double sx);

// The compass ring of the heliodon and the wind rose: two circles of 72 segments, a tick
// every 5 degrees, a long one every 15, and the line from the centre to the south.
std::vector<ModelSegment> ModelCompassRing(double sx);

// Where the sun of zenith z and azimuth a (degrees, eastward from north) stands over the
// heliodon of radius r0: north is +y, east +x, the horizontal distance linear in z.
Vec4 ModelSunPoint(double zenith, double azimuth, double r0);

// One month's sun path: sunrise, the whole hours after the sunrise hour up to the sunset
// hour, sunset. Empty for a day without sunrise or sunset.
std::vector<Vec4> ModelSunPath(const SpaData row[SUN_TABLE_COLUMNS], double r0);

// The seven lines that mark the current sun at S, of half-length b.
std::vector<ModelSegment> ModelSunMark(const Vec4& sun, double b);

// The wind rose's spokes for the eight intensities (North first, clockwise): three lines
// a direction, normalised by the largest intensity. Empty when none is above 0.
std::vector<ModelSegment> ModelWindRoseSpokes(const double rose[8], double sx);

// One row of the sun-hours legend in a w x h viewport (y down from the top edge).
struct ModelLegendRow {
    int32_t sunClass;          // the colour is that of this sun class
    int32_t x0, x1, y0, y1;    // the square
    int32_t labelX, labelY;    // top left of the label
    std::string label;         // "[00, 01]", mirrored "[01, 00]" in Arabic
};
std::vector<ModelLegendRow> ModelLegendRows(int32_t w, int32_t h, int32_t arabic);

// 1 when a raster's image can be uploaded as it is: a size of at least one pixel whose
// bytes do not overflow, and pixels present.
int32_t ModelRasterUploadable(const RasterRecord* raster);
