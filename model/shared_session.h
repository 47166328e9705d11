#pragma once
// While the document is shared with the collaboration server, it changes only through the
// session: the texts the server sends (a peer's, or the user's own sent and returned) are
// what every copy applies alike. A change made here in any other way (a tool, a page, a
// script the user runs) would stay on this copy alone, and a peer's later texts, undo
// included, would then act on different documents. This is the one test every such change
// asks: while it holds, the change is refused, said, and nothing is changed.
#include <cstddef>
#include <cstdint>

struct UserRecord;

// "Disconnect from server": what a refused change says on the prompt line.
constexpr int32_t SHARED_CHANGE_REFUSED = 33;

// True when the document is connected and what runs now is not a text every copy applies:
// no text of the session is being applied, or this copy's own run (the user's procedures)
// runs inside one.
bool SharedChangeWouldPart();
// SharedChangeWouldPart, and when it holds, the refusal said on the prompt line. Asked by
// the pages whose rows a text every copy applies reads (SHARED_WRITER_PAGE).
bool SharedChangeRefused();

// What every copy of a shared document holds alike.
enum SharedRecord : uint8_t {
    SHARED_RECORD_JOURNAL,    // the journal's steps
    SHARED_RECORD_USERS,      // the users, in order, and each one's fields but its origin
    SHARED_RECORD_SETTINGS,   // the project's variables and date, the optimiser's sizes
    SHARED_RECORD_SOLIDS,     // the solids texts every copy applied made
    SHARED_RECORD_RANDOM,     // the random stream such texts draw from
};

// Every function that writes a shared record asks the gate under a name of its own. A new
// writer takes a new name here and a row of the table, and the gate's test then runs it.
enum SharedWriter : uint8_t {
    SHARED_WRITER_JOURNAL_PUSH,      // JournalPush: a new step (and the redo steps it drops)
    SHARED_WRITER_JOURNAL_REDO,      // ApplyTransaction
    SHARED_WRITER_JOURNAL_UNDO,      // UndoTransaction
    SHARED_WRITER_JOURNAL_DROP,      // CommitDrop
    SHARED_WRITER_USER_APPEND,       // UserAppend
    SHARED_WRITER_USER_STATUS,       // UserSetStatus
    SHARED_WRITER_VARIABLE,          // a text's (بدول k v)
    SHARED_WRITER_PAGE,              // a page's row a text every copy reads (SharedChangeRefused)
    SHARED_WRITER_SOLID_MOVE,        // moved, turned or scaled in place
    SHARED_WRITER_SOLID_COMBINE,     // emptied into a boolean's result
    SHARED_WRITER_SOLID_ATTRIBUTE,   // tag and name, texture, colour
    SHARED_WRITER_SOLID_SMASH,       // emptied
    SHARED_WRITER_SOLID_REMOVE,      // emptied by its mirror image that takes its place
    SHARED_WRITER_RANDOM_DRAW,       // a draw from a shared text's generator
    SHARED_WRITER_COUNT
};

struct SharedWriterEntry {
    SharedWriter writer;
    SharedRecord record;
    const char* name;
};

// The table of writers, one row per SharedWriter in its order.
const SharedWriterEntry* SharedWriterTable(size_t* count);

// The gate: true, with the refusal said, when the writer may not change its record now
// (SharedChangeWouldPart); else false, and the writer goes on. Every call is counted.
bool SharedGateRefuses(SharedWriter writer);
// How many times the writer asked the gate, and how many it was refused, in this process.
uint64_t SharedGateAsked(SharedWriter writer);
uint64_t SharedGateRefused(SharedWriter writer);

// A date no copy's clock gives (year, month, day).
constexpr int32_t SHARED_SESSION_DATE[3] = {2000, 1, 1};
// Makes the new document a shared session starts from the same on every copy: a new
// document takes its site's date and the project's start date from this copy's clock,
// which another copy may read as another day; both become SHARED_SESSION_DATE. Its users'
// list starts empty on every copy: the local user (its name announced, its origin this
// copy's) is kept beside it as the current user, and the session's texts add the users.
void SharedSessionDocumentBegins();
// The session ended and the document stays: the local user takes the first place in the
// users again (the record of its name the session added, given the local origin, or the
// local record itself).
void SharedSessionDocumentEnds();
// Sets the status of the user at that place of the document's users; 0 when there is none
// or the gate refuses it. (UserAppend asks the gate too.)
int32_t UserSetStatus(uint32_t index, int32_t status);
// Whether the user is this copy's own: the current user when the list holds it, else (while
// connected) the session's record of its name.
bool SharedUserIsLocal(const UserRecord* user);
// The place in the users' list of this copy's own user, or -1 when the list holds none.
int32_t SharedLocalUserIndex();

// Held by the collaboration client while it applies a text the server sent, and by the
// interpreter while it applies a peer's text: a text every copy applies.
class SessionTextApplied {
public:
    SessionTextApplied();
    ~SessionTextApplied();
    SessionTextApplied(const SessionTextApplied&) = delete;
    SessionTextApplied& operator=(const SessionTextApplied&) = delete;

private:
    int32_t outer_;
};

// Held while this copy's own run goes on (the user's procedures, a link's text, Run), even
// inside a text every copy applies: the gate refuses what it would change of the shared
// records.
class SharedOwnRun {
public:
    SharedOwnRun();
    ~SharedOwnRun();
    SharedOwnRun(const SharedOwnRun&) = delete;
    SharedOwnRun& operator=(const SharedOwnRun&) = delete;

private:
    int32_t outer_;
};
