/*
 * Builds, copies and frees the header that begins each element record, and reaches fields that
 * differ from kind to kind. The shared accessors ask the kind's descriptor for the slot that plays
 * a role, then read or write through it, so no switch over kinds is needed. Attribute texts are
 * paired by position with the fields of the element's group. The zone queries build on both: they
 * find a floor by its first attribute text, then the slab of that floor whose contours contain the
 * element, and read the answer from that slab's attributes.
 */
#include "model/element.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "model/document.h"
#include "model/element_id.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/messages.h"
#include "model/slab.h"
#include "model/text.h"

int32_t ElementHeaderCreate(ElementHeader* element, uint32_t kind)
{
    // No slot of the id table is taken here; ElementHeaderCopy, for one, assigns the id as its
    // last step.
    element->id = -1;
    element->kind = kind;
    element->selected = 0;
    element->group = nullptr;
    element->attributes = ListCreate(ListComparePointer, FreeAndNull);
    return element->attributes ? 1 : 0;
}

void (*g_elementFreed)(const ElementHeader* element) = nullptr;

void ElementHeaderDestroy(ElementHeader* element)
{
    // The hook runs first, while the attributes and the id are still in place for it to read.
    if (g_elementFreed) g_elementFreed(element);
    // The list is null when ElementHeaderCreate ran out of memory, so a half-made header can be
    // destroyed too.
    if (element->attributes) ListDestroy(&element->attributes);
    ReleaseId(element);
}

// The copy must already have its own attribute list, since texts are appended to it. On failure
// the texts copied so far stay in that list and go when the copy is destroyed.
int32_t ElementHeaderCopy(ElementHeader* copy, const ElementHeader* source)
{
    copy->group = source->group;
    copy->selected = 0;
    for (const char* text : ListItems<const char>(source->attributes)) {
        char* buffer = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        if (!buffer) return 0;
        // At most 255 bytes are copied into the zeroed buffer, so a terminator always remains. A
        // null text becomes an empty one instead of being skipped, which keeps later texts in step
        // with their fields.
        if (text) std::strncpy(buffer, text, ATTRIBUTE_TEXT_SIZE - 1);
        if (!ListAppend(copy->attributes, buffer)) {
            std::free(buffer);
            return 0;
        }
    }
    return AssignId(copy);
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

// Finds the position of the name among the group's fields and returns the text at that position: a
// match on the third field gives index 2. The result is the element's own buffer, not a copy.
char* ElementGetAttribute(const void* element, const char* name)
{
    const ElementHeader* header = static_cast<const ElementHeader*>(element);
    if (!header->group) return nullptr;
    int32_t index = 0;
    for (const char* field : ListItems<const char>(header->group->fields)) {
        if (field && std::strcmp(field, name) == 0)
            return static_cast<char*>(ListItemAt(header->attributes, index));
        // Null fields are counted too, or every later index would point at the wrong text.
        index++;
    }
    return nullptr;
}

void ElementCentre(Vec4* out, const void* element)
{
    // When the kind has no centre function, out is left as it was, so the caller should set it
    // beforehand.
    const ElementKindDescriptor* d = ElementDescriptorFor(element);
    if (d && d->centre) d->centre(out, element);
}

namespace {

// The element's field that plays the role, or null when its kind has none.
void* RoleSlot(const void* element, ElementFieldRole role)
{
    const ElementFieldDescriptor* field = ElementFieldWithRole(ElementDescriptorFor(element), role);
    return field ? field->slot(const_cast<void*>(element)) : nullptr;
}

// The slot is untyped, so T must be the exact type of the field behind the role. Kinds without the
// role ignore the call.
template <typename T>
void SetRole(void* element, ElementFieldRole role, T value)
{
    if (void* slot = RoleSlot(element, role)) *static_cast<T*>(slot) = value;
}

// A kind without the role yields null or 0, which the caller cannot tell from a stored null or 0.
template <typename T>
T GetRole(const void* element, ElementFieldRole role)
{
    const void* slot = RoleSlot(element, role);
    return slot ? *static_cast<const T*>(slot) : T();
}

// Beams, posts, slabs and walls have one composite whatever the slot; an opening its frame
// in slot 2 and its glazing in any other.
ElementFieldRole CompositeRole(const void* element, int32_t slot)
{
    if (RoleSlot(element, ROLE_COMPOSITE)) return ROLE_COMPOSITE;
    return slot == 2 ? ROLE_FRAME : ROLE_GLAZING;
}

}  // namespace

void ElementSetTask(void* element, TaskRecord* task) { SetRole(element, ROLE_TASK, task); }
TaskRecord* ElementGetTask(const void* element) { return GetRole<TaskRecord*>(element, ROLE_TASK); }
FloorRecord* ElementGetFloor(const void* element) { return GetRole<FloorRecord*>(element, ROLE_FLOOR); }

void ElementSetComposite(void* element, CompositeRecord* composite, int32_t slot)
{
    SetRole(element, CompositeRole(element, slot), composite);
}

CompositeRecord* ElementGetComposite(const void* element, int32_t slot)
{
    return GetRole<CompositeRecord*>(element, CompositeRole(element, slot));
}

void ElementSetWidth(void* element, int32_t value) { SetRole(element, ROLE_WIDTH, value); }
int32_t ElementGetWidth(const void* element) { return GetRole<int32_t>(element, ROLE_WIDTH); }
void ElementSetSmooth(void* element, int32_t value) { SetRole(element, ROLE_SMOOTH, value); }
int32_t ElementGetSmooth(const void* element) { return GetRole<int32_t>(element, ROLE_SMOOTH); }
void ElementSetColour(void* element, int32_t value) { SetRole(element, ROLE_COLOUR, value); }
int32_t ElementGetColour(const void* element) { return GetRole<int32_t>(element, ROLE_COLOUR); }
void ElementSetFlood(void* element, int32_t value) { SetRole(element, ROLE_FLOOD, value); }
int32_t ElementGetFlood(const void* element) { return GetRole<int32_t>(element, ROLE_FLOOD); }
void ElementSetStipple(void* element, int32_t value) { SetRole(element, ROLE_STIPPLE, value); }
int32_t ElementGetStipple(const void* element) { return GetRole<int32_t>(element, ROLE_STIPPLE); }

namespace {

const char* FirstAttribute(const ElementHeader* e)
{
    return e->attributes && e->attributes->head ? static_cast<const char*>(e->attributes->head->item) : nullptr;
}

// Takes the first floor in list order whose first attribute equals the tag exactly, case included.
const FloorRecord* ZoningFloor(const char* tag)
{
    if (!g_document || !tag) return nullptr;
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors)) {
        const char* first = FirstAttribute(f);
        if (first && std::strcmp(first, tag) == 0) return f;
    }
    return nullptr;
}

// Where zones overlap, the first slab in the floor's list wins. Kinds without an inZone test are
// in no zone.
const ElementHeader* ContainingZone(const FloorRecord* floor, const ElementHeader* e, bool forName)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(e);
    for (SlabRecord* slab : ListItems<SlabRecord>(floor->slabs)) {
        const RegionRecord* zone = static_cast<const SlabRecord*>(slab)->contours;
        if (zone && d && d->inZone && d->inZone(zone, e, forName)) return slab;
    }
    return nullptr;
}

}  // namespace

const char* ElementZoneName(const void* element, const char* tag)
{
    const ElementHeader* e = static_cast<const ElementHeader*>(element);
    const FloorRecord* floor = ZoningFloor(tag);
    if (!floor) return nullptr;
    // A slab lying on the zoning floor is itself a zone and answers with its own name; without one
    // it goes through the containment test like other elements.
    if (e->kind == KIND_SLAB && ElementGetFloor(e) == floor && FirstAttribute(e)) return FirstAttribute(e);
    const ElementHeader* zone = ContainingZone(floor, e, true);
    // A zone whose group has no fields has no name to give.
    return zone ? FirstAttribute(zone) : nullptr;
}

// Returns 0.0 when the floor, the zone, the field or its text is missing, and also when the text
// does not start with a number.
double ElementZoneResistance(const void* element, const char* tag)
{
    const ElementHeader* e = static_cast<const ElementHeader*>(element);
    const FloorRecord* floor = ZoningFloor(tag);
    if (!floor) return 0.0;
    const ElementHeader* zone = ContainingZone(floor, e, false);
    if (!zone) return 0.0;
    // The field's name comes from the message table, so the group's field must match that text
    // once converted to UTF-8.
    const wchar_t* message = GetMessageRaw(851);
    if (!message) return 0.0;
    const std::string name = Utf8FromWide(message);
    const char* value = ElementGetAttribute(zone, name.c_str());
    return value ? std::atof(value) : 0.0;
}
