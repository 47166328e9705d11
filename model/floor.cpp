#include "model/floor.h"

#include <cstdlib>

#include "model/beam.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/end_index.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "model/wall.h"

namespace {

void WallEnds(const void* element, Vec4* start, Vec4* end)
{
    const WallRecord* wall = static_cast<const WallRecord*>(element);
    *start = wall->start;
    *end = wall->end;
}

void BeamEnds(const void* element, Vec4* start, Vec4* end)
{
    const BeamRecord* beam = static_cast<const BeamRecord*>(element);
    *start = beam->start;
    *end = beam->end;
}

// Copies every element of a list onto the new floor; the copies are held by its list only.
template <typename T, T* (*Copy)(const T*), void (*Destroy)(T**)>
void CopyElements(const List* from, List* to, FloorRecord* floor)
{
    for (const T* element : ListItems<const T>(from)) {
        T* e = Copy(element);
        if (!e) continue;
        e->floor = floor;
        if (!ListAppend(to, e)) Destroy(&e);
    }
}

}  // namespace

FloorRecord* FloorCreate()
{
    FloorRecord* f = static_cast<FloorRecord*>(std::calloc(1, sizeof(FloorRecord)));
    if (!f) return nullptr;
    int32_t ok = ElementHeaderCreate(f, KIND_FLOOR);
    f->beams = ListCreate(ListComparePointer, ListFreeAs<BeamRecord, BeamDestroy>);
    f->posts = ListCreate(ListComparePointer, ListFreeAs<PostRecord, PostDestroy>);
    f->curves = ListCreate(ListComparePointer, ListFreeAs<CurveRecord, CurveDestroy>);
    f->dimensions = ListCreate(ListComparePointer, ListFreeAs<DimensionRecord, DimensionDestroy>);
    f->junctions = ListCreate(ListComparePointer, ListFreeAs<JunctionRecord, JunctionDestroy>);
    f->parts = ListCreate(ListComparePointer, ListFreeAs<PartRecord, PartDestroy>);
    f->rasters = ListCreate(ListComparePointer, ListFreeAs<RasterRecord, RasterDestroy>);
    f->slabs = ListCreate(ListComparePointer, ListFreeAs<SlabRecord, SlabDestroy>);
    f->symbols = ListCreate(ListComparePointer, ListFreeAs<SymbolRecord, SymbolDestroy>);
    f->texts = ListCreate(ListComparePointer, ListFreeAs<TextRecord, TextDestroy>);
    f->walls = ListCreate(ListComparePointer, ListFreeAs<WallRecord, WallDestroy>);
    f->wallEnds = EndIndexCreate(WallEnds);
    f->beamEnds = EndIndexCreate(BeamEnds);
    if (!ok || !f->beams || !f->posts || !f->curves || !f->dimensions || !f->junctions || !f->parts ||
        !f->rasters || !f->slabs || !f->symbols || !f->texts || !f->walls || !f->wallEnds || !f->beamEnds) {
        FloorDestroy(&f);
        return nullptr;
    }
    FloorInit(f);
    return f;
}

void FloorDestroy(FloorRecord** floor)
{
    FloorRecord* f = *floor;
    if (!f) return;
    ElementHeaderDestroy(f);
    // The floor's junctions go with it: its walls and beams must not try to leave them.
    if (f->walls)
        for (WallRecord* w : ListItems<WallRecord>(f->walls)) w->startJunction = w->endJunction = nullptr;
    if (f->beams)
        for (BeamRecord* b : ListItems<BeamRecord>(f->beams)) b->startJunction = b->endJunction = nullptr;
    List** lists[] = {&f->beams, &f->posts, &f->curves, &f->dimensions, &f->junctions, &f->parts,
                      &f->rasters, &f->slabs, &f->symbols, &f->texts, &f->walls};
    for (List** list : lists)
        if (*list) ListDestroy(list);
    if (f->wallEnds) EndIndexDestroy(&f->wallEnds);
    if (f->beamEnds) EndIndexDestroy(&f->beamEnds);
    std::free(f);
    *floor = nullptr;
}

void FloorInit(FloorRecord* floor)
{
    floor->selected = 0;
    floor->group = nullptr;
    floor->level = 0.0;
    floor->minorScale = 1e6;
    floor->majorScale = 1.0;
}

FloorRecord* FloorCopy(const FloorRecord* floor)
{
    FloorRecord* copy = FloorCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, floor)) {
        FloorDestroy(&copy);
        return nullptr;
    }
    copy->level = floor->level;
    copy->minorScale = floor->minorScale;
    copy->majorScale = floor->majorScale;
    // The copies are held by the new floor's lists only; the joins build its own junctions.
    for (BeamRecord* beam : ListItems<BeamRecord>(floor->beams)) {
        BeamRecord* b = BeamCopy(beam);
        if (!b) continue;
        b->floor = copy;
        ListAppend(copy->beams, b);
        BeamJoinEnds(b);
    }
    for (PostRecord* post : ListItems<PostRecord>(floor->posts)) {
        PostRecord* p = PostCopy(post);
        if (!p) continue;
        p->floor = copy;
        ListAppend(copy->posts, p);
    }
    CopyElements<CurveRecord, CurveCopy, CurveDestroy>(floor->curves, copy->curves, copy);
    CopyElements<DimensionRecord, DimensionCopy, DimensionDestroy>(floor->dimensions, copy->dimensions, copy);
    CopyElements<PartRecord, PartCopy, PartDestroy>(floor->parts, copy->parts, copy);
    CopyElements<RasterRecord, RasterCopy, RasterDestroy>(floor->rasters, copy->rasters, copy);
    CopyElements<SymbolRecord, SymbolCopy, SymbolDestroy>(floor->symbols, copy->symbols, copy);
    CopyElements<SlabRecord, SlabCopy, SlabDestroy>(floor->slabs, copy->slabs, copy);
    CopyElements<TextRecord, TextCopy, TextDestroy>(floor->texts, copy->texts, copy);
    for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
        WallRecord* w = WallCopy(wall);
        if (!w) continue;
        w->floor = copy;
        ListAppend(copy->walls, w);
        WallJoinEnds(w);
    }
    return copy;
}

int32_t FloorInsertIndex(const FloorRecord* floor)
{
    int32_t index = 0;
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors)) {
        if (f->level > floor->level) break;
        index++;
    }
    return index;
}

void FloorLink(FloorRecord* floor)
{
    int32_t index = FloorInsertIndex(floor);
    ListAppend(floor->group->members, floor);
    ListInsertAt(g_document->floors, floor, static_cast<uint32_t>(index));
}

void FloorUnlink(FloorRecord* floor)
{
    ListRemoveItemFromTail(floor->group->members, floor);
    ListRemoveItemFromTail(g_document->floors, floor);
}

namespace {

constexpr ElementFieldDescriptor kFloorFields[] = {
    {ELEMENT_FIELD(FloorRecord, level), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(FloorRecord, minorScale), 743, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(FloorRecord, majorScale), 742, -1, ROLE_NONE, element_kind::kAny},
};

// A floor moves up and down only: its level.
double FloorTranslate(void* element, const Vec4* d)
{
    static_cast<FloorRecord*>(element)->level += d->z;
    return 0.0;
}

}  // namespace

const ElementKindDescriptor kFloorDescriptor = {
    KIND_FLOOR, "floor", 437, ELEMENT_LIFE(FloorRecord, Floor), nullptr, nullptr,
    kFloorFields, element_kind::CountOf(kFloorFields), nullptr,
    nullptr, nullptr, FloorTranslate, nullptr, nullptr,
};
