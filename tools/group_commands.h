#pragma once
// Catalogue commands on groups, their fields and the attribute values of their members
// (tool ids 106-115), posted by the group page, the inspector and the import command.
#include <cstdint>
#include <string>

struct Transaction;

// Path of the tab-separated table the group import reads (the import command fills it);
// any length the file system takes.
extern std::wstring g_csvPath;

void GroupInsertCommand();
void GroupImportCommand();
void GroupRenameCommand();
void GroupAssignCommand();
void GroupRemoveCommand();
void GroupVisibilityCommand();
void FieldInsertCommand();
void FieldUpdateCommand();
void FieldRemoveCommand();
void AttributeUpdateCommand();

// Objects: the new group; values: the group current before.
void GroupInsertHandler(Transaction* t);
// Objects: the group, then its members in order; values: the field-name row, then one
// attribute row per member; each swap exchanges the lists.
void GroupImportHandler(Transaction* t);
// Objects: the group; values: the other tag.
void GroupRenameHandler(Transaction* t);
// Objects: triples of element, former group, attribute list for the other group; values:
// the new group, then the element's place among its former group's members per triple.
void GroupAssignHandler(Transaction* t);
// Objects: the group, then each member's former attribute list; values: the group's
// index, then each member's attribute list for the primary group.
void GroupRemoveHandler(Transaction* t);
// Objects: the visible flag; values: the other flag.
void GroupVisibilityHandler(Transaction* t);
// Objects: the group, then its members; values: the field name, then one empty text per member.
void FieldInsertHandler(Transaction* t);
// Objects: the field-name text; values: the other name.
void FieldUpdateHandler(Transaction* t);
// Objects: the group, the field index, then the members; values: the field name, then
// each member's text of that field.
void FieldRemoveHandler(Transaction* t);
// Objects: the element, then its attribute text; values: the other text.
void AttributeUpdateHandler(Transaction* t);
