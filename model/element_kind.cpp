#include "model/element_kind.h"

#include <cmath>
#include <cstring>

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
    if (kind == 0 || (kind & (kind - 1)) != 0) return nullptr;
    const int32_t index = __builtin_ctz(kind);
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
    std::memcpy(slot, value, field->size);
    if (field->type == FIELD_TEXT && field->size) slot[field->size - 1] = '\0';
}

bool ElementFieldEquals(const ElementFieldDescriptor* field, const void* a, const void* b)
{
    switch (field->type) {
    case FIELD_DOUBLE:
        return *static_cast<const double*>(a) == *static_cast<const double*>(b);
    case FIELD_POINT: {
        const Vec4* p = static_cast<const Vec4*>(a);
        const Vec4* q = static_cast<const Vec4*>(b);
        return p->x == q->x && p->y == q->y && p->z == q->z && p->w == q->w;
    }
    case FIELD_TEXT:
        return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), field->size) == 0;
    default:
        return std::memcmp(a, b, field->size) == 0;
    }
}

void ElementDestroy(void* element)
{
    const ElementKindDescriptor* d = ElementDescriptorFor(element);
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

bool ZoneHoldsPoint(const RegionRecord* zone, const Vec4& point) { return RegionPointClass(zone, &point) == 1; }

bool ZoneHoldsCentre(const RegionRecord* zone, const void* element, bool forName)
{
    Vec4 p = Vec4Make(NAN, NAN, NAN);
    ElementCentre(&p, element);
    return !std::isnan(p.x) && ZoneHoldsPoint(zone, p);
}

}  // namespace element_kind
