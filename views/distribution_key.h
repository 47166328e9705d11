#pragma once
// The key of the plan view's Distribution overlay: title, source line and legend rows.
#include <cstdint>
#include <string>
#include <vector>

// A text split at every separator, keeping empty tokens, also the one after a final
// separator.
std::vector<std::string> DistributionSplit(const char* text, char separator);

// Left end of the title: centred on the view.
int32_t DistributionTitleX(int32_t viewWidth, int32_t textWidth);
// The colour index after c in the overlay's sequence, kept within the palette.
int32_t DistributionNextColour(int32_t c, int32_t offset);

struct DistributionRow {
    std::string label;
    int32_t colour;  // palette index of the swatch
};

// One row per field after the first whose column is selected; every field advances the
// colour, shown or not, so that the rows match the figures.
std::vector<DistributionRow> DistributionFieldRows(const std::vector<std::string>& fieldNames, int32_t base,
                                                   int32_t offset);
// One row per class that holds members: intervals are the class bounds separated by "-",
// labels one per class separated by tabs (an empty one shows the bounds). counts holds
// countLength entries; classes beyond them count as empty. No rows for field 0.
std::vector<DistributionRow> DistributionClassRows(const char* intervals, const char* labels, const int32_t* counts,
                                                   int32_t countLength, int32_t field, int32_t decimals, int32_t base,
                                                   int32_t offset);

struct DistributionSizes {
    int32_t shown;  // 0: the maximum gives no scale (zero, or no member has a value)
    std::string v1, v2, v3;
    int32_t square;  // side of the largest square
    int32_t circle;  // radius of the largest circle
};
DistributionSizes DistributionSizesOf(double maximum, int32_t height, int32_t radius, int32_t decimals);
