#pragma once
// A vertex of a solid, also the point type of paths.
#include "geometry/vector.h"
#include "base/list.h"

struct PointNode {
    Vec4 position;
    int32_t mark;      // boolean vertex mark; visited flag of the Euler check
    List* neighbours;  // adjacent vertices, not owned
};

// Position (0, 0, 0, 1), mark 0, an empty neighbour list; null when memory runs out.
PointNode* PointNodeCreate();
// Frees the node and its neighbour list (not the neighbours) and nulls the pointer.
void PointNodeDestroy(PointNode** node);
// 0 when the two positions agree within EPSILON on x, y and z, else 1.
int32_t PointNodeCompare(const void* a, const void* b);
// Appends other to node's neighbours unless it is already there (same pointer); returns
// the found or the new list node.
ListNode* PointNodeAddNeighbour(PointNode* node, PointNode* other);
