#pragma once
// The facade view's pixel overlays as numbers and texts, free of OpenGL: the height grid's
// lines and labels, the heliodon's bearings and sun markers, and the floor level markers.
// Pixel frame: origin at the lower left of the viewport, y upward.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/solar.h"
#include "geometry/vector.h"

// Below this many pixels between two grid lines the height grid is left out.
constexpr double FACADE_GRID_MIN_PIXELS = 20.0;

struct FacadeGridLine {
    double y;   // window y
    int32_t k;  // steps above the origin's line (negative below)
};

// The lines of the height grid through the origin at window y0, one every `pixels`
// pixels, within a viewport `height` pixels high: the origin's line first, then upward
// and downward. Each line's position comes from its own index, so no rounding piles up;
// empty when the step is too small on screen (or not a number).
std::vector<FacadeGridLine> FacadeGridLines(double y0, double pixels, int32_t height);

// The label of the line k steps above the origin's height: k x step - originZ with
// `decimals` decimals, in the "C" numeric format.
std::string FacadeGridLabel(int32_t k, double step, double originZ, int32_t decimals);

// The bearing of the facade's normal in radians, clockwise from the model's +y axis, in
// [0, 2 pi); the facade line runs from a to b.
double FacadeNormalBearing(const Vec4& a, const Vec4& b);

// "<%.2f°>" of a bearing in radians.
std::string FacadeBearingLabel(double bearing);

// The smallest angle in degrees between two directions in degrees (0 .. 180): 359 and 5
// are 6 apart.
double FacadeCircularDifference(double a, double b);

// The record of one month's row of the sun table whose sun faces the facade (azimuth
// within 10 degrees of `bearingDegrees`, zenith between 0 and 90): the last one of the
// hours from the sunrise hour to one past the sunset hour, kept within the row's records.
// -1 when none does, or when the day has no sunrise or sunset.
int32_t FacadeSunMarkerRecord(const SpaData row[SUN_TABLE_COLUMNS], double bearingDegrees);

// "21/m" for month index 0..11.
std::string FacadeSunMarkerLabel(int32_t month);

// Window y of a floor's level marker.
double FacadeFloorMarkerY(double y0, double level, double step, double pixels);
