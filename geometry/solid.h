#pragma once
// The 3D body of the system: a closed triangle mesh with shared vertices, a colour, a
// texture and the inverse of every transformation applied since it was made.
#include <cstdint>
#include <new>

#include "geometry/bounding_box.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/vector.h"
#include "base/list.h"

struct MaterialRecord;

// What made a solid; the last operation that produced it wins.
enum SolidShapeCode : int32_t {
    SOLID_SHAPE_DEFAULT = 2,
    SOLID_SHAPE_UNION = 4,
    SOLID_SHAPE_SUBTRACTION = 8,
    SOLID_SHAPE_INTERSECTION = 16,
    SOLID_SHAPE_BOX = 32,
    SOLID_SHAPE_CONE = 64,
    SOLID_SHAPE_POINTED_ARCH = 128,
    SOLID_SHAPE_CYLINDER = 256,
    SOLID_SHAPE_TUBE = 512,
    SOLID_SHAPE_OCTAHEDRON = 1024,
    SOLID_SHAPE_EXTRUSION = 2048,
    SOLID_SHAPE_PRISM = 4096,
    SOLID_SHAPE_SPHERE = 16384,
    SOLID_SHAPE_TETRAHEDRON = 32768,
    SOLID_SHAPE_TORUS = 65536,
    SOLID_SHAPE_VAULT = 262144,
    SOLID_SHAPE_HEMISPHERE = 524288,
    SOLID_SHAPE_DOME = 1048576,
    SOLID_SHAPE_ARROW = 2097152,
    SOLID_SHAPE_REVOLUTION = 4194304,
    SOLID_SHAPE_SHELL = 8388608,
    SOLID_SHAPE_LOFT = 16777216,
};

// Which producer owns a solid in the document's list.
enum SolidOrigin : int32_t {
    SOLID_ORIGIN_NEW = 2,
    SOLID_ORIGIN_MAQUETTE = 4,
    SOLID_ORIGIN_PROCEDURE = 8,
    SOLID_ORIGIN_3DS = 16,
    SOLID_ORIGIN_ELEMENT_PROCEDURE = 32,  // an element's or a task's own procedure, rebuilt with the maquette
    SOLID_ORIGIN_PART_SCRIPT = 64,
};

struct SolidRecord {
    int32_t ownerId;      // element id, 0 for none
    int32_t shapeCode;    // SolidShapeCode
    int32_t originFlags;  // SolidOrigin
    int32_t selected;
    char name[256];
    List* vertices;  // PointNode, owned
    List* faces;     // FaceRecord, owned
    BoundingBox box;
    Matrix4 matrix;  // maps current coordinates back to those at creation
    double colour[4];
    int32_t texture;
    double textureScale;
    MaterialRecord* material;  // not owned
    int32_t tag;  // a number a script designates the solid by; 0 at creation
    // Made by a text every copy of a shared document applies (a peer's): its place among the
    // solids such texts made, counted from 1 as they were made; 0 for any other. Such a text
    // sees these solids alone and numbers them in that order, which every copy has whatever
    // it built, cut or ran of its own, and wherever its list holds them (a build puts the
    // translucent last). Set when a text appends the solid; a copy of it holds 0.
    int64_t everyCopy;
};

// How many solids made by a text every copy applies (everyCopy set) were destroyed so far: who
// keeps a list of them knows when to look at the document's again.
extern uint64_t g_everyCopySolidsGone;

// An empty white solid; null when memory runs out.
SolidRecord* SolidCreate();
// Destroys the solid with its vertices and faces and nulls the pointer.
void SolidDestroy(SolidRecord** solid);
// SolidDestroy a face and a vertex at a time, a unit charged to `meter` (when given) for each:
// a slab of a million faces took a fifth of a second to free. It never stops, whatever the
// meter says: a solid is never left half freed.
struct WorkMeter;
void SolidDestroyCharged(SolidRecord** solid, WorkMeter* meter);
// A solid a builder made in part and drops because the stop seam said stop. Stopped by the
// user's Escape (the seam is the user's, g_workUsersEscape), the window is to answer the key
// at once, and a slab's half-made extrusion is millions of records that take a tenth of a
// second to free one by one: while the interface has g_solidDropsWait in place, such a solid
// is kept whole, reachable from nothing but the waiting list, and the interface is told, to
// free it once the window has answered (SolidDropsFree). Otherwise, or when a count follows
// the solid (everyCopy), it is destroyed now. Nulls the pointer.
void SolidDrop(SolidRecord** solid);
// Told when a dropped solid is left waiting; null: every dropped solid is destroyed at once.
extern void (*g_solidDropsWait)();
// Frees the dropped solids that wait, oldest first, about `items` of their vertices and faces
// (UINT64_MAX: all of them); a solid is let go of its records in slices, then whole. Returns
// how many of their vertices and faces still wait.
uint64_t SolidDropsFree(uint64_t items);
// A new empty solid that a builder which may throw holds while it makes it: destroyed on the
// way out unless released whole. Throws std::bad_alloc when memory runs out.
class SolidHold {
public:
    SolidHold() : solid_(SolidCreate())
    {
        if (!solid_) throw std::bad_alloc();
    }
    ~SolidHold() { SolidDestroy(&solid_); }
    SolidHold(const SolidHold&) = delete;
    SolidHold& operator=(const SolidHold&) = delete;
    SolidRecord* get() const { return solid_; }
    SolidRecord* Release()
    {
        SolidRecord* solid = solid_;
        solid_ = nullptr;
        return solid;
    }

private:
    SolidRecord* solid_;
};
// SolidDestroy in the shape of a list's item free function, for the lists that own solids.
void SolidFreeItem(void** slot);
// A deep copy of the faces and the vertices they use; not selected. Null when memory runs
// out, rather than a copy with faces missing.
SolidRecord* SolidCopy(const SolidRecord* solid);
// The vertex at the point's position (within EPSILON), appended when there is none; its
// mark is set in both cases.
PointNode* SolidAddVertex(SolidRecord* solid, const Vec4* point, int32_t mark);
// Appends the triangle of three vertices of the solid; null, adding nothing, when two
// corners coincide or the area is EPSILON or less.
FaceRecord* SolidAddFace(SolidRecord* solid, PointNode* a, PointNode* b, PointNode* c);
void SolidUpdateFaces(SolidRecord* solid);
double SolidArea(const SolidRecord* solid);
// Signed volume; positive for a closed mesh of outward faces.
double SolidVolume(const SolidRecord* solid);
void SolidCentroid(Vec4* out, const SolidRecord* solid);
// 1 when faces + vertices - edges = 2. Leaves the vertices' neighbour lists filled. The
// work, in proportion to the faces, is charged to the work seam (base/work.h): 0 when it
// says stop.
int32_t SolidCheckEuler(SolidRecord* solid);
void SolidTranslate(SolidRecord* solid, double tx, double ty, double tz);
void SolidRotate(SolidRecord* solid, double rx, double ry, double rz);
void SolidScale(SolidRecord* solid, double sx, double sy, double sz);
void SolidTransform(SolidRecord* solid, const Matrix4* m);
