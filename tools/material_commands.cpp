/*
 * Edits composites, their layers and the materials these are made of, as commands that record
 * transactions and handlers that apply or reverse them. Two back-lists must stay in step with the
 * records: a material's layers and a composite's users. The removal commands read their counts to
 * decide whether a record is still in use, so a handler that changes a link also changes the
 * matching list. Handlers that alter a composite's thickness refresh its users afterwards.
 */
#include "tools/material_commands.h"

#include <cmath>
#include <cstdio>

#include "model/composite.h"
#include "model/element.h"
#include "model/material.h"
#include "model/selection.h"
#include "tools/catalogue_common.h"
#include "tools/interface_seams.h"

using namespace catalogue;

namespace {

// Beams, posts, openings, slabs and walls.
constexpr uint32_t COMPOSITE_KINDS = 0x21040a;
// The slots of the default beam, post, slab and wall, and both of the default opening.
constexpr int32_t ALL_SLOTS = 7;

// The thirteen numbers of a material in the order of the materials grid.
double MaterialRecord::*const kMaterialFields[] = {
    &MaterialRecord::density, &MaterialRecord::conductivity, &MaterialRecord::specificHeat, &MaterialRecord::vapour,
    &MaterialRecord::modulus, &MaterialRecord::hatch, &MaterialRecord::texture, &MaterialRecord::textureScale,
    &MaterialRecord::fillColour, &MaterialRecord::alpha, &MaterialRecord::delta, &MaterialRecord::xi,
    &MaterialRecord::zeta};
// Taken from the table, so the column check in MaterialUpdateCommand follows when a field is
// added. The order of the table is the meaning of the column numbers.
constexpr int32_t MATERIAL_FIELD_COUNT = static_cast<int32_t>(sizeof kMaterialFields / sizeof kMaterialFields[0]);

void RefuseAndRefresh(int32_t message)
{
    ShowPrompt(message, "");
    g_toolPorts.refreshActiveView();
}

// The row counts within the current composite's layers, so the same row means another layer once
// the current composite changes. Without a current composite the result is null.
LayerRecord* PostedLayer()
{
    CompositeRecord* c = g_document->currentComposite;
    return c ? ItemAt<LayerRecord>(c->layers, Row()) : nullptr;
}

void RefreshUsers(CompositeRecord* c)
{
    // The call receives the address of this function's own copy, so the caller's pointer stays as
    // it is whatever happens to the copy.
    if (c) CompositeRefreshUsers(&c);
}

// Keeps material->layers equal to the layers in use. MaterialRemoveCommand trusts that count, so a
// layer that leaves its composite must leave this list too.
void LinkLayer(LayerRecord* layer, bool in)
{
    if (!layer->material) return;
    if (in) ListAppend(layer->material->layers, layer);
    else Unlist(layer->material->layers, layer);
}

}  // namespace

void CompositeInsertCommand()
{
    if (!Posted() || Connected()) return;
    DocumentState* d = g_document;
    // A new composite starts with one layer of the first material, so without materials there is
    // nothing to build it from.
    MaterialRecord* first = ItemAt<MaterialRecord>(d->materials, 0);
    if (!first) return Refuse(767, 0);
    CompositeRecord* c = CompositeCreate();
    LayerRecord* layer = c ? LayerCreate() : nullptr;
    if (!layer || !ListAppend(c->layers, layer)) {
        // The layer is freed separately because on this path it never got into the composite's
        // list.
        if (layer) LayerDestroy(&layer);
        if (c) CompositeDestroy(&c);
        return;
    }
    CopyText(c->name, g_toolText);
    layer->composite = c;
    // Set without entering the material's list; CompositeInsertHandler links the layer when the
    // insertion takes effect.
    layer->material = first;
    void* current = d->currentComposite;
    PushInsertion<CompositeRecord, CompositeDestroy>(TOOL_COMPOSITE_INSERTION, c, false, &current);
}

void CompositeInsertHandler(Transaction* t)
{
    DocumentState* d = g_document;
    CompositeRecord* c = ListItemAs<CompositeRecord>(t->objects, 0);
    LayerRecord* layer = ListItemAs<LayerRecord>(c->layers, 0);
    if (t->applied) {
        ListAppend(d->composites, c);
        DocumentSetCurrentComposite(c, ALL_SLOTS);
    } else {
        Unlist(d->composites, c);
        // Undo makes the composite current that was so before the insertion, in all default slots.
        DocumentSetCurrentComposite(ListItemAs<CompositeRecord>(t->values, 0), ALL_SLOTS);
    }
    // After undo the layer no longer counts as a use of its material, though the journal still
    // holds it for redo.
    if (layer) LinkLayer(layer, t->applied != 0);
    UpdateParameterPage();
}

void CompositeRenameCommand()
{
    if (!Posted()) return;
    CompositeRecord* c = ItemAt<CompositeRecord>(g_document->composites, Row());
    if (!c || Connected()) return;
    PushPair(TOOL_COMPOSITE_RENAME, c->name, NewText(g_toolText));
}

void CompositeRenameHandler(Transaction* t)
{
    TextSwapHandler(t, 0);
    UpdateParameterPage();
}

void MaterialRenameHandler(Transaction* t) { TextSwapHandler(t, 0); }

// The composite at row 0 is refused as well as one with users. The row is kept as the index for
// undo.
void CompositeRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    CompositeRecord* c = ItemAt<CompositeRecord>(g_document->composites, y);
    if (!c) return;
    // A composite still in use stays: the journal would free it under its users.
    if (y == 0 || c->users->count) return RefuseAndRefresh(1014);
    if (Connected()) return;
    PushRemoval(TOOL_COMPOSITE_REMOVE, c, y);
}

void CompositeRemoveHandler(Transaction* t)
{
    DocumentState* d = g_document;
    CompositeRecord* c = ListItemAs<CompositeRecord>(t->objects, 0);
    if (t->applied) {
        Unlist(d->composites, c);
        // Read after the unlisting, so index 0 is the first composite that remains. Undo instead
        // makes the restored composite current, even if another was current before the removal.
        DocumentSetCurrentComposite(ListItemAs<CompositeRecord>(d->composites, 0), ALL_SLOTS);
    } else {
        Relist(d->composites, c, *ListItemAs<int32_t>(t->values, 0));
        DocumentSetCurrentComposite(c, ALL_SLOTS);
    }
    // A removed composite's layers leave their materials' lists; undoing puts them back.
    for (LayerRecord* layer : ListItems<LayerRecord>(c->layers)) LinkLayer(layer, t->applied == 0);
    UpdateParameterPage();
}

// Records the current composite and the slot as values, and as objects a pair for each selected
// element that has another composite there. With a beam on A and a wall already on C, assigning C
// stores only the beam and A.
void CompositeAssignCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (!selected) return;
    SelectedObjects(selected, COMPOSITE_KINDS);
    CompositeRecord* c = d->currentComposite;
    int32_t slot = static_cast<int32_t>(g_toolValue);
    Transaction* t = selected->count && c && !Connected() ? CommitBegin(TOOL_COMPOSITE_CHANGE) : nullptr;
    bool ok = t && CommitAddValue(t, c) && KeepValue(t, NewIndex(slot));
    for (void* e : ListItems<void>(selected)) {
        // A former composite may be null and is added all the same: the handler reads the objects
        // two at a time, and a skipped item would shift the pairs after it.
        CompositeRecord* former = ElementGetComposite(e, slot);
        if (ok && former != c) ok = CommitAdd(t, e) && CommitAdd(t, former);
    }
    // The list was made without a free function, so only the list goes and the selected elements
    // stay.
    ListDestroy(&selected);
    // Recorded even when every element already had it: its undo shows nothing.
    if (ok) CommitPush(t);
    else TransactionDestroy(&t);
}

void CompositeAssignHandler(Transaction* t)
{
    CompositeRecord* c = ListItemAs<CompositeRecord>(t->values, 0);
    int32_t slot = *ListItemAs<int32_t>(t->values, 1);
    void* last = nullptr;
    // Steps over two nodes at a time, element and former composite; a last node without a partner
    // is ignored.
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next) {
        void* e = node->item;
        CompositeRecord* former = static_cast<CompositeRecord*>(node->next->item);
        // Apply moves from the former composite to the new one, undo the other way. The element
        // leaves one users list and joins the other around the slot change, so both lists agree
        // with the slot.
        CompositeRecord* from = t->applied ? former : c;
        CompositeRecord* to = t->applied ? c : former;
        if (from) Unlist(from->users, e);
        ElementSetComposite(e, to, slot);
        if (to) ListAppend(to->users, e);
        ShowPrompt(t->applied ? 1015 : 1016, "");
        last = e;
    }
    // The refresh waits until the loop has moved the elements, since it works through the users
    // lists. Without pairs nothing changed and it is left out.
    if (!last) return;
    // Walls and beams take the outline of their new thickness.
    if (t->applied) RefreshUsers(c);
    else
        for (ListNode* node = t->objects->head; node && node->next; node = node->next->next)
            RefreshUsers(static_cast<CompositeRecord*>(node->next->item));
    g_document->pointed = static_cast<ElementHeader*>(last);
    UpdateParameterPage();
    UpdateViews(static_cast<int32_t>(VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT | VIEW_COMPOSITE | VIEW_STRESS |
                                     VIEW_NO_WINDOW),
                REFRESH_MAQUETTE);
}

void LayerInsertCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    CompositeRecord* c = d->currentComposite;
    if (!c) return;
    MaterialRecord* m = FindNamed<MaterialRecord>(d->materials, g_toolText);
    if (!m) return Refuse(767, 0);
    if (Connected()) return;
    LayerRecord* layer = LayerCreate();
    if (layer) {
        // The owner is fixed here, since the handler uses layer->composite and not the composite
        // current at undo or redo.
        layer->composite = c;
        layer->material = m;  // not in its list yet, so freeing the layer leaves the list alone
    }
    PushInsertion<LayerRecord, LayerDestroy>(TOOL_LAYER_INSERTION, layer, true);
}

void LayerInsertHandler(Transaction* t)
{
    LayerRecord* layer = ListItemAs<LayerRecord>(t->values, 0);
    if (t->applied) ListAppend(layer->composite->layers, layer);
    else Unlist(layer->composite->layers, layer);
    LinkLayer(layer, t->applied != 0);
    // Comes after the layer has entered or left the list, so the users are refreshed from the new
    // set of layers.
    RefreshUsers(layer->composite);
    UpdateParameterPage();
}

void LayerTypeCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    LayerRecord* layer = PostedLayer();
    if (!layer) return;
    MaterialRecord* m = FindNamed<MaterialRecord>(d->materials, g_toolText);
    if (!m) return Refuse(1023, 0);
    if (Connected()) return;
    PushMove(TOOL_LAYER_TYPE, layer, layer->material, m);
}

void LayerTypeHandler(Transaction* t)
{
    // Exchanges the material and moves the layer between the two materials' lists. The thickness
    // is untouched, so the composite's users are not refreshed.
    MoveHandler<LayerRecord, MaterialRecord, &LayerRecord::material, &MaterialRecord::layers>(t);
    UpdateParameterPage();
}

void LayerThicknessCommand()
{
    if (!Posted()) return;
    LayerRecord* layer = PostedLayer();
    if (!layer) return;
    double thickness = 0.0;
    // Reads the number at the start of the text, so "0.2 m" gives 0.2 and "abc" is refused. The
    // scan also accepts "inf" and "nan", which the finite check turns away.
    if (std::sscanf(g_toolText, "%lf", &thickness) != 1 || !std::isfinite(thickness)) return Refuse(1026, 0);
    if (Connected()) return;
    // A negative entry becomes 0, so "-0.1" records a layer of no thickness. The layer itself is
    // the object, and not its field, because the handler also needs its composite.
    PushPair(TOOL_LAYER_THICKNESS, layer, NewNumber(thickness < 0.0 ? 0.0 : thickness));
}

void LayerThicknessHandler(Transaction* t)
{
    LayerRecord* layer = ListItemAs<LayerRecord>(t->objects, 0);
    // With 0.2 in the layer and 0.3 recorded, applying leaves 0.3 in the layer and 0.2 in the
    // transaction; undo swaps them back.
    SwapValue(&layer->thickness, ListItemAs<double>(t->values, 0));
    RefreshUsers(layer->composite);
    UpdateParameterPage();
}

void LayerRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    LayerRecord* layer = PostedLayer();
    if (!layer) return;
    // The first layer cannot be removed, so this command never empties a composite.
    if (y == 0) return RefuseAndRefresh(1029);
    if (Connected()) return;
    // The saved place is the layer's own, so that undo puts it back exactly there.
    PushRemoval(TOOL_LAYER_REMOVE, layer, y);
}

void LayerRemoveHandler(Transaction* t)
{
    LayerRecord* layer = ListItemAs<LayerRecord>(t->objects, 0);
    if (t->applied) Unlist(layer->composite->layers, layer);
    else Relist(layer->composite->layers, layer, *ListItemAs<int32_t>(t->values, 0));
    // The layer keeps its composite and material pointers while it is out of both lists; undo
    // finds its way back through them.
    LinkLayer(layer, t->applied == 0);
    RefreshUsers(layer->composite);
    UpdateParameterPage();
}

void MaterialInsertCommand()
{
    if (!Posted() || Connected()) return;
    PushNamedInsertion<MaterialRecord, MaterialCreate, MaterialDestroy>(TOOL_MATERIAL_INSERTION, true);
}

void MaterialInsertHandler(Transaction* t)
{
    ListInsertionHandler<&DocumentState::materials>(t);
}

void MaterialRenameCommand()
{
    if (!Posted()) return;
    MaterialRecord* m = ItemAt<MaterialRecord>(g_document->materials, Row());
    if (!m || Connected()) return;
    PushPair(TOOL_MATERIAL_RENAME, m->name, NewText(g_toolText));
}

void MaterialUpdateCommand()
{
    if (!Posted()) return;
    MaterialRecord* m = ItemAt<MaterialRecord>(g_document->materials, Row());
    if (!m) return;
    int32_t x = Column();
    // Must come before the table is indexed: columns 0 (density) to 12 (zeta) are valid.
    if (x < 0 || x >= MATERIAL_FIELD_COUNT) return Refuse(1039, 0);
    if (Connected()) return;
    // The member pointer gives the address of that number inside this material, so the handler
    // swaps a plain double without knowing the column.
    PushPair(TOOL_MATERIAL_UPDATE, &(m->*kMaterialFields[x]), NewNumber(g_toolValue));
}

void MaterialUpdateHandler(Transaction* t)
{
    SwapHandlerOf<double>(t);
    UpdateParameterPage();
}

void MaterialRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    MaterialRecord* m = ItemAt<MaterialRecord>(g_document->materials, y);
    if (!m) return;
    // A material some layer is made of stays: the journal would free it under the layer.
    if (m->layers->count) return Refuse(1042, VIEW_COMPOSITE);
    if (Connected()) return;
    PushRemoval(TOOL_MATERIAL_REMOVE, m, y);
}

void MaterialRemoveHandler(Transaction* t)
{
    MaterialRecord* m = ListItemAs<MaterialRecord>(t->objects, 0);
    // The document's list is the only one to change, because the command lets through only a
    // material that no layer uses.
    if (t->applied) Unlist(g_document->materials, m);
    else Relist(g_document->materials, m, *ListItemAs<int32_t>(t->values, 0));
}
