/*
 * Turns facade geometry, grid spacing and sun records into window heights, label texts and record
 * indices, drawing nothing itself. The functions share no state and can be called in any order.
 * Both number labels go through one helper, which keeps the decimal point independent of the
 * locale.
 */
#include "views/facade_overlays.h"

#include <locale.h>

#include <cmath>
#include <cstdio>

namespace {

// Prints in the "C" numeric format whatever the interface's locale.
std::string PrintC(const char* format, double value, int32_t decimals)
{
    char buffer[64];
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    // uselocale switches the calling thread only; when newlocale fails, the text is printed in the
    // current locale.
    locale_t old = c ? uselocale(c) : nullptr;
    if (decimals >= 0) std::snprintf(buffer, sizeof buffer, format, decimals, value);
    else std::snprintf(buffer, sizeof buffer, format, value);
    if (c) {
        // The previous locale goes back first, since freeing one still in use is undefined.
        uselocale(old);
        freelocale(c);
    }
    return buffer;
}

}  // namespace

std::vector<FacadeGridLine> FacadeGridLines(double y0, double pixels, int32_t height)
{
    std::vector<FacadeGridLine> lines;
    // The negated test also rejects NaN; an infinite y0 could keep a loop below from ever ending.
    if (!(pixels >= FACADE_GRID_MIN_PIXELS) || !std::isfinite(pixels) || !std::isfinite(y0)) return lines;
    lines.push_back({y0, 0});
    for (int32_t k = 1;; ++k) {
        const double y = y0 + k * pixels;
        if (!(y < height)) break;
        // Lines below the window are skipped without ending the loop: y0 -50, pixels 30 and height
        // 100 give -20 (skipped), 10, 40, 70, then stop at 100.
        if (y > 0) lines.push_back({y, k});
    }
    for (int32_t k = -1;; --k) {
        const double y = y0 + k * pixels;
        if (!(y > 0)) break;
        if (y < height) lines.push_back({y, k});
    }
    return lines;
}

std::string FacadeGridLabel(int32_t k, double step, double originZ, int32_t decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    double value = k * step - originZ;
    // No "-0.00" for a value that rounds to zero.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
    return PrintC("%.*f", value, decimals);
}

double FacadeNormalBearing(const Vec4& a, const Vec4& b)
{
    Vec4 d = Vec4Make(b.x - a.x, b.y - a.y, 0.0, 0.0), u, n;
    const Vec4 z = Vec4Make(0, 0, 1, 0);
    Vec4Normalize(&u, &d);
    // The normal lies a quarter turn left of a to b: a facade along +x faces +y, bearing 0.
    Vec4Cross(&n, &z, &u);
    return WrapRadians(M_PI / 2.0 - std::atan2(n.y, n.x));
}

std::string FacadeBearingLabel(double bearing) { return PrintC("<%.2f\u00b0>", bearing * 180.0 / M_PI, -1); }

double FacadeCircularDifference(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

int32_t FacadeSunMarkerRecord(const SpaData row[SUN_TABLE_COLUMNS], double bearingDegrees)
{
    const double rise = row[12].sunrise, set = row[12].sunset;
    // A polar day or night carries the marker value instead of times.
    if (!(rise >= 0.0 && rise < 24.0 && set >= 0.0 && set <= 24.0)) return -1;
    int32_t found = -1;
    // Sunset 18.4 makes 19 the last hour tried.
    const int32_t last = static_cast<int32_t>(set) + 1;
    for (int32_t k = static_cast<int32_t>(rise); k <= last && k < SUN_TABLE_COLUMNS; ++k) {
        const SpaData& sun = row[k];
        if (FacadeCircularDifference(bearingDegrees, sun.azimuth) < 10.0 && sun.zenith >= 0.0 && sun.zenith <= 90.0)
            found = k;
    }
    return found;
}

std::string FacadeSunMarkerLabel(int32_t month) { return "21/" + std::to_string(month + 1); }

double FacadeFloorMarkerY(double y0, double level, double step, double pixels)
{
    // A zero step would divide by zero, so the marker stays at y0.
    if (!(step != 0.0)) return y0;
    return static_cast<float>(y0 + (level / step) * pixels);
}

