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

using DimensionEnds = element_kind::TwoPoints<DimensionRecord, &DimensionRecord::start, &DimensionRecord::end, DimensionMoveEnds>;

// The handle point lies on the ground, where the dimension is drawn.
bool DimensionPress(void* element, const Vec4* point, int32_t pickedVertex, double tolerance, ElementHandleDrag* drag)
{
    DimensionEnds::Press(element, point, pickedVertex, tolerance, drag);
    drag->pressPoint.z = 0.0;
    return true;
}

constexpr ElementHandleSlots kDimensionHandles = {DimensionPress, DimensionEnds::Drag, nullptr, DimensionEnds::Replay, 0, 0};

}  // namespace

const ElementKindDescriptor kDimensionDescriptor = {
    KIND_DIMENSION, "dimension", 279, ELEMENT_LIFE(DimensionRecord, Dimension),
    element_kind::MidpointCentre<DimensionRecord, &DimensionRecord::start, &DimensionRecord::end>,
    nullptr,
    kDimensionFields, element_kind::CountOf(kDimensionFields), nullptr,
    DimensionEnds::Transform, DimensionEnds::MirrorSwapped, nullptr, nullptr, &kDimensionHandles,
};
