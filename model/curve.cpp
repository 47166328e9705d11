#include "model/curve.h"

#include <cstdlib>

#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/region.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/task.h"

CurveRecord* CurveCreate()
{
    CurveRecord* c = static_cast<CurveRecord*>(std::calloc(1, sizeof(CurveRecord)));
    if (!c) return nullptr;
    int32_t ok = ElementHeaderCreate(c, KIND_CURVE);
    c->path = PathCreate();
    if (!ok || !c->path) {
        CurveDestroy(&c);
        return nullptr;
    }
    CurveInit(c);
    return c;
}

void CurveDestroy(CurveRecord** curve)
{
    CurveRecord* c = *curve;
    if (!c) return;
    ElementHeaderDestroy(c);
    if (c->path) PathDestroy(&c->path);
    std::free(c);
    *curve = nullptr;
}

void CurveInit(CurveRecord* curve)
{
    curve->selected = 0;
    curve->group = nullptr;
    curve->task = nullptr;
    curve->floor = nullptr;
    curve->colour = 1;
    curve->width = 1;
    curve->smooth = 1;
    curve->stipple = 0;
}

CurveRecord* CurveCopy(const CurveRecord* curve)
{
    CurveRecord* copy = CurveCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, curve)) {
        CurveDestroy(&copy);
        return nullptr;
    }
    copy->task = curve->task;
    copy->floor = curve->floor;
    copy->colour = curve->colour;
    copy->width = curve->width;
    copy->smooth = curve->smooth;
    copy->stipple = curve->stipple;
    copy->path->open = 1;
    for (const PointNode* p : ListItems<const PointNode>(curve->path->points)) {
        PointNode* q = PointNodeCreate();
        if (!q) break;
        q->position = p->position;
        if (!ListAppend(copy->path->points, q)) {
            PointNodeDestroy(&q);
            break;
        }
    }
    return copy;
}

void CurveLink(CurveRecord* curve)
{
    ListAppend(curve->group->members, curve);
    ListAppend(curve->task->elements, curve);
    ListAppend(curve->floor->curves, curve);
}

void CurveUnlink(CurveRecord* curve)
{
    ListRemoveItemFromTail(curve->group->members, curve);
    ListRemoveItemFromTail(curve->task->elements, curve);
    ListRemoveItemFromTail(curve->floor->curves, curve);
}

double CurveLength(const CurveRecord* curve)
{
    if (curve->smooth == 1) return PathLength(curve->path);
    PathRecord* smoothed = PathSmooth(curve->path, curve->smooth);
    if (!smoothed) return 0.0;
    double length = PathLength(smoothed);
    PathDestroy(&smoothed);
    return length;
}

namespace {

void CurveCentre(Vec4* out, const void* element) { PathCentre(out, static_cast<const CurveRecord*>(element)->path); }

bool CurveInZone(const RegionRecord* zone, const void* element, bool)
{
    const PathRecord* path = static_cast<const CurveRecord*>(element)->path;
    return path && RegionOverlapsPath(zone, path) == 1;
}

// The path is owned, not a field.
constexpr ElementFieldDescriptor kCurveFields[] = {
    {ELEMENT_FIELD(CurveRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(CurveRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(CurveRecord, colour), -1, -1, ROLE_COLOUR, element_kind::kColour},
    {ELEMENT_FIELD(CurveRecord, width), 875, 590, ROLE_WIDTH, element_kind::kAny},
    {ELEMENT_FIELD(CurveRecord, smooth), 819, -1, ROLE_SMOOTH, element_kind::kAny},
    {ELEMENT_FIELD(CurveRecord, stipple), -1, -1, ROLE_STIPPLE, element_kind::kAny},
};

void CurveMirror(void* copy, const void* source, const Matrix4* m)
{
    element_kind::PathMapFrom(static_cast<CurveRecord*>(copy)->path, static_cast<const CurveRecord*>(source)->path, m);
}

bool CurvePress(void* element, const Vec4* point, int32_t pickedVertex, double, ElementHandleDrag* drag)
{
    return element_kind::PressPathVertex(static_cast<CurveRecord*>(element)->path, point, pickedVertex, drag);
}

bool CurveDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
{
    Vec4* v = element_kind::PathVertex(static_cast<CurveRecord*>(element)->path, drag->handle);
    if (v) *v = *point;
    return true;
}

void CurveReplay(void* element, int32_t handle, const ExpansionValue* value, bool redo)
{
    Vec4* v = element_kind::PathVertex(static_cast<CurveRecord*>(element)->path, handle);
    if (v) *v = element_kind::Replayed(*v, value, redo);
}

constexpr ElementHandleSlots kCurveHandles = {CurvePress, CurveDrag, nullptr, CurveReplay, 0, 0};

}  // namespace

const ElementKindDescriptor kCurveDescriptor = {
    KIND_CURVE, "curve", 202, ELEMENT_LIFE(CurveRecord, Curve), CurveCentre, CurveInZone,
    kCurveFields, element_kind::CountOf(kCurveFields), nullptr,
    element_kind::TransformPath<CurveRecord, &CurveRecord::path>, CurveMirror, nullptr, nullptr, &kCurveHandles,
};
