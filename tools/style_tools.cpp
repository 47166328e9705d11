/*
 * Gives the selected elements one new style value, for tools that differ only in their row of
 * kStyles. A press marks the pointed element; a release gathers the marked ones and pushes a
 * transaction holding their old values and the new one. The release calls no setter itself:
 * StyleHandler finds the same row by the transaction's type and writes either the new value or the
 * old ones.
 */
#include "tools/style_tools.h"

#include <cstdlib>

#include "base/services.h"
#include "model/document.h"
#include "model/element.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tools/commit.h"

namespace {

struct StyleTool {
    int32_t type;
    uint32_t kinds;
    int32_t (*get)(const void* element);
    void (*set)(void* element, int32_t value);
    // Called at each release, so it reads the setting as it stands then.
    int32_t (*value)();   // the value a release applies
    int32_t hover;        // 0: none
    int32_t press;        // 0: the tool takes no press (posted by the inspector)
    bool changedOnly;     // records only the elements that do not hold the value yet
};

const StyleTool kStyles[] = {
    {TOOL_WIDTH, KIND_CURVE | KIND_SLAB, ElementGetWidth, ElementSetWidth, [] { return g_styleIndexes[0]; }, 0, 0, false},
    {TOOL_SMOOTH, KIND_CURVE | KIND_SLAB, ElementGetSmooth, ElementSetSmooth, [] { return g_styleIndexes[2]; }, 0, 0,
     false},
    {TOOL_COLOUR, KIND_CURVE | KIND_SLAB | KIND_TEXT, ElementGetColour, ElementSetColour,
     [] { return g_styleIndexes[1]; }, 118, 119, false},
    {TOOL_FLOODING, KIND_LAMP | KIND_SYMBOL | KIND_SLAB | KIND_SPACE, ElementGetFlood, ElementSetFlood,
     [] { return g_document->slabTemplate->flood; }, 124, 125, true},
    {TOOL_STIPPLE, KIND_CURVE | KIND_SLAB, ElementGetStipple, ElementSetStipple, [] { return g_styleIndexes[3]; }, 0,
     131, false},
};

// Shown when a release meets a connection: the server takes no style changes, and applying
// one here alone would leave this copy of the project differing from the others'.
constexpr int32_t MESSAGE_DISCONNECT_FIRST = 33;

const StyleTool* StyleFind(int32_t type)
{
    for (const StyleTool& s : kStyles)
        if (s.type == type) return &s;
    return nullptr;
}

int32_t* NewCell(int32_t value)
{
    int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (cell) *cell = value;
    return cell;
}

// The transaction owns the cell once it is added; a cell it did not take is freed here.
bool AddCell(Transaction* t, int32_t value, bool asValue)
{
    int32_t* cell = NewCell(value);
    if (cell && (asValue ? CommitAddValue(t, cell) : CommitAdd(t, cell))) return true;
    std::free(cell);
    return false;
}

void Release(const StyleTool& s)
{
    DocumentState* d = g_document;
    List* elements = ListCreate(ListComparePointer, nullptr);
    if (!elements) return;
    SelectedObjects(elements, s.kinds);
    // Only after the gathering above, which reads the selection this empties.
    SelectionClear();
    if (s.type == TOOL_FLOODING && g_displayFlags.distribution && elements->count == 0)
        UpdateViews(VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN);
    Transaction* t = nullptr;
    if (elements->count == 0) {
        ShowPrompt(64, "");
    } else if (d->connected == 1) {
        ShowPrompt(MESSAGE_DISCONNECT_FIRST, "");
    } else {
        const int32_t value = s.value();
        t = CommitBegin(s.type);
        bool ok = t != nullptr;
        for (void* element : ListItems<void>(elements)) {
            if (!ok) break;
            const int32_t old = s.get(element);
            // Skipped before its old value is added, so that the pairs stay whole. If every
            // element is skipped, no objects remain and the transaction is dropped below.
            if (s.changedOnly && old == value) continue;
            ok = AddCell(t, old, false) && CommitAdd(t, element);
        }
        if (ok && t->objects->count == 0) ShowPrompt(64, "");
        // Testing ok first keeps a null t from being read. The new value goes in last, once the
        // pairs are complete; t has to be null after the destroy, since the test below decides by
        // it whether to push.
        if (!ok || t->objects->count == 0 || !AddCell(t, value, true)) TransactionDestroy(&t);
    }
    ListDestroy(&elements);
    if (!t) return;
    CommitPush(t);
    DrawPointMarker(&d->markerPoint, 4);
}

void RunStyleTool(int32_t type)
{
    DocumentState* d = g_document;
    const StyleTool* s = StyleFind(type);
    if (!s) return;
    switch (d->toolPhase) {
    case 3:
        if (s->hover) ShowPrompt(s->hover, "");
        break;
    case 0: {
        if (!s->press) break;
        ElementHeader* under = d->pointed;
        const int32_t kind = ElementKindOf(under);
        // The sign is tested before the cast: -1 would become all ones and match every mask.
        if (kind > 0 && (static_cast<uint32_t>(kind) & s->kinds)) {
            // The mark is what lets the release find this element, along with those selected
            // before.
            under->selected = 1;
            ShowPrompt(s->press, "");
        } else {
            ShowPrompt(64, "");
        }
        break;
    }
    case 1: ShowPointerReadout(&d->currentPoint); break;
    case 2: Release(*s); break;
    default: break;
    }
}

}  // namespace

void ToolWidth() { RunStyleTool(TOOL_WIDTH); }
void ToolSmooth() { RunStyleTool(TOOL_SMOOTH); }
void ToolColour() { RunStyleTool(TOOL_COLOUR); }
void ToolFlood() { RunStyleTool(TOOL_FLOODING); }
void ToolStipple() { RunStyleTool(TOOL_STIPPLE); }

void StyleHandler(Transaction* t)
{
    const StyleTool* s = StyleFind(t->type);
    const int32_t* value = static_cast<const int32_t*>(ListItemAt(t->values, 0));
    if (!s || !value) return;
    // Steps over pairs, old value first, then element. With objects 3, A, 5, B and the value 7, an
    // applied transaction sets A and B to 7; otherwise A gets 3 and B gets 5.
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next)
        s->set(node->next->item, t->applied ? *value : *static_cast<const int32_t*>(node->item));
}
