/*
 * Pins the moist-air relations, the chart mapping, the comfort-zone geometry and the monthly
 * climate classification to fixed numbers. Pressure comes from the site altitude and feeds the
 * relations; the zones are computed from a climate table and that pressure, their hottest-month
 * pair goes into the classification, and its result selects the recommendation lines. Most
 * climates are local vectors seen through a ClimateView, which gets a raw pointer, so the vector
 * has to stay alive and unresized during the call. The default-climate test reads the global table
 * instead and resets the settings first.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "model/settings.h"
#include "pages/physics/psychrometrics.h"

namespace {

// Scales, rounds half away from zero and scales back. The quotient of the two whole numbers is the
// double nearest to the decimal value, so the result can be compared exactly with a literal:
// 7599998 / 10000 equals 759.9998.
double Round(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// The table is a flat run of rows, twelve months each: minima start at index 0, maxima at 12. The
// humidity rows at 24 and 36, and the rows behind them, stay zero unless a test fills them.
std::vector<double> UniformClimate(double low, double high)
{
    std::vector<double> climate(CLIMATE_BLOCKS * CLIMATE_MONTHS, 0.0);
    for (int m = 0; m < 12; m++) {
        climate[m] = low;
        climate[12 + m] = high;
    }
    return climate;
}

}  // namespace

// The formula gives slightly less than 760 mmHg at sea level, so the first value is checked to
// four decimals, where the difference shows.
TEST(Psychrometrics, PressureOfTheSite)
{
    EXPECT_EQ(Round(PsychroPressure(0.0), 4), 759.9998);
    EXPECT_EQ(Round(PsychroPressure(1000.0), 3), 674.085);
}

TEST(Psychrometrics, PropertiesOfAStateAtSeaLevel)
{
    // Columns: temperature in °C, water content in g/kg, then the expected relative humidity in %,
    // enthalpy in kJ/kg, volume and dew point in °C.
    struct Case {
        double t, x, phi, h, v, td;
    } cases[] = {
        {25.0, 10.0, 51.04, 50.50, 0.86, 14.14},
        {0.0, 3.0, 79.79, 7.33, 0.78, -3.07},
    };
    const double p = PsychroPressure(0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Both sides go through PsychroFormat, so the comparison has the two-decimal precision of
        // the displayed text and needs no separate tolerance.
        EXPECT_EQ(PsychroFormat(PsychroRelative(c.t, c.x, p)), PsychroFormat(c.phi));
        EXPECT_EQ(PsychroFormat(PsychroEnthalpy(c.t, c.x)), PsychroFormat(c.h));
        EXPECT_EQ(PsychroFormat(PsychroVolume(c.t, c.x, p)), PsychroFormat(c.v));
        EXPECT_EQ(PsychroFormat(PsychroDewPoint(c.x, p)), PsychroFormat(c.td));
        // The curve families invert the relations they come from.
        EXPECT_NEAR(PsychroHumidity(c.t, PsychroRelative(c.t, c.x, p), p), c.x, 1e-9);
        EXPECT_NEAR(PsychroEnthalpyLine(PsychroEnthalpy(c.t, c.x), c.t), c.x, 1e-9);
        // The volume line expects its volume multiplied by 0.018: for the first case 0.86 goes in
        // as about 0.0155, and the 10 g/kg it started from comes back.
        EXPECT_NEAR(PsychroVolumeLine(0.018 * PsychroVolume(c.t, c.x, p), c.t, p), c.x, 1e-9);
    }
    // On the wet-bulb line the wet-bulb temperature itself is saturated.
    EXPECT_NEAR(PsychroWetBulbLine(20.0, 20.0, p), PsychroHumidity(20.0, 100.0, p), 1e-9);
}

TEST(Psychrometrics, ValuesWithoutAFiniteResultShowADash)
{
    // The UTF-8 bytes of the em dash, spelled out so that the comparison doesn't depend on the
    // encoding of the source.
    const char* dash = "\xE2\x80\x94";
    EXPECT_EQ(PsychroFormat(PsychroDewPoint(0.0, PsychroPressure(0.0))), dash);
    // Above about 44 km the pressure formula itself has no value.
    const double p = PsychroPressure(50000.0);
    // The missing value has to travel: a pressure without a finite result makes the relative
    // humidity computed from it a dash too, not a plausible number.
    EXPECT_EQ(PsychroFormat(p), dash);
    EXPECT_EQ(PsychroFormat(PsychroRelative(25.0, 10.0, p)), dash);
    EXPECT_EQ(PsychroFormat(-2.004), "-2.00");
}

TEST(Psychrometrics, ChartMappingAndFrame)
{
    // A 710 by 560 page keeps 30 pixels free on each side. The remaining 650 by 500 pixels carry
    // 65 °C (-10 to 55) and 50 g/kg, hence 10 pixels per unit on both axes. The state 25 °C, 10
    // g/kg lands at 130 + 250 = 380 and 530 - 100 = 430.
    PsychroMapping mapping;
    PsychroMappingMake(&mapping, 710, 560);
    EXPECT_DOUBLE_EQ(mapping.sx, 10.0);
    EXPECT_DOUBLE_EQ(mapping.sy, 10.0);
    struct Case {
        double t, x;
        int px, py;
    } cases[] = {{0, 0, 130, 530}, {55, 0, 680, 530}, {-10, 50, 30, 30}, {25, 10, 380, 430}};
    for (const Case& c : cases) {
        EXPECT_EQ(PsychroPixel(&mapping, c.t, c.x), (PixelPoint{c.px, c.py})) << c.t << " " << c.x;
        Vec4 back = Vec4Make(c.px, c.py, 0.0);
        // The stored inverse has to undo the mapping, y flip included, because reading a state
        // back from a pixel depends on it.
        Vec4Transform(&back, &mapping.inverse);
        EXPECT_NEAR(back.x, c.t, 1e-9);
        EXPECT_NEAR(back.y, c.x, 1e-9);
    }
    const PsychroFrame frame = PsychroFrameOf(&mapping);
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.right, 680);
    EXPECT_EQ(frame.bottom, 530);
    EXPECT_EQ(frame.top, 30);
}

TEST(Psychrometrics, ReadoutUsesThePageSizeAndTheFrameEdges)
{
    PsychroReadout r;
    ASSERT_TRUE(PsychroReadAt(710, 560, 380, 430, 0.0, &r));
    EXPECT_NEAR(r.t, 25.0, 1e-9);
    EXPECT_NEAR(r.x, 10.0, 1e-9);
    EXPECT_EQ(PsychroFormat(r.phi), "51.04");
    EXPECT_EQ(PsychroFormat(r.h), "50.50");
    EXPECT_EQ(PsychroFormat(r.v), "0.86");
    EXPECT_EQ(PsychroFormat(r.td), "14.14");
    // The same pixel of a smaller page is another state.
    ASSERT_TRUE(PsychroReadAt(385, 310, 355, 280, 0.0, &r));
    // At 385 by 310 the scale drops to 5 pixels per unit, so (355, 280) is the lower right corner
    // of the frame: 30 + 65 * 5 across and 310 - 30 down.
    EXPECT_NEAR(r.t, 55.0, 1e-9);
    EXPECT_NEAR(r.x, 0.0, 1e-9);

    // All four frame edges belong to the chart; one pixel further out on any side is rejected.
    struct Edge {
        int x, y;
        bool inside;
    } edges[] = {{30, 100, true},  {29, 100, false}, {680, 100, true}, {681, 100, false},
                 {100, 30, true},  {100, 29, false}, {100, 530, true}, {100, 531, false}};
    for (const Edge& e : edges) EXPECT_EQ(PsychroReadAt(710, 560, e.x, e.y, 0.0, &r), e.inside) << e.x << "," << e.y;
}

// Only states up to the saturation curve are air: above it the relations give a relative
// humidity over 100 % and a dew point above the air temperature.
TEST(Psychrometrics, StatesAboveTheSaturationCurveDoNotExist)
{
    const double p0 = PsychroPressure(0.0);
    const double saturated25 = PsychroHumidity(25.0, 100.0, p0);
    // The limit itself counts as existing: the saturated content at 25 °C passes and 0.1 % more
    // fails. It moves with the pressure, so 22 g/kg at 25 °C is impossible at sea level and
    // possible at 3000 m.
    const struct {
        double t, x, p;
        bool exists;
    } cases[] = {
        {25.0, 10.0, p0, true},
        {0.0, 3.0, p0, true},
        {25.0, 0.0, p0, true},               // dry air: no dew point, but air
        {25.0, saturated25, p0, true},       // on the curve
        {25.0, saturated25 * 1.001, p0, false},
        {1.71, 40.0, p0, false},             // the relations would say 938 % and a dew point of 37 °C
        {-10.0, 5.0, p0, false},
        {55.0, 49.0, p0, true},
        {25.0, -1.0, p0, false},
        {25.0, 22.0, p0, false},
        {25.0, 22.0, PsychroPressure(3000.0), true},  // a kilogram of thinner air holds more water
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " C, " << c.x << " g/kg, " << c.p << " mmHg");
        EXPECT_EQ(PsychroStateExists(c.t, c.x, c.p), c.exists);
        // The negative content is left out here: it is refused for being below zero, not for a
        // relative humidity over 100 %.
        if (!c.exists && c.x > 0) {
            EXPECT_GT(PsychroRelative(c.t, c.x, c.p), 100.0) << "the numbers it hides are impossible ones";
        }
    }
    // The read-out marks the point under the pointer: 25 C, 10 g/kg exists; the top left
    // of the frame (-10 C, 50 g/kg) does not.
    PsychroReadout r;
    // The return value only tells that the pixel lies in the frame. Both reads succeed, and it is
    // the exists flag that separates a real state from an impossible one.
    ASSERT_TRUE(PsychroReadAt(710, 560, 380, 430, 0.0, &r));
    EXPECT_TRUE(r.exists);
    ASSERT_TRUE(PsychroReadAt(710, 560, 30, 30, 0.0, &r));
    EXPECT_FALSE(r.exists);
}

// With every month at 15 and 25 the mean is 20 and the range 10. The corner temperatures carry
// their water content in the name: tl12 and tr12 are the left and right ends at 12 g/kg, 4.0 °C
// apart, and tl4 and tr4 those at 4 g/kg, 4.8 °C apart.
TEST(BioclimaticZones, ComfortZoneOfAUniformClimate)
{
    const std::vector<double> climate = UniformClimate(15.0, 25.0);
    const BioclimaticZones z = BioclimaticZonesCompute(ClimateView{climate.data()}, PsychroPressure(0.0));
    EXPECT_DOUBLE_EQ(z.tm, 20.0);
    EXPECT_DOUBLE_EQ(z.tn, 23.8);
    EXPECT_EQ(Round(z.x50, 3), 9.108);
    EXPECT_EQ(Round(z.tl12, 2), 21.09);
    EXPECT_EQ(Round(z.tr12, 2), 25.09);
    EXPECT_EQ(Round(z.tl4, 2), 22.51);
    EXPECT_EQ(Round(z.tr4, 2), 27.31);
    EXPECT_DOUBLE_EQ(z.range, 10.0);
}

// April and August tie at 30, and April wins because a later month has to be strictly hotter. The
// minimum is taken from that same month, 12.0, neither August's 1.0 nor the 5.0 of the other
// months.
TEST(BioclimaticZones, HottestMonthIsTheFirstStrictlyHighestAboveZero)
{
    std::vector<double> climate = UniformClimate(5.0, 20.0);
    climate[12 + 3] = 30.0;  // April
    climate[3] = 12.0;
    climate[12 + 7] = 30.0;  // August, as hot but later
    climate[7] = 1.0;
    BioclimaticZones z = BioclimaticZonesCompute(ClimateView{climate.data()}, PsychroPressure(0.0));
    EXPECT_EQ(z.hottestMax, 30.0);
    EXPECT_EQ(z.hottestMin, 12.0);

    // No maximum exceeds zero here, so no month is selected and both values stay 0; the -20 minima
    // don't show up in hottestMin and the range collapses.
    climate = UniformClimate(-20.0, 0.0);
    z = BioclimaticZonesCompute(ClimateView{climate.data()}, PsychroPressure(0.0));
    EXPECT_EQ(z.hottestMax, 0.0);
    EXPECT_EQ(z.hottestMin, 0.0);
    EXPECT_EQ(z.range, 0.0);
}

TEST(BioclimaticZones, ZoneCornersOnTheChart)
{
    const double p = PsychroPressure(0.0);
    // One saturated water content per whole degree: index k stands for k - 10 °C, so the 66
    // entries run from -10 to 55, the width of the chart.
    double saturation[66];
    for (int k = 0; k < 66; k++) saturation[k] = PsychroHumidity(k - 10.0, 100.0, p);
    PsychroMapping mapping;
    PsychroMappingMake(&mapping, 710, 560);

    struct Case {
        double low, high;
        double zone2Top, zone3Top;  // °C at 14 g/kg; NaN where only their collapse is checked
    } cases[] = {{15.0, 25.0, 30.09, 33.09}, {-20.0, 0.0, NAN, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        const std::vector<double> climate = UniformClimate(c.low, c.high);
        const BioclimaticZones z = BioclimaticZonesCompute(ClimateView{climate.data()}, p);
        if (std::isnan(c.zone2Top)) {
            EXPECT_EQ(z.range, 0.0);
        } else {
            // With tr12 at 25.09 and a range of 10 the corners lie at 25.09 + 5 = 30.09 and 25.09
            // + 8 = 33.09. With a range of 0 both fall back onto tr12.
            EXPECT_NEAR(z.tr12 + z.range / 2, c.zone2Top, 0.005);
            EXPECT_NEAR(z.tr12 + 0.8 * z.range, c.zone3Top, 0.005);
        }
        const ZoneDrawing d = BioclimaticZonesLayout(&mapping, z, saturation, p);
        // Accepts a corner at either end of a line, so the direction in which a line is drawn
        // doesn't matter.
        auto hasEnd = [&d](PixelPoint q) {
            for (const auto& l : d.lines)
                if (l.first == q || l.second == q) return true;
            return false;
        };
        EXPECT_EQ(d.comfort[0], PsychroPixel(&mapping, z.tl12, 12.0));
        EXPECT_EQ(d.comfort[2], PsychroPixel(&mapping, z.tr4, 4.0));
        EXPECT_TRUE(hasEnd(PsychroPixel(&mapping, z.tr12 + z.range / 2, 14.0)));
        EXPECT_TRUE(hasEnd(PsychroPixel(&mapping, z.tr12 + 0.8 * z.range, 14.0)));
        EXPECT_TRUE(hasEnd(PsychroPixel(&mapping, z.tn + 12.0, 0.0)));  // zone 4, 35.8 °C
        EXPECT_TRUE(hasEnd(PsychroPixel(&mapping, z.tn + 15.0, 0.0)));  // zone 5, 38.8 °C
        // For tn = 23.8 this is 14.83 °C; the corner expected there sits on the saturation curve,
        // not on a fixed water content.
        const double th = z.tn - 8.97;
        EXPECT_TRUE(hasEnd(PsychroPixel(&mapping, th, PsychroHumidity(th, 100.0, p))));
        ASSERT_EQ(d.labels.size(), 10u);
        EXPECT_EQ(d.labels[0].zone, 0);
        // Zone 1's corner on the saturation curve lies on the comfort zone's top line.
        EXPECT_EQ(d.lines[2].first, d.comfort[0]);
        EXPECT_EQ(d.lines[2].second.y, d.comfort[0].y);
    }
}

TEST(ClimateClassification, DefaultClimate)
{
    // The climate table is global, so it is put back to its defaults before the view is taken over
    // it.
    SettingsReset();
    const ClimateView climate{g_climateMonthly};
    const BioclimaticZones z = BioclimaticZonesCompute(climate, PsychroPressure(0.0));
    EXPECT_EQ(z.hottestMax, 34.6);  // July
    EXPECT_EQ(z.hottestMin, 18.6);
    const ClimateClassification c = ClimateClassify(climate, z.hottestMax, z.hottestMin);
    EXPECT_EQ(c.limitsRow, 0);  // AMT 26.6
    // Index 0 is January. A stress of 2 means too hot.
    const int groups[12] = {4, 4, 3, 3, 3, 3, 2, 3, 3, 3, 4, 4};
    const int day[12] = {0, 0, 0, 0, 1, 2, 2, 2, 1, 1, 0, 0};
    const int night[12] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    for (int m = 0; m < 12; m++) {
        EXPECT_EQ(c.group[m], groups[m]) << m;
        EXPECT_EQ(c.dayStress[m], day[m]) << m;
        EXPECT_EQ(c.nightStress[m], night[m]) << m;
    }
    EXPECT_EQ(c.h1, 0);
    EXPECT_EQ(c.h2, 0);
    EXPECT_EQ(c.h3, 0);
    // The numbers can be checked against the tables above: eight months lie outside group 4, July
    // is the one month in group 2, and six months have a day stress of 0.
    EXPECT_EQ(c.a1, 8);
    EXPECT_EQ(c.a2, 1);
    EXPECT_EQ(c.a3, 6);

    const std::vector<RecommendationLine> lines = RecommendationLines(c);
    // Headings and their recommendations alternate, and the loop below compares by position, so
    // order matters as much as content.
    const RecommendationLine expected[] = {{730, true}, {916, false}, {826, true}, {920, false},
                                           {628, true}, {923, false}, {221, true}, {926, false},
                                           {209, true}, {928, false}, {802, true}, {930, false}};
    ASSERT_EQ(lines.size(), 12u);
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].message, expected[i].message) << i;
        EXPECT_EQ(lines[i].heading, expected[i].heading) << i;
    }
}

TEST(ClimateClassification, LimitsRowAndCountedOnce)
{
    // The row follows the mean of the two temperatures: above 20 gives row 0, from 15 to 20
    // inclusive row 1, below 15 row 2. The pair 20.02 and 20.0 averages 20.01 and just reaches row
    // 0.
    struct Case {
        double max, min;
        int row;
    } rows[] = {{20.0, 20.0, 1}, {15.0, 15.0, 1}, {14.99, 14.99, 2}, {20.02, 20.0, 0}};
    std::vector<double> climate = UniformClimate(10.0, 20.0);
    for (const Case& c : rows) EXPECT_EQ(ClimateClassify(ClimateView{climate.data()}, c.max, c.min).limitsRow, c.row);

    // Hot dry months (group 1) with hot days and hot nights: each counts once in A2,
    // and twelve identical months give indicators of 0 or 12 only.
    climate = UniformClimate(30.0, 45.0);
    // Humidities of 10 and 20 average 15, well under the 30 where group 2 begins.
    for (int m = 0; m < 12; m++) {
        climate[24 + m] = 10.0;
        climate[36 + m] = 20.0;
        climate[48 + m] = 250.0;
        climate[60 + m] = 250.0;
    }
    const ClimateClassification c = ClimateClassify(ClimateView{climate.data()}, 45.0, 30.0);
    EXPECT_EQ(c.group[0], 1);
    EXPECT_EQ(c.dayStress[0], 2);
    EXPECT_EQ(c.nightStress[0], 2);
    EXPECT_EQ(c.a2, 12);
    EXPECT_EQ(c.a1, 12);
    EXPECT_EQ(c.h3, 12);
    EXPECT_EQ(c.h1, 0);
    const std::vector<RecommendationLine> lines = RecommendationLines(c);
    // These are the twelve alternating lines of the default climate's pattern plus two more pairs
    // at the end, which that climate doesn't get.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[12].message, 759);
    EXPECT_EQ(lines[13].message, 931);
    EXPECT_EQ(lines[14].message, 788);
    EXPECT_EQ(lines[15].message, 932);
}

// The humidity group of a month follows the mean of its two humidity rows; saturated or
// over-full readings are the wettest group, negative ones the driest.
TEST(ClimateClassification, HumidityGroupBounds)
{
    // Lower bounds belong to the wetter group: 0 and 59.8 average 29.9 and stay in group 1, 0 and
    // 60 average 30 and enter group 2, a mean of 50 starts group 3 and 70 group 4.
    const struct {
        double low, high;
        int group;
    } cases[] = {{-20, 0, 1}, {0, 59.8, 1}, {0, 60, 2}, {30, 70, 3}, {60, 80, 4}, {99, 99.9, 4}, {100, 100, 4}, {90, 130, 4}};
    for (const auto& c : cases) {
        // The table is rebuilt for each case and only January's humidity is set, so only group[0]
        // is meaningful.
        std::vector<double> climate = UniformClimate(10.0, 20.0);
        climate[24] = c.low;
        climate[36] = c.high;
        EXPECT_EQ(ClimateClassify(ClimateView{climate.data()}, 20.0, 10.0).group[0], c.group) << c.low << " " << c.high;
    }
}
