#pragma once
// Values of the scripting language: one cell record for every value and every
// expression, the unique cells, the symbol table and environments.
//
// Cells are owned by the interpreter's collector: a cell that nothing reachable from
// the roots (the global environment, the symbol table, the unique cells, the values the
// evaluator is working on and the slots registered with ScriptRootPush/ScriptGcAddRoot)
// refers to is reclaimed at the evaluator's next safe point. Code outside the
// interpreter that keeps a cell across a nested evaluation must register it. Each
// state (script_state.h) has a pool and a collector of its own: the functions below
// work on the current state's.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "script/script_state.h"

enum ScriptType : int32_t {
    SCRIPT_EMPTY = 0,
    SCRIPT_BOOLEAN = 1,
    SCRIPT_SYMBOL = 2,
    SCRIPT_NUMBER = 3,
    SCRIPT_CHARACTER = 4,
    SCRIPT_STRING = 5,
    SCRIPT_PAIR = 6,
    SCRIPT_PRIMITIVE = 7,
    SCRIPT_COMPOUND = 8,
    SCRIPT_INPUT_PORT = 9,
    SCRIPT_OUTPUT_PORT = 10,
    SCRIPT_END_OF_FILE = 11,
    // The bindings of one procedure call and the environment around them in one cell;
    // never a value of the language.
    SCRIPT_FRAME = 12,
};

// The special forms a keyword symbol introduces (0 for an ordinary symbol).
enum ScriptForm : int32_t {
    SCRIPT_FORM_NONE = 0,
    SCRIPT_FORM_QUOTE,
    SCRIPT_FORM_ASSIGN,
    SCRIPT_FORM_DEFINE,
    SCRIPT_FORM_IF,
    SCRIPT_FORM_FUNCTION,
    SCRIPT_FORM_SEQUENCE,
    SCRIPT_FORM_CONDITION,
    SCRIPT_FORM_LET,
    SCRIPT_FORM_AND,
    SCRIPT_FORM_OR,
    SCRIPT_FORM_ELSE,
};

struct ScriptCell;
typedef ScriptCell* (*ScriptPrimitiveFn)(ScriptCell* arguments);

// 32 bytes: two cells share a cache line, which the collector's walks feel most.
struct ScriptCell {
    int16_t type;   // a ScriptType
    uint16_t mark;  // collector's mark; never seen by the language
    int32_t position;
    union {
        int16_t boolean;
        struct {
            wchar_t* name;
            int32_t form;        // ScriptForm of a keyword
            ScriptCell* global;  // the pair of the global value list holding its value, or null
        } symbol;
        double number;
        wchar_t character;
        wchar_t* string;
        struct {
            ScriptCell* car;
            ScriptCell* cdr;
        } pair;
        struct {
            ScriptPrimitiveFn function;
            // The primitive neither keeps nor returns its operand list (nor a tail of
            // it), only the operands: the evaluator may lend it a list of its own that
            // it takes back when the primitive returns, instead of one from the pool.
            bool borrowsOperands;
            // Whether some texts may not call it (its class in the primitives' table), and
            // its place in that table from 1 (0: not from the table).
            bool guarded;
            uint16_t entry;
        } primitive;
        struct {
            ScriptCell* params;
            ScriptCell* body;
            ScriptCell* env;
        } compound;
        FILE* port;
        struct {
            ScriptCell* vars;
            ScriptCell* vals;
            ScriptCell* next;  // the enclosing environment
        } frame;
    };
};
static_assert(sizeof(ScriptCell) == 32, "a cell is kept to half a cache line");

// The unique cells, the symbol table, the global environment and the keywords of the
// current state (script_state.h), under the names the rest of the system knows them by.
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::emptyList> g_scriptEmptyList{};
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::falseCell> g_scriptFalse{};
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::trueCell> g_scriptTrue{};
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::endOfFile> g_scriptEndOfFile{};
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::ok> g_scriptOk{};
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::symbols> g_scriptSymbols{};
inline constexpr ScriptStateField<ScriptCell*, &ScriptState::globalEnv> g_scriptGlobalEnv{};

// The reader state: the text under evaluation and the reader's place in it; null
// when no text is being evaluated.
inline constexpr ScriptStateField<wchar_t*, &ScriptState::text> g_scriptText{};
inline constexpr ScriptStateField<const wchar_t*, &ScriptState::readPos> g_scriptReadPos{};

// The keyword symbols of each form, in the order Arabic, English, French, Spanish.
inline constexpr ScriptStateField<ScriptCell* [11][4], &ScriptState::keywords> g_scriptKeywords{};

ScriptCell* ScriptCellNew();
ScriptCell* ScriptCons(ScriptCell* car, ScriptCell* cdr);
ScriptCell* ScriptMakeNumber(double value);
ScriptCell* ScriptMakeCharacter(wchar_t c);
ScriptCell* ScriptMakeString(const wchar_t* text);
ScriptCell* ScriptMakePrimitive(ScriptPrimitiveFn function, bool borrowsOperands = false, uint16_t entry = 0,
                                bool guarded = false);
ScriptCell* ScriptMakeProcedure(ScriptCell* params, ScriptCell* body, ScriptCell* env);

ScriptCell* ScriptIntern(const wchar_t* name);
// The same for a name a text makes (the reader's, string->symbol): a new symbol's name is
// charged to the text's account like a string; the empty list when it does not fit.
ScriptCell* ScriptInternCharged(const wchar_t* name);

ScriptCell* ScriptSetupEnvironment();
ScriptCell* ScriptExtendEnvironment(ScriptCell* vars, ScriptCell* vals, ScriptCell* base);
// The environment of a procedure call: as ScriptExtendEnvironment, in one frame cell.
ScriptCell* ScriptCallEnvironment(ScriptCell* vars, ScriptCell* vals, ScriptCell* base);
void ScriptAddBinding(ScriptCell* var, ScriptCell* val, ScriptCell* frame);
void ScriptDefineVariable(ScriptCell* var, ScriptCell* val, ScriptCell* env);
void ScriptSetVariable(ScriptCell* var, ScriptCell* val, ScriptCell* env);
ScriptCell* ScriptLookupVariable(ScriptCell* var, ScriptCell* env);

ScriptCell* ScriptInit();
// Creates the current state's unique cells, keywords and global environment. Calling it
// again starts a fresh interpreter in that state (the old cells become garbage).
void ScriptInitKeywords();

// Safe accessors: the car or cdr of a pair, the empty list for anything else.
inline ScriptCell* ScriptCar(ScriptCell* c) { return c->type == SCRIPT_PAIR ? c->pair.car : g_scriptEmptyList; }
inline ScriptCell* ScriptCdr(ScriptCell* c) { return c->type == SCRIPT_PAIR ? c->pair.cdr : g_scriptEmptyList; }
inline bool ScriptIsPair(const ScriptCell* c) { return c->type == SCRIPT_PAIR; }

// The number of distinct pairs along the cdr chain of a list; a list made circular by
// the pair mutators counts each of its pairs once and sets *cyclic, and *cycle to the
// number of pairs on its cycle (0 for a list that ends).
size_t ScriptListPairs(ScriptCell* list, bool* cyclic = nullptr, size_t* cycle = nullptr);

// Collector. Roots belong to the state current when they are registered; a slot is
// popped or removed while that state is current again.
// Registers the address of a C variable holding a cell as a root until popped (last in, first out).
void ScriptRootPush(ScriptCell** slot);
void ScriptRootPop(size_t count = 1);
// A slot that stays a root for the life of the state (or until removed).
void ScriptGcAddRoot(ScriptCell** slot);
void ScriptGcRemoveRoot(ScriptCell** slot);
// Extra root sets: the function marks each of its cells with ScriptGcMark.
void ScriptGcAddRootMarker(void (*marker)());
void ScriptGcMark(ScriptCell* cell);
// True when enough has been allocated since the last collection to collect again.
bool ScriptGcDue();
// Reclaims every cell not reachable from the roots; only at a point where every live
// cell is rooted.
void ScriptCollect();
// The pool could not grow (the system refused memory, or a capped pool stays full after
// a collection): writes the out-of-memory note once and stops every evaluation under way
// at its next safe point, as an interrupt does. The process goes on.
void ScriptOutOfMemory();
// "[Note 1021] Out of memory!"
constexpr int32_t SCRIPT_OUT_OF_MEMORY_NOTE = 1125;
// Takes back the cells kept for the moment the system refuses memory, if they were spent.
void ScriptReserveRefill();
// Sets the least number of allocations between two collections (tests use 1 to
// collect at every safe point).
void ScriptGcSetMinimumInterval(size_t cells);
// Cells in use after the last collection plus those allocated since.
size_t ScriptLiveCells();
// Cells the pool has taken from the system; it gives them back only with its state.
size_t ScriptPoolCells();
// What the current state really holds: a collection, the strings of the dead cells freed at
// once, then the live cells and the blocks of their strings and of the symbols' names. Its
// cost follows the pool, not what the state made and dropped. Only between evaluations.
uint64_t ScriptLiveBytes();
// Gives a state's whole pool back to the system, strings and symbol names included.
void ScriptPoolRelease(ScriptState& state);

struct ScriptRootGuard {
    size_t count;
    template <typename... Slots>
    explicit ScriptRootGuard(Slots... slots) : count(sizeof...(slots)) { (ScriptRootPush(slots), ...); }
    ~ScriptRootGuard() { ScriptRootPop(count); }
    ScriptRootGuard(const ScriptRootGuard&) = delete;
    ScriptRootGuard& operator=(const ScriptRootGuard&) = delete;
};
