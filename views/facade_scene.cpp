#include "views/facade_scene.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "base/list.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "widgets/gl/plan_mouse.h"

namespace {

// The first two faces of the solid, in list order, that share an edge.
struct EdgeFaces {
    const FaceRecord* first = nullptr;
    const FaceRecord* second = nullptr;
};

using EdgeKey = std::pair<const PointNode*, const PointNode*>;

EdgeKey KeyOf(const PointNode* v, const PointNode* w) { return v < w ? EdgeKey{v, w} : EdgeKey{w, v}; }

void Charge(WorkMeter* meter, uint64_t units)
{
    if (meter) meter->Step(units);
}

void ResetScratch(SolidRecord* solid)
{
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        if (v->neighbours) ListClear(v->neighbours);
        v->mark = -1;
    }
}

Vec4 Moved(const Vec4& p, const Vec4& offset) { return Vec4Make(p.x + offset.x, p.y + offset.y, p.z + offset.z, 1.0); }

}  // namespace

Vec4 FacadeEdgeOffset(const Vec4& normal, double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale)) return Vec4Make(0, 0, 0, 0);
    const double f = -0.001 / scale;
    return Vec4Make(normal.x * f, normal.y * f, normal.z * f, 0.0);
}

std::vector<FacadeSegment> FacadeEdgeSegments(SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                                              WorkMeter* meter)
{
    std::vector<FacadeSegment> segments;
    if (!solid || !solid->faces || !solid->vertices || solid->faces->count == 0 || solid->vertices->count == 0)
        return segments;
    ResetScratch(solid);
    // The faces of each edge and the links already made, found once by hash instead of
    // scanning the face list per edge or a vertex's neighbours per link: a vertex that is a
    // corner of many faces (the middle of a star of holes) then costs no more per face. The
    // first two faces in list order are the ones that decide, as a scan would find them, and
    // the neighbours keep the order the faces gave them.
    std::unordered_map<EdgeKey, EdgeFaces, PointNodeLinks::PairHash> edges;
    edges.reserve(static_cast<size_t>(solid->faces->count) * 2);
    PointNodeLinks links;
    links.made.reserve(static_cast<size_t>(solid->faces->count) * 4);
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        PointNode* corners[3] = {f->a, f->b, f->c};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                if (i != j) PointNodeLink(&links, corners[i], corners[j]);
            EdgeFaces& e = edges[KeyOf(corners[i], corners[(i + 1) % 3])];
            if (!e.first) e.first = f;
            else if (!e.second && e.first != f) e.second = f;
        }
        Charge(meter, 9);
        // NaN compares false and so counts as facing, as an edge-on face does not.
        const bool turnedAway = Vec4AngleBetween(&normal, &f->normal) < FACADE_FACING_ANGLE;
        for (PointNode* c : corners) {
            if (!turnedAway) c->mark = 0;
            else if (c->mark != 0) c->mark = 1;
        }
    }
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        Charge(meter, 1);
        if (v->mark != 0) continue;
        for (PointNode* w : ListItems<PointNode>(v->neighbours)) {
            Charge(meter, 1);
            if (w->mark != 0) continue;
            auto it = edges.find(KeyOf(v, w));
            if (it == edges.end()) continue;
            const EdgeFaces& e = it->second;
            const bool border = e.first && !e.second;
            const bool crease =
                e.second && std::fabs(Vec4AngleBetween(&e.first->normal, &e.second->normal)) > FACADE_CREASE_ANGLE;
            if (border || crease) segments.push_back({Moved(v->position, offset), Moved(w->position, offset)});
        }
        v->mark = 1;
    }
    ResetScratch(solid);
    if (meter) meter->Flush();
    return segments;
}

int32_t FacadeIsSectionFace(const FaceRecord* face, const Vec4& normal, const Vec4& lineStart)
{
    Vec4 c;
    FaceCentroid(&c, face);
    // The single-precision value of 1e-10 that the cut's tolerance was stored in.
    const double tolerance = static_cast<double>(1e-10f);
    const double d = normal.x * c.x + normal.y * c.y + normal.z * c.z -
                     (normal.x * lineStart.x + normal.y * lineStart.y + normal.z * lineStart.z);
    return std::fabs(d) < tolerance ? 1 : 0;
}

Vec4 FacadeWheelPan(const Vec4& c1, const Vec4& c2, int32_t ctrl, int32_t shift, int32_t rotation)
{
    double along = 0.0, vertical = 0.0;
    PlanWheelPanFactors(ctrl, shift, rotation, &along, &vertical);
    return Vec4Make((c2.x - c1.x) * 0.1 * along, (c2.y - c1.y) * 0.1 * along, (c2.z - c1.z) * 0.1 * vertical, 0.0);
}
