#pragma once
// What a row of openings takes out of a wall's face, worked out in the wall's plane apart from
// any boolean or polygon clipper: every opening's outline is convex, so where each overlaps
// those before it only within the one just before it (translates of one outline by one step,
// or outlines that touch only their neighbours), each takes its part of the wall's face less
// its overlap with that one.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "geometry/solid.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "tests/geometry/planar_outlines.h"

// The opening's outline in the wall's plane: the convex hull of its own cut solid's corners
// seen across the wall, moved along by its start and up by its apron.
inline PlanarOutline OpeningOutline(const OpeningRecord* o)
{
    SolidRecord *cut = nullptr, *frame = nullptr, *glazing = nullptr;
    OpeningSolidBuilders[o->style](o, &cut, &frame, &glazing);
    PlanarOutline points;
    if (cut)
        for (const PointNode* v : ListItems<PointNode>(cut->vertices))
            points.push_back({v->position.x + o->startOffset, v->position.z + o->apron});
    for (SolidRecord* s : {cut, frame, glazing}) SolidDestroy(&s);
    return PlanarHull(points);
}

// The area the wall's openings, in their order along it, take out of a face length by height.
inline double RowOfOpeningsArea(const WallRecord* wall, double length)
{
    const PlanarOutline face = {{0, 0}, {length, 0}, {length, wall->height}, {0, wall->height}};
    double area = 0.0;
    PlanarOutline before;
    for (const OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        PlanarOutline own = PlanarClip(OpeningOutline(o), face);
        area += PlanarArea(own);
        if (!before.empty()) area -= PlanarArea(PlanarClip(own, before));
        before = own;
    }
    return area;
}

// The area every opening of the wall takes out of a face length by height, however they lie.
inline double OpeningsUnionArea(const WallRecord* wall, double length)
{
    const PlanarOutline face = {{0, 0}, {length, 0}, {length, wall->height}, {0, wall->height}};
    std::vector<PlanarOutline> outlines;
    for (const OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        PlanarOutline own = PlanarClip(OpeningOutline(o), face);
        if (own.size() >= 3) outlines.push_back(std::move(own));
    }
    return UnionOfOutlinesArea(outlines);
}
