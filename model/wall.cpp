#include "model/wall.h"

#include <cmath>
#include <cstdlib>

#include "model/composite.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/junction_walk.h"
#include "model/opening.h"
#include "model/task.h"

namespace {

struct WallTraits {
    typedef WallRecord Record;
    static bool Eligible(const WallRecord* w) { return w->justification == 0; }
    static double CombineHeight(double a, double b) { return a > b ? a : b; }
    static void Corners(const WallRecord* w, Vec4 out[4])
    {
        double t = w->composite ? CompositeThickness(w->composite) : 0.0;
        junction_walk::OutlineCorners(out, w->start, w->end, t, w->justification);
    }
    static ::List* List(FloorRecord* f) { return f->walls; }
    static EndIndex* Index(FloorRecord* f) { return f->wallEnds; }
};

}  // namespace

WallRecord* WallCreate()
{
    WallRecord* w = static_cast<WallRecord*>(std::calloc(1, sizeof(WallRecord)));
    if (!w) return nullptr;
    int32_t ok = ElementHeaderCreate(w, KIND_WALL);
    w->openings = ListCreate(ListComparePointer, ListFreeAs<OpeningRecord, OpeningDestroy>);
    if (!ok || !w->openings) {
        WallDestroy(&w);
        return nullptr;
    }
    WallInit(w);
    return w;
}

void WallDestroy(WallRecord** wall)
{
    WallRecord* w = *wall;
    if (!w) return;
    // A wall freed while joined would leave its junctions pointing at freed memory.
    if (w->startJunction || w->endJunction) WallDetachJunctions(w);
    ElementHeaderDestroy(w);
    if (w->openings) ListDestroy(&w->openings);
    std::free(w);
    *wall = nullptr;
}

void WallInit(WallRecord* wall)
{
    wall->selected = 0;
    wall->group = nullptr;
    wall->task = nullptr;
    wall->floor = nullptr;
    wall->composite = nullptr;
    wall->start = Vec4Make(0, 0, 0, 1);
    wall->startCap = 0;
    wall->startJunction = nullptr;
    wall->end = Vec4Make(0, 0, 0, 1);
    wall->endCap = 0;
    wall->endJunction = nullptr;
    for (Vec4& c : wall->corners) c = Vec4Make(0, 0, 0, 1);
    wall->height = 3.0;
    wall->inclination = 0.0;
    wall->justification = 0;
}

WallRecord* WallCopy(const WallRecord* wall)
{
    WallRecord* copy = WallCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, wall)) {
        WallDestroy(&copy);
        return nullptr;
    }
    copy->task = wall->task;
    copy->floor = wall->floor;
    copy->composite = wall->composite;
    copy->start = wall->start;
    copy->end = wall->end;
    for (int i = 0; i < 4; i++) copy->corners[i] = wall->corners[i];
    copy->height = wall->height;
    copy->inclination = wall->inclination;
    copy->justification = wall->justification;
    for (OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings)) {
        OpeningRecord* o = OpeningCopy(opening);
        if (!o) continue;
        o->wall = copy;
        if (!ListAppend(copy->openings, o)) OpeningDestroy(&o);
    }
    return copy;
}

void WallSetEnds(WallRecord* wall, const Vec4* start, const Vec4* end)
{
    wall->start = *start;
    wall->end = *end;
    wall->startCap = 0;
    wall->endCap = 0;
    WallTraits::Corners(wall, wall->corners);
    if (wall->floor && wall->floor->wallEnds) EndIndexMoved(wall->floor->wallEnds, wall->floor->walls, wall);
}

void WallJoinEnds(WallRecord* wall) { junction_walk::Join<WallTraits>(wall); }
void WallDetachJunctions(WallRecord* wall) { junction_walk::Detach<WallTraits>(wall); }
void WallAttachToJunction(WallRecord* wall, JunctionRecord* junction) { junction_walk::Attach<WallTraits>(wall, junction); }
void WallJunctionReset(JunctionRecord* junction) { junction_walk::Reset<WallTraits>(junction); }
void WallJunctionCut(JunctionRecord* junction) { junction_walk::Cut<WallTraits>(junction); }

void WallLink(WallRecord* wall)
{
    ListAppend(wall->group->members, wall);
    ListAppend(wall->task->elements, wall);
    ListAppend(wall->floor->walls, wall);
    ListAppend(wall->composite->users, wall);
}

void WallUnlink(WallRecord* wall)
{
    ListRemoveItemFromTail(wall->group->members, wall);
    ListRemoveItemFromTail(wall->task->elements, wall);
    EndIndexRemove(wall->floor->wallEnds, wall->floor->walls, wall);
    ListRemoveItemFromTail(wall->composite->users, wall);
}

double WallGrossArea(const WallRecord* wall)
{
    return Vec4Distance(&wall->end, &wall->start) * wall->height;
}

double WallNetArea(const WallRecord* wall)
{
    double area = WallGrossArea(wall);
    for (OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) area -= OpeningArea(o);
    return area;
}

double WallGrossVolume(const WallRecord* wall)
{
    return WallGrossArea(wall) * CompositeThickness(wall->composite);
}

double ElementOrientation(const Vec4& start, const Vec4& end)
{
    Vec4 d = Vec4Make(start.x - end.x, start.y - end.y, start.z - end.z, 0.0);
    Vec4 u, n;
    Vec4Normalize(&u, &d);
    Vec4 z = Vec4Make(0, 0, 1, 0);
    Vec4Cross(&n, &z, &u);
    return WrapRadians(PI / 2.0 - std::atan2(n.y, n.x));
}

double WallOrientation(const WallRecord* wall)
{
    return ElementOrientation(wall->start, wall->end);
}

int32_t ElementSunHours(double orientation) { return ElementSunHoursFacing(orientation, 0); }

namespace {

// The angle between two compass directions in degrees, 0..180: 355 and 5 are 10 apart.
double CompassGap(double a, double b)
{
    double gap = std::fmod(std::fabs(a - b), 360.0);
    return gap > 180.0 ? 360.0 - gap : gap;
}

}  // namespace

int32_t ElementSunHoursFacing(double orientation, int32_t horizontal)
{
    double a = RadToDeg(orientation);
    int32_t count = 0;
    for (int32_t m = 0; m < 12; m++) {
        const SpaData& noon = g_document->sunTable[m][12];
        double first = std::trunc(noon.sunrise) + 1.0, last = std::trunc(noon.sunset);
        // A day without sunrise or sunset holds -99999: stay inside the 24 hourly records.
        if (first < 0.0) first = 0.0;
        if (last > 23.0) last = 23.0;
        if (!(first <= last)) continue;
        for (int32_t h = static_cast<int32_t>(first); h <= static_cast<int32_t>(last); h++)
            if (horizontal || CompassGap(g_document->sunTable[m][h].azimuth, a) < 75.0) count++;
    }
    return count / 12;
}

int32_t WallSunHours(const WallRecord* wall)
{
    return ElementSunHours(WallOrientation(wall));
}

namespace {

constexpr ElementFieldDescriptor kWallFields[] = {
    {ELEMENT_FIELD(WallRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, composite), 1196, -1, ROLE_COMPOSITE, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, start), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, startCap), -1, -1, ROLE_NONE, element_kind::Range(0, 2)},
    {ELEMENT_FIELD(WallRecord, end), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, endCap), -1, -1, ROLE_NONE, element_kind::Range(0, 2)},
    {ELEMENT_FIELD(WallRecord, height), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, inclination), 818, 592, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(WallRecord, justification), -1, -1, ROLE_NONE, element_kind::Range(0, 2)},
};

// A wall takes new ends off its junctions and joins again where they now stand.
void WallSetEndsJoined(WallRecord* w, Vec4 start, Vec4 end)
{
    WallDetachJunctions(w);
    WallSetEnds(w, &start, &end);
    WallJoinEnds(w);
}

using WallEnds = element_kind::TwoPoints<WallRecord, &WallRecord::start, &WallRecord::end, WallSetEndsJoined>;

void WallShiftOpenings(WallRecord* w, double shift)
{
    for (OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
        o->startOffset += shift;
        o->endOffset += shift;
    }
}

void WallMirror(void* copy, const void* source, const Matrix4* m)
{
    WallEnds::MirrorSwapped(copy, source, m);
    // The openings keep their place on the mirrored wall, counted from its new start.
    WallRecord* w = static_cast<WallRecord*>(copy);
    const WallRecord* s = static_cast<const WallRecord*>(source);
    double length = Vec4Distance(&s->start, &s->end);
    ListNode* from = s->openings->head;
    for (ListNode* to = w->openings->head; to && from; to = to->next, from = from->next) {
        auto* o = static_cast<OpeningRecord*>(to->item);
        auto* so = static_cast<const OpeningRecord*>(from->item);
        o->startOffset = length - so->endOffset;
        o->endOffset = length - so->startOffset;
    }
}

bool WallPress(void* element, const Vec4* point, int32_t pickedVertex, double tolerance, ElementHandleDrag* drag)
{
    const WallRecord* w = static_cast<const WallRecord*>(element);
    WallEnds::Press(element, point, pickedVertex, tolerance, drag);
    drag->remembered = drag->initialLength = Vec4Distance(&w->start, &w->end);
    return true;
}

// Dragged at its start, the wall carries its openings along so that they keep their
// distance from its end.
bool WallDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
{
    WallRecord* w = static_cast<WallRecord*>(element);
    Vec4 s = drag->handle ? w->start : *point, e = drag->handle ? *point : w->end;
    WallDetachJunctions(w);
    WallSetEnds(w, &s, &e);
    double length = Vec4Distance(&w->start, &w->end);
    if (drag->handle == 0) WallShiftOpenings(w, length - drag->remembered);
    drag->remembered = length;
    WallJoinEnds(w);
    return true;
}

void WallRelease(void* element, const ElementHandleDrag* drag, ExpansionValue* value)
{
    WallRecord* w = static_cast<WallRecord*>(element);
    WallDetachJunctions(w);
    WallJoinEnds(w);
    value->lengthChange = drag->remembered - drag->initialLength;
}

void WallReplay(void* element, int32_t handle, const ExpansionValue* value, bool redo)
{
    WallEnds::Replay(element, handle, value, redo);
    if (handle == 0) WallShiftOpenings(static_cast<WallRecord*>(element), redo ? value->lengthChange : -value->lengthChange);
}

constexpr ElementHandleSlots kWallHandles = {WallPress, WallDrag, WallRelease, WallReplay, 0, 0};

}  // namespace

const ElementKindDescriptor kWallDescriptor = {
    KIND_WALL, "wall", 209, ELEMENT_LIFE(WallRecord, Wall),
    element_kind::MidpointCentre<WallRecord, &WallRecord::start, &WallRecord::end>,
    element_kind::ZoneHoldsAxis<WallRecord, &WallRecord::start, &WallRecord::end>,
    kWallFields, element_kind::CountOf(kWallFields), nullptr,
    WallEnds::Transform, WallMirror,
    nullptr, element_kind::RelinkJoined<WallRecord, WallLink, WallJoinEnds, WallUnlink, WallDetachJunctions>, &kWallHandles,
};
