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

// The box of model space that holds what the scene pass draws: the solids, the floors'
// rasters, the ground overlays that are switched on (grid, heliodon, wind rose, for grid
// steps sx and sy, under the camera's target) and the trajectory when it is shown. 0 when
// nothing finite is drawn.
int32_t ModelSceneBox(const CameraRecord& camera, double sx, double sy, Vec4* low, Vec4* high);

// The far plane's distance divided by the near plane's, at most: beyond it the depth
// buffer no longer tells the faces of a distant wall apart.
constexpr double MODEL_DEPTH_RATIO = 2000.0;

struct ModelDepthRange {
    double nearPlane, farPlane;
};
// The near and far planes that hold the box [low, high] seen through the modelview (column
// -major): its nearest and farthest depths with a small margin. In perspective the near
// plane stays above 0 and at least far / MODEL_DEPTH_RATIO; in an orthographic box it may
// lie behind the eye. 0 for a box that is not finite or lies wholly behind the eye.
int32_t ModelDepthRangeOf(const double modelview[16], const Vec4& low, const Vec4& high, int32_t orthographic,
                          ModelDepthRange* out);
// The fitted range cut at the document's far limit (a distance from the eye), which still
// says how deep the view reaches: the far plane is the nearer of the two. When the whole
// box lies beyond the limit, the near plane comes before the far one again, and nothing of
// the box is drawn. A limit that is not a positive number cuts nothing.
void ModelDepthRangeLimit(ModelDepthRange* range, double farLimit, int32_t orthographic);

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
