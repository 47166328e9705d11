// The boxes of walls and beams, the solids of openings and their frames.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/work.h"

#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"
#include "model/composite.h"
#include "model/maquette.h"
#include "model/maquette_build.h"
#include "model/opening.h"
#include "model/wall.h"

using namespace maquette;

namespace {

// Takes the inner solid out of the outer one and destroys both; the outer one alone
// when there is no inner one (a border as wide as the opening leaves no hole).
SolidRecord* Hollow(SolidRecord* outer, SolidRecord* inner)
{
    if (!outer || !inner) {
        SolidDestroy(&inner);
        return outer;
    }
    SolidRecord* frame = MaquetteSubtract(outer, inner);
    SolidDestroy(&inner);
    if (!frame) return outer;
    SolidDestroy(&outer);
    return frame;
}

// Stands a solid made in the xy plane up against the wall box's far face: y becomes z
// and the thickness along z goes towards the wall.
void StandUp(SolidRecord* solid, double x, double y, double z)
{
    if (!solid) return;
    SolidRotate(solid, PI / 2.0, 0.0, 0.0);
    SolidTranslate(solid, x, y, z);
}

void Move(SolidRecord* solid, double x, double y, double z)
{
    if (solid) SolidTranslate(solid, x, y, z);
}

// An elliptic prism of the two radii, standing on the xy plane, centred on the z axis.
SolidRecord* ScaledCylinder(double height, double rx, double ry, uint32_t segments)
{
    if (rx <= EPSILON || ry <= EPSILON) return nullptr;
    SolidRecord* cylinder = SolidCreateCylinder(height, 1.0, segments);
    if (cylinder) SolidScale(cylinder, rx, ry, 1.0);
    return cylinder;
}

struct OpeningMeasures {
    double width, height, border, wall, frame, glazing;
};

// Null outputs and false when the opening has no width.
bool Measure(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame, SolidRecord** glazing,
             OpeningMeasures* m)
{
    *cut = *frame = *glazing = nullptr;
    m->width = opening->endOffset - opening->startOffset;
    if (m->width <= EPSILON) return false;
    m->height = opening->height;
    m->border = opening->frameWidth;
    const CompositeRecord* host = opening->wall ? opening->wall->composite : nullptr;
    m->wall = host ? CompositeThickness(host) : 0.0;
    m->frame = opening->frame ? CompositeThickness(opening->frame) : 0.0;
    m->glazing = opening->glazing ? CompositeThickness(opening->glazing) : 0.0;
    return true;
}

void Colour(const OpeningRecord* opening, SolidRecord* solid, const CompositeRecord* composite)
{
    if (!solid) return;
    const MaterialRecord* material = FirstMaterial(composite);
    double alpha = Opacity(opening->task, material);
    if (opening->selected) SetSelectionColour(solid, alpha);
    else SetMaterialColour(solid, material, alpha);
}

void ColourFrameAndGlazing(const OpeningRecord* opening, SolidRecord* frame, SolidRecord* glazing)
{
    Colour(opening, frame, opening->frame);
    Colour(opening, glazing, opening->glazing);
}

}  // namespace

SolidRecord* MaquetteAxisBox(const Vec4& start, const Vec4& end, const Vec4 corners[4], double thickness,
                             double height, MaquetteAxisFrame* frame)
{
    const double dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    const double horizontal = std::hypot(dx, dy);
    if (Vec4Compare(&start, &end) == 0 || horizontal <= EPSILON) return nullptr;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    SolidRecord* box = SolidCreateBox(length, thickness, height, 0.0);
    if (!box) return nullptr;
    frame->azimuth = std::atan2(dy, dx);
    frame->length = length;
    frame->thickness = thickness;
    frame->nearSide = 0.0;

    // Each corner's distance along the axis and to its left.
    const double ux = dx / horizontal, uy = dy / horizontal;
    double along[4], left[4];
    for (int k = 0; k < 4; k++) {
        double cx = corners[k].x - start.x, cy = corners[k].y - start.y;
        along[k] = cx * ux + cy * uy;
        left[k] = cy * ux - cx * uy;
    }
    // The box's near face (y = 0) takes the side further right, so that the box keeps
    // its faces outward whichever side of the axis the outline lies on.
    const bool flipped = left[2] + left[3] < left[0] + left[1];
    const int nearStart = flipped ? 3 : 0, nearEnd = flipped ? 2 : 1;
    const int farStart = flipped ? 0 : 3, farEnd = flipped ? 1 : 2;
    // An outline that was never computed would fold the box: keep the plain one then.
    if (along[nearEnd] - along[nearStart] <= EPSILON || along[farEnd] - along[farStart] <= EPSILON ||
        left[farStart] - left[nearStart] <= EPSILON || left[farEnd] - left[nearEnd] <= EPSILON)
        return box;

    for (PointNode* v : ListItems<PointNode>(box->vertices)) {
        const bool atEnd = v->position.x > length / 2.0;
        const bool far = v->position.y > thickness / 2.0;
        const int k = far ? (atEnd ? farEnd : farStart) : (atEnd ? nearEnd : nearStart);
        v->position.x = along[k];
        v->position.y = left[k];
    }
    BoundingBoxFromPoints(&box->box, box->vertices);
    SolidUpdateFaces(box);
    frame->nearSide = std::fmin(left[nearStart], left[nearEnd]);
    return box;
}

void MaquetteIncline(SolidRecord* box, const MaquetteAxisFrame& frame, double inclination)
{
    if (inclination == 0.0) return;
    const double k = std::tan(DegToRad(inclination));
    const double top = box->box.max.z;
    for (PointNode* v : ListItems<PointNode>(box->vertices)) {
        if (v->position.z < top - EPSILON) continue;
        const double s = v->position.x;
        v->position.z += inclination >= 0.0 ? s * k : (s - frame.length) * k;
    }
    BoundingBoxFromPoints(&box->box, box->vertices);
    SolidUpdateFaces(box);
}

SolidRecord* MaquetteSubtract(SolidRecord* a, SolidRecord* b)
{
    if (!a || !b) return nullptr;
    return SolidSubtract(a, b);
}

namespace {

// A wall's box joined at an end has that end mitred: its box is no prism across the wall, and
// its long faces' diagonals pass within the tolerance of their edges for metres near the ends
// of a long wall, where the boolean may split an edge on one face and not on the other. The
// box is cut in the wall's plane as plain prisms, one for each stretch between its corners'
// places along the wall, welded where they meet; each point is then moved across the wall
// onto the side or mitre it belongs to, which are planes within a stretch, and the points
// that meet at an end's outer edge are made one. Null when the box is no wall's box with a
// mitred end (its corners not standing over one another, its bottom not level, its top not
// one slope, its mitres meeting) or when a stretch cannot be cut.
SolidRecord* CutMitred(const SolidRecord* box, const std::vector<SolidRecord*>& cuts)
{
    if (box->vertices->count != 8) return nullptr;
    std::vector<Vec4> corners;
    double mid[2] = {0, 0};
    for (const PointNode* v : ListItems<PointNode>(box->vertices)) {
        corners.push_back(v->position);
        mid[0] += v->position.x / 8.0;
        mid[1] += v->position.y / 8.0;
    }
    // The corners by end and side, each pair standing one above the other.
    std::vector<const Vec4*> pairs[2][2];
    for (const Vec4& c : corners) pairs[c.x > mid[0]][c.y > mid[1]].push_back(&c);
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
    const double near = 1e-9 * magnitude;
    // An end square but for rounding is square: its corners' places make no stretch.
    bool mitred[2];
    for (int end = 0; end < 2; end++) mitred[end] = std::fabs(at[end][0][0]->x - at[end][1][0]->x) > near;
    if (!mitred[0] && !mitred[1]) return nullptr;  // square already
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
    const double snap = 1e-14 * magnitude, weld = 1e-12 * magnitude;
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
            const bool end = v->position.x > mid[0], top = v->position.z > bottom;
            v->position.x = bounds[k + end];
            v->position.y = v->position.y > mid[1] ? hi : lo;
            if (top) v->position.z = topAt(v->position.x);
        }
        BoundingBoxFromPoints(&plain->box, plain->vertices);
        SolidUpdateFaces(plain);
        std::vector<SolidRecord*> reaching;
        for (SolidRecord* c : cuts)
            if (c && c->box.min.x < bounds[k + 1] && c->box.max.x > bounds[k]) reaching.push_back(c);
        SolidRecord* piece = plain;
        if (!reaching.empty()) {
            piece = SolidSubtractAll(plain, reaching.data(), reaching.size());
            SolidDestroy(&plain);
        }
        if (!piece) {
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
            std::vector<double> between(first, last);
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

}  // namespace

void MaquetteCutAll(SolidRecord** box, const std::vector<SolidRecord*>& cuts)
{
    if (!*box || cuts.empty()) return;
    const uint64_t stops = g_workStops;
    SolidRecord* difference = CutMitred(*box, cuts);
    if (!difference && g_workStops == stops) difference = SolidSubtractAll(*box, cuts.data(), cuts.size());
    if (!difference) return;
    SolidDestroy(box);
    *box = difference;
}

SolidRecord* SolidRectangularFrame(double width, double height, double thickness, double border)
{
    SolidRecord* outer = SolidCreateBox(width, height, thickness, 0.0);
    SolidRecord* inner = nullptr;
    if (width - 2.0 * border > EPSILON && height - 2.0 * border > EPSILON) {
        inner = SolidCreateBox(width - 2.0 * border, height - 2.0 * border, thickness, 0.0);
        Move(inner, border, border, 0.0);
    }
    return Hollow(outer, inner);
}

SolidRecord* SolidEllipticFrame(double width, double height, double thickness, double border, uint32_t segments)
{
    const double rx = width / 2.0, ry = height / 2.0, ix = rx - border, iy = ry - border;
    if (rx <= EPSILON || ry <= EPSILON || ix <= EPSILON || iy <= EPSILON)
        return Hollow(ScaledCylinder(thickness, rx, ry, segments), ScaledCylinder(thickness, ix, iy, segments));
    // The outer prism less the inner one, on the same segments, is the ring between their
    // outlines: built directly, it costs no boolean for each opening. The inner ring of a
    // tube of radius 1 and half of it is scaled by powers of two on the way, so that its
    // points are those of the inner prism to the last bit.
    const double inner = 0.5;
    SolidRecord* ring = SolidCreateTube(thickness, 1.0, 1.0 - inner, segments);
    if (!ring) return nullptr;
    for (PointNode* v : ListItems<PointNode>(ring->vertices)) {
        const bool in = std::hypot(v->position.x, v->position.y) < (1.0 + inner) / 2.0;
        v->position.x *= in ? ix / inner : rx;
        v->position.y *= in ? iy / inner : ry;
    }
    BoundingBoxFromPoints(&ring->box, ring->vertices);
    SolidUpdateFaces(ring);
    ring->shapeCode = SOLID_SHAPE_SUBTRACTION;
    return ring;
}

SolidRecord* SolidArchedFrame(double width, double height, double thickness, double border, uint32_t segments)
{
    SolidRecord* outer = SolidCreateArchOpening(width, height, thickness, segments);
    SolidRecord* inner = nullptr;
    if (width - 2.0 * border > EPSILON && height - 2.0 * border > EPSILON) {
        inner = SolidCreateArchOpening(width - 2.0 * border, height - 2.0 * border, thickness, segments);
        Move(inner, border, border, 0.0);
    }
    return Hollow(outer, inner);
}

void OpeningSolidsRectangular(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                              SolidRecord** glazing)
{
    OpeningMeasures m;
    if (!Measure(opening, cut, frame, glazing, &m)) return;
    const double f = m.border;
    if (m.wall > EPSILON) *cut = SolidCreateBox(m.width, m.wall, m.height, 0.0);
    if (m.frame > EPSILON) {
        *frame = SolidRectangularFrame(m.width, m.height, m.frame, f);
        StandUp(*frame, 0.0, m.wall, 0.0);
    }
    if (m.glazing > EPSILON && m.width - 2.0 * f > EPSILON && m.height - 2.0 * f > EPSILON) {
        *glazing = SolidCreateBox(m.width - 2.0 * f, m.height - 2.0 * f, m.glazing, 0.0);
        Move(*glazing, f, f, (m.frame - m.glazing) / 2.0);
        StandUp(*glazing, 0.0, m.wall, 0.0);
    }
    ColourFrameAndGlazing(opening, *frame, *glazing);
}

void OpeningSolidsElliptic(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                           SolidRecord** glazing)
{
    OpeningMeasures m;
    if (!Measure(opening, cut, frame, glazing, &m)) return;
    const double f = m.border, cx = m.width / 2.0, cz = m.height / 2.0;
    *cut = ScaledCylinder(m.wall, m.width / 2.0, m.height / 2.0, 32);
    StandUp(*cut, cx, m.wall, cz);
    *frame = SolidEllipticFrame(m.width, m.height, m.frame, f, 32);
    StandUp(*frame, cx, m.wall, cz);
    *glazing = ScaledCylinder(m.glazing, m.width / 2.0 - f, m.height / 2.0 - f, 32);
    Move(*glazing, 0.0, 0.0, (m.frame - m.glazing) / 2.0);
    StandUp(*glazing, cx, m.wall, cz);
    ColourFrameAndGlazing(opening, *frame, *glazing);
}

void OpeningSolidsArched(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame, SolidRecord** glazing)
{
    OpeningMeasures m;
    if (!Measure(opening, cut, frame, glazing, &m)) return;
    const double f = m.border;
    *cut = SolidCreateArchOpening(m.width, m.height, m.wall, 32);
    StandUp(*cut, 0.0, m.wall, 0.0);
    *frame = SolidArchedFrame(m.width, m.height, m.frame, f, 32);
    StandUp(*frame, 0.0, m.wall, 0.0);
    *glazing = SolidCreateArchOpening(m.width - 2.0 * f, m.height - 2.0 * f, m.glazing, 32);
    Move(*glazing, f, f, (m.frame - m.glazing) / 2.0);
    StandUp(*glazing, 0.0, m.wall, 0.0);
    ColourFrameAndGlazing(opening, *frame, *glazing);
}

const OpeningSolidBuilder OpeningSolidBuilders[3] = {OpeningSolidsRectangular, OpeningSolidsElliptic,
                                                     OpeningSolidsArched};
