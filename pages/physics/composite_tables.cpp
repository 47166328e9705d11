/*
 * Works out the numbers and edit decisions behind the composite page, with plain values in and out
 * and no drawing. CompositeSectionProfile turns a composite and two air temperatures into the heat
 * flow and the boundary temperatures of its section. The three cell functions map an edited grid
 * cell to a CellDecision, built by Run or Refuse; they change no record, so the caller has to
 * carry the decision out. PhaseShiftReadAt goes from a chart pixel back to thickness and time.
 */
#include "pages/physics/composite_tables.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/list.h"
#include "model/composite.h"
#include "model/material.h"
#include "widgets/chart_mapping.h"

CatalogueSelection g_catalogueSelection;

SectionProfile CompositeSectionProfile(const CompositeRecord* composite, int32_t direction, double ti, double te)
{
    SectionProfile p;
    const int32_t d = direction < 0 || direction > 2 ? 0 : direction;
    // Rsi in m²K/W for horizontal, upward and downward flow. With u = 0.5, ti = 20 and te = -10
    // the flow is 15 W/m², so the inside surface lies at 20 - 0.13 * 15 = 18.05 degrees.
    static const double kInside[3] = {0.13, 0.10, 0.17};
    p.u = CompositeTransmittance(composite, d);
    p.q = p.u * std::fabs(ti - te);
    p.insideFirst = d != 1;
    std::vector<const LayerRecord*> layers;
    for (LayerRecord* layer : ListItems<LayerRecord>(composite->layers)) layers.push_back(layer);
    const int32_t n = static_cast<int32_t>(layers.size());
    for (int32_t i = 0; i < n; i++) p.layerOrder.push_back(p.insideFirst ? n - 1 - i : i);
    if (ti == te) return p;

    // Walk from the inside air through Rsi and then each layer, inside layer first; the
    // last boundary sits Rse above the outside air.
    const double flow = p.u * (ti - te);
    std::vector<double> inward(n + 1);  // boundary k: after k layers counted from inside
    // Unlike q, flow keeps its sign, so with ti below te the temperatures rise towards the
    // outside.
    inward[0] = ti - kInside[d] * flow;
    for (int32_t k = 1; k <= n; k++) {
        // Layers are stored outside first, so counting from the inside reads the list backwards:
        // with n = 3, k = 1 takes index 2. A layer without a material adds no resistance and keeps
        // the temperature level.
        const LayerRecord* layer = layers[n - k];
        const double r = layer->material ? MaterialResistance(layer->material, layer->thickness, d) : 0.0;
        inward[k] = inward[k - 1] - r * flow;
    }
    if (p.insideFirst) {
        p.temperatures = inward;
    } else {
        p.temperatures.assign(inward.rbegin(), inward.rend());
    }
    return p;
}

std::string TimeLagText(double hours)
{
    if (!std::isfinite(hours)) return "\xE2\x80\x94";
    const long minutes = std::lround(hours * 60.0);
    char text[64];
    std::snprintf(text, sizeof text, "%ld:%02ld", minutes / 60, std::labs(minutes % 60));
    return text;
}

std::string NumberText(double value, int32_t decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::clamp(decimals, 0, 15)), value);
    return text;
}

std::string DecrementText(double factor, int32_t decimals) { return NumberText(100.0 * factor, decimals); }

std::vector<int32_t> CatalogueColumnWidths(CatalogueGrid grid, int32_t width)
{
    struct Shape {
        int32_t columns, wide, threshold;  // wide columns (70) after column 0; the rest are 40
    };
    static const Shape kShapes[3] = {{9, 7, 590}, {6, 5, 410}, {15, 9, 730}};
    const Shape& s = kShapes[grid];
    std::vector<int32_t> widths(s.columns, 40);
    for (int32_t c = 1; c <= s.wide; c++) widths[c] = 70;
    // Up to the threshold column 0 stays at 60; beyond it, it takes the spare width. In the
    // composites grid the other columns need 7 * 70 + 40 = 530, so a width of 800 gives 800 - 531
    // = 269 and the columns fill 799 pixels.
    widths[0] = width <= s.threshold ? 60 : width - (s.threshold - 59);
    return widths;
}

namespace {

bool Duplicate(const std::vector<std::string>& names, const std::string& text)
{
    return std::find(names.begin(), names.end(), text) != names.end();
}

CellDecision Run(int32_t tool, int32_t x, int32_t y)
{
    CellDecision d;
    d.tool = tool;
    d.x = x;
    d.y = y;
    return d;
}

CellDecision Refuse(int32_t message)
{
    CellDecision d;
    d.refuse = message;
    return d;
}

// The number a text begins with, read in the C locale; 0 when it begins with none.
double LeadingNumber(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    return end == start || !std::isfinite(v) ? 0.0 : v;
}

}  // namespace

CellDecision CompositeCellDecision(const std::vector<std::string>& names, int32_t row, const std::string& text,
                                   bool targetHasUsers)
{
    const int32_t index = row - 1;
    const bool target = index >= 0 && index < static_cast<int32_t>(names.size());
    // A row past the list, such as row 4 with three names, asks for a new record through tool 126.
    if (!target) return Duplicate(names, text) ? Refuse(1005) : Run(126, 0, 0);
    if (!text.empty()) return Duplicate(names, text) ? Refuse(1008) : Run(127, 0, index);
    return targetHasUsers ? Refuse(1014) : Run(128, 0, index);
}

CellDecision LayerCellDecision(int32_t layerCount, int32_t row, int32_t column, const std::string& text)
{
    const int32_t index = row - 1;
    const bool target = index >= 0 && index < layerCount;
    if (column == 0) return target ? Run(131, 0, index) : Run(130, 0, 0);
    if (column != 1 || !target) return CellDecision{};
    if (!text.empty()) return Run(132, 0, index);
    return row == 1 ? Refuse(1029) : Run(133, 0, index);
}

CellDecision MaterialCellDecision(const std::vector<std::string>& names, int32_t row, int32_t column,
                                  const std::string& text, bool targetHasUsers)
{
    const int32_t index = row - 1;
    const bool target = index >= 0 && index < static_cast<int32_t>(names.size());
    const double value = LeadingNumber(text);
    CellDecision d;
    if (column == 0) {
        if (!target) d = Duplicate(names, text) ? Refuse(1033) : Run(134, 0, 0);
        else if (!text.empty()) d = Duplicate(names, text) ? Refuse(1036) : Run(135, 0, index);
        // The first material is the air layer that composites' resistances rely on.
        else d = targetHasUsers || index == 0 ? Refuse(1042) : Run(137, 0, index);
    } else if (target && column >= 1 && column <= 13) {
        // Density, conductivity and heat capacity divide the thermal values: never 0.
        const bool divisor = column >= 1 && column <= 3;
        // Text without a number counts as 0, so "abc" is refused in column 2 but runs tool 136
        // with x = 4 and value 0 in column 5.
        d = value < 0.0 || (divisor && value == 0.0) ? Refuse(1039) : Run(136, column - 1, index);
    }
    // Set last because Run and Refuse each build a new decision whose value is 0.
    d.value = value;
    return d;
}

bool PhaseShiftReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double* millimetres, double* hours)
{
    if (!ChartInFrame(width, height, px, py)) return false;
    ChartMapping mapping;
    // The vertical axis runs in minutes, 900 of them for 15 hours, so a point at 450 reads as 7.5
    // h.
    ChartMappingMake(&mapping, width, height, 0.0, 500.0, 0.0, 900.0);
    const Vec4 p = ChartPoint(&mapping, px, py);
    *millimetres = p.x;
    *hours = p.y / 60.0;
    return true;
}
