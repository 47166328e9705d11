#pragma once
// The copy of a solid as it merged before the vertex index: each corner looked for along the
// whole vertex list (SolidAddVertex). Time grows with the square of the vertices; kept as the
// reference the indexed copy must agree with, and to time it against.
#include "geometry/solid.h"

inline SolidRecord* SolidCopyByListWalk(const SolidRecord* solid)
{
    SolidRecord* copy = SolidCreate();
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        PointNode* c = SolidAddVertex(copy, &f->c->position, 0);
        PointNode* b = SolidAddVertex(copy, &f->b->position, 0);
        PointNode* a = SolidAddVertex(copy, &f->a->position, 0);
        if (a && b && c) SolidAddFace(copy, a, b, c);
    }
    return copy;
}
