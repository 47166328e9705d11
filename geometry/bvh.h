#pragma once
// A bounding-volume hierarchy over item boxes for the ray caster: split by the surface-area
// cost, stored flat (the two children of a node side by side) so that a walk reads a few
// cache lines per level. Read-only once built: any number of threads may walk one tree.
#include <cmath>
#include <cstdint>

#include "geometry/bounding_box.h"
#include "geometry/segment.h"

struct alignas(64) BvhNode {
    double lo[3], hi[3];
    int32_t first;  // a leaf's first position in `order`; an inner node's first child
    int32_t count;  // items of a leaf; 0 for an inner node
    int32_t unused[2];  // a node fills one cache line, two siblings two
};

struct BvhTree {
    BvhNode* nodes;
    int32_t nodeCount;
    int32_t* order;  // item indexes, leaf after leaf
    int32_t count;
};

// The tree over `count` boxes (null ones and empty counts give a tree without items), at
// most `leafSize` items per leaf. Every node's box is widened by a hair, so that a hit on a
// box's wall is never lost to rounding. The upper levels are built on up to `threads`
// threads; the tree is the same for any count. Null when memory runs out.
BvhTree* BvhBuild(const BoundingBox* const* boxes, int32_t count, int32_t leafSize, int32_t threads);
// Frees the tree; nulls the pointer.
void BvhDestroy(BvhTree** tree);

// Walks the leaves whose box the ray meets between tMin and *tLimit, nearer boxes first;
// visit(first, count) gets a leaf's positions in `order` and returns 1 to end the walk.
// *tLimit may shrink during the walk: boxes entered beyond it are skipped. Returns 1 when a
// visit ended the walk.
template <typename Visit>
int32_t BvhWalk(const BvhTree* tree, const SegmentRecord* ray, double tMin, const double* tLimit, Visit&& visit)
{
    if (!tree || tree->nodeCount == 0) return 0;
    const double o[3] = {ray->origin.x, ray->origin.y, ray->origin.z};
    // A zero component gives an infinite inverse; a NaN slab bound (origin on the wall) is
    // passed over by the min/max below, which keep their first argument.
    const double inv[3] = {1.0 / ray->direction.x, 1.0 / ray->direction.y, 1.0 / ray->direction.z};
    auto enter = [&](const BvhNode& n, double* out) {
        double t0 = tMin, t1 = *tLimit;
        for (int a = 0; a < 3; a++) {
            double u = (n.lo[a] - o[a]) * inv[a], v = (n.hi[a] - o[a]) * inv[a];
            double near = v < u ? v : u, far = v < u ? u : v;
            t0 = near > t0 ? near : t0;
            t1 = far < t1 ? far : t1;
        }
        *out = t0;
        return t0 <= t1;
    };
    struct Pending {
        int32_t node;
        double enter;
    } stack[128];
    int32_t depth = 0;
    double t;
    if (!enter(tree->nodes[0], &t)) return 0;
    int32_t current = 0;
    while (true) {
        const BvhNode& n = tree->nodes[current];
        if (n.count) {
            if (visit(n.first, n.count)) return 1;
        } else {
            double tl, tr;
            bool hl = enter(tree->nodes[n.first], &tl), hr = enter(tree->nodes[n.first + 1], &tr);
            if (hl && hr) {
                int32_t nearer = tl <= tr ? n.first : n.first + 1;
                stack[depth++] = Pending{nearer == n.first ? n.first + 1 : n.first, tl <= tr ? tr : tl};
                current = nearer;
                continue;
            }
            if (hl || hr) {
                current = hl ? n.first : n.first + 1;
                continue;
            }
        }
        // The next pending box still in reach.
        while (true) {
            if (depth == 0) return 0;
            Pending p = stack[--depth];
            if (p.enter <= *tLimit) {
                current = p.node;
                break;
            }
        }
    }
}
