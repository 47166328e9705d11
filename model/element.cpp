#include "model/element.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "geometry/path.h"
#include "geometry/region.h"

#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/element_id.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/legend.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "base/services.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/text.h"
#include "model/text_element.h"
#include "model/wall.h"

int32_t ElementHeaderCreate(ElementHeader* element, uint32_t kind)
{
    element->id = -1;
    element->kind = kind;
    element->selected = 0;
    element->group = nullptr;
    element->attributes = ListCreate(ListComparePointer, FreeAndNull);
    return element->attributes ? 1 : 0;
}

void ElementHeaderDestroy(ElementHeader* element)
{
    if (element->attributes) ListDestroy(&element->attributes);
    ReleaseId(element);
}

int32_t ElementHeaderCopy(ElementHeader* copy, const ElementHeader* source)
{
    copy->group = source->group;
    copy->selected = 0;
    for (const char* text : ListItems<const char>(source->attributes)) {
        char* buffer = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        if (!buffer) return 0;
        if (text) std::strncpy(buffer, text, ATTRIBUTE_TEXT_SIZE - 1);
        if (!ListAppend(copy->attributes, buffer)) {
            std::free(buffer);
            return 0;
        }
    }
    AssignId(copy);
    return 1;
}

uint32_t ListRemoveItemFromTail(List* list, const void* item)
{
    for (ListNode* node = list->tail; node; node = node->prev)
        if (node->item == item) return ListRemoveNode(list, node);
    return list->count;
}

int32_t ElementKindOf(const void* element)
{
    if (!element) return -1;
    return static_cast<int32_t>(static_cast<const ElementHeader*>(element)->kind);
}

char* ElementGetAttribute(const void* element, const char* name)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    if (!header->group) return nullptr;
    int32_t index = 0;
    for (const char* field : ListItems<const char>(header->group->fields)) {
        if (field && std::strcmp(field, name) == 0)
            return static_cast<char*>(ListItemAt(header->attributes, index));
        index++;
    }
    return nullptr;
}

void ElementCentre(Vec4* out, const void* element)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    switch (header->kind) {
    case KIND_WALL: {
        const WallRecord* wall = static_cast<const WallRecord*>(header);
        Vec4Lerp(out, &wall->start, &wall->end, 0.5);
        break;
    }
    case KIND_BEAM: {
        const BeamRecord* beam = static_cast<const BeamRecord*>(header);
        Vec4Lerp(out, &beam->start, &beam->end, 0.5);
        break;
    }
    case KIND_CAMERA: {
        const CameraRecord* camera = static_cast<const CameraRecord*>(header);
        Vec4Lerp(out, &camera->eye, &camera->target, 0.5);
        break;
    }
    case KIND_ELEVATION: {
        const ElevationRecord* elevation = static_cast<const ElevationRecord*>(header);
        Vec4Lerp(out, &elevation->a, &elevation->b, 0.5);
        break;
    }
    case KIND_DIMENSION: {
        const DimensionRecord* dimension = static_cast<const DimensionRecord*>(header);
        Vec4Lerp(out, &dimension->start, &dimension->end, 0.5);
        break;
    }
    case KIND_LEGEND: {
        const LegendRecord* legend = static_cast<const LegendRecord*>(header);
        Vec4Lerp(out, &legend->corner1, &legend->corner2, 0.5);
        break;
    }
    case KIND_POST:
        *out = static_cast<const PostRecord*>(header)->position;
        break;
    case KIND_PART:
        *out = static_cast<const PartRecord*>(header)->position;
        break;
    case KIND_SYMBOL:
        *out = static_cast<const SymbolRecord*>(header)->position;
        break;
    case KIND_TEXT:
        *out = static_cast<const TextRecord*>(header)->position;
        break;
    case KIND_LAMP:
        *out = static_cast<const LampRecord*>(header)->position;
        break;
    case KIND_CURVE:
        PathCentre(out, static_cast<const CurveRecord*>(header)->path);
        break;
    case KIND_RASTER: {
        const RasterRecord* raster = static_cast<const RasterRecord*>(header);
        PathCentre(out, g_displayFlags.georeference ? raster->rectifiedCorners : raster->corners);
        break;
    }
    case KIND_SLAB: {
        const RegionRecord* region = static_cast<const SlabRecord*>(header)->contours;
        if (region && region->contours->head) PathCentre(out, static_cast<const PathRecord*>(region->contours->head->item));
        break;
    }
    default:
        break;
    }
}

void ElementSetTask(void* element, TaskRecord* task)
{
    ElementHeader* header = static_cast<ElementHeader*>(element);
    switch (header->kind) {
    case KIND_BEAM: case KIND_POST: case KIND_SLAB: case KIND_WALL:
        static_cast<ElementTaskFloorComposite*>(header)->task = task;
        break;
    case KIND_CURVE: case KIND_PART: case KIND_SYMBOL: case KIND_TEXT:
        static_cast<ElementTaskFloor*>(header)->task = task;
        break;
    case KIND_OPENING:
        static_cast<ElementTaskComposites*>(header)->task = task;
        break;
    case KIND_SKILL: case KIND_SPACE:
        static_cast<ElementTask*>(header)->task = task;
        break;
    default:
        break;
    }
}

TaskRecord* ElementGetTask(const void* element)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    switch (header->kind) {
    case KIND_BEAM: case KIND_POST: case KIND_SLAB: case KIND_WALL:
        return static_cast<const ElementTaskFloorComposite*>(header)->task;
    case KIND_CURVE: case KIND_PART: case KIND_SYMBOL: case KIND_TEXT:
        return static_cast<const ElementTaskFloor*>(header)->task;
    case KIND_OPENING:
        return static_cast<const ElementTaskComposites*>(header)->task;
    case KIND_SKILL: case KIND_SPACE:
        return static_cast<const ElementTask*>(header)->task;
    default:
        return nullptr;
    }
}

FloorRecord* ElementGetFloor(const void* element)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    switch (header->kind) {
    case KIND_BEAM: case KIND_POST: case KIND_SLAB: case KIND_WALL:
        return static_cast<const ElementTaskFloorComposite*>(header)->floor;
    case KIND_CURVE: case KIND_PART: case KIND_SYMBOL: case KIND_TEXT:
        return static_cast<const ElementTaskFloor*>(header)->floor;
    case KIND_DIMENSION: case KIND_LEGEND: case KIND_RASTER:
        return static_cast<const ElementFloor*>(header)->floor;
    default:
        return nullptr;
    }
}

void ElementSetComposite(void* element, CompositeRecord* composite, int32_t slot)
{
    ElementHeader* header = static_cast<ElementHeader*>(element);
    switch (header->kind) {
    case KIND_BEAM: case KIND_POST: case KIND_SLAB: case KIND_WALL:
        static_cast<ElementTaskFloorComposite*>(header)->composite = composite;
        break;
    case KIND_OPENING:
        if (slot == 2) static_cast<ElementTaskComposites*>(header)->frame = composite;
        else static_cast<ElementTaskComposites*>(header)->glazing = composite;
        break;
    default:
        break;
    }
}

CompositeRecord* ElementGetComposite(const void* element, int32_t slot)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    switch (header->kind) {
    case KIND_BEAM: case KIND_POST: case KIND_SLAB: case KIND_WALL:
        return static_cast<const ElementTaskFloorComposite*>(header)->composite;
    case KIND_OPENING:
        return slot == 2 ? static_cast<const ElementTaskComposites*>(header)->frame
                         : static_cast<const ElementTaskComposites*>(header)->glazing;
    default:
        return nullptr;
    }
}

namespace {

// Which kinds carry each style field; the field itself is reached through the kind's module.
constexpr uint32_t STYLE_KINDS[5] = {
    KIND_CURVE | KIND_SLAB,                            // width
    KIND_CURVE | KIND_SLAB,                            // smooth
    KIND_CURVE | KIND_SLAB | KIND_TEXT,                // colour
    KIND_LAMP | KIND_SYMBOL | KIND_SLAB | KIND_SPACE,  // flood
    KIND_CURVE | KIND_SLAB,                            // stipple
};

int32_t* StyleSlot(const void* element, int32_t field)
{
    ElementHeader* header = static_cast<ElementHeader*>(const_cast<void*>(element));
    if (!(header->kind & STYLE_KINDS[field])) return nullptr;
    switch (header->kind) {
    case KIND_CURVE: {
        CurveRecord* c = static_cast<CurveRecord*>(header);
        int32_t* slots[5] = {&c->width, &c->smooth, &c->colour, nullptr, &c->stipple};
        return slots[field];
    }
    case KIND_SLAB: {
        SlabRecord* s = static_cast<SlabRecord*>(header);
        int32_t* slots[5] = {&s->width, &s->smooth, &s->colour, &s->flood, &s->stipple};
        return slots[field];
    }
    case KIND_TEXT:
        return &static_cast<TextRecord*>(header)->colour;
    case KIND_LAMP:
        return &static_cast<LampRecord*>(header)->flood;
    case KIND_SYMBOL:
        return &static_cast<SymbolRecord*>(header)->flood;
    case KIND_SPACE:
        return SpaceFloodSlot(static_cast<SpaceRecord*>(header));
    default:
        return nullptr;
    }
}

void SetStyle(void* element, int32_t field, int32_t value)
{
    int32_t* slot = StyleSlot(element, field);
    if (slot) *slot = value;
}

int32_t GetStyle(const void* element, int32_t field)
{
    int32_t* slot = StyleSlot(element, field);
    return slot ? *slot : 0;
}

}  // namespace

void ElementSetWidth(void* element, int32_t value) { SetStyle(element, STYLE_WIDTH, value); }
int32_t ElementGetWidth(const void* element) { return GetStyle(element, STYLE_WIDTH); }
void ElementSetSmooth(void* element, int32_t value) { SetStyle(element, STYLE_SMOOTH, value); }
int32_t ElementGetSmooth(const void* element) { return GetStyle(element, STYLE_SMOOTH); }
void ElementSetColour(void* element, int32_t value) { SetStyle(element, STYLE_COLOUR, value); }
int32_t ElementGetColour(const void* element) { return GetStyle(element, STYLE_COLOUR); }
void ElementSetFlood(void* element, int32_t value) { SetStyle(element, STYLE_FLOOD, value); }
int32_t ElementGetFlood(const void* element) { return GetStyle(element, STYLE_FLOOD); }
void ElementSetStipple(void* element, int32_t value) { SetStyle(element, STYLE_STIPPLE, value); }
int32_t ElementGetStipple(const void* element) { return GetStyle(element, STYLE_STIPPLE); }

namespace {

const char* FirstAttribute(const ElementHeader* e)
{
    return e->attributes && e->attributes->head ? static_cast<const char*>(e->attributes->head->item) : nullptr;
}

const FloorRecord* ZoningFloor(const char* tag)
{
    if (!g_document || !tag) return nullptr;
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors)) {
        const char* first = FirstAttribute(f);
        if (first && std::strcmp(first, tag) == 0) return f;
    }
    return nullptr;
}

bool Inside(const RegionRecord* region, const Vec4& p)
{
    return RegionPointClass(region, &p) == 1;
}

// Whether the zone's region contains the element; texts count only for the zone name.
bool ZoneContains(const RegionRecord* zone, const ElementHeader* e, bool forName)
{
    switch (e->kind) {
    case KIND_WALL: {
        const WallRecord* w = static_cast<const WallRecord*>(e);
        return Inside(zone, w->start) && Inside(zone, w->end);
    }
    case KIND_BEAM: {
        const BeamRecord* b = static_cast<const BeamRecord*>(e);
        return Inside(zone, b->start) && Inside(zone, b->end);
    }
    case KIND_OPENING: {
        const WallRecord* w = static_cast<const OpeningRecord*>(e)->wall;
        return w && Inside(zone, w->start) && Inside(zone, w->end);
    }
    case KIND_TEXT:
        if (!forName) return false;
        // fall through
    case KIND_POST:
    case KIND_PART:
    case KIND_SYMBOL: {
        Vec4 p = Vec4Make(NAN, NAN, NAN);
        ElementCentre(&p, e);  // the position of these kinds
        return !std::isnan(p.x) && Inside(zone, p);
    }
    case KIND_CURVE: {
        const PathRecord* path = static_cast<const CurveRecord*>(e)->path;
        return path && RegionOverlapsPath(zone, path) == 1;
    }
    case KIND_SLAB: {
        const RegionRecord* own = static_cast<const SlabRecord*>(e)->contours;
        return own && (RegionOverlapsRegion(own, zone) == 1 || RegionOverlapsRegion(zone, own) == 1);
    }
    default:
        return false;
    }
}

const ElementHeader* ContainingZone(const FloorRecord* floor, const ElementHeader* e, bool forName)
{
    for (SlabRecord* slab : ListItems<SlabRecord>(floor->slabs)) {
        const RegionRecord* zone = static_cast<const SlabRecord*>(slab)->contours;
        if (zone && ZoneContains(zone, e, forName)) return slab;
    }
    return nullptr;
}

}  // namespace

const char* ElementZoneName(const void* element, const char* tag)
{
    const ElementHeader* e = static_cast<const ElementHeader*>(element);
    const FloorRecord* floor = ZoningFloor(tag);
    if (!floor) return nullptr;
    if (e->kind == KIND_SLAB && ElementGetFloor(e) == floor && FirstAttribute(e)) return FirstAttribute(e);
    const ElementHeader* zone = ContainingZone(floor, e, true);
    // A zone whose group has no fields has no name to give.
    return zone ? FirstAttribute(zone) : nullptr;
}

double ElementZoneResistance(const void* element, const char* tag)
{
    const ElementHeader* e = static_cast<const ElementHeader*>(element);
    const FloorRecord* floor = ZoningFloor(tag);
    if (!floor) return 0.0;
    const ElementHeader* zone = ContainingZone(floor, e, false);
    if (!zone) return 0.0;
    const wchar_t* message = GetMessageRaw(851);
    if (!message) return 0.0;
    std::vector<char> name(std::wcslen(message) * 4 + 1);
    CopyWideToUtf8(name.data(), message);
    const char* value = ElementGetAttribute(zone, name.data());
    return value ? std::atof(value) : 0.0;
}
