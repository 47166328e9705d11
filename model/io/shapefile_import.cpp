// Shapefile import through shapelib: points become symbols, arcs curves and every ring of a
// polygon a slab of its own, all copies of the document's templates placed by the site
// transform.
#include <shapefil.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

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
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text.h"

namespace {

constexpr int32_t MSG_UNREADABLE = 17;

struct ShapeDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};

bool Finite(const SHPObject* o)
{
    for (int k = 0; k < o->nVertices; k++)
        if (!std::isfinite(o->padfX[k]) || !std::isfinite(o->padfY[k])) return false;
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

// One slab per ring. A ring repeats its first point at its end (every shapefile does) and
// may repeat others; our closed paths hold each corner once, so repeats are dropped, and a
// ring left with fewer than three corners makes nothing.
bool ImportPolygon(const SHPObject* o, const Matrix4* site, List* made)
{
    for (int part = 0; part < o->nParts; part++) {
        const int first = o->panPartStart[part];
        const int end = part + 1 < o->nParts ? o->panPartStart[part + 1] : o->nVertices;
        if (first < 0 || end > o->nVertices || first >= end) continue;
        Vec4 corners[3];
        int distinct = 0;
        PathRecord* path = PathCreate();
        if (!path) return false;
        path->open = 0;
        for (int k = first; k < end; k++) {
            Vec4 p = Placed(o, k, site);
            const PointNode* last = path->points->tail ? static_cast<const PointNode*>(path->points->tail->item) : nullptr;
            const PointNode* start = path->points->head ? static_cast<const PointNode*>(path->points->head->item) : nullptr;
            if (last && Vec4Compare(&last->position, &p) == 0) continue;
            if (k == end - 1 && start && Vec4Compare(&start->position, &p) == 0) continue;
            if (!AppendPoint(path, p)) {
                PathDestroy(&path);
                return false;
            }
            if (distinct < 3) corners[distinct] = p;
            distinct++;
        }
        if (distinct < 3) {
            PathDestroy(&path);
            continue;
        }
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        if (!Keep<SlabRecord, SlabDestroy>(made, s)) {
            PathDestroy(&path);
            return false;
        }
        RegionRecord* contours = RegionCreate();
        if (!contours || !ListAppend(contours->contours, path)) {
            if (contours) RegionDestroy(&contours);
            PathDestroy(&path);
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
    const std::string utf8 = ExchangeUtf8Path(fileName);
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
    for (int k = 0; ok && k < count; k++) {
        std::unique_ptr<SHPObject, ShapeDeleter> o(SHPReadObject(shp, k));
        if (!o || !Finite(o.get())) continue;
        switch (o->nSHPType) {
        case SHPT_POINT: ok = ImportPoint(o.get(), &site, made); break;
        case SHPT_ARC: ok = ImportArc(o.get(), &site, made); break;
        case SHPT_POLYGON: ok = ImportPolygon(o.get(), &site, made); break;
        default: break;  // multipoints, Z, M and multipatch shapes are not imported
        }
    }
    SHPClose(shp);
    if (!ok) {
        ExchangeDestroyMade(made);
        ShowPrompt(MSG_UNREADABLE, "");
        return 0;
    }
    return 1;
}
