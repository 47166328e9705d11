#pragma once
// The ray-cast picture of the model: one ray from the eye through each pixel against every
// triangle of the document's solids and the ground plane, shaded by one light (the sun when
// it is up, otherwise the first lamp) with hard shadows, procedural textures and see-through
// surfaces; then an optional occlusion pass and an optional sun-sequence pass.
#include <cstdint>

#include "geometry/bvh.h"
#include "geometry/segment.h"
#include "geometry/vector.h"

struct FaceRecord;
struct SolidRecord;
struct LampRecord;

// One traceable surface: the ground plane (index 0) or a triangle of a solid.
struct TraceRecord {
    int32_t index;
    int32_t kind;  // 0 ground plane, 1 triangle of a solid
    double ambient, diffuse, specular;
    int32_t exponent;
    double red, green, blue;  // 0..1
    double opacity;           // 1 opaque; below 1 the surface behind shows through
    double a, b, c, d;        // plane a x + b y + c z + d = 0
    FaceRecord* face;         // null for the ground
    int32_t facing;           // the face's facing mark, kept beside the plane it goes with
};

// Render settings of the inspector's Render page; not saved with the project.
extern uint8_t g_renderIntensity;  // exponent of the occlusion darkening, 0..5; 0 at start
extern double g_renderInfluence;   // radius of the occlusion samples in metres; 0.0 at start
// Threads that trace the rows of a picture: 0 all cores, 1 the calling thread alone. The
// picture is the same whatever the count.
extern int32_t g_renderThreads;

// State of the picture being made, kept from one call to the next: the pixel buffers
// (width x (height + 1) entries) and the hierarchy; the records live during a call only.
extern int32_t* g_traceIndexBuffer;  // nearest record of each pixel, -1 for none
extern Vec4* g_tracePointBuffer;     // point hit
extern double* g_traceDepthBuffer;   // distance from the eye to the point hit
extern TraceRecord* g_traceRecords;
extern int32_t g_traceRecordCount;
extern BvhTree* g_traceBvh;  // over the faces; the ground stands apart
extern LampRecord* g_traceLamp;
extern double g_traceLightColour[3];
extern Vec4 g_traceSunPosition;
extern const double g_skyColour[4];
extern const double g_groundColour[4];

// The picture of the model, width x height pixels of 3 bytes (red, green, blue), rows from
// the top, in a malloc'ed buffer of width x (height + 1) pixels that the caller frees.
// Pixels no ray reaches (the last column of an odd width, the extra row, rows left after
// Escape) are black. Null for a size below 1 or when memory runs out.
uint8_t* RayTraceModel(int32_t width, int32_t height);

// The set-up of a picture alone (buffers, camera, hierarchy, records, light, sun) and its end
// (the records freed); RayTraceModel runs the passes between them. RayTraceBegin returns 0
// when the size is below 1 or memory runs out, with nothing left to end.
int32_t RayTraceBegin(int32_t width, int32_t height);
void RayTraceEnd();
// The primary ray of buffer pixel (row, column) of the picture begun.
void RayTracePrimaryRay(SegmentRecord* ray, int32_t row, int32_t column);

// Traces one primary ray through transparent surfaces; the outs receive the nearest surface
// (index -1 and the largest finite double when none) and the pixel's colour bytes.
void RayTracePixel(const SegmentRecord* ray, Vec4* point, double* depth, int32_t* index, uint8_t colour[3]);
// The nearest record met strictly beyond *start along the ray (faces turned toward the eye
// only, then the ground); *start becomes its ray parameter, or the largest finite double.
void RayNearestHit(const SegmentRecord* ray, Vec4* point, double* depth, int32_t* index, double* start);
// Ray parameter where the ray meets the record's plane; -1 when it runs parallel to it.
double TraceRecordPlaneDistance(const TraceRecord* record, const SegmentRecord* ray);
// 1 when a triangle (whichever way it faces) lies on the segment from the ray's origin to
// origin + direction; the ground casts no shadow.
int32_t RayShadowBlocked(const SegmentRecord* ray);
// Colour of record `index` at point P with normal N, seen along D; each channel at most 1.
void ShadeHit(int32_t index, const Vec4* P, const Vec4* N, const Vec4* D, double colour[3]);
