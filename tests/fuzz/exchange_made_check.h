#pragma once
// The oracle the exchange fuzz targets share on what a reader made: no coordinate that is not
// finite, nor one beyond the extent (turned and moved by the site), reaches the document.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/list.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/io/exchange.h"
#include "model/slab.h"
#include "model/symbol.h"

namespace exchange_fuzz {

inline void CheckPoint(const Vec4& p)
{
    const Vec4 o = g_document && g_document->currentUser ? g_document->currentUser->origin : Vec4{0, 0, 0, 1};
    // A turn about z keeps x and y within the square root of 2 of the extent.
    const double bound = 1.5 * EXCHANGE_COORDINATE_LIMIT;
    if (!(std::fabs(p.x - o.x) <= bound && std::fabs(p.y - o.y) <= bound && std::fabs(p.z - o.z) <= bound)) {
        std::fprintf(stderr, "a coordinate beyond the extent was made: %g %g %g\n", p.x, p.y, p.z);
        std::abort();
    }
}

inline void CheckPath(const PathRecord* path)
{
    if (!path) return;
    for (const PointNode* n : ListItems<const PointNode>(path->points)) CheckPoint(n->position);
}

// An element a reader made: a symbol, a curve or a slab.
inline void CheckElement(const void* e)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(e);
    if (!d) return;
    if (d->kind == KIND_SYMBOL) CheckPoint(static_cast<const SymbolRecord*>(e)->position);
    if (d->kind == KIND_CURVE) CheckPath(static_cast<const CurveRecord*>(e)->path);
    if (d->kind == KIND_SLAB && static_cast<const SlabRecord*>(e)->contours)
        for (const PathRecord* c : ListItems<const PathRecord>(static_cast<const SlabRecord*>(e)->contours->contours)) CheckPath(c);
}

inline void CheckSolid(const void* s)
{
    for (const PointNode* n : ListItems<const PointNode>(static_cast<const SolidRecord*>(s)->vertices)) CheckPoint(n->position);
}

}  // namespace exchange_fuzz
