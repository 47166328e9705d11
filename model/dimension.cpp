#include "model/dimension.h"

#include <cmath>
#include <cstdlib>

#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"

DimensionRecord* DimensionCreate()
{
    DimensionRecord* d = static_cast<DimensionRecord*>(std::calloc(1, sizeof(DimensionRecord)));
    if (!d) return nullptr;
    if (!ElementHeaderCreate(d, KIND_DIMENSION)) {
        DimensionDestroy(&d);
        return nullptr;
    }
    DimensionInit(d);
    return d;
}

void DimensionDestroy(DimensionRecord** dimension)
{
    DimensionRecord* d = *dimension;
    if (!d) return;
    ElementHeaderDestroy(d);
    std::free(d);
    *dimension = nullptr;
}

void DimensionInit(DimensionRecord* dimension)
{
    dimension->selected = 0;
    dimension->group = nullptr;
    dimension->floor = nullptr;
    dimension->start = Vec4Make(0, 0, 0, 1);
    dimension->end = Vec4Make(0, 0, 0, 1);
    dimension->lineStart = Vec4Make(0, 0, 0, 1);
    dimension->lineEnd = Vec4Make(0, 0, 0, 1);
    dimension->distance = 1.0;
}

DimensionRecord* DimensionCopy(const DimensionRecord* dimension)
{
    DimensionRecord* copy = DimensionCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, dimension)) {
        DimensionDestroy(&copy);
        return nullptr;
    }
    copy->floor = dimension->floor;
    copy->start = dimension->start;
    copy->end = dimension->end;
    copy->lineStart = dimension->lineStart;
    copy->lineEnd = dimension->lineEnd;
    copy->distance = dimension->distance;
    return copy;
}

void DimensionSetEnds(DimensionRecord* dimension, const Vec4* start, const Vec4* end, double distance)
{
    dimension->start.x = start->x;
    dimension->start.y = start->y;
    dimension->end.x = end->x;
    dimension->end.y = end->y;
    dimension->distance = distance;
    double dx = dimension->end.x - dimension->start.x, dy = dimension->end.y - dimension->start.y;
    double a = std::atan2(dy, dx), length = std::sqrt(dx * dx + dy * dy);
    Matrix4 placement, move;
    Mat4Rotation(&placement, 0, 0, a);
    Mat4Translation(&move, dimension->start.x, dimension->start.y, 0);
    Mat4Multiply(&placement, &placement, &move);
    dimension->lineStart = Vec4Make(0, distance, 0, 1);
    dimension->lineEnd = Vec4Make(length, distance, 0, 1);
    Vec4Transform(&dimension->lineStart, &placement);
    Vec4Transform(&dimension->lineEnd, &placement);
}

void DimensionLink(DimensionRecord* dimension)
{
    ListAppend(dimension->group->members, dimension);
    ListAppend(dimension->floor->dimensions, dimension);
}

void DimensionUnlink(DimensionRecord* dimension)
{
    ListRemoveItemFromTail(dimension->group->members, dimension);
    ListRemoveItemFromTail(dimension->floor->dimensions, dimension);
}

namespace {

// The dimension line is DimensionSetEnds', not a field.
constexpr ElementFieldDescriptor kDimensionFields[] = {
    {ELEMENT_FIELD(DimensionRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(DimensionRecord, start), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(DimensionRecord, end), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(DimensionRecord, distance), 754, 601, ROLE_NONE, element_kind::kAny},
};

void DimensionMoveEnds(DimensionRecord* dim, Vec4 start, Vec4 end) { DimensionSetEnds(dim, &start, &end, dim->distance); }

void DimensionTransform(void* element, const Matrix4* m)
{
    DimensionRecord* dim = static_cast<DimensionRecord*>(element);
    DimensionMoveEnds(dim, element_kind::Mapped(dim->start, m), element_kind::Mapped(dim->end, m));
}

// The image runs from the image of the source's end, so that its line keeps its side.
void DimensionMirror(void* copy, const void* source, const Matrix4* m)
{
    const DimensionRecord* s = static_cast<const DimensionRecord*>(source);
    DimensionMoveEnds(static_cast<DimensionRecord*>(copy), element_kind::Mapped(s->end, m), element_kind::Mapped(s->start, m));
}

bool DimensionPress(void* element, const Vec4* point, int32_t, double, ElementHandleDrag* drag)
{
    const DimensionRecord* dim = static_cast<const DimensionRecord*>(element);
    element_kind::PressNearerEnd(point, dim->start, dim->end, drag);
    drag->pressPoint.z = 0.0;
    return true;
}

bool DimensionDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
{
    DimensionRecord* dim = static_cast<DimensionRecord*>(element);
    DimensionMoveEnds(dim, drag->handle ? dim->start : *point, drag->handle ? *point : dim->end);
    return true;
}

void DimensionReplay(void* element, int32_t handle, const ExpansionValue* value, bool redo)
{
    DimensionRecord* dim = static_cast<DimensionRecord*>(element);
    DimensionMoveEnds(dim, handle ? dim->start : element_kind::Replayed(dim->start, value, redo),
                      handle ? element_kind::Replayed(dim->end, value, redo) : dim->end);
}

constexpr ElementHandleSlots kDimensionHandles = {DimensionPress, DimensionDrag, nullptr, DimensionReplay, 0, 0};

}  // namespace

const ElementKindDescriptor kDimensionDescriptor = {
    KIND_DIMENSION, "dimension", 279, ELEMENT_LIFE(DimensionRecord, Dimension),
    element_kind::MidpointCentre<DimensionRecord, &DimensionRecord::start, &DimensionRecord::end>,
    nullptr,
    kDimensionFields, element_kind::CountOf(kDimensionFields), nullptr,
    DimensionTransform, DimensionMirror, nullptr, nullptr, &kDimensionHandles,
};
