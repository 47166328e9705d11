#include "pages/planning/decision_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pages/planning/grid_model.h"

int32_t SkillBoxRows(int32_t premises, int32_t consequences) { return std::max(premises, consequences) + 1; }

std::string SkillHeaderText(const std::string& name, int32_t premises, int32_t consequences, bool trained,
                            double finalError, int32_t trainingRows)
{
    char counts[64], error[64], rows[32];
    std::snprintf(counts, sizeof counts, "<%d, %d, ", premises, consequences);
    if (trained) std::snprintf(error, sizeof error, "~%.2e> ", 100 * finalError);
    else std::snprintf(error, sizeof error, "~> ");
    std::snprintf(rows, sizeof rows, "{%d} ", trainingRows);
    return "[" + name + "] " + counts + error + rows;
}

void CriteriaCellPoints(int32_t k, int32_t j, double points[5][2])
{
    const double L = CRITERIA_LABEL_WIDTH, c = CRITERIA_CELL;
    const double x = L + j * c / 2, y = k * c - j * c / 2;
    const double corners[5][2] = {
        {x, y}, {x + c / 2, y - c / 2}, {x + c, y}, {x + c / 2, y + c / 2}, {x + c / 2, y}};
    for (int i = 0; i < 5; ++i) {
        points[i][0] = corners[i][0];
        points[i][1] = corners[i][1];
    }
}

int32_t CriteriaLabelPoints(double unitsPerPixel)
{
    if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel)) return 0;
    const double points = 0.8 / unitsPerPixel * CRITERIA_CELL * 0.6;
    // Far out the labels would be specks and close up they would outgrow every box.
    return static_cast<int32_t>(std::min(72.0, std::max(6.0, std::trunc(points))));
}

std::string CriteriaLabelText(const std::string& name, double area)
{
    char text[64];
    std::snprintf(text, sizeof text, " <%.2f>", area);
    return GridTrim(name) + text;
}

float CriteriaRelationGrey(int32_t value)
{
    switch (value) {
    case 0: return 1.0f;
    case 1: return 0.8f;
    default: return 0.0f;
    }
}
