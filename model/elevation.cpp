/*
 * Manages an element that is a line from a to b, and derives from it a normal and a view matrix. A
 * record starts out unlinked; it needs a group before linking enters it in both the document's
 * list and the group's members, and unlinking takes it out of both. The descriptor at the end
 * hands these functions to the shared element code. Drags, transforms and mirrors write a and b
 * directly, because the normal and matrix are computed afresh on each call.
 */
#include "model/elevation.h"

#include <cmath>
#include <cstdlib>

#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/selection.h"

ElevationRecord* ElevationCreate()
{
    ElevationRecord* e = static_cast<ElevationRecord*>(std::calloc(1, sizeof(ElevationRecord)));
    if (!e) return nullptr;
    if (!ElementHeaderCreate(e, KIND_ELEVATION)) {
        // The record came zeroed from calloc, so the ordinary destroy path also serves a header
        // that was not completed.
        ElevationDestroy(&e);
        return nullptr;
    }
    ElevationInit(e);
    return e;
}

void ElevationDestroy(ElevationRecord** elevation)
{
    ElevationRecord* e = *elevation;
    // Accepts an already cleared pointer, so a second call through the same variable does nothing.
    if (!e) return;
    ElementHeaderDestroy(e);
    std::free(e);
    *elevation = nullptr;
}

void ElevationInit(ElevationRecord* elevation)
{
    elevation->selected = 0;
    elevation->group = nullptr;
    elevation->a = Vec4Make(0, -1, 0, 1);
    elevation->b = Vec4Make(10, -1, 0, 1);
}

ElevationRecord* ElevationCopy(const ElevationRecord* elevation)
{
    ElevationRecord* copy = ElevationCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, elevation)) {
        ElevationDestroy(&copy);
        return nullptr;
    }
    copy->a = elevation->a;
    copy->b = elevation->b;
    return copy;
}

void ElevationLink(ElevationRecord* elevation)
{
    // The group must be set by now: ElevationInit leaves it null and it is dereferenced here
    // without a test.
    ListAppend(g_document->elevations, elevation);
    ListAppend(elevation->group->members, elevation);
}

void ElevationUnlink(ElevationRecord* elevation)
{
    ListRemoveItemFromTail(g_document->elevations, elevation);
    ListRemoveItemFromTail(elevation->group->members, elevation);
}

void ElevationNormal(Vec4* out, const ElevationRecord* elevation)
{
    Vec4 d = Vec4Make(elevation->b.x - elevation->a.x, elevation->b.y - elevation->a.y,
                      elevation->b.z - elevation->a.z, 0.0);
    Vec4 u, n, z = Vec4Make(0, 0, 1, 0);
    Vec4Normalize(&u, &d);
    Vec4Cross(&n, &z, &u);
    // The cross product is shorter than 1 when the line rises or falls, so it is normalized again.
    // For the initial line along +x the normal is (0, 1, 0).
    Vec4Normalize(out, &n);
    out->w = 1.0;
}

void ElevationViewMatrix(Matrix4* out, const ElevationRecord* elevation)
{
    Vec4 n;
    ElevationNormal(&n, elevation);
    Matrix4 turn;
    // Moves a to the origin first, then turns about z so that the normal lies along +y. A normal
    // of +y needs no turn; one of -x has angle pi and turns by -pi/2.
    Mat4Translation(out, -elevation->a.x, -elevation->a.y, -elevation->a.z);
    Mat4Rotation(&turn, 0, 0, PI / 2.0 - std::atan2(n.y, n.x));
    Mat4Multiply(out, out, &turn);
}

namespace {

constexpr ElementFieldDescriptor kElevationFields[] = {
    {ELEMENT_FIELD(ElevationRecord, a), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(ElevationRecord, b), -1, 601, ROLE_NONE, element_kind::kAny},
};

void ElevationMirror(void* copy, const void* source, const Matrix4* m)
{
    // Both ends are read from the source, so whatever the copy held before does not matter.
    element_kind::MirrorPoint<ElevationRecord, &ElevationRecord::a>(copy, source, m);
    element_kind::MirrorPoint<ElevationRecord, &ElevationRecord::b>(copy, source, m);
}

int32_t ElevationRelink(void* element, int32_t link)
{
    ElevationRecord* el = static_cast<ElevationRecord*>(element);
    if (link) ElevationLink(el);
    else ElevationUnlink(el);
    // An unlinked copy may be freed with its transaction: it must not stay current.
    if (!link && g_document->currentElevation == el) {
        auto* first = static_cast<ElevationRecord*>(element_kind::FirstOther(g_document->elevations, el));
        // Goes through the setter when another elevation remains, and clears the pointer when the
        // list holds no other.
        if (first) DocumentSetCurrentElevation(first);
        else g_document->currentElevation = nullptr;
    }
    return 1;
}

bool ElevationDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
{
    ElevationRecord* el = static_cast<ElevationRecord*>(element);
    (drag->handle ? el->b : el->a) = *point;
    return true;
}

// There is no release step: the drag has already written the end, and the recorded delta is enough
// to replay it.
constexpr ElementHandleSlots kElevationHandles = {
    element_kind::PressEnds<ElevationRecord, &ElevationRecord::a, &ElevationRecord::b>, ElevationDrag, nullptr,
    element_kind::ReplayGroundEnd<ElevationRecord, &ElevationRecord::a, &ElevationRecord::b>, 0, 0,
};

}  // namespace

// Initialized by position, so the order must follow the struct. The nulls are inZone, draw (filled
// in by the views) and translate, which falls back on transform.
const ElementKindDescriptor kElevationDescriptor = {
    KIND_ELEVATION, "elevation", 448, ELEMENT_LIFE(ElevationRecord, Elevation),
    element_kind::MidpointCentre<ElevationRecord, &ElevationRecord::a, &ElevationRecord::b>,
    nullptr,
    kElevationFields, element_kind::CountOf(kElevationFields), nullptr,
    element_kind::TransformPoints<ElevationRecord, &ElevationRecord::a, &ElevationRecord::b>, ElevationMirror,
    nullptr, ElevationRelink, &kElevationHandles,
};
