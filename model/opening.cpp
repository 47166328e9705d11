#include "model/opening.h"

#include <cmath>
#include <cstdlib>

#include "model/composite.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/task.h"
#include "model/wall.h"

namespace {

// A rectangle under a half disc of radius W/2 when the opening is taller than that
// radius, else the circular segment of height h; never negative, never above W h.
double ArchedArea(double w, double h)
{
    if (!(w > 0.0) || !(h > 0.0)) return 0.0;
    double r = w / 2.0;
    if (h > r) return w * (h - r) + PI * r * r / 2.0;
    double c = (r - h) / r;
    return r * r * std::acos(c) - (r - h) * std::sqrt(2.0 * r * h - h * h);
}

double ShapeArea(int32_t style, double w, double h)
{
    switch (style) {
    case 0: return w * h;
    case 1: return PI / 4.0 * w * h;
    case 2: return ArchedArea(w, h);
    default: return 0.0;
    }
}

}  // namespace

OpeningRecord* OpeningCreate()
{
    OpeningRecord* o = static_cast<OpeningRecord*>(std::calloc(1, sizeof(OpeningRecord)));
    if (!o) return nullptr;
    if (!ElementHeaderCreate(o, KIND_OPENING)) {
        OpeningDestroy(&o);
        return nullptr;
    }
    OpeningInit(o);
    return o;
}

void OpeningDestroy(OpeningRecord** opening)
{
    OpeningRecord* o = *opening;
    if (!o) return;
    ElementHeaderDestroy(o);
    std::free(o);
    *opening = nullptr;
}

void OpeningInit(OpeningRecord* opening)
{
    opening->selected = 0;
    opening->group = nullptr;
    opening->task = nullptr;
    opening->frame = nullptr;
    opening->glazing = nullptr;
    opening->wall = nullptr;
    opening->startOffset = 0.0;
    opening->endOffset = 0.0;
    opening->frameWidth = 0.1;
    opening->apron = 1.1;
    opening->height = 0.9;
    opening->angle = 0.0;
    opening->hinge = 0;
    opening->style = 0;
}

OpeningRecord* OpeningCopy(const OpeningRecord* opening)
{
    OpeningRecord* copy = OpeningCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, opening)) {
        OpeningDestroy(&copy);
        return nullptr;
    }
    copy->task = opening->task;
    copy->frame = opening->frame;
    copy->glazing = opening->glazing;
    copy->wall = opening->wall;
    copy->startOffset = opening->startOffset;
    copy->endOffset = opening->endOffset;
    copy->frameWidth = opening->frameWidth;
    copy->apron = opening->apron;
    copy->height = opening->height;
    copy->angle = opening->angle;
    copy->hinge = opening->hinge;
    copy->style = opening->style;
    return copy;
}

void OpeningLink(OpeningRecord* opening)
{
    ListAppend(opening->group->members, opening);
    ListAppend(opening->task->elements, opening);
    ListAppend(opening->frame->users, opening);
    ListAppend(opening->glazing->users, opening);
    ListAppend(opening->wall->openings, opening);
}

void OpeningUnlink(OpeningRecord* opening)
{
    ListRemoveItemFromTail(opening->group->members, opening);
    ListRemoveItemFromTail(opening->task->elements, opening);
    ListRemoveItemFromTail(opening->frame->users, opening);
    ListRemoveItemFromTail(opening->glazing->users, opening);
    ListRemoveItemFromTail(opening->wall->openings, opening);
}

double OpeningArea(const OpeningRecord* opening)
{
    return ShapeArea(opening->style, opening->endOffset - opening->startOffset, opening->height);
}

double OpeningGlazedArea(const OpeningRecord* opening)
{
    double f = opening->frameWidth;
    return ShapeArea(opening->style, opening->endOffset - opening->startOffset - 2.0 * f, opening->height - 2.0 * f);
}

double OpeningFrameArea(const OpeningRecord* opening)
{
    return OpeningArea(opening) - OpeningGlazedArea(opening);
}

double OpeningTransmittance(const OpeningRecord* opening, int32_t d)
{
    double a = OpeningArea(opening);
    if (!(a > 0.0)) return 0.0;
    return (OpeningGlazedArea(opening) * CompositeTransmittance(opening->glazing, d) +
            OpeningFrameArea(opening) * CompositeTransmittance(opening->frame, d)) / a;
}

namespace {

bool OpeningInZone(const RegionRecord* zone, const void* element, bool)
{
    const WallRecord* w = static_cast<const OpeningRecord*>(element)->wall;
    return w && element_kind::ZoneHoldsPoint(zone, w->start) && element_kind::ZoneHoldsPoint(zone, w->end);
}

constexpr ElementFieldDescriptor kOpeningFields[] = {
    {ELEMENT_FIELD(OpeningRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, frame), 1132, -1, ROLE_FRAME, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, glazing), 1197, -1, ROLE_GLAZING, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, wall), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, startOffset), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, endOffset), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, frameWidth), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, apron), 633, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, height), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, angle), 631, 592, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(OpeningRecord, hinge), 1187, -1, ROLE_NONE, element_kind::Range(0, 2)},
    {ELEMENT_FIELD(OpeningRecord, style), 834, -1, ROLE_NONE, element_kind::Range(0, 2)},
};

}  // namespace

const ElementKindDescriptor kOpeningDescriptor = {
    KIND_OPENING, "opening", 221, ELEMENT_LIFE(OpeningRecord, Opening), nullptr, OpeningInZone,
    kOpeningFields, element_kind::CountOf(kOpeningFields), nullptr,
};
