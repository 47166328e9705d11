#pragma once
// A solid whose surface crosses itself: two unit boxes' surfaces in one mesh, the second moved
// 0.3 along each axis, overlapping. A plane through both (x = 0.5) meets it where no cut can make
// its sides.
#include "geometry/bounding_box.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"

// Makes `solid`'s mesh the crossing boxes' (what it had before let go).
inline void CrossingBoxesInto(SolidRecord* solid)
{
    ListClear(solid->faces);
    ListClear(solid->vertices);
    for (const double shift : {0.0, 0.3}) {
        SolidRecord* part = SolidCreateBox(1, 1, 1, 0.0);
        SolidTranslate(part, shift, shift, shift);
        for (const FaceRecord* f : ListItems<FaceRecord>(part->faces))
            SolidAddFace(solid, SolidAddVertex(solid, &f->a->position, 0), SolidAddVertex(solid, &f->b->position, 0),
                         SolidAddVertex(solid, &f->c->position, 0));
        SolidDestroy(&part);
    }
    BoundingBoxFromPoints(&solid->box, solid->vertices);
}

inline SolidRecord* CrossingBoxesSolid()
{
    SolidRecord* crossing = SolidCreate();
    if (crossing) CrossingBoxesInto(crossing);
    return crossing;
}
