#include "geometry/bvh.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int kBins = 16;
// Below this depth a split by the cost alone may be lopsided; deeper, the items are halved
// so that the walk's stack is never outgrown.
constexpr int32_t kCostDepth = 48;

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

struct Builder {
    std::vector<Span> boxes;
    std::vector<double> centres;  // 3 per item
    std::vector<int32_t> order;
    std::vector<BvhNode> nodes;
    int32_t leafSize;
    double margin;

    void SetNode(int32_t at, const Span& s)
    {
        for (int a = 0; a < 3; a++) {
            nodes[at].lo[a] = s.lo[a] - margin;
            nodes[at].hi[a] = s.hi[a] + margin;
        }
    }

    // Fills node `at` with the items order[first, first + count).
    void Build(int32_t at, int32_t first, int32_t count, int32_t depth)
    {
        Span box, centre;
        box.Clear();
        centre.Clear();
        for (int32_t i = first; i < first + count; i++) {
            box.Grow(boxes[order[i]]);
            centre.Grow(&centres[3 * order[i]]);
        }
        SetNode(at, box);
        nodes[at].first = first;
        nodes[at].count = count;
        if (count <= leafSize) return;

        int32_t mid = -1;
        if (depth < kCostDepth) {
            // Binned surface-area split: the cheapest cut of the centres' span on any axis.
            double leafCost = count * box.Area(), bestCost = leafCost;
            int bestAxis = -1, bestBin = 0;
            for (int a = 0; a < 3; a++) {
                double extent = centre.hi[a] - centre.lo[a];
                if (!(extent > 0)) continue;
                Span bins[kBins];
                int32_t counts[kBins] = {};
                for (Span& b : bins) b.Clear();
                double scale = kBins / extent;
                for (int32_t i = first; i < first + count; i++) {
                    int b = std::min(kBins - 1, static_cast<int>((centres[3 * order[i] + a] - centre.lo[a]) * scale));
                    counts[b]++;
                    bins[b].Grow(boxes[order[i]]);
                }
                double rightArea[kBins];
                int32_t rightCount[kBins];
                Span acc;
                acc.Clear();
                int32_t n = 0;
                for (int b = kBins - 1; b > 0; b--) {
                    acc.Grow(bins[b]);
                    n += counts[b];
                    rightArea[b] = acc.Area();
                    rightCount[b] = n;
                }
                acc.Clear();
                n = 0;
                for (int b = 0; b < kBins - 1; b++) {
                    acc.Grow(bins[b]);
                    n += counts[b];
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
                double scale = kBins / (centre.hi[bestAxis] - centre.lo[bestAxis]);
                int32_t* split = std::partition(order.data() + first, order.data() + first + count, [&](int32_t i) {
                    return std::min(kBins - 1, static_cast<int>((centres[3 * i + bestAxis] - centre.lo[bestAxis]) *
                                                                scale)) <= bestBin;
                });
                mid = static_cast<int32_t>(split - order.data());
            } else if (count <= 4 * leafSize) {
                return;  // no cut pays: a somewhat larger leaf
            }
        }
        if (mid <= first || mid >= first + count) {
            // Halves along the longest span of the centres.
            int a = 0;
            for (int k = 1; k < 3; k++)
                if (centre.hi[k] - centre.lo[k] > centre.hi[a] - centre.lo[a]) a = k;
            mid = first + count / 2;
            std::nth_element(order.data() + first, order.data() + mid, order.data() + first + count,
                             [&](int32_t i, int32_t j) { return centres[3 * i + a] < centres[3 * j + a]; });
        }
        int32_t left = static_cast<int32_t>(nodes.size());
        nodes.resize(nodes.size() + 2);
        nodes[at].first = left;
        nodes[at].count = 0;
        Build(left, first, mid - first, depth + 1);
        Build(left + 1, mid, first + count - mid, depth + 1);
    }
};

}  // namespace

BvhTree* BvhBuild(const BoundingBox* const* boxes, int32_t count, int32_t leafSize)
{
    BvhTree* tree = static_cast<BvhTree*>(std::calloc(1, sizeof(BvhTree)));
    if (!tree) return nullptr;
    Builder b;
    b.leafSize = leafSize > 0 ? leafSize : 1;
    double largest = 0;
    for (int32_t i = 0; i < count; i++) {
        if (!boxes[i]) continue;
        Span s;
        const Vec4 &lo = boxes[i]->min, &hi = boxes[i]->max;
        s.lo[0] = lo.x, s.lo[1] = lo.y, s.lo[2] = lo.z;
        s.hi[0] = hi.x, s.hi[1] = hi.y, s.hi[2] = hi.z;
        b.boxes.push_back(s);
        b.order.push_back(i);
        for (int a = 0; a < 3; a++) {
            b.centres.push_back((s.lo[a] + s.hi[a]) / 2);
            largest = std::max(largest, std::max(std::fabs(s.lo[a]), std::fabs(s.hi[a])));
        }
    }
    // Indexes into the kept boxes while building; the items' own afterwards.
    std::vector<int32_t> items = b.order;
    for (size_t k = 0; k < b.order.size(); k++) b.order[k] = static_cast<int32_t>(k);
    // Far above the rounding of a slab parameter, far below any gap between two surfaces.
    b.margin = 1e-9 * (1 + largest);
    int32_t n = static_cast<int32_t>(b.order.size());
    if (n > 0) {
        b.nodes.reserve(2 * static_cast<size_t>(n));
        b.nodes.resize(1);
        b.Build(0, 0, n, 0);
    }
    tree->count = n;
    tree->nodeCount = static_cast<int32_t>(b.nodes.size());
    tree->nodes = static_cast<BvhNode*>(std::malloc(std::max<size_t>(1, b.nodes.size()) * sizeof(BvhNode)));
    tree->order = static_cast<int32_t*>(std::malloc(std::max<size_t>(1, b.order.size()) * sizeof(int32_t)));
    if (!tree->nodes || !tree->order) {
        BvhDestroy(&tree);
        return nullptr;
    }
    std::copy(b.nodes.begin(), b.nodes.end(), tree->nodes);
    for (int32_t k = 0; k < n; k++) tree->order[k] = items[b.order[k]];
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
