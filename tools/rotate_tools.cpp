/*
 * Turns, stretches and mirrors elements from pointer gestures, and replays those edits for undo
 * and redo. Each tool runs by the document's toolPhase: 3 prompts, 0 starts the gesture, 1 follows
 * the pointer and 2 finishes, with a static record carrying the gesture between calls. Rotation
 * and expansion change the elements while the pointer moves and reach the journal on release, as
 * already applied; symmetry pushes its copies at the press and then reshapes them. The rotation
 * and expansion handlers replay from values stored in the transaction, while the symmetry handler
 * relinks the copies.
 */
#include "tools/rotate_tools.h"

#include <cstdlib>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/selection.h"
#include "tools/commit.h"
#include "tools/element_motion.h"
#include "tools/move_tools.h"

namespace {

constexpr uint32_t ROTATION_KINDS = KIND_BEAM | KIND_CAMERA | KIND_POST | KIND_DIMENSION | KIND_ELEVATION | KIND_LAMP |
                                    KIND_CURVE | KIND_RASTER | KIND_SYMBOL | KIND_SLAB | KIND_WALL;
constexpr uint32_t ROTATION_VIEWS = VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_SCHEDULE | VIEW_SHADING_MASK | VIEW_LAYOUT |
                                    VIEW_STRESS | VIEW_NO_WINDOW;

// The kinds the symmetry tool copies: those that know how to mirror themselves.
uint32_t MirroredKinds()
{
    // Read from the descriptor table, so a kind joins the symmetry tool as soon as its descriptor
    // gains a mirror function.
    uint32_t kinds = 0;
    for (int32_t i = 0; i < ELEMENT_KIND_COUNT; i++)
        if (ElementKindDescriptors()[i]->mirror) kinds |= ElementKindDescriptors()[i]->kind;
    return kinds;
}

struct RotateGesture {
    Transaction* t = nullptr;  // staged, not yet in the journal
    // The total turn the elements already carry since the press, not the last step.
    double angle = 0.0;
} s_rotate;

struct ExpandGesture {
    void* element = nullptr;
    ElementHandleDrag drag;
    // The last pointer position the kind's drag accepted; the release measures the delta from it.
    Vec4 point = Vec4Make(0, 0, 0, 1);
} s_expand;

struct SymmetryGesture {
    Transaction* t = nullptr;  // owned by the journal
    List* sources = nullptr;   // not owning; position k matches the copy at k
} s_symmetry;

// p' = p T(-c) Rz(angle) [S(1, -1, 1)] T(c), row vectors.
void AboutPoint(Matrix4* out, const Vec4* c, double angle, bool mirror)
{
    Matrix4 m;
    // The centre goes to the origin first and back last, so the turn and the flip leave it in
    // place. The products are built in place, with out as both result and left operand.
    Mat4Translation(out, -c->x, -c->y, -c->z);
    Mat4Rotation(&m, 0, 0, angle);
    Mat4Multiply(out, out, &m);
    if (mirror) {
        Mat4Scaling(&m, 1, -1, 1);
        Mat4Multiply(out, out, &m);
    }
    Mat4Translation(&m, c->x, c->y, c->z);
    Mat4Multiply(out, out, &m);
}

void DropRotate()
{
    // Until the release hands it over, the staged transaction belongs to the gesture and has to be
    // destroyed with it.
    TransactionDestroy(&s_rotate.t);
    s_rotate = RotateGesture();
}

void DropSymmetry()
{
    // Only the list of sources goes; the journal owns the transaction, so its pointer is just
    // forgotten.
    if (s_symmetry.sources) ListDestroy(&s_symmetry.sources);
    s_symmetry = SymmetryGesture();
}

// The handles of the element's kind, or null.
const ElementHandleSlots* HandlesOf(const void* e)
{
    const ElementKindDescriptor* kind = ElementDescriptorFor(e);
    return kind ? kind->handles : nullptr;
}

void ExpansionRefresh(const void* e)
{
    const ElementHandleSlots* h = HandlesOf(e);
    // A zero in the kind's views or refresh field stands for the default, not for no refresh.
    uint32_t views = h && h->views ? h->views : ROTATION_VIEWS;
    int32_t refresh = h && h->refresh ? h->refresh : REFRESH_PLAIN | REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE;
    UpdateViews(static_cast<int32_t>(views), refresh);
}

void ExpandPress()
{
    DocumentState* d = g_document;
    ExpandGesture& g = s_expand;
    g = ExpandGesture();
    void* e = d->pointed;
    if (!e || d->snapKind == 1) {
        ShowPrompt(89, "");
        return;
    }
    // No script call carries an expansion to the peers.
    if (d->connected == 1) {
        ShowPrompt(MOVE_REFUSED_CONNECTED, "");
        return;
    }
    const ElementHandleSlots* h = HandlesOf(e);
    // A refused press returns before element is set, so the later drag does nothing and the
    // release only prompts. A kind without a press function is accepted.
    if (h && h->press && !h->press(e, &d->currentPoint, d->pickedVertex, d->pickTolerance, &g.drag)) return;
    g.element = e;
    // Starting at the press point makes the delta zero when the release comes without a drag.
    g.point = g.drag.pressPoint;
    ShowPrompt(86, "");
}

void ExpandDrag()
{
    DocumentState* d = g_document;
    ExpandGesture& g = s_expand;
    void* e = g.element;
    if (!e || g.drag.handle < 0) return;
    Vec4 c = d->currentPoint;
    c.z = 0.0;
    c.w = 1.0;
    const ElementHandleSlots* h = HandlesOf(e);
    // A refused position leaves g.point at the last accepted one, so the stored delta matches what
    // the element really shows.
    if (h && h->drag && !h->drag(e, &g.drag, &c, d->pointed)) {
        ShowPrompt(90, "");
        return;
    }
    g.point = c;
    ShowPointerReadout(&d->currentPoint);
}

void ExpandRelease()
{
    ExpandGesture& g = s_expand;
    void* e = g.element;
    if (!e) {
        ShowPrompt(64, "");
        return;
    }
    auto* value = static_cast<ExpansionValue*>(std::calloc(1, sizeof(ExpansionValue)));
    auto* handle = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    Transaction* t = CommitBegin(TOOL_EXPANSION);
    if (!value || !handle || !t) {
        // Nothing has been added to the transaction yet, so each allocation is still freed on its
        // own.
        std::free(value);
        std::free(handle);
        TransactionDestroy(&t);
        return;
    }
    Vec4Subtract(&value->delta, &g.point, &g.drag.pressPoint);
    // The subtraction also covers w, which is therefore set again afterwards.
    value->delta.w = 1.0;
    const ElementHandleSlots* h = HandlesOf(e);
    if (h && h->release) h->release(e, &g.drag, value);
    *handle = g.drag.handle;
    CommitAdd(t, e);
    // The order is fixed: ExpandHandler reads the handle at index 0 and the value at index 1.
    CommitAddValue(t, handle);
    CommitAddValue(t, value);
    // The drag has already changed the element, so the transaction goes in as applied; running it
    // again would add the expansion twice.
    CommitPushApplied(t);
    ExpansionRefresh(e);
    ShowPrompt(87, "");
}

}  // namespace

void RotateToolsReset()
{
    DropRotate();
    DropSymmetry();
    s_expand = ExpandGesture();
}

void ToolRotate()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(79, ""); break;
    case 0:
        DropRotate();
        // Leaving here keeps s_rotate.t null, which is how the drag and release phases know there
        // is nothing to turn.
        if (d->activeViewKind != VIEW_PLAN) break;
        // No script call carries a rotation to the peers.
        if (d->connected == 1) {
            ShowPrompt(MOVE_REFUSED_CONNECTED, "");
            break;
        }
        s_rotate.t = CommitBegin(TOOL_ROTATION);
        if (s_rotate.t) SelectedObjects(s_rotate.t->objects, ROTATION_KINDS);
        ShowPrompt(s_rotate.t && s_rotate.t->objects->count ? 80 : 64, "");
        break;
    case 1: {
        Transaction* t = s_rotate.t;
        if (!t || t->objects->count == 0) break;
        Vec4 v;
        Vec4Subtract(&v, &d->currentPoint, &d->gestureStart);
        double a = Vec4Angle(&v, 1);
        Matrix4 m;
        // The elements already carry the previous angle, so only the difference is applied: moving
        // from 10 to 25 degrees turns them by 15.
        AboutPoint(&m, &d->gestureStart, a - s_rotate.angle, false);
        s_rotate.angle = a;
        for (void* e : ListItems<void>(t->objects)) ElementTransformPoints(e, &m);
        ShowPointerReadout(&d->dragVector);
        break;
    }
    case 2: {
        Transaction* t = s_rotate.t;
        // A zero total turn leaves no edit to record, so the staged transaction is destroyed and
        // never reaches the journal.
        if (!t || t->objects->count == 0 || s_rotate.angle == 0.0) {
            if (!t || t->objects->count == 0) ShowPrompt(64, "");
            DropRotate();
            UpdateViews(static_cast<int32_t>(ROTATION_VIEWS), REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
            break;
        }
        Matrix4* forwards = Mat4Create();
        Matrix4* backwards = Mat4Create();
        if (!forwards || !backwards) {
            Mat4Destroy(&forwards);
            Mat4Destroy(&backwards);
            DropRotate();
            break;
        }
        // The stored matrices hold the whole turn from the press, unlike the steps of the drag.
        // The forward one is value 0 and the backward one value 1, the indices RotateHandler picks
        // by.
        AboutPoint(forwards, &d->gestureStart, s_rotate.angle, false);
        AboutPoint(backwards, &d->gestureStart, -s_rotate.angle, false);
        CommitAddValue(t, forwards);
        CommitAddValue(t, backwards);
        // Cleared before the push, so that the DropRotate below does not destroy a transaction the
        // journal now owns.
        s_rotate.t = nullptr;
        CommitPushApplied(t);
        CommitAnnounce(t);
        DropRotate();
        break;
    }
    default: break;
    }
}

void RotateHandler(Transaction* t)
{
    auto* m = static_cast<Matrix4*>(ListItemAt(t->values, t->applied ? 0 : 1));
    if (!m) return;
    for (void* e : ListItems<void>(t->objects)) ElementTransformPoints(e, m);
}

void ToolExpand()
{
    switch (g_document->toolPhase) {
    case 3: ShowPrompt(85, ""); break;
    case 0: ExpandPress(); break;
    case 1: ExpandDrag(); break;
    case 2:
        ExpandRelease();
        // Reset whether or not the release recorded anything, so no later call works on this
        // element.
        s_expand = ExpandGesture();
        break;
    default: break;
    }
}

void ExpandHandler(Transaction* t)
{
    void* e = ListItemAt(t->objects, 0);
    auto* handle = static_cast<int32_t*>(ListItemAt(t->values, 0));
    auto* value = static_cast<ExpansionValue*>(ListItemAt(t->values, 1));
    if (!e || !handle || !value) return;
    bool redo = t->applied != 0;
    const ElementHandleSlots* h = HandlesOf(e);
    if (h && h->replay) h->replay(e, *handle, value, redo);
    // Cleared before the parameter page is updated, so the page is refreshed with no pointed
    // object.
    g_document->pointed = nullptr;
    UpdateParameterPage();
    ShowPrompt(redo ? 87 : 88, "");
    ExpansionRefresh(e);
}

void ToolSymmetry()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(93, ""); break;
    case 0: {
        DropSymmetry();
        if (d->connected == 1) {
            ShowPrompt(94, "");
            break;
        }
        List* selected = ListCreate(ListComparePointer, nullptr);
        s_symmetry.sources = ListCreate(ListComparePointer, nullptr);
        Transaction* t = CommitBegin(TOOL_SYMMETRY);
        if (!selected || !s_symmetry.sources || !t) {
            if (selected) ListDestroy(&selected);
            TransactionDestroy(&t);
            DropSymmetry();
            break;
        }
        SelectedObjects(selected, MirroredKinds());
        for (void* e : ListItems<void>(selected)) {
            void* copy = ElementCopy(e);
            // Skipping a failed copy before anything is added keeps both lists in step.
            if (!copy) continue;
            if (!CommitAdd(t, copy)) {
                ElementDestroy(copy);
                continue;
            }
            // If the source can not be recorded, its copy is taken out again; otherwise every
            // later copy would be paired with the wrong source.
            if (!ListAppend(s_symmetry.sources, e)) ListRemoveTail(t->objects), ElementDestroy(copy);
        }
        ListDestroy(&selected);
        s_symmetry.t = t;
        CommitPush(t);
        ShowPrompt(94, "");
        break;
    }
    case 1: {
        Transaction* t = s_symmetry.t;
        if (!t || t->objects->count == 0) break;
        Vec4 v;
        Vec4Subtract(&v, &d->currentPoint, &d->gestureStart);
        Matrix4 m;
        // Turning by -2a and then flipping y reflects about the line through the press point at
        // angle a. With the line at 30 degrees, a point at 0 goes to -60 and the flip brings it to
        // 60.
        AboutPoint(&m, &d->gestureStart, -2.0 * Vec4Angle(&v, 1), true);
        // The copy becomes the source's image by m.
        ListNode* source = s_symmetry.sources->head;
        // Each move works from the untouched source with the full matrix, so rounding does not
        // build up and the steps need no undoing.
        for (ListNode* copy = t->objects->head; copy && source; copy = copy->next, source = source->next) {
            const ElementKindDescriptor* kind = ElementDescriptorFor(copy->item);
            if (kind && kind->mirror) kind->mirror(copy->item, source->item, &m);
        }
        ShowPointerReadout(&d->dragVector);
        break;
    }
    case 2: {
        Transaction* t = s_symmetry.t;
        // The press refused a connected document, and the state is tested again here because it is
        // read anew at each phase.
        if (t && t->objects->count > 0 && d->connected != 1) CommitAnnounce(t);
        DropSymmetry();
        break;
    }
    default: break;
    }
}

void SymmetryHandler(Transaction* t) { CopiesRelink(t->objects, t->applied); }
