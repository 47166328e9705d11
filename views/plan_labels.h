#pragma once
// Texts and placements of the plan view's element labels and markers.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/bounding_box.h"
#include "geometry/vector.h"

struct Chromosome;
struct ElementHeader;

// A number printed with the given decimals ("C" numeric locale).
std::string PlanFormatDecimals(double value, int32_t decimals);
// The element's first attribute text, null when it has none.
const char* PlanFirstAttribute(const ElementHeader* element);

struct PlanDimensionLabel {
    std::string text;  // the attribute text, or the length when there is none or it is empty
    double angle;      // degrees, the direction from start to end
};
PlanDimensionLabel PlanDimensionLabelOf(const Vec4& start, const Vec4& end, const char* attribute, int32_t decimals);
// The shift, in whole pixels, that centres a label of width textWidth on the middle of a
// line from lineA to lineB.
void PlanLabelCentring(const Vec4& lineA, const Vec4& lineB, int32_t textWidth, int32_t* dx, int32_t* dy);

// The point size of a text element's label: 0.8 of its model height in pixels; 0 or less
// draws nothing.
int32_t PlanTextPointSize(double height, double unitsPerPixel);

// Samples per span of the camera path: frames shared over the spans, at least one per camera.
uint32_t PlanCameraPathSamples(uint32_t frames, uint32_t cameras);
// The camera body's eight pixel corners at the eye (ex, ey), facing the window direction g.
std::vector<Vec4> PlanCameraBody(double ex, double ey, double g);

struct PlanRectangle {
    Vec4 min, max;  // model corners
};
// The optimiser's placement of each space: four genes per space (column, row, width and
// height in cells). Empty when there is no layout, or when the chromosome holds fewer
// genes than the spaces need (an optimisation of another kind, or spaces added since).
std::vector<PlanRectangle> PlanSpaceLayout(const Chromosome* best, int32_t spaces, int32_t rows,
                                           const BoundingBox& box, double cell);
