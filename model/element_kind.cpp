/*
 * Maps an element's kind bit to its descriptor and runs life cycle, field access and shared
 * geometry through it. The bit's position indexes a constant table, so finding a descriptor takes
 * no search, while a field is found by walking the kind's own field array. Life cycle calls go
 * from the element's header to the descriptor and on to its function pointer. The helpers in
 * element_kind are the steps that descriptor tables plug in for transforms, handle drags and zone
 * tests; they work on the records passed to them and keep no state.
 */
#include "model/element_kind.h"

#include <cmath>
#include <cstring>

#include "base/list.h"
#include "geometry/path.h"
#include "geometry/region.h"

namespace {

// In the order of the kind bits, so that a bit's position is its index.
const ElementKindDescriptor* const kDescriptors[ELEMENT_KIND_COUNT] = {
    &kAnchorDescriptor,    &kBeamDescriptor,      &kCameraDescriptor, &kPostDescriptor,   &kDependencyDescriptor,
    &kDimensionDescriptor, &kElevationDescriptor, &kFloorDescriptor,  &kLegendDescriptor, &kLampDescriptor,
    &kOpeningDescriptor,   &kPartDescriptor,      &kCurveDescriptor,  &kRasterDescriptor, &kSymbolDescriptor,
    &kSkillDescriptor,     &kSlabDescriptor,      &kSpaceDescriptor,  &kTaskDescriptor,   &kTextDescriptor,
    &kViewDescriptor,      &kWallDescriptor,
};

}  // namespace

const ElementKindDescriptor* ElementDescriptorOf(uint32_t kind)
{
    // Exactly one bit may be set: 12 & 11 leaves 8 and is refused, 8 & 7 leaves 0 and passes as
    // index 3. Zero must be refused first, because __builtin_ctz(0) is undefined.
    if (kind == 0 || (kind & (kind - 1)) != 0) return nullptr;
    const int32_t index = __builtin_ctz(kind);
    // A single bit from 22 upwards passes the test above but has no entry in the table.
    return index < ELEMENT_KIND_COUNT ? kDescriptors[index] : nullptr;
}

const ElementKindDescriptor* ElementDescriptorFor(const void* element)
{
    return element ? ElementDescriptorOf(static_cast<const ElementHeader*>(element)->kind) : nullptr;
}

const ElementKindDescriptor* const* ElementKindDescriptors() { return kDescriptors; }

const ElementFieldDescriptor* ElementFieldNamed(const ElementKindDescriptor* kind, const char* name)
{
    if (!kind || !name) return nullptr;
    for (int32_t i = 0; i < kind->fieldCount; i++)
        if (std::strcmp(kind->fields[i].name, name) == 0) return &kind->fields[i];
    return nullptr;
}

const ElementFieldDescriptor* ElementFieldWithRole(const ElementKindDescriptor* kind, ElementFieldRole role)
{
    if (!kind) return nullptr;
    for (int32_t i = 0; i < kind->fieldCount; i++)
        if (kind->fields[i].role == role) return &kind->fields[i];
    return nullptr;
}

void ElementFieldRead(const void* element, const ElementFieldDescriptor* field, void* value)
{
    std::memcpy(value, field->slot(const_cast<void*>(element)), field->size);
}

void ElementFieldWrite(void* element, const ElementFieldDescriptor* field, const void* value)
{
    char* slot = static_cast<char*>(field->slot(element));
    // Reads the full field size even for a short text, so value must point to a buffer that large.
    std::memcpy(slot, value, field->size);
    // A text that fills the field loses its last byte: with size 4, "abcd" is kept as "abc".
    if (field->type == FIELD_TEXT && field->size) slot[field->size - 1] = '\0';
}

bool ElementFieldEquals(const ElementFieldDescriptor* field, const void* a, const void* b)
{
    switch (field->type) {
    case FIELD_DOUBLE:
        // Compared as numbers, not bytes, so 0.0 equals -0.0.
        return *static_cast<const double*>(a) == *static_cast<const double*>(b);
    case FIELD_POINT: {
        const Vec4* p = static_cast<const Vec4*>(a);
        const Vec4* q = static_cast<const Vec4*>(b);
        return p->x == q->x && p->y == q->y && p->z == q->z && p->w == q->w;
    }
    case FIELD_TEXT:
        // Stops at the first NUL, so leftover bytes behind a shorter text make no difference.
        return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), field->size) == 0;
    default:
        return std::memcmp(a, b, field->size) == 0;
    }
}

void ElementDestroy(void* element)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(element);
    // Unlike copy, link and unlink, destroy is called without a null test, so every descriptor
    // must supply one. The caller's own pointer is not cleared.
    if (d) d->destroy(element);
}

void* ElementCopy(const void* element)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(element);
    return d && d->copy ? d->copy(element) : nullptr;
}

void ElementLink(void* element)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(element);
    if (d && d->link) d->link(element);
}

void ElementUnlink(void* element)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(element);
    if (d && d->unlink) d->unlink(element);
}

namespace element_kind {

Vec4 Mapped(Vec4 p, const Matrix4* m)
{
    Vec4Transform(&p, m);
    p.w = 1.0;
    return p;
}

void PathTransform(PathRecord* path, const Matrix4* m)
{
    if (!path) return;
    for (PointNode* p : ListItems<PointNode>(path->points)) Vec4Transform(&p->position, m);
}

void PathMapFrom(PathRecord* to, const PathRecord* from, const Matrix4* m)
{
    if (!to || !from) return;
    ListNode* b = from->points->head;
    // Stops at the end of the shorter list: with 5 vertices in `to` and 4 in `from`, the fifth
    // stays where it was.
    for (ListNode* a = to->points->head; a && b; a = a->next, b = b->next)
        static_cast<PointNode*>(a->item)->position = Mapped(static_cast<PointNode*>(b->item)->position, m);
}

Vec4* PathVertex(PathRecord* path, int32_t k)
{
    // A negative k has to be caught before the cast, which would turn it into a huge index.
    PointNode* n = path && k >= 0 ? static_cast<PointNode*>(ListItemAt(path->points, static_cast<uint32_t>(k))) : nullptr;
    return n ? &n->position : nullptr;
}

void PressNearerEnd(const Vec4* point, const Vec4& a, const Vec4& b, ElementHandleDrag* drag)
{
    drag->handle = Vec4Distance(point, &a) < Vec4Distance(point, &b) ? 0 : 1;
    // Keeps the end itself rather than the pointer's position, since the recorded delta counts
    // from the handle point.
    drag->pressPoint = drag->handle ? b : a;
}

bool PressPathVertex(PathRecord* path, const Vec4* point, int32_t pickedVertex, ElementHandleDrag* drag)
{
    const int32_t n = path ? static_cast<int32_t>(path->points->count) : 0;
    const int32_t k = pickedVertex;
    if (n == 0 || k < 0 || k > n) return false;
    // With n = 4, edge 2 joins vertices 1 and 2, and the closing edge 4 joins 3 and 0. For k = 0
    // `before` would be -1, hence the separate case below.
    const int32_t before = k == n ? n - 1 : k - 1, after = k == n ? 0 : k;
    if (k == 0) drag->handle = 0;
    else drag->handle = Vec4Distance(point, PathVertex(path, before)) < Vec4Distance(point, PathVertex(path, after)) ? before : after;
    drag->pressPoint = *PathVertex(path, drag->handle);
    return true;
}

Vec4 Replayed(Vec4 p, const ExpansionValue* value, bool redo)
{
    Vec4 delta = value->delta;
    if (!redo) Vec4Scale(&delta, &delta, -1.0);
    // A delta is a direction: w is 0 here and set to 1 on the result. With delta x = 2, a point at
    // x = 5 goes to 7 on redo and to 3 on undo.
    delta.w = 0.0;
    Vec4Add(&p, &p, &delta);
    p.w = 1.0;
    return p;
}

void* FirstOther(const List* list, const void* leaving)
{
    for (void* r : ListItems<void>(list))
        if (r != leaving) return r;
    return nullptr;
}

bool ZoneHoldsPoint(const RegionRecord* zone, const Vec4& point) { return RegionPointClass(zone, &point) == 1; }

bool ZoneHoldsCentre(const RegionRecord* zone, const void* element, bool forName)
{
    // NaN marks "no reference point": a kind without a centre leaves p untouched, and the test
    // below then answers false instead of testing a made-up point.
    Vec4 p = Vec4Make(NAN, NAN, NAN);
    ElementCentre(&p, element);
    return !std::isnan(p.x) && ZoneHoldsPoint(zone, p);
}

}  // namespace element_kind
