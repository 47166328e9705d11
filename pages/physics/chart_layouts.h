#pragma once
// Where each physics chart puts its texts, from the texts and the chart's geometry,
// measured with the callback the chart draws with. No toolkit here: the renderers draw
// what these return, and tests check it with fixed metrics or a real context.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/chart_text.h"

// Colour tags of the texts.
enum ChartTextColour : int32_t { TEXT_BLACK = 0, TEXT_RED = 1, TEXT_LIGHT_GREY = 2 };

// The composite's cross-section.
struct SectionTextInput {
    int32_t width = 0, height = 0, direction = 0;
    std::string title;
    std::string inside, outside;  // the names of the faces
    std::string insideValue, outsideValue;  // their design temperatures, with the unit
    std::vector<int32_t> boundaries;  // pixel of each boundary along the layer axis
    std::vector<std::string> temperatures;  // one per boundary, or none without a profile
};
std::vector<ChartText> CompositeSectionTexts(const SectionTextInput& in, const TextMeasurer& measure);

// The beam diagrams of the stress page.
struct BeamTextInput {
    int32_t width = 0, height = 0;
    bool arabic = false;
    std::string title;
    // Shown instead of the diagrams: what the page needs to draw them. Wrapped to the
    // page, centred under the title, or left out whole where it does not fit.
    std::string note;
    std::string lengthCaption;  // empty: none (unknown language)
    int32_t captionShift = 25;  // how far the caption may pass the frame's right edge
    struct Tick {
        int32_t x;
        std::string text;
    };
    std::vector<Tick> lengthTicks;  // under the frame, centred on x
    // Rotation, deflection, shear force, bending moment: the scale titles and the grid
    // labels (y of the line, text).
    std::string scaleTitles[4];
    std::vector<Tick> scaleLabels[4];  // x unused: y in `x`
    std::string legend[4];             // shear force, bending moment, rotation, deflection
};
std::vector<ChartText> BeamDiagramTexts(const BeamTextInput& in, const TextMeasurer& measure);
// The legend rows' top: the swatch and the name of row k stand at this y.
int32_t BeamLegendTop(const BeamTextInput& in, const TextMeasurer& measure, int32_t row);

// The shading masks, rectangular and polar.
struct MaskTextInput {
    int32_t width = 0, height = 0;
    bool polar = false, arabic = false;
    TextRect chart;  // the rectangular chart's frame (the polar chart stands inside it)
    std::string title;
    std::string azimuthCaption;  // empty: none (unknown language)
    int32_t captionShift = 25;
    std::string elevationCaption;  // rectangular only
    struct Label {
        int32_t x, y;  // rectangular azimuths: centre and top; elevations: left and middle;
                       // polar ring: the anchor as the chart computes it
        std::string text;
        int32_t priority;  // lower first; a label that would cover one placed before is left out
    };
    std::vector<Label> azimuthLabels, elevationLabels;
    // The month captions at the horizon's sunrise (months 0-5) and sunset ends: the point
    // they belong to.
    struct Caption {
        int32_t x, y;
        std::string text;
        bool sunrise;
        int32_t colour;
    };
    std::vector<Caption> captions;
    // What the chart draws itself at its own place (the month legend's rows with their
    // swatches, the hour numbers beside the sun dots): the texts laid out keep clear of
    // these boxes.
    std::vector<TextRect> drawn;
};
std::vector<ChartText> MaskChartTexts(const MaskTextInput& in, const TextMeasurer& measure);

// How far a row of the month legend moves from its own place, toward the chart's middle
// (leftward in Arabic, where the legend stands on the right), so as to hide none of the
// mask: `hidden` counts the mask's pixels in a box. 0 where its own place hides nothing;
// where every place within the chart hides some, the one that hides least.
int32_t MaskLegendRowShift(const TextRect& row, bool arabic, const TextRect& chart,
                           const std::function<long(const TextRect&)>& hidden);

// The psychrometric and bioclimatic chart.
struct PsychroTextInput {
    int32_t width = 0, height = 0;
    bool arabic = false;
    TextRect frame;  // the chart's frame: left, top, right, bottom
    std::string title;
    std::string temperatureCaption;  // empty: none (unknown language)
    int32_t captionShift = 25;
    std::string humidityCaption, dewCaption;
    struct Tick {
        int32_t at;  // x of a temperature, y of a humidity or a dew point
        std::string text;
    };
    std::vector<Tick> temperatureTicks, humidityTicks, dewTicks;
    struct Zone {
        int32_t x, y;  // the label's top-left
        std::string text;
    };
    std::vector<Zone> zones;
    std::string zoneLabels[10], zoneNames[10];
    std::string months[12];
    struct Recommendation {
        std::string text;
        bool heading;
    };
    std::vector<Recommendation> recommendations;
    // A curve of a family with its label: 0 relative humidity, 1 enthalpy, 2 specific
    // volume, 3 wet bulb; its images in pixels from -10 to 55 °C.
    struct Curve {
        int32_t family;
        std::string text;
        std::vector<std::pair<double, double>> points;
    };
    std::vector<Curve> curves;
};
// The least width of the recommendations' column, in pixels: narrower, it is left out.
constexpr int32_t PSYCHRO_COLUMN_ROOM = 160;
// The swatch of a month whose name was left out.
constexpr int32_t PSYCHRO_NO_SWATCH = INT32_MIN;
struct PsychroTexts {
    std::vector<ChartText> texts;
    int32_t monthSwatchX[12], monthSwatchY[12];  // the swatch's first end, or PSYCHRO_NO_SWATCH
    bool swatchLeft;  // the swatch runs 10 pixels to the right of its first end
};
PsychroTexts PsychroChartTexts(const PsychroTextInput& in, const TextMeasurer& measure);
