#pragma once
// The header every element record begins with, the kind bits, and the accessors that
// reach the fields several kinds share, through each kind's descriptor (element_kind.h).
#include <cstdint>

#include "geometry/vector.h"
#include "base/list.h"

struct GroupRecord;
struct TaskRecord;
struct FloorRecord;
struct CompositeRecord;
struct PathRecord;
struct RegionRecord;

// Element kind bits; a kind mask is an OR of them.
enum ElementKind : uint32_t {
    KIND_ANCHOR = 0x1,
    KIND_BEAM = 0x2,
    KIND_CAMERA = 0x4,
    KIND_POST = 0x8,
    KIND_DEPENDENCY = 0x10,
    KIND_DIMENSION = 0x20,
    KIND_ELEVATION = 0x40,
    KIND_FLOOR = 0x80,
    KIND_LEGEND = 0x100,
    KIND_LAMP = 0x200,
    KIND_OPENING = 0x400,
    KIND_PART = 0x800,
    KIND_CURVE = 0x1000,
    KIND_RASTER = 0x2000,
    KIND_SYMBOL = 0x4000,
    KIND_SKILL = 0x8000,
    KIND_SLAB = 0x10000,
    KIND_SPACE = 0x20000,
    KIND_TASK = 0x40000,
    KIND_TEXT = 0x80000,
    KIND_VIEW = 0x100000,
    KIND_WALL = 0x200000,
};

// Size of the text buffer of an attribute value made by copying or by a change of group.
constexpr int32_t ATTRIBUTE_TEXT_SIZE = 256;

struct ElementHeader {
    int32_t id;           // slot in the element id table
    uint32_t kind;        // one ElementKind bit
    int32_t selected;     // 1 while selected
    GroupRecord* group;
    List* attributes;     // owned UTF-8 texts, one per field of the group
};

// Leading reference fields that several kinds share right after the header; the
// records of those kinds begin with exactly these fields, so the accessors can reach
// them for every kind, including kinds whose modules only forward-declare here.
struct ElementTaskFloorComposite : ElementHeader {  // beam, post, slab, wall
    TaskRecord* task;
    FloorRecord* floor;
    CompositeRecord* composite;
};
struct ElementTaskFloor : ElementHeader {  // curve, part, symbol, text
    TaskRecord* task;
    FloorRecord* floor;
};
struct ElementTaskComposites : ElementHeader {  // opening
    TaskRecord* task;
    CompositeRecord* frame;
    CompositeRecord* glazing;
};
struct ElementTask : ElementHeader {  // skill, space
    TaskRecord* task;
};
struct ElementFloor : ElementHeader {  // dimension, legend, raster
    FloorRecord* floor;
};

// Fills the header of a new record: kind bit, no id, an empty owned attribute list.
// Returns 0 when memory runs out.
int32_t ElementHeaderCreate(ElementHeader* element, uint32_t kind);
// Frees the attribute list and gives the id back.
void ElementHeaderDestroy(ElementHeader* element);
// Told of every element record as it is freed (ElementHeaderDestroy), whoever frees it: the
// journal dropping a transaction, the document going. Whoever counted what the element holds
// learns here that it is given back. Null (the default): nobody is told.
extern void (*g_elementFreed)(const ElementHeader* element);
// Makes `copy` a copy of the source's group and attribute texts (256-byte buffers) and
// gives it a new id. Returns 0 when memory runs out.
int32_t ElementHeaderCopy(ElementHeader* copy, const ElementHeader* source);

int32_t ElementKindOf(const void* element);
char* ElementGetAttribute(const void* element, const char* name);
void ElementCentre(Vec4* out, const void* element);
double ElementZoneResistance(const void* element, const char* tag);
const char* ElementZoneName(const void* element, const char* tag);

void ElementSetTask(void* element, TaskRecord* task);
TaskRecord* ElementGetTask(const void* element);
FloorRecord* ElementGetFloor(const void* element);
void ElementSetComposite(void* element, CompositeRecord* composite, int32_t slot);
CompositeRecord* ElementGetComposite(const void* element, int32_t slot);
void ElementSetWidth(void* element, int32_t value);
int32_t ElementGetWidth(const void* element);
void ElementSetSmooth(void* element, int32_t value);
int32_t ElementGetSmooth(const void* element);
void ElementSetColour(void* element, int32_t value);
int32_t ElementGetColour(const void* element);
void ElementSetFlood(void* element, int32_t value);
int32_t ElementGetFlood(const void* element);
void ElementSetStipple(void* element, int32_t value);
int32_t ElementGetStipple(const void* element);

// Removes one occurrence of item from a list, searching from the tail: the element
// being unlinked is nearly always the one linked last, so undo stays cheap on long lists.
uint32_t ListRemoveItemFromTail(List* list, const void* item);

// Adapts a typed destroyer (address of a record pointer) to a list's item free function.
template <typename T, void (*Destroy)(T**)>
void ListFreeAs(void** slot)
{
    Destroy(reinterpret_cast<T**>(slot));
}
