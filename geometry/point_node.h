#pragma once
// A vertex of a solid, also the point type of paths.
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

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

// The neighbour links made so far by one pass that links many vertices, so that a vertex
// shared by many faces or edges is not scanned for each neighbour it gains: a pass that
// links through it costs in proportion to its links, not to their square.
struct PointNodeLinks {
    struct PairHash {
        size_t operator()(const std::pair<const PointNode*, const PointNode*>& p) const
        {
            const size_t a = std::hash<const void*>()(p.first), b = std::hash<const void*>()(p.second);
            return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        }
    };
    std::unordered_set<std::pair<const PointNode*, const PointNode*>, PairHash> made;
};

// PointNodeAddNeighbour for a list that holds only what links has put in it (every list the
// pass links into starts empty): appends other to node's neighbours unless links already
// did. 1 when appended, 0 when already there, -1 when memory runs out.
int32_t PointNodeLink(PointNodeLinks* links, PointNode* node, PointNode* other);
