// Shapefile import through shapelib: points become symbols, arcs curves and every outer ring
// of a polygon a slab holding its holes, all copies of the document's templates placed by the
// site transform.
#include <shapefil.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/io/exchange.h"
#include "model/messages.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text.h"

namespace {

struct ShapeDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};

// Every vertex may stand as a coordinate: finite and within the extent.
bool Usable(const SHPObject* o)
{
    for (int k = 0; k < o->nVertices; k++)
        if (!ExchangeCoordinateUsable(o->padfX[k]) || !ExchangeCoordinateUsable(o->padfY[k]) ||
            (o->padfZ && !ExchangeCoordinateUsable(o->padfZ[k])))
            return false;
    return true;
}

Vec4 Placed(const SHPObject* o, int k, const Matrix4* site)
{
    // The Z of a two-dimensional shape is 0 (shapelib fills it so).
    Vec4 p{o->padfX[k], o->padfY[k], o->padfZ ? o->padfZ[k] : 0.0, 1};
    Vec4Transform(&p, site);
    return p;
}

bool AppendPoint(PathRecord* path, const Vec4& p)
{
    PointNode* node = PointNodeCreate();
    if (!node) return false;
    node->position = p;
    if (ListAppend(path->points, node)) return true;
    PointNodeDestroy(&node);
    return false;
}

// Keeps an element the reader made; frees it when it cannot be kept.
template <typename T, void (*Destroy)(T**)>
bool Keep(List* made, T* e)
{
    if (e && ListAppend(made, e)) return true;
    if (e) Destroy(&e);
    return false;
}

bool ImportPoint(const SHPObject* o, const Matrix4* site, List* made)
{
    if (o->nVertices < 1) return true;
    SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
    if (!Keep<SymbolRecord, SymbolDestroy>(made, s)) return false;
    s->position = Placed(o, 0, site);
    return true;
}

bool ImportArc(const SHPObject* o, const Matrix4* site, List* made)
{
    if (o->nVertices < 2) return true;
    CurveRecord* c = CurveCopy(g_document->curveTemplate);
    if (!Keep<CurveRecord, CurveDestroy>(made, c)) return false;
    while (c->path->points->head) {
        PointNode* p = static_cast<PointNode*>(c->path->points->head->item);
        ListRemoveHead(c->path->points);
        PointNodeDestroy(&p);
    }
    for (int k = 0; k < o->nVertices; k++)
        if (!AppendPoint(c->path, Placed(o, k, site))) return false;
    return true;
}

// A ring's corners in the file's coordinates, each once: a ring repeats its first point at
// its end (every shapefile does) and may repeat others, and our closed paths hold each corner
// once.
struct Ring {
    std::vector<int> corners;  // vertex indexes of the shape
    double area = 0;           // signed, in the file's plane: clockwise is negative
};

Ring RingOf(const SHPObject* o, int first, int end)
{
    Ring ring;
    for (int k = first; k < end; k++) {
        const bool repeat = !ring.corners.empty() && o->padfX[ring.corners.back()] == o->padfX[k] &&
                            o->padfY[ring.corners.back()] == o->padfY[k];
        const bool closing = k == end - 1 && !ring.corners.empty() && o->padfX[ring.corners.front()] == o->padfX[k] &&
                             o->padfY[ring.corners.front()] == o->padfY[k];
        if (!repeat && !closing) ring.corners.push_back(k);
    }
    const size_t n = ring.corners.size();
    for (size_t i = 0; i < n; i++) {
        const int a = ring.corners[i], b = ring.corners[(i + 1) % n];
        ring.area += 0.5 * (o->padfX[a] * o->padfY[b] - o->padfX[b] * o->padfY[a]);
    }
    return ring;
}

// Whether a point lies inside a ring (crossing count; a point on its border may go either way).
bool Inside(const SHPObject* o, const Ring& ring, double x, double y)
{
    bool inside = false;
    const size_t n = ring.corners.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = o->padfX[ring.corners[i]], yi = o->padfY[ring.corners[i]];
        const double xj = o->padfX[ring.corners[j]], yj = o->padfY[ring.corners[j]];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// The corners of a hole that containment tests: a few, spread along it.
constexpr size_t kTestedCorners = 8;
// Containment costs an outer ring's edges for each corner tested; past this many edge tests
// in one shape the file's order alone says which outer ring a hole belongs to, so that a shape
// of millions of rings cannot hold the import up.
constexpr int64_t kContainmentBudget = 100000000;

// A hole lies in an outer ring when most of its tested corners do: a hole may touch its outline.
bool Within(const SHPObject* o, const Ring& hole, const Ring& outer)
{
    const size_t n = hole.corners.size(), tested = n < kTestedCorners ? n : kTestedCorners;
    size_t in = 0;
    for (size_t i = 0; i < tested; i++) {
        const int k = hole.corners[i * n / tested];
        in += Inside(o, outer, o->padfX[k], o->padfY[k]) ? 1 : 0;
    }
    return 2 * in > tested;
}

// A closed path of the ring's corners placed by the site, counter-clockwise as every contour
// is in memory (a region's area is its outline's less its holes').
PathRecord* ContourOf(const SHPObject* o, const Ring& ring, const Matrix4* site)
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    path->open = 0;
    const size_t n = ring.corners.size();
    for (size_t i = 0; i < n; i++) {
        const int k = ring.corners[ring.area < 0 ? n - 1 - i : i];
        if (!AppendPoint(path, Placed(o, k, site))) {
            PathDestroy(&path);
            return nullptr;
        }
    }
    return path;
}

// One slab per outer ring, its holes after it among its contours. Outer rings run clockwise
// and holes counter-clockwise, in any order: the holes are given their outlines once every
// ring is read. A hole belongs to the nearest outer ring before it when it lies there (a
// multipolygon gives each outer ring followed by its holes), otherwise to the smallest outer
// ring that holds it, wherever that ring stands; a hole in no outer ring is taken as an
// outline of its own, so that a writer that ignores the ring order loses nothing. A ring of
// fewer than three distinct corners encloses nothing and makes nothing.
bool ImportPolygon(const SHPObject* o, const Matrix4* site, List* made)
{
    std::vector<Ring> rings;
    for (int part = 0; part < o->nParts; part++) {
        const int first = o->panPartStart[part];
        const int end = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
        if (first < 0 || end > o->nVertices || first >= end) continue;
        Ring ring = RingOf(o, first, end);
        if (ring.corners.size() >= 3) rings.push_back(std::move(ring));
    }
    const size_t none = rings.size();
    std::vector<size_t> outers;  // the rings that may hold holes, in the file's order
    for (size_t r = 0; r < rings.size(); r++)
        if (rings[r].area < 0) outers.push_back(r);
    std::vector<size_t> owner(rings.size(), none);  // of each hole
    int64_t budget = kContainmentBudget;
    size_t near = 0;  // the nearest outline before the hole, or when there is none the first after it
    for (size_t r = 0; r < rings.size(); r++) {
        if (rings[r].area <= 0 || outers.empty()) continue;
        while (near + 1 < outers.size() && outers[near + 1] < r) near++;
        const auto holds = [&](size_t outer) {
            const int64_t cost = static_cast<int64_t>(kTestedCorners * rings[outer].corners.size());
            if (budget < cost) {
                budget = -1;
                return false;
            }
            budget -= cost;
            return Within(o, rings[r], rings[outer]);
        };
        if (holds(outers[near])) {
            owner[r] = outers[near];
            continue;
        }
        for (size_t g = 0; budget >= 0 && g < outers.size(); g++)
            if (g != near && holds(outers[g]) &&
                (owner[r] == none || std::fabs(rings[outers[g]].area) < std::fabs(rings[owner[r]].area)))
                owner[r] = outers[g];
        if (budget < 0 && owner[r] == none) owner[r] = outers[near];
    }
    std::vector<std::vector<size_t>> slabs;  // ring indexes: the outline, then the holes
    std::vector<size_t> slabOf(rings.size(), none);
    for (size_t r = 0; r < rings.size(); r++) {
        if (owner[r] != none) continue;
        slabOf[r] = slabs.size();
        slabs.push_back({r});
    }
    for (size_t r = 0; r < rings.size(); r++)
        if (owner[r] != none) slabs[slabOf[owner[r]]].push_back(r);
    for (const std::vector<size_t>& slab : slabs) {
        RegionRecord* contours = RegionCreate();
        if (!contours) return false;
        for (size_t r : slab) {
            PathRecord* path = ContourOf(o, rings[r], site);
            if (!path || !ListAppend(contours->contours, path)) {
                if (path) PathDestroy(&path);
                RegionDestroy(&contours);
                return false;
            }
        }
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        if (!Keep<SlabRecord, SlabDestroy>(made, s)) {
            RegionDestroy(&contours);
            return false;
        }
        RegionDestroy(&s->contours);
        s->contours = contours;
    }
    return true;
}

}  // namespace

int32_t ImportShapefile(const wchar_t* fileName, List* made)
{
    char path[256];
    const std::string utf8 = Utf8FromWide(fileName);
    SHPHandle shp = nullptr;
    if (utf8.size() < sizeof path) {
        std::strcpy(path, utf8.c_str());
        shp = SHPOpen(path, "rb");
    }
    if (!shp) {
        ShowPrompt(MSG_UNREADABLE, "");
        return 0;
    }
    Matrix4 site;
    SiteTransform(&site);
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    bool ok = made != nullptr && g_document->symbolTemplate && g_document->curveTemplate && g_document->slabTemplate;
    int refused = 0;
    for (int k = 0; ok && k < count; k++) {
        std::unique_ptr<SHPObject, ShapeDeleter> o(SHPReadObject(shp, k));
        if (!o) continue;
        const bool imported = o->nSHPType == SHPT_POINT || o->nSHPType == SHPT_ARC || o->nSHPType == SHPT_POLYGON;
        if (imported && !Usable(o.get())) {
            refused = k + 1;  // shapefile records count from 1
            break;
        }
        switch (o->nSHPType) {
        case SHPT_POINT: ok = ImportPoint(o.get(), &site, made); break;
        case SHPT_ARC: ok = ImportArc(o.get(), &site, made); break;
        case SHPT_POLYGON: ok = ImportPolygon(o.get(), &site, made); break;
        default: break;  // multipoints, Z, M and multipatch shapes are not imported
        }
    }
    SHPClose(shp);
    return ExchangeImportEnd(made, ok, refused);
}
