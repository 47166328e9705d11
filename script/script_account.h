#include "base/work_prices.h"
#pragma once
// One account per evaluation of a text, of what it really costs: time, counted in work
// units (one evaluator step is one unit, in whichever state it runs, so that the user's
// procedures a text sets off, such as the model procedure of a refresh, are charged by
// their real steps; each primitive's work is charged in proportion to the vertices, faces
// and elements it makes or compares), and memory (the bytes of the solids and elements it
// makes; its cells are counted by its state's pool).
//
// Units decide: the same text stops at the same place on every machine. An account with a
// limit of work also has a deadline in processor time (the clock below). For a file or a
// link the user chose, it is a backstop for work charged below its cost; for a text every
// copy of a shared document applies it is only a guard against such a fault of ours, set
// far beyond what its units take on any machine (SCRIPT_GUARD_FACTOR), and when it acts the
// copy says it may now differ from the others (SCRIPT_COPY_MAY_DIFFER_NOTE). Whoever
// evaluates, with a limit or without, reads Escape by the same clock while the work goes
// on, inside long primitives as between steps, but for the texts every copy applies.
#include <cstddef>
#include <cstdint>


struct SolidRecord;

struct ScriptAccount {
    uint64_t work = 0;
    uint64_t workLimit = 0;  // 0: bounded only by Escape
    uint64_t bytes = 0;
    uint64_t byteLimit = 0;  // 0: bounded only by the memory the system gives
    // The clock's reading (g_scriptClock) past which the account is spent; 0: none. Set
    // through ScriptSetDeadline, which makes it a guard for an account every copy applies.
    uint64_t deadline = 0;
    // Set once a limit is passed: every evaluation under way stops at its next step.
    bool spent = false;
    // The allowance for the length of a text the user chose to run (an imported file, an
    // accepted link): this many units for each byte of `lengthText`, granted to the limit
    // (and its processor time to the deadline) as the reader reaches those bytes, so that a
    // long text whose first expression loops gains nothing by what follows it. `granted`
    // is what has been added so far.
    uint64_t workPerByte = 0;
    const wchar_t* lengthText = nullptr;
    uint64_t granted = 0;
    // Of `bytes`, what the text makes in its own state (strings, names): held against its
    // limit while it runs, but what stays of it is measured in the state once it ends.
    uint64_t passing = 0;
    // What the text's deletions gave back, by the estimate the deleted elements are charged.
    uint64_t freed = 0;
    // Set when it was spent by its memory (the note SCRIPT_MEMORY_BUDGET_NOTE).
    bool memoryStop = false;
    // A text every copy of a shared document applies (a peer's, or one of no known source):
    // its limits alone bound it, never the user's keys, so that every copy applies it
    // alike. A file or a link the user chose to run is the user's to stop.
    bool everyCopy = false;
};

// The account of the outermost text under evaluation; null between texts.
extern ScriptAccount* g_scriptAccount;

// The account a text from outside gets. The unit is one evaluator step: about 17-20 ns of
// one core of the 2-core machines the program is tested on (bench/script_account.cpp
// measures every figure below, in processor time, on a loaded machine); every other work is
// charged in units of the same time (bench/unit_cost.cpp holds each family beside the loop).
// - 90 million units, about 1.5-1.8 s: a runaway stops with a note within about 2 s of
//   one core, and any ordinary script link or peer's step fits many times over.
// - 64 units more for each byte of the text. A flat text cannot loop, so its cost is
//   bounded by its length; what it may cost per byte is set by walls, the commonest
//   ordinary work: a wall call of about 35 bytes is charged about 500 units, its change and
//   its build. 100,000 wall
//   calls (3.5 MB) really take 2.2 s, more than the base limit; the text's 235 million
//   units of allowance hold them with room to spare, while a text whose calls cost much
//   for their length (a sphere of 65,536 vertices in 12 characters) gains nothing by it.
//   The size limit of script files bounds the length, and with it the allowance.
// - 480 MB of solids and elements, which with the sandbox's 32 MB of cells keeps a
//   runaway within 512 MB of growth.
constexpr uint64_t SCRIPT_OUTSIDE_WORK_LIMIT = 90000000;
constexpr uint64_t SCRIPT_OUTSIDE_WORK_PER_BYTE = 64;
constexpr uint64_t SCRIPT_OUTSIDE_BYTE_LIMIT = 480ull << 20;

// The processor time of the evaluating thread, in nanoseconds: the clock of deadlines and
// of reading Escape. A test may put its own clock in its place.
extern uint64_t (*g_scriptClock)();
uint64_t ScriptThreadClock();

// Every this many units of work (evaluator steps, or units charged inside a primitive)
// the clock is read: about 80 us of steps, so that reading it costs well under 1% of the
// work it watches.
constexpr uint64_t SCRIPT_POLL_UNITS = 4096;
// Escape is read once this much processor time has passed since it was last read (and at
// the first poll of a text): a held key stops the text within a small fraction of a second,
// however heavy each step is, and asking the window system costs nothing next to the work.
constexpr uint64_t SCRIPT_ESCAPE_READ_NS = 20000000;
// The processor time an account with a work limit has: what its units stand for (the
// unit's cost, below), but never less than 1.8 s, what the limit of a short text stands
// for, so that a small limit is still met by its units first. A runaway of a short file or
// link the user chose stops within 2 s of one core, however little its work is charged; a
// text every copy applies gets SCRIPT_GUARD_FACTOR times as much. Builds with sanitizers
// run everything several times slower, and get that much more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t SCRIPT_SLOWER_BUILD = 4;
#else
constexpr uint64_t SCRIPT_SLOWER_BUILD = 1;
#endif
constexpr uint64_t SCRIPT_NS_PER_UNIT = 20 * SCRIPT_SLOWER_BUILD;
constexpr uint64_t SCRIPT_SHORTEST_DEADLINE_NS = 1800000000ull * SCRIPT_SLOWER_BUILD;
// The deadline of an account whose work limit is `workLimit`, opened now; none (0) for no
// limit, or one past the clock's range.
uint64_t ScriptDeadline(uint64_t workLimit);
// The processor time that many units stand for, but at least `shortest`.
uint64_t ScriptDeadlineSpan(uint64_t workLimit, uint64_t shortest);
// How far beyond the time its units stand for the deadline of an account every copy
// applies lies: every primitive is charged at least its cost, so the units end such a
// text long before, on a copy many times slower or busier than this one; the deadline
// only ends what a fault of ours charges below its cost.
constexpr uint64_t SCRIPT_GUARD_FACTOR = 20;
// Gives the account (its everyCopy set first) its deadline for `workLimit` units from
// `now`: the span ScriptDeadlineSpan(workLimit, shortest), SCRIPT_GUARD_FACTOR times that
// for an account every copy applies.
void ScriptSetDeadline(ScriptAccount* account, uint64_t now, uint64_t workLimit, uint64_t shortest);
// "[Note 1037] A text from outside ran far past the time its work should take and was
// stopped: this copy of the shared document may now differ from the others!": the guard of
// an account every copy applies acted, which its units alone should have ended.
constexpr int32_t SCRIPT_COPY_MAY_DIFFER_NOTE = 1213;
// Grants the open account the allowance for `bytes` more bytes of its own text read
// (ScriptAccount::workPerByte); nothing when it has none.
void ScriptGrantLength(uint64_t bytes);

// The monotonic time of the machine, in nanoseconds: the clock over which a source's share
// of time is counted (texts of one source may spend one text's limit in any
// SCRIPT_SHARE_WINDOW_SECONDS). A test may put its own clock in its place.
extern uint64_t (*g_scriptSourceClock)();
uint64_t ScriptMonotonicClock();

// Reads the clock: a passed deadline spends the account (with the note of its steps, or
// for an account every copy applies SCRIPT_COPY_MAY_DIFFER_NOTE), a held Escape interrupts
// (with its note) what is not every copy's. The evaluator calls it
// every SCRIPT_POLL_UNITS steps, ScriptCharge whenever that much has been charged since.
void ScriptPoll();
// How many evaluations Escape has stopped, ever: whoever runs the user's work compares it
// before and after.
extern uint64_t g_scriptEscapeStops;
// Units of work left before the next poll.
extern int64_t g_scriptPollCredit;
// Makes the next poll come at once and read Escape (a new outermost text).
void ScriptPollRestart();

// What a solid costs: building one takes about two steps' time for each vertex and face (a
// sphere of 65,536 vertices and 130,560 faces, 26 ms), besides the fresh memory of its
// records (ScriptFreshMemoryWork of its bytes); and it holds its records with their list
// links and the allocator's headers (the count comes within 15% of the growth of the
// resident set, above it).
uint64_t ScriptSolidWork(const SolidRecord* solid);
// The vertices and faces of a solid, what its work and a visit of it count.
uint64_t ScriptSolidItems(const SolidRecord* solid);
uint64_t ScriptSolidBytes(const SolidRecord* solid);
// What a prism of that many corners takes (a box has four): what the maquette makes of a
// wall, a post or a slab is counted as one before it is made.
uint64_t ScriptPrismBytes(uint64_t corners);

// What a change of the document costs (a recorded step, undo, redo, a posted tool): its
// transaction, its handler's linking (a wall's ends are joined through its floor's index
// of ends, so the cost does not grow with the document) and its journal entry: about 4 us
// and a kilobyte for a wall (bench/unit_cost.cpp); what the maquette then builds of it is
// charged by the build as it goes.
// A change also holds what it carries: each point of a curve's path or of a slab's
// contours is a node with its (empty) neighbour list and its link in the path, and the
// views hold it again in the arrays they draw it from, as much again (curves of 20,001
// points a peer made took about 240 bytes a point of the resident set while the journal
// held them, about 440 while the views drew them); each object or value of the step is a
// link in the journal's lists. Building a curve's point and recording it takes about 37 ns
// (a curve of 100,000 points, 3.7 ms): two units, and as much again for the views that
// draw it.
uint64_t ScriptPathPointBytes();
uint64_t ScriptListLinkBytes();

// A string or a symbol's name of `characters` characters: its buffer (with the terminator
// and the allocator's header) is charged before it is made, and copying it as work. What
// a collection gives back is not refunded: the account counts what was taken, so a text
// that makes strings without end stops at its limit even when it keeps none of them. Those
// bytes pass (ScriptAccount::passing): a source's share counts what of them its state
// still holds once the text ends.
bool ScriptChargeCharacters(size_t characters);
// The block a string or a name of that many characters takes.
uint64_t ScriptCharactersBytes(size_t characters);
// A pass over a string (hashing or comparing it, narrowing it) takes about 0.3-2 ns a
// character: a primitive that makes one is charged a unit for each this many characters.
// A new symbol besides its name's characters: its place in the state's index and list.
// Reading a number from a string (a pass to narrow it and the conversion of its digits,
// about 1 us for 300 digits and 1 ns a digit beyond) is charged this many units, and a unit
// for each two characters of the string.
// Writing a number takes longer the more digits it has before its point, as their square
// (a number of 309 digits takes 13 us, one of 101 digits 3 us, one of 21 digits 0.6 us):
// two units a digit, and a unit for each 128 of the digits' square.
uint64_t ScriptNumberWriteWork(double value);
// The reader's work for each character it reads: a text of lists of numbers is read and
// evaluated at about 35 ns a character (10 MB in 0.38 s). It is well below the allowance
// of a text from outside for each byte of its length (SCRIPT_OUTSIDE_WORK_PER_BYTE): a text
// is never stopped for being read, however long.
static_assert(SCRIPT_READ_WORK_PER_CHARACTER * 8 <= SCRIPT_OUTSIDE_WORK_PER_BYTE,
              "reading a text takes a small part of what its length allows");

// Memory a record takes costs its pages (a fault, zeroing) beside the work that fills it: a
// unit for each this many bytes.
inline uint64_t ScriptFreshMemoryWork(uint64_t bytes) { return bytes / SCRIPT_FRESH_BYTES_PER_UNIT; }
// A state's pool and stacks grow in large blocks the system maps afresh, every page of them a
// fault the first time it is touched; a fault takes the system's time, which a faster
// processor does not shorten: a unit for each this many bytes, charged where a pool or a
// stack grows, whichever steps made it grow.
inline uint64_t ScriptFreshPagesWork(uint64_t bytes) { return bytes / SCRIPT_FRESH_PAGE_BYTES_PER_UNIT; }
// A collection reads every cell it finds alive, to the text whose allocations called for it.
// A few live cells stay in the processor's cache between collections and are read at the
// pace of a step; beyond that each cell is a miss after another along a list, at the pace
// of the memory, which a faster processor does not shorten.
inline uint64_t ScriptMarkingWork(uint64_t marked)
{
    const uint64_t cached = marked < SCRIPT_CACHED_MARKED_CELLS ? marked : SCRIPT_CACHED_MARKED_CELLS;
    return cached * SCRIPT_WORK_PER_MARKED_CELL + (marked - cached) * SCRIPT_WORK_PER_MISSED_CELL;
}
// Each cell handed out is swept past and filled: a unit for each this many, charged with the
// steps that took them (a plain loop's numbers and calls included).

// "[Note 1029] A text from outside used up its share of memory and was stopped!"
constexpr int32_t SCRIPT_MEMORY_BUDGET_NOTE = 1203;

// Charges the open account (none open: free). False, after writing the note of the limit
// passed once and stopping every evaluation under way, when the charge does not fit or the
// evaluation is to stop (Escape, a passed deadline); the caller then leaves undone the work
// it was about to do.
bool ScriptCharge(uint64_t work, uint64_t bytes);
// Charges `units` of work a primitive does as it goes (see script_walk.h); false: stop now.
inline bool ScriptWork(uint64_t units) { return ScriptCharge(units, 0); }
// Charges the solid to the open account before it is appended to the document; false
// when it does not fit, and the caller destroys it instead.
bool ScriptChargeSolid(const SolidRecord* solid);
// Charges a record a primitive appends to the document's lists (a quadric's node, a user)
// before it is made: `bytes` of it, its allocator's header and its link in the list, kept
// (they count against the text's limit and its source's share like an element's), and as
// work `work` for what the record stands for, SCRIPT_WORK_PER_RECORD for making and
// linking it, and its memory by its bytes. Memory kept is fresh, every page of it faulted
// for it alone (SCRIPT_KEPT_RECORD_BYTES_PER_UNIT). False when it does not fit, and the
// record is not made.
bool ScriptChargeRecord(uint64_t bytes, uint64_t work = 0);
