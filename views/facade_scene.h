#pragma once
// The facade view's hidden-line picture, free of OpenGL: which edges of a solid the view
// draws black and which of its faces are the grey section faces, so that both are tested
// without a window.
#include <vector>

#include "base/work.h"
#include "geometry/vector.h"

struct FaceRecord;
struct SolidRecord;

struct FacadeSegment {
    Vec4 from, to;
};

// Faces whose normals lie at least this far from the elevation normal face the viewer; an
// edge-on face (exactly a right angle) does not.
constexpr double FACADE_FACING_ANGLE = 1.5707963268948966;
// Two faces meeting at a smaller angle than this share no visible crease.
constexpr double FACADE_CREASE_ANGLE = 0.017;

// The creases and open borders among the vertices of the faces turned toward a viewer who
// looks along `normal` (the elevation normal), each moved by `offset` toward the viewer.
// The vertex marks and neighbour lists serve as working storage: afterwards every mark is
// -1 and every neighbour list is empty. Nothing for a solid without faces or vertices.
// The work, in proportion to the solid's faces, is charged to meter when there is one (a
// unit for each face, each vertex and each link of a corner to another); a picture is
// never left half made, so the meter's answer is not asked.
std::vector<FacadeSegment> FacadeEdgeSegments(SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                                              WorkMeter* meter = nullptr);

// The offset of the edges: 0.001 view units toward the viewer, for a view matrix whose
// first column has length `scale`; none for a degenerate scale.
Vec4 FacadeEdgeOffset(const Vec4& normal, double scale);

// 1 when the face lies in the vertical plane through `lineStart` with the elevation normal
// (a section face of the cut at the current elevation).
int32_t FacadeIsSectionFace(const FaceRecord* face, const Vec4& normal, const Vec4& lineStart);

// The drag vector of a wheel step with Ctrl or Shift held: a tenth of the visible extent
// from window corner c1 to c2, along the facade line (x and y) with Ctrl, up or down (z)
// with Shift, the direction given by the wheel's rotation.
Vec4 FacadeWheelPan(const Vec4& c1, const Vec4& c2, int32_t ctrl, int32_t shift, int32_t rotation);
