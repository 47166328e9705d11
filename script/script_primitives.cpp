#include "script/script_primitives.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "base/work_prices.h"
#include "geometry/vector.h"
#include "base/list.h"
#include "base/random.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "model/model_ports.h"
#include "model/shared_session.h"
#include "model/text.h"
#include "script/script_primitive_args.h"
#include "script/script_eval.h"
#include "script/script_reader.h"
#include "script/script_runner.h"
#include "script/script_shared_runs.h"
#include "script/script_walk.h"

// The shell owns the switch; defined weakly here so that the kernel links on its own.

// The primitives of this family, named by the primitives' table.
namespace script_core {

ScriptCell* Arg(ScriptCell* args, int index)
{
    for (; index > 0 && ScriptIsPair(args); --index) args = args->pair.cdr;
    return ScriptCar(args);
}

bool IsNumber(const ScriptCell* c) { return c->type == SCRIPT_NUMBER; }
ScriptCell* Bool(bool b) { return b ? g_scriptTrue : g_scriptFalse; }

int32_t Truncate(double v) { return ScriptTruncate(v); }

ScriptCell* ListFrom(const std::vector<ScriptCell*>& items)
{
    ScriptCell* list = g_scriptEmptyList;
    for (size_t i = items.size(); i-- > 0;) list = ScriptCons(items[i], list);
    return list;
}

// ---- Type tests
ScriptCell* TypeIs(ScriptCell* args, int32_t type)
{
    if (!ScriptIsPair(args)) return g_scriptFalse;
    return Bool(args->pair.car->type == type);
}
ScriptCell* PrimIsNull(ScriptCell* a) { return TypeIs(a, SCRIPT_EMPTY); }
ScriptCell* PrimIsBoolean(ScriptCell* a) { return TypeIs(a, SCRIPT_BOOLEAN); }
ScriptCell* PrimIsSymbol(ScriptCell* a) { return TypeIs(a, SCRIPT_SYMBOL); }
ScriptCell* PrimIsNumber(ScriptCell* a) { return TypeIs(a, SCRIPT_NUMBER); }
ScriptCell* PrimIsCharacter(ScriptCell* a) { return TypeIs(a, SCRIPT_CHARACTER); }
ScriptCell* PrimIsString(ScriptCell* a) { return TypeIs(a, SCRIPT_STRING); }
ScriptCell* PrimIsPair(ScriptCell* a) { return TypeIs(a, SCRIPT_PAIR); }
ScriptCell* PrimIsProcedure(ScriptCell* a)
{
    if (!ScriptIsPair(a)) return g_scriptFalse;
    int32_t t = a->pair.car->type;
    return Bool(t == SCRIPT_PRIMITIVE || t == SCRIPT_COMPOUND);
}

// ---- Conversions
ScriptCell* PrimCharToNumber(ScriptCell* a)
{
    ScriptCell* c = Arg(a, 0);
    return c->type == SCRIPT_CHARACTER ? ScriptMakeNumber(static_cast<double>(c->character)) : g_scriptEmptyList;
}

ScriptCell* PrimNumberToChar(ScriptCell* a)
{
    ScriptCell* n = Arg(a, 0);
    if (!IsNumber(n)) return g_scriptEmptyList;
    double t = std::trunc(n->number);
    double m = std::isfinite(t) ? std::fmod(t, 65536.0) : 0.0;
    if (m < 0) m += 65536.0;
    return ScriptMakeCharacter(static_cast<wchar_t>(static_cast<uint32_t>(m)));
}

ScriptCell* PrimStringToNumber(ScriptCell* a)
{
    ScriptCell* s = Arg(a, 0);
    if (s->type != SCRIPT_STRING) return g_scriptEmptyList;
    // The whole text is narrowed (characters outside ASCII end the number), however long:
    // charged for its length first.
    if (!ScriptWork(SCRIPT_NUMBER_READ_WORK + wcslen(s->string) / SCRIPT_NUMBER_NARROWED_PER_UNIT))
        return g_scriptEmptyList;
    std::string text;
    for (const wchar_t* p = s->string; *p; ++p) text.push_back(*p < 0x80 ? static_cast<char>(*p) : '\x7f');
    // The longest decimal number at the start: blanks, a sign, digits with a point, an exponent.
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    std::string number;
    if (*p == '+' || *p == '-') number.push_back(*p++);
    size_t mantissa = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++mantissa) number.push_back(*p);
    if (*p == '.') {
        number.push_back(*p++);
        for (; *p >= '0' && *p <= '9'; ++p, ++mantissa) number.push_back(*p);
    }
    if (mantissa == 0) return ScriptMakeNumber(0.0);
    if ((*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (*q >= '0' && *q <= '9') {
            number.append(p, q);
            for (; *q >= '0' && *q <= '9'; ++q) number.push_back(*q);
        }
    }
    return ScriptMakeNumber(ScriptParseDecimal(number.c_str()));
}

ScriptCell* PrimNumberToString(ScriptCell* a)
{
    ScriptCell* n = Arg(a, 0);
    if (!IsNumber(n) || !ScriptWork(ScriptNumberWriteWork(n->number))) return g_scriptEmptyList;
    char narrow[400];  // the largest double takes 309 digits before the point
    snprintf(narrow, sizeof narrow, "%.2f", n->number);
    std::wstring wide(narrow, narrow + strlen(narrow));
    return ScriptMakeString(wide.c_str());
}

ScriptCell* PrimSymbolToString(ScriptCell* a)
{
    ScriptCell* s = Arg(a, 0);
    return s->type == SCRIPT_SYMBOL ? ScriptMakeString(s->symbol.name) : g_scriptEmptyList;
}

ScriptCell* PrimStringToSymbol(ScriptCell* a)
{
    ScriptCell* s = Arg(a, 0);
    return s->type == SCRIPT_STRING ? ScriptInternCharged(s->string) : g_scriptEmptyList;
}

// ---- Arithmetic and comparison
ScriptCell* PrimAdd(ScriptCell* a)
{
    double sum = 0.0;
    for (; ScriptIsPair(a) && IsNumber(a->pair.car); a = a->pair.cdr) sum += a->pair.car->number;
    return ScriptMakeNumber(sum);
}

ScriptCell* PrimMultiply(ScriptCell* a)
{
    double product = 1.0;
    for (; ScriptIsPair(a) && IsNumber(a->pair.car); a = a->pair.cdr) product *= a->pair.car->number;
    return ScriptMakeNumber(product);
}

ScriptCell* PrimSubtract(ScriptCell* a)
{
    ScriptCell* first = Arg(a, 0);
    double value = IsNumber(first) ? first->number : 0.0;
    ScriptCell* rest = ScriptCdr(a);
    if (!ScriptIsPair(rest)) return ScriptMakeNumber(-value);
    for (; ScriptIsPair(rest) && IsNumber(rest->pair.car); rest = rest->pair.cdr) value -= rest->pair.car->number;
    return ScriptMakeNumber(value);
}

ScriptCell* PrimDivide(ScriptCell* a)
{
    ScriptCell* x = Arg(a, 0);
    ScriptCell* y = Arg(a, 1);
    if (!IsNumber(x) || !IsNumber(y)) return g_scriptEmptyList;
    return ScriptMakeNumber(x->number / y->number);
}

ScriptCell* PrimRemainder(ScriptCell* a)
{
    ScriptCell* x = Arg(a, 0);
    ScriptCell* y = Arg(a, 1);
    if (!IsNumber(x) || !IsNumber(y)) return g_scriptEmptyList;
    int32_t dividend = Truncate(x->number);
    int32_t divisor = Truncate(y->number);
    if (divisor == 0) {
        // No integer remainder exists: say so and answer as the division does.
        ReportInterpreterMessage(SCRIPT_DIVISION_NOTE, nullptr);
        return ScriptMakeNumber(std::nan(""));
    }
    if (divisor == -1) return ScriptMakeNumber(0.0);  // INT32_MIN % -1 traps on this machine
    return ScriptMakeNumber(static_cast<double>(dividend % divisor));
}

ScriptCell* PrimEqual(ScriptCell* a)
{
    ScriptCell* first = Arg(a, 0);
    if (!ScriptIsPair(a)) return g_scriptTrue;
    if (!IsNumber(first)) return g_scriptFalse;
    for (ScriptCell* rest = a->pair.cdr; ScriptIsPair(rest); rest = rest->pair.cdr)
        if (!IsNumber(rest->pair.car) || !(rest->pair.car->number == first->number)) return g_scriptFalse;
    return g_scriptTrue;
}

template <typename Compare>
ScriptCell* Chain(ScriptCell* a, Compare holds)
{
    if (!IsNumber(Arg(a, 0)) || !IsNumber(Arg(a, 1))) return g_scriptFalse;
    for (; ScriptIsPair(a) && ScriptIsPair(a->pair.cdr); a = a->pair.cdr) {
        ScriptCell* x = a->pair.car;
        ScriptCell* y = a->pair.cdr->pair.car;
        if (!IsNumber(x) || !IsNumber(y) || !holds(x->number, y->number)) return g_scriptFalse;
    }
    return g_scriptTrue;
}
ScriptCell* PrimLess(ScriptCell* a) { return Chain(a, [](double x, double y) { return x < y; }); }
ScriptCell* PrimGreater(ScriptCell* a) { return Chain(a, [](double x, double y) { return x > y; }); }
ScriptCell* PrimLessEqual(ScriptCell* a) { return Chain(a, [](double x, double y) { return x <= y; }); }
ScriptCell* PrimGreaterEqual(ScriptCell* a) { return Chain(a, [](double x, double y) { return x >= y; }); }

// ---- Lists
ScriptCell* PrimList(ScriptCell* a) { return a; }

ScriptCell* PrimCons(ScriptCell* a)
{
    if (!ScriptIsPair(a)) return g_scriptEmptyList;
    ScriptCell* x = Arg(a, 0);
    ScriptCell* y = Arg(a, 1);
    if (x == g_scriptEmptyList || y == g_scriptEmptyList) return g_scriptEmptyList;
    return ScriptCons(x, y);
}

// The list primitives take a circular list's distinct pairs once, each charged, and say
// where they stopped; 0 when the work must stop.
size_t ChargedPairs(ScriptCell* list)
{
    size_t pairs = 0;
    ScriptWalkDistinctPairs(list, &pairs);
    return pairs;
}

ScriptCell* PrimAppend(ScriptCell* a)
{
    std::vector<ScriptCell*> items;
    for (; ScriptIsPair(a); a = a->pair.cdr) {
        ScriptCell* l = a->pair.car;
        const size_t pairs = ChargedPairs(l);
        if (ScriptInterrupted()) return g_scriptEmptyList;
        for (size_t n = pairs; n > 0; --n, l = l->pair.cdr) items.push_back(l->pair.car);
    }
    return ListFrom(items);
}

ScriptCell* PrimFirst(ScriptCell* a) { return ScriptCar(Arg(a, 0)); }

ScriptCell* PrimRest(ScriptCell* a)
{
    ScriptCell* list = Arg(a, 0);
    if (!ScriptIsPair(list)) return g_scriptEmptyList;
    ScriptCell* n = Arg(a, 1);
    int32_t count = IsNumber(n) ? Truncate(n->number) : 1;
    if (count <= 0) count = 1;
    for (; count > 0 && ScriptIsPair(list); --count) list = list->pair.cdr;
    return list;
}

ScriptCell* PrimSetFirst(ScriptCell* a)
{
    ScriptCell* p = Arg(a, 0);
    if (ScriptIsPair(p)) p->pair.car = Arg(a, 1);
    return g_scriptOk;
}

ScriptCell* PrimSetRest(ScriptCell* a)
{
    ScriptCell* p = Arg(a, 0);
    if (ScriptIsPair(p)) p->pair.cdr = Arg(a, 1);
    return g_scriptOk;
}

ScriptCell* PrimReverse(ScriptCell* a)
{
    ScriptCell* list = Arg(a, 0);
    ScriptCell* result = g_scriptEmptyList;
    for (size_t n = ChargedPairs(list); n > 0; --n, list = list->pair.cdr) result = ScriptCons(list->pair.car, result);
    return result;
}

ScriptCell* PrimRotate(ScriptCell* a)
{
    ScriptCell* first = Arg(a, 0);
    double n = 0.0;
    ScriptCell* list = first;
    if (IsNumber(first)) {
        n = first->number;
        list = Arg(a, 1);
    }
    if (!ScriptIsPair(list)) return g_scriptEmptyList;
    const size_t pairs = ChargedPairs(list);
    if (pairs == 0) return g_scriptEmptyList;
    List* items = ListCreate(nullptr, nullptr);
    ScriptCell* l = list;
    for (size_t n = pairs; n > 0; --n, l = l->pair.cdr) ListAppend(items, l->pair.car);
    double magnitude = std::fabs(std::trunc(n));
    if (magnitude > 0 && magnitude < static_cast<double>(items->count)) {
        uint32_t count = static_cast<uint32_t>(magnitude);
        if (n > 0) ListRotateLeft(items, count);
        else ListRotateRight(items, count);
    }
    std::vector<ScriptCell*> rotated;
    for (ScriptCell* c : ListItems<ScriptCell>(items)) rotated.push_back(c);
    ListDestroy(&items);
    return ListFrom(rotated);
}

ScriptCell* PrimElementAt(ScriptCell* a)
{
    ScriptCell* list = Arg(a, 0);
    ScriptCell* k = Arg(a, 1);
    double index = IsNumber(k) ? std::trunc(k->number) : 0.0;
    if (!ScriptIsPair(list) || !(index >= 0)) return g_scriptEmptyList;
    // An index before the end is reached by walking that far, charged as it goes, so that
    // indexing a long list near its front costs the index, not the whole list. A walk that
    // comes back to the front, or goes on long, counts the distinct pairs instead.
    ScriptCell* at = list;
    size_t step = 0;
    while (static_cast<double>(step) != index) {
        at = at->pair.cdr;
        ++step;
        if (!ScriptIsPair(at)) {
            ScriptWork(step % SCRIPT_POLL_UNITS);
            return g_scriptEmptyList;
        }
        if (step % SCRIPT_POLL_UNITS == 0 && !ScriptWork(SCRIPT_POLL_UNITS)) return g_scriptEmptyList;
        if (at == list || step == (size_t{1} << 20)) {
            at = nullptr;
            break;
        }
    }
    if (at) return ScriptWork(step % SCRIPT_POLL_UNITS + 1) ? at->pair.car : g_scriptEmptyList;
    // The walk is bounded by the list's distinct pairs: an index past them is past the
    // end, or on a circular list goes round the cycle. Indexes from 2^53 on are whole
    // numbers that a step of 1 no longer changes, so they are reduced, never counted down.
    bool cyclic = false;
    size_t cycle = 0;
    size_t pairs = ScriptListPairs(list, &cyclic, &cycle);
    if (!ScriptWork(pairs)) return g_scriptEmptyList;
    size_t steps = 0;
    if (index < static_cast<double>(pairs)) {
        steps = static_cast<size_t>(index);
    } else {
        if (!cyclic || !std::isfinite(index)) return g_scriptEmptyList;
        // fmod is exact, so the place on the cycle is too, however large the index.
        size_t lead = pairs - cycle;
        size_t turn = static_cast<size_t>(std::fmod(index, static_cast<double>(cycle)));
        steps = lead + (turn + cycle - lead % cycle) % cycle;
    }
    for (; steps > 0; --steps) list = list->pair.cdr;
    return ScriptCar(list);
}

ScriptCell* PrimEquivalent(ScriptCell* a)
{
    ScriptCell* x = Arg(a, 0);
    ScriptCell* y = Arg(a, 1);
    if (x->type != y->type) return g_scriptFalse;
    switch (x->type) {
    case SCRIPT_CHARACTER: return Bool(x->character == y->character);
    case SCRIPT_NUMBER: return Bool(x->number == y->number);
    case SCRIPT_STRING: {
        // Compared up to their first difference, and charged for it.
        size_t n = 0;
        while (x->string[n] && x->string[n] == y->string[n]) ++n;
        if (!ScriptWork(1 + n / SCRIPT_CHARACTERS_PER_UNIT)) return g_scriptEmptyList;
        return Bool(x->string[n] == y->string[n]);
    }
    default: return Bool(x == y);
    }
}

// ---- Numeric functions
double Number0(ScriptCell* a, bool* ok = nullptr)
{
    ScriptCell* n = Arg(a, 0);
    if (ok) *ok = IsNumber(n);
    return IsNumber(n) ? n->number : 0.0;
}
double Clamp1(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

// A text from outside draws from its source's own generator: every copy applies it alike.
ScriptCell* PrimRandom(ScriptCell*)
{
    ScriptState* state = g_scriptState;
    // The connection's stream is the same on every copy while only its texts draw from it.
    if (state && state->source == SCRIPT_SOURCE_PEER && SharedGateRefuses(SHARED_WRITER_RANDOM_DRAW)) return ScriptMakeNumber(0);
    const int32_t drawn = state && state->source != SCRIPT_SOURCE_USER ? RandomStreamNext(&state->random) : RandomNext();
    return ScriptMakeNumber(drawn / static_cast<double>(RANDOM_MAX));
}
ScriptCell* NumberOrZero(ScriptCell* a, double (*fn)(double))
{
    bool ok = false;
    double v = Number0(a, &ok);
    return ScriptMakeNumber(ok ? fn(v) : 0.0);
}
ScriptCell* PrimFloor(ScriptCell* a) { return NumberOrZero(a, [](double v) { return std::floor(v); }); }
ScriptCell* PrimSin(ScriptCell* a) { return NumberOrZero(a, [](double v) { return std::sin(DegToRad(v)); }); }
ScriptCell* PrimCos(ScriptCell* a) { return NumberOrZero(a, [](double v) { return std::cos(DegToRad(v)); }); }
ScriptCell* PrimTan(ScriptCell* a) { return NumberOrZero(a, [](double v) { return std::tan(DegToRad(v)); }); }
ScriptCell* PrimAsin(ScriptCell* a) { return NumberOrZero(a, [](double v) { return RadToDeg(std::asin(Clamp1(v))); }); }
ScriptCell* PrimAcos(ScriptCell* a) { return NumberOrZero(a, [](double v) { return RadToDeg(std::acos(Clamp1(v))); }); }
ScriptCell* PrimSqrt(ScriptCell* a) { return NumberOrZero(a, [](double v) { return std::sqrt(v); }); }
ScriptCell* PrimAtan(ScriptCell* a)
{
    ScriptCell* x = Arg(a, 0);
    ScriptCell* y = Arg(a, 1);
    if (!IsNumber(x)) return ScriptMakeNumber(0.0);
    if (IsNumber(y)) return ScriptMakeNumber(RadToDeg(std::atan2(y->number, x->number)));
    return ScriptMakeNumber(RadToDeg(std::atan(x->number)));
}

// ---- Interface and model hooks
ScriptCell* PrimVariable(ScriptCell* a)
{
    ScriptCell* k = Arg(a, 0);
    if (!IsNumber(k)) return ScriptMakeNumber(1.0);
    uint32_t count = 0;
    double* values = g_scriptPorts.document.variables ? g_scriptPorts.document.variables(&count) : nullptr;
    if (!values || count == 0) return ScriptMakeNumber(1.0);
    uint32_t index = static_cast<uint32_t>(Truncate(k->number)) - 1u;
    if (index > count - 1) index = count - 1;
    ScriptCell* v = Arg(a, 1);
    // The variables are the project's, saved with it. While the document is shared only the
    // session's texts change them, so that every copy holds the same: a peer's text reads
    // and sets them as the user's own text does alone; a link or an imported file reads
    // them only, and the user's own runs while connected change nothing. A part's script
    // sets the copy of its part's values it runs with, which is no document's.
    if (IsNumber(v) && !ScriptEveryCopyText() && ScriptRefuseRestricted(L"بدول")) return g_scriptFalse;
    if (IsNumber(v) && g_maquettePartVariables == 0 && SharedGateRefuses(SHARED_WRITER_VARIABLE))
        return ScriptMakeNumber(values[index]);
    if (IsNumber(v)) {
        values[index] = v->number;
        if (g_scriptPorts.document.showVariables) g_scriptPorts.document.showVariables();
        else UpdateParameterPage();
        values = g_scriptPorts.document.variables(&count);  // the page may have reallocated them
        if (!values || index >= count) return ScriptMakeNumber(v->number);
    }
    return ScriptMakeNumber(values[index]);
}

void MenuCommand(int32_t id)
{
    if (g_scriptPorts.document.runMenuCommand) g_scriptPorts.document.runMenuCommand(id);
}

ScriptCell* PrimCommand(ScriptCell* a)
{
    // A command (an export, a view) works on the model as it stands so far.
    ScriptModelWorkNow();
    ScriptCell* id = Arg(a, 0);
    if (IsNumber(id)) MenuCommand(Truncate(id->number));
    return g_scriptTrue;
}

ScriptCell* PrimRefresh(ScriptCell* a)
{
    ScriptCell* n = Arg(a, 0);
    if (IsNumber(n)) g_viewRefreshEnabled = Truncate(n->number);
    UpdateViews(VIEW_MODEL | VIEW_SCHEDULE, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    return g_scriptTrue;
}

ScriptCell* SetStep(ScriptCell* a, void (*hook)(double, double, double))
{
    ScriptCell* x = Arg(a, 0);
    ScriptCell* y = Arg(a, 1);
    ScriptCell* z = Arg(a, 2);
    if (!IsNumber(x) || !IsNumber(y) || !IsNumber(z)) return g_scriptFalse;
    if (hook) hook(x->number, y->number, z->number);
    return g_scriptTrue;
}
// The snap step and the grid are the user's settings, not a text from outside's to change.
ScriptCell* PrimSnap(ScriptCell* a)
{
    return SetStep(a, g_scriptPorts.document.setSnapStep);
}
ScriptCell* PrimGrid(ScriptCell* a)
{
    return SetStep(a, g_scriptPorts.document.setGridStep);
}

ScriptCell* PrimExhaustive(ScriptCell*)
{
    ScriptModelWorkNow();
    MenuCommand(57);
    return g_scriptTrue;
}

// A script link or an imported file undoes and redoes only what it did itself.
ScriptCell* PrimRedo(ScriptCell*)
{
    if (ScriptRefuseJournalStep(L"إعادة", 1)) return g_scriptFalse;
    if (g_scriptPorts.document.redo) g_scriptPorts.document.redo();
    return g_scriptTrue;
}

ScriptCell* PrimUndo(ScriptCell*)
{
    if (ScriptRefuseJournalStep(L"إلغاء", 0)) return g_scriptFalse;
    if (g_scriptPorts.document.undo) g_scriptPorts.document.undo();
    return g_scriptTrue;
}

// The date a text every copy applies reads without a document is the one a shared session
// starts from.
static_assert(SCRIPT_SHARED_DATE[0] == SHARED_SESSION_DATE[0] && SCRIPT_SHARED_DATE[1] == SHARED_SESSION_DATE[1] &&
                  SCRIPT_SHARED_DATE[2] == SHARED_SESSION_DATE[2],
              "one shared date");

ScriptCell* PrimDate(ScriptCell*)
{
    int32_t year = SCRIPT_SHARED_DATE[0], month = SCRIPT_SHARED_DATE[1], day = SCRIPT_SHARED_DATE[2];
    // The site's date is the project's: while the document is shared only the session
    // changes it. Without a document, a text every copy applies reads no copy's clock.
    if (g_scriptPorts.document.siteDate) {
        g_scriptPorts.document.siteDate(&year, &month, &day);
    } else if (!ScriptEveryCopyText()) {
        time_t now = ClockNow();
        struct tm t = {};
        gmtime_r(&now, &t);
        year = t.tm_year + 1900;
        month = t.tm_mon + 1;
        day = t.tm_mday;
    }
    ScriptCell* list = ScriptCons(ScriptMakeNumber(day), g_scriptEmptyList);
    list = ScriptCons(ScriptMakeNumber(month), list);
    return ScriptCons(ScriptMakeNumber(year), list);
}

ScriptCell* PrimPlaceholder(ScriptCell*) { return g_scriptTrue; }

}  // namespace script_core

ScriptCell* ScriptPrimitiveApply(ScriptCell*) { return g_scriptEmptyList; }

ScriptCell* ScriptArg(ScriptCell* operands, int32_t index) { return script_core::Arg(operands, index); }

int32_t ScriptTruncate(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::vector<ScriptCell*> ScriptOperands(ScriptCell* list)
{
    std::vector<ScriptCell*> cells;
    for (; ScriptIsPair(list); list = list->pair.cdr) cells.push_back(list->pair.car);
    return cells;
}

int32_t ScriptReadNumbers(ScriptCell* operands, double* out, size_t count)
{
    for (size_t i = 0; i < count; ++i, operands = operands->pair.cdr) {
        if (!ScriptIsPair(operands) || operands->pair.car->type != SCRIPT_NUMBER) return 0;
        out[i] = operands->pair.car->number;
    }
    return 1;
}

ScriptCell* ScriptReadOptional(ScriptCell* operands, double* out, size_t count)
{
    for (size_t i = 0; i < count && ScriptIsPair(operands) && operands->pair.car->type == SCRIPT_NUMBER; ++i) {
        out[i] = operands->pair.car->number;
        operands = operands->pair.cdr;
    }
    return operands;
}

ScriptCell* ScriptReadPoints(ScriptCell* operands, Vec4* points, size_t count, size_t* read)
{
    *read = 0;
    for (; *read < count && ScriptIsPair(operands) && operands->pair.car->type == SCRIPT_PAIR;
         ++*read, operands = operands->pair.cdr) {
        Vec4& p = points[*read];
        double xyz[3] = {p.x, p.y, p.z};
        ScriptReadOptional(operands->pair.car, xyz, 3);
        p = Vec4{xyz[0], xyz[1], xyz[2], 1};
    }
    return operands;
}

int32_t ScriptCopyField(const ScriptCell* string, char* field, size_t size)
{
    // Every character takes at least a byte: a string of as many characters as the field
    // has bytes is too long without being converted whole.
    const size_t characters = wcsnlen(string->string, size);
    if (!ScriptWork(1 + characters / SCRIPT_CHARACTERS_PER_UNIT)) return 0;
    if (characters >= size) {
        ReportInterpreterMessage(SCRIPT_TOO_LONG_NOTE, nullptr);
        return 0;
    }
    const std::string utf8 = Utf8FromWide(string->string);
    const size_t length = utf8.size();
    if (length >= size) {
        ReportInterpreterMessage(SCRIPT_TOO_LONG_NOTE, nullptr);
        return 0;
    }
    memcpy(field, utf8.c_str(), length + 1);
    return 1;
}

