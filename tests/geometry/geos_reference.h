#pragma once
// GEOS, the independent library the booleans are checked against: the area and the
// boundary length of the intersection, difference, union or symmetric difference of two
// simple polygons.
#include <geos_c.h>

#include <array>
#include <vector>

namespace geos_reference {

using Outline = std::vector<std::array<double, 2>>;

enum class Operation { Intersection, Difference, Union, SymmetricDifference };

struct Measure {
    double area = 0.0;
    double length = 0.0;  // of every ring of the boundary
    bool ok = false;
};

inline GEOSContextHandle_t Context()
{
    static GEOSContextHandle_t handle = GEOS_init_r();
    return handle;
}

// The polygon of a closed outline (the first point not repeated) in the context h; null when
// GEOS refuses it.
inline GEOSGeometry* Polygon(GEOSContextHandle_t h, const Outline& outline)
{
    const unsigned n = static_cast<unsigned>(outline.size());
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(h, n + 1, 2);
    if (!sequence) return nullptr;
    for (unsigned i = 0; i <= n; i++) GEOSCoordSeq_setXY_r(h, sequence, i, outline[i % n][0], outline[i % n][1]);
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, sequence);
    return ring ? GEOSGeom_createPolygon_r(h, ring, nullptr, 0) : nullptr;
}

inline GEOSGeometry* Polygon(const Outline& outline) { return Polygon(Context(), outline); }

inline Measure Boolean(const Outline& a, const Outline& b, Operation operation)
{
    GEOSContextHandle_t h = Context();
    Measure m;
    GEOSGeometry* pa = Polygon(a);
    GEOSGeometry* pb = Polygon(b);
    GEOSGeometry* r = nullptr;
    if (pa && pb) {
        switch (operation) {
        case Operation::Intersection: r = GEOSIntersection_r(h, pa, pb); break;
        case Operation::Difference: r = GEOSDifference_r(h, pa, pb); break;
        case Operation::Union: r = GEOSUnion_r(h, pa, pb); break;
        case Operation::SymmetricDifference: r = GEOSSymDifference_r(h, pa, pb); break;
        }
    }
    m.ok = r && GEOSArea_r(h, r, &m.area) == 1 && GEOSLength_r(h, r, &m.length) == 1;
    for (GEOSGeometry* g : {pa, pb, r})
        if (g) GEOSGeom_destroy_r(h, g);
    return m;
}

}  // namespace geos_reference
