#pragma once
// Solids for the renderer's tests and benchmarks: boxes and spheres where they are wanted,
// and a town of both.
#include <cmath>
#include <cstdint>

#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "tests/geometry/slab_families.h"

// The axis-aligned box from (x0, y0, z0) to (x1, y1, z1).
inline SolidRecord* SceneBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    SolidRecord* s = SolidCreateBox(x1 - x0, y1 - y0, z1 - z0, 0);
    SolidTranslate(s, x0, y0, z0);
    return s;
}

// A sphere of `segments` meridians and `rings` bands: 2 x segments x (rings - 1) triangles.
inline SolidRecord* SceneSphere(double cx, double cy, double cz, double r, int32_t segments, int32_t rings)
{
    SolidRecord* s = SolidCreateSphere(r, segments, rings);
    SolidTranslate(s, cx, cy, cz);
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

// The slab of a peer's star: n thin holes 1 m long that all share the middle point of a
// 40 x 40 slab, which is then a corner of some 4 n faces, extruded 1 high as the maquette
// extrudes a slab.
inline SolidRecord* SceneStarSlab(int32_t n)
{
    const SlabFamily family = SlabFamilySharedPoint(n, 1.0);
    RegionRecord* region = RegionCreate();
    for (const std::vector<Vec4>& c : family.contours)
        ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
    SolidRecord* solid = SolidExtrude(region, 1, 1, 0);
    RegionDestroy(&region);
    return solid;
}

// How many face corners lie at the point.
inline size_t SceneFacesAt(const SolidRecord* solid, const Vec4& point)
{
    size_t count = 0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces))
        for (const PointNode* c : {f->a, f->b, f->c}) count += Vec4Compare(&c->position, &point) == 0;
    return count;
}
