#include "geometry/vertex_index.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"

// Vertices are hashed by the cube of a grid they fall in. Two points the merge takes as one
// differ by less than EPSILON on each axis, so they lie in the same cube or in neighbouring
// ones; a point near a face of its cube is looked for across that face too. The cubes are
// a few EPSILON wide because the vertices of a merged list are at least EPSILON apart on
// some axis, so that no cube holds more than a handful of them however small the solid.
struct VertexIndex {
    SolidRecord* solid;
    std::vector<PointNode*> nodes;  // in the order of the solid's list
    std::vector<uint64_t> keys;     // the hash of each node's cube
    std::vector<int32_t> next;      // the next node of the same bucket, or -1
    std::vector<int32_t> heads;     // the first node of each bucket, or -1; a power of two long
    WorkMeter meter;                // see VERTEX_ADD_UNITS
};

namespace {

constexpr double CELL = 4 * EPSILON;
// From here out doubles are spaced wider than EPSILON (2^-32 apart): only equal coordinates
// merge, and they fall in the same cube.
constexpr double SPACED_WIDER = 1048576.0;  // 2^20

// A cube number is held as a double: whole, and exact for every coordinate that has
// neighbours to look at; beyond, distinct coordinates still mostly fall in distinct cubes.
struct Axis {
    double cell;
    bool low, high;  // the neighbour below or above may hold a vertex within EPSILON
};

Axis AxisOf(double x)
{
    double s = x / CELL;
    double f = std::floor(s) + 0.0;  // -0 and 0 are one cube
    if (std::fabs(x) >= SPACED_WIDER) return Axis{f, false, false};
    double within = s - f;
    // EPSILON is a quarter of a cube; the rest allows for the rounding of the division and
    // of the comparison's own subtraction, which grows with the coordinate.
    double reach = 0.25 + std::fabs(s) * 1e-15 + 1e-9;
    return Axis{f, within < reach, within > 1.0 - reach};
}

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

uint64_t CellKey(double x, double y, double z)
{
    uint64_t h = Bits(x) * 0x9E3779B97F4A7C15ull;
    h ^= Bits(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= Bits(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

// A point with a coordinate that is not finite compares unequal to every other: it is
// never looked for nor found.
bool Finite(const Vec4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

uint64_t KeyOf(const Vec4& p)
{
    return CellKey(AxisOf(p.x).cell, AxisOf(p.y).cell, AxisOf(p.z).cell);
}

void Link(VertexIndex* index, int32_t entry)
{
    size_t bucket = index->keys[entry] & (index->heads.size() - 1);
    index->next[entry] = index->heads[bucket];
    index->heads[bucket] = entry;
}

template <typename T>
void Reserve(std::vector<T>* v, size_t n)
{
    if (v->capacity() < n) v->reserve(2 * n);
}

// Room for one more node, so that entering it cannot fail half-way; throws std::bad_alloc
// when there is none, the index unchanged.
void MakeRoom(VertexIndex* index)
{
    size_t n = index->nodes.size() + 1;
    Reserve(&index->nodes, n);
    Reserve(&index->keys, n);
    Reserve(&index->next, n);
    if (index->heads.size() >= 2 * n) return;
    size_t size = index->heads.empty() ? 16 : index->heads.size();
    while (size < 2 * n) size *= 2;
    std::vector<int32_t> heads(size, -1);
    index->heads.swap(heads);
    for (size_t e = 0; e < index->nodes.size(); e++)
        if (Finite(index->nodes[e]->position)) Link(index, static_cast<int32_t>(e));
}

void Enter(VertexIndex* index, PointNode* node)
{
    int32_t entry = static_cast<int32_t>(index->nodes.size());
    bool finite = Finite(node->position);
    index->nodes.push_back(node);
    index->keys.push_back(finite ? KeyOf(node->position) : 0);
    index->next.push_back(-1);
    if (finite) Link(index, entry);
}

// The first node of the list within EPSILON of the point, or null; *looked counts the
// nodes compared.
PointNode* Find(const VertexIndex* index, const Vec4& p, uint64_t* looked)
{
    if (!Finite(p) || index->heads.empty()) return nullptr;
    const Axis ax[3] = {AxisOf(p.x), AxisOf(p.y), AxisOf(p.z)};
    int32_t best = -1;
    for (int dx = ax[0].low ? -1 : 0; dx <= (ax[0].high ? 1 : 0); dx++)
        for (int dy = ax[1].low ? -1 : 0; dy <= (ax[1].high ? 1 : 0); dy++)
            for (int dz = ax[2].low ? -1 : 0; dz <= (ax[2].high ? 1 : 0); dz++) {
                uint64_t key = CellKey(ax[0].cell + dx, ax[1].cell + dy, ax[2].cell + dz);
                for (int32_t e = index->heads[key & (index->heads.size() - 1)]; e >= 0; e = index->next[e]) {
                    ++*looked;
                    if (index->keys[e] == key && (best < 0 || e < best) &&
                        Vec4Compare(&index->nodes[e]->position, &p) == 0)
                        best = e;
                }
            }
    return best < 0 ? nullptr : index->nodes[best];
}

}  // namespace

VertexIndex* VertexIndexCreate(SolidRecord* solid, uint32_t expected)
{
    VertexIndex* index = new (std::nothrow) VertexIndex{solid, {}, {}, {}, {}, {}};
    if (!index) return nullptr;
    try {
        size_t n = static_cast<size_t>(solid->vertices->count) + expected;
        index->nodes.reserve(n);
        index->keys.reserve(n);
        index->next.reserve(n);
        for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
            if (index->meter.Step()) {
                delete index;
                return nullptr;
            }
            MakeRoom(index);
            Enter(index, v);
        }
    } catch (const std::bad_alloc&) {
        delete index;
        return nullptr;
    }
    return index;
}

void VertexIndexDestroy(VertexIndex** index)
{
    if (*index) (*index)->meter.Flush();
    delete *index;
    *index = nullptr;
}

SolidRecord* VertexIndexSolid(const VertexIndex* index) { return index->solid; }

int32_t VertexIndexStopped(VertexIndex* index) { return index->meter.Flush() ? 1 : 0; }

PointNode* VertexIndexAdd(VertexIndex* index, const Vec4* point, int32_t mark)
{
    if (index->meter.stopped) return nullptr;
    uint64_t looked = 0;
    PointNode* vertex = Find(index, *point, &looked);
    if (index->meter.Step(VERTEX_ADD_UNITS + looked)) return nullptr;
    if (!vertex) {
        try {
            MakeRoom(index);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        vertex = PointNodeCreate();
        if (!vertex) return nullptr;
        vertex->position = *point;
        if (!ListAppend(index->solid->vertices, vertex)) {
            PointNodeDestroy(&vertex);
            return nullptr;
        }
        Enter(index, vertex);
    }
    vertex->mark = mark;
    return vertex;
}
