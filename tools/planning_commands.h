#pragma once
// Catalogue commands of the construction plan (tool ids 116-125): which task builds the
// selected elements, where selected tasks hang in the task tree, resources and their
// assignments to tasks. Posted by the inspector and the resource page.
struct Transaction;

void TaskAssignCommand();
void TaskReparentCommand();
void ResourceInsertCommand();
void ResourceRenameCommand();
void ResourceUpdateCommand();
void ResourceRemoveCommand();
void AssignmentInsertCommand();
void AssignmentUpdateCommand();
void AssignmentRateCommand();
void AssignmentRemoveCommand();

// Objects: pairs of element and former task; values: the new task.
void TaskAssignHandler(Transaction* t);
// Objects: pairs of task and former parent; values: the new parent, then each task's
// place among its former parent's children.
void TaskReparentHandler(Transaction* t);
// Objects: the new resource; values: the resource current before.
void ResourceInsertHandler(Transaction* t);
// Objects: the tag; values: the other tag.
void ResourceRenameHandler(Transaction* t);
// Objects: the number field; values: the other number (also 124).
void ResourceUpdateHandler(Transaction* t);
void AssignmentRateHandler(Transaction* t);
// Objects: the resource; values: its index, then the resource current before.
void ResourceRemoveHandler(Transaction* t);
// Values: the new assignment.
void AssignmentInsertHandler(Transaction* t);
// Objects: the assignment and its former task; values: the new task.
void AssignmentUpdateHandler(Transaction* t);
// Objects: the assignment; values: its index in its resource's assignments.
void AssignmentRemoveHandler(Transaction* t);
