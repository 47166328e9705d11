#pragma once
// One descriptor per element kind, registered in one table: the kind's bit and name, its
// life cycle, where its reference point lies, how a zone holds it, and the table of its
// fields. Code that handles elements of any kind (the shared accessors, the journal, the
// inspector forms, the views) walks these instead of switching on the kind, so a new
// field is described once, beside its record.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "geometry/vector.h"
#include "model/element.h"

struct RegionRecord;

enum ElementFieldType : int32_t {
    FIELD_INT = 0,        // int32_t
    FIELD_DOUBLE = 1,     // double
    FIELD_POINT = 2,      // Vec4
    FIELD_TEXT = 3,       // char buffer of `size` bytes, NUL-terminated
    FIELD_REFERENCE = 4,  // pointer to a record the element does not own
};

// The shared field a descriptor field stands for, so that the accessors of element.h find
// it whatever the kind. At most one field of a kind has each role.
enum ElementFieldRole : int32_t {
    ROLE_NONE = 0,
    ROLE_TASK,
    ROLE_FLOOR,
    ROLE_COMPOSITE,  // the one composite of beams, posts, slabs and walls
    ROLE_FRAME,      // the opening's frame composite (slot 2)
    ROLE_GLAZING,    // the opening's glazing composite (any other slot)
    ROLE_WIDTH,
    ROLE_SMOOTH,
    ROLE_COLOUR,
    ROLE_FLOOD,
    ROLE_STIPPLE,
};

struct ElementFieldRange {
    int32_t bounded;  // 0: any value
    double minimum;
    double maximum;
};

struct ElementFieldDescriptor {
    const char* name;  // the record's field name; "eye.z" for one coordinate of a point
    ElementFieldType type;
    uint32_t size;                 // bytes of the value at the slot
    void* (*slot)(void* element);  // where the value lives in the record
    int32_t message;               // label in the message catalogue, -1 when no form names it
    int32_t unit;                  // unit message appended to the label, -1 for none
    ElementFieldRole role;
    ElementFieldRange range;
};

// Draws one element in one view (a view bit of base/view_bits.h); installed by the views.
typedef void (*ElementDrawFunction)(const void* element, uint32_t view);

struct ElementKindDescriptor {
    uint32_t kind;     // one ElementKind bit
    const char* name;  // lower-case kind name, for diagnostics
    int32_t message;   // the kind's name in the message catalogue
    void* (*create)();
    void* (*copy)(const void* element);  // null: the kind is never copied
    void (*destroy)(void* element);
    void (*link)(void* element);    // null: never linked
    void (*unlink)(void* element);  // null: never linked
    // The reference point for labels and read-outs; null leaves the output untouched.
    void (*centre)(Vec4* out, const void* element);
    // Whether a zone's region holds the element; forName: asked for the zone's name rather
    // than for its thermal resistance. Null: no zone ever holds the kind.
    bool (*inZone)(const RegionRecord* zone, const void* element, bool forName);
    const ElementFieldDescriptor* fields;
    int32_t fieldCount;
    // Filled by the views at start-up; null until then.
    mutable ElementDrawFunction draw;
};

constexpr int32_t ELEMENT_KIND_COUNT = 22;

// The descriptor of one kind bit; null for anything else (no bit, several, or unknown).
const ElementKindDescriptor* ElementDescriptorOf(uint32_t kind);
// The descriptor of an element's kind; null for a null element.
const ElementKindDescriptor* ElementDescriptorFor(const void* element);
// The registered descriptors, in the order of their kind bits.
const ElementKindDescriptor* const* ElementKindDescriptors();

// The kind's field of that name (byte comparison), or null.
const ElementFieldDescriptor* ElementFieldNamed(const ElementKindDescriptor* kind, const char* name);
// The kind's field that plays the role, or null.
const ElementFieldDescriptor* ElementFieldWithRole(const ElementKindDescriptor* kind, ElementFieldRole role);
// Copies the field's `size` bytes out of the element into value.
void ElementFieldRead(const void* element, const ElementFieldDescriptor* field, void* value);
// Copies `size` bytes of value into the element's field; a text stays NUL-terminated.
void ElementFieldWrite(void* element, const ElementFieldDescriptor* field, const void* value);

// Whether two values of the field are the same: numbers exactly (a NaN differs from
// everything), texts byte for byte up to their end, references by address.
bool ElementFieldEquals(const ElementFieldDescriptor* field, const void* a, const void* b);

// Life cycle through the descriptor of the element's kind; nothing for a kind without
// the operation (a null result for copy).
void ElementDestroy(void* element);
void* ElementCopy(const void* element);
void ElementLink(void* element);
void ElementUnlink(void* element);

// Helpers for the descriptor tables beside each kind's module.
namespace element_kind {

template <typename T, typename = void>
struct FieldTypeOf;
template <>
struct FieldTypeOf<int32_t> { static constexpr ElementFieldType value = FIELD_INT; };
template <>
struct FieldTypeOf<double> { static constexpr ElementFieldType value = FIELD_DOUBLE; };
template <>
struct FieldTypeOf<Vec4> { static constexpr ElementFieldType value = FIELD_POINT; };
template <size_t N>
struct FieldTypeOf<char[N]> { static constexpr ElementFieldType value = FIELD_TEXT; };
template <typename T>
struct FieldTypeOf<T*> { static constexpr ElementFieldType value = FIELD_REFERENCE; };

template <typename T, T* (*F)()>
void* Create() { return F(); }
template <typename T, T* (*F)(const T*)>
void* Copy(const void* element) { return F(static_cast<const T*>(element)); }
template <typename T, void (*F)(T**)>
void Destroy(void* element)
{
    T* record = static_cast<T*>(element);
    F(&record);
}
template <typename T, void (*F)(T*)>
void Call(void* element) { F(static_cast<T*>(element)); }

template <size_t N>
constexpr int32_t CountOf(const ElementFieldDescriptor (&)[N]) { return static_cast<int32_t>(N); }

constexpr ElementFieldRange kAny = {0, 0.0, 0.0};
constexpr ElementFieldRange Range(double minimum, double maximum) { return {1, minimum, maximum}; }
// A palette index (0 no colour, 1-250).
constexpr ElementFieldRange kColour = {1, 0.0, 250.0};

// Reference points shared by several kinds: the midpoint of two points, or one point.
template <typename R, Vec4 R::*A, Vec4 R::*B>
void MidpointCentre(Vec4* out, const void* element)
{
    const R* r = static_cast<const R*>(element);
    Vec4Lerp(out, &(r->*A), &(r->*B), 0.5);
}
template <typename R, Vec4 R::*P>
void PointCentre(Vec4* out, const void* element) { *out = static_cast<const R*>(element)->*P; }

// Zone tests shared by several kinds: the point strictly inside the zone's region; the
// kind's reference point inside it.
bool ZoneHoldsPoint(const RegionRecord* zone, const Vec4& point);
bool ZoneHoldsCentre(const RegionRecord* zone, const void* element, bool forName);
// Both ends of an axis inside the zone.
template <typename R, Vec4 R::*A, Vec4 R::*B>
bool ZoneHoldsAxis(const RegionRecord* zone, const void* element, bool)
{
    const R* r = static_cast<const R*>(element);
    return ZoneHoldsPoint(zone, r->*A) && ZoneHoldsPoint(zone, r->*B);
}

}  // namespace element_kind

// The leading members of a field descriptor for `member` of `Record`: its name, type, size
// and slot. `member` may name one coordinate of a point (eye.z).
#define ELEMENT_FIELD(Record, member)                                                                   \
    #member,                                                                                            \
        element_kind::FieldTypeOf<std::remove_cv_t<std::remove_reference_t<decltype(                    \
            static_cast<Record*>(nullptr)->member)>>>::value,                                           \
        static_cast<uint32_t>(sizeof(static_cast<Record*>(nullptr)->member)),                           \
        [](void* element) -> void* { return &static_cast<Record*>(element)->member; }

// The life cycle members of a kind's descriptor from its module's functions.
#define ELEMENT_LIFE(Record, Prefix)                                                                    \
    element_kind::Create<Record, Prefix##Create>, element_kind::Copy<Record, Prefix##Copy>,             \
        element_kind::Destroy<Record, Prefix##Destroy>, element_kind::Call<Record, Prefix##Link>,      \
        element_kind::Call<Record, Prefix##Unlink>

// Registered descriptors, one per kind, each defined beside its module.
extern const ElementKindDescriptor kAnchorDescriptor;
extern const ElementKindDescriptor kBeamDescriptor;
extern const ElementKindDescriptor kCameraDescriptor;
extern const ElementKindDescriptor kPostDescriptor;
extern const ElementKindDescriptor kDependencyDescriptor;
extern const ElementKindDescriptor kDimensionDescriptor;
extern const ElementKindDescriptor kElevationDescriptor;
extern const ElementKindDescriptor kFloorDescriptor;
extern const ElementKindDescriptor kLegendDescriptor;
extern const ElementKindDescriptor kLampDescriptor;
extern const ElementKindDescriptor kOpeningDescriptor;
extern const ElementKindDescriptor kPartDescriptor;
extern const ElementKindDescriptor kCurveDescriptor;
extern const ElementKindDescriptor kRasterDescriptor;
extern const ElementKindDescriptor kSymbolDescriptor;
extern const ElementKindDescriptor kSkillDescriptor;
extern const ElementKindDescriptor kSlabDescriptor;
extern const ElementKindDescriptor kSpaceDescriptor;
extern const ElementKindDescriptor kTaskDescriptor;
extern const ElementKindDescriptor kTextDescriptor;
extern const ElementKindDescriptor kViewDescriptor;
extern const ElementKindDescriptor kWallDescriptor;
