#pragma once
// Rooms of 4 x 3 m in rows, each closed by four joined walls with a window: the building the
// maquette benchmarks measure.
#include "model/composite.h"
#include "model/document.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/wall.h"

// A wall composite of one 20 cm layer over the air layer, made the current one.
inline void BenchWallComposite()
{
    ListAppend(g_document->materials, MaterialCreate());  // the air layer
    MaterialRecord* material = MaterialCreate();
    ListAppend(g_document->materials, material);
    CompositeRecord* c = CompositeCreate();
    ListAppend(g_document->composites, c);
    LayerRecord* layer = LayerCreate();
    layer->composite = c;
    layer->material = material;
    layer->thickness = 0.2;
    ListAppend(c->layers, layer);
    ListAppend(material->layers, layer);
    DocumentSetCurrentComposite(c, 7);
}

inline void BenchRooms(int walls, int roomsPerRow)
{
    for (int i = 0; i < walls; i++) {
        int room = i / 4, side = i % 4;
        double x = 5.0 * (room % roomsPerRow), y = 4.0 * (room / roomsPerRow);
        const double corners[5][2] = {{x, y}, {x + 4, y}, {x + 4, y + 3}, {x, y + 3}, {x, y}};
        Vec4 a = Vec4Make(corners[side][0], corners[side][1], 0);
        Vec4 b = Vec4Make(corners[side + 1][0], corners[side + 1][1], 0);
        WallRecord* w = WallCopy(g_document->wallTemplate);
        w->height = 3.0;
        WallSetEnds(w, &a, &b);
        WallLink(w);
        WallJoinEnds(w);
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = w;
        o->startOffset = 1.0;
        o->endOffset = 2.2;
        OpeningLink(o);
    }
}
