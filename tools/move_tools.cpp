/*
 * Runs three pointer tools by the document's phase: 3 shows a prompt, 0 starts, 1 drags and 2
 * finishes. Displacing moves the elements live and records one transaction at the release, already
 * applied; duplicating records its copies at the press and then drags them. The origin tool writes
 * straight to the current user's record, outside the journal. The two static gesture records carry
 * state from phase to phase, so a start clears what an earlier gesture left.
 */
#include "tools/move_tools.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/selection.h"
#include "model/task.h"
#include "tools/commit.h"
#include "tools/element_motion.h"
#include "tools/journal.h"

namespace {

constexpr uint32_t ORIGIN_VIEWS = VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_LAYOUT;
constexpr double ORIGIN_TOLERANCE = static_cast<double>(1e-10f);

struct DisplaceGesture {
    List* objects = nullptr;  // not owning
    // Indexed by opening and not by element: a wall followed by two openings gives two entries.
    // The list order must stay the same from press to undo for the entries to match.
    std::vector<double> shifts;  // per opening of objects, the shift made so far
    Vec4 last = Vec4Make(0, 0, 0, 1);
} s_displace;

struct DuplicateGesture {
    // Dropping the gesture only forgets this pointer; it must not destroy the transaction.
    Transaction* t = nullptr;  // owned by the journal
    Vec4 last = Vec4Make(0, 0, 0, 1);
} s_duplicate;

bool IsKind(const void* e, uint32_t kind) { return ElementKindOf(e) == static_cast<int32_t>(kind); }

void DropDisplace()
{
    // The list has to go before the record is overwritten, or its only pointer would be lost.
    // After a recorded release it is already null, as the transaction has taken it over.
    if (s_displace.objects) ListDestroy(&s_displace.objects);
    s_displace = DisplaceGesture();
}

// One drag step for every element, openings keeping count of what they really moved.
void DisplaceStep(const Vec4* step)
{
    size_t k = 0;
    for (void* e : ListItems<void>(s_displace.objects)) {
        Vec4 v = ElementDragStep(e, step);
        double shift = ElementTranslate(e, &v);
        if (IsKind(e, KIND_OPENING)) s_displace.shifts[k++] += shift;
    }
}

DisplacementValue* DisplacementValueMake(const Vec4* vector, const std::vector<double>& shifts)
{
    // The shifts lie behind the fixed part in the same block, so three openings add 24 bytes.
    // Without openings one unused entry is still allocated, and the count of 0 keeps it from being
    // read.
    size_t n = shifts.empty() ? 1 : shifts.size();
    auto* v = static_cast<DisplacementValue*>(std::malloc(offsetof(DisplacementValue, shift) + n * sizeof(double)));
    if (!v) return nullptr;
    v->vector = *vector;
    v->openings = static_cast<uint32_t>(shifts.size());
    for (size_t k = 0; k < shifts.size(); k++) v->shift[k] = shifts[k];
    return v;
}

void DisplaceRelease()
{
    DocumentState* d = g_document;
    // What the drags moved: the drag vector is only refreshed by a drag, and a press
    // released where it was would find the last gesture's.
    Vec4 moved;
    // The net way from press to last step: pressed at x 2 and dragged over 5 to 6, the vector is
    // 4. When it is zero nothing is recorded.
    Vec4Subtract(&moved, &s_displace.last, &d->gestureStart);
    moved.w = 1.0;
    if (Vec4Length(&moved) == 0.0) return;
    // Floors are put in order once, at the end, and not at each drag step.
    for (void* e : ListItems<void>(s_displace.objects))
        if (IsKind(e, KIND_FLOOR)) FloorReorder(static_cast<FloorRecord*>(e));
    Transaction* t = CommitBegin(TOOL_DISPLACEMENT);
    DisplacementValue* value = DisplacementValueMake(&moved, s_displace.shifts);
    if (!t || !value) {
        std::free(value);
        TransactionDestroy(&t);
        return;
    }
    // The empty list made with the transaction gives way to the gesture's list. Clearing the
    // gesture's pointer keeps DropDisplace from freeing a list it no longer owns.
    ListDestroy(&t->objects);
    t->objects = s_displace.objects;
    s_displace.objects = nullptr;
    CommitAddValue(t, value);
    // The drag has already moved the elements, so running the handler here would move them a
    // second time.
    CommitPushApplied(t);
    CommitAnnounce(t);
}

}  // namespace

void MoveToolsReset()
{
    DropDisplace();
    s_duplicate = DuplicateGesture();
}

void ToolOrigin()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(67, ""); break;
    case 0: ShowPrompt(68, ""); break;
    case 2: {
        if (d->currentUser) d->currentUser->origin = d->gestureStart;
        // The origin is saved with the project but set outside the journal.
        JournalMarkUnsaved();
        Vec4 v;
        Vec4Subtract(&v, &d->currentPoint, &d->gestureStart);
        // Only x, y and z count, leaving w out: a drag by (3, 4, 0) gives a length of 5. A click
        // within the tolerance sets the origin but keeps the earlier placement length and angle.
        double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > ORIGIN_TOLERANCE) {
            g_placementLength = length;
            g_placementAngle = Vec4Angle(&v, 1);
        }
        UpdateParameterPage();
        ShowPrompt(69, "");
        UpdateViews(static_cast<int32_t>(ORIGIN_VIEWS), REFRESH_PLAIN);
        break;
    }
    default: break;
    }
}

void ToolDisplace()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(73, ""); break;
    case 0:
        DropDisplace();
        // No script call carries a displacement to the peers: refused rather than made
        // here alone.
        if (d->connected == 1) {
            ShowPrompt(MOVE_REFUSED_CONNECTED, "");
            break;
        }
        s_displace.objects = ListCreate(ListComparePointer, nullptr);
        if (s_displace.objects) SelectedObjectsInView(s_displace.objects);
        if (!s_displace.objects || s_displace.objects->count == 0) {
            DropDisplace();
            ShowPrompt(64, "");
            break;
        }
        for (void* e : ListItems<void>(s_displace.objects))
            if (IsKind(e, KIND_OPENING)) s_displace.shifts.push_back(0.0);
        s_displace.last = d->currentPoint;
        ShowPrompt(74, "");
        break;
    case 1: {
        // No list means the start was refused or found nothing to move, so the drag is ignored.
        if (!s_displace.objects) break;
        Vec4 step;
        // The step runs from the previous pointer place and not from the press, because the
        // elements already made the earlier steps.
        Vec4Subtract(&step, &d->currentPoint, &s_displace.last);
        DisplaceStep(&step);
        s_displace.last = d->currentPoint;
        ShowPointerReadout(&d->dragVector);
        break;
    }
    case 2:
        if (s_displace.objects) DisplaceRelease();
        DropDisplace();
        break;
    default: break;
    }
}

void DisplaceHandler(Transaction* t)
{
    auto* value = static_cast<DisplacementValue*>(ListItemAt(t->values, 0));
    if (!value) return;
    Vec4 v = value->vector;
    if (!t->applied) Vec4Scale(&v, &v, -1.0);
    // Scaling by -1 also turned w negative; it is put back to 1.
    v.w = 1.0;
    double sign = t->applied ? 1.0 : -1.0;
    uint32_t k = 0;
    for (void* e : ListItems<void>(t->objects)) {
        if (IsKind(e, KIND_OPENING)) {
            auto* o = static_cast<OpeningRecord*>(e);
            // An opening repeats the shift it really made, not the vector: if it moved 0.4 where
            // the drag asked for 1, undo moves it by -0.4. The counter advances for every opening,
            // in the order the drag used.
            double s = k < value->openings ? sign * value->shift[k] : 0.0;
            k++;
            OpeningShiftBy(o, s);
            continue;
        }
        Vec4 step = ElementDragStep(e, &v);
        ElementTranslate(e, &step);
        if (IsKind(e, KIND_FLOOR)) FloorReorder(static_cast<FloorRecord*>(e));
    }
}

void ToolDuplicate()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(106, ""); break;
    case 0: {
        s_duplicate = DuplicateGesture();
        // The gesture stays without a transaction, so phases 1 and 2 do nothing while connected.
        if (d->connected == 1) break;
        List* selected = ListCreate(ListComparePointer, nullptr);
        Transaction* t = CommitBegin(TOOL_DUPLICATION);
        if (!selected || !t) {
            if (selected) ListDestroy(&selected);
            TransactionDestroy(&t);
            break;
        }
        SelectedObjectsInView(selected);
        TaskRecord* root = static_cast<TaskRecord*>(ListItemAt(d->tasks, 0));
        // Only copies enter the list: the journal frees what it holds of an undone
        // duplication, and the kinds that are not copied belong to the model.
        for (void* e : ListItems<void>(selected)) {
            // The first task of the document is never copied; it is only taken out of the
            // selection.
            if (e == root) {
                root->selected = 0;
                continue;
            }
            const ElementKindDescriptor* kind = ElementDescriptorFor(e);
            if (!kind || !kind->copy || IsKind(e, KIND_ANCHOR) || IsKind(e, KIND_DEPENDENCY) || IsKind(e, KIND_LEGEND) ||
                IsKind(e, KIND_SPACE) || IsKind(e, KIND_VIEW))
                continue;
            void* copy = kind->copy(e);
            // A copy that cannot be added has no owner yet, so it is destroyed here.
            if (copy && !CommitAdd(t, copy)) ElementDestroy(copy);
        }
        ListDestroy(&selected);
        s_duplicate.t = t;
        s_duplicate.last = d->currentPoint;
        CommitPush(t);
        break;
    }
    case 1: {
        Transaction* t = s_duplicate.t;
        if (!t || t->objects->count == 0) break;
        Vec4 step;
        Vec4Subtract(&step, &d->currentPoint, &s_duplicate.last);
        // The drag needs no record of its own: the transaction holds the copies themselves, so a
        // redo brings them back where the drag left them.
        for (void* e : ListItems<void>(t->objects)) {
            Vec4 v = ElementDragStep(e, &step);
            ElementTranslate(e, &v);
        }
        s_duplicate.last = d->currentPoint;
        ShowPrompt(107, "");
        ShowPointerReadout(&d->currentPoint);
        break;
    }
    case 2: {
        Transaction* t = s_duplicate.t;
        if (t && t->objects->count > 0) {
            // Floor copies moved by the drag take their place in level order again.
            for (void* e : ListItems<void>(t->objects))
                if (IsKind(e, KIND_FLOOR)) FloorReorder(static_cast<FloorRecord*>(e));
            UpdateViews(static_cast<int32_t>(CommitTypeFind(TOOL_DUPLICATION)->viewMask), REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        }
        s_duplicate = DuplicateGesture();
        break;
    }
    default: break;
    }
}

// Links the copies into the model when applied and out of it when undone.
void DuplicateHandler(Transaction* t) { CopiesRelink(t->objects, t->applied); }
