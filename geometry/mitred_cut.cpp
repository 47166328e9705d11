#include "geometry/mitred_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/bounding_box.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid_boolean.h"

namespace {

// A fraction of the box's largest coordinate (a wall's box is cut in the wall's own frame, so
// that is about its length): an end whose corners lie closer along the wall is square. Its
// corners come from the junction's turns worked where the walls stand, further off than the
// coordinates' resolution.
constexpr double SQUARE = 1e-9;


}  // namespace

SolidRecord* MitredBoxSubtractAll(const SolidRecord* box, const SolidRecord* const* cuts, size_t count)
{
    if (box->vertices->count != 8) return nullptr;
    std::vector<Vec4> corners;
    double acrossMid = 0.0;
    for (const PointNode* v : ListItems<PointNode>(box->vertices)) {
        corners.push_back(v->position);
        acrossMid += v->position.y / 8.0;
    }
    // The corners by side, then by end along their own side: a mitre deeper than half the wall
    // (a hairpin's, or one of walls meeting at a point) puts an end's inner corner past the
    // middle of the box, and told by the box's middle it was taken for the other end's.
    double sideMid[2] = {0, 0};
    for (const Vec4& c : corners) sideMid[c.y > acrossMid] += c.x / 4.0;
    auto endOf = [&](const Vec4& p) { return p.x > sideMid[p.y > acrossMid] ? 1 : 0; };
    // The corners by end and side, each pair standing one above the other.
    std::vector<const Vec4*> pairs[2][2];
    for (const Vec4& c : corners) pairs[endOf(c)][c.y > acrossMid].push_back(&c);
    const Vec4* at[2][2][2];
    for (int end = 0; end < 2; end++)
        for (int side = 0; side < 2; side++) {
            std::vector<const Vec4*>& pair = pairs[end][side];
            if (pair.size() != 2) return nullptr;
            if (pair[0]->z > pair[1]->z) std::swap(pair[0], pair[1]);
            at[end][side][0] = pair[0];
            at[end][side][1] = pair[1];
            if (pair[0]->x != pair[1]->x || pair[0]->y != pair[1]->y || !(pair[1]->z > pair[0]->z)) return nullptr;
        }
    const double bottom = at[0][0][0]->z;
    double magnitude = 1.0;
    for (const Vec4& c : corners) magnitude = std::fmax(magnitude, std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z))));
    const double near = SQUARE * magnitude;
    // An end square but for rounding is square: its corners' places make no stretch.
    bool mitred[2], skewed = false;
    for (int end = 0; end < 2; end++) {
        mitred[end] = std::fabs(at[end][0][0]->x - at[end][1][0]->x) > near;
        skewed = skewed || at[end][0][0]->x != at[end][1][0]->x;
    }
    if (!mitred[0] && !mitred[1]) {
        if (!skewed) return nullptr;  // square already
        // Made square, each end at the middle of its corners: the box is then a prism across
        // the wall that its openings are cut from in its plane. Left skewed by a rounding, its
        // ends were no prism's, and the boolean's tolerance took the openings' edges beside them
        // for theirs.
        SolidRecord* square = SolidCopy(box);
        if (!square) return nullptr;
        for (PointNode* v : ListItems<PointNode>(square->vertices)) {
            const int end = endOf(v->position);
            v->position.x = at[end][0][0]->x + (at[end][1][0]->x - at[end][0][0]->x) / 2.0;
        }
        BoundingBoxFromPoints(&square->box, square->vertices);
        SolidUpdateFaces(square);
        SolidRecord* cut = SolidSubtractAll(square, cuts, count);
        SolidDestroy(&square);
        return cut;
    }
    // Each end's outer corner (the one further out along the wall) and inner one.
    int outer[2];
    outer[0] = at[0][0][0]->x <= at[0][1][0]->x ? 0 : 1;
    outer[1] = at[1][0][0]->x >= at[1][1][0]->x ? 0 : 1;
    const double from = at[0][outer[0]][0]->x, to = at[1][outer[1]][0]->x;
    if (!(at[0][1 - outer[0]][0]->x < at[1][1 - outer[1]][0]->x)) return nullptr;
    const double slope = (at[1][outer[1]][1]->z - at[0][outer[0]][1]->z) / (to - from);
    for (int end = 0; end < 2; end++)
        for (int side = 0; side < 2; side++) {
            const Vec4& low = *at[end][side][0];
            const Vec4& high = *at[end][side][1];
            if (low.z != bottom || std::fabs(at[0][outer[0]][1]->z + slope * (high.x - from) - high.z) > near)
                return nullptr;
        }
    const double lo = std::fmin(at[0][0][0]->y, at[1][0][0]->y), hi = std::fmax(at[0][1][0]->y, at[1][1][0]->y);
    // Where a side lies across the wall at x along it: on its own line between its corners,
    // on an end's mitre beyond them.
    auto across = [&](int side, double x) {
        for (int end = 0; end < 2; end++) {
            const double corner = at[end][side][0]->x;
            if (mitred[end] && (end == 0 ? x < corner : x > corner)) {
                const Vec4 &o = *at[end][outer[end]][0], &i = *at[end][1 - outer[end]][0];
                return o.y + (i.y - o.y) * (x - o.x) / (i.x - o.x);
            }
        }
        const Vec4 &s = *at[0][side][0], &e = *at[1][side][0];
        return s.y == e.y ? s.y : s.y + (e.y - s.y) * (x - s.x) / (e.x - s.x);
    };

    // The plain prism of each stretch between the corners' places along the wall, cut in the
    // wall's plane with the cuts that reach it: each is triangulated on its own, so that no
    // face runs from one end's mitre into the other's.
    std::vector<double> bounds = {from, to};
    for (int end = 0; end < 2; end++)
        if (mitred[end]) bounds.push_back(at[end][1 - outer[end]][0]->x);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    auto topAt = [&](double x) {
        return x == from ? at[0][outer[0]][1]->z : x == to ? at[1][outer[1]][1]->z : at[0][outer[0]][1]->z + slope * (x - from);
    };
    // A stretch's point within the coordinates' resolution of the stretch's end is on it (the
    // plane cut puts it a rounding off); points on a place between stretches that near in height
    // are one.
    const double snap = CoordinateResolution(magnitude), weld = snap;
    // Told to stop, the cut gives up: nothing half made is kept.
    WorkMeter meter;
    std::vector<Vec4> points;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<int32_t> stretchOf;  // of each triangle
    SolidRecord* cut = nullptr;      // the first stretch's, which takes the whole at the end
    for (size_t k = 0; k + 1 < bounds.size(); k++) {
        SolidRecord* plain = SolidCopy(box);
        if (!plain) {
            SolidDestroy(&cut);
            return nullptr;
        }
        for (PointNode* v : ListItems<PointNode>(plain->vertices)) {
            const int end = endOf(v->position);
            const bool top = v->position.z > bottom;
            v->position.x = bounds[k + end];
            v->position.y = v->position.y > acrossMid ? hi : lo;
            if (top) v->position.z = topAt(v->position.x);
        }
        BoundingBoxFromPoints(&plain->box, plain->vertices);
        SolidUpdateFaces(plain);
        std::vector<const SolidRecord*> reaching;
        for (size_t i = 0; i < count; i++)
            if (cuts[i] && cuts[i]->box.min.x < bounds[k + 1] && cuts[i]->box.max.x > bounds[k]) reaching.push_back(cuts[i]);
        SolidRecord* piece = plain;
        if (!reaching.empty()) {
            piece = SolidSubtractAll(plain, reaching.data(), reaching.size());
            SolidDestroy(&plain);
        }
        if (!piece || meter.Step(MITRED_POINT_WORK * piece->vertices->count + MITRED_TRIANGLE_WORK * piece->faces->count)) {
            SolidDestroy(&piece);
            SolidDestroy(&cut);
            return nullptr;
        }
        std::unordered_map<const PointNode*, int32_t> index;
        for (const PointNode* v : ListItems<PointNode>(piece->vertices)) {
            index.emplace(v, static_cast<int32_t>(points.size()));
            Vec4 p = v->position;
            for (double x : {bounds[k], bounds[k + 1]})
                if (std::fabs(p.x - x) <= snap) p.x = x;
            points.push_back(p);
        }
        for (const FaceRecord* f : ListItems<FaceRecord>(piece->faces)) {
            triangles.push_back({index.at(f->a), index.at(f->b), index.at(f->c)});
            stretchOf.push_back(static_cast<int32_t>(k));
        }
        if (cut) SolidDestroy(&piece);
        else cut = piece;
    }
    // Welded at each place between stretches: the points on it within rounding made one,
    // the edges of either stretch along it split at the other's points, and its faces across
    // the wall kept only where the wall lies on one side of it.
    for (size_t k = 1; k + 1 < bounds.size(); k++) {
        if (meter.Step(MITRED_PLACE_TRIANGLE_WORK * triangles.size() + points.size())) {
            SolidDestroy(&cut);
            return nullptr;
        }
        const double place = bounds[k];
        std::vector<int32_t> on;
        for (size_t i = 0; i < points.size(); i++)
            if (points[i].x == place) on.push_back(static_cast<int32_t>(i));
        std::sort(on.begin(), on.end(), [&](int32_t u, int32_t v) { return points[u].z < points[v].z; });
        std::vector<double> heights;
        for (int32_t i : on) {
            if (heights.empty() || points[i].z - heights.back() > weld) heights.push_back(points[i].z);
            points[i].z = heights.back();
        }
        std::map<std::pair<double, double>, int32_t> pointAt;  // by y and z
        for (int32_t i : on) pointAt.emplace(std::make_pair(points[i].y, points[i].z), i);
        auto pointOf = [&](double y, double z) {
            auto found = pointAt.find({y, z});
            if (found != pointAt.end()) return found->second;
            points.push_back(Vec4Make(place, y, z));
            return pointAt[{y, z}] = static_cast<int32_t>(points.size() - 1);
        };
        // Where the wall lies along the place, on each side, from the near cap's edges on it.
        std::vector<std::pair<double, double>> spans[2];
        std::vector<std::array<int32_t, 3>> next;
        std::vector<int32_t> nextStretch;
        for (size_t t = 0; t < triangles.size(); t++) {
            const std::array<int32_t, 3>& f = triangles[t];
            const bool side = stretchOf[t] >= static_cast<int32_t>(k);
            if (points[f[0]].x == place && points[f[1]].x == place && points[f[2]].x == place) continue;
            int edge = -1;
            for (int e = 0; e < 3; e++) {
                const Vec4 &p = points[f[e]], &q = points[f[(e + 1) % 3]];
                if (p.x == place && q.x == place && p.y == q.y) edge = e;
            }
            if (edge < 0) {
                next.push_back(f);
                nextStretch.push_back(stretchOf[t]);
                continue;
            }
            const int32_t a = f[edge], b = f[(edge + 1) % 3], c = f[(edge + 2) % 3];
            const double za = points[a].z, zb = points[b].z, y = points[a].y;
            if (y == lo) spans[side].push_back({std::fmin(za, zb), std::fmax(za, zb)});
            // The edge split at every height between its ends, in order from a to b.
            std::vector<int32_t> chain = {a};
            auto first = std::upper_bound(heights.begin(), heights.end(), std::fmin(za, zb));
            auto last = std::lower_bound(heights.begin(), heights.end(), std::fmax(za, zb));
            // The heights welded may have made the edge's ends one: nothing between them then.
            std::vector<double> between(first, std::max(first, last));
            if (za > zb) std::reverse(between.begin(), between.end());
            for (double z : between) chain.push_back(pointOf(y, z));
            chain.push_back(b);
            for (size_t j = 0; j + 1 < chain.size(); j++) {
                next.push_back({chain[j], chain[j + 1], c});
                nextStretch.push_back(stretchOf[t]);
            }
        }
        // Heights go up, so each side's spans are met in order.
        size_t reached[2] = {0, 0};
        for (std::vector<std::pair<double, double>>& s : spans) std::sort(s.begin(), s.end());
        auto covered = [&](int side, double z) {
            const std::vector<std::pair<double, double>>& s = spans[side];
            size_t& j = reached[side];
            while (j < s.size() && s[j].second <= z) j++;
            return j < s.size() && s[j].first < z;
        };
        for (size_t j = 0; j + 1 < heights.size(); j++) {
            const double z = (heights[j] + heights[j + 1]) / 2.0;
            const bool before = covered(0, z), after = covered(1, z);
            if (before == after) continue;
            const int32_t a = pointOf(lo, heights[j]), b = pointOf(lo, heights[j + 1]);
            const int32_t c = pointOf(hi, heights[j + 1]), d = pointOf(hi, heights[j]);
            // Facing away from the side the wall lies on.
            if (before) {
                next.push_back({a, c, b});
                next.push_back({a, d, c});
            } else {
                next.push_back({a, b, c});
                next.push_back({a, c, d});
            }
            nextStretch.insert(nextStretch.end(), 2, static_cast<int32_t>(before ? k - 1 : k));
        }
        triangles.swap(next);
        stretchOf.swap(nextStretch);
    }
    // Across the wall onto the sides and mitres; the points that meet at an outer edge made one.
    std::vector<int32_t> same(points.size());
    if (meter.Step(MITRED_MOVED_POINT_WORK * points.size() + MITRED_MADE_FACE_WORK * triangles.size()) || meter.Flush()) {
        SolidDestroy(&cut);
        return nullptr;
    }
    {
        std::map<std::array<double, 3>, int32_t> seen;
        for (size_t i = 0; i < points.size(); i++) {
            Vec4& p = points[i];
            p.y = across(p.y > (lo + hi) / 2.0, p.x);
            same[i] = seen.emplace(std::array<double, 3>{p.x, p.y, p.z}, static_cast<int32_t>(i)).first->second;
        }
    }
    SolidRecord* solid = SolidCreate();
    if (!solid) {
        SolidDestroy(&cut);
        return nullptr;
    }
    bool whole = true;
    std::vector<PointNode*> nodes(points.size(), nullptr);
    auto node = [&](int32_t i) {
        i = same[i];
        if (!nodes[i] && (nodes[i] = PointNodeCreate())) {
            nodes[i]->position = Vec4Make(points[i].x, points[i].y, points[i].z);
            if (!ListAppend(solid->vertices, nodes[i])) {
                PointNodeDestroy(&nodes[i]);
                whole = false;
            }
        }
        whole = whole && nodes[i];
        return nodes[i];
    };
    for (const std::array<int32_t, 3>& t : triangles) {
        if (same[t[0]] == same[t[1]] || same[t[1]] == same[t[2]] || same[t[2]] == same[t[0]]) continue;
        PointNode *a = node(t[0]), *b = node(t[1]), *c = node(t[2]);
        FaceRecord* f = whole ? FaceCreate(solid, a, b, c) : nullptr;
        if (!f || !ListAppend(solid->faces, f)) {
            FaceDestroy(&f);
            whole = false;
            break;
        }
    }
    std::swap(solid->vertices, cut->vertices);
    std::swap(solid->faces, cut->faces);
    for (FaceRecord* f : ListItems<FaceRecord>(cut->faces)) f->owner = cut;
    SolidDestroy(&solid);
    if (!whole) {
        SolidDestroy(&cut);
        return nullptr;
    }
    BoundingBoxFromPoints(&cut->box, cut->vertices);
    SolidUpdateFaces(cut);
    return cut;
}
