#include "geometry/bvh.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBins = 16;
// Below this depth a split by the cost alone may be lopsided; deeper, the items are halved
// so that the walk's stack is never outgrown.
constexpr int32_t kCostDepth = 48;
// Items of the smaller half below which both halves are built on the same thread.
constexpr int32_t kThreadItems = 2048;

struct Span {
    double lo[3], hi[3];
    void Clear()
    {
        for (int a = 0; a < 3; a++) {
            lo[a] = std::numeric_limits<double>::infinity();
            hi[a] = -std::numeric_limits<double>::infinity();
        }
    }
    void Grow(const Span& s)
    {
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], s.lo[a]);
            hi[a] = std::max(hi[a], s.hi[a]);
        }
    }
    void Grow(const double p[3])
    {
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    double Area() const
    {
        double d[3];
        for (int a = 0; a < 3; a++) d[a] = std::max(0.0, hi[a] - lo[a]);
        return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
    }
};

// An item as the builder moves it: its box and centre side by side, so that a pass over a
// node's items reads one block of memory.
struct Item {
    Span box;
    double centre[3];
    int32_t id;
};

// A node of the binary tree the builder makes, before it is gathered into fours.
struct BinaryNode {
    double lo[3], hi[3];
    int32_t first;  // a leaf's first position in `order`; an inner node's first child
    int32_t count;  // items of a leaf; 0 for an inner node
};

struct Builder {
    std::vector<Item> items;
    BinaryNode* nodes;
    int32_t leafSize;
    double margin;
    // Threads that may still be started: a large subtree is built on one of its own while
    // any is left, however lopsided the splits above it were.
    std::atomic<int32_t> spare{0};

    void SetNode(int32_t at, const Span& s)
    {
        for (int a = 0; a < 3; a++) {
            nodes[at].lo[a] = s.lo[a] - margin;
            nodes[at].hi[a] = s.hi[a] + margin;
        }
    }

    Span Bounds(int32_t first, int32_t count) const
    {
        Span box;
        box.Clear();
        for (int32_t i = first; i < first + count; i++) box.Grow(items[i].box);
        return box;
    }

    // Fills node `at`, of box `box`, with items[first, first + count); its descendants take
    // node slots from `free` on. A subtree of m items has at most 2m - 1 nodes: the slots of
    // two sibling subtrees are fixed before either is built, so the tree is the same built
    // on threads.
    void Build(int32_t at, const Span& box, int32_t first, int32_t count, int32_t depth, int32_t free)
    {
        SetNode(at, box);
        nodes[at].first = first;
        nodes[at].count = count;
        if (count <= leafSize) return;

        int32_t mid = -1;
        Span leftBox, rightBox;
        if (depth < kCostDepth) {
            // Binned surface-area split: the cheapest cut of the box on any axis, the items
            // binned by their centres; the bins give the halves' boxes too.
            double leafCost = count * box.Area(), bestCost = leafCost;
            int bestAxis = -1, bestBin = 0;
            Span bins[3][kBins];
            int32_t counts[3][kBins] = {};
            double scale[3];
            for (int a = 0; a < 3; a++) {
                for (Span& b : bins[a]) b.Clear();
                double extent = box.hi[a] - box.lo[a];
                scale[a] = extent > 0 ? kBins / extent : 0;
            }
            for (int32_t i = first; i < first + count; i++) {
                const Item& item = items[i];
                for (int a = 0; a < 3; a++) {
                    int b = std::max(0, std::min(kBins - 1, static_cast<int>((item.centre[a] - box.lo[a]) * scale[a])));
                    counts[a][b]++;
                    bins[a][b].Grow(item.box);
                }
            }
            for (int a = 0; a < 3; a++) {
                if (scale[a] == 0) continue;
                double rightArea[kBins];
                int32_t rightCount[kBins];
                Span acc;
                acc.Clear();
                int32_t n = 0;
                for (int b = kBins - 1; b > 0; b--) {
                    acc.Grow(bins[a][b]);
                    n += counts[a][b];
                    rightArea[b] = acc.Area();
                    rightCount[b] = n;
                }
                acc.Clear();
                n = 0;
                for (int b = 0; b < kBins - 1; b++) {
                    acc.Grow(bins[a][b]);
                    n += counts[a][b];
                    if (n == 0 || rightCount[b + 1] == 0) continue;
                    double cost = n * acc.Area() + rightCount[b + 1] * rightArea[b + 1];
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestAxis = a;
                        bestBin = b;
                    }
                }
            }
            if (bestAxis >= 0) {
                const double lo = box.lo[bestAxis], k = scale[bestAxis];
                Item* split = std::partition(items.data() + first, items.data() + first + count, [&](const Item& i) {
                    return std::max(0, std::min(kBins - 1, static_cast<int>((i.centre[bestAxis] - lo) * k))) <=
                           bestBin;
                });
                mid = static_cast<int32_t>(split - items.data());
                leftBox.Clear();
                rightBox.Clear();
                for (int b = 0; b < kBins; b++) (b <= bestBin ? leftBox : rightBox).Grow(bins[bestAxis][b]);
            } else if (count <= 4 * leafSize) {
                return;  // no cut pays: a somewhat larger leaf
            }
        }
        if (mid <= first || mid >= first + count) {
            // Halves along the box's longest side, by centre.
            int a = 0;
            for (int k = 1; k < 3; k++)
                if (box.hi[k] - box.lo[k] > box.hi[a] - box.lo[a]) a = k;
            mid = first + count / 2;
            std::nth_element(items.data() + first, items.data() + mid, items.data() + first + count,
                             [&](const Item& i, const Item& j) {
                                 return i.centre[a] < j.centre[a] || (i.centre[a] == j.centre[a] && i.id < j.id);
                             });
            leftBox = Bounds(first, mid - first);
            rightBox = Bounds(mid, first + count - mid);
        }
        const int32_t left = free, leftCount = mid - first;
        nodes[at].first = left;
        nodes[at].count = 0;
        const int32_t leftFree = free + 2, rightFree = leftFree + 2 * (leftCount - 1);
        std::thread other;
        const bool large = std::min(leftCount, count - leftCount) >= kThreadItems;
        if (large && spare.fetch_sub(1) > 0) {
            try {
                other = std::thread([&] {
                    Build(left, leftBox, first, leftCount, depth + 1, leftFree);
                    spare.fetch_add(1);
                });
            } catch (...) {
                // No thread to be had: this one builds both halves.
            }
        }
        if (large && !other.joinable()) spare.fetch_add(1);  // the count taken above
        if (other.joinable()) {
            Build(left + 1, rightBox, mid, first + count - mid, depth + 1, rightFree);
            other.join();
        } else {
            Build(left, leftBox, first, leftCount, depth + 1, leftFree);
            Build(left + 1, rightBox, mid, first + count - mid, depth + 1, rightFree);
        }
    }
};

double HalfArea(const BinaryNode& n)
{
    double d[3];
    for (int a = 0; a < 3; a++) d[a] = n.hi[a] - n.lo[a];
    return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
}

// Gathers the binary tree below inner node `at` into four-child nodes from `out` on: the
// two children, then the inner one of largest area opened into its two while lanes remain.
// A lane keeps its binary node's box as it was.
void Gather(const BinaryNode* binary, int32_t at, std::vector<BvhNode>& out)
{
    int32_t lanes[4] = {binary[at].first, binary[at].first + 1, 0, 0};
    int32_t n = 2;
    while (n < 4) {
        int32_t open = -1;
        for (int32_t k = 0; k < n; k++)
            if (binary[lanes[k]].count == 0 && (open < 0 || HalfArea(binary[lanes[k]]) > HalfArea(binary[lanes[open]])))
                open = k;
        if (open < 0) break;
        const int32_t children = binary[lanes[open]].first;
        lanes[open] = children;
        lanes[n++] = children + 1;
    }
    const size_t self = out.size();
    out.emplace_back();
    BvhNode& node = out[self];
    std::memset(static_cast<void*>(&node), 0, sizeof(BvhNode));
    node.children = n;
    for (int32_t k = 0; k < n; k++) {
        const BinaryNode& b = binary[lanes[k]];
        for (int a = 0; a < 3; a++) {
            node.lo[a][k] = b.lo[a];
            node.hi[a][k] = b.hi[a];
        }
        node.first[k] = b.first;
        node.count[k] = b.count;
    }
    for (int32_t k = 0; k < n; k++) {
        if (binary[lanes[k]].count) continue;
        const int32_t child = static_cast<int32_t>(out.size());
        Gather(binary, lanes[k], out);
        out[self].first[k] = child;
    }
}

}  // namespace

BvhTree* BvhBuild(const BoundingBox* const* boxes, int32_t count, int32_t leafSize, int32_t threads)
{
    BvhTree* tree = static_cast<BvhTree*>(std::calloc(1, sizeof(BvhTree)));
    if (!tree) return nullptr;
    Builder b;
    b.leafSize = leafSize > 0 ? leafSize : 1;
    b.spare = std::max(0, threads - 1);
    double largest = 0;
    b.items.reserve(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; i++) {
        if (!boxes[i]) continue;
        Item item;
        const Vec4 &lo = boxes[i]->min, &hi = boxes[i]->max;
        item.box.lo[0] = lo.x, item.box.lo[1] = lo.y, item.box.lo[2] = lo.z;
        item.box.hi[0] = hi.x, item.box.hi[1] = hi.y, item.box.hi[2] = hi.z;
        item.id = i;
        for (int a = 0; a < 3; a++) {
            item.centre[a] = (item.box.lo[a] + item.box.hi[a]) / 2;
            largest = std::max(largest, std::max(std::fabs(item.box.lo[a]), std::fabs(item.box.hi[a])));
        }
        b.items.push_back(item);
    }
    // Far above the rounding of a slab parameter, far below any gap between two surfaces.
    b.margin = 1e-9 * (1 + largest);
    const int32_t n = static_cast<int32_t>(b.items.size());
    const size_t slots = n > 0 ? 2 * static_cast<size_t>(n) - 1 : 1;
    std::unique_ptr<BinaryNode[]> binary;
    std::vector<BvhNode> gathered;
    tree->order = static_cast<int32_t*>(std::malloc(std::max<int32_t>(1, n) * sizeof(int32_t)));
    try {
        // Slots a lopsided subtree leaves unused are never read.
        binary.reset(new BinaryNode[slots]);
        b.nodes = binary.get();
        if (n > 0) b.Build(0, b.Bounds(0, n), 0, n, 0, 1);
        if (n > 0 && binary[0].count) {
            // A root that is a leaf: one lane.
            gathered.emplace_back();
            BvhNode& root = gathered[0];
            std::memset(static_cast<void*>(&root), 0, sizeof(BvhNode));
            root.children = 1;
            for (int a = 0; a < 3; a++) {
                root.lo[a][0] = binary[0].lo[a];
                root.hi[a][0] = binary[0].hi[a];
            }
            root.first[0] = binary[0].first;
            root.count[0] = binary[0].count;
        } else if (n > 0) {
            gathered.reserve(static_cast<size_t>(n) / 2 + 1);
            Gather(binary.get(), 0, gathered);
        }
    } catch (...) {
        BvhDestroy(&tree);
        return nullptr;
    }
    const size_t kept = std::max<size_t>(1, gathered.size());
    tree->nodes = static_cast<BvhNode*>(std::aligned_alloc(alignof(BvhNode), kept * sizeof(BvhNode)));
    if (!tree->nodes || !tree->order) {
        BvhDestroy(&tree);
        return nullptr;
    }
    if (!gathered.empty()) std::memcpy(static_cast<void*>(tree->nodes), gathered.data(), gathered.size() * sizeof(BvhNode));
    tree->nodeCount = static_cast<int32_t>(gathered.size());
    tree->count = n;
    for (int32_t k = 0; k < n; k++) tree->order[k] = b.items[k].id;
    return tree;
}

void BvhDestroy(BvhTree** tree)
{
    if (!*tree) return;
    std::free((*tree)->nodes);
    std::free((*tree)->order);
    std::free(*tree);
    *tree = nullptr;
}
