#pragma once
// A solid whose surface crosses itself: two unit boxes' surfaces in one mesh, the second moved
// 0.3 along each axis, overlapping. A plane through both (x = 0.5) meets it where no cut can make
// its sides.
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"

inline SolidRecord* CrossingBoxesSolid()
{
    SolidRecord* crossing = SolidCreate();
    if (!crossing) return nullptr;
    for (const double shift : {0.0, 0.3}) {
        SolidRecord* part = SolidCreateBox(1, 1, 1, 0.0);
        SolidTranslate(part, shift, shift, shift);
        for (const FaceRecord* f : ListItems<FaceRecord>(part->faces))
            SolidAddFace(crossing, SolidAddVertex(crossing, &f->a->position, 0),
                         SolidAddVertex(crossing, &f->b->position, 0), SolidAddVertex(crossing, &f->c->position, 0));
        SolidDestroy(&part);
    }
    return crossing;
}
