/*
 * Keeps the document's undo history as a list of transactions, applied ones first and undone ones
 * behind them, and moves the boundary by one transaction per undo or redo. A transaction's type
 * indexes two tables: a handler that reads the applied flag and carries the change out in that
 * direction, and a release function that frees what the transaction owns in that state. Recording
 * first destroys the undone end of the list. The save mark points to the transaction that was
 * newest at saving, so the modified test is one comparison. Property edits are stored as pairs of
 * old value and element, and the floor helpers link or unlink a floor's elements in groups, tasks
 * and composites.
 */
#include "tools/journal.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geometry/point_node.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/curve.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/maquette.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/shared_session.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/resource.h"
#include "model/rule.h"
#include "model/skill.h"
#include "model/slab.h"
#include "base/services.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"
#include "tools/commit.h"
#include "tools/deletion_tools.h"
#include "tools/import_commit.h"
#include "tools/planning_tools.h"

// Both tables are indexed by transaction type. A null handler means undo and redo only change the
// flag; a null release means that destroying the transaction frees its two lists and itself but no
// item.
TransactionHandler g_undoHandlers[TOOL_COUNT];
TransactionRelease g_transactionReleases[TOOL_COUNT];
// Counts the nodes passed while searching for the newest applied transaction, so the cost of the
// search can be measured.
uint64_t g_journalSteps = 0;

namespace {

// The mark left behind when the saved transaction is destroyed: no live transaction
// can have its address.
Transaction s_lostMark;

// Adapts TransactionDestroy to the signature of the journal list's free callback.
void FreeJournalItem(void** slot) { TransactionDestroy(reinterpret_cast<Transaction**>(slot)); }

// Where the last search found the newest applied transaction, so that the next one
// starts there: undo, redo and recording move it by one node, and a tool that marks its
// pushed transaction applied itself is caught up by the same short walk. The node
// belongs to `journal`; it is forgotten when its transaction is destroyed, the only way
// a node leaves the journal.
struct Position {
    const List* journal;
    ListNode* node;       // null: no transaction applied
    const void* holding;  // node's transaction, compared without reading a freed node
    // False sends the next search to the tail. It is separate from a null node, which is a valid
    // remembered answer: nothing is applied.
    bool known;
};
Position s_position;

bool IsApplied(const ListNode* node) { return static_cast<const Transaction*>(node->item)->applied != 0; }

// The node of the newest applied transaction, or null when none is.
ListNode* LastAppliedNode(List* journal)
{
    ListNode* node;
    if (s_position.known && s_position.journal == journal) {
        node = s_position.node;
        // Walks forward over transactions applied since the last search. With A remembered and B
        // now applied behind it, one step reaches B; with nothing remembered the walk starts at
        // the head.
        for (ListNode* next = node ? node->next : journal->head; next && IsApplied(next);
             next = next->next, g_journalSteps++)
            node = next;
    } else {
        // Without a usable position the search starts at the newest end, so it passes only the
        // undone transactions.
        node = journal->tail;
    }
    // Walks back over what was undone since. If C was remembered and its flag is now 0, one step
    // finds B; running off the head leaves null, meaning nothing is applied.
    for (; node && !IsApplied(node); node = node->prev) g_journalSteps++;
    s_position = {journal, node, node ? node->item : nullptr, true};
    return node;
}

void DestroyElement(void* record) { ElementDestroy(record); }

// Turns a typed destroyer that takes a pointer to a pointer into one the list walkers can call.
// The destroyer is handed a local copy, so the list item itself keeps its old value and must not
// be read afterwards.
template <typename T, void (*Destroy)(T**)>
void DestroyAs(void* record)
{
    T* r = static_cast<T*>(record);
    Destroy(&r);
}

void FreeBlock(void* block) { std::free(block); }

// A fact a transaction owns is linked nowhere, so its concept no longer lists it; that
// concept may already be gone with a transaction cleared before this one.
void DestroyUnlinkedFact(FactRecord** fact)
{
    (*fact)->concept = nullptr;
    FactDestroy(fact);
}

// For lists whose items are themselves lists, such as the attribute lists of the group
// transactions.
void DestroyList(void* list)
{
    List* l = static_cast<List*>(list);
    if (l) ListDestroy(&l);
}

// Applies destroy to the items of list from position `from` on, every `step`-th one.
void EachItem(const List* list, uint32_t from, uint32_t step, void (*destroy)(void*))
{
    // Counts nodes rather than destroyed items, so a null item still takes up its position. From 2
    // with step 3 it reaches positions 2, 5 and 8, the third member of each triple.
    uint32_t k = 0;
    for (ListNode* node = list->head; node; node = node->next, k++)
        if (k >= from && (k - from) % step == 0 && node->item) destroy(node->item);
}

void AtPosition(const List* list, uint32_t index, void (*destroy)(void*))
{
    void* item = ListItemAt(list, index);
    if (item) destroy(item);
}

// The ownership of each type, after the applied flag.
void ReleaseCreation(Transaction* t) { if (!t->applied) AtPosition(t->objects, 0, DestroyElement); }
// All four blocks belong to the transaction in either state, so the applied flag is not asked.
void ReleaseMakeCurrent(Transaction* t)
{
    AtPosition(t->objects, 0, FreeBlock);
    AtPosition(t->objects, 1, FreeBlock);
    AtPosition(t->values, 0, FreeBlock);
    AtPosition(t->values, 1, FreeBlock);
}
void DestroyVertex(void* vertex) { DestroyAs<PointNode, PointNodeDestroy>(vertex); }
// The first value is freed in both states, the vertex only while the insertion is undone. Deletion
// below is the mirror image and owns its vertex while applied.
void ReleaseVertexInsertion(Transaction* t)
{
    AtPosition(t->values, 0, FreeBlock);
    if (!t->applied) AtPosition(t->values, 1, DestroyVertex);
}
void ReleaseVertexDeletion(Transaction* t)
{
    AtPosition(t->values, 0, FreeBlock);
    if (t->applied) AtPosition(t->values, 1, DestroyVertex);
}
void ReleaseFirstValue(Transaction* t) { AtPosition(t->values, 0, FreeBlock); }
void ReleaseSecondValue(Transaction* t) { AtPosition(t->values, 1, FreeBlock); }
void ReleaseTwoValues(Transaction* t)
{
    AtPosition(t->values, 0, FreeBlock);
    AtPosition(t->values, 1, FreeBlock);
}
void ReleaseCopies(Transaction* t) { if (!t->applied) EachItem(t->objects, 0, 1, DestroyElement); }
// The boolean's operands while it is applied, its result slabs while it is undone.
void ReleaseBoolean(Transaction* t) { EachItem(t->applied ? t->objects : t->values, 0, 1, DestroyElement); }
// Objects alternate between a copy of the old value and the element it came from. Step 2 frees the
// copies at 0, 2, 4 and leaves the elements, which the transaction does not own; the first value
// is the shared new one.
void ReleasePropertyEdit(Transaction* t)
{
    EachItem(t->objects, 0, 2, FreeBlock);
    AtPosition(t->values, 0, FreeBlock);
}
// Only the even positions are owned, and only while the learning is undone.
void ReleaseSkillLearning(Transaction* t) { if (!t->applied) EachItem(t->objects, 0, 2, FreeBlock); }
// The network the skill is not using, whichever way the revision stands.
void ReleaseSkillRevision(Transaction* t) { AtPosition(t->values, 0, DestroyAs<LearningNetwork, NetworkDestroy>); }
// Kept apart from ReleaseRemoved because the fact must be cut from its concept before it is
// destroyed, and no value is freed here.
void ReleaseFactRemove(Transaction* t)
{
    if (t->applied) AtPosition(t->objects, 0, DestroyAs<FactRecord, DestroyUnlinkedFact>);
}
void ReleaseGroupInsertion(Transaction* t)
{
    if (!t->applied) AtPosition(t->objects, 0, DestroyAs<GroupRecord, GroupDestroy>);
}
// Each undo or redo exchanges the lists between group and transaction, so whatever the values hold
// at this moment is the transaction's, applied or not.
void ReleaseGroupImport(Transaction* t) { EachItem(t->values, 0, 1, DestroyList); }
// Also the places the elements had among their former groups' members.
void ReleaseGroupChange(Transaction* t)
{
    // The attribute list is the third item of each triple. The element and the former group before
    // it are only referred to, as is the new group at the head of the values.
    EachItem(t->objects, 2, 3, DestroyList);
    EachItem(t->values, 1, 1, FreeBlock);
}
// The places the moved tasks had among their former parents' children.
void ReleaseTaskMove(Transaction* t) { EachItem(t->values, 1, 1, FreeBlock); }
void ReleaseGroupRemove(Transaction* t)
{
    // Applied, the removed group and its members' former attribute lists are out of use and freed
    // here. Undone, those are back in the document and the lists made for the primary group are
    // the spare ones.
    if (t->applied) {
        AtPosition(t->objects, 0, DestroyAs<GroupRecord, GroupDestroy>);
        EachItem(t->objects, 1, 1, DestroyList);
    } else {
        EachItem(t->values, 1, 1, DestroyList);
    }
    // The group's index is a block of the transaction's own in both states.
    AtPosition(t->values, 0, FreeBlock);
}
// While the insertion is applied, the field name and the members' texts are left alone; undone,
// the transaction is their last holder.
void ReleaseFieldInsertion(Transaction* t) { if (!t->applied) EachItem(t->values, 0, 1, FreeBlock); }
// Reverses the insertion's rule for the name and texts. The field index at position 1 of the
// objects is freed either way, while the group and the members are never freed here.
void ReleaseFieldRemove(Transaction* t)
{
    if (t->applied) EachItem(t->values, 0, 1, FreeBlock);
    AtPosition(t->objects, 1, FreeBlock);
}

// The three templates below differ in where the record lies and when it is owned: an inserted one,
// in the objects or the values, while undone; a removed one while applied, with the first value
// freed in both states.
template <typename T, void (*Destroy)(T**)>
void ReleaseInsertedObject(Transaction* t) { if (!t->applied) AtPosition(t->objects, 0, DestroyAs<T, Destroy>); }
template <typename T, void (*Destroy)(T**)>
void ReleaseInsertedValue(Transaction* t) { if (!t->applied) AtPosition(t->values, 0, DestroyAs<T, Destroy>); }
template <typename T, void (*Destroy)(T**)>
void ReleaseRemoved(Transaction* t)
{
    if (t->applied) AtPosition(t->objects, 0, DestroyAs<T, Destroy>);
    AtPosition(t->values, 0, FreeBlock);
}

void Bind(std::initializer_list<int32_t> types, TransactionRelease release)
{
    for (int32_t type : types) g_transactionReleases[type] = release;
}

// Its constructor fills both tables during static initialisation, without a call from the
// application.
struct TypesInit {
    TypesInit() { TransactionTypesReset(); }
} s_typesInit;

}  // namespace

// Brings both tables back to their standard contents, dropping any entry set since. A new
// transaction type that owns records or blocks needs a release bound here, chosen by what its
// handler leaves in the lists in each state.
void TransactionTypesReset()
{
    for (int32_t k = 0; k < TOOL_COUNT; k++) {
        g_undoHandlers[k] = nullptr;
        g_transactionReleases[k] = nullptr;
    }
    // Has to follow the clearing loop, which would otherwise wipe the handlers it installs.
    CommitInstallHandlers();

    Bind({TOOL_BOOLEAN}, ReleaseBoolean);
    Bind({TOOL_IMPORT}, ImportRelease);
    Bind({TOOL_ANCHOR, TOOL_BEAM, TOOL_CAMERA, TOOL_POST, TOOL_CURVE, TOOL_DEPENDENCY, TOOL_DIMENSION, TOOL_ELEVATION,
          TOOL_FLOOR, TOOL_LAMP, TOOL_OPENING, TOOL_RASTER, TOOL_SYMBOL, TOOL_SKILL, TOOL_SLAB, TOOL_SPACE, TOOL_TASK,
          TOOL_TEXT, TOOL_PART, TOOL_VIEW, TOOL_WALL}, ReleaseCreation);
    Bind({TOOL_GEOMETRAL}, ReleaseMakeCurrent);
    Bind({TOOL_VERTEX}, ReleaseVertexInsertion);
    Bind({TOOL_DELETE_VERTEX}, ReleaseVertexDeletion);
    Bind({TOOL_DISPLACEMENT}, ReleaseFirstValue);
    Bind({TOOL_DUPLICATION, TOOL_SYMMETRY}, ReleaseCopies);
    Bind({TOOL_DELETION}, DeleteRelease);
    Bind({TOOL_OPTIMAL}, OptimalRelease);
    Bind({TOOL_ROTATION, TOOL_EXPANSION}, ReleaseTwoValues);
    Bind({TOOL_WIDTH, TOOL_SMOOTH, TOOL_COLOUR, TOOL_FLOODING, TOOL_STIPPLE, TOOL_ANCHOR_ABSCISSA, TOOL_ANCHOR_ORDINATE,
          TOOL_BEAM_HEIGHT, TOOL_CAMERA_VIEWER_HEIGHT, TOOL_CAMERA_TARGET_HEIGHT, TOOL_POST_LENGTH, TOOL_POST_HEIGHT,
          TOOL_POST_ANGLE, TOOL_DIMENSION_DISTANCE, TOOL_FLOOR_MAJOR_SCALE, TOOL_FLOOR_MINOR_SCALE, TOOL_LAMP_HEIGHT,
          TOOL_OPENING_APRON, TOOL_OPENING_HEIGHT, TOOL_OPENING_ANGLE, TOOL_OPENING_STYLE, TOOL_OPENING_HINGE,
          TOOL_SYMBOL_HEIGHT, TOOL_SYMBOL_STYLE, TOOL_SKILL_PREMISE, TOOL_SKILL_CONSEQUENCE, TOOL_SKILL_RENAME,
          TOOL_SLAB_HEIGHT, TOOL_SLAB_INFLUENCE, TOOL_SLAB_INCLINATION, TOOL_SPACE_AREA, TOOL_SPACE_HEIGHT,
          TOOL_SPACE_RENAME, TOOL_TASK_STYLE, TOOL_TASK_PRIORITY, TOOL_TASK_COMPLETION, TOOL_TASK_WEIGHT,
          TOOL_TEXT_HEIGHT, TOOL_TEXT_ANGLE, TOOL_TEXT_RENAME, TOOL_WALL_HEIGHT, TOOL_WALL_INCLINATION},
         ReleasePropertyEdit);
    Bind({TOOL_SKILL_LEARNING}, ReleaseSkillLearning);
    Bind({TOOL_SKILL_REVISION}, ReleaseSkillRevision);
    Bind({TOOL_GROUP_INSERTION}, ReleaseGroupInsertion);
    Bind({TOOL_GROUP_IMPORT}, ReleaseGroupImport);
    Bind({TOOL_GROUP_CHANGE}, ReleaseGroupChange);
    Bind({TOOL_TASK_CHANGE_2}, ReleaseTaskMove);
    Bind({TOOL_GROUP_REMOVE}, ReleaseGroupRemove);
    Bind({TOOL_GROUP_RENAME, TOOL_GROUP_CHANGE_2, TOOL_FIELD_UPDATE, TOOL_ATTRIBUTE_UPDATE, TOOL_RESOURCE_RENAME,
          TOOL_RESOURCE_UPDATE, TOOL_ASSIGNMENT_RATE, TOOL_COMPOSITE_RENAME, TOOL_LAYER_THICKNESS, TOOL_MATERIAL_RENAME,
          TOOL_MATERIAL_UPDATE, TOOL_CONCEPT_RENAME, TOOL_CONCEPT_UPDATE, TOOL_FACT_TYPE + 1, TOOL_FACT_TYPE + 2,
          TOOL_FACT_TYPE + 3, TOOL_RULE_RENAME}, ReleaseFirstValue);
    Bind({TOOL_COMPOSITE_CHANGE}, ReleaseSecondValue);
    Bind({TOOL_FIELD_INSERTION}, ReleaseFieldInsertion);
    Bind({TOOL_FIELD_REMOVE}, ReleaseFieldRemove);
    Bind({TOOL_RESOURCE_INSERTION}, ReleaseInsertedObject<ResourceRecord, ResourceDestroy>);
    Bind({TOOL_COMPOSITE_INSERTION}, ReleaseInsertedObject<CompositeRecord, CompositeDestroy>);
    Bind({TOOL_FACT_INSERTION}, ReleaseInsertedObject<FactRecord, DestroyUnlinkedFact>);
    Bind({TOOL_ASSIGNMENT_INSERTION}, ReleaseInsertedValue<AssignmentRecord, AssignmentDestroy>);
    Bind({TOOL_LAYER_INSERTION}, ReleaseInsertedValue<LayerRecord, LayerDestroy>);
    Bind({TOOL_MATERIAL_INSERTION}, ReleaseInsertedValue<MaterialRecord, MaterialDestroy>);
    Bind({TOOL_CONCEPT_INSERTION}, ReleaseInsertedValue<ConceptRecord, ConceptDestroy>);
    Bind({TOOL_RULE_INSERTION}, ReleaseInsertedValue<RuleRecord, RuleDestroy>);
    Bind({TOOL_RESOURCE_REMOVE}, ReleaseRemoved<ResourceRecord, ResourceDestroy>);
    Bind({TOOL_ASSIGNMENT_REMOVE}, ReleaseRemoved<AssignmentRecord, AssignmentDestroy>);
    Bind({TOOL_COMPOSITE_REMOVE}, ReleaseRemoved<CompositeRecord, CompositeDestroy>);
    Bind({TOOL_LAYER_REMOVE}, ReleaseRemoved<LayerRecord, LayerDestroy>);
    Bind({TOOL_MATERIAL_REMOVE}, ReleaseRemoved<MaterialRecord, MaterialDestroy>);
    Bind({TOOL_CONCEPT_REMOVE}, ReleaseRemoved<ConceptRecord, ConceptDestroy>);
    Bind({TOOL_RULE_REMOVE}, ReleaseRemoved<RuleRecord, RuleDestroy>);
    Bind({TOOL_FACT_REMOVE}, ReleaseFactRemove);
}

// Returns an unapplied transaction of type 0 with two empty lists, or null when memory runs out.
// The caller sets the type, since that decides which handler and which release will run.
Transaction* TransactionCreate()
{
    Transaction* t = static_cast<Transaction*>(std::calloc(1, sizeof(Transaction)));
    if (!t) return nullptr;
    t->objects = ListCreate(ListComparePointer, nullptr);
    t->values = ListCreate(nullptr, nullptr);
    if (!t->objects || !t->values) {
        // One list may exist without the other here. TransactionDestroy copes, because it skips
        // the release function unless both are present.
        TransactionDestroy(&t);
        return nullptr;
    }
    return t;
}

// Frees the transaction with what it owns in its present state and clears the caller's pointer.
// The applied flag must therefore be true to the document when this is called: a wrong one would
// free records still in use or leave unused ones behind.
void TransactionDestroy(Transaction** slot)
{
    if (!slot || !*slot) return;
    Transaction* t = *slot;
    // The remembered node goes with its transaction. Comparing the stored transaction pointer
    // avoids reading a node that may already be freed.
    if (s_position.known && s_position.holding == t) s_position.known = false;
    // Runs before the lists are destroyed, since the release functions find the owned items by
    // their position in them.
    if (t->objects && t->values && t->type >= 0 && t->type < TOOL_COUNT && g_transactionReleases[t->type])
        g_transactionReleases[t->type](t);
    if (t->objects) ListDestroy(&t->objects);
    if (t->values) ListDestroy(&t->values);
    // A later transaction could be allocated at this same address and pass for the saved one, so
    // the mark moves to a static record that never enters the journal.
    if (g_document && g_document->saveMark == t) g_document->saveMark = &s_lostMark;
    std::free(t);
    *slot = nullptr;
}

// Takes an applied change back without CommitAnnounce, for a transaction that is about to be
// dropped. The flag is cleared first because the handler reads its direction from it.
void JournalRevertQuietly(Transaction* t)
{
    if (!t->applied) return;
    t->applied = 0;
    MaquetteNoteStep(t->type, t->objects, 0, 0);
    if (t->type >= 0 && t->type < TOOL_COUNT && g_undoHandlers[t->type]) g_undoHandlers[t->type](t);
    MaquetteNoteStep(t->type, t->objects, 0, 1);
}

// Takes ownership of t in every case: on a return of 0 it has been destroyed and the caller's
// pointer must not be used again. It does not run the handler; a transaction pushed with its flag
// at 0 waits as the first unapplied one.
int32_t JournalPush(Transaction* t)
{
    if (!t) return 0;
    if (!g_document || !g_document->journal) {
        // Nowhere to keep it: the transaction and what it owns would be lost.
        TransactionDestroy(&t);
        return 0;
    }
    if (SharedGateRefuses(SHARED_WRITER_JOURNAL_PUSH)) {
        // A gesture that made its change already takes it back: no copy but this would hold it.
        JournalRevertQuietly(t);
        TransactionDestroy(&t);
        return 0;
    }
    List* journal = g_document->journal;
    // Set at each push, so a journal list created since the last one also gets its item
    // destructor.
    journal->free = FreeJournalItem;
    // A new step ends the possibility of redo. With A applied and B and C undone, pushing D
    // destroys C, then B, and leaves A, D; this keeps applied transactions ahead of undone ones.
    while (journal->tail && !static_cast<Transaction*>(journal->tail->item)->applied) {
        // Unlink first: the dropped transaction may free records that the journal's
        // neighbours do not know of, never the journal node itself.
        Transaction* dropped = static_cast<Transaction*>(journal->tail->item);
        ListRemoveTail(journal);
        TransactionDestroy(&dropped);
    }
    if (!ListAppend(journal, t)) {
        TransactionDestroy(&t);
        return 0;
    }
    return 1;
}

Transaction* JournalFindLastApplied()
{
    if (!g_document || !g_document->journal) return nullptr;
    ListNode* node = LastAppliedNode(g_document->journal);
    return node ? static_cast<Transaction*>(node->item) : nullptr;
}

// Relies on that order: the transaction to redo stands right behind the newest applied one, or at
// the head when none is applied. Null means there is nothing to redo.
Transaction* JournalFirstUnapplied()
{
    if (!g_document || !g_document->journal) return nullptr;
    ListNode* last = LastAppliedNode(g_document->journal);
    ListNode* next = last ? last->next : g_document->journal->head;
    return next ? static_cast<Transaction*>(next->item) : nullptr;
}

namespace {

// The caller sets the applied flag beforehand; it tells the handler whether to make the change or
// take it back. The maquette is told before and after the handler, with 0 and 1 as the last
// argument.
void RunHandler(Transaction* t)
{
    if (t->type < 0 || t->type >= TOOL_COUNT || !g_undoHandlers[t->type]) return;
    // The maquette learns what the step touches, so that a peer's step costs what it changes.
    MaquetteNoteStep(t->type, t->objects, t->applied, 0);
    g_undoHandlers[t->type](t);
    MaquetteNoteStep(t->type, t->objects, t->applied, 1);
    CommitAnnounce(t);
}

}  // namespace

// Redoes one transaction. The gate is asked before anything is touched, so a refusal leaves both
// the flag and the document as they were.
void ApplyTransaction()
{
    if (SharedGateRefuses(SHARED_WRITER_JOURNAL_REDO)) return;
    Transaction* t = JournalFirstUnapplied();
    if (!t) {
        ShowPrompt(56, "");
        return;
    }
    t->applied = 1;
    RunHandler(t);
}

// The same steps as redo, but on the newest applied transaction and with the flag cleared.
void UndoTransaction()
{
    if (SharedGateRefuses(SHARED_WRITER_JOURNAL_UNDO)) return;
    Transaction* t = JournalFindLastApplied();
    if (!t) {
        ShowPrompt(52, "");
        return;
    }
    t->applied = 0;
    RunHandler(t);
}

// Gives the kernel services access to the search and lets a journal that already exists destroy
// its transactions properly before the first push.
void JournalInstall()
{
    g_services.JournalLastApplied = JournalFindLastApplied;
    if (g_document && g_document->journal) g_document->journal->free = FreeJournalItem;
}

// Stores null when nothing is applied, which is a valid mark: undoing everything after such a save
// counts as unmodified.
void JournalMarkSaved()
{
    if (g_document) g_document->saveMark = JournalFindLastApplied();
}

// The static mark is never in the journal, so no undo or redo can make the document look saved
// until the next JournalMarkSaved.
void JournalMarkUnsaved()
{
    if (g_document) g_document->saveMark = &s_lostMark;
}

// Saved with A and B applied, the mark is B. Undoing B makes A the newest and the document
// modified; redoing B makes the two equal again.
int32_t JournalIsModified()
{
    if (!g_document) return 0;
    return JournalFindLastApplied() != g_document->saveMark ? 1 : 0;
}

// Collects what an edit will change but writes to no element; PropertyEditWrite does that. Returns
// the number of elements recorded, and 0 tells the caller there is nothing to push. Setting 300 on
// elements holding 250, 300 and 300 records one pair, 250 and the first element.
int32_t PropertyEditRecord(Transaction* t, const List* elements, const void* source, const char* field)
{
    const ElementFieldDescriptor* given = ElementFieldNamed(ElementDescriptorFor(source), field);
    if (!t || !given) return 0;
    int32_t pairs = 0;
    // One buffer sized for the source's field serves all elements, which is why the size test
    // below must come before the read.
    std::vector<char> current(given->size);
    for (void* element : ListItems<void>(elements)) {
        const ElementFieldDescriptor* own = ElementFieldNamed(ElementDescriptorFor(element), field);
        // Kinds that lack the field, or have one of the same name with another type or size, are
        // passed over, so a mixed selection can be edited at once.
        if (!own || own->type != given->type || own->size != given->size) continue;
        ElementFieldRead(element, own, current.data());
        // An element that already holds the value gets no pair, so undo does not touch it either.
        if (ElementFieldEquals(own, current.data(), given->slot(const_cast<void*>(source)))) continue;
        void* old = std::malloc(own->size);
        if (!old) break;
        std::memcpy(old, current.data(), own->size);
        if (!ListAppend(t->objects, old)) {
            std::free(old);
            break;
        }
        ListAppend(t->objects, element);
        pairs++;
    }
    // The new value is stored once and shared by all pairs.
    if (pairs) {
        void* value = std::malloc(given->size);
        if (value) ElementFieldRead(source, given, value);
        ListAppend(t->values, value);
    }
    return pairs;
}

// Writes the new value to every recorded element when applied, or each element's own old value
// when undone. Returns the last element visited, or null when there are no pairs, and expects the
// layout PropertyEditRecord builds.
void* PropertyEditWrite(Transaction* t, const char* field)
{
    const void* value = t->values->head ? t->values->head->item : nullptr;
    void* last = nullptr;
    // Advances by two nodes per pair; the test on the second node stops the walk at an incomplete
    // pair.
    for (ListNode* node = t->objects->head; node && node->next; node = node->next->next) {
        void* element = node->next->item;
        const ElementFieldDescriptor* own = ElementFieldNamed(ElementDescriptorFor(element), field);
        const void* written = t->applied ? value : node->item;
        if (own && written) ElementFieldWrite(element, own, written);
        last = element;
    }
    return last;
}

namespace {

// Every element of the floor, openings and anchors after their wall and raster. All
// kinds are walked: a member left behind in a group, task or composite list after its
// floor was freed would dangle.
template <typename Visit>
void EachFloorElement(FloorRecord* floor, Visit visit)
{
    List* lists[] = {floor->beams, floor->posts, floor->curves, floor->dimensions, floor->parts,
                     floor->rasters, floor->slabs, floor->symbols, floor->texts, floor->walls};
    for (List* list : lists) {
        if (!list) continue;
        for (ElementHeader* e : ListItems<ElementHeader>(list)) {
            visit(e);
            // Openings and anchors are in none of the lists above and are reached only through
            // their wall or raster.
            if (e->kind == KIND_WALL) {
                for (ElementHeader* o : ListItems<ElementHeader>(static_cast<WallRecord*>(e)->openings)) visit(o);
            } else if (e->kind == KIND_RASTER) {
                List* anchors = static_cast<RasterRecord*>(e)->anchors;
                if (anchors)
                    for (ElementHeader* a : ListItems<ElementHeader>(anchors)) visit(a);
            }
        }
    }
}

// Flag 1 links at the end of the list; any other value removes, searching from the tail.
void Relink(List* list, void* item, int32_t flag)
{
    if (!list) return;
    if (flag == 1) ListAppend(list, item);
    else ListRemoveItemFromTail(list, item);
}

}  // namespace

// Only the groups' member lists change. Each element keeps its group pointer, and that is how a
// later call with flag 1 finds the group to join again.
void FloorRelinkGroups(FloorRecord* floor, int32_t flag)
{
    if (!floor) return;
    EachFloorElement(floor, [flag](ElementHeader* e) {
        if (e->group) Relink(e->group->members, e, flag);
    });
}

// Does the same for the task lists; elements without a task are skipped.
void FloorRelinkTasks(FloorRecord* floor, int32_t flag)
{
    if (!floor) return;
    EachFloorElement(floor, [flag](ElementHeader* e) {
        TaskRecord* task = ElementGetTask(e);
        if (task) Relink(task->elements, e, flag);
    });
}

void FloorRelinkComposites(FloorRecord* floor, int32_t flag)
{
    if (!floor) return;
    EachFloorElement(floor, [flag](ElementHeader* e) {
        const ElementKindDescriptor* kind = ElementDescriptorFor(e);
        // An element can refer to a composite in up to three roles. Each role is linked and
        // unlinked on its own, so a composite serving as both frame and glazing gets two entries
        // and two removals.
        for (ElementFieldRole role : {ROLE_COMPOSITE, ROLE_FRAME, ROLE_GLAZING}) {
            const ElementFieldDescriptor* field = ElementFieldWithRole(kind, role);
            CompositeRecord* composite = field ? *static_cast<CompositeRecord**>(field->slot(e)) : nullptr;
            if (composite) Relink(composite->users, e, flag);
        }
    });
}
