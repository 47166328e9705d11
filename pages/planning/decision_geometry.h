#pragma once
// The geometry and texts of the solver and relationship-matrix pages, free of the toolkit.
#include <cstdint>
#include <string>

// Skill boxes: 5 units wide, one half-unit row for the header and one per premise or
// consequence.
constexpr double SKILL_BOX_WIDTH = 5.0;
constexpr double SKILL_ROW_HEIGHT = 0.5;
int32_t SkillBoxRows(int32_t premises, int32_t consequences);
// "[Door] <2, 1, ~1.50e-01> {4} ": the error in percent once trained, "~> " before.
std::string SkillHeaderText(const std::string& name, int32_t premises, int32_t consequences, bool trained,
                            double finalError, int32_t trainingRows);

// The matrix: label boxes 5 units wide, cells half a unit.
constexpr double CRITERIA_LABEL_WIDTH = 5.0;
constexpr double CRITERIA_CELL = 0.5;
// Corners of cell j of row k: left, bottom, right, top, then the centre, (x, y) each.
void CriteriaCellPoints(int32_t k, int32_t j, double points[5][2]);
// The labels' point size when one pixel covers unitsPerPixel model units: 0 (no label)
// when the view is not measured yet, else kept between 6 and 72 points.
int32_t CriteriaLabelPoints(double unitsPerPixel);
// "Kitchen <12.50>": the name without its end blanks and the area, always two decimals.
std::string CriteriaLabelText(const std::string& name, double area);
// Disc grey of a relation value: white unknown, grey relation, black adjacency.
float CriteriaRelationGrey(int32_t value);
