#pragma once
// What the plan view's element drawers draw, computed as plain points and lines so that
// the GL layer only issues them. No function here touches OpenGL or the toolkit.
#include <cstdint>
#include <vector>

#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/vector.h"

struct WallRecord;
struct BeamRecord;

struct PlanColour {
    double r, g, b;
};

struct PlanLine {
    Vec4 a, b;
};

// Line stipple words, indexed by a stipple index 0..5; index 0 is a solid line. Always
// drawn with the repeat factor 3.
extern const uint16_t g_stipplePatterns[6];
constexpr int32_t PLAN_STIPPLE_FACTOR = 3;

// The pattern of a stipple index, 0 for a solid line (index 0 or one that has no entry).
uint16_t PlanStipplePattern(int32_t index);
// The ramp entry for a task completion in percent; values outside 0..100 take the
// nearest end rather than reading past the table.
int32_t PlanValueRampEntry(double completion);
PlanColour PlanPaletteColour(uint32_t index);

constexpr PlanColour PLAN_GREY = {0.75, 0.75, 0.75};
constexpr PlanColour PLAN_BLACK = {0.0, 0.0, 0.0};

// The line colour rule shared by the drawers: other floors grey, then the selection, then
// the Sequence colouring of built elements (hasTask 0: an element without a task keeps
// its own colour), then the element's own colour.
PlanColour PlanLineColour(int32_t onCurrentFloor, int32_t selected, const PlanColour& selection,
                          int32_t sequenceOn, int32_t hasTask, double completion, const PlanColour& own);

// The axis and outline of a wall or beam, as the drawers read them.
struct PlanAxis {
    Vec4 start, end;
    Vec4 corners[4];  // c0 start of side 1, c1 end of side 1, c2 end of side 2, c3 start of side 2
    double thickness;
};
PlanAxis PlanAxisOfWall(const WallRecord* wall);
PlanAxis PlanAxisOfBeam(const BeamRecord* beam);

// The two short lines that close a change of width where two members continue in one
// line (the other member starts where this one ends); empty otherwise.
std::vector<PlanLine> PlanJointStep(const PlanAxis& self, const PlanAxis& next);

struct PlanMemberFigure {
    PlanLine side1;
    std::vector<PlanLine> lines;  // side 2, layer lines (walls), caps and joint step
};
// layers: the thicknesses of the composite's layers, side 1 first; a wall of n layers gets
// n - 1 lines. A composite without thickness gets none. next: the member continuing at
// the end joint, or null.
PlanMemberFigure PlanMemberLines(const PlanAxis& axis, const std::vector<double>& layers, int32_t startClosed,
                                 int32_t endClosed, const PlanAxis* next);
// The figures of a record: caps and the joint neighbour read from its junctions.
PlanMemberFigure PlanWallFigure(const WallRecord* wall);
PlanMemberFigure PlanBeamFigure(const BeamRecord* beam);

// The four corners of a post's outline, counter-clockwise.
std::vector<Vec4> PlanPostOutline(const Vec4& position, double length, double width, double angleDegrees);

// The points a curve draws: its stored path for smoothing 0 and 1, else the smoothed path.
std::vector<Vec4> PlanCurvePoints(const PathRecord* path, int32_t smoothing);
// Whether a slab or curve with this smoothing draws a smoothed copy.
inline int32_t PlanUsesSmoothing(int32_t smoothing) { return smoothing > 1 ? 1 : 0; }
// The point size of the dots filling a curve's joints; 0 leaves the size as it is.
inline int32_t PlanCurveDotSize(int32_t width) { return width - 2 > 0 ? width - 2 : 0; }

// A slab's contours, outer boundary first, each in path order: the stored region for
// smoothing 0 and 1, else the smoothed region. The outline draws them as they are.
std::vector<std::vector<Vec4>> PlanSlabContours(const RegionRecord* region, int32_t smoothing);
