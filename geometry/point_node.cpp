/*
 * Makes, frees and compares vertices and links them one way to neighbours, told apart by a scan of
 * the list or by a pass's set of pairs.
 */
#include "geometry/point_node.h"

#include <cstdlib>

PointNode* PointNodeCreate()
{
    // Zeroed memory is what gives mark its 0.
    PointNode* node = static_cast<PointNode*>(std::calloc(1, sizeof(PointNode)));
    if (!node) return nullptr;
    node->position = Vec4{0, 0, 0, 1};
    node->neighbours = ListCreate(ListComparePointer, nullptr);
    if (!node->neighbours) {
        std::free(node);
        return nullptr;
    }
    return node;
}

void PointNodeDestroy(PointNode** node)
{
    if (!*node) return;
    if ((*node)->neighbours) ListDestroy(&(*node)->neighbours);
    std::free(*node);
    *node = nullptr;
}

int32_t PointNodeCompare(const void* a, const void* b)
{
    return Vec4Compare(&static_cast<const PointNode*>(a)->position, &static_cast<const PointNode*>(b)->position);
}

ListNode* PointNodeAddNeighbour(PointNode* node, PointNode* other)
{
    for (ListNode* n = node->neighbours->head; n; n = n->next)
        if (n->item == other) return n;
    return ListAppend(node->neighbours, other);
}

int32_t PointNodeLink(PointNodeLinks* links, PointNode* node, PointNode* other)
{
    // The pair is ordered: linking other back to node takes a call of its own.
    auto made = links->made.emplace(node, other);
    if (!made.second) return 0;
    if (ListAppend(node->neighbours, other)) return 1;
    // Taken back, or a later call would return 0 for a neighbour that is not in the list.
    links->made.erase(made.first);
    return -1;
}
