#pragma once
// The caps of a slab: the plan region inside its outline (wherever it winds) and outside every
// hole, however the holes lie (crossing each other or the outline, nested, touching, outside,
// drawn either way round). The contours' points go into a constrained Delaunay triangulation
// first, then their edges, cut at their crossings as they meet them; holes that cross each
// other many times are united first, by divide and conquer, so that crossings inside their
// union are never made. Faces are kept where the outline winds and no hole does.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/planar_union.h"
#include "geometry/slab_contours.h"
#include "geometry/vector.h"


struct SlabCaps {
    // Plan points (z = 0): the contours' own points as given, then the crossings.
    std::vector<Vec4> points;
    // Counter-clockwise, on indexes into points.
    std::vector<SlabTriangle> triangles;
    // The holes take something out of the outline.
    bool holed = false;
    // The contours' edges that were no edges of the triangulation when put in, and were cut
    // through the triangles that lay across them.
    uint32_t forced = 0;
};

// The region of the contours (the first the outline, the others holes; each taken the way
// round that makes it so) into caps. Triangles flatter than the solids keep are left out,
// and edges shorter than shortest are collapsed first (as is the short side, a few
// nanometres long, of a needle too flat to keep; a needle inside the slab whose short side
// is longer has its longest side flipped instead), so that what comes out builds faces that
// the solids keep. False when nothing is left, or when meter says stop (the work is
// charged as it goes: the points of each union, the triangulation's points and edges, the
// faces told in or out and the triangles kept).
bool SlabCapsTriangulate(const std::vector<std::vector<Vec4>>& contours, double shortest, SlabCaps* caps,
                         WorkMeter* meter);

// The edges of the caps' triangles that no other triangle takes the other way: the region's
// boundary, with the region on its left, as pairs of point indexes, in the triangles' order.
// The work is charged to meter as it goes: none when it says stop (the caller looks).
std::vector<std::pair<uint32_t, uint32_t>> SlabCapsBoundary(const SlabCaps& caps, WorkMeter* meter = nullptr);
