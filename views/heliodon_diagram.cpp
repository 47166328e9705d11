#include "views/heliodon_diagram.h"

#include <cmath>
#include <cstring>

HeliodonFrame HeliodonFrameOf(int32_t width, int32_t height)
{
    HeliodonFrame frame;
    frame.cx = width / 2;
    frame.cy = height / 2;
    frame.radius = (width <= height ? frame.cx : frame.cy) - 35.0;
    return frame;
}

HeliodonPoint HeliodonBearingPoint(const HeliodonFrame& frame, double r, double bearing)
{
    double b = bearing * M_PI / 180.0;
    return HeliodonPoint{frame.cx + static_cast<int32_t>(r * std::sin(b)),
                         frame.cy + static_cast<int32_t>(r * std::cos(b))};
}

HeliodonPoint HeliodonSunPoint(const HeliodonFrame& frame, const SpaData& sun)
{
    return HeliodonBearingPoint(frame, frame.radius * sun.zenith / 90.0, sun.azimuth);
}

int32_t HeliodonBearingMessage(int32_t bearing)
{
    if (bearing < 0 || bearing >= 360 || bearing % 45 != 0) return 0;
    return 511 + bearing / 45;
}

int32_t HeliodonLabelShift(int32_t bearing, int32_t textWidth)
{
    if (bearing == 0 || bearing == 180) return textWidth / 2;
    return bearing < 180 ? 0 : textWidth;
}

int32_t HeliodonMonthMessage(int32_t month)
{
    switch (month) {
    case 2: return 892;
    case 5: return 894;
    case 8: return 891;
    case 11: return 895;
    default: return 0;
    }
}

std::vector<HeliodonPoint> HeliodonSunPath(const HeliodonFrame& frame, const SpaData row[SUN_TABLE_COLUMNS])
{
    std::vector<HeliodonPoint> points;
    const SpaData& day = row[12];
    // The algorithm reports no sunrise with times far outside the day.
    if (!(day.sunrise >= 0.0 && day.sunrise < 24.0 && day.sunset >= 0.0 && day.sunset < 24.0)) return points;
    int32_t first = static_cast<int32_t>(day.sunrise);
    int32_t last = static_cast<int32_t>(day.sunset);
    points.push_back(HeliodonSunPoint(frame, row[24]));
    for (int32_t hour = first + 1; hour <= last && hour < 24; ++hour) points.push_back(HeliodonSunPoint(frame, row[hour]));
    points.push_back(HeliodonSunPoint(frame, row[26]));
    return points;
}

int32_t HeliodonAltitudeTickY(const HeliodonFrame& frame, int32_t j)
{
    return frame.cy - static_cast<int32_t>(j * frame.radius / 9.0);
}

SpaData HeliodonCurrentSunInput()
{
    SpaData sun;
    std::memset(&sun, 0, sizeof sun);
    sun.year = g_siteSun.year;
    sun.month = g_siteSun.month;
    sun.day = g_siteSun.day;
    sun.hour = g_siteSun.hour;
    sun.minute = g_siteSun.minute;
    sun.second = g_siteSun.second;
    SolarSetSiteInputs(&sun, g_siteAltitude, SolarPressureAtAltitude(g_siteAltitude));
    return sun;
}
