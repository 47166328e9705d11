#pragma once
// An octree over a scene's box: cells each holding the items filed in it, walked front to
// back along a ray.
#include <cstdint>

#include "geometry/bounding_box.h"
#include "geometry/segment.h"
#include "base/list.h"

struct OctreeNode {
    BoundingBox box;
    OctreeNode* parent;  // null for the root
    OctreeNode* children[8];
    List* records;  // items filed in this cell, not owned
    int32_t subdivided;
    // Kept for the walk, which then reads no list nor any empty cell: the records in one
    // block, their number, and which children hold records in them or below.
    void** filedItems;
    int32_t filed;
    uint8_t occupied;  // bit k for children[k]
};

// A cell with a zero box, no parent, no children and an empty record list; null when memory
// runs out.
OctreeNode* OctreeNodeCreate();
// Destroys the record list (not the items), the children and the node; nulls the pointer.
void OctreeNodeDestroy(OctreeNode** node);
// Splits the cell into its eight octants, and those again, `depth` levels down. Nothing when
// it is already split or depth is 0.
void OctreeSubdivide(OctreeNode* node, int32_t depth);
// The deepest cell that holds the box with a margin on every side, starting at the root.
OctreeNode* OctreeFindNode(OctreeNode* root, const BoundingBox* box);
// Files `count` items with their boxes under the root: a cell holding more than `capacity`
// items is split (down to `maxDepth` levels) and each item goes to every octant its box
// meets, so that no large item keeps a big cell crowded; an item that meets all eight
// octants stays in the cell. Returns 0 when memory ran out.
int32_t OctreeFile(OctreeNode* root, void* const* items, const BoundingBox* const* boxes, int32_t count,
                   int32_t capacity, int32_t maxDepth);

// Called for each cell with records that the ray meets, nearest cell first, with its records
// and the ray parameters where it enters and leaves the cell; a result of 1 ends the walk.
typedef int32_t (*OctreeVisitFn)(void* const* records, int32_t count, double tEnter, double tExit, void* context);
// Walks the cells met by the ray between tMin and *tLimit, front to back, in a tree filled
// by OctreeFile. *tLimit may shrink
// during the walk (a nearest hit found so far): cells entered beyond it are not visited.
// Returns 1 when a visit ended the walk.
int32_t OctreeWalk(const OctreeNode* root, const SegmentRecord* ray, double tMin, const double* tLimit,
                   OctreeVisitFn visit, void* context);
