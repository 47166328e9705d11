#pragma once
// The plan's elements as vertex arrays: one build walks the document and turns every
// drawer's lines and fills into coloured vertices and a list of draw steps in painting
// order, so that a paint only replays them. Built again only when the document may have
// changed; a pointer moving over the plan repaints from the same arrays.
//
// Rasters and symbols stay out of the arrays: a raster is a texture uploaded for the
// draw, and a symbol keeps its size in pixels, so it depends on the zoom. The steps mark
// where each floor's rasters and symbols go, by the floor's place in the floors list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "views/plan_drawing.h"

struct DocumentState;
struct ElementHeader;
struct FloorRecord;

struct PlanVertex {
    float x, y, z;
    uint8_t rgba[4];
};

enum PlanStepKind : int32_t {
    PLAN_STEP_ARRAYS,   // draw vertices [first, first + count)
    PLAN_STEP_RASTERS,  // the rasters of floor `floorIndex`
    PLAN_STEP_SYMBOLS,  // the symbols of floor `floorIndex`
};

enum PlanPrimitive : int32_t { PLAN_LINES, PLAN_LINE_STRIP, PLAN_LINE_LOOP, PLAN_TRIANGLES, PLAN_POINTS };

struct PlanStep {
    PlanStepKind kind;
    PlanPrimitive primitive;
    float lineWidth;
    uint16_t stipple;    // 0: a solid line
    float pointSize;
    int32_t edgesOnly;   // triangles drawn as their outlines
    int32_t depthTest;   // the solids' wireframe
    uint32_t first, count;
    int32_t floorIndex;
};

struct PlanGeometry {
    std::vector<PlanVertex> vertices;
    std::vector<PlanStep> steps;
};

// What the colours depend on besides the records.
struct PlanDrawSettings {
    int32_t sequence;  // the Sequence display switch
    PlanColour selection;
    PlanColour background;  // what an opening paints over its wall with
};

// The solids, then every floor up to the current one, lowest first.
void PlanGeometryBuild(const DocumentState* d, const PlanDrawSettings& settings, PlanGeometry* out);

// Each element's share of the arrays as last built, with a fingerprint of what it was
// built from, so that an edit builds again only the elements it changed.
class PlanGeometryCache {
public:
    PlanGeometryCache();
    ~PlanGeometryCache();
    PlanGeometryCache(const PlanGeometryCache&) = delete;
    PlanGeometryCache& operator=(const PlanGeometryCache&) = delete;
    void Clear();
    // The arrays as the last update left them.
    const PlanGeometry& Arrays() const;
    struct Impl;

private:
    friend size_t PlanGeometryUpdate(const DocumentState*, const PlanDrawSettings&, PlanGeometryCache*);
    friend void PlanGeometryBuild(const DocumentState*, const PlanDrawSettings&, PlanGeometry*);
    std::unique_ptr<Impl> impl_;
};

// Brings the cache's arrays to what PlanGeometryBuild gives, building again only the
// elements whose records (or what their picture reads of their neighbours) changed since
// the last update. A rebuilt element that draws as many vertices as before is written
// over its old ones; otherwise the arrays are joined again from the pieces. Returns how
// many pieces were built (the solids count as one).
size_t PlanGeometryUpdate(const DocumentState* d, const PlanDrawSettings& settings, PlanGeometryCache* cache);

// The symbols of one floor at the present zoom (model units per pixel along x and y).
void PlanSymbolsBuild(const FloorRecord* floor, const FloorRecord* current, const PlanDrawSettings& settings,
                      double unitsX, double unitsY, PlanGeometry* out);

// One slab, curve or symbol as the plan draws it (other kinds give nothing): what an
// overlay that recolours elements draws again.
void PlanElementBuild(const DocumentState* d, const ElementHeader* element, const PlanDrawSettings& settings,
                      double unitsX, double unitsY, PlanGeometry* out);

// Triangles (three points each) covering the contours under the odd winding rule: the
// first contour the outline, the others holes. Empty for contours that do not enclose
// anything.
std::vector<Vec4> PlanTessellate(const std::vector<std::vector<Vec4>>& contours);
