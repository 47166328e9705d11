#pragma once
// Solids for the renderer's tests and benchmarks, built face by face: boxes, spheres and a
// town of both. Each solid's box is set from its vertices.
#include <cmath>
#include <cstdint>

#include "geometry/solid.h"

inline void SceneAddQuad(SolidRecord* s, const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d)
{
    PointNode* pa = SolidAddVertex(s, &a, 0);
    PointNode* pb = SolidAddVertex(s, &b, 0);
    PointNode* pc = SolidAddVertex(s, &c, 0);
    PointNode* pd = SolidAddVertex(s, &d, 0);
    SolidAddFace(s, pa, pb, pc);
    SolidAddFace(s, pa, pc, pd);
}

// The axis-aligned box from (x0, y0, z0) to (x1, y1, z1), faces turned outward.
inline SolidRecord* SceneBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    SolidRecord* s = SolidCreate();
    Vec4 p[8];
    for (int k = 0; k < 8; k++) p[k] = Vec4Make(k & 1 ? x1 : x0, k & 2 ? y1 : y0, k & 4 ? z1 : z0);
    SceneAddQuad(s, p[0], p[2], p[3], p[1]);  // bottom
    SceneAddQuad(s, p[4], p[5], p[7], p[6]);  // top
    SceneAddQuad(s, p[0], p[1], p[5], p[4]);  // -y
    SceneAddQuad(s, p[2], p[6], p[7], p[3]);  // +y
    SceneAddQuad(s, p[0], p[4], p[6], p[2]);  // -x
    SceneAddQuad(s, p[1], p[3], p[7], p[5]);  // +x
    BoundingBoxFromPoints(&s->box, s->vertices);
    return s;
}

// A sphere of `segments` meridians and `rings` bands: 2 x segments x (rings - 1) triangles.
inline SolidRecord* SceneSphere(double cx, double cy, double cz, double r, int32_t segments, int32_t rings)
{
    SolidRecord* s = SolidCreate();
    auto at = [&](int32_t ring, int32_t segment) {
        double polar = 3.14159265358979323846 * ring / rings, azimuth = 2 * 3.14159265358979323846 * segment / segments;
        return Vec4Make(cx + r * std::sin(polar) * std::cos(azimuth), cy + r * std::sin(polar) * std::sin(azimuth),
                        cz + r * std::cos(polar));
    };
    for (int32_t ring = 0; ring < rings; ring++)
        for (int32_t segment = 0; segment < segments; segment++) {
            Vec4 a = at(ring, segment), b = at(ring + 1, segment), c = at(ring + 1, segment + 1),
                 d = at(ring, segment + 1);
            PointNode* pa = SolidAddVertex(s, &a, 0);
            PointNode* pb = SolidAddVertex(s, &b, 0);
            PointNode* pc = SolidAddVertex(s, &c, 0);
            PointNode* pd = SolidAddVertex(s, &d, 0);
            if (ring > 0) SolidAddFace(s, pa, pb, pd);
            if (ring < rings - 1) SolidAddFace(s, pb, pc, pd);
        }
    BoundingBoxFromPoints(&s->box, s->vertices);
    return s;
}

// A town of lots on a square grid, each a block and a ball on its roof (236 triangles a
// lot), until at least `triangles` triangles stand. Appends the solids to `solids`; returns
// the side of the square the town covers.
inline double SceneTown(List* solids, int32_t triangles)
{
    int32_t lots = (triangles + 235) / 236;
    int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(lots))));
    const double pitch = 12.0;
    for (int32_t k = 0; k < lots; k++) {
        double x = (k % side) * pitch, y = (k / side) * pitch;
        double height = 4 + (k * 7 % 5) * 3;
        ListAppend(solids, SceneBox(x, y, 0, x + 8, y + 8, height));
        ListAppend(solids, SceneSphere(x + 4, y + 4, height + 2, 2, 16, 8));
    }
    return side * pitch;
}
