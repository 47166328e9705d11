#include "tools/boolean_tool.h"

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/region.h"
#include "geometry/region_boolean.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/selection.h"
#include "model/slab.h"
#include "tools/commit.h"

int32_t g_booleanOp = 0;

namespace {

SlabRecord* s_pressed = nullptr;

SlabRecord* AsSlab(void* e) { return ElementKindOf(e) == static_cast<int32_t>(KIND_SLAB) ? static_cast<SlabRecord*>(e) : nullptr; }

// The first selected slab of the active view other than the pressed one.
SlabRecord* SelectedOther(const SlabRecord* pressed)
{
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (!selected) return nullptr;
    SelectedObjectsInView(selected);
    SlabRecord* found = nullptr;
    for (void* e : ListItems<void>(selected)) {
        SlabRecord* s = AsSlab(e);
        if (s && s != pressed) {
            found = s;
            break;
        }
    }
    ListDestroy(&selected);
    return found;
}

// op(a, b) into out; false for an operation the page cannot choose.
bool Combine(int32_t op, const RegionRecord* a, const RegionRecord* b, List* out)
{
    switch (op) {
    case 0: RegionIntersect(a, b, out); return true;
    case 1: RegionSubtract(a, b, out); return true;
    case 2: RegionUnite(a, b, out); return true;
    case 3: RegionExclude(a, b, out); return true;
    default: return false;
    }
}

void DestroyRegions(List* regions)
{
    for (RegionRecord* r : ListItems<RegionRecord>(regions)) RegionDestroy(&r);
    ListDestroy(&regions);
}

// Records and applies the replacement of both slabs by the pieces of op(selected,
// pressed); false, changing nothing, when there is no piece to put in their place.
bool Replace(SlabRecord* selected, SlabRecord* pressed)
{
    List* pieces = ListCreate(ListComparePointer, nullptr);
    if (!pieces) return false;
    // An empty result would only delete both slabs: that is the deletion tool's work.
    if (!selected->contours || !pressed->contours || !Combine(g_booleanOp, selected->contours, pressed->contours, pieces) ||
        pieces->count == 0) {
        DestroyRegions(pieces);
        return false;
    }
    Transaction* t = CommitBegin(TOOL_BOOLEAN);
    bool ok = t && CommitAdd(t, selected) && CommitAdd(t, pressed);
    for (ListNode* n = pieces->head; ok && n; n = n->next) {
        SlabRecord* result = SlabCopy(selected);
        if (!result) {
            ok = false;
            break;
        }
        RegionDestroy(&result->contours);
        result->contours = static_cast<RegionRecord*>(n->item);
        n->item = nullptr;
        if (!CommitAddValue(t, result)) {
            SlabDestroy(&result);
            ok = false;
        }
    }
    if (!ok) {
        // The unapplied transaction owns the result slabs made so far.
        TransactionDestroy(&t);
        DestroyRegions(pieces);
        return false;
    }
    ListDestroy(&pieces);
    CommitPush(t);
    return true;
}

}  // namespace

void BooleanToolReset() { s_pressed = nullptr; }

void ToolBoolean()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(99, ""); break;
    case 0:
        s_pressed = AsSlab(d->pointed);
        ShowPrompt(s_pressed ? 100 : 103, "");
        break;
    case 1: ShowPointerReadout(&d->currentPoint); break;
    case 2: {
        SlabRecord* selected = s_pressed ? SelectedOther(s_pressed) : nullptr;
        if (!selected || !Replace(selected, s_pressed)) {
            ShowPrompt(103, "");
            UpdateViews(VIEW_PLAN, REFRESH_PLAIN);
        }
        DrawPointMarker(&d->markerPoint, 4);
        s_pressed = nullptr;
        break;
    }
    default: break;
    }
}

void BooleanHandler(Transaction* t)
{
    const List* leaving = t->applied ? t->objects : t->values;
    const List* entering = t->applied ? t->values : t->objects;
    for (SlabRecord* s : ListItems<SlabRecord>(leaving)) SlabUnlink(s);
    for (SlabRecord* s : ListItems<SlabRecord>(entering)) SlabLink(s);
}
