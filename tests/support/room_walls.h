#pragma once
// A room as the Wall tool leaves it when the user draws it corner to corner: each wall
// starts where the one before ends, the last closing on the first, and the two walls of
// every corner share its junction.
#include <cstddef>
#include <iomanip>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/wall.h"

// Whether the current floor holds `count` walls in the order drawn that close a room:
// each starting exactly on its corner (when corners are given), ending exactly where the
// next starts, and joined to it in a junction of the two. Otherwise the first fault, its
// coordinates written in full.
inline testing::AssertionResult WallsCloseARoom(size_t count, const double (*corners)[2])
{
    std::vector<const WallRecord*> walls;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) walls.push_back(w);
    if (walls.size() != count) return testing::AssertionFailure() << walls.size() << " walls, not " << count;
    for (size_t k = 0; k < count; ++k) {
        const WallRecord* w = walls[k];
        const WallRecord* next = walls[(k + 1) % count];
        testing::AssertionResult fault = testing::AssertionFailure();
        fault << std::setprecision(17) << "wall " << k << " ";
        if (corners && !(w->start.x == corners[k][0] && w->start.y == corners[k][1]))
            return fault << "starts at (" << w->start.x << ", " << w->start.y << "), off its corner (" << corners[k][0]
                         << ", " << corners[k][1] << ")";
        if (Vec4Compare(&w->end, &next->start) != 0)
            return fault << "ends at (" << w->end.x << ", " << w->end.y << "), the next starts at (" << next->start.x
                         << ", " << next->start.y << ")";
        if (!w->endJunction || w->endJunction != next->startJunction || w->endJunction->walls->count != 2)
            return fault << "and the next are not joined";
    }
    return testing::AssertionSuccess();
}
