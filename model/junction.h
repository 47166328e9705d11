#pragma once
// Junctions: where walls (or beams) of one floor end at the same point.
#include <cstdint>

#include "geometry/vector.h"
#include "base/list.h"

struct PathRecord;
struct JunctionIndex;

struct JunctionRecord {
    Vec4 point;
    List* walls;          // members in ascending azimuth order; not owning
    PathRecord* outline;  // the polygon that fills the joint
    double height;
    JunctionIndex* index;  // of a junction of many members, or null (junction_walk.h)
};

JunctionRecord* JunctionCreate();
void JunctionDestroy(JunctionRecord** junction);
