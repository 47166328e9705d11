#pragma once
// The facade view's hidden-line picture, free of OpenGL: which edges of a solid the view
// draws black and which of its faces are the grey section faces, so that both are tested
// without a window.
#include <unordered_map>
#include <vector>

#include "base/work.h"
#include "geometry/vector.h"

struct FaceRecord;
struct PointNode;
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
// The work, in proportion to the solid's faces, is charged to meter when there is one (three
// units for each face, one for each vertex and each link of a corner to another, and one for
// each 64 bytes of the tables it fills); a picture is never left half made, so the meter's
// answer is not asked.
std::vector<FacadeSegment> FacadeEdgeSegments(SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                                              WorkMeter* meter = nullptr);

// The edges of each solid as last found, found again only when something they follow from
// differs: the solid's vertices in list order with their positions, its faces in list order
// with their corners and normals, the normal or the offset. Solids are edited in place by
// many hands (the section, the scripts, the transformations), so each use compares all of
// that, bit for bit, with what the edges were found from: a walk of the lists, much cheaper
// than finding the edges, and no stamp that an edit could forget to move. The edges of a
// solid with a face's corner missing from its vertex list are found at every use.
//
// The user's builds find the edges of what they made before the paint does, charged to the
// work meter and under Escape (Prepare): a solid whose finding was stopped, or that the stop
// left unreached (Hold), is drawn without its edges until a later preparation finds them,
// unless its lists change size meanwhile; the paint does not find them on nobody's time.
class FacadeEdgeCache {
public:
    // FacadeEdgeSegments(solid, normal, offset), found again only when it would differ; none
    // for a solid held.
    const std::vector<FacadeSegment>& Segments(SolidRecord* solid, const Vec4& normal, const Vec4& offset);
    // Finds the edges Segments would give, charging `meter` for the finding and the walks
    // that compare and keep them. False when the meter said stop before they were found: the
    // solid is then held.
    bool Prepare(SolidRecord* solid, const Vec4& normal, const Vec4& offset, WorkMeter* meter);
    // Draws the solid without its edges until a preparation finds them.
    void Hold(const SolidRecord* solid);
    // Forgets the solids not asked for since the last sweep (deleted ones among them).
    void Sweep();
    // How many times the edges were found (or their finding begun), not taken as kept.
    size_t Found() const { return found_; }
    // How many solids are held.
    size_t Held() const;

private:
    struct Corners {
        const PointNode *a, *b, *c;
        Vec4 normal;
    };
    struct Entry {
        Vec4 normal, offset;
        std::vector<const PointNode*> vertices;
        std::vector<Vec4> positions;
        std::vector<Corners> faces;
        std::vector<FacadeSegment> segments;
        bool found = false, asked = false;
        // Held: the sizes of the solid's lists when it was.
        bool held = false;
        size_t heldVertices = 0, heldFaces = 0;
    };
    // Both charge `meter`, when given, a unit for each vertex and face they walk.
    static bool Unchanged(const Entry& e, const SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                          WorkMeter* meter = nullptr);
    static bool StillHeld(const Entry& e, const SolidRecord* solid);
    // Finds the edges of the entry's solid and keeps them; false when stopped.
    bool Find(Entry* e, SolidRecord* solid, const Vec4& normal, const Vec4& offset, WorkMeter* meter);
    static void Record(Entry* e, const SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                       WorkMeter* meter = nullptr);
    std::unordered_map<const SolidRecord*, Entry> entries_;
    size_t found_ = 0;  // how many times the edges were found, not taken as kept
};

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
