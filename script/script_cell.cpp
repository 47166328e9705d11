#include "script/script_cell.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cwchar>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/work_prices.h"
#include "script/script_account.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"

namespace {

// Keyword spellings by form (rows) and language (Arabic, English, French, Spanish).
const wchar_t* const kKeywordNames[11][4] = {
    {L"ثابت", L"constant", L"constante", L"constante"},
    {L"غير", L"change", L"changes", L"cambio"},
    {L"عرف", L"state", L"retiens", L"reten"},
    {L"إذا", L"if", L"si", L"sí"},
    {L"دالة", L"function", L"fonction", L"función"},
    {L"جمع", L"gather", L"associes", L"asocia"},
    {L"شرط", L"condition", L"condition", L"condición"},
    {L"إجعل", L"allow", L"permets", L"permitir"},
    {L"و", L"and", L"et", L"y"},
    {L"أو", L"or", L"ou", L"o"},
    {L"وإلا", L"else", L"sinon", L"sino"},
};

// ---- Cell pool. Cells live in segments that never move, since the interpreter holds
// raw pointers to them; free cells are chained through pair.cdr. The pool starts small
// and each new segment doubles it. The newest segment is handed out from its start,
// so a page of it is touched only when its cells are first needed: a small script
// costs a few pages, not the whole pool.
constexpr size_t kFirstSegmentCells = 4096;
constexpr size_t kLargestSegmentCells = 1u << 18;
// Cells kept back for the moment the system refuses memory, and the step by which a
// capped pool grows past its cap until the next safe point.
constexpr size_t kReserveCells = 4096;

// A string that could not be copied reads as empty; it is never freed.
wchar_t kNoText[1] = {0};

// What a string or a name held by the pool is counted (ScriptState::stringBytes).
void Uncount(ScriptState& state, const wchar_t* text)
{
    uint64_t& held = state.stringBytes;
    held -= std::min<uint64_t>(held, ScriptCharactersBytes(wcslen(text)));
}

void FreeCellContents(ScriptState& state, ScriptCell* c)
{
    if (c->type == SCRIPT_STRING) {
        if (c->string == kNoText) return;
        Uncount(state, c->string);
        free(c->string);
    } else if (c->type == SCRIPT_SYMBOL) {
        Uncount(state, c->symbol.name);
        free(c->symbol.name);  // only symbols of a discarded table
    }
}

// The cells of a segment that have been handed out at least once: all of them but in
// the newest segment.
ScriptCell* UsedEnd(const ScriptState& state, const ScriptPoolSegment& segment)
{
    return &segment == &state.segments.back() ? state.fresh : segment.cells + segment.count;
}

// Makes segment `index` the one being swept, over its used cells.
void SweepSegment(ScriptState& state, size_t index)
{
    const ScriptPoolSegment& segment = state.segments[index];
    state.sweepSegment = index;
    state.sweepAt = segment.cells;
    state.sweepEnd = UsedEnd(state, segment);
}

void AddSegment(ScriptState& state)
{
    size_t count = state.poolCells < kFirstSegmentCells     ? kFirstSegmentCells
                   : state.poolCells > kLargestSegmentCells ? kLargestSegmentCells
                                                            : state.poolCells;
    if (state.cellLimit) {
        // Past the cap the pool grows by small steps only until the next safe point,
        // where a collection decides whether the evaluation can go on.
        if (state.poolCells >= state.cellLimit) {
            count = kReserveCells;
            state.collectNow = true;
            // Something that never reaches a safe point (the reader in a huge datum, a
            // primitive over a huge list) is stopped at once.
            if (state.poolCells >= state.cellLimit + state.cellLimit / 8) ScriptOutOfMemory();
        } else if (count > state.cellLimit - state.poolCells) {
            count = state.cellLimit - state.poolCells;
        }
    }
    // Not cleared: a cell is written when it is handed out, and not before.
    ScriptCell* cells = static_cast<ScriptCell*>(malloc(count * sizeof(ScriptCell)));
    if (!cells) {
        // Nothing left to go on with even to the next safe point: the evaluation under
        // way unwinds to its text, which stops there.
        if (!state.reserve) throw std::bad_alloc();
        cells = state.reserve;
        count = state.reserveCount;
        state.reserve = nullptr;
        state.reserveCount = 0;
        ScriptOutOfMemory();
    }
    state.segments.push_back(ScriptPoolSegment{cells, count});
    state.pendingWork += ScriptFreshPagesWork(count * sizeof(ScriptCell));
    // The sweep has passed every older segment; it stays at the end of this one.
    state.sweepSegment = state.segments.size() - 1;
    state.sweepAt = state.sweepEnd = nullptr;
    state.poolCells += count;
    state.fresh = cells;
    state.freshEnd = cells + count;
    if (!state.reserve && !state.outOfMemory) ScriptReserveRefill();
}

ScriptCell* NewSymbol(const wchar_t* name)
{
    size_t length = wcslen(name);
    wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (!copy) {
        // The evaluation stops at its next safe point; until then the name reads as √.
        ScriptOutOfMemory();
        return g_scriptOk ? static_cast<ScriptCell*>(g_scriptOk) : g_scriptEmptyList;
    }
    wmemcpy(copy, name, length + 1);
    g_scriptState->stringBytes += ScriptCharactersBytes(length);
    ScriptCell* symbol = ScriptCellNew();
    symbol->type = SCRIPT_SYMBOL;
    symbol->symbol.name = copy;
    symbol->symbol.form = SCRIPT_FORM_NONE;
    symbol->symbol.global = nullptr;
    ScriptState& state = *g_scriptState;
    state.symbols = ScriptCons(symbol, state.symbols);
    state.symbolIndex.emplace(std::wstring_view(copy, length), symbol);
    return symbol;
}

void SetIndexedFrame(ScriptCell* frame)
{
    g_scriptState->indexedFrame = frame;
    for (ScriptCell* s = g_scriptSymbols; s && s->type == SCRIPT_PAIR; s = s->pair.cdr) s->pair.car->symbol.global = nullptr;
}


}  // namespace

ScriptCell* ScriptCellNew()
{
    ScriptState& state = *g_scriptState;
    ScriptCell* c;
    for (;;) {
        // The sweep: a cell that the last collection marked is live; any other is free.
        while (state.sweepAt != state.sweepEnd) {
            c = state.sweepAt++;
            if (state.sweepEnd - c > 8) __builtin_prefetch(c + 8, 1);
            if (c->mark == state.epoch) continue;
            if (c->type == SCRIPT_STRING || c->type == SCRIPT_SYMBOL) FreeCellContents(state, c);
            c->type = -1;
            goto found;
        }
        if (state.sweepSegment + 1 >= state.segments.size()) break;
        SweepSegment(state, state.sweepSegment + 1);
    }
    if (state.fresh == state.freshEnd) AddSegment(state);
    c = state.fresh++;
found:
    ++state.allocatedSince;
    ++state.cellsMade;
    c->mark = 0;
    c->position = (state.text && state.readPos) ? static_cast<int32_t>(state.readPos - state.text) : 0;
    return c;
}

ScriptCell* ScriptCons(ScriptCell* car, ScriptCell* cdr)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_PAIR;
    c->pair.car = car;
    c->pair.cdr = cdr;
    return c;
}

ScriptCell* ScriptMakeNumber(double value)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_NUMBER;
    c->number = value;
    return c;
}

ScriptCell* ScriptMakeCharacter(wchar_t ch)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_CHARACTER;
    c->character = ch;
    return c;
}

ScriptCell* ScriptMakeString(const wchar_t* text)
{
    if (!text) text = L"";
    size_t length = wcslen(text);
    // Charged to the text under evaluation before it is taken; one that does not fit
    // stops the text (the account's note is written) and yields the empty list.
    if (!ScriptChargeCharacters(length)) return g_scriptEmptyList;
    wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (copy) {
        wmemcpy(copy, text, length + 1);
        g_scriptState->stringBytes += ScriptCharactersBytes(length);
    } else {
        ScriptOutOfMemory();
        copy = kNoText;
    }
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_STRING;
    c->string = copy;
    return c;
}

ScriptCell* ScriptMakePrimitive(ScriptPrimitiveFn function, bool borrowsOperands, uint16_t entry, bool guarded)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_PRIMITIVE;
    c->primitive.function = function;
    c->primitive.borrowsOperands = borrowsOperands;
    c->primitive.guarded = guarded;
    c->primitive.entry = entry;
    return c;
}

ScriptCell* ScriptMakeProcedure(ScriptCell* params, ScriptCell* body, ScriptCell* env)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_COMPOUND;
    c->compound.params = params;
    c->compound.body = body;
    c->compound.env = env;
    return c;
}

namespace {

// The symbol of that name, made (its name charged first when `charged`) when there is none.
ScriptCell* Intern(const wchar_t* name, bool charged)
{
    if (!name) name = L"";
    const auto& index = g_scriptState->symbolIndex;
    const size_t length = wcslen(name);
    // Looking a name up hashes and compares it whole: a primitive's lookup is charged for it.
    if (charged && !ScriptWork(1 + length / SCRIPT_CHARACTERS_PER_UNIT)) return g_scriptEmptyList;
    auto found = index.find(std::wstring_view(name, length));
    if (found != index.end()) return found->second;
    // A new name also takes its place in the index (which grows by rehashing) and the list
    // every collection walks.
    if (charged && (!ScriptChargeCharacters(length) || !ScriptWork(SCRIPT_WORK_PER_NEW_SYMBOL))) return g_scriptEmptyList;
    return NewSymbol(name);
}

}  // namespace

ScriptCell* ScriptIntern(const wchar_t* name) { return Intern(name, false); }

ScriptCell* ScriptInternCharged(const wchar_t* name) { return Intern(name, true); }

ScriptCell* ScriptSetupEnvironment()
{
    return ScriptExtendEnvironment(g_scriptEmptyList, g_scriptEmptyList, g_scriptEmptyList);
}

ScriptCell* ScriptExtendEnvironment(ScriptCell* vars, ScriptCell* vals, ScriptCell* base)
{
    return ScriptCons(ScriptCons(vars, vals), base);
}

ScriptCell* ScriptCallEnvironment(ScriptCell* vars, ScriptCell* vals, ScriptCell* base)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_FRAME;
    c->frame.vars = vars;
    c->frame.vals = vals;
    c->frame.next = base;
    return c;
}

void ScriptAddBinding(ScriptCell* var, ScriptCell* val, ScriptCell* frame)
{
    if (frame->type != SCRIPT_PAIR) return;
    frame->pair.car = ScriptCons(var, frame->pair.car);
    frame->pair.cdr = ScriptCons(val, frame->pair.cdr);
    if (frame == g_scriptState->indexedFrame && var->type == SCRIPT_SYMBOL) var->symbol.global = frame->pair.cdr;
}

namespace {

// A search through a frame of many variables (a procedure of thousands of parameters) is
// charged for the variables it passes, a unit for each SCRIPT_FRAME_PASS_PER_UNIT: a step is
// charged one unit whatever it looks up.
inline void ChargeFramePass(size_t passed)
{
    if (passed >= 2 * SCRIPT_FRAME_PASS_PER_UNIT) ScriptWork(passed / SCRIPT_FRAME_PASS_PER_UNIT);
}

// The pair of the value list that holds var's value, walking both lists while both go
// on; null when var is not there.
inline ScriptCell* BindingIn(ScriptCell* vars, ScriptCell* vals, const ScriptCell* var, size_t* passed)
{
    for (; vars->type == SCRIPT_PAIR && vals->type == SCRIPT_PAIR; vars = vars->pair.cdr, vals = vals->pair.cdr, ++*passed)
        if (vars->pair.car == var) return vals;
    return nullptr;
}

enum class FrameStep { END, LISTS, GLOBAL };

// One step out along an environment, either form: the next frame's variable and value
// lists (LISTS), or the global frame `indexed`, whose bindings the symbols index
// (GLOBAL), or the end. The global frame's variable and value lists always have the same length, so the
// index answers exactly as the walk would.
inline FrameStep NextFrame(ScriptCell*& env, const ScriptCell* var, const ScriptCell* indexed, ScriptCell*& vars,
                           ScriptCell*& vals)
{
    for (;;) {
        if (env->type == SCRIPT_FRAME) {
            vars = env->frame.vars;
            vals = env->frame.vals;
            env = env->frame.next;
            return FrameStep::LISTS;
        }
        if (env->type != SCRIPT_PAIR) return FrameStep::END;
        ScriptCell* frame = env->pair.car;
        env = env->pair.cdr;
        if (frame->type != SCRIPT_PAIR) continue;
        if (frame == indexed && var->type == SCRIPT_SYMBOL) return FrameStep::GLOBAL;
        vars = frame->pair.car;
        vals = frame->pair.cdr;
        return FrameStep::LISTS;
    }
}

}  // namespace

void ScriptDefineVariable(ScriptCell* var, ScriptCell* val, ScriptCell* env)
{
    ScriptCell** vars;
    ScriptCell** vals;
    if (env->type == SCRIPT_FRAME) {
        vars = &env->frame.vars;
        vals = &env->frame.vals;
    } else {
        if (env->type != SCRIPT_PAIR) return;
        ScriptCell* frame = env->pair.car;
        if (frame->type != SCRIPT_PAIR) return;
        if (frame == g_scriptState->indexedFrame && var->type == SCRIPT_SYMBOL) {
            if (var->symbol.global) var->symbol.global->pair.car = val;
            else ScriptAddBinding(var, val, frame);
            return;
        }
        vars = &frame->pair.car;
        vals = &frame->pair.cdr;
    }
    size_t passed = 0;
    ScriptCell* binding = BindingIn(*vars, *vals, var, &passed);
    ChargeFramePass(passed);
    if (binding) {
        binding->pair.car = val;
        return;
    }
    ScriptCell* cell = ScriptCons(var, *vars);
    *vars = cell;
    cell = ScriptCons(val, *vals);
    *vals = cell;
}

void ScriptSetVariable(ScriptCell* var, ScriptCell* val, ScriptCell* env)
{
    const ScriptCell* const indexed = g_scriptState->indexedFrame;
    ScriptCell* vars;
    ScriptCell* vals;
    size_t passed = 0;
    for (FrameStep step; (step = NextFrame(env, var, indexed, vars, vals)) != FrameStep::END;) {
        if (step == FrameStep::GLOBAL) {
            if (var->symbol.global) {
                ChargeFramePass(passed);
                var->symbol.global->pair.car = val;
                return;
            }
            continue;
        }
        if (ScriptCell* binding = BindingIn(vars, vals, var, &passed)) {
            ChargeFramePass(passed);
            binding->pair.car = val;
            return;
        }
    }
    ChargeFramePass(passed);
    ReportInterpreterMessage(1123, nullptr);
    ReportInterpreterMessage(1129, var->type == SCRIPT_SYMBOL ? var->symbol.name : L"");
}

ScriptCell* ScriptLookupVariable(ScriptCell* var, ScriptCell* env)
{
    const ScriptCell* const indexed = g_scriptState->indexedFrame;
    ScriptCell* vars;
    ScriptCell* vals;
    size_t passed = 0;
    ScriptCell* found = g_scriptEmptyList;
    for (FrameStep step; (step = NextFrame(env, var, indexed, vars, vals)) != FrameStep::END;) {
        if (step == FrameStep::GLOBAL) {
            if (!var->symbol.global) continue;
            found = var->symbol.global->pair.car;
            break;
        }
        bool ends = false;
        for (; vars->type == SCRIPT_PAIR; vars = vars->pair.cdr, vals = vals->pair.cdr, ++passed) {
            // A call with fewer arguments than parameters ends every search that reaches the gap.
            if (vals->type != SCRIPT_PAIR || vars->pair.car == var) {
                if (vals->type == SCRIPT_PAIR) found = vals->pair.car;
                ends = true;
                break;
            }
        }
        if (ends) break;
    }
    ChargeFramePass(passed);
    return found;
}

ScriptCell* ScriptInit()
{
    ScriptCell* env = ScriptSetupEnvironment();
    SetIndexedFrame(env->pair.car);
    RegisterPrimitives(env);
    return env;
}

void ScriptInitKeywords()
{
    ScriptState& state = *g_scriptState;
    state.symbolIndex.clear();
    state.indexedFrame = nullptr;
    state.peakLive = 0;
    state.globalEnv = nullptr;
    state.symbols = nullptr;

    g_scriptEmptyList = ScriptCellNew();
    g_scriptEmptyList->type = SCRIPT_EMPTY;
    g_scriptFalse = ScriptCellNew();
    g_scriptFalse->type = SCRIPT_BOOLEAN;
    g_scriptFalse->boolean = 0;
    g_scriptTrue = ScriptCellNew();
    g_scriptTrue->type = SCRIPT_BOOLEAN;
    g_scriptTrue->boolean = 1;
    g_scriptEndOfFile = ScriptCellNew();
    g_scriptEndOfFile->type = SCRIPT_END_OF_FILE;

    g_scriptSymbols = g_scriptEmptyList;
    for (int language = 0; language < 4; ++language)
        for (int form = 0; form < 11; ++form) {
            ScriptCell* keyword = ScriptIntern(kKeywordNames[form][language]);
            keyword->symbol.form = form + 1;
            g_scriptKeywords[form][language] = keyword;
        }
    g_scriptOk = ScriptIntern(L"√");

    g_scriptGlobalEnv = ScriptInit();
}

size_t ScriptListPairs(ScriptCell* list, bool* cyclic, size_t* cycle)
{
    // Brent's cycle detection: no allocation, linear time, and each pair of a list that
    // ends is read once; the tortoise only waits at the powers of two, it never walks.
    size_t length = 0;
    if (list->type == SCRIPT_PAIR) {
        ScriptCell* tortoise = list;
        ScriptCell* hare = list->pair.cdr;
        size_t power = 1;
        size_t lap = 1;
        for (length = 1; hare->type == SCRIPT_PAIR; ++length, ++lap, hare = hare->pair.cdr) {
            if (hare == tortoise) {
                // lap is the length of the cycle; the pairs before it are found by two
                // walks that far apart.
                ScriptCell* lead = list;
                hare = list;
                for (size_t i = 0; i < lap; ++i) hare = hare->pair.cdr;
                size_t start = 0;
                for (; lead != hare; lead = lead->pair.cdr, hare = hare->pair.cdr) ++start;
                if (cyclic) *cyclic = true;
                if (cycle) *cycle = lap;
                return start + lap;
            }
            if (power == lap) {
                tortoise = hare;
                power *= 2;
                lap = 0;
            }
        }
    }
    if (cyclic) *cyclic = false;
    if (cycle) *cycle = 0;
    return length;
}

// ---- Collector

void ScriptRootPush(ScriptCell** slot) { g_scriptState->rootStack.push_back(slot); }

void ScriptRootPop(size_t count)
{
    std::vector<ScriptCell**>& roots = g_scriptState->rootStack;
    roots.resize(roots.size() >= count ? roots.size() - count : 0);
}

void ScriptGcAddRoot(ScriptCell** slot) { g_scriptState->globalRoots.push_back(slot); }

void ScriptGcRemoveRoot(ScriptCell** slot)
{
    std::vector<ScriptCell**>& roots = g_scriptState->globalRoots;
    for (size_t i = roots.size(); i-- > 0;)
        if (roots[i] == slot) {
            roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ScriptGcAddRootMarker(void (*marker)())
{
    std::vector<void (*)()>& markers = g_scriptState->rootMarkers;
    for (auto m : markers)
        if (m == marker) return;
    markers.push_back(marker);
}

void ScriptGcMark(ScriptCell* cell)
{
    ScriptState& state = *g_scriptState;
    if (cell && cell->mark != state.epoch) {
        cell->mark = state.epoch;
        ++state.marked;
        state.markStack.push_back(cell);
    }
}

namespace {

// Whether a cell refers to other cells.
inline bool HasReferences(const ScriptCell* c)
{
    return c->type == SCRIPT_PAIR || c->type == SCRIPT_COMPOUND || c->type == SCRIPT_SYMBOL || c->type == SCRIPT_FRAME;
}

// Marks everything reachable from the pending cells (already marked themselves). A list
// is followed along its cdrs in place, so that only its cars wait on the stack, and only
// those that refer to cells in turn.
void MarkAll(ScriptState& state)
{
    std::vector<ScriptCell*>& pending = state.markStack;
    size_t marked = state.marked;
    const uint16_t epoch = state.epoch;
    auto visit = [&](ScriptCell* x) {
        if (x && x->mark != epoch) {
            x->mark = epoch;
            ++marked;
            if (HasReferences(x)) pending.push_back(x);
        }
    };
    while (!pending.empty()) {
        ScriptCell* c = pending.back();
        pending.pop_back();
        for (;;) {
            ScriptCell* next;
            switch (c->type) {
            case SCRIPT_PAIR:
                // The next pair is fetched while the car is looked at: a list is a
                // chain of cache misses otherwise.
                next = c->pair.cdr;
                __builtin_prefetch(next, 1);
                visit(c->pair.car);
                break;
            case SCRIPT_SYMBOL: next = c->symbol.global; break;
            case SCRIPT_COMPOUND:
                visit(c->compound.params);
                visit(c->compound.body);
                next = c->compound.env;
                break;
            case SCRIPT_FRAME:
                visit(c->frame.vars);
                visit(c->frame.vals);
                next = c->frame.next;
                break;
            default: next = nullptr; break;
            }
            if (!next || next->mark == epoch) break;
            next->mark = epoch;
            ++marked;
            c = next;
        }
    }
    state.marked = marked;
}

}  // namespace

bool ScriptGcDue()
{
    const ScriptState& state = *g_scriptState;
    return state.collectNow || state.allocatedSince >= state.collectInterval;
}

void ScriptOutOfMemory()
{
    ScriptState& state = *g_scriptState;
    state.collectNow = true;
    if (state.outOfMemory) return;
    state.outOfMemory = true;
    state.interrupted = true;
    // The evaluations of other states under way (a sandbox whose refresh ran the user's
    // model procedure) stop as well.
    if (g_scriptAccount) g_scriptAccount->spent = true;
    ReportInterpreterMessage(SCRIPT_OUT_OF_MEMORY_NOTE, nullptr);
}

void ScriptReserveRefill()
{
    ScriptState& state = *g_scriptState;
    if (state.reserve) return;
    state.reserve = static_cast<ScriptCell*>(malloc(kReserveCells * sizeof(ScriptCell)));
    state.reserveCount = state.reserve ? kReserveCells : 0;
}

void ScriptCollect()
{
    ScriptState& state = *g_scriptState;
    // A new mark: the cells the last sweep has not reached keep the old one and count as
    // unmarked, so nothing needs clearing. 0 is never a mark: it is a new cell's.
    if (++state.epoch == 0) state.epoch = 1;
    state.marked = 0;
    for (ScriptCell* cell : {state.emptyList, state.falseCell, state.trueCell, state.endOfFile, state.ok,
                             state.symbols, state.globalEnv})
        ScriptGcMark(cell);
    for (const ScriptEvalFrame& f : state.stack) {
        ScriptGcMark(f.a);
        ScriptGcMark(f.b);
        ScriptGcMark(f.c);
        ScriptGcMark(f.d);
    }
    for (ScriptCell* c : state.operands) ScriptGcMark(c);
    for (ScriptCell** slot : state.globalRoots) ScriptGcMark(*slot);
    for (ScriptCell** slot : state.rootStack) ScriptGcMark(*slot);
    for (auto marker : state.rootMarkers) marker();
    MarkAll(state);

    // The sweep starts over from the oldest segment as cells are asked for.
    if (!state.segments.empty()) SweepSegment(state, 0);
    const size_t live = state.marked;
    state.liveAfterCollect = live;
    state.allocatedSince = 0;
    state.collectNow = false;
    // Collections grow apart as the live set grows, so their cost stays proportional
    // to the allocation; a test's small interval is kept as it is.
    // A pool that an earlier, larger live set made grow is used before the next
    // collection, up to what that live set would have allowed: its pages are touched
    // already, and a program that builds its data again does not mark it again at every
    // step of its growth.
    if (live > state.peakLive) state.peakLive = live;
    size_t interval = live * SCRIPT_GC_GROWTH;
    const size_t unused = state.poolCells > live ? state.poolCells - live : 0;
    interval = std::max(interval, std::min(unused, state.peakLive * SCRIPT_GC_GROWTH));
    state.collectInterval =
        state.minCollectInterval < SCRIPT_GC_DEFAULT_INTERVAL || interval < state.minCollectInterval
            ? state.minCollectInterval
            : interval;
    if (state.cellLimit) {
        // A capped pool whose live cells nearly fill it would collect at every step: the
        // evaluation stops instead. Otherwise the next collection comes while half the
        // room is still free, so that the pool grows past its cap only by what one
        // primitive takes between two safe points.
        if (live > state.cellLimit - state.cellLimit / 8) ScriptOutOfMemory();
        const size_t room = live < state.cellLimit ? (state.cellLimit - live) / 2 : 0;
        if (room < state.collectInterval) state.collectInterval = room ? room : 1;
    }
}

void ScriptGcSetMinimumInterval(size_t cells)
{
    ScriptState& state = *g_scriptState;
    state.minCollectInterval = cells ? cells : SCRIPT_GC_DEFAULT_INTERVAL;
    state.collectInterval = state.minCollectInterval;
}

size_t ScriptLiveCells() { return g_scriptState->liveAfterCollect + g_scriptState->allocatedSince; }

size_t ScriptPoolCells() { return g_scriptState->poolCells; }

uint64_t ScriptLiveBytes()
{
    ScriptCollect();
    ScriptState& state = *g_scriptState;
    // The lazy sweep would free a dead string only when its cell is handed out again.
    for (const ScriptPoolSegment& segment : state.segments)
        for (ScriptCell* c = segment.cells, *end = UsedEnd(state, segment); c != end; ++c)
            if (c->mark != state.epoch && (c->type == SCRIPT_STRING || c->type == SCRIPT_SYMBOL)) {
                FreeCellContents(state, c);
                c->type = -1;
            }
    return static_cast<uint64_t>(state.marked) * sizeof(ScriptCell) + state.stringBytes;
}

void ScriptPoolRelease(ScriptState& state)
{
    for (const ScriptPoolSegment& segment : state.segments) {
        for (ScriptCell* c = segment.cells, *end = UsedEnd(state, segment); c != end; ++c)
            if (c->type >= 0) FreeCellContents(state, c);
    }
    for (const ScriptPoolSegment& segment : state.segments) free(segment.cells);
    free(state.reserve);
    state.reserve = nullptr;
    state.reserveCount = 0;
    state.segments.clear();
    state.poolCells = 0;
    state.fresh = state.freshEnd = nullptr;
    state.sweepSegment = 0;
    state.sweepAt = state.sweepEnd = nullptr;
    state.liveAfterCollect = state.allocatedSince = 0;
    state.stringBytes = 0;
}
