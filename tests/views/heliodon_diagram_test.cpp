/*
 * Checks the heliodon diagram's arithmetic on plain numbers, with no window or drawing. A frame
 * computed from the view size gives the centre and radius on which bearings, sun points and
 * altitude ticks are placed, so those tests start from the same 800 by 600 frame. Sun paths come
 * from a row of solar records filled by hand, while the current sun's input is built from the
 * global site data, which its test must put back.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "views/heliodon_diagram.h"

namespace {

TEST(HeliodonDiagram, FrameTakesTheSmallerHalf)
{
    // The radius is the smaller half less 35: 600 / 2 - 35 = 265. Odd sizes halve downward, so 801
    // by 601 gives the same frame as 800 by 600.
    const struct {
        int32_t w, h, cx, cy;
        double radius;
    } cases[] = {{800, 600, 400, 300, 265.0}, {600, 800, 300, 400, 265.0}, {801, 601, 400, 300, 265.0}};
    for (const auto& c : cases) {
        HeliodonFrame f = HeliodonFrameOf(c.w, c.h);
        EXPECT_EQ(f.cx, c.cx);
        EXPECT_EQ(f.cy, c.cy);
        EXPECT_DOUBLE_EQ(f.radius, c.radius);
    }
}

TEST(HeliodonDiagram, BearingsAndTheirLabels)
{
    HeliodonFrame f = HeliodonFrameOf(800, 600);
    // The offset is truncated before the centre is added: at 315 degrees x is 400 - 197.99, which
    // gives 203, not 202. Bearing 0 has the larger y, so y grows upward. The shift is half the
    // label at 0 and 180, nothing on the right side and the full width on the left.
    const struct {
        int32_t bearing;
        int32_t x, y;  // at radius 280
        int32_t message, shift;  // shift for a 40-pixel label
    } cases[] = {// truncated toward zero on both sides of the centre
                 {0, 400, 580, 511, 20},   {45, 597, 497, 512, 0},   {90, 680, 300, 513, 0},
                 {180, 400, 20, 515, 20},  {270, 120, 300, 517, 40}, {315, 203, 497, 518, 40},
                 {15, 472, 570, 0, 0},     {345, 328, 570, 0, 40}};
    for (const auto& c : cases) {
        HeliodonPoint p = HeliodonBearingPoint(f, 280.0, c.bearing);
        EXPECT_EQ(p.x, c.x) << c.bearing;
        EXPECT_EQ(p.y, c.y) << c.bearing;
        EXPECT_EQ(HeliodonBearingMessage(c.bearing), c.message) << c.bearing;
        EXPECT_EQ(HeliodonLabelShift(c.bearing, 40), c.shift) << c.bearing;
    }
    const int32_t months[12] = {0, 0, 892, 0, 0, 894, 0, 0, 891, 0, 0, 895};
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(HeliodonMonthMessage(k), months[k]);
}

TEST(HeliodonDiagram, SunPathRunsFromSunriseToSunsetWithinTheTable)
{
    HeliodonFrame f = HeliodonFrameOf(800, 600);
    const struct {
        double sunrise, sunset;
        size_t points;
    } cases[] = {
        {6.4, 17.9, 13},        // sunrise, 7 .. 17, sunset
        {0.0, 23.99, 25},       // a late sunset stops at the last hour of the table
        {-99999.0, -99999.0, 0},  // polar night: no sunrise
        {4.2, 30.0, 0},
    };
    for (const auto& c : cases) {
        // Sunrise and sunset times are read from record 12, while the other records supply
        // positions.
        SpaData row[SUN_TABLE_COLUMNS];
        std::memset(row, 0, sizeof row);
        for (int32_t i = 0; i < SUN_TABLE_COLUMNS; ++i) {
            row[i].zenith = 90.0;
            // Steps of 15 degrees keep neighbouring records apart on the horizon, so a point taken
            // from the wrong one shows up.
            row[i].azimuth = 15.0 * i;
        }
        row[12].sunrise = c.sunrise;
        row[12].sunset = c.sunset;
        std::vector<HeliodonPoint> path = HeliodonSunPath(f, row);
        // Must stop the test on a mismatch, since path[1] and path.back() below need a filled
        // path.
        ASSERT_EQ(path.size(), c.points) << c.sunrise << " " << c.sunset;
        if (c.points == 13) {
            // The hours 7 .. 17 lie between sunrise (record 24) and sunset (record 26).
            HeliodonPoint seven = HeliodonSunPoint(f, row[7]);
            EXPECT_EQ(path[1].x, seven.x);
            EXPECT_EQ(path[1].y, seven.y);
            HeliodonPoint sunset = HeliodonSunPoint(f, row[26]);
            EXPECT_EQ(path.back().x, sunset.x);
        }
    }
    // The zenith at the centre, a zenith of 90 on the horizon.
    SpaData sun;
    std::memset(&sun, 0, sizeof sun);
    sun.azimuth = 90.0;
    EXPECT_EQ(HeliodonSunPoint(f, sun).x, 400);
    sun.zenith = 90.0;
    EXPECT_EQ(HeliodonSunPoint(f, sun).x, 665);
}

TEST(HeliodonDiagram, AltitudeScaleAndCurrentSunInput)
{
    HeliodonFrame f = HeliodonFrameOf(800, 600);
    // The offset is truncated, then taken from the centre: 300 - 29 = 271 and 300 - 235 = 65.
    // Labels fall by 10 a tick from 90.
    const struct {
        int32_t j, y, label;
    } ticks[] = {{0, 300, 90}, {1, 271, 80}, {8, 65, 10}};  // 265 / 9 = 29.4, 8 * 265 / 9 = 235.6
    for (const auto& t : ticks) {
        EXPECT_EQ(HeliodonAltitudeTickY(f, t.j), t.y);
        EXPECT_EQ(HeliodonAltitudeTickLabel(t.j), t.label);
    }

    // The checks below are EXPECTs, which carry on after a failure, so the restoring lines at the
    // end are still reached.
    const SpaData savedSite = g_siteSun;
    const double savedAltitude = g_siteAltitude;
    std::memset(&g_siteSun, 0, sizeof g_siteSun);
    g_siteSun.year = 2024;
    g_siteSun.month = 6;
    g_siteSun.day = 21;
    g_siteSun.hour = 12;
    g_siteSun.latitude = 36.8;
    g_siteSun.longitude = 10.2;
    g_siteSun.timeZone = 1;
    g_siteSun.zenith = 55.0;  // an old output is not carried over
    const struct {
        double altitude, pressure;
    } cases[] = {{0.0, 1013.25}, {1000.0, 898.71}};
    for (const auto& c : cases) {
        g_siteAltitude = c.altitude;
        SpaData sun = HeliodonCurrentSunInput();
        EXPECT_NEAR(sun.pressure, c.pressure, 0.01);
        EXPECT_DOUBLE_EQ(sun.elevation, c.altitude);
        EXPECT_EQ(sun.day, 21);
        EXPECT_EQ(sun.hour, 12);
        EXPECT_DOUBLE_EQ(sun.latitude, 36.8);
        EXPECT_DOUBLE_EQ(sun.deltaT, 67.0);
        EXPECT_EQ(sun.function, SOLAR_ALL);
        EXPECT_DOUBLE_EQ(sun.zenith, 0.0);
    }
    g_siteSun = savedSite;
    g_siteAltitude = savedAltitude;
}

}  // namespace
