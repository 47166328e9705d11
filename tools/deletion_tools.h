#pragma once
// The deletion tool (48) removes the selection and the object pressed on in one undoable
// step; on a deletable vertex of a curve or slab it hands over to the delete-vertex tool
// (49), which removes that one vertex and hands back. While connected both send their
// step to the collaboration server instead.
#include <string>

#include "base/list.h"

struct Transaction;

void ToolDelete();
void ToolDeleteVertex();

// Objects: the deleted records, unlinked from the last to the first and linked back from
// the first to the last; values: one position block per deleted task (its place among
// its parent's children), filled by the handler.
void DeleteHandler(Transaction* t);
// Applied: the deleted records, tasks first given back the lists they lent the root
// task and their parent; always: the position blocks.
void DeleteRelease(Transaction* t);
// Object: the curve or slab; values: a one-int block with the index, then the point node.
void DeleteVertexHandler(Transaction* t);

// The script call that deletes the listed records: "(حذف" with " id" for each, then ")".
std::wstring DeletionCommandText(const List* objects);
