/*
 * Edits groups, their fields and their members' attributes as undoable steps. Each command
 * validates the request, stops early if Connected() says so, and otherwise stages a transaction
 * and pushes it; the matching handler carries out both apply and undo. The two agree only through
 * the order of items in the transaction's objects and values, so a change to one side must be made
 * on the other. The rule behind most of them is that an element's attribute list runs parallel to
 * its group's field list, index by index.
 */
#include "tools/group_commands.h"

#include <cstdio>
#include <string>

#include "model/element.h"
#include "model/group.h"
#include "model/io/exchange.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/text.h"
#include "tools/catalogue_common.h"
#include "tools/interface_seams.h"

using namespace catalogue;

// The table GroupImportCommand reads; it has to be set before that command runs.
std::wstring g_csvPath;

namespace {

// The kinds a group takes: every kind but beams, parts, skills, texts and views.
constexpr uint32_t GROUP_KINDS = 0x2777fd;
// Plan, facade, schedule, layout and the group page.
constexpr uint32_t GROUP_MEMBER_VIEWS = VIEW_PLAN | VIEW_FACADE | VIEW_SCHEDULE | VIEW_LAYOUT | VIEW_GROUP;
// Message 772: the field whose attribute holds an element's procedure.
constexpr int32_t PROCEDURE_FIELD = 772;
// "A cell longer than 255 bytes was cut short, in row", with the row.
constexpr int32_t MSG_CELL_CUT = 1253;

// The group at index 0 takes over the members of a removed group. GroupRemoveCommand refuses row
// 0, so this group stays available.
GroupRecord* PrimaryGroup() { return ListItemAs<GroupRecord>(g_document->groups, 0); }

List* NewTextList() { return ListCreate(ListComparePointer, FreeAndNull); }

// A list of `count` empty attribute texts; null when memory runs out.
List* EmptyTexts(uint32_t count)
{
    // On failure the text that was not appended is freed by hand and the list destroyed with the
    // rest; the loop condition relies on ListDestroy clearing the pointer.
    List* list = NewTextList();
    for (uint32_t k = 0; list && k < count; k++) {
        char* text = NewText(nullptr);
        if (!text || !ListAppend(list, text)) {
            std::free(text);
            ListDestroy(&list);
        }
    }
    return list;
}

// Returns the field's index, or -1. A null entry is passed over but still counted, so the index
// matches the position in the members' attribute lists.
int32_t FieldNamed(const GroupRecord* g, const char* name)
{
    int32_t k = 0;
    for (const char* field : ListItems<const char>(g->fields)) {
        if (field && std::strncmp(field, name, TEXT_SIZE) == 0) return k;
        k++;
    }
    return -1;
}

// Catalogue edits of the group page leave the Selection tool current and rebuild the inspector.
void AfterPageEdit()
{
    g_document->currentTool = TOOL_SELECTION;
    UpdateParameterPage();
}

constexpr int32_t BRANCH_KINDS = KIND_CAMERA | KIND_ELEVATION | KIND_FLOOR;

void RefreshBranchOf(const ElementHeader* e)
{
    if (e->kind == KIND_FLOOR || e->kind == KIND_ELEVATION || e->kind == KIND_CAMERA)
        g_toolPorts.refreshBrowserBranches(static_cast<int32_t>(e->kind), 0);
}

// Stages a transaction; on any failure it is destroyed with what it owns so far.
bool Stage(Transaction* t, bool ok)
{
    // Only the local copy of the pointer is passed on, so after a false result the caller must not
    // touch its own t.
    if (!ok) TransactionDestroy(&t);
    return ok;
}

// Group y of the page, or null.
GroupRecord* PostedGroup() { return ItemAt<GroupRecord>(g_document->groups, Row()); }

// Exchanges pointers without copying. Running it a second time restores the first state, which
// lets one handler path serve both apply and undo.
void SwapListItem(ListNode* node, List** slot)
{
    List* held = static_cast<List*>(node->item);
    node->item = *slot;
    *slot = held;
}

}  // namespace

void GroupInsertCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    // Refusals come before the Connected() test, so a name already in use is turned down in either
    // mode.
    if (FindNamed<GroupRecord>(d->groups, g_toolText)) return Refuse(944, VIEW_GROUP);
    if (Connected()) return;
    // Handed over as the value the handler reads on undo to make the former group current again.
    void* current = d->currentGroup;
    PushNamedInsertion<GroupRecord, GroupCreate, GroupDestroy>(TOOL_GROUP_INSERTION, false, &current);
}

void GroupInsertHandler(Transaction* t)
{
    GroupRecord* g = ListItemAs<GroupRecord>(t->objects, 0);
    if (t->applied) {
        ListAppend(g_document->groups, g);
        DocumentSetCurrentGroup(g);
    } else {
        Unlist(g_document->groups, g);
        GroupRecord* former = ListItemAs<GroupRecord>(t->values, 0);
        // If no group was current before the insertion, the undo falls back to the first one.
        DocumentSetCurrentGroup(former ? former : PrimaryGroup());
    }
    AfterPageEdit();
}

void GroupImportCommand()
{
    if (!Posted()) return;
    GroupRecord* g = g_document->currentGroup;
    if (!g) return;
    List* rows = ListCreate(ListComparePointer, nullptr);
    TabTableNotes notes{0, 0};
    if (rows && !ImportTabTable(g_csvPath.c_str(), rows, &notes)) TabTableDestroy(&rows);
    // The reader named the row of the number that refused the table.
    if (notes.refusedRow) return;
    // Row 0 holds the field names and row k the attributes of member k - 1, so a group of 3
    // members needs exactly 4 rows. All rows must also be as long as row 0, or attributes and
    // fields would no longer match by index.
    bool fits = rows && rows->count == g->members->count + 1;
    for (uint32_t k = 0; fits && k < rows->count; k++)
        fits = ListItemAs<List>(rows, k)->count == ListItemAs<List>(rows, 0)->count;
    if (!fits) {
        TabTableDestroy(&rows);
        return Refuse(947, 0);
    }
    Transaction* t = CommitBegin(TOOL_GROUP_IMPORT);
    bool ok = CommitAdd(t, g);
    // The members go in after the group in list order, the same order as the rows, so that the
    // handler can walk both lists side by side.
    for (void* member : ListItems<void>(g->members)) ok = ok && CommitAdd(t, member);
    // The rows move into the transaction one by one, so that each is owned once.
    while (rows->head) {
        List* row = static_cast<List*>(rows->head->item);
        ListRemoveHead(rows);
        // The loop goes on after a failure until rows is empty. A row the transaction did not take
        // is destroyed here.
        if (!t || !CommitAddValue(t, row)) {
            ok = false;
            ListDestroy(&row);
        }
    }
    ListDestroy(&rows);
    if (!Stage(t, ok)) return;
    CommitPush(t);
    // After the done note, which it corrects: part of a long cell was dropped.
    if (notes.cutRow) ShowPrompt(MSG_CELL_CUT, std::to_string(notes.cutRow).c_str());
}

void GroupImportHandler(Transaction* t)
{
    GroupRecord* g = ListItemAs<GroupRecord>(t->objects, 0);
    ListNode* row = t->values->head;
    if (!g || !row) return;
    // There is no test of applied: each run swaps the lists in the model with those in the
    // transaction, so the side not in use always rests in the transaction.
    SwapListItem(row, &g->fields);
    // The row advances in the loop condition, before the body runs, so the first member receives
    // the second row.
    for (ListNode* member = t->objects->head->next; member && (row = row->next); member = member->next)
        SwapListItem(row, &static_cast<ElementHeader*>(member->item)->attributes);
    AfterPageEdit();
}

void GroupRenameCommand()
{
    if (!Posted()) return;
    GroupRecord* g = PostedGroup();
    if (!g) return;
    // The search includes the group itself, so entering its present name again is refused as well.
    if (FindNamed<GroupRecord>(g_document->groups, g_toolText)) return Refuse(953, VIEW_GROUP);
    if (Connected()) return;
    PushPair(TOOL_GROUP_RENAME, g->name, NewText(g_toolText));
}

void GroupRenameHandler(Transaction* t)
{
    TextSwapHandler(t, 0);
    AfterPageEdit();
}

void GroupAssignCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    GroupRecord* g = d->currentGroup;
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (!selected || !g) {
        if (selected) ListDestroy(&selected);
        return;
    }
    SelectedObjects(selected, GROUP_KINDS);
    if (selected->count == 0 || Connected()) {
        ListDestroy(&selected);
        return;
    }
    Transaction* t = CommitBegin(TOOL_GROUP_CHANGE);
    // The target group is value 0; the place blocks that follow therefore start at value 1.
    bool ok = CommitAddValue(t, g);
    for (ElementHeader* e : ListItems<ElementHeader>(selected)) {
        if (!ok) break;
        // Elements already in the target group are left out, so they keep their attributes and
        // their place.
        if (e->group == g) continue;
        // The fresh list has one empty text per field of the target group, since the old
        // attributes belong to the former group's fields.
        List* attributes = EmptyTexts(g->fields->count);
        // Each element adds three objects: itself, its former group, which may be null, and the
        // new attribute list. The handler depends on this grouping.
        ok = attributes && CommitAdd(t, e) && CommitAdd(t, e->group) && CommitAdd(t, attributes);
        // If the list is not the last object, the transaction never took it, so it is destroyed
        // here. Otherwise it goes with the transaction.
        if (!ok && attributes && ListItemAt(t->objects, t->objects->count - 1) != attributes) ListDestroy(&attributes);
        ok = ok && KeepValue(t, NewIndex(-1));
    }
    ListDestroy(&selected);
    // Even with every element skipped the edit is recorded: its undo shows nothing.
    if (Stage(t, ok)) CommitPush(t);
}

void GroupAssignHandler(Transaction* t)
{
    DocumentState* d = g_document;
    GroupRecord* g = ListItemAs<GroupRecord>(t->values, 0);
    uint32_t triples = t->objects->count / 3;
    ElementHeader* last = nullptr;
    // Undo walks back, so that each element regains its own place among its former group's members.
    for (uint32_t n = 0; n < triples; n++) {
        // With 3 elements the apply visits 0, 1, 2 and the undo 2, 1, 0.
        uint32_t k = t->applied ? n : triples - 1 - n;
        ListNode* node = ListNodeAt(t->objects, 3 * k);
        ElementHeader* e = static_cast<ElementHeader*>(node->item);
        GroupRecord* former = static_cast<GroupRecord*>(node->next->item);
        int32_t* place = ListItemAs<int32_t>(t->values, k + 1);
        MoveKeepingPlace(former ? former->members : nullptr, g->members, e, place, t->applied != 0);
        e->group = t->applied ? g : former;
        ShowPrompt(t->applied ? 954 : 955, "");
        // The third item alternates: after the apply it holds the element's old attributes, after
        // the undo the empty ones again.
        SwapListItem(node->next->next, &e->attributes);
        if (e->kind == KIND_FLOOR) g_toolPorts.refreshBrowserBranches(KIND_FLOOR, 0);
        last = e;
    }
    // Without any moved element there is nothing to point at and no view has changed.
    if (!triples) return;
    d->pointed = last;
    UpdateParameterPage();
    UpdateViews(static_cast<int32_t>(VIEW_PLAN | VIEW_FACADE | VIEW_SCHEDULE | VIEW_LAYOUT | VIEW_CRITERIA), REFRESH_PLAIN);
}

void GroupRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    GroupRecord* g = PostedGroup();
    if (!g) return;
    if (y == 0) return Refuse(958, VIEW_GROUP);
    if (Connected()) return;
    GroupRecord* primary = PrimaryGroup();
    Transaction* t = CommitBegin(TOOL_GROUP_REMOVE);
    // Objects hold the group and then each member's old attribute list; values hold the row and
    // then each member's new list. The handler walks the two tails in step with the members.
    bool ok = t && CommitAdd(t, g) && KeepValue(t, NewIndex(y));
    for (ElementHeader* e : ListItems<ElementHeader>(g->members)) {
        if (!ok) break;
        // Sized by the first group's fields, because that is where the element goes.
        List* attributes = EmptyTexts(primary->fields->count);
        ok = attributes && CommitAdd(t, e->attributes) && CommitAddValue(t, attributes);
        if (!ok && attributes && t->values->count < t->objects->count) ListDestroy(&attributes);
    }
    if (Stage(t, ok)) CommitPush(t);
}

void GroupRemoveHandler(Transaction* t)
{
    DocumentState* d = g_document;
    GroupRecord* g = ListItemAs<GroupRecord>(t->objects, 0);
    GroupRecord* primary = PrimaryGroup();
    // The group's former row, needed by the undo to put it back in the same place.
    int32_t index = *ListItemAs<int32_t>(t->values, 0);
    ListNode* saved = t->objects->head->next;
    ListNode* fresh = t->values->head->next;
    if (t->applied) {
        Unlist(d->groups, g);
        DocumentSetCurrentGroup(primary);
        // The removed group keeps its own member list, which the undo walks to find its elements
        // again. The attribute pointers are assigned, not swapped, so both sets stay listed in the
        // transaction.
        for (ElementHeader* e : ListItems<ElementHeader>(g->members)) {
            e->group = primary;
            ListAppend(primary->members, e);
            e->attributes = static_cast<List*>(fresh->item);
            fresh = fresh->next;
        }
    } else {
        Relist(d->groups, g, index);
        DocumentSetCurrentGroup(g);
        for (ElementHeader* e : ListItems<ElementHeader>(g->members)) {
            // The elements are taken out of the first group one by one, leaving its own members in
            // their order.
            Unlist(primary->members, e);
            e->group = g;
            e->attributes = static_cast<List*>(saved->item);
            saved = saved->next;
        }
    }
    AfterPageEdit();
    g_toolPorts.refreshBrowserBranches(BRANCH_KINDS, 0);
}

void GroupVisibilityCommand()
{
    if (!Posted()) return;
    GroupRecord* g = PostedGroup();
    if (!g || Connected()) return;
    // The flag's address is paired with a block holding the new value, and the handler exchanges
    // the two integers.
    PushPair(TOOL_GROUP_CHANGE_2, &g->visible, NewIndex(static_cast<int32_t>(g_toolValue)));
}

void GroupVisibilityHandler(Transaction* t)
{
    SwapHandlerOf<int32_t>(t);
    UpdateParameterPage();
}

void FieldInsertCommand()
{
    if (!Posted()) return;
    GroupRecord* g = PostedGroup();
    if (!g) return;
    // Field names must be unique within a group, as FieldNamed returns only the first match.
    if (FieldNamed(g, g_toolText) >= 0) return Refuse(962, VIEW_GROUP);
    if (Connected()) return;
    Transaction* t = CommitBegin(TOOL_FIELD_INSERTION);
    bool ok = t && CommitAdd(t, g) && KeepValue(t, NewText(g_toolText));
    // Every member gets an empty text of its own, so that its attributes grow together with the
    // fields.
    for (void* member : ListItems<void>(g->members)) ok = ok && CommitAdd(t, member) && KeepValue(t, NewText(nullptr));
    if (Stage(t, ok)) CommitPush(t);
}

void FieldInsertHandler(Transaction* t)
{
    GroupRecord* g = ListItemAs<GroupRecord>(t->objects, 0);
    ListNode* text = t->values->head;
    // The undo takes off the last field. That is the inserted one because steps are undone in
    // reverse order, so later additions are already gone.
    if (t->applied) ListAppend(g->fields, text->item);
    else ListRemoveTail(g->fields);
    for (ListNode* member = t->objects->head->next; member && (text = text->next); member = member->next) {
        List* attributes = static_cast<ElementHeader*>(member->item)->attributes;
        if (t->applied) ListAppend(attributes, text->item);
        else ListRemoveTail(attributes);
    }
    DocumentSetCurrentGroup(g);
    AfterPageEdit();
}

void FieldUpdateCommand()
{
    if (!Posted()) return;
    GroupRecord* g = PostedGroup();
    // Fields start at column 2 of the page: column 2 is field 0 and column 4 is field 2.
    char* field = g ? ItemAt<char>(g->fields, Column() - 2) : nullptr;
    if (!field) return;
    if (FieldNamed(g, g_toolText) >= 0) return Refuse(965, VIEW_GROUP);
    if (Connected()) return;
    PushPair(TOOL_FIELD_UPDATE, field, NewText(g_toolText));
}

void FieldUpdateHandler(Transaction* t)
{
    TextSwapHandler(t, 0);
    AfterPageEdit();
}

void FieldRemoveCommand()
{
    if (!Posted()) return;
    GroupRecord* g = PostedGroup();
    int32_t field = Column() - 2;
    char* name = g ? ItemAt<char>(g->fields, field) : nullptr;
    if (!name || Connected()) return;
    Transaction* t = CommitBegin(TOOL_FIELD_REMOVE);
    // Two objects, the group and the field index, stand before the members, but only one value,
    // the field name, stands before their texts.
    bool ok = t && CommitAdd(t, g) && KeepObject(t, NewIndex(field)) && CommitAddValue(t, name);
    // A member without a text at that index still adds a null value, which keeps members and texts
    // in step; the handler skips it.
    for (ElementHeader* e : ListItems<ElementHeader>(g->members))
        ok = ok && CommitAdd(t, e) && CommitAddValue(t, ItemAt<char>(e->attributes, field));
    if (Stage(t, ok)) CommitPush(t);
}

void FieldRemoveHandler(Transaction* t)
{
    GroupRecord* g = ListItemAs<GroupRecord>(t->objects, 0);
    int32_t index = *ListItemAs<int32_t>(t->objects, 1);
    ListNode* text = t->values->head;
    if (t->applied) Unlist(g->fields, text->item);
    else Relist(g->fields, text->item, index);
    // Members begin at the third object while their texts begin at the second value, hence the two
    // steps here and the single one in the condition.
    for (ListNode* member = t->objects->head->next->next; member && (text = text->next); member = member->next) {
        List* attributes = static_cast<ElementHeader*>(member->item)->attributes;
        if (!text->item) continue;
        if (t->applied) Unlist(attributes, text->item);
        else Relist(attributes, text->item, index);
    }
    DocumentSetCurrentGroup(g);
    AfterPageEdit();
    g_toolPorts.refreshBrowserBranches(BRANCH_KINDS, 0);
}

void AttributeUpdateCommand()
{
    if (!Posted()) return;
    GroupRecord* g = g_document->currentGroup;
    // The row selects a member of the current group and the column its attribute directly, without
    // the offset of 2 used for fields.
    ElementHeader* e = g ? ItemAt<ElementHeader>(g->members, Row()) : nullptr;
    char* text = e ? ItemAt<char>(e->attributes, Column()) : nullptr;
    if (!text || Connected()) return;
    Transaction* t = CommitBegin(TOOL_ATTRIBUTE_UPDATE);
    // The text to change is object 1, after the element, which is why the handler passes 1 to
    // TextSwapHandler where the rename passes 0.
    bool ok = t && CommitAdd(t, e) && CommitAdd(t, text) && KeepValue(t, NewText(g_toolText));
    // Applied through the handler like every other edit, so that the first apply
    // refreshes as undo and redo do (a procedure edit rebuilds the solids).
    if (Stage(t, ok)) CommitPush(t);
}

void AttributeUpdateHandler(Transaction* t)
{
    DocumentState* d = g_document;
    ElementHeader* e = ListItemAs<ElementHeader>(t->objects, 0);
    char* text = ListItemAs<char>(t->objects, 1);
    TextSwapHandler(t, 1);
    RefreshBranchOf(e);
    d->pointed = e;
    UpdateParameterPage();
    // The attribute's position in its list gives the matching field. Searching by the text's
    // pointer works after the swap because the same text object stays in the list.
    const char* field = e->group ? ItemAt<char>(e->group->fields, IndexOfItem(e->attributes, text)) : nullptr;
    const std::string procedure = Utf8FromWide(GetMessageRaw(PROCEDURE_FIELD));
    // The emptiness test keeps a missing message from matching a field without a name. A procedure
    // edit refreshes the model view, while other attributes only need the drawings that may show
    // them.
    if (field && !procedure.empty() && std::strncmp(field, procedure.c_str(), TEXT_SIZE) == 0)
        UpdateViews(static_cast<int32_t>(VIEW_MODEL), REFRESH_MAQUETTE);
    else
        UpdateViews(static_cast<int32_t>(VIEW_PLAN | VIEW_FACADE | VIEW_SCHEDULE | VIEW_LAYOUT), REFRESH_PLAIN);
}
