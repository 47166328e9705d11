/*
 * Checks an octree that files items by bounding box and walks the cells a ray crosses, handing
 * their items to a callback. Fixed cases pin down cell counts, the cell chosen for a box and early
 * stops. A seeded random scene compares the walk with a direct test of the ray against every box.
 * The callbacks report back through the context pointer, and their return value tells the walk
 * whether to go on.
 */
#include "geometry/octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/random.h"

namespace {

// Counts the node itself plus its whole subtree; children are read only where the node is
// subdivided.
int32_t CountCells(const OctreeNode* node)
{
    int32_t n = 1;
    if (node->subdivided)
        for (const OctreeNode* child : node->children) n += CountCells(child);
    return n;
}

BoundingBox Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return BoundingBox{Vec4{x0, y0, z0, 1}, Vec4{x1, y1, z1, 1}, 0};
}

TEST(OctreeTest, DepthThreeHasFiveHundredCellsAndStraddlersStayHigh)
{
    OctreeNode* root = OctreeNodeCreate();
    root->box = Box(0, 0, 0, 8, 8, 8);
    OctreeSubdivide(root, 3);
    // Three levels below the root halve its side of 8 three times, so the smallest cells have side
    // 1 and the box from 0.1 to 0.9 fits in the first of them.
    EXPECT_EQ(CountCells(root), 1 + 8 + 64 + 512);
    EXPECT_EQ(root->children[7]->parent, root);
    BoundingBox small = Box(0.1, 0.1, 0.1, 0.9, 0.9, 0.9);
    const OctreeNode* cell = OctreeFindNode(root, &small);
    EXPECT_FALSE(cell->subdivided);
    EXPECT_DOUBLE_EQ(cell->box.max.x, 1.0);
    // Across the root's middle plane: no child holds it.
    BoundingBox straddler = Box(3.5, 0.1, 0.1, 4.5, 0.9, 0.9);
    EXPECT_EQ(OctreeFindNode(root, &straddler), root);
    OctreeNodeDestroy(&root);
    EXPECT_EQ(root, nullptr);
}

// Items go into a set, so one reported twice counts once; entries keep the order of the visits.
struct Visit {
    std::set<const void*> seen;
    std::vector<double> entries;
};

int32_t Record(void* const* records, int32_t count, double tEnter, double, void* context)
{
    Visit* v = static_cast<Visit*>(context);
    v->entries.push_back(tEnter);
    for (int32_t k = 0; k < count; k++) v->seen.insert(records[k]);
    return 0;
}

// Whatever the ray, every item whose box it meets is among the items of the cells the walk
// visits, and cells come nearest first (by where the ray enters them).
TEST(OctreeTest, WalkReachesEveryItemTheRayMeetsFrontToBack)
{
    RandomSeed(11);
    auto unit = [] { return RandomNext() / 32767.0; };
    std::vector<BoundingBox> boxes(600);
    std::vector<const BoundingBox*> boxPointers;
    std::vector<void*> items;
    for (BoundingBox& b : boxes) {
        // About one box in twenty may be up to 12 long, enough to straddle cell boundaries. The
        // largest reach is 20 + 12 = 32 in x and y and 5 + 12 = 17 in z, within the root box set
        // below.
        double x = 20 * unit(), y = 20 * unit(), z = 5 * unit(), s = unit() * (unit() < 0.05 ? 12 : 1);
        b = Box(x, y, z, x + s, y + s * unit(), z + s * unit());
        boxPointers.push_back(&b);
        // The address of a box doubles as its item, which is how the check below finds it again.
        // The vector has its full size from the start, so these addresses stay valid.
        items.push_back(&b);
    }
    OctreeNode* root = OctreeNodeCreate();
    root->box = Box(0, 0, 0, 32, 32, 18);
    ASSERT_EQ(OctreeFile(root, items.data(), boxPointers.data(), static_cast<int32_t>(items.size()), 4, 8), 1);
    // Makes sure the tree really split; in a single cell the walk would pass trivially.
    EXPECT_GT(CountCells(root), 64);
    for (int k = 0; k < 200; k++) {
        SegmentRecord ray = {Vec4{-5, 30 * unit() - 5, 10 * unit(), 1},
                             Vec4{1, unit() - 0.5, unit() - 0.5, 1}};
        Visit visit;
        double limit = 1e300;
        OctreeWalk(root, &ray, 0.0, &limit, Record, &visit);
        for (const BoundingBox& b : boxes)
            if (SegmentHitsBox(&ray, &b) == 1) {
                // The check runs one way only: a visited cell may also hold items the ray misses.
                EXPECT_TRUE(visit.seen.count(&b)) << k;
            }
        EXPECT_TRUE(std::is_sorted(visit.entries.begin(), visit.entries.end())) << k;
    }
    OctreeNodeDestroy(&root);
}

int32_t StopAtFirst(void* const*, int32_t, double, double, void* context)
{
    ++*static_cast<int*>(context);
    return 1;
}

TEST(OctreeTest, WalkStopsWhenAVisitSaysSoOrBeyondTheLimit)
{
    BoundingBox boxes[2] = {Box(1, 0, 0, 2, 1, 1), Box(6, 0, 0, 7, 1, 1)};
    const BoundingBox* pointers[2] = {&boxes[0], &boxes[1]};
    void* items[2] = {&boxes[0], &boxes[1]};
    OctreeNode* root = OctreeNodeCreate();
    root->box = Box(0, 0, 0, 8, 8, 8);
    ASSERT_EQ(OctreeFile(root, items, pointers, 2, 1, 4), 1);
    // The ray starts at x = -1 with direction 1 along x, so t = x + 1: it enters the near box at 2
    // and the far one at 7.
    SegmentRecord ray = {Vec4{-1, 0.5, 0.5, 1}, Vec4{1, 0, 0, 1}};
    int visits = 0;
    double limit = 1e300;
    EXPECT_EQ(OctreeWalk(root, &ray, 0.0, &limit, StopAtFirst, &visits), 1);
    EXPECT_EQ(visits, 1);
    Visit visit;
    limit = 4.0;  // the ray enters the far box's cells at 7
    OctreeWalk(root, &ray, 0.0, &limit, Record, &visit);
    EXPECT_TRUE(visit.seen.count(&boxes[0]));
    EXPECT_FALSE(visit.seen.count(&boxes[1]));
    OctreeNodeDestroy(&root);
}

}  // namespace
