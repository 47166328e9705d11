#include "views/distribution_key.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "views/plan_labels.h"
#include "widgets/ports.h"

namespace {

std::string Stripped(const std::string& s)
{
    const char* blanks = " \t\r\n";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::vector<std::string> DistributionSplit(const char* text, char separator)
{
    std::vector<std::string> tokens(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == separator) {
            tokens.emplace_back();
        } else {
            tokens.back() += *p;
        }
    }
    return tokens;
}

int32_t DistributionTitleX(int32_t viewWidth, int32_t textWidth) { return viewWidth / 2 - textWidth / 2; }

int32_t DistributionNextColour(int32_t c, int32_t offset)
{
    c += offset;
    while (c > 250) c -= 250;
    return c;
}

std::vector<DistributionRow> DistributionFieldRows(const std::vector<std::string>& fieldNames, int32_t base,
                                                   int32_t offset)
{
    std::vector<DistributionRow> rows;
    int32_t c = base;
    for (size_t i = 0; i + 1 < fieldNames.size(); ++i) {
        if (g_ports.groupColumnSelected(static_cast<int32_t>(i))) rows.push_back(DistributionRow{fieldNames[i + 1], c});
        c = DistributionNextColour(c, offset);
    }
    return rows;
}

std::vector<DistributionRow> DistributionClassRows(const char* intervals, const char* labels, const int32_t* counts,
                                                   int32_t countLength, int32_t field, int32_t decimals, int32_t base,
                                                   int32_t offset)
{
    std::vector<DistributionRow> rows;
    if (field == 0) return rows;
    std::vector<std::string> bounds = DistributionSplit(intervals, '-');
    std::vector<std::string> names = DistributionSplit(labels, '\t');
    double lower = std::strtod(bounds[0].c_str(), nullptr);
    int32_t c = base;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        double upper = std::strtod(bounds[k + 1].c_str(), nullptr);
        std::string label = k < names.size() ? Stripped(names[k]) : std::string();
        if (label.empty()) {
            label = "[" + PlanFormatDecimals(lower, decimals) + "-" + PlanFormatDecimals(upper, decimals) + "]";
        }
        // The counts come from the last count of the figures and may cover fewer classes.
        int32_t count = counts && static_cast<int32_t>(k) < countLength ? counts[k] : 0;
        if (count != 0) {
            rows.push_back(DistributionRow{label, c});
            c = DistributionNextColour(c, offset);
        }
        lower = upper;
    }
    return rows;
}

DistributionSizes DistributionSizesOf(double maximum, int32_t height, int32_t radius, int32_t decimals)
{
    DistributionSizes sizes{0, "", "", "", 0, 0};
    // A zero maximum, or the lowest double that stands for "no value", gives no scale.
    if (maximum == 0.0 || !std::isfinite(maximum) || std::fabs(maximum) >= DBL_MAX) return sizes;
    double t = std::fabs(maximum);
    int32_t e = 0;
    while (t > 1.0) {
        t /= 10.0;
        ++e;
    }
    double decade = std::pow(10.0, e);
    double largest = (t + 0.05) * decade;
    sizes.shown = 1;
    sizes.v1 = PlanFormatDecimals(largest, decimals);
    sizes.v2 = PlanFormatDecimals(t * 0.5 * decade, decimals);
    sizes.v3 = PlanFormatDecimals(t * 0.25 * decade, decimals);
    sizes.square = static_cast<int32_t>(height * largest / maximum);
    sizes.circle = static_cast<int32_t>(radius * largest / maximum);
    return sizes;
}
