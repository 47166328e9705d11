#pragma once
// The commit step of every undoable edit. A tool stages its change in a transaction
// (CommitBegin, CommitAdd, CommitAddValue), then one call records it: CommitPush applies it
// through the journal, CommitPushApplied files a change the gesture has made already.
// Whenever the journal applies or undoes a transaction, the type's handler only links,
// unlinks or swaps values; the journal then calls CommitAnnounce, which shows the type's
// done or undone message and refreshes the views its row names. A new transaction type
// is one row of the table in commit.cpp (and its release in the journal, if it owns
// anything).
#include <cstdint>

#include "tools/journal.h"

struct CommitType {
    int32_t type;  // the recording tool's id
    TransactionHandler handler;
    int32_t doneMessage;  // "X is done"; the next message is "X is undone"; 0 shows none
    uint32_t viewMask;    // ViewBit set that UpdateViews redraws; 0 refreshes nothing
    int32_t work;         // RefreshWork asked of UpdateViews
};

// The row of a type, or null for a type without a handler.
const CommitType* CommitTypeFind(int32_t type);
// Puts every row's handler into g_undoHandlers.
void CommitInstallHandlers();
// After t's handler has brought the model in line with t->applied: the done (applied)
// or undone message on the prompt line, then the refresh.
void CommitAnnounce(const Transaction* t);

// A new unapplied transaction of the type; null when memory runs out, and the calls below
// then do nothing with it.
Transaction* CommitBegin(int32_t type);
// Appends a record the transaction acts on, or a value it keeps, in the order the type's
// handler reads them; 0 when t is null or memory runs out.
int32_t CommitAdd(Transaction* t, void* object);
int32_t CommitAddValue(Transaction* t, void* value);
// Records t and applies it: its handler makes the change, then CommitAnnounce.
void CommitPush(Transaction* t);
// Records t as applied without running its handler, for a gesture that has made the
// change itself: the handler runs on later undo and redo only, and the tool reports and
// refreshes itself.
void CommitPushApplied(Transaction* t);
// A tool that finds nothing to record destroys its staged transaction (TransactionDestroy).
// A gesture that turns out to make nothing sound (a wall of zero length) withdraws the
// transaction it pushed at its press: while t is still the journal's newest entry, its
// handler undoes it without a message, and it leaves the journal and is destroyed with
// what it then owns. Returns 0, changing nothing, for any other t.
int32_t CommitDrop(Transaction* t);
