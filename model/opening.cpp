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

double OpeningAxisShift(const OpeningRecord* opening, const Vec4* d)
{
    const WallRecord* w = opening->wall;
    if (!w) return 0.0;
    Vec4 axis;
    Vec4Subtract(&axis, &w->end, &w->start);
    double length = Vec4Length(&axis);
    if (length <= 0.0) return 0.0;
    double s = (d->x * axis.x + d->y * axis.y + d->z * axis.z) / length;
    return s;
}

double OpeningSlide(OpeningRecord* opening, double s)
{
    const WallRecord* w = opening->wall;
    if (!w) return 0.0;
    double length = Vec4Distance(&w->start, &w->end);
    // An opening never leaves its wall: the shift stops where an edge meets a wall end.
    double low = -opening->startOffset, high = length - opening->endOffset;
    if (s > high) s = high;
    if (s < low) s = low;
    opening->startOffset += s;
    opening->endOffset += s;
    return s;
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

double OpeningTranslate(void* element, const Vec4* d)
{
    OpeningRecord* o = static_cast<OpeningRecord*>(element);
    return OpeningSlide(o, OpeningAxisShift(o, d));
}

// The handle is the edge nearer the pointer, the start edge within the pick tolerance;
// the other edge stays where it is.
bool OpeningPress(void* element, const Vec4* point, int32_t, double tolerance, ElementHandleDrag* drag)
{
    const OpeningRecord* o = static_cast<const OpeningRecord*>(element);
    const WallRecord* w = o->wall;
    if (!w) return true;
    double s = o->startOffset, e = o->endOffset, at = Vec4Distance(&w->start, point);
    double length = Vec4Distance(&w->start, &w->end);
    drag->handle = (std::fabs(s - at) < tolerance || e - at > at - s) ? 0 : 1;
    double edge = drag->handle ? e : s;
    Vec4Lerp(&drag->pressPoint, &w->start, &w->end, length > 0 ? edge / length : 0.0);
    drag->pressPoint.w = 1.0;
    drag->remembered = drag->handle ? s : e;
    drag->offsets[0] = s;
    drag->offsets[1] = e;
    return true;
}

// The edge follows the pointer along its own wall only; dragged past the edge that stays,
// it becomes the other edge (handles 2 and 3 are the start and end edges swapped).
bool OpeningDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void* pointed)
{
    OpeningRecord* o = static_cast<OpeningRecord*>(element);
    const ElementHeader* under = static_cast<const ElementHeader*>(pointed);
    if (under && ElementKindOf(under) == static_cast<int32_t>(KIND_OPENING)) under = static_cast<const OpeningRecord*>(under)->wall;
    if (!o->wall || under != o->wall) return false;
    double at = Vec4Distance(&o->wall->start, point);
    int32_t& h = drag->handle;
    if (h == 0 && at > drag->remembered) h = 2;
    else if (h == 2 && at < drag->remembered) h = 0;
    else if (h == 1 && at < drag->remembered) h = 3;
    else if (h == 3 && at > drag->remembered) h = 1;
    if (h == 0 || h == 3) {
        o->startOffset = at;
        o->endOffset = drag->remembered;
    } else {
        o->startOffset = drag->remembered;
        o->endOffset = at;
    }
    return true;
}

void OpeningRelease(void* element, const ElementHandleDrag* drag, ExpansionValue* value)
{
    const OpeningRecord* o = static_cast<const OpeningRecord*>(element);
    value->offsets[0][0] = drag->offsets[0];
    value->offsets[0][1] = drag->offsets[1];
    value->offsets[1][0] = o->startOffset;
    value->offsets[1][1] = o->endOffset;
}

// Both offsets as the gesture left them, or as they were before it, whatever edge the
// drag ended on.
void OpeningReplay(void* element, int32_t, const ExpansionValue* value, bool redo)
{
    OpeningRecord* o = static_cast<OpeningRecord*>(element);
    o->startOffset = value->offsets[redo ? 1 : 0][0];
    o->endOffset = value->offsets[redo ? 1 : 0][1];
}

constexpr ElementHandleSlots kOpeningHandles = {OpeningPress, OpeningDrag, OpeningRelease, OpeningReplay, 0, 0};

}  // namespace

const ElementKindDescriptor kOpeningDescriptor = {
    KIND_OPENING, "opening", 221, ELEMENT_LIFE(OpeningRecord, Opening), nullptr, OpeningInZone,
    kOpeningFields, element_kind::CountOf(kOpeningFields), nullptr,
    nullptr, nullptr, OpeningTranslate, nullptr, &kOpeningHandles,
};
