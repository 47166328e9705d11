#pragma once
// A bounding-volume hierarchy over item boxes for the ray caster: split by the surface-area
// cost, then gathered four children to a node, their boxes side by side by axis so that one
// pass of two-lane instructions tests all four against a ray. Read-only once built: any
// number of threads may walk one tree.
#include <cmath>
#include <cstdint>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OKF_BVH_SSE2 1
#endif

#include "geometry/bounding_box.h"
#include "geometry/segment.h"

// Four children of a node; lanes past `children` are unused.
struct alignas(64) BvhNode {
    double lo[3][4], hi[3][4];  // lo[axis][lane]
    int32_t first[4];           // a leaf's first position in `order`; an inner child's node
    int32_t count[4];           // items of a leaf; 0 for an inner child
    int32_t children;
};

struct BvhTree {
    BvhNode* nodes;  // the root first
    int32_t nodeCount;
    int32_t* order;  // item indexes, leaf after leaf
    int32_t count;
};

// The tree over `count` boxes (null ones and empty counts give a tree without items), at
// most `leafSize` items per leaf. Every node's box is widened by a hair, so that a hit on a
// box's wall is never lost to rounding. Large subtrees are built on up to `threads`
// threads; the tree is the same for any count. Null when memory runs out.
BvhTree* BvhBuild(const BoundingBox* const* boxes, int32_t count, int32_t leafSize, int32_t threads);
// Frees the tree; nulls the pointer.
void BvhDestroy(BvhTree** tree);

// The ray as the box tests read it.
struct BvhRay {
    double o[3], inv[3];
#ifdef OKF_BVH_SSE2
    __m128d o2[3], inv2[3];  // each twice, for two boxes at a time
#endif
};

inline BvhRay BvhRayOf(const SegmentRecord* ray)
{
    // A zero component gives an infinite inverse; a NaN slab bound (origin on the wall) is
    // passed over by the min/max of the box test, which keep their first argument.
    BvhRay r;
    const Vec4 &o = ray->origin, &d = ray->direction;
    r.o[0] = o.x, r.o[1] = o.y, r.o[2] = o.z;
    r.inv[0] = 1.0 / d.x, r.inv[1] = 1.0 / d.y, r.inv[2] = 1.0 / d.z;
#ifdef OKF_BVH_SSE2
    for (int a = 0; a < 3; a++) {
        r.o2[a] = _mm_set1_pd(r.o[a]);
        r.inv2[a] = _mm_set1_pd(r.inv[a]);
    }
#endif
    return r;
}

// Which of a node's four boxes the ray meets between tMin and tMax (bit k for lane k),
// each one's entry parameter in enter[k]; lanes past the node's children may be set.
// One box at a time, the reference for the paired version below.
inline int32_t BvhEnterScalar(const BvhNode& n, const BvhRay& r, double tMin, double tMax, double enter[4])
{
    int32_t mask = 0;
    for (int k = 0; k < 4; k++) {
        double t0 = tMin, t1 = tMax;
        for (int a = 0; a < 3; a++) {
            double u = (n.lo[a][k] - r.o[a]) * r.inv[a], v = (n.hi[a][k] - r.o[a]) * r.inv[a];
            double near = v < u ? v : u, far = v < u ? u : v;
            t0 = near > t0 ? near : t0;
            t1 = far < t1 ? far : t1;
        }
        enter[k] = t0;
        if (t0 <= t1) mask |= 1 << k;
    }
    return mask;
}

#ifdef OKF_BVH_SSE2
// One axis of two boxes: minpd and maxpd pick their second operand when either is NaN,
// exactly as the comparisons above keep theirs.
inline void BvhSlabPair(const double* lo, const double* hi, __m128d o, __m128d inv, __m128d* t0, __m128d* t1)
{
    const __m128d u = _mm_mul_pd(_mm_sub_pd(_mm_load_pd(lo), o), inv);
    const __m128d v = _mm_mul_pd(_mm_sub_pd(_mm_load_pd(hi), o), inv);
    *t0 = _mm_max_pd(_mm_min_pd(v, u), *t0);
    *t1 = _mm_min_pd(_mm_max_pd(u, v), *t1);
}

// The same arithmetic two boxes at a time.
inline int32_t BvhEnterPaired(const BvhNode& n, const BvhRay& r, double tMin, double tMax, double enter[4])
{
    const __m128d from = _mm_set1_pd(tMin), to = _mm_set1_pd(tMax);
    __m128d a0 = from, a1 = to, b0 = from, b1 = to;
    BvhSlabPair(&n.lo[0][0], &n.hi[0][0], r.o2[0], r.inv2[0], &a0, &a1);
    BvhSlabPair(&n.lo[0][2], &n.hi[0][2], r.o2[0], r.inv2[0], &b0, &b1);
    BvhSlabPair(&n.lo[1][0], &n.hi[1][0], r.o2[1], r.inv2[1], &a0, &a1);
    BvhSlabPair(&n.lo[1][2], &n.hi[1][2], r.o2[1], r.inv2[1], &b0, &b1);
    BvhSlabPair(&n.lo[2][0], &n.hi[2][0], r.o2[2], r.inv2[2], &a0, &a1);
    BvhSlabPair(&n.lo[2][2], &n.hi[2][2], r.o2[2], r.inv2[2], &b0, &b1);
    _mm_storeu_pd(&enter[0], a0);
    _mm_storeu_pd(&enter[2], b0);
    return _mm_movemask_pd(_mm_cmple_pd(a0, a1)) | _mm_movemask_pd(_mm_cmple_pd(b0, b1)) << 2;
}
#endif

inline int32_t BvhEnter(const BvhNode& n, const BvhRay& r, double tMin, double tMax, double enter[4])
{
#ifdef OKF_BVH_SSE2
    return BvhEnterPaired(n, r, tMin, tMax, enter);
#else
    return BvhEnterScalar(n, r, tMin, tMax, enter);
#endif
}

// Walks the leaves whose box the ray meets between tMin and *tLimit, nearer boxes first;
// visit(first, count) gets a leaf's positions in `order` and returns 1 to end the walk.
// *tLimit may shrink during the walk: boxes entered beyond it are skipped. Returns 1 when a
// visit ended the walk.
template <typename Visit>
int32_t BvhWalk(const BvhTree* tree, const SegmentRecord* ray, double tMin, const double* tLimit, Visit&& visit)
{
    if (!tree || tree->nodeCount == 0) return 0;
    const BvhRay r = BvhRayOf(ray);
    struct Pending {
        int32_t first, count;  // a leaf's items, or an inner node (count 0)
        double enter;
    };
    // A node is at most as deep as the binary tree it was gathered from (at most about 80
    // levels) and leaves at most three siblings behind.
    Pending stack[256];
    int32_t depth = 0;
    Pending current{0, 0, tMin};
    while (true) {
        if (current.count) {
            if (visit(current.first, current.count)) return 1;
        } else {
            const BvhNode& n = tree->nodes[current.first];
            double enter[4];
            int32_t mask = BvhEnter(n, r, tMin, *tLimit, enter) & ((1 << n.children) - 1);
            if (mask) {
                // The boxes met, nearest first; of equal entries the earlier lane first.
                Pending met[4];
                int32_t m = 0;
                for (int k = 0; k < 4; k++) {
                    if (!(mask >> k & 1)) continue;
                    Pending p{n.first[k], n.count[k], enter[k]};
                    int32_t at = m++;
                    while (at > 0 && met[at - 1].enter > p.enter) {
                        met[at] = met[at - 1];
                        at--;
                    }
                    met[at] = p;
                }
                for (int32_t k = m - 1; k > 0; k--) stack[depth++] = met[k];
                current = met[0];
                continue;
            }
        }
        // The next pending box still in reach.
        while (true) {
            if (depth == 0) return 0;
            current = stack[--depth];
            if (current.enter <= *tLimit) break;
        }
    }
}
