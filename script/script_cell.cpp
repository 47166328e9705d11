#include "script/script_cell.h"

#include <cstdlib>
#include <cwchar>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/script_primitives.h"
#include "script/script_runner.h"

ScriptCell* g_scriptEmptyList = nullptr;
ScriptCell* g_scriptFalse = nullptr;
ScriptCell* g_scriptTrue = nullptr;
ScriptCell* g_scriptEndOfFile = nullptr;
ScriptCell* g_scriptOk = nullptr;
ScriptCell* g_scriptSymbols = nullptr;
ScriptCell* g_scriptGlobalEnv = nullptr;
wchar_t* g_scriptText = nullptr;
const wchar_t* g_scriptReadPos = nullptr;
ScriptCell* g_scriptKeywords[11][4] = {};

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
// Collections are due this often while the live set is small, which keeps the pool of
// a script that makes much garbage and keeps little at a few hundred kilobytes.
constexpr size_t kDefaultMinCollectInterval = 1u << 13;
size_t s_minCollectInterval = kDefaultMinCollectInterval;

struct Segment {
    ScriptCell* cells;
    size_t count;
};
std::vector<Segment> s_segments;
size_t s_poolCells = 0;
ScriptCell* s_fresh = nullptr;  // the newest segment's first cell never handed out
ScriptCell* s_freshEnd = nullptr;
ScriptCell* s_free = nullptr;
size_t s_liveAfterCollect = 0;
size_t s_allocatedSince = 0;
size_t s_collectInterval = s_minCollectInterval;

std::vector<ScriptCell**> s_rootStack;
std::vector<ScriptCell**> s_globalRoots;
std::vector<void (*)()> s_rootMarkers;
std::vector<ScriptCell*> s_markStack;

// Interning index beside the symbol list: names point into the symbols' own buffers,
// which are never freed while the symbol table holds them.
std::unordered_map<std::wstring_view, ScriptCell*> s_symbolIndex;
// The global frame whose bindings the symbols index.
ScriptCell* s_indexedFrame = nullptr;

[[noreturn]] void OutOfMemory()
{
    fputs("out of memory\n", stderr);
    exit(1);
}

void FreeCellContents(ScriptCell* c)
{
    if (c->type == SCRIPT_STRING) free(c->string);
    else if (c->type == SCRIPT_SYMBOL) free(c->symbol.name);  // only symbols of a discarded table
}

// The cells of a segment that have been handed out at least once: all of them but in
// the newest segment.
ScriptCell* UsedEnd(const Segment& segment)
{
    return &segment == &s_segments.back() ? s_fresh : segment.cells + segment.count;
}

// Gives the pool back when the process ends, so that leak checkers see only real leaks.
void FreeAllSegments()
{
    for (const Segment& segment : s_segments) {
        for (ScriptCell* c = segment.cells, *end = UsedEnd(segment); c != end; ++c)
            if (c->type >= 0) FreeCellContents(c);
    }
    for (const Segment& segment : s_segments) free(segment.cells);
    s_segments.clear();
    s_poolCells = 0;
    s_fresh = s_freshEnd = s_free = nullptr;
}

void AddSegment()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit(FreeAllSegments);
    }
    size_t count = s_poolCells < kFirstSegmentCells     ? kFirstSegmentCells
                   : s_poolCells > kLargestSegmentCells ? kLargestSegmentCells
                                                        : s_poolCells;
    // Not cleared: a cell is written when it is handed out, and not before.
    ScriptCell* cells = static_cast<ScriptCell*>(malloc(count * sizeof(ScriptCell)));
    if (!cells) OutOfMemory();
    s_segments.push_back(Segment{cells, count});
    s_poolCells += count;
    s_fresh = cells;
    s_freshEnd = cells + count;
}

ScriptCell* NewSymbol(const wchar_t* name)
{
    size_t length = wcslen(name);
    wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (!copy) exit(1);
    wmemcpy(copy, name, length + 1);
    ScriptCell* symbol = ScriptCellNew();
    symbol->type = SCRIPT_SYMBOL;
    symbol->symbol.name = copy;
    symbol->symbol.form = SCRIPT_FORM_NONE;
    symbol->symbol.global = nullptr;
    g_scriptSymbols = ScriptCons(symbol, g_scriptSymbols);
    s_symbolIndex.emplace(std::wstring_view(copy, length), symbol);
    return symbol;
}

void SetIndexedFrame(ScriptCell* frame)
{
    s_indexedFrame = frame;
    for (ScriptCell* s = g_scriptSymbols; s && s->type == SCRIPT_PAIR; s = s->pair.cdr) s->pair.car->symbol.global = nullptr;
}


}  // namespace

ScriptCell* ScriptCellNew()
{
    ScriptCell* c = s_free;
    if (c) {
        s_free = c->pair.cdr;
    } else {
        if (s_fresh == s_freshEnd) AddSegment();
        c = s_fresh++;
    }
    ++s_allocatedSince;
    c->mark = 0;
    c->position = (g_scriptText && g_scriptReadPos) ? static_cast<int32_t>(g_scriptReadPos - g_scriptText) : 0;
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
    wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (!copy) OutOfMemory();
    wmemcpy(copy, text, length + 1);
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_STRING;
    c->string = copy;
    return c;
}

ScriptCell* ScriptMakePrimitive(ScriptPrimitiveFn function)
{
    ScriptCell* c = ScriptCellNew();
    c->type = SCRIPT_PRIMITIVE;
    c->primitive = function;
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

ScriptCell* ScriptIntern(const wchar_t* name)
{
    if (!name) name = L"";
    auto found = s_symbolIndex.find(std::wstring_view(name));
    if (found != s_symbolIndex.end()) return found->second;
    return NewSymbol(name);
}

ScriptCell* ScriptSetupEnvironment()
{
    return ScriptExtendEnvironment(g_scriptEmptyList, g_scriptEmptyList, g_scriptEmptyList);
}

ScriptCell* ScriptExtendEnvironment(ScriptCell* vars, ScriptCell* vals, ScriptCell* base)
{
    return ScriptCons(ScriptCons(vars, vals), base);
}

void ScriptAddBinding(ScriptCell* var, ScriptCell* val, ScriptCell* frame)
{
    if (frame->type != SCRIPT_PAIR) return;
    frame->pair.car = ScriptCons(var, frame->pair.car);
    frame->pair.cdr = ScriptCons(val, frame->pair.cdr);
    if (frame == s_indexedFrame && var->type == SCRIPT_SYMBOL) var->symbol.global = frame->pair.cdr;
}

void ScriptDefineVariable(ScriptCell* var, ScriptCell* val, ScriptCell* env)
{
    if (env->type != SCRIPT_PAIR) return;
    ScriptCell* frame = env->pair.car;
    if (frame->type != SCRIPT_PAIR) return;
    if (frame == s_indexedFrame && var->type == SCRIPT_SYMBOL) {
        if (var->symbol.global) var->symbol.global->pair.car = val;
        else ScriptAddBinding(var, val, frame);
        return;
    }
    ScriptCell* vars = frame->pair.car;
    ScriptCell* vals = frame->pair.cdr;
    for (; vars->type == SCRIPT_PAIR && vals->type == SCRIPT_PAIR; vars = vars->pair.cdr, vals = vals->pair.cdr) {
        if (vars->pair.car == var) {
            vals->pair.car = val;
            return;
        }
    }
    ScriptAddBinding(var, val, frame);
}

void ScriptSetVariable(ScriptCell* var, ScriptCell* val, ScriptCell* env)
{
    for (; env->type == SCRIPT_PAIR; env = env->pair.cdr) {
        ScriptCell* frame = env->pair.car;
        if (frame->type != SCRIPT_PAIR) continue;
        if (frame == s_indexedFrame && var->type == SCRIPT_SYMBOL) {
            if (var->symbol.global) {
                var->symbol.global->pair.car = val;
                return;
            }
            continue;
        }
        ScriptCell* vars = frame->pair.car;
        ScriptCell* vals = frame->pair.cdr;
        for (; vars->type == SCRIPT_PAIR && vals->type == SCRIPT_PAIR; vars = vars->pair.cdr, vals = vals->pair.cdr) {
            if (vars->pair.car == var) {
                vals->pair.car = val;
                return;
            }
        }
    }
    ReportInterpreterMessage(1123, nullptr);
    ReportInterpreterMessage(1129, var->type == SCRIPT_SYMBOL ? var->symbol.name : L"");
}

ScriptCell* ScriptLookupVariable(ScriptCell* var, ScriptCell* env)
{
    for (; env->type == SCRIPT_PAIR; env = env->pair.cdr) {
        ScriptCell* frame = env->pair.car;
        if (frame->type != SCRIPT_PAIR) continue;
        // The global frame's variable and value lists always have the same length, so
        // the index answers exactly as the walk would.
        if (frame == s_indexedFrame && var->type == SCRIPT_SYMBOL) {
            if (var->symbol.global) return var->symbol.global->pair.car;
            continue;
        }
        ScriptCell* vals = frame->pair.cdr;
        for (ScriptCell* vars = frame->pair.car; vars->type == SCRIPT_PAIR; vars = vars->pair.cdr, vals = vals->pair.cdr) {
            // A call with fewer arguments than parameters ends every search that reaches the gap.
            if (vals->type != SCRIPT_PAIR) return g_scriptEmptyList;
            if (vars->pair.car == var) return vals->pair.car;
        }
    }
    return g_scriptEmptyList;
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
    static bool rootsRegistered = false;
    if (!rootsRegistered) {
        rootsRegistered = true;
        for (ScriptCell** root : {&g_scriptEmptyList, &g_scriptFalse, &g_scriptTrue, &g_scriptEndOfFile,
                                  &g_scriptOk, &g_scriptSymbols, &g_scriptGlobalEnv})
            ScriptGcAddRoot(root);
    }
    s_symbolIndex.clear();
    s_indexedFrame = nullptr;
    g_scriptGlobalEnv = nullptr;
    g_scriptSymbols = nullptr;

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
    // Floyd's cycle detection: no allocation, linear time.
    ScriptCell* slow = list;
    ScriptCell* fast = list;
    for (;;) {
        if (fast->type != SCRIPT_PAIR || fast->pair.cdr->type != SCRIPT_PAIR) {
            size_t n = 0;
            for (ScriptCell* p = list; p->type == SCRIPT_PAIR; p = p->pair.cdr) ++n;
            if (cyclic) *cyclic = false;
            if (cycle) *cycle = 0;
            return n;
        }
        fast = fast->pair.cdr->pair.cdr;
        slow = slow->pair.cdr;
        if (slow == fast) break;
    }
    size_t start = 0;
    for (slow = list; slow != fast; slow = slow->pair.cdr, fast = fast->pair.cdr) ++start;
    size_t length = 1;
    for (fast = slow->pair.cdr; fast != slow; fast = fast->pair.cdr) ++length;
    if (cyclic) *cyclic = true;
    if (cycle) *cycle = length;
    return start + length;
}

// ---- Collector

void ScriptRootPush(ScriptCell** slot) { s_rootStack.push_back(slot); }

void ScriptRootPop(size_t count)
{
    s_rootStack.resize(s_rootStack.size() >= count ? s_rootStack.size() - count : 0);
}

void ScriptGcAddRoot(ScriptCell** slot) { s_globalRoots.push_back(slot); }

void ScriptGcRemoveRoot(ScriptCell** slot)
{
    for (size_t i = s_globalRoots.size(); i-- > 0;)
        if (s_globalRoots[i] == slot) {
            s_globalRoots.erase(s_globalRoots.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ScriptGcAddRootMarker(void (*marker)())
{
    for (auto m : s_rootMarkers)
        if (m == marker) return;
    s_rootMarkers.push_back(marker);
}

void ScriptGcMark(ScriptCell* cell)
{
    if (cell && !cell->mark) {
        cell->mark = 1;
        s_markStack.push_back(cell);
    }
}

namespace {

void MarkAll()
{
    while (!s_markStack.empty()) {
        ScriptCell* c = s_markStack.back();
        s_markStack.pop_back();
        switch (c->type) {
        case SCRIPT_SYMBOL: ScriptGcMark(c->symbol.global); break;
        case SCRIPT_PAIR:
            ScriptGcMark(c->pair.car);
            ScriptGcMark(c->pair.cdr);
            break;
        case SCRIPT_COMPOUND:
            ScriptGcMark(c->compound.params);
            ScriptGcMark(c->compound.body);
            ScriptGcMark(c->compound.env);
            break;
        default: break;
        }
    }
}

}  // namespace

bool ScriptGcDue() { return s_allocatedSince >= s_collectInterval; }

void ScriptCollect()
{
    for (ScriptCell** slot : s_globalRoots) ScriptGcMark(*slot);
    for (ScriptCell** slot : s_rootStack) ScriptGcMark(*slot);
    for (auto marker : s_rootMarkers) marker();
    MarkAll();

    size_t live = 0;
    s_free = nullptr;
    for (const Segment& segment : s_segments) {
        for (ScriptCell* c = segment.cells, *end = UsedEnd(segment); c != end; ++c) {
            if (c->mark) {
                c->mark = 0;
                ++live;
                continue;
            }
            if (c->type >= 0) {
                FreeCellContents(c);
                c->type = -1;
            }
            c->pair.cdr = s_free;
            s_free = c;
        }
    }
    s_liveAfterCollect = live;
    s_allocatedSince = 0;
    // Collections grow apart as the live set grows, so their cost stays proportional
    // to the allocation; a test's small interval is kept as it is.
    s_collectInterval = s_minCollectInterval < kDefaultMinCollectInterval || live < s_minCollectInterval
                            ? s_minCollectInterval
                            : live;
}

void ScriptGcSetMinimumInterval(size_t cells)
{
    s_minCollectInterval = cells ? cells : kDefaultMinCollectInterval;
    s_collectInterval = s_minCollectInterval;
}

size_t ScriptLiveCells() { return s_liveAfterCollect + s_allocatedSince; }

size_t ScriptPoolCells() { return s_poolCells; }
