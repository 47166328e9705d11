#pragma once
// Checks on solid meshes shared by the geometry tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/solid.h"

// A closed, consistently oriented mesh of outward faces: vertices taken by position, every
// edge is used once in each direction (so by exactly two faces, in opposite senses), and
// the volume is positive. Where contours touch, two walls meet along an edge: watertight
// then allows an edge used more than once, as often in each direction.
inline ::testing::AssertionResult SolidIsClosed(const SolidRecord* solid, bool watertight = false)
{
    if (!solid) return ::testing::AssertionFailure() << "no solid";
    if (solid->faces->count == 0) return ::testing::AssertionFailure() << "no faces";
    std::vector<const PointNode*> distinct;
    // Each node is looked for once, among the distinct positions whose x is within reach
    // (sorted by x), the first one Vec4Compare takes: a slab of many holes has thousands of
    // faces on thousands of nodes, and a walk along all of them for each held a test most of
    // its time under the sanitizers.
    std::unordered_map<const PointNode*, int> known;
    std::multimap<double, int> byX;
    auto id = [&](const PointNode* p) {
        auto found = known.find(p);
        if (found != known.end()) return found->second;
        const double x = p->position.x;
        int i = static_cast<int>(distinct.size());
        if (!std::isnan(x)) {
            const auto end = byX.upper_bound(x + 2 * EPSILON);
            for (auto near = byX.lower_bound(x - 2 * EPSILON); near != end; ++near)
                if (near->second < i && Vec4Compare(&distinct[near->second]->position, &p->position) == 0)
                    i = near->second;
        }
        if (i == static_cast<int>(distinct.size())) {
            distinct.push_back(p);
            if (!std::isnan(x)) byX.emplace(x, i);
        }
        known.emplace(p, i);
        return i;
    };
    std::map<std::pair<int, int>, int> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        int a = id(f->a), b = id(f->b), c = id(f->c);
        uses[{a, b}]++;
        uses[{b, c}]++;
        uses[{c, a}]++;
    }
    for (const auto& [edge, count] : uses) {
        const Vec4& p = distinct[edge.first]->position;
        const Vec4& q = distinct[edge.second]->position;
        auto it = uses.find({edge.second, edge.first});
        if ((count != 1 && !watertight) || it == uses.end() || it->second != count)
            return ::testing::AssertionFailure() << "edge (" << p.x << ", " << p.y << ", " << p.z << ") -> (" << q.x
                                                 << ", " << q.y << ", " << q.z << ") used " << count
                                                 << " times, back " << (it == uses.end() ? 0 : it->second);
    }
    double volume = SolidVolume(solid);
    if (!(volume > 0)) return ::testing::AssertionFailure() << "volume " << volume;
    return ::testing::AssertionSuccess();
}
