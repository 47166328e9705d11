#pragma once
// The runner: the interpreter's entry for the rest of the system. Evaluates texts,
// runs the prelude, the project's script, the model and fitness procedures, and writes
// the interpreter's notes and printed values to the console.
//
// The rest of the kernel reaches these through the services (EvaluateScript,
// RunModelProcedure, RunProjectScript, RunFitnessProcedure in base/services.h) once
// ScriptInstallServices has run.
#include <cstddef>
#include <cstdint>

#include "script/script_account.h"
#include "script/script_ports.h"
#include "script/script_state.h"

// Receives each console line of the current state, without its line end. Null (the
// default, before the console exists) drops the lines.
inline constexpr ScriptStateField<void (*)(const wchar_t*), &ScriptState::consoleSink> g_scriptConsoleSink{};

// The application's seams (messages, project text, script page, the view refresh's
// deferral) are the ports of g_scriptPorts (script/script_ports.h); they serve every state.
// Does the model work that waits for the end of the script now (g_scriptPorts.modelWorkNow).
void ScriptModelWorkNow();
// The prelude, evaluated verbatim: the model procedure in four languages and the fitness procedure.
extern const wchar_t* const SCRIPT_PRELUDE;
// Evaluations started from inside an evaluation (a primitive that re-runs the model
// procedure, and so on) nest at most this deep; a deeper one is refused with the
// recursion note (SCRIPT_RECURSION_NOTE).
constexpr int32_t SCRIPT_NESTING_LIMIT = 64;
// "Disconnect from server": what the user's own procedures a refresh or a build runs would
// change of the document while connected (the tools' refusal of a field edit says the same).
constexpr int32_t SCRIPT_CHANGE_WHILE_CONNECTED = 33;

// Writes a note to the console: the message's text and the detail after it. While a text
// from outside is under evaluation (what it set off included), its notes are held and said
// when the outermost such text ends, in the order they first came, each once, with " ×" and
// how many times it came when more than once; holding a new one is charged to the text as a
// line of the console (SCRIPT_WORK_PER_CONSOLE_LINE), finding one held again a look-up.
void ReportInterpreterMessage(int32_t message, const wchar_t* detail);
// The same for a piece of a value the printer writes: never merged with another, held in its
// place among the notes of a text from outside, and dropped once its account no longer pays
// for its line.
void ScriptWritePiece(int32_t message, const wchar_t* detail);
// The progress primitive's gauge: shown while the text that set it runs, and emptied when
// the outermost text ends, a peer's as the user's.
void ScriptShowProgress(int32_t percent);
void ShowScriptPosition(int32_t offset);

// Evaluates a text in the user's state (the current one, or the one a text from outside
// was taken in from, when it sets this off), in that state's global environment.
void ScriptEvaluateScript(const char* text, int32_t print);
// The same for a text from outside the user's own console, editor and project (the
// collaboration server, report links, imported script files), in the restricted state of
// its source (ScriptEvaluateFrom), or in one made for it and dropped after it
// (ScriptEvaluateRestricted), so that nothing it defines or redefines reaches the user's
// definitions; the model primitives reach the document as ever. The primitives that
// launch programs, change settings, servers or the user's name, run menu commands or undo
// what the text did not do refuse, with the note SCRIPT_RESTRICTED_NOTE and their name,
// in it and in whatever it sets off in the user's state (a refresh running the model
// procedure). It stops with a note when its account (script/script_account.h: the steps
// it and what it sets off take, the work and bytes of what it builds) passes its limits or
// its live cells pass SCRIPT_OUTSIDE_CELL_LIMIT; the document keeps what its completed
// steps did.
void ScriptEvaluateRestricted(const char* text, int32_t print);
void ScriptEvaluateFrom(ScriptState* source, const char* text, int32_t print);
// A source of texts from outside (a ScriptSourceKind): a restricted state that keeps what
// the source's texts define for its later texts, and one share that lasts across them
// (ScriptState::share):
// - time: what its texts spend, and what they set off after them (ScriptSourceCharge),
//   is counted in one-second slots of the source clock (g_scriptSourceClock); once it comes
//   within a sixteenth of one text's limit of work (g_scriptOutsideLimits.work) or of
//   processor time in any SCRIPT_SHARE_WINDOW_SECONDS, the share is spent until the window
//   moves on (ScriptSourceShareState, ScriptSourceWait). What a file or a link earns for its
//   length (granted as the reader reaches its bytes) is not counted;
// - memory: what a peer's texts leave in the document (the bytes of what they make and
//   record, the maquette's solids of the elements they make; an element's given back only
//   once its record is freed, never while the journal holds it for undo) counts against
//   g_scriptOutsideLimits.bytes until the document is replaced, over every connection of the
//   document; and with it, for the connection's life, what the source's state holds of
//   theirs (cells, strings, names: measured after a collection, above what the state held
//   when it began, once their allocations call for it, SCRIPT_STATE_MEASURE_FLOOR).
//   What a text makes and drops while it runs counts against that text's limit only.
// Each text's account opens with the whole limits of one text from outside (a peer's memory
// less what its texts keep), so that where a text every copy applies stops depends on its
// units alone, never on when it came. Time only paces: a peer's texts wait while the share of
// time is spent, the collaboration client holding them in order (one that comes anyway runs
// whole all the same); the client ends the connection once the memory share is spent (and
// refuses to connect while the document's is, ScriptPeerMemorySpent), and a text that comes
// anyway then is refused before it is read, with SCRIPT_SOURCE_FULL_NOTE and the source's
// name, said once until a text of it runs again. An imported file or a script link runs because
// the user chose it: within its own limits, never refused for what earlier ones spent; the
// share paces only what its texts set off.
// The model procedure of an imported file or of the links runs on each refresh after the
// user's; a peer's (or a text of no known source's) only at the end of a text of it that asks
// for a refresh, on that text's account, never on a copy's own refreshes, so that every copy
// runs it alike. A refresh runs it restricted and within a share
// of its own for that run (ScriptState::modelShare: g_scriptOutsideLimits.modelWork, about
// 0.2 s, and what is left of the memory share); the first run that spends it switches the
// procedure off, with SCRIPT_MODEL_SWITCHED_OFF_NOTE and the source's name. Its owner ends
// it when the source ends (a peer's connection); a state still evaluating then goes once its
// text is over.
ScriptState* ScriptSourceBegin(int32_t kind);
void ScriptSourceEnd(ScriptState* source);
enum ScriptShareState : int32_t { SCRIPT_SHARE_OPEN, SCRIPT_SHARE_TIME_SPENT, SCRIPT_SHARE_MEMORY_SPENT };
// Where the source's share stands now (null: open).
int32_t ScriptSourceShareState(ScriptState* source);
// What counts against the source's share of memory now (0 for null).
uint64_t ScriptSourceKeptBytes(ScriptState* source);
// True when what the peers' texts left in the document has spent its share of memory: no
// connection to it can apply a peer's text until the document is replaced.
bool ScriptPeerMemorySpent();
// What the peers' texts left in the document, as their share counts it: what their steps
// and the elements they made hold (the maquette's solids of those included) while the
// journal or the document holds them, given back as the records are freed.
uint64_t ScriptPeerDocumentBytes();
// A source's state is measured (a collection and a walk of its pool, charged to the text
// after which it is taken) only once its texts have allocated, since the last measure, a
// quarter of what it held then and at least this much, or a quarter of what its share has
// left: what it keeps can have grown by no more before it counts. The measures taken, ever,
// for tests.
constexpr uint64_t SCRIPT_STATE_MEASURE_FLOOR = 256u << 10;
extern uint64_t g_scriptStateMeasures;
// How long, on the source clock, until a source whose share of time is spent may go on; 0
// when it may now (or when its memory, which no wait renews, is spent).
uint64_t ScriptSourceWait(ScriptState* source);
// Counts the work and processor time of what the source set off outside its texts (the
// refresh it asked for, run as the user's) against its share of time; nothing for a source
// that ended.
void ScriptSourceCharge(ScriptState* source, uint64_t work, uint64_t ns);
// Runs work(data), what a source's texts left for after them that their accounts stopped
// short (the maquette of the elements they made), outside its texts: within an account opened
// as its next text's would be (one text's whole limits), under
// the stop seam of the kernel's long loops, charged to its share as its texts are, and the
// solids made for the elements a peer made charged to those elements. For a source that has
// ended, one text's limits, charged to nobody. What came of it:
enum ScriptFollowUp : int32_t {
    SCRIPT_FOLLOW_UP_DONE,   // the work ran to its end
    SCRIPT_FOLLOW_UP_AGAIN,  // not started while the share of time is spent
    SCRIPT_FOLLOW_UP_NEVER,  // stopped by its limits, or refused memory (said): it would stop again
    SCRIPT_FOLLOW_UP_STOPPED,  // stopped by the user's Escape (a file or a link the user chose)
};
int32_t ScriptSourceFollowUp(ScriptState* source, void (*work)(void*), void* data);
// The innermost source whose text is under evaluation, what it set off included; else null.
ScriptState* ScriptOutsideSource();
// True while the source has begun and not ended.
bool ScriptSourceAlive(const ScriptState* source);
// The document's source of script links (SCRIPT_SOURCE_LINK) or of imported script files
// (SCRIPT_SOURCE_FILE), begun on first use; ScriptDocumentSourcesEnd ends both when the
// document is replaced (new, opened, dropped) or destroyed.
ScriptState* ScriptDocumentSource(int32_t kind);
void ScriptDocumentSourcesEnd();
// A script link the user agreed to: the prelude in the links' state, so that the model
// procedure an earlier link left there is empty again, then the link's text.
void ScriptEvaluateLink(const char* text);
// 32 MB of cells: the data a text keeps lands in model records, not in cells.
constexpr size_t SCRIPT_OUTSIDE_CELL_LIMIT = 1u << 20;
// A script file from outside is text only if every line is UTF-8 without NUL bytes: 1
// when it is; else 0, after writing the note SCRIPT_NOT_TEXT_NOTE with the number of the
// first line that is not (from 1), so that nothing of a damaged file runs. A file checked a
// piece at a time gives the number of each piece's first line; a piece ends after a whole
// character (or at the end of the file).
int32_t ScriptFileIsText(const char* bytes, size_t size, int32_t firstLine = 1);
// "[Note 1028] This line of the file is not UTF-8 text, so nothing of the file was run: line "
constexpr int32_t SCRIPT_NOT_TEXT_NOTE = 1202;
// A script file is held more than once while it is decoded and read (its script, its
// wide text of four bytes a character): past this size it is refused before any of it is
// read. A model of 100,000 walls is a file of about 3 MB.
constexpr int64_t SCRIPT_FILE_SIZE_LIMIT = int64_t{16} << 20;
// 1 when a script file of that many bytes may be read; else 0, after writing the note
// SCRIPT_FILE_TOO_LARGE_NOTE with the limit in megabytes. A negative size (a file whose
// length cannot be told) fits: it is read as empty.
int32_t ScriptFileSizeFits(int64_t size);
// "[Note 1036] This script file is larger than the limit, so nothing of it was run. Limit in megabytes: "
constexpr int32_t SCRIPT_FILE_TOO_LARGE_NOTE = 1210;
// One run of a source's model procedure: 10 million units, about 0.2 s, added to a refresh
// of the user's at most, whatever the source does.
constexpr uint64_t SCRIPT_OUTSIDE_MODEL_WORK_LIMIT = 10000000;
// The budget of a source of texts from outside; tests and the fuzzer lower it to run quickly.
struct ScriptOutsideLimits {
    uint64_t work;         // work units its texts may spend in a window
    uint64_t workPerByte;  // and more for each byte of a file's or a link's text, as it is read
    uint64_t bytes;        // of what its texts leave in the document
    size_t cells;
    uint64_t modelWork = SCRIPT_OUTSIDE_MODEL_WORK_LIMIT;  // work units of one run of its model procedure
};
// A source's texts may spend one text's limit in any this many seconds: one a slot of its share.
constexpr uint64_t SCRIPT_SHARE_WINDOW_SECONDS = ScriptState::Share::SLOTS;
// A source with less than this part of its share left waits (time) or has its texts refused
// (memory).
constexpr uint64_t SCRIPT_SHARE_FLOOR = 16;
constexpr uint64_t SCRIPT_MODEL_SHARE_SHORTEST_NS = 200000000ull * SCRIPT_SLOWER_BUILD;
// "[Note 1032] A source of texts from outside used up its share of time, so its texts are
// refused for a few seconds. Its source: " and the source's name. No longer said: time only
// paces, and a text that comes while the share of time is spent runs whole.
constexpr int32_t SCRIPT_SOURCE_REFUSED_NOTE = 1209;
// "[Note 1033] A source of texts from outside used up its share of memory in this document,
// so its texts are refused. Its source: " and the source's name.
constexpr int32_t SCRIPT_SOURCE_FULL_NOTE = 1212;
extern ScriptOutsideLimits g_scriptOutsideLimits;
// For those primitives: 1, after writing the note with the primitive's name, while a
// text from outside is under evaluation (or what it set off); else 0.
int32_t ScriptRefuseRestricted(const wchar_t* name);
// For the primitives that change the user's session without a journal step (the legend,
// the selection, the inspector's record form and the current tool): 1, after writing the
// restricted note with the primitive's name, while a peer's text, or a text of no known
// source, is under evaluation, what it set off included (the user's next Delete would act
// on a selection a peer made); else 0. A script link the user agreed to and a script file
// the user imported keep them: they act for the user.
int32_t ScriptRefuseFromPeer(const wchar_t* name);
// For undo (redo 0) and redo (redo 1): 1, after writing the restricted note with the
// primitive's name, when a script link or an imported file (not a peer) would undo or
// redo a transaction its text did not make; else 0, the step counted as the text's.
int32_t ScriptRefuseJournalStep(const wchar_t* name, int32_t redo);
// 1 while a text from outside is under evaluation, what it set off included.
int32_t ScriptOutsideTextRunning();
// "[Note 1031] A model procedure from outside used up its share and was switched off. Its
// source: " and the source's name: a peer, an imported script file, a script link.
constexpr int32_t SCRIPT_MODEL_SWITCHED_OFF_NOTE = 1205;
constexpr int32_t SCRIPT_SOURCE_PEER_NAME = 1206;
constexpr int32_t SCRIPT_SOURCE_FILE_NAME = 1207;
constexpr int32_t SCRIPT_SOURCE_LINK_NAME = 1208;
// "[Note 1027] Not allowed in a text from outside: "
constexpr int32_t SCRIPT_RESTRICTED_NOTE = 1201;
// "[Note 1002] String too long!", also for a text too long for its field.
constexpr int32_t SCRIPT_TOO_LONG_NOTE = 1106;
// "[Note 1011] Incomplete expression!"
constexpr int32_t SCRIPT_INCOMPLETE_NOTE = 1115;
// The same in another state, which is current for the time of the call only.
void ScriptStateEvaluate(ScriptState* state, const char* text, int32_t print);
void RunScriptPrelude();
void ScriptRunProjectScript();
void ScriptRunModelProcedure();
void ScriptRunFitnessProcedure();
// 1 when the project's script has given the fitness procedure a body (the prelude's one
// has none, and scoring every result with it would rank nothing).
int32_t ScriptFitnessProcedureDefined();

// Makes the services EvaluateScript, RunModelProcedure, RunProjectScript and
// RunFitnessProcedure reach this runner, and starts the interpreter if it is not running.
void ScriptInstallServices();
