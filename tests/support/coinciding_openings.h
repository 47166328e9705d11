#pragma once
// Openings that all stand at the same place in one wall, as a text's loop makes them: the
// wall whose plan and solids cost what its openings are.
#include "base/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/opening.h"
#include "model/wall.h"

// Adds `count` openings from 7 to 10 m along the wall, 0.9 m above its floor.
inline void CoincidingOpenings(WallRecord* wall, int count, CompositeRecord* frame, CompositeRecord* glazing)
{
    for (int k = 0; k < count; ++k) {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = wall;
        o->startOffset = 7.0;
        o->endOffset = 10.0;
        o->apron = 0.9;
        o->angle = 90.0;
        o->frame = frame;
        o->glazing = glazing;
        OpeningLink(o);
    }
}
