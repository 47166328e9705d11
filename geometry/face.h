#pragma once
// A triangle of a solid's mesh. Its corners belong to the owning solid's vertex list.
#include "geometry/bounding_box.h"
#include "geometry/point_node.h"
#include "geometry/solar.h"
#include "geometry/vector.h"

struct SolidRecord;

// Status of a face in a boolean operation.
enum FaceStatus : int32_t {
    FACE_UNCLASSIFIED = 0,
    FACE_INSIDE = 1,
    FACE_OUTSIDE = 2,
    FACE_SAME = 3,
    FACE_OPPOSITE = 4,
};

struct FaceRecord {
    PointNode* a;  // counter-clockwise seen from outside
    PointNode* b;
    PointNode* c;
    Vec4 normal;  // unit, outward
    BoundingBox box;
    SolidRecord* owner;
    int32_t sunClass;  // 0 (sunniest) .. 11
    int32_t facing;    // turned toward the eye of the picture being traced
    int32_t status;    // FaceStatus
};

// A face on the given corners with its normal and box; not added to any list. Null when
// memory runs out.
FaceRecord* FaceCreate(SolidRecord* solid, PointNode* a, PointNode* b, PointNode* c);
// Frees the face (not its corners) and nulls the pointer.
void FaceDestroy(FaceRecord** face);
void FaceUpdateBox(BoundingBox* box, const FaceRecord* face);
double FaceArea(const FaceRecord* face);
void FaceCentroid(Vec4* out, const FaceRecord* face);
// Distance of the point above the face's plane along its normal.
double FaceSignedDistance(const FaceRecord* face, const Vec4* point);
// 1 when a point of the face's plane lies inside the triangle or on its boundary.
int32_t FaceContainsPoint(const FaceRecord* face, const Vec4* point);

// The face as the containment test reads it, worked out once for many points (the ray
// caster's leaves): the triangle projected across its normal's largest component, each
// edge as the u range it spans (widened by EPSILON) and the line v = c + u k it runs on.
struct FaceOutline {
    int32_t drop;   // the coordinate the projection drops: 0 x, 1 y, 2 z
    int32_t edges;  // bit i: edge i spans more than EPSILON in u and is tested
    double lo[3], hi[3], k[3], c[3];
};
void FaceOutlineOf(const FaceRecord* face, FaceOutline* out);
// FaceContainsPoint of the outline's face, to the last bit.
inline int32_t FaceOutlineContains(const FaceOutline* f, const Vec4* point)
{
    const double u = f->drop == 0 ? point->y : point->x, v = f->drop == 2 ? point->y : point->z;
    bool above = false, below = false;
    for (int i = 0; i < 3; i++) {
        if (!(f->edges >> i & 1) || u < f->lo[i] || u > f->hi[i]) continue;
        const double w = f->c[i] + u * f->k[i];
        if (w > v + EPSILON) above = true;
        else if (w < v - EPSILON) below = true;
        else return 1;
    }
    return above && below ? 1 : 0;
}
// List compare of faces: 0 when g has f's corner positions in the same cyclic order, else 1.
int32_t FaceSameAs(const void* f, const void* g);
// Turns the face over: corners a and b exchanged, normal negated; the box stays.
void FaceFlip(FaceRecord* face);
// Sets the face's sun class from a 13 x 27 sun table (rows 0-11 the months are read).
void FaceSunExposureWithTable(FaceRecord* face, const SpaData table[][SUN_TABLE_COLUMNS]);
