#pragma once
// The undo journal: every change of the model is one Transaction, applied and undone by
// the handler of its type. The journal lists the applied transactions first, then the
// undone ones; recording a new one drops the undone tail.
#include <cstdint>

#include "base/list.h"
#include "base/tool_ids.h"

struct FloorRecord;

struct Transaction {
    List* objects;    // records acted on (property edits: old-value block, record pairs); not owning
    List* values;     // value blocks, vectors, stored records; not owning
    int32_t type;     // id of the recording tool
    int32_t applied;  // 1 while in effect
};

// Brings the model in line with t->applied (1 apply or redo, 0 undo); the journal then
// shows the type's message and refreshes its views (CommitAnnounce).
typedef void (*TransactionHandler)(Transaction* t);
// Frees what a transaction of its type owns in its present applied state; the records
// and blocks it leaves belong to the model.
typedef void (*TransactionRelease)(Transaction* t);

// Filled from the rows of commit.cpp.
extern TransactionHandler g_undoHandlers[TOOL_COUNT];
// One entry per type beside g_undoHandlers; a type with nothing to release keeps null.
// A new transaction type registers its release function here.
extern TransactionRelease g_transactionReleases[TOOL_COUNT];
// Puts both tables back to the types the kernel knows (tests that install their own
// types call it afterwards).
void TransactionTypesReset();

// A new unapplied transaction of type 0 with two empty lists; null when memory runs out.
Transaction* TransactionCreate();
// Frees what the transaction owns, both lists and the record, and nulls the slot; the
// handler is not called. Also the journal's item free function.
void TransactionDestroy(Transaction** slot);

// Drops the undone tail (destroying each dropped transaction), then appends t; 1 then. The
// journal takes t over: without a document to hold it, t is destroyed. While the document
// is shared and no text every copy applies runs (SharedGateRefuses), the journal stays as
// it is: t is reverted without a word when it was applied, then destroyed, and 0 returned.
int32_t JournalPush(Transaction* t);
// Runs t's handler as undone, between the maquette's notes, without a message: a step that
// leaves, or never enters, the journal.
void JournalRevertQuietly(Transaction* t);
// The newest applied transaction, or null. Installed as g_services.JournalLastApplied.
Transaction* JournalFindLastApplied();
// The oldest transaction that is not applied, or null.
Transaction* JournalFirstUnapplied();
// Journal nodes walked by the two searches above since start-up; tests read it to check
// that recording, undo and redo do not walk the history.
extern uint64_t g_journalSteps;
// Redo: applies the oldest undone transaction, or message 56 when there is none. Asks the
// shared records' gate first, as undo does.
void ApplyTransaction();
// Undo: reverts the newest applied transaction, or message 52 when there is none.
void UndoTransaction();

// Installs the journal into the kernel services and makes the open document's journal
// own its transactions. The application calls it at start-up after creating the
// document; tests call it after installing their fake services.
void JournalInstall();

// The save mark. A transaction destroyed while it is the mark leaves an unreachable
// stand-in as the mark, so a later transaction that happens to reuse the freed memory
// can never read as "saved".
void JournalMarkSaved();
// Marks the document as differing from its file without a transaction of its own (a
// merge adds records outside the journal): modified until the next save.
void JournalMarkUnsaved();
// 1 when the newest applied transaction is not the one the document was saved at.
int32_t JournalIsModified();

// Property edits (the value edits of the selection): objects hold pairs of an old-value
// cell and its element, values one new-value cell, each cell as many bytes as the field.
// Appends a pair for each element of the list whose field of that name differs from the
// source record's (the kind's template), then the source's value as the new-value cell;
// elements whose kind lacks the field are passed over. Returns the number of pairs.
int32_t PropertyEditRecord(Transaction* t, const List* elements, const void* source, const char* field);
// Writes into each recorded element's field the new value (t applied) or its own old
// value (undone), pairs from the head. Returns the last element, or null for none.
void* PropertyEditWrite(Transaction* t, const char* field);

// Every element of the floor that has a group (a task; a composite) is appended to
// (flag 1) or removed from (any other flag) that group's members (task's elements;
// composite's users), walls with their openings and rasters with their anchors.
void FloorRelinkGroups(FloorRecord* floor, int32_t flag);
void FloorRelinkTasks(FloorRecord* floor, int32_t flag);
void FloorRelinkComposites(FloorRecord* floor, int32_t flag);
