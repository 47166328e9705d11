/*
 * Moves elements through the descriptor of their kind, so callers need no switch over kinds. A
 * translation uses the kind's own translate when there is one and otherwise goes as a matrix
 * through transform. Floors get extra care: their level decides their place in the document's
 * list, so a moved floor is sorted in again. Their relink is put into the floor descriptor here,
 * and CopiesRelink reaches it the same way as that of another kind.
 */
#include "tools/element_motion.h"

#include "base/services.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/selection.h"
#include "tools/journal.h"
#include "tools/tool_views.h"

namespace {

// The floor leaves the list and enters again where its level now belongs; the floor
// solids follow.
void FloorResort(FloorRecord* floor)
{
    // The index is computed after the removal, so it counts the list without this floor. A floor
    // that was not in the list is not inserted.
    DocumentState* d = g_document;
    if (ListRemoveItemFromTail(d->floors, floor)) ListInsertAt(d->floors, floor, static_cast<uint32_t>(FloorInsertIndex(floor)));
    DocumentRemakeSolids();
    g_toolViews.RefreshBrowserBranches(KIND_FLOOR, 1);
}

}  // namespace

void ElementTransformPoints(void* element, const Matrix4* m)
{
    const ElementKindDescriptor* kind = ElementDescriptorFor(element);
    if (kind && kind->transform) kind->transform(element, m);
}

Vec4 ElementDragStep(const void* element, const Vec4* d)
{
    if (ElementKindOf(element) == static_cast<int32_t>(KIND_FLOOR)) return Vec4Make(0, 0, d->z, 1);
    return Vec4Make(d->x, d->y, 0, 1);
}

void OpeningShiftBy(OpeningRecord* opening, double s)
{
    opening->startOffset += s;
    opening->endOffset += s;
}

double ElementTranslate(void* element, const Vec4* d)
{
    const ElementKindDescriptor* kind = ElementDescriptorFor(element);
    if (kind && kind->translate) return kind->translate(element, d);
    Matrix4 m;
    Mat4Translation(&m, d->x, d->y, d->z);
    ElementTransformPoints(element, &m);
    return 0.0;
}

void FloorReorder(FloorRecord* floor) { FloorResort(floor); }

namespace {

// The floor's relink walks its elements' groups, tasks and composites with the
// journal's steps, so it is filled in here rather than beside the floor.
int32_t FloorRelink(void* element, int32_t link)
{
    DocumentState* d = g_document;
    FloorRecord* f = static_cast<FloorRecord*>(element);
    // The two directions mirror each other: the floor enters before its elements rejoin their
    // groups, tasks and composites, and leaves after they have left them.
    if (link) {
        FloorLink(f);
        FloorRelinkGroups(f, 1);
        FloorRelinkTasks(f, 1);
        FloorRelinkComposites(f, 1);
    } else {
        FloorRelinkGroups(f, 0);
        FloorRelinkTasks(f, 0);
        FloorRelinkComposites(f, 0);
        FloorUnlink(f);
        if (d->currentFloor == f) {
            auto* first = static_cast<FloorRecord*>(element_kind::FirstOther(d->floors, f));
            if (first) DocumentSetCurrentFloor(first);
            else d->currentFloor = nullptr;
        }
    }
    DocumentRemakeSolids();
    return 1;
}

// The comma expression performs the assignment while this constant is initialised; the constant
// only serves to make that happen.
const bool s_floorRelinkFilled = (kFloorDescriptor.relink = FloorRelink, true);

}  // namespace

void CopiesRelink(const List* copies, int32_t link)
{
    for (void* e : ListItems<void>(copies)) {
        const ElementKindDescriptor* kind = ElementDescriptorFor(e);
        if (!kind) continue;
        // A kind's relink takes precedence, and link and unlink are only the fallback. The browser
        // is refreshed only when relink returns nonzero.
        if (kind->relink) {
            if (kind->relink(e, link)) g_toolViews.RefreshBrowserBranches(kind->kind, 1);
        } else if (link && kind->link) {
            kind->link(e);
        } else if (!link && kind->unlink) {
            kind->unlink(e);
        }
    }
}
