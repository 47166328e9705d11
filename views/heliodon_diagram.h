#pragma once
// The sun-path diagram drawn over the plan view, in window pixels (origin lower left, y
// up): the zenith at the centre, the horizon on the ring, north up and east right.
#include <cstdint>
#include <vector>

#include "geometry/solar.h"

struct HeliodonFrame {
    int32_t cx, cy;  // the centre
    double radius;   // the horizon
};

struct HeliodonPoint {
    int32_t x, y;
};

HeliodonFrame HeliodonFrameOf(int32_t width, int32_t height);
// The point at distance r from the centre on a bearing in degrees clockwise from north.
HeliodonPoint HeliodonBearingPoint(const HeliodonFrame& frame, double r, double bearing);
// Where the sun of a record stands: a zenith of 90 degrees lies on the horizon.
HeliodonPoint HeliodonSunPoint(const HeliodonFrame& frame, const SpaData& sun);

// The message naming a principal bearing (a multiple of 45), 0 for the others, which are
// labelled with their degrees.
int32_t HeliodonBearingMessage(int32_t bearing);
// How far left of its ring point a bearing label starts: centred on the north-south axis,
// starting at the point on the east half and ending at it on the west half.
int32_t HeliodonLabelShift(int32_t bearing, int32_t textWidth);
// The equinox and solstice messages of months 2, 5, 8 and 11 (0-based); 0 for the others,
// which are labelled "21/month".
int32_t HeliodonMonthMessage(int32_t month);

// The path of one month's row of the sun table: the sunrise, every whole hour after the
// sunrise hour up to the sunset hour, then the sunset. Empty for a day without sunrise or
// sunset (polar day or night), whose times lie outside the day.
std::vector<HeliodonPoint> HeliodonSunPath(const HeliodonFrame& frame, const SpaData row[SUN_TABLE_COLUMNS]);

// The altitude scale along the south radius: the window y of tick j (0 at the centre,
// 8 nearest the horizon) and the altitude it is labelled with, in degrees.
int32_t HeliodonAltitudeTickY(const HeliodonFrame& frame, int32_t j);
inline int32_t HeliodonAltitudeTickLabel(int32_t j) { return (9 - j) * 10; }

// The solar position input for the sun at the site's own date and time (g_siteSun), with
// the standard atmosphere at the site's altitude.
SpaData HeliodonCurrentSunInput();
