/*
 * Changes the document's concepts, facts and rules through commands and the handlers they feed. A
 * command reads the posted row, column, text or value, stops early when something does not fit,
 * and records a transaction. The handler of that type makes the change while t->applied is set and
 * reverses it otherwise, so undo and redo share one code path. Row lookups and the current rule
 * are settled in the command and stored, because handlers may run much later, when the page shows
 * something else.
 */
#include "tools/knowledge_commands.h"

#include <initializer_list>

#include "model/concept.h"
#include "model/fact.h"
#include "model/rule.h"
#include "tools/catalogue_common.h"

using namespace catalogue;

namespace {

// The fact list a fact command names by its list code, or null for another code or
// for the rule lists without a current rule.
List* FactList(int32_t code)
{
    // The codes 1, 2 and 4 are single bits, since FactInsertCommand also ORs the chosen one into
    // the new fact's flags.
    DocumentState* d = g_document;
    switch (code) {
    case FACT_KNOWN: return d->facts;
    case FACT_PREMISE: return d->currentRule ? d->currentRule->premises : nullptr;
    case FACT_CONSEQUENCE: return d->currentRule ? d->currentRule->consequences : nullptr;
    default: return nullptr;
    }
}

// The fact of row y of the list x. A list code the page never sends is refused.
FactRecord* PostedFact()
{
    List* list = FactList(Column());
    if (!list) {
        Refuse(1062, VIEW_EXPERTISE);
        return nullptr;
    }
    return ItemAt<FactRecord>(list, Row());
}

// Only the row picks a concept or rule, which leaves the column free to name a field in
// ConceptUpdateCommand.
ConceptRecord* PostedConcept() { return ItemAt<ConceptRecord>(g_document->concepts, Row()); }
RuleRecord* PostedRule() { return ItemAt<RuleRecord>(g_document->rules, Row()); }

// A removed rule's facts leave their concepts' lists with it, so that the concepts show
// only facts still in the knowledge base.
void ListRuleFacts(RuleRecord* r, bool in)
{
    for (List* list : {r->premises, r->consequences})
        for (FactRecord* f : ListItems<FactRecord>(list)) {
            // A fact without a concept stands in no concept's list. Relinking appends, so undo
            // brings the fact back at the end of the list.
            if (!f->concept) continue;
            if (in) ListAppend(f->concept->facts, f);
            else Unlist(f->concept->facts, f);
        }
}

}  // namespace

void ConceptInsertCommand()
{
    if (!Posted() || Connected()) return;
    PushNamedInsertion<ConceptRecord, ConceptCreate, ConceptDestroy>(TOOL_CONCEPT_INSERTION, true);
}

void ConceptInsertHandler(Transaction* t)
{
    ListInsertionHandler<&DocumentState::concepts>(t);
}

void ConceptRenameCommand()
{
    if (!Posted()) return;
    ConceptRecord* c = PostedConcept();
    if (!c || Connected()) return;
    // The pair holds the address of the name itself and a block with the new text. The handler
    // exchanges the two: renaming A to B leaves A in the block, ready for undo.
    PushPair(TOOL_CONCEPT_RENAME, c->name, NewText(g_toolText));
}

void ConceptRenameHandler(Transaction* t) { TextSwapHandler(t, 0); }
void RuleRenameHandler(Transaction* t) { TextSwapHandler(t, 0); }

void ConceptUpdateCommand()
{
    if (!Posted()) return;
    ConceptRecord* c = PostedConcept();
    if (!c) return;
    int32_t x = Column();
    // The transaction keeps the address of the chosen integer, so one handler serves all three
    // columns without knowing which was edited. A column other than 0, 1 or 2 is refused.
    int32_t* field = x == 0 ? &c->type : x == 1 ? &c->request : x == 2 ? &c->display : nullptr;
    if (!field) return Refuse(1052, VIEW_EXPERTISE);
    if (Connected()) return;
    PushPair(TOOL_CONCEPT_UPDATE, field, NewIndex(static_cast<int32_t>(g_toolValue)));
}

void ConceptUpdateHandler(Transaction* t)
{
    // Exchanging the values is its own inverse, so t->applied need not be looked at here.
    SwapHandlerOf<int32_t>(t);
    UpdateParameterPage();
}
void FactRelationHandler(Transaction* t) { ConceptUpdateHandler(t); }
void FactCertaintyHandler(Transaction* t) { ConceptUpdateHandler(t); }

void ConceptRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    ConceptRecord* c = PostedConcept();
    if (!c) return;
    // A concept with facts stays: the facts would keep a concept the journal frees.
    if (y == 0 || c->facts->count) return Refuse(1055, VIEW_EXPERTISE);
    if (Connected()) return;
    // The row is saved with the concept because undo has to put it back at the same index.
    PushRemoval(TOOL_CONCEPT_REMOVE, c, y);
}

void ConceptRemoveHandler(Transaction* t)
{
    ConceptRecord* c = ListItemAs<ConceptRecord>(t->objects, 0);
    if (t->applied) Unlist(g_document->concepts, c);
    else Relist(g_document->concepts, c, *ListItemAs<int32_t>(t->values, 0));
}

void FactInsertCommand()
{
    if (!Posted()) return;
    DocumentState* d = g_document;
    int32_t code = Column();
    ConceptRecord* c = FindNamed<ConceptRecord>(d->concepts, g_toolText);
    List* list = FactList(code);
    if (!c || !list) return Refuse(1062, VIEW_EXPERTISE);
    if (Connected()) return;
    FactRecord* f = FactCreate();
    if (!f) return;
    // The fact points to its concept but does not yet stand in that concept's list; linking is
    // left to FactInsertHandler.
    f->concept = c;
    for (FactRecord* other : ListItems<FactRecord>(list))
        if (FactCompare(f, other) == 0) {
            // The pointer is cleared first, so that FactDestroy gets a fact with no tie to a
            // concept it never joined.
            f->concept = nullptr;
            FactDestroy(&f);
            return Refuse(1059, VIEW_EXPERTISE);
        }
    // The fact carries its list code and rule itself. The handler receives nothing but the fact,
    // and another rule may be current by the time of an undo or redo.
    f->flags |= code;
    if (code == FACT_PREMISE) f->premiseRule = d->currentRule;
    if (code == FACT_CONSEQUENCE) f->consequenceRule = d->currentRule;
    PushInsertion<FactRecord, FactDestroy>(TOOL_FACT_INSERTION, f, false);
}

void FactInsertHandler(Transaction* t)
{
    FactRecord* f = ListItemAs<FactRecord>(t->objects, 0);
    if (t->applied) FactLink(f);
    else FactUnlink(f);
    UpdateParameterPage();
}

// Mirrors FactInsertHandler: applying a removal unlinks, undoing it links again.
void FactRemoveHandler(Transaction* t)
{
    FactRecord* f = ListItemAs<FactRecord>(t->objects, 0);
    if (t->applied) FactUnlink(f);
    else FactLink(f);
    UpdateParameterPage();
}

void FactConceptCommand()
{
    if (!Posted()) return;
    FactRecord* f = PostedFact();
    if (!f) return;
    ConceptRecord* c = FindNamed<ConceptRecord>(g_document->concepts, g_toolText);
    if (!c) return Refuse(1062, VIEW_EXPERTISE);
    if (Connected()) return;
    // The former concept is read now, before the handler overwrites f->concept, and is what undo
    // returns to.
    PushMove(TOOL_FACT_TYPE, f, f->concept, c);
}

void FactConceptHandler(Transaction* t)
{
    MoveHandler<FactRecord, ConceptRecord, &FactRecord::concept, &ConceptRecord::facts>(t);
    UpdateParameterPage();
}

void FactRelationCommand()
{
    if (!Posted()) return;
    FactRecord* f = PostedFact();
    if (!f) return;
    int32_t relation = static_cast<int32_t>(g_toolValue);
    if (relation < 0 || relation >= FACT_RELATION_COUNT) return Refuse(1062, VIEW_EXPERTISE);
    if (Connected()) return;
    // The ids after TOOL_FACT_TYPE run through the fact's other fields: 144 relation, 145 value
    // text, 146 certainty.
    PushPair(TOOL_FACT_TYPE + 1, &f->relation, NewIndex(relation));
}

void FactValueCommand()
{
    if (!Posted()) return;
    FactRecord* f = PostedFact();
    if (!f || Connected()) return;
    PushPair(TOOL_FACT_TYPE + 2, f->value, NewText(g_toolText));
}

void FactValueHandler(Transaction* t) { TextSwapHandler(t, 0); }

void FactCertaintyCommand()
{
    if (!Posted()) return;
    FactRecord* f = PostedFact();
    int32_t certainty = static_cast<int32_t>(g_toolValue);
    // Both ends are valid, so 0 and 100 pass. Outside that range the command ends without a
    // message, unlike a relation out of range.
    if (!f || certainty < 0 || certainty > 100 || Connected()) return;
    PushPair(TOOL_FACT_TYPE + 3, &f->certainty, NewIndex(certainty));
}

void FactRemoveCommand()
{
    if (!Posted()) return;
    FactRecord* f = PostedFact();
    if (!f || Connected()) return;
    // No row index is recorded, unlike the removals of concepts and rules; undo relies on FactLink
    // alone.
    Transaction* t = CommitBegin(TOOL_FACT_REMOVE);
    if (t && CommitAdd(t, f)) return CommitPush(t);
    TransactionDestroy(&t);
}

void RuleInsertCommand()
{
    if (!Posted() || Connected()) return;
    // The rule current at this moment becomes the second value, which RuleInsertHandler falls back
    // on in undo.
    void* current = g_document->currentRule;
    PushNamedInsertion<RuleRecord, RuleCreate, RuleDestroy>(TOOL_RULE_INSERTION, true, &current);
}

void RuleInsertHandler(Transaction* t)
{
    DocumentState* d = g_document;
    RuleRecord* r = ListItemAs<RuleRecord>(t->values, 0);
    ListInsertionHandler<&DocumentState::rules>(t);
    if (t->applied) return;
    // The page may have made it current: never leave the record the journal frees current.
    if (d->currentRule == r) d->currentRule = ListItemAs<RuleRecord>(t->values, 1);
}

void RuleRenameCommand()
{
    if (!Posted()) return;
    RuleRecord* r = PostedRule();
    if (!r || Connected()) return;
    PushPair(TOOL_RULE_RENAME, r->name, NewText(g_toolText));
}

void RuleRemoveCommand()
{
    if (!Posted()) return;
    int32_t y = Row();
    RuleRecord* r = PostedRule();
    if (!r || Connected()) return;
    void* current = g_document->currentRule;
    PushRemoval(TOOL_RULE_REMOVE, r, y, &current);
}

void RuleRemoveHandler(Transaction* t)
{
    DocumentState* d = g_document;
    RuleRecord* r = ListItemAs<RuleRecord>(t->objects, 0);
    if (t->applied) {
        // Unlisting comes first, so that index 0 below names a remaining rule and not the one
        // being removed.
        Unlist(d->rules, r);
        if (d->currentRule == r) d->currentRule = ListItemAs<RuleRecord>(d->rules, 0);
    } else {
        Relist(d->rules, r, *ListItemAs<int32_t>(t->values, 0));
        // Undo restores the rule that was current at the removal, whichever has been chosen since.
        d->currentRule = ListItemAs<RuleRecord>(t->values, 1);
    }
    ListRuleFacts(r, t->applied == 0);
}
