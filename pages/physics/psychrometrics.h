#pragma once
// The numeric half of the psychrometric chart and its page: the relations of moist air
// at the site's pressure, the chart's pixel mapping, the bioclimatic zones derived from
// the monthly climate, the months' classification and the building recommendations it
// selects. No toolkit here: the renderer and the page draw what these return.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/vector.h"
#include "widgets/chart_mapping.h"

// Air pressure of the site in mmHg for an altitude in metres.
double PsychroPressure(double altitude);
// Saturation vapour pressure over water (mmHg) at T °C.
double PsychroSaturation(double t);
// Absolute humidity (g/kg) at T and relative humidity phi (%), pressure p.
double PsychroHumidity(double t, double phi, double p);
// Relative humidity (%) of the state (T, X).
double PsychroRelative(double t, double x, double p);
// Enthalpy (kJ/kg) of the state, and the humidity on the line of constant enthalpy h at T.
double PsychroEnthalpy(double t, double x);
double PsychroEnthalpyLine(double h, double t);
// Specific volume (m³/kg) of the state, and the humidity on the line of constant volume
// whose product 0.018 × v is `volume018` at T.
double PsychroVolume(double t, double x, double p);
double PsychroVolumeLine(double volume018, double t, double p);
// Dew point (°C) of the humidity X.
double PsychroDewPoint(double x, double p);
// Humidity at T on the wet-bulb line of wet-bulb temperature tw.
double PsychroWetBulbLine(double tw, double t, double p);

// A value for the read-outs: "%.2f", or "—" when the arithmetic gave no finite number
// (X = 0 has no dew point; above about 44 km the pressure itself is undefined).
std::string PsychroFormat(double value);

// The chart's mapping for a context of w × h pixels: T from -10 to 55 °C to the right,
// X from 0 to 50 g/kg upward.
using PsychroMapping = ChartMapping;
void PsychroMappingMake(PsychroMapping* mapping, int32_t width, int32_t height);
inline Vec4 PsychroImage(const PsychroMapping* m, double t, double x) { return ChartImage(m, t, x); }
inline PixelPoint PsychroPixel(const PsychroMapping* m, double t, double x) { return ChartPixel(m, t, x); }
// The frame's edges in pixels.
struct PsychroFrame {
    int32_t left, right, bottom, top;
};
PsychroFrame PsychroFrameOf(const PsychroMapping* mapping);

// The pointer read-out of the psychrometer page, computed from the page's own size (not
// from whatever context was drawn last). False outside the chart's frame.
struct PsychroReadout {
    double t, x, phi, h, v, td;
    bool exists;  // see PsychroStateExists; the other values mean nothing when false
};
// Whether air at T can hold the humidity X at pressure p: X from 0 up to the saturation
// curve. Above it the relations still give numbers, impossible ones (a relative humidity
// above 100 %, a dew point above the air temperature).
bool PsychroStateExists(double t, double x, double p);
bool PsychroReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double altitude, PsychroReadout* out);

// Climate rows of g_climateMonthly (block-major, 12 months a block).
struct ClimateView {
    const double* monthly;
    double at(int32_t row, int32_t month) const { return monthly[12 * row + month]; }
};

// The comfort zone and the values the recommendations share with it.
struct BioclimaticZones {
    double tm, tn, x50;
    double tl12, tr12, tr4, tl4;
    double hottestMax, hottestMin, range;  // the hottest month's mean maximum, minimum, ΔT
};
BioclimaticZones BioclimaticZonesCompute(const ClimateView& climate, double p);

// The zones' outlines and labels in pixels. `saturation` holds X(T, 100) for each whole
// degree from -10 to 55 (66 rows). The first outline (the comfort zone, 4 corners) is
// drawn solid; the others are dotted segments.
struct ZoneLabel {
    PixelPoint at;
    int32_t zone;  // 0 the comfort zone ("[*]"), 1..9
};
struct ZoneDrawing {
    PixelPoint comfort[4];
    std::vector<std::pair<PixelPoint, PixelPoint>> lines;
    std::vector<ZoneLabel> labels;
};
ZoneDrawing BioclimaticZonesLayout(const PsychroMapping* mapping, const BioclimaticZones& zones,
                                   const double saturation[66], double p);

// The months' humidity groups and thermal stresses, the six indicators and the
// seventeen recommendation flags.
struct ClimateClassification {
    int32_t limitsRow;
    int32_t group[12];
    int32_t dayStress[12];
    int32_t nightStress[12];
    int32_t h1, h2, h3, a1, a2, a3;
    bool flags[17];
};
ClimateClassification ClimateClassify(const ClimateView& climate, double hottestMax, double hottestMin);

// The recommendation column: message numbers in writing order, headings flagged.
struct RecommendationLine {
    int32_t message;
    bool heading;
};
std::vector<RecommendationLine> RecommendationLines(const ClimateClassification& c);
