#pragma once
// Where each physics chart puts its texts, from the texts and the chart's geometry,
// measured with the callback the chart draws with. No toolkit here: the renderers draw
// what these return, and tests check it with fixed metrics or a real context.
#include <cstdint>
#include <string>
#include <vector>

#include "pages/physics/chart_text.h"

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
