#pragma once
// The part of a closed solid on one side of a plane, cut where it is exact. Each face is
// clipped by the plane on its own, a crossing made once for the edge it lies on so that the
// faces on either side of the edge share it; the face in the plane is the region the clipped
// faces leave open there, triangulated in that plane with the planar union's exact
// predicates. No tolerance of the solid's size takes part: a hole as thin as the rounding of
// the coordinates is cut as any other, near the origin or far from it. Where that face cannot
// be made so (the solid's surface crossing itself near the plane), an exact boolean cuts it.
#include <cstdint>

#include "base/work.h"
#include "geometry/solid.h"
#include "geometry/vector.h"

enum SolidSectionOutcome : int32_t {
    SOLID_SECTION_MADE = 0,
    // Not closed, nothing on the kept side, or a section this cut cannot make (the plane's
    // face crossing itself, memory run out): the caller cuts it another way.
    SOLID_SECTION_NOT_MADE = 1,
    // The meter said stop; nothing is kept.
    SOLID_SECTION_STOPPED = 2,
    // The solid is no closed mesh of shared corners: no exact cut is defined for it.
    SOLID_SECTION_OPEN = 3,
    // Nothing of the solid lies further than reach in front of the plane: nothing is kept.
    SOLID_SECTION_NONE_KEPT = 4,
};

// The place a solid between lo and hi (its extent) is cut about: the world less it is the
// solid's own frame, where coordinates far from the origin cost no precision. A multiple of a
// power of two no smaller than the solid, on each axis where the solid lies further out than a
// thousand of those, so that a point less it, and back, is exact; elsewhere 0, a cut there made
// as it always was.
Vec4 SolidSectionLocalOrigin(const Vec4& lo, const Vec4& hi);

// p (a point less the solid's origin) taken into frame as every cut here takes it: from the
// point frame takes to its own origin, so that a point lies at the one place in the frame
// whichever solid it is a corner of (the cut's or the part it kept).
void SolidSectionFrame(Vec4* p, const Matrix4& frame);

// The solid's part where frame takes its points, less origin, to y >= 0 (frame: a rotation and
// a translation, the plane in the solid's own frame), into *out (new, the caller's; the solid's
// origin flags, no other attribute; placed back by origin), when the outcome is
// SOLID_SECTION_MADE. Points within reach of the plane (the coordinates' resolution in that
// frame, CoordinateResolution) are taken to lie in it. Charges the meter about a unit per
// vertex and face looked at and per point of the plane's face triangulated.
SolidSectionOutcome SolidSectionKeep(const SolidRecord* solid, const Matrix4& frame, double reach, WorkMeter* meter,
                                     SolidRecord** out, const Vec4& origin = Vec4{0, 0, 0, 1});

// The same part made by an exact boolean (the solid's mesh clipped by the plane on an exact
// kernel, its points rounded once at the end), for a closed solid the face-by-face cut could
// not make. Not made where the solid's surface crosses itself near the plane or the result
// is not a manifold. Charges the meter ahead of the boolean, which runs whole, about what it
// takes.
SolidSectionOutcome SolidSectionKeepExact(const SolidRecord* solid, const Matrix4& frame, WorkMeter* meter,
                                          SolidRecord** out, const Vec4& origin = Vec4{0, 0, 0, 1});

// Whether a part some cut kept (kept, frame and origin as above) is one to keep: closed, each
// edge between two places taken as often one way as back, and nothing of it further than reach
// behind the plane. SOLID_SECTION_MADE when it is, SOLID_SECTION_NOT_MADE when not,
// SOLID_SECTION_STOPPED when the meter said stop. Charges about a unit per vertex and face, and
// a sort of the vertices.
SolidSectionOutcome SolidSectionCheck(const SolidRecord* kept, const Matrix4& frame, double reach, WorkMeter* meter,
                                      const Vec4& origin = Vec4{0, 0, 0, 1});
