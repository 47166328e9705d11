#include "geometry/octree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

double& Axis(Vec4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double Axis(const Vec4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Child k spans, along each axis, the lower half when bit (axis) of k is 0.
void OctantBox(BoundingBox* out, const BoundingBox& box, int k)
{
    *out = box;
    for (int axis = 0; axis < 3; axis++) {
        double mid = (Axis(box.min, axis) + Axis(box.max, axis)) / 2;
        if (k >> axis & 1)
            Axis(out->min, axis) = mid;
        else
            Axis(out->max, axis) = mid;
    }
    out->mark = 0;
}

int32_t FileInto(OctreeNode* node, std::vector<int32_t>& indexes, void* const* items,
                 const BoundingBox* const* boxes, int32_t capacity, int32_t depth)
{
    if (static_cast<int32_t>(indexes.size()) > capacity && depth > 0) {
        OctreeSubdivide(node, 1);
        if (!node->subdivided) return 0;
        std::vector<int32_t> parts[8];
        for (int32_t i : indexes) {
            int met[8], n = 0;
            for (int k = 0; k < 8; k++)
                if (BoundingBoxOverlap(&node->children[k]->box, boxes[i])) met[n++] = k;
            if (n == 8) {
                if (!ListAppend(node->records, items[i])) return 0;
                continue;
            }
            for (int m = 0; m < n; m++) parts[met[m]].push_back(i);
        }
        for (int k = 0; k < 8; k++) {
            if (!FileInto(node->children[k], parts[k], items, boxes, capacity, depth - 1)) return 0;
            if (!parts[k].empty()) node->occupied |= static_cast<uint8_t>(1 << k);
        }
    } else {
        for (int32_t i : indexes)
            if (!ListAppend(node->records, items[i])) return 0;
    }
    node->filed = static_cast<int32_t>(node->records->count);
    if (node->filed) {
        node->filedItems = static_cast<void**>(std::malloc(node->filed * sizeof(void*)));
        if (!node->filedItems) return 0;
        int32_t k = 0;
        for (ListNode* n = node->records->head; n; n = n->next) node->filedItems[k++] = n->item;
    }
    return 1;
}

// Per axis the ray enters a cell through its "near" half: the lower half when it runs up
// that axis, else the upper one (the axis is mirrored). Near-far child k is child k ^ mirror
// of the tree.
struct Walk {
    Vec4 origin;
    double inverse[3];  // of the direction; infinite for a zero component
    int32_t mirror;
    double tMin;
    const double* tLimit;
    OctreeVisitFn visit;
    void* context;
};

// t0 and t1: per axis, the ray parameters where the ray enters and leaves the cell's slab;
// lo and hi: the cell's box, carried down so that the walk reads no cell's box.
int32_t WalkNode(const Walk& w, const OctreeNode* node, const double t0[3], const double t1[3], const double lo[3],
                 const double hi[3])
{
    if (node->filed) {
        double enter = std::max(t0[0], std::max(t0[1], t0[2])), leave = std::min(t1[0], std::min(t1[1], t1[2]));
        if (w.visit(node->filedItems, node->filed, enter, leave, w.context)) return 1;
    }
    if (!node->occupied) return 0;
    double mid[3], tm[3];
    for (int axis = 0; axis < 3; axis++) {
        mid[axis] = (lo[axis] + hi[axis]) / 2;
        tm[axis] = (mid[axis] - Axis(w.origin, axis)) * w.inverse[axis];
        // A ray parallel to the axis stays on its side of the middle plane.
        if (std::isnan(tm[axis])) tm[axis] = t0[axis];
    }
    struct Entry {
        double enter;
        int k;
    } order[8];
    int n = 0;
    for (int k = 0; k < 8; k++) {
        if (!(node->occupied >> (k ^ w.mirror) & 1)) continue;
        double enter = -std::numeric_limits<double>::infinity(), leave = std::numeric_limits<double>::infinity();
        for (int axis = 0; axis < 3; axis++) {
            bool far = k >> axis & 1;
            enter = std::max(enter, far ? tm[axis] : t0[axis]);
            leave = std::min(leave, far ? t1[axis] : tm[axis]);
        }
        if (enter > leave || leave < w.tMin || enter > *w.tLimit) continue;
        // Insertion by entry parameter; equal entries keep the octant order.
        int at = n++;
        while (at > 0 && order[at - 1].enter > enter) {
            order[at] = order[at - 1];
            at--;
        }
        order[at] = Entry{enter, k};
        // The cells a ray meets lie anywhere in memory: ask for them all at once.
        __builtin_prefetch(&node->children[k ^ w.mirror]->filed);
    }
    for (int m = 0; m < n; m++) {
        if (order[m].enter > *w.tLimit) break;
        int k = order[m].k, child = k ^ w.mirror;
        double c0[3], c1[3], clo[3], chi[3];
        for (int axis = 0; axis < 3; axis++) {
            bool far = k >> axis & 1, upper = child >> axis & 1;
            c0[axis] = far ? tm[axis] : t0[axis];
            c1[axis] = far ? t1[axis] : tm[axis];
            clo[axis] = upper ? mid[axis] : lo[axis];
            chi[axis] = upper ? hi[axis] : mid[axis];
        }
        if (WalkNode(w, node->children[child], c0, c1, clo, chi)) return 1;
    }
    return 0;
}

}  // namespace

OctreeNode* OctreeNodeCreate()
{
    OctreeNode* node = static_cast<OctreeNode*>(std::calloc(1, sizeof(OctreeNode)));
    if (!node) return nullptr;
    node->box.min = Vec4{0, 0, 0, 1};
    node->box.max = Vec4{0, 0, 0, 1};
    node->records = ListCreate(ListComparePointer, nullptr);
    if (!node->records) {
        std::free(node);
        return nullptr;
    }
    return node;
}

void OctreeNodeDestroy(OctreeNode** node)
{
    OctreeNode* n = *node;
    if (!n) return;
    ListDestroy(&n->records);
    std::free(n->filedItems);
    for (OctreeNode*& child : n->children)
        if (child) OctreeNodeDestroy(&child);
    std::free(n);
    *node = nullptr;
}

void OctreeSubdivide(OctreeNode* node, int32_t depth)
{
    if (node->subdivided || depth <= 0) return;
    for (int k = 0; k < 8; k++) {
        OctreeNode* child = OctreeNodeCreate();
        if (!child) {
            for (OctreeNode*& made : node->children)
                if (made) OctreeNodeDestroy(&made);
            return;
        }
        child->parent = node;
        OctantBox(&child->box, node->box, k);
        node->children[k] = child;
    }
    node->subdivided = 1;
    for (OctreeNode* child : node->children) OctreeSubdivide(child, depth - 1);
}

OctreeNode* OctreeFindNode(OctreeNode* root, const BoundingBox* box)
{
    OctreeNode* current = root;
    while (current->subdivided) {
        OctreeNode* next = nullptr;
        for (OctreeNode* child : current->children)
            if (BoundingBoxContains(&child->box, box)) {
                next = child;
                break;
            }
        if (!next) break;
        current = next;
    }
    return current;
}

int32_t OctreeFile(OctreeNode* root, void* const* items, const BoundingBox* const* boxes, int32_t count,
                   int32_t capacity, int32_t maxDepth)
{
    std::vector<int32_t> all(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; i++) all[i] = i;
    return FileInto(root, all, items, boxes, capacity, maxDepth);
}

int32_t OctreeWalk(const OctreeNode* root, const SegmentRecord* ray, double tMin, const double* tLimit,
                   OctreeVisitFn visit, void* context)
{
    if (!root) return 0;
    Walk w{ray->origin, {0, 0, 0}, 0, tMin, tLimit, visit, context};
    double t0[3], t1[3];
    // The root is met a little generously, so that a hit on its wall is not lost to rounding;
    // the spans of its cells, cut at the same middle parameters, tile its span exactly.
    const double margin = 1e-9;
    for (int axis = 0; axis < 3; axis++) {
        double o = Axis(ray->origin, axis), d = Axis(ray->direction, axis);
        double lo = Axis(root->box.min, axis) - margin, hi = Axis(root->box.max, axis) + margin;
        if (d == 0.0) {
            if (o < lo || o > hi) return 0;
            // Parallel: inside the slab for every parameter; the side of each middle plane
            // follows from the sign of the infinite parameter where it is crossed.
            w.inverse[axis] = std::numeric_limits<double>::infinity();
            t0[axis] = -std::numeric_limits<double>::infinity();
            t1[axis] = std::numeric_limits<double>::infinity();
            continue;
        }
        w.inverse[axis] = 1.0 / d;
        t0[axis] = ((d > 0 ? lo : hi) - o) * w.inverse[axis];
        t1[axis] = ((d > 0 ? hi : lo) - o) * w.inverse[axis];
        if (d < 0) w.mirror |= 1 << axis;
    }
    double enter = std::max(t0[0], std::max(t0[1], t0[2])), leave = std::min(t1[0], std::min(t1[1], t1[2]));
    if (enter > leave || leave < tMin || enter > *tLimit) return 0;
    const double lo[3] = {root->box.min.x, root->box.min.y, root->box.min.z};
    const double hi[3] = {root->box.max.x, root->box.max.y, root->box.max.z};
    return WalkNode(w, root, t0, t1, lo, hi);
}
