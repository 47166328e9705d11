#include "model/beam.h"

#include <cstdlib>
#include <cstring>

#include "model/composite.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/junction_walk.h"
#include "model/task.h"
#include "model/wall.h"

namespace {

struct BeamTraits {
    typedef BeamRecord Record;
    static bool Eligible(const BeamRecord* b) { return b->justification == 1; }
    // A junction of beams keeps the smallest depth of its members.
    static double CombineHeight(double a, double b) { return a < b ? a : b; }
    static void Corners(const BeamRecord* b, Vec4 out[4])
    {
        double t = b->composite ? CompositeThickness(b->composite) : 0.0;
        junction_walk::OutlineCorners(out, b->start, b->end, t, b->justification);
    }
    static ::List* List(FloorRecord* f) { return f->beams; }
    static EndIndex* Index(FloorRecord* f) { return f->beamEnds; }
};

void FreeDiagrams(BeamRecord* b)
{
    std::free(b->shear);
    std::free(b->moment);
    std::free(b->rotation);
    std::free(b->deflection);
    b->shear = b->moment = b->rotation = b->deflection = nullptr;
    b->sampleCount = 0;
}

}  // namespace

BeamRecord* BeamCreate()
{
    BeamRecord* b = static_cast<BeamRecord*>(std::calloc(1, sizeof(BeamRecord)));
    if (!b) return nullptr;
    if (!ElementHeaderCreate(b, KIND_BEAM)) {
        BeamDestroy(&b);
        return nullptr;
    }
    BeamInit(b);
    return b;
}

void BeamDestroy(BeamRecord** beam)
{
    BeamRecord* b = *beam;
    if (!b) return;
    // A beam freed while joined would leave its junctions pointing at freed memory.
    if (b->startJunction || b->endJunction) BeamDetachJunctions(b);
    ElementHeaderDestroy(b);
    FreeDiagrams(b);
    std::free(b);
    *beam = nullptr;
}

void BeamInit(BeamRecord* beam)
{
    beam->selected = 0;
    beam->group = nullptr;
    beam->task = nullptr;
    beam->floor = nullptr;
    beam->composite = nullptr;
    beam->start = Vec4Make(0, 0, 0, 1);
    beam->startCap = 0;
    beam->startJunction = nullptr;
    beam->end = Vec4Make(0, 0, 0, 1);
    beam->endCap = 0;
    beam->endJunction = nullptr;
    for (Vec4& c : beam->corners) c = Vec4Make(0, 0, 0, 1);
    beam->height = 0.3;
    beam->justification = 1;
    beam->momentUltimate = 10.0;
    beam->momentService = 10.0;
    for (double& v : beam->design) v = 0.0;
    beam->reinforcement[0] = '\0';
    FreeDiagrams(beam);
}

BeamRecord* BeamCopy(const BeamRecord* beam)
{
    BeamRecord* copy = BeamCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, beam)) {
        BeamDestroy(&copy);
        return nullptr;
    }
    copy->task = beam->task;
    copy->floor = beam->floor;
    copy->composite = beam->composite;
    copy->start = beam->start;
    copy->end = beam->end;
    for (int i = 0; i < 4; i++) copy->corners[i] = beam->corners[i];
    copy->height = beam->height;
    copy->justification = beam->justification;
    copy->momentUltimate = beam->momentUltimate;
    copy->momentService = beam->momentService;
    return copy;
}

void BeamSetEnds(BeamRecord* beam, const Vec4* start, const Vec4* end)
{
    beam->start.x = start->x;
    beam->start.y = start->y;
    beam->end.x = end->x;
    beam->end.y = end->y;
    beam->startCap = 0;
    beam->endCap = 0;
    BeamTraits::Corners(beam, beam->corners);
    if (beam->floor && beam->floor->beamEnds) EndIndexMoved(beam->floor->beamEnds, beam->floor->beams, beam);
}

void BeamJoinEnds(BeamRecord* beam) { junction_walk::Join<BeamTraits>(beam); }
void BeamDetachJunctions(BeamRecord* beam) { junction_walk::Detach<BeamTraits>(beam); }
void BeamAttachToJunction(BeamRecord* beam, JunctionRecord* junction) { junction_walk::Attach<BeamTraits>(beam, junction); }
void BeamJunctionReset(JunctionRecord* junction) { junction_walk::Reset<BeamTraits>(junction); }
void BeamJunctionCut(JunctionRecord* junction) { junction_walk::Cut<BeamTraits>(junction); }

void BeamLink(BeamRecord* beam)
{
    ListAppend(beam->group->members, beam);
    ListAppend(beam->task->elements, beam);
    ListAppend(beam->floor->beams, beam);
    ListAppend(beam->composite->users, beam);
}

void BeamUnlink(BeamRecord* beam)
{
    ListRemoveItemFromTail(beam->group->members, beam);
    ListRemoveItemFromTail(beam->task->elements, beam);
    EndIndexRemove(beam->floor->beamEnds, beam->floor->beams, beam);
    ListRemoveItemFromTail(beam->composite->users, beam);
}

double BeamGrossArea(const BeamRecord* beam)
{
    return Vec4Distance(&beam->end, &beam->start) * beam->height;
}

double BeamNetArea(const BeamRecord* beam)
{
    return BeamGrossArea(beam);
}

double BeamOrientation(const BeamRecord* beam)
{
    return ElementOrientation(beam->start, beam->end);
}

int32_t BeamSunHours(const BeamRecord* beam)
{
    return ElementSunHours(BeamOrientation(beam));
}

namespace {

constexpr ElementFieldDescriptor kBeamFields[] = {
    {ELEMENT_FIELD(BeamRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, composite), 1196, -1, ROLE_COMPOSITE, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, start), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, startCap), -1, -1, ROLE_NONE, element_kind::Range(0, 2)},
    {ELEMENT_FIELD(BeamRecord, end), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, endCap), -1, -1, ROLE_NONE, element_kind::Range(0, 2)},
    {ELEMENT_FIELD(BeamRecord, height), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, justification), -1, -1, ROLE_NONE, element_kind::Range(0, 2)},
    {ELEMENT_FIELD(BeamRecord, momentUltimate), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, momentService), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(BeamRecord, reinforcement), -1, -1, ROLE_NONE, element_kind::kAny},
};

// A beam takes new ends off its junctions and joins again where they now stand.
void BeamSetEndsJoined(BeamRecord* b, Vec4 start, Vec4 end)
{
    BeamDetachJunctions(b);
    BeamSetEnds(b, &start, &end);
    BeamJoinEnds(b);
}

// While dragged, the junctions wait for the release.
void BeamSetEndsFree(BeamRecord* b, Vec4 start, Vec4 end) { BeamSetEnds(b, &start, &end); }

void BeamRelease(void* element, const ElementHandleDrag*, ExpansionValue*)
{
    BeamRecord* b = static_cast<BeamRecord*>(element);
    BeamDetachJunctions(b);
    BeamJoinEnds(b);
}

using BeamEnds = element_kind::TwoPoints<BeamRecord, &BeamRecord::start, &BeamRecord::end, BeamSetEndsJoined>;

constexpr ElementHandleSlots kBeamHandles = {
    BeamEnds::Press, element_kind::TwoPoints<BeamRecord, &BeamRecord::start, &BeamRecord::end, BeamSetEndsFree>::Drag,
    BeamRelease, BeamEnds::Replay, 0, 0,
};

}  // namespace

const ElementKindDescriptor kBeamDescriptor = {
    KIND_BEAM, "beam", 252, ELEMENT_LIFE(BeamRecord, Beam),
    element_kind::MidpointCentre<BeamRecord, &BeamRecord::start, &BeamRecord::end>,
    element_kind::ZoneHoldsAxis<BeamRecord, &BeamRecord::start, &BeamRecord::end>,
    kBeamFields, element_kind::CountOf(kBeamFields), nullptr,
    BeamEnds::Transform, BeamEnds::Mirror,
    nullptr, element_kind::RelinkJoined<BeamRecord, BeamLink, BeamJoinEnds, BeamUnlink, BeamDetachJunctions>, &kBeamHandles,
};
