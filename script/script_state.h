#pragma once
// The interpreter's state: everything an interpreter keeps from one call to the next
// (its cell pool, unique cells, symbol table, global environment, roots, evaluator
// stack, reader place, interrupt flag and console) in one record, so that several
// interpreters can live side by side, each one value: the project's, the console's, one
// for texts that come from outside.
//
// Every function of the interpreter works on the current state, g_scriptState. A
// state's cells belong to it alone: a cell of one state must never be stored in, or
// evaluated by, another.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/random.h"
#include "script/script_account.h"

struct ScriptCell;

// Collections are due this often while the live set is small, which keeps the pool of
// a script that makes much garbage and keeps little at a few hundred kilobytes.
constexpr size_t SCRIPT_GC_DEFAULT_INTERVAL = 1u << 13;
// Past that, the next collection is due after this many times the cells that survived
// the last one: the pool grows with the live data, and the cost of marking it stays a
// small share of the allocation.
constexpr size_t SCRIPT_GC_GROWTH = 4;

// A run of cells taken from the system at once; it never moves, since the interpreter
// holds raw pointers to cells.
struct ScriptPoolSegment {
    ScriptCell* cells;
    size_t count;
};

// One pending step of the evaluator (script_eval.cpp says what each field holds).
struct ScriptEvalFrame {
    int32_t kind;
    int32_t n;
    size_t base;
    ScriptCell* a;
    ScriptCell* b;
    ScriptCell* c;
    ScriptCell* d;
};

// Where a text comes from. Each source of texts from outside has a restricted state of
// its own, which lives as long as the source: a collaboration peer's as long as its
// connection, the script links' and the imported script files' as long as the document.
enum ScriptSourceKind : int32_t {
    SCRIPT_SOURCE_USER = 0,  // the user's console, editor and project
    SCRIPT_SOURCE_LINK = 1,  // script links of the plug-in server's pages
    SCRIPT_SOURCE_FILE = 2,  // imported script files
    SCRIPT_SOURCE_PEER = 3,  // a collaboration peer, through the server
    SCRIPT_SOURCE_ONCE = 4,  // one text whose state goes with it
};

struct ScriptState {
    // The unique cells, the symbol table and the global environment.
    ScriptCell* emptyList = nullptr;
    ScriptCell* falseCell = nullptr;
    ScriptCell* trueCell = nullptr;
    ScriptCell* endOfFile = nullptr;
    ScriptCell* ok = nullptr;
    ScriptCell* symbols = nullptr;
    ScriptCell* globalEnv = nullptr;
    // The keyword symbols of each form, in the order Arabic, English, French, Spanish.
    ScriptCell* keywords[11][4] = {};

    // The reader: the text under evaluation and the place in it; null between texts.
    wchar_t* text = nullptr;
    const wchar_t* readPos = nullptr;

    // Receives each console line of this interpreter; null drops them.
    void (*consoleSink)(const wchar_t* line) = nullptr;

    // The cell pool. After a collection the used cells are swept lazily, as cells are
    // asked for: segment sweepSegment from sweepAt to sweepEnd, then the later segments;
    // an unmarked cell met there is handed out at once, while it is in the cache. Then
    // the newest segment is handed out from its start (fresh .. freshEnd). A cell is
    // marked when its mark is `epoch`, the number of the last collection, so marks never
    // need clearing; `marked` counts the cells that collection marked.
    std::vector<ScriptPoolSegment> segments;
    size_t poolCells = 0;
    ScriptCell* fresh = nullptr;
    ScriptCell* freshEnd = nullptr;
    size_t sweepSegment = 0;
    ScriptCell* sweepAt = nullptr;
    ScriptCell* sweepEnd = nullptr;
    uint16_t epoch = 1;  // wraps; a stale mark equal to it only keeps a dead cell one round more
    size_t marked = 0;
    size_t liveAfterCollect = 0;
    size_t peakLive = 0;  // the most cells a collection found live since start-up
    size_t allocatedSince = 0;
    uint64_t cellsMade = 0;  // every cell handed out, ever: what a source's texts allocate
    size_t minCollectInterval = SCRIPT_GC_DEFAULT_INTERVAL;
    size_t collectInterval = SCRIPT_GC_DEFAULT_INTERVAL;
    // The blocks of the strings and symbol names the pool holds, until they are swept.
    uint64_t stringBytes = 0;
    // Work the pool and the collector did that the evaluator charges at its next step: the
    // allocator cannot charge where it stands (a charge may write a note, which takes cells).
    uint64_t pendingWork = 0;
    // The evaluator's stack and its pending operands as far as their fresh memory was
    // charged, in frames and operands; the cells handed out as far as they were charged
    // (cellsMade).
    size_t stackCharged = 0;
    size_t operandsCharged = 0;
    uint64_t cellsCharged = 0;

    // The collector's roots besides the cells above and the evaluator's stack.
    std::vector<ScriptCell**> rootStack;
    std::vector<ScriptCell**> globalRoots;
    std::vector<void (*)()> rootMarkers;
    std::vector<ScriptCell*> markStack;

    // Interning index beside the symbol list: names point into the symbols' own
    // buffers, which are never freed while the symbol table holds them.
    std::unordered_map<std::wstring_view, ScriptCell*> symbolIndex;
    // The global frame whose bindings the symbols index.
    ScriptCell* indexedFrame = nullptr;

    // The evaluator's pending work and the operands of the applications under way.
    std::vector<ScriptEvalFrame> stack;
    std::vector<ScriptCell*> operands;
    bool interrupted = false;

    // How deep evaluations of texts are nested in this state.
    int32_t nesting = 0;

    // A state made for texts from outside (ScriptEvaluateRestricted, a source's state)
    // knows the state it was made for: what the text sets off there (a view refresh running
    // the model procedure, a part's script) runs in that one, never in this.
    ScriptState* home = nullptr;
    // Where the texts this state evaluates come from (ScriptSourceKind); SCRIPT_SOURCE_USER
    // for the user's own states.
    int32_t source = 0;
    // Set when the source ended while one of its texts was still under evaluation: the
    // state goes once that evaluation is over.
    bool ended = false;
    // What the random primitive of a source's texts draws from, seeded alike on every copy
    // (script_runner.cpp): never the user's generator, which the user's draws move on.
    RandomStream random;
    // An imported file's or the links' model procedure runs on every refresh of the user,
    // without the user asking (a peer's runs with its texts alone): each run is charged to this account, opened afresh with a small share of work
    // (about 0.2 s) and what is left of the source's share of memory. Once a run spends it,
    // the procedure is switched off for the life of the source, with a note naming the
    // source: a runaway taxes one refresh, not every one.
    ScriptAccount modelShare;
    bool modelSwitchedOff = false;
    // What the source's texts have spent, across texts (script_runner.h): their work and
    // processor time in each of the last seconds of the source clock, the bytes they left in
    // the document over the source's life, and what its own state holds beyond what it held
    // when the source began (measured once its texts have allocated enough since the last
    // measure to change it much); and whether the refusal of its texts has been said since a
    // text of it last ran.
    struct Share {
        static constexpr int SLOTS = 10;  // one a second of the window
        uint64_t second[SLOTS] = {};  // the clock's second each slot holds, plus one; 0: none
        uint64_t work[SLOTS] = {};
        uint64_t ns[SLOTS] = {};
        uint64_t bytes = 0;
        uint64_t stateBaseline = 0;
        uint64_t stateBytes = 0;
        uint64_t cellsAtMeasure = 0;     // the state's cellsMade when it was last measured
        uint64_t stringsUnmeasured = 0;  // string blocks its texts made since then
        bool refusalSaid = false;
        // A text of it was stopped for memory while it kept more than half its share: what is
        // left is too little for its texts, whatever part of it the rule of a sixteenth sees.
        bool memoryStopped = false;
    } share;
    // The live cells a text from outside may keep (0: no limit); its time and the rest of
    // its memory are held by its account (script/script_account.h).
    size_t cellLimit = 0;
    // Set when the pool could not grow (or grew past cellLimit) until the next safe point,
    // which collects and then stops the evaluation if the live cells still do not fit.
    bool collectNow = false;
    bool outOfMemory = false;
    // Cells kept back for the moment the system refuses memory: handed out until the
    // evaluation reaches its next safe point and stops.
    ScriptCell* reserve = nullptr;
    size_t reserveCount = 0;

    ScriptState() = default;
    ~ScriptState();
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;
};

// The current state; never null. The process starts with a state of its own current,
// the one the application and the project use.
extern ScriptState* g_scriptState;

// A new interpreter, started (unique cells, keywords, global environment and
// primitives) and ready to evaluate; the current state does not change.
ScriptState* ScriptStateCreate();
// Frees a state made by ScriptStateCreate with every cell, string and symbol of its
// pool. When it is current, the process's own state becomes current. The process's own
// state is never freed (null and it are ignored).
void ScriptStateDestroy(ScriptState* state);
// Makes a state current (null changes nothing) and returns the one that was; callers
// put that one back when they are done, before returning to an evaluation of the other.
ScriptState* ScriptStateSelect(ScriptState* state);
// The process's own state.
ScriptState* ScriptStateDefault();
// The user's state behind the current one: the current state itself, or the state a
// sandbox for a text from outside was made for.
ScriptState* ScriptStateHome();

// Whether the state's texts are applied by every copy of a shared document alike: a peer's,
// or those of no known source, which nobody of this copy chose to run. What such a text reads
// must be what every copy shares (the document and the source's own state): never what a
// copy holds of its own (the user's variables, templates, current task, date, language).
inline bool ScriptStateEveryCopy(const ScriptState* state)
{
    return state->source == SCRIPT_SOURCE_PEER || state->source == SCRIPT_SOURCE_ONCE;
}
// The same for the text under evaluation (the current state's).
inline bool ScriptEveryCopyText() { return ScriptStateEveryCopy(g_scriptState); }

// A name that stands for one member of the current state wherever a variable of that
// name was used: read, assigned, dereferenced, indexed and called like the member.
template <typename T, T ScriptState::*Member>
struct ScriptStateField {
    operator T&() const { return g_scriptState->*Member; }
    T& operator=(T value) const { return g_scriptState->*Member = value; }
    decltype(auto) operator->() const { return g_scriptState->*Member; }
    decltype(auto) operator[](size_t i) const { return (g_scriptState->*Member)[i]; }
};
