#pragma once
// The union of prisms that share an axis and their two end planes, such as a wall's
// openings cut through it: their outlines are united in the end plane, near ones first, a
// few at a time (the planar union a slab's holes are made with), and the union is one prism
// again. Outlines that all cross one another so cost about the points of the unions made on
// the way times their logarithm, not their crossings, and the union has no face that lies in
// another's plane for a boolean to settle pair by pair.
#include <cstddef>

#include "base/work.h"
#include "geometry/solid.h"

// True with *out the union, faces outward, its points those of the prisms' outlines where
// they are corners of the union; false with *out null when the solids are not all prisms
// of one axis and the same two end planes (within tol). Charges the meter about a unit per
// face read and point united; leaves by solid_boolean::BooleanStopped when it says stop,
// and by std::bad_alloc when memory runs out, nothing kept.
bool PrismsUnite(const SolidRecord* const* prisms, size_t count, double tol, WorkMeter* meter, SolidRecord** out);

// base less the union of the prisms, when base is a prism of their axis (a plain wall's box)
// and every prism reaches through both its end planes, or stops within a rounding of the
// coordinates of them (a cut's point that near one of base's lines is put on it): the
// difference of the outlines in the end plane, one prism again, exact and closed however the
// prisms lie (overlapping, touching, past base's edges). As PrismsUnite otherwise; *out may
// have no faces.
bool PrismSubtractAll(const SolidRecord* base, const SolidRecord* const* prisms, size_t count, double tol,
                      WorkMeter* meter, SolidRecord** out);
