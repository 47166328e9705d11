#pragma once
// Catalogue commands of the knowledge base (tool ids 138-150): concepts, facts of the
// fact base and of the current rule's premises and consequences, and rules. Posted by the
// knowledge page; a fact command's x names its list: 1 the fact base, 2 the current
// rule's premises, 4 its consequences.
struct Transaction;

void ConceptInsertCommand();
void ConceptRenameCommand();
void ConceptUpdateCommand();
void ConceptRemoveCommand();
void FactInsertCommand();
void FactConceptCommand();
void FactRelationCommand();
void FactValueCommand();
void FactCertaintyCommand();
void FactRemoveCommand();
void RuleInsertCommand();
void RuleRenameCommand();
void RuleRemoveCommand();

// Values: the new concept.
void ConceptInsertHandler(Transaction* t);
// Objects: the name; values: the other name (also 149).
void ConceptRenameHandler(Transaction* t);
void RuleRenameHandler(Transaction* t);
// Objects: the integer field; values: the other integer (also 144, 146).
void ConceptUpdateHandler(Transaction* t);
void FactRelationHandler(Transaction* t);
void FactCertaintyHandler(Transaction* t);
// Objects: the concept; values: its index.
void ConceptRemoveHandler(Transaction* t);
// Objects: the new fact.
void FactInsertHandler(Transaction* t);
// Objects: the fact and its former concept; values: the new concept.
void FactConceptHandler(Transaction* t);
// Objects: the fact; values: the other value text.
void FactValueHandler(Transaction* t);
// Objects: the fact.
void FactRemoveHandler(Transaction* t);
// Values: the new rule, then the rule current before.
void RuleInsertHandler(Transaction* t);
// Objects: the rule; values: its index, then the rule current before.
void RuleRemoveHandler(Transaction* t);
