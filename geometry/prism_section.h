#pragma once
// The part of a prism (two parallel caps, every other face running along one direction: a
// slab, a wall, an opening's frame) on one side of a plane, cut where it is exact. Each face
// is clipped by the plane on its own, a crossing made once for the edge it lies on so that
// the faces on either side of the edge share it; the face in the plane is the region the
// clipped faces leave open there, triangulated in that plane with the planar union's exact
// predicates. No tolerance of the solid's size takes part: a hole as thin as the rounding of
// the coordinates is cut as any other, near the origin or far from it.
#include <cstdint>

#include "base/work.h"
#include "geometry/solid.h"
#include "geometry/vector.h"

enum PrismSectionOutcome : int32_t {
    PRISM_SECTION_MADE = 0,
    // Not a closed prism, nothing on the kept side, or a section this cut cannot make (the
    // plane's face crossing itself, memory run out): the caller cuts it another way.
    PRISM_SECTION_NOT_MADE = 1,
    // The meter said stop; nothing is kept.
    PRISM_SECTION_STOPPED = 2,
};

// The solid's part where frame takes its points to y >= 0 (frame: a rotation and a
// translation), into *out (new, the caller's; the solid's origin flags, no other attribute),
// when the outcome is PRISM_SECTION_MADE. Points within reach of the plane are taken to lie
// in it. Charges the meter about a unit per vertex and face looked at and per point of the
// plane's face triangulated.
PrismSectionOutcome PrismSectionKeep(const SolidRecord* solid, const Matrix4& frame, double reach, WorkMeter* meter,
                                     SolidRecord** out);
