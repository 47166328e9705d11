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

struct List;
struct PathRecord;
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

// The second value of an expansion: what replays a handle's drag exactly, beyond the
// handle index of the first value.
struct ExpansionValue {
    Vec4 delta;            // current handle point minus the handle point at the press
    double lengthChange;   // a wall dragged at its start: how far its openings slid
    double offsets[2][2];  // an opening's start and end offsets before [0] and after [1]
    int32_t reversed;      // a slab whose outline was turned round at the release
};

// One handle of an element under the expansion tool, from the press to the release.
struct ElementHandleDrag {
    int32_t handle = -1;  // -1: none picked
    Vec4 pressPoint = Vec4Make(0, 0, 0, 1);
    double remembered = -1.0;  // a wall's length so far; an opening's edge that stays
    double initialLength = 0.0;
    double offsets[2] = {0.0, 0.0};  // an opening's offsets at the press
};

// How the expansion tool moves one handle of a kind at a time. A null member: that step
// leaves the element as it is.
struct ElementHandleSlots {
    // Picks the handle nearest point; pickedVertex is the vertex or relation cell the
    // pointer found, tolerance the pick distance. False: nothing to drag, the press is dropped.
    bool (*press)(void* element, const Vec4* point, int32_t pickedVertex, double tolerance, ElementHandleDrag* drag);
    // Brings the handle to point (in the ground plane); the kind may pull point to where the
    // handle can stand. pointed: the element under the pointer. False: refused there.
    bool (*drag)(void* element, ElementHandleDrag* drag, Vec4* point, const void* pointed);
    // Settles the element and keeps in value what a replay needs beyond the move.
    void (*release)(void* element, const ElementHandleDrag* drag, ExpansionValue* value);
    // Repeats (redo) or takes back a recorded drag of the handle.
    void (*replay)(void* element, int32_t handle, const ExpansionValue* value, bool redo);
    uint32_t views;   // view bits redrawn after a change; 0: the plan, facades, 3D and the rest
    int32_t refresh;  // REFRESH_ flags for them; 0: redraw, solids and the model procedure
};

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
    // Moves, turns, mirrors or scales the element's points by m (row vectors) and re-derives
    // what depends on them. Null: the kind has no points of its own and stays.
    void (*transform)(void* element, const Matrix4* m);
    // Makes a copy the image of its source by the mirror m. Null: the kind is never mirrored.
    void (*mirror)(void* copy, const void* source, const Matrix4* m);
    // Moves the element by a drag step d; returns the shift along a host actually made.
    // Null: transform by the translation d.
    double (*translate)(void* element, const Vec4* d);
    // Enters (link 1) or leaves (0) the model as a copy of the copy tools, leaving nothing
    // current on a copy that has left. Returns 1 when the browser must list the kind anew.
    // Null: the kind's link or unlink. A relink that needs the journal's steps (a floor's)
    // is filled by the tools beside their copy steps.
    mutable int32_t (*relink)(void* element, int32_t link);
    // Null: the kind has no handles.
    const ElementHandleSlots* handles;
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

// Motion steps shared by several kinds. The image of a point by m, as a point (w 1).
Vec4 Mapped(Vec4 p, const Matrix4* m);
// Every vertex of the path by m in place; the path's vertices as they are (w untouched).
void PathTransform(PathRecord* path, const Matrix4* m);
// Each vertex of `to` becomes the image of the matching vertex of `from`.
void PathMapFrom(PathRecord* to, const PathRecord* from, const Matrix4* m);
// The k-th vertex of the path, or null.
Vec4* PathVertex(PathRecord* path, int32_t k);
// The handle of a two-point element: the nearer of a and b to point, b at equal distance.
void PressNearerEnd(const Vec4* point, const Vec4& a, const Vec4& b, ElementHandleDrag* drag);
// The handle of a path: the nearer end of the edge the pointer picked (edge k runs from
// vertex k-1 to k, edge n closes the outline, edge 0 is vertex 0). False: no such edge.
bool PressPathVertex(PathRecord* path, const Vec4* point, int32_t pickedVertex, ElementHandleDrag* drag);
// A handle point moved by the recorded delta (redo) or back by it.
Vec4 Replayed(Vec4 p, const ExpansionValue* value, bool redo);
// The first item of the list that is not `leaving`, or null.
void* FirstOther(const List* list, const void* leaving);

template <typename R, Vec4 R::*P>
void TransformPoint(void* element, const Matrix4* m)
{
    R* r = static_cast<R*>(element);
    r->*P = Mapped(r->*P, m);
}
template <typename R, Vec4 R::*A, Vec4 R::*B>
void TransformPoints(void* element, const Matrix4* m)
{
    TransformPoint<R, A>(element, m);
    TransformPoint<R, B>(element, m);
}
template <typename R, PathRecord* R::*P>
void TransformPath(void* element, const Matrix4* m) { PathTransform(static_cast<R*>(element)->*P, m); }
template <typename R, Vec4 R::*A, Vec4 R::*B>
bool PressEnds(void* element, const Vec4* point, int32_t, double, ElementHandleDrag* drag)
{
    const R* r = static_cast<const R*>(element);
    PressNearerEnd(point, r->*A, r->*B, drag);
    return true;
}
// The handle's end replayed, kept on the ground.
template <typename R, Vec4 R::*A, Vec4 R::*B>
void ReplayGroundEnd(void* element, int32_t handle, const ExpansionValue* value, bool redo)
{
    R* r = static_cast<R*>(element);
    Vec4& p = handle ? r->*B : r->*A;
    p = Replayed(p, value, redo);
    p.z = 0.0;
}
// The slots of a kind of two points A and B set together by one step that re-derives
// what hangs on them (junctions, a camera's view, a dimension's line).
template <typename R, Vec4 R::*A, Vec4 R::*B, void (*Set)(R*, Vec4, Vec4)>
struct TwoPoints {
    static void Transform(void* element, const Matrix4* m)
    {
        R* r = static_cast<R*>(element);
        Set(r, Mapped(r->*A, m), Mapped(r->*B, m));
    }
    static void Mirror(void* copy, const void* source, const Matrix4* m)
    {
        const R* s = static_cast<const R*>(source);
        Set(static_cast<R*>(copy), Mapped(s->*A, m), Mapped(s->*B, m));
    }
    // The image runs from the image of the source's B, so that the sides of a wall or a
    // dimension keep their order.
    static void MirrorSwapped(void* copy, const void* source, const Matrix4* m)
    {
        const R* s = static_cast<const R*>(source);
        Set(static_cast<R*>(copy), Mapped(s->*B, m), Mapped(s->*A, m));
    }
    static constexpr auto Press = PressEnds<R, A, B>;
    static bool Drag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
    {
        R* r = static_cast<R*>(element);
        Set(r, drag->handle ? r->*A : *point, drag->handle ? *point : r->*B);
        return true;
    }
    static void Replay(void* element, int32_t handle, const ExpansionValue* value, bool redo)
    {
        R* r = static_cast<R*>(element);
        Set(r, handle ? r->*A : Replayed(r->*A, value, redo), handle ? Replayed(r->*B, value, redo) : r->*B);
    }
};
// A copy of a kind held by junctions enters the model joined at its ends and leaves it
// detached from them.
template <typename R, void (*Link)(R*), void (*Join)(R*), void (*Unlink)(R*), void (*Detach)(R*)>
int32_t RelinkJoined(void* element, int32_t link)
{
    R* r = static_cast<R*>(element);
    if (link) {
        Link(r);
        Join(r);
    } else {
        Unlink(r);
        Detach(r);
    }
    return 0;
}

template <typename R, Vec4 R::*P>
void MirrorPoint(void* copy, const void* source, const Matrix4* m)
{
    static_cast<R*>(copy)->*P = Mapped(static_cast<const R*>(source)->*P, m);
}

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
