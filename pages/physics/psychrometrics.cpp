/*
 * Computes the state of moist air, the bioclimatic zones of a climate and the building
 * recommendations drawn from it, without drawing anything or keeping state between calls.
 * Temperatures are in °C, water content x in g per kg of dry air, pressure in mmHg and relative
 * humidity in percent. The functions whose names end in Line solve a quantity for x at a given
 * temperature, which lets a chart trace its curves. Zones are computed from the climate and then
 * laid out in pixels; classification turns the monthly values into flags, and RecommendationLines
 * turns the flags into message numbers.
 */
#include "pages/physics/psychrometrics.h"

#include <cmath>
#include <cstdio>

// The barometric formula in hPa, converted to mmHg: 760 at sea level, about 674 at 1000 m. The
// altitude must stay below about 44 300 m, where the base of the power reaches zero.
double PsychroPressure(double altitude)
{
    return 1013.25 * std::pow(1.0 - 0.0065 * altitude / 288.0, 5.255) * 7.500615 / 10.0;
}

// A Magnus formula: 4.58 mmHg at 0 °C, about 17.4 at 20 °C.
double PsychroSaturation(double t) { return 4.58146078 * std::exp(17.2694 * t / (238.3 + t)); }

// This is 620.69 * pv / (p - pv) divided through by the vapour pressure pv, so pv must stay below
// p. At 20 °C, 50 % and 760 mmHg it gives about 7.2 g/kg.
double PsychroHumidity(double t, double phi, double p)
{
    return 620.69 / ((100.0 * p / phi) / PsychroSaturation(t) - 1.0);
}

// PsychroHumidity solved for phi. The result is not capped at 100, and PsychroStateExists relies
// on that to recognise points beyond saturation.
double PsychroRelative(double t, double x, double p)
{
    const double ps = PsychroSaturation(t);
    return 100.0 * x * p / (ps * x + ps * 620.69);
}

double PsychroEnthalpy(double t, double x) { return 1.022 * t + (2.006 * t + 2445.0) * x / 1000.0; }

// PsychroEnthalpy solved for x; it turns negative once 1.022 * t exceeds h, where the curve drops
// below the chart.
double PsychroEnthalpyLine(double h, double t) { return (h - 1.022 * t) * 1000.0 / (2.006 * t + 2445.0); }

double PsychroVolume(double t, double x, double p)
{
    return ((x / 1000.0 + 0.62069) * 0.06237 * (t + 273.15)) / (p * 0.018);
}

// PsychroVolume solved for x. The volume must come already multiplied by 0.018: pass 0.01395 for
// 0.775.
double PsychroVolumeLine(double volume018, double t, double p)
{
    return (p * volume018 / ((t + 273.15) * 0.06237) - 0.62069) * 1000.0;
}

// Recovers the vapour pressure from x and inverts PsychroSaturation: 7.2 g/kg at 760 mmHg gives
// about 9.2 °C. For x = 0 the logarithm is infinite and the result NaN, which PsychroFormat
// replaces by a fixed text.
double PsychroDewPoint(double x, double p)
{
    const double l = std::log(x * p / (4.58146078 * (620.69 + x)));
    return 238.3 * l / (17.2694 - l);
}

// The psychrometer equation: vapour pressure falls below saturation at tw in proportion to t - tw.
// At t = tw the line therefore meets the saturation curve.
double PsychroWetBulbLine(double tw, double t, double p)
{
    const double pv = PsychroSaturation(tw) - 0.000662 * p * (t - tw);
    return 620.69 * pv / (p - pv);
}

std::string PsychroFormat(double value)
{
    if (!std::isfinite(value)) return "\xE2\x80\x94";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The one place that sets the chart's ranges; drawing, frame and read-out all depend on it.
void PsychroMappingMake(PsychroMapping* mapping, int32_t width, int32_t height)
{
    ChartMappingMake(mapping, width, height, -10.0, 55.0, 0.0, 50.0);
}

PsychroFrame PsychroFrameOf(const PsychroMapping* mapping)
{
    const Vec4 a = PsychroImage(mapping, -10.0, 0.0);
    const Vec4 b = PsychroImage(mapping, 55.0, 0.0);
    const Vec4 c = PsychroImage(mapping, 55.0, 50.0);
    return PsychroFrame{static_cast<int32_t>(a.x), static_cast<int32_t>(b.x), static_cast<int32_t>(b.y),
                        static_cast<int32_t>(c.y)};
}

// Width and height must be those the chart was drawn at, because the mapping is rebuilt from them.
// Outside the frame *out is left untouched. A point above the saturation curve still returns true
// with its values, and only `exists` tells that no such air is possible.
bool PsychroReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double altitude, PsychroReadout* out)
{
    if (!ChartInFrame(width, height, px, py)) return false;
    PsychroMapping mapping;
    PsychroMappingMake(&mapping, width, height);
    const Vec4 chart = ChartPoint(&mapping, px, py);
    const double p = PsychroPressure(altitude);
    out->t = chart.x;
    out->x = chart.y;
    out->phi = PsychroRelative(out->t, out->x, p);
    out->h = PsychroEnthalpy(out->t, out->x);
    out->v = PsychroVolume(out->t, out->x, p);
    out->td = PsychroDewPoint(out->x, p);
    out->exists = PsychroStateExists(out->t, out->x, p);
    return true;
}

bool PsychroStateExists(double t, double x, double p)
{
    // A hair of tolerance keeps a point drawn on the curve itself inside.
    const double phi = PsychroRelative(t, x, p);
    return x >= 0.0 && !(phi > 100.0 + 1e-9);
}

BioclimaticZones BioclimaticZonesCompute(const ClimateView& climate, double p)
{
    BioclimaticZones z{};
    double sum = 0.0;
    for (int32_t m = 0; m < 12; m++) sum += (climate.at(0, m) + climate.at(1, m)) / 2.0;
    z.tm = sum / 12.0;
    // The comfort temperature follows the yearly mean. With tm = 20 at 760 mmHg, tn is 23.8, x50
    // about 9.1 and tl12 about 21.1. That puts the comfort corners at 21.1 and 25.1 °C for 12
    // g/kg, and at 22.5 and 27.3 °C for 4 g/kg.
    z.tn = 17.6 + 0.31 * z.tm;
    z.x50 = PsychroHumidity(z.tn, 50.0, p);
    z.tl12 = z.tn - 2.0 + 0.025 * (z.tn - 14.0) * (z.x50 - 12.0);
    z.tr12 = z.tl12 + 4.0;
    z.tr4 = z.tr12 + 0.2 * (z.tr12 - 14.0);
    z.tl4 = z.tl12 + 0.2 * (z.tl12 - 14.0);
    for (int32_t m = 0; m < 12; m++) {
        // The strict comparison keeps the first of several equally hot months.
        if (climate.at(1, m) > z.hottestMax) {
            z.hottestMax = climate.at(1, m);
            z.hottestMin = climate.at(0, m);
        }
    }
    // The daily swing of the hottest month, not the largest swing of the year.
    z.range = z.hottestMax - z.hottestMin;
    return z;
}

namespace {

// The meeting point of the line through a along u and the line through b along v; a
// itself when the lines are parallel (no point is better than another then).
Vec4 LinesMeet(const Vec4& a, const Vec4& u, const Vec4& b, const Vec4& v)
{
    const double cross = u.x * v.y - u.y * v.x;
    if (std::fabs(cross) < 1e-12) return a;
    // For a = (0, 0) along (1, 0) and b = (5, -2) along (0, 1), cross is 1 and t is 5, so they
    // meet at (5, 0).
    const double t = ((b.x - a.x) * v.y - (b.y - a.y) * v.x) / cross;
    return Vec4Make(a.x + t * u.x, a.y + t * u.y, 0.0);
}

PixelPoint Truncated(const Vec4& p) { return PixelPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)}; }

Vec4 Real(const PixelPoint& p) { return Vec4Make(p.x, p.y, 0.0); }

// Directions in pixels: along the first the water content stays constant, along the second the
// temperature.
const Vec4 kHorizontal = Vec4Make(1.0, 0.0, 0.0, 0.0);
const Vec4 kVertical = Vec4Make(0.0, 1.0, 0.0, 0.0);

}  // namespace

// Corner points are mapped from temperature and water content to pixels, and intersections are
// then solved in pixels. Later zones reuse points of earlier ones (c0 to c3, q, m1, n1, e0, r4),
// so the blocks depend on their order.
ZoneDrawing BioclimaticZonesLayout(const PsychroMapping* mapping, const BioclimaticZones& z,
                                   const double saturation[66], double p)
{
    ZoneDrawing d;
    auto px = [mapping](double t, double x) { return PsychroPixel(mapping, t, x); };
    auto line = [&d](PixelPoint a, PixelPoint b) { d.lines.emplace_back(a, b); };
    // Listed around the outline, 12 g/kg side first, because the caller draws them as a polygon in
    // this order.
    const PixelPoint c0 = px(z.tl12, 12.0), c1 = px(z.tr12, 12.0), c2 = px(z.tr4, 4.0), c3 = px(z.tl4, 4.0);
    d.comfort[0] = c0;
    d.comfort[1] = c1;
    d.comfort[2] = c2;
    d.comfort[3] = c3;
    d.labels.push_back({{(c0.x + c2.x) / 2, (c0.y + c2.y) / 2}, 0});

    // Zone 1: down the saturation curve to the coldest comfortable state.
    const double th = z.tn + 0.36 - 9.33;
    const PixelPoint q = px(th, PsychroHumidity(th, 100.0, p));
    line(c3, {q.x, c3.y});
    line(q, {q.x, c3.y});
    // Finds the first row holding at least 12 g/kg, so that rows r - 1 and r bracket the level of
    // c0. At 760 mmHg r is 27: 16 °C holds about 11.3 and 17 °C about 12.0.
    int32_t r = 0;
    while (r < 66 && saturation[r] < 12.0) r++;
    // Out of range only for absurd pressures: the nearest pair of rows stands in.
    if (r < 1) r = 1;
    if (r > 65) r = 65;
    const Vec4 s0 = PsychroImage(mapping, r - 11, saturation[r - 1]);
    const Vec4 s1 = PsychroImage(mapping, r - 10, saturation[r]);
    const Vec4 sDir = Vec4Make(s1.x - s0.x, s1.y - s0.y, 0.0, 0.0);
    const PixelPoint i1 = Truncated(LinesMeet(Real(c0), kHorizontal, s0, sDir));
    line(c0, i1);
    line(i1, q);
    d.labels.push_back({{(q.x + c3.x) / 2, (c3.y + c0.y) / 2}, 1});

    // Zone 2: the mass effect reaches half the hottest month's range.
    const double t2top = z.tr12 + z.range / 2.0;
    // The edge leans like the comfort zone's: with tr12 = 25.1 and a range of 12, the top is at
    // 31.1 °C and the foot at about 34.5.
    const PixelPoint m1 = px(t2top, 14.0);
    const PixelPoint m2 = px(t2top + 0.2 * (t2top - 14.0), 4.0);
    // The relative humidity at c0. A second point on that curve, one degree warmer, gives the
    // direction in which the edge climbs to 14 g/kg.
    const double phi12 = 100.0 * 12.0 * p / (PsychroSaturation(z.tl12) * (12.0 + 620.69));
    const Vec4 n = PsychroImage(mapping, z.tl12 + 1.0, PsychroHumidity(z.tl12 + 1.0, phi12, p));
    const Vec4 c0n = Vec4Make(n.x - c0.x, n.y - c0.y, 0.0, 0.0);
    const PixelPoint j = Truncated(LinesMeet(Real(m1), kHorizontal, Real(c0), c0n));
    line(c0, j);
    line(j, m1);
    line(m1, m2);
    line(m2, c2);
    d.labels.push_back({{(m2.x + c3.x) / 2, (m2.y + m1.y) / 2}, 2});

    // Zone 3: with night ventilation, 80 % of the range.
    const double t3top = z.tr12 + 0.8 * z.range;
    // Built like zone 2 and sharing its edge from m1 to m2, which is already drawn.
    const PixelPoint n1 = px(t3top, 14.0);
    const PixelPoint n2 = px(t3top + 0.2 * (t3top - 14.0), 4.0);
    line(m1, n1);
    line(n1, n2);
    line(n2, m2);
    d.labels.push_back({{(m2.x + m1.x + n1.x + n2.x) / 4, (n2.y + n1.y) / 2}, 3});

    // Zone 6: natural ventilation.
    const double t6base = z.tr12 + 5.0;
    const PixelPoint r1 = px(t6base, 12.0);
    const PixelPoint r2 = px(t6base + 0.1 * (t6base - 14.0), 4.0);
    // The upper edge runs between two points at 90 % relative humidity, joined by a straight line
    // rather than along the curve.
    const PixelPoint r3 = px(z.tl12, PsychroHumidity(z.tl12, 90.0, p));
    const double t6 = t6base - 0.18 * (t6base - 14.0);
    const PixelPoint r4 = px(t6, PsychroHumidity(t6, 90.0, p));
    line(c0, r3);
    line(r4, r1);
    line(r1, r2);
    line(r3, r4);
    d.labels.push_back({{(r2.x + r3.x) / 2, (r4.y + r3.y) / 2}, 6});

    // The direction of the wet-bulb lines, from the line of 0 °C.
    const double ps0 = PsychroSaturation(0.0);
    // PsychroWetBulbLine for tw = 0 at -10 and -9 °C: 0.00662 and 0.005958 are 0.000662 times 10
    // and 9.
    const double pvA = ps0 + 0.00662 * p, pvB = ps0 + 0.005958 * p;
    const Vec4 wA = PsychroImage(mapping, -10.0, 620.69 * pvA / (p - pvA));
    const Vec4 wB = PsychroImage(mapping, -9.0, 620.69 * pvB / (p - pvB));
    const Vec4 wet = Vec4Make(wB.x - wA.x, wB.y - wA.y, 0.0, 0.0);

    // Zone 4: direct evaporative cooling.
    const PixelPoint e0 = px(z.tn + 12.0, 0.0);
    // The wet-bulb line through c1 ends at the vertical 12 degrees above tn; the one through c3
    // below runs down to zero water content.
    const PixelPoint k = Truncated(LinesMeet(PsychroImage(mapping, z.tn + 12.0, 0.0), kVertical, Real(c1), wet));
    line(c1, k);
    line(k, e0);
    const PixelPoint g = Truncated(LinesMeet(PsychroImage(mapping, 0.0, 0.0), kHorizontal, Real(c3), wet));
    line(c3, g);
    d.labels.push_back({{(g.x + e0.x) / 2, (c3.y + g.y) / 2}, 4});

    // Zone 5: indirect evaporative cooling.
    const PixelPoint f1 = px(z.tn + 15.0, 0.0);
    line(n1, {f1.x, n1.y});
    line({f1.x, n1.y}, f1);
    d.labels.push_back({{(f1.x + e0.x) / 2, (e0.y + c3.y) / 2}, 5});

    // Zones 7 to 9 have no outline of their own, only a label placed from neighbouring points.
    // Zone 8 is centred between n2 and the right edge of the whole context.
    d.labels.push_back({{q.x / 2, (g.y + c3.y) / 2}, 7});
    d.labels.push_back({{(static_cast<int32_t>(mapping->width) + n2.x) / 2, (e0.y + c3.y) / 2}, 8});
    d.labels.push_back({{f1.x, r4.y}, 9});
    return d;
}

namespace {

// Comfort limits per row: day lower, day upper, night lower, night upper, each for the
// humidity groups 1 to 4.
const int32_t kComfortLimits[3][4][4] = {
    {{26, 25, 23, 22}, {34, 31, 29, 27}, {17, 17, 17, 17}, {25, 24, 23, 21}},
    {{23, 22, 21, 20}, {32, 30, 28, 25}, {14, 14, 14, 14}, {23, 22, 21, 20}},
    {{21, 20, 19, 18}, {30, 27, 26, 24}, {12, 12, 12, 12}, {21, 20, 19, 18}},
};

// 0 is too cold, 1 comfortable, 2 too hot; a value equal to a limit is comfortable.
int32_t Stress(double value, double lower, double upper)
{
    if (value < lower) return 0;
    if (value > upper) return 2;
    return 1;
}

bool In(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

ClimateClassification ClimateClassify(const ClimateView& climate, double hottestMax, double hottestMin)
{
    ClimateClassification c{};
    const double amt = (hottestMin + hottestMax) / 2.0;
    // The hottest month's mean picks the row: above 20 the first, 15 to 20 inclusive the second,
    // below 15 the third.
    c.limitsRow = amt > 20.0 ? 0 : (amt >= 15.0 ? 1 : 2);
    const auto& limits = kComfortLimits[c.limitsRow];
    for (int32_t m = 0; m < 12; m++) {
        const double rh = (climate.at(2, m) + climate.at(3, m)) / 2.0;
        // Saturated air (100 % or more, from a hand-filled table) is the wettest group,
        // not the driest; below 30 %, negative values included, is the driest.
        int32_t group = 1;
        if (rh >= 70.0) group = 4;
        else if (rh >= 50.0) group = 3;
        else if (rh >= 30.0) group = 2;
        c.group[m] = group;
        const int32_t g = group - 1;
        // In row 0 a month with 55 % humidity is in group 3, comfortable by day from 23 to 29, so
        // a high of 31 gives 2.
        c.dayStress[m] = Stress(climate.at(1, m), limits[0][g], limits[1][g]);
        c.nightStress[m] = Stress(climate.at(0, m), limits[2][g], limits[3][g]);

        const double range = climate.at(1, m) - climate.at(0, m);
        const double rain = (climate.at(4, m) + climate.at(5, m)) / 2.0;
        const int32_t ds = c.dayStress[m], ns = c.nightStress[m];
        // The counters are numbers of months, 0 to 12, and one month may raise several. A range of
        // exactly 10 meets neither the < 10 nor the > 10 conditions.
        if (ds == 2 && (group == 4 || ((group == 2 || group == 3) && range < 10.0))) c.h1++;
        if (ds == 1 && group == 4) c.h2++;
        if (rain > 200.0) c.h3++;
        if (group <= 3 && range > 10.0) c.a1++;
        if (group <= 2 && (ns == 2 || (ds == 2 && ns == 1 && range > 10.0))) c.a2++;
        if (ds == 0) c.a3++;
    }
    bool* r = c.flags;
    // Flags 0-1, 2-4, 5-7, 8-10, 11-12 and 13-14 are sets of alternatives, exactly one true in
    // each, while 15 and 16 stand alone. Changing one threshold means changing its neighbours too.
    // A flag's index also selects its heading and its message.
    r[0] = c.a1 <= 10 || (In(c.a1, 11, 12) && In(c.a3, 5, 12));
    r[1] = In(c.a1, 11, 12) && c.a3 <= 4;
    r[2] = In(c.h1, 11, 12);
    r[3] = In(c.h1, 2, 10);
    r[4] = c.h1 <= 1;
    r[5] = In(c.h1, 3, 12) || (In(c.h1, 1, 2) && c.a1 <= 5);
    r[6] = (In(c.h1, 1, 2) && In(c.a1, 6, 12)) || (c.h1 == 0 && In(c.h2, 2, 12));
    r[7] = c.h1 == 0 && c.h2 <= 1;
    r[8] = c.a1 <= 1 && c.a3 == 0;
    r[9] = In(c.a1, 11, 12) && c.a3 <= 1;
    r[10] = !r[8] && !r[9];
    r[11] = c.a1 <= 2;
    r[12] = In(c.a1, 3, 12);
    r[13] = c.a1 <= 5;
    r[14] = In(c.a1, 6, 12);
    r[15] = In(c.a2, 2, 12);
    r[16] = In(c.h3, 3, 12);
    return c;
}

// A heading is written only when it differs from that of the previous flag set, so flags sharing
// one must stay adjacent. With flags 0 and 4 alone, the result is 730, 916, 826, 920.
std::vector<RecommendationLine> RecommendationLines(const ClimateClassification& c)
{
    // The heading of each flag: layout, spacing, air movement, opening, wall, roof,
    // outdoor sleeping, rain protection.
    static const int32_t kHeading[17] = {730, 730, 826, 826, 826, 628, 628, 628, 221,
                                         221, 221, 209, 209, 802, 802, 759, 788};
    std::vector<RecommendationLine> lines;
    int32_t lastHeading = -1;
    for (int32_t i = 0; i < 17; i++) {
        if (!c.flags[i]) continue;
        if (kHeading[i] != lastHeading) {
            lines.push_back({kHeading[i], true});
            lastHeading = kHeading[i];
        }
        lines.push_back({916 + i, false});
    }
    return lines;
}
