#pragma once
// The symbol pictograms of the plan view and the plan figure of an opening in its wall,
// as plain points and lines for the GL layer.
#include <array>
#include <cstdint>
#include <vector>

#include "views/plan_drawing.h"

struct PlanGlyph {
    int32_t pointCount;
    const int16_t (*points)[2];  // closed polygon, pixel offsets, y up
    int32_t strokeCount;
    const int16_t (*strokes)[4];  // separate lines x0, y0, x1, y1
};

constexpr int32_t PLAN_GLYPH_COUNT = 16;
// Null for a style outside 0..15.
const PlanGlyph* PlanGlyphOf(int32_t style);

// The glyph's polygon and strokes in model units around (x, y), keeping its pixel size:
// unitsX and unitsY are the model units per pixel. Empty for an unknown style.
std::vector<Vec4> PlanGlyphPolygon(int32_t style, double x, double y, double unitsX, double unitsY);
std::vector<PlanLine> PlanGlyphStrokes(int32_t style, double x, double y, double unitsX, double unitsY);

struct PlanOpeningInput {
    Vec4 wallStart, wallEnd;
    Vec4 wallC3;  // start of side 2: the face line runs through it along the wall
    double startOffset, endOffset;
    double frameThickness, glazingThickness;
    double apron;  // 0: a door
    double angle;  // degrees a door leaf stands open
    int32_t hinge;  // 0 start side, 1 end side, 2 two leaves
};

struct PlanOpeningFigure {
    std::vector<std::array<Vec4, 4>> whiteOut;  // quads painted in the background colour
    std::vector<PlanLine> lines;
    std::vector<std::vector<Vec4>> arcs;  // each from the open leaf back to the face, 13 points
};

// Returns 0 and leaves the figure empty when the wall has no length (no direction to
// place the opening on).
int32_t PlanOpeningBuild(const PlanOpeningInput& in, PlanOpeningFigure* out);
