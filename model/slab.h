#pragma once
// Slabs: planar area elements of a floor (floor plates, roofs, paving, zones): an outline
// with holes and a build-up whose thickness is the slab's.
#include <cstdint>

#include "model/element.h"

struct RegionRecord;

// task, floor and composite come first.
struct SlabRecord : ElementTaskFloorComposite {
    RegionRecord* contours;  // owned: the outer contour first, then the holes
    double height;
    double influence;    // depth over which the area counts as a volume, metres
    double inclination;  // 0 for a horizontal slab
    int32_t flood;       // fill colour
    int32_t colour;      // line colour
    int32_t width;       // line width, pixels
    int32_t smooth;      // samples per contour span; 1 straight
    int32_t stipple;
};

SlabRecord* SlabCreate();
void SlabDestroy(SlabRecord** slab);
void SlabInit(SlabRecord* slab);
SlabRecord* SlabCopy(const SlabRecord* slab);
void SlabLink(SlabRecord* slab);
void SlabUnlink(SlabRecord* slab);
double SlabPerimeter(const SlabRecord* slab);
double SlabGrossArea(const SlabRecord* slab);
double SlabNetArea(const SlabRecord* slab);
double SlabGrossVolume(const SlabRecord* slab);
double SlabInfluenceVolume(const SlabRecord* slab);
double SlabWeight(const SlabRecord* slab);
double SlabOrientation(const SlabRecord* slab);
int32_t SlabSunHours(const SlabRecord* slab);
// 1 when the outer contour is four corners of a rectangle, in either turn and at any angle.
int32_t SlabIsRectangular(const SlabRecord* slab);
