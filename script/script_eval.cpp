#include "script/script_eval.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/services.h"
#include "script/script_account.h"
#include "script/script_primitive_table.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_walk.h"

namespace {

// The evaluator keeps its pending work on a heap stack instead of the native one, so
// that deep recursion in a script ends with a note rather than a crash, and so that the
// collector sees every value under evaluation.
enum FrameKind : int32_t {
    FRAME_IF,        // a: the form, b: env
    FRAME_ASSIGN,    // a: the name, b: env
    FRAME_DEFINE,    // a: the name, b: env
    FRAME_SEQUENCE,  // a: the expressions still to run, b: env
    FRAME_AND,       // a: the operands still to test, b: env
    FRAME_OR,
    FRAME_OPERATOR,  // a: the application, b: env
    FRAME_OPERAND,   // a: the application, b: env, c: the procedure; the operands from base, n of them left
                     // to evaluate, each replaced by its value once evaluated
    FRAME_PRIMITIVE, // a: the procedure, b: its arguments, while the primitive runs
};

using Frame = ScriptEvalFrame;

inline bool IsSimple(const ScriptCell* c)
{
    return c->type == SCRIPT_SYMBOL || c->type == SCRIPT_NUMBER || c->type == SCRIPT_STRING ||
           c->type == SCRIPT_BOOLEAN || c->type == SCRIPT_CHARACTER;
}

// The value of an operand that can neither fail nor have an effect.
inline ScriptCell* SimpleValue(ScriptCell* c, ScriptCell* env)
{
    return c->type == SCRIPT_SYMBOL ? ScriptLookupVariable(c, env) : c;
}

inline int32_t FormOf(const ScriptCell* x)
{
    const ScriptCell* head = x->pair.car;
    return head->type == SCRIPT_SYMBOL ? head->symbol.form : SCRIPT_FORM_NONE;
}

ScriptCell* Keyword(int32_t form) { return g_scriptKeywords[form - 1][0]; }

ScriptCell* List2(ScriptCell* a, ScriptCell* b) { return ScriptCons(a, ScriptCons(b, g_scriptEmptyList)); }

// Writes the frame's fields in place: a frame built apart and copied in is read back
// before its parts have reached memory, which stalls every step.
inline void PushFrame(std::vector<Frame>& frames, int32_t kind, int32_t n, size_t base, ScriptCell* a, ScriptCell* b,
                      ScriptCell* c)
{
    Frame& fr = frames.emplace_back();
    fr.kind = kind;
    fr.n = n;
    fr.base = base;
    fr.a = a;
    fr.b = b;
    fr.c = c;
    fr.d = nullptr;
}

// A stack of the evaluator that grew past what was charged of it (`*charged` items of `size`
// bytes): it grew into a whole new block, fresh, and copied the old one over.
inline void ChargeGrowth(ScriptState& state, size_t capacity, size_t* charged, size_t size)
{
    if (capacity <= *charged) return;
    state.pendingWork += ScriptFreshPagesWork((capacity + *charged) * size);
    *charged = capacity;
}

// The most operands of a list the evaluator lends a primitive.
constexpr size_t kLentCells = 4;

// Whether f takes its `count` operands on a lent list.
inline bool Lends(const ScriptCell* f, size_t count)
{
    return count <= kLentCells && f->type == SCRIPT_PRIMITIVE && f->primitive.borrowsOperands;
}

// Cell i of a lent list: a pair that the collector marks when it is reached and the
// sweep never sees, since it lies outside the pool.
inline ScriptCell* LendPair(ScriptCell* lent, size_t i, ScriptCell* car, ScriptCell* cdr)
{
    ScriptCell* c = lent + i;
    c->type = SCRIPT_PAIR;
    c->mark = 0;
    c->position = 0;
    c->pair.car = car;
    c->pair.cdr = cdr;
    return c;
}

// After an allocation failure in a primitive: the evaluations it had started in turn are
// cut back to where it was called, and every evaluation under way stops.
ScriptCell* OutOfMemory(std::vector<Frame>& frames, size_t frameCount, std::vector<ScriptCell*>& pending,
                        size_t operandCount)
{
    if (frames.size() > frameCount) frames.resize(frameCount);
    if (pending.size() > operandCount) pending.resize(operandCount);
    ScriptOutOfMemory();
    return g_scriptEmptyList;
}

}  // namespace

bool ScriptInterrupted() { return g_scriptState->interrupted; }

void ScriptInterruptClear()
{
    g_scriptState->interrupted = false;
    g_scriptState->outOfMemory = false;
    ScriptPollRestart();
}

bool ScriptIsSelfEvaluating(const ScriptCell* c)
{
    return c->type == SCRIPT_BOOLEAN || c->type == SCRIPT_NUMBER || c->type == SCRIPT_CHARACTER ||
           c->type == SCRIPT_STRING;
}

bool ScriptIsTaggedList(const ScriptCell* c, int32_t form)
{
    return c->type == SCRIPT_PAIR && FormOf(c) == form;
}

ScriptCell* ScriptMakeLambda(ScriptCell* params, ScriptCell* body)
{
    return ScriptCons(Keyword(SCRIPT_FORM_FUNCTION), ScriptCons(params, body));
}

ScriptCell* ScriptMakeBegin(ScriptCell* sequence) { return ScriptCons(Keyword(SCRIPT_FORM_SEQUENCE), sequence); }

ScriptCell* ScriptMakeIf(ScriptCell* pred, ScriptCell* conseq, ScriptCell* alt)
{
    return ScriptCons(Keyword(SCRIPT_FORM_IF), ScriptCons(pred, List2(conseq, alt)));
}

ScriptCell* ScriptSequenceToExp(ScriptCell* sequence)
{
    if (!ScriptIsPair(sequence)) return g_scriptEmptyList;
    if (!ScriptIsPair(sequence->pair.cdr)) return sequence->pair.car;
    return ScriptMakeBegin(sequence);
}

ScriptCell* ScriptCondToIf(ScriptCell* clauses)
{
    // Clauses are walked first to last and the chain of conditionals built back from
    // the end, so that a long condition does not nest native calls.
    std::vector<ScriptCell*> tests;
    ScriptCell* expansion = g_scriptFalse;
    for (ScriptCell* c = clauses; ScriptIsPair(c); c = c->pair.cdr) {
        ScriptCell* clause = c->pair.car;
        ScriptCell* head = ScriptCar(clause);
        if (head->type == SCRIPT_SYMBOL && head->symbol.form == SCRIPT_FORM_ELSE) {
            if (ScriptIsPair(c->pair.cdr)) {
                ReportInterpreterMessage(1119, nullptr);
                expansion = g_scriptEmptyList;
            } else {
                expansion = ScriptSequenceToExp(ScriptCdr(clause));
            }
            break;
        }
        tests.push_back(clause);
    }
    ScriptRootGuard guard(&expansion);
    for (size_t i = tests.size(); i-- > 0;)
        expansion = ScriptMakeIf(ScriptCar(tests[i]), ScriptSequenceToExp(ScriptCdr(tests[i])), expansion);
    return expansion;
}

ScriptCell* ScriptLetParameters(ScriptCell* bindings)
{
    std::vector<ScriptCell*> names;
    for (ScriptCell* b = bindings; ScriptIsPair(b); b = b->pair.cdr) names.push_back(ScriptCar(b->pair.car));
    ScriptCell* list = g_scriptEmptyList;
    for (size_t i = names.size(); i-- > 0;) list = ScriptCons(names[i], list);
    return list;
}

ScriptCell* ScriptLetArguments(ScriptCell* bindings)
{
    std::vector<ScriptCell*> inits;
    for (ScriptCell* b = bindings; ScriptIsPair(b); b = b->pair.cdr) inits.push_back(ScriptCar(ScriptCdr(b->pair.car)));
    ScriptCell* list = g_scriptEmptyList;
    for (size_t i = inits.size(); i-- > 0;) list = ScriptCons(inits[i], list);
    return list;
}

ScriptCell* ScriptApplyOperands(ScriptCell* operands)
{
    if (!ScriptIsPair(operands)) return g_scriptEmptyList;
    std::vector<ScriptCell*> items;
    for (; ScriptIsPair(operands->pair.cdr); operands = operands->pair.cdr) items.push_back(operands->pair.car);
    ScriptCell* list = operands->pair.car;  // the last operand, a list, is spliced in
    // A circular list would make every primitive walk its arguments for ever: its distinct
    // elements are passed instead, and the walk says so.
    bool cyclic = false;
    size_t length = 0;
    if (!ScriptWork(items.size()) || !ScriptWalkDistinctPairs(list, &length, &cyclic)) return g_scriptEmptyList;
    if (cyclic) {
        ScriptCell* l = list;
        for (size_t n = length; n > 0; --n, l = l->pair.cdr) items.push_back(l->pair.car);
        list = g_scriptEmptyList;
    }
    for (size_t i = items.size(); i-- > 0;) list = ScriptCons(items[i], list);
    return list;
}

ScriptCell* ScriptListOfValues(ScriptCell* operands, ScriptCell* env)
{
    std::vector<ScriptCell*> items;
    for (; ScriptIsPair(operands); operands = operands->pair.cdr) items.push_back(operands->pair.car);
    ScriptCell* values = g_scriptEmptyList;
    ScriptRootGuard guard(&values, &operands, &env);
    for (size_t i = items.size(); i-- > 0;) {
        ScriptCell* v = ScriptEval(items[i], env);
        values = ScriptCons(v, values);
    }
    return values;
}

ScriptCell* ScriptEval(ScriptCell* x, ScriptCell* env)
{
    // Selecting another state inside a primitive puts this one back before it returns.
    ScriptState& state = *g_scriptState;
    std::vector<Frame>& frames = state.stack;
    std::vector<ScriptCell*>& pending = state.operands;
    const size_t base = frames.size();
    const size_t operandBase = pending.size();
    ScriptCell* val = g_scriptEmptyList;
    ScriptCell* f = nullptr;
    ScriptCell* args = nullptr;
    ScriptCell* application = nullptr;
    // The operand list lent to the primitive this evaluation runs: it runs one at a time,
    // and what the primitive evaluates in turn runs in an evaluation of its own.
    ScriptCell lent[kLentCells];
    ScriptRootGuard guard(&x, &env);

    auto push = [&](int32_t kind, ScriptCell* a, ScriptCell* b) -> bool {
        if (frames.size() >= SCRIPT_EVAL_DEPTH_LIMIT) return false;
        PushFrame(frames, kind, 0, 0, a, b, nullptr);
        return true;
    };

eval:
    // The clock is read now and then: a passed deadline, a held Escape.
    if (--g_scriptPollCredit <= 0) ScriptPoll();
    // Every step is charged to the text's account, whichever state takes it.
    if (ScriptAccount* account = g_scriptAccount) {
        if (++account->work > account->workLimit && account->workLimit && !account->spent) ScriptCharge(0, 0);
        if (account->spent) state.interrupted = true;
    }
    if (state.interrupted) goto abandon;
    if (ScriptGcDue()) {
        ScriptCollect();
        // Marking reads every live cell, scattered over the pool: the text whose allocations
        // called for the collection pays for it, however much it keeps alive.
        state.pendingWork += ScriptMarkingWork(state.marked);
    }
    // Every cell handed out costs its sweep and its filling; fresh memory costs its pages,
    // whatever the steps that took it: the pool's new cells, the evaluator's deeper stack.
    if (state.cellsMade - state.cellsCharged >= 16 * SCRIPT_CELLS_MADE_PER_UNIT) {
        const uint64_t units = (state.cellsMade - state.cellsCharged) / SCRIPT_CELLS_MADE_PER_UNIT;
        state.cellsCharged += units * SCRIPT_CELLS_MADE_PER_UNIT;
        state.pendingWork += units;
    }
    ChargeGrowth(state, frames.capacity(), &state.stackCharged, sizeof(Frame));
    ChargeGrowth(state, pending.capacity(), &state.operandsCharged, sizeof(ScriptCell*));
    if (state.pendingWork) {
        const uint64_t work = state.pendingWork;
        state.pendingWork = 0;
        ScriptWork(work);
        if (state.interrupted) goto abandon;
    }
    switch (x->type) {
    case SCRIPT_BOOLEAN:
    case SCRIPT_NUMBER:
    case SCRIPT_CHARACTER:
    case SCRIPT_STRING:
        val = x;
        goto ret;
    case SCRIPT_SYMBOL:
        val = ScriptLookupVariable(x, env);
        goto ret;
    case SCRIPT_PAIR:
        break;
    default:
        ReportInterpreterMessage(1121, nullptr);
        val = g_scriptEmptyList;
        goto ret;
    }

    switch (FormOf(x)) {
    case SCRIPT_FORM_QUOTE:
        val = ScriptCar(x->pair.cdr);
        goto ret;
    case SCRIPT_FORM_ASSIGN:
        if (!push(FRAME_ASSIGN, ScriptCar(x->pair.cdr), env)) goto overflow;
        x = ScriptCar(ScriptCdr(x->pair.cdr));
        goto eval;
    case SCRIPT_FORM_DEFINE: {
        ScriptCell* target = ScriptCar(x->pair.cdr);
        if (ScriptIsPair(target)) {
            // (define (name params...) body...) is the procedure form without building it.
            ScriptCell* proc = ScriptMakeProcedure(target->pair.cdr, ScriptCdr(x->pair.cdr), env);
            ScriptDefineVariable(target->pair.car, proc, env);
            val = g_scriptOk;
            goto ret;
        }
        if (!push(FRAME_DEFINE, target, env)) goto overflow;
        x = ScriptCar(ScriptCdr(x->pair.cdr));
        goto eval;
    }
    case SCRIPT_FORM_IF:
        if (!push(FRAME_IF, x, env)) goto overflow;
        x = ScriptCar(x->pair.cdr);
        goto eval;
    case SCRIPT_FORM_FUNCTION:
        val = ScriptMakeProcedure(ScriptCar(x->pair.cdr), ScriptCdr(x->pair.cdr), env);
        goto ret;
    case SCRIPT_FORM_SEQUENCE:
        args = x->pair.cdr;
        goto sequence;
    case SCRIPT_FORM_CONDITION:
        x = ScriptCondToIf(x->pair.cdr);
        goto eval;
    case SCRIPT_FORM_LET: {
        ScriptCell* bindings = ScriptCar(x->pair.cdr);
        ScriptCell* lambda = ScriptMakeLambda(ScriptLetParameters(bindings), ScriptCdr(x->pair.cdr));
        ScriptRootGuard keep(&lambda);
        x = ScriptCons(lambda, ScriptLetArguments(bindings));
        goto eval;
    }
    case SCRIPT_FORM_AND: {
        ScriptCell* operands = x->pair.cdr;
        if (!ScriptIsPair(operands)) {
            val = g_scriptTrue;
            goto ret;
        }
        if (ScriptIsPair(operands->pair.cdr) && !push(FRAME_AND, operands->pair.cdr, env)) goto overflow;
        x = operands->pair.car;
        goto eval;
    }
    case SCRIPT_FORM_OR: {
        ScriptCell* operands = x->pair.cdr;
        if (!ScriptIsPair(operands)) {
            val = g_scriptFalse;
            goto ret;
        }
        if (ScriptIsPair(operands->pair.cdr) && !push(FRAME_OR, operands->pair.cdr, env)) goto overflow;
        x = operands->pair.car;
        goto eval;
    }
    default:
        break;
    }

    // Application.
    application = x;
    if (x->pair.car->type == SCRIPT_SYMBOL) {
        f = ScriptLookupVariable(x->pair.car, env);
        goto operands;
    }
    if (!push(FRAME_OPERATOR, x, env)) goto overflow;
    x = x->pair.car;
    goto eval;

operands: {
    // f is the procedure of `application`; the operands run from the last to the first.
    ScriptCell* ops = application->pair.cdr;
    bool allSimple = true;
    size_t count = 0;
    for (ScriptCell* o = ops; ScriptIsPair(o); o = o->pair.cdr, ++count)
        if (!IsSimple(o->pair.car)) {
            allSimple = false;
            break;
        }
    if (allSimple && Lends(f, count)) {
        args = g_scriptEmptyList;
        size_t i = 0;
        for (ScriptCell* o = ops; ScriptIsPair(o); o = o->pair.cdr, ++i)
            LendPair(lent, i, SimpleValue(o->pair.car, env), i + 1 < count ? lent + i + 1 : g_scriptEmptyList);
        if (count) args = lent;
        goto apply;
    }
    if (allSimple) {
        // Nothing here can fail or have an effect, so the order is unobservable.
        args = g_scriptEmptyList;
        ScriptCell* tail = nullptr;
        for (ScriptCell* o = ops; ScriptIsPair(o); o = o->pair.cdr) {
            ScriptCell* cell = ScriptCons(SimpleValue(o->pair.car, env), g_scriptEmptyList);
            if (tail) tail->pair.cdr = cell;
            else args = cell;
            tail = cell;
        }
        goto apply;
    }
    if (frames.size() >= SCRIPT_EVAL_DEPTH_LIMIT) goto overflow;
    size_t opBase = pending.size();
    for (ScriptCell* o = ops; ScriptIsPair(o); o = o->pair.cdr) pending.push_back(o->pair.car);
    PushFrame(frames, FRAME_OPERAND, static_cast<int32_t>(pending.size() - opBase), opBase, application, env, f);
    goto nextOperand;
}

nextOperand: {
    Frame& fr = frames.back();
    while (fr.n > 0) {
        ScriptCell*& o = pending[fr.base + static_cast<size_t>(fr.n) - 1];
        if (!IsSimple(o)) break;
        o = SimpleValue(o, fr.b);
        --fr.n;
    }
    if (fr.n > 0) {
        x = pending[fr.base + static_cast<size_t>(fr.n) - 1];
        env = fr.b;
        goto eval;
    }
    f = fr.c;
    application = fr.a;
    env = fr.b;
    // Every operand has its value now: the list of them is made at once.
    const size_t count = pending.size() - fr.base;
    ScriptCell* const* values = pending.data() + fr.base;
    args = g_scriptEmptyList;
    if (Lends(f, count)) {
        for (size_t i = count; i-- > 0;) args = LendPair(lent, i, values[i], args);
    } else {
        for (size_t i = count; i-- > 0;) args = ScriptCons(values[i], args);
    }
    pending.resize(fr.base);
    frames.pop_back();
    goto apply;
}

apply:
    if (f->type == SCRIPT_PRIMITIVE) {
        if (f->primitive.function == ScriptPrimitiveApply) {
            f = ScriptCar(args);
            args = ScriptApplyOperands(ScriptCdr(args));
            goto apply;
        }
        if (!push(FRAME_PRIMITIVE, f, args)) goto overflow;
        {
            const size_t frameCount = frames.size();
            const size_t operandCount = pending.size();
            // So that a primitive can tell a builder's refusal from memory running out.
            errno = 0;
            try {
                // Whether the text may call it at all is the primitives' table's to say.
                val = f->primitive.guarded && ScriptPrimitiveRefused(f) ? g_scriptFalse : f->primitive.function(args);
            } catch (const std::bad_alloc&) {
                // A primitive that ran out of memory has built nothing the document holds:
                // what it made went with its unwinding. The evaluation stops, not the process.
                val = OutOfMemory(frames, frameCount, pending, operandCount);
            } catch (const std::length_error&) {
                val = OutOfMemory(frames, frameCount, pending, operandCount);
            }
        }
        frames.pop_back();
        goto ret;
    }
    if (f->type == SCRIPT_COMPOUND) {
        if (!ScriptIsPair(f->compound.body)) {
            val = g_scriptEmptyList;
            goto ret;
        }
        env = ScriptCallEnvironment(f->compound.params, args, f->compound.env);
        args = f->compound.body;
        goto sequence;
    }
    ReportInterpreterMessage(1120, nullptr);
    ShowScriptPosition(application ? application->position : 0);
    val = g_scriptEmptyList;
    goto ret;

sequence:
    // args holds the expressions of the sequence, env its environment.
    if (!ScriptIsPair(args)) {
        val = g_scriptEmptyList;
        goto ret;
    }
    if (ScriptIsPair(args->pair.cdr) && !push(FRAME_SEQUENCE, args->pair.cdr, env)) goto overflow;
    x = args->pair.car;
    goto eval;

ret:
    if (frames.size() == base) return val;
    // A nested evaluation (in a primitive, through the runner) was interrupted: the
    // frames waiting for its value are dropped, not completed with it.
    if (state.interrupted) goto abandon;
    {
        Frame& fr = frames.back();
        switch (fr.kind) {
        case FRAME_IF: {
            ScriptCell* rest = ScriptCdr(fr.a->pair.cdr);
            env = fr.b;
            frames.pop_back();
            if (val != g_scriptFalse) {
                x = ScriptCar(rest);
                goto eval;
            }
            if (ScriptIsPair(ScriptCdr(rest))) {
                x = ScriptCdr(rest)->pair.car;
                goto eval;
            }
            val = g_scriptFalse;
            goto ret;
        }
        case FRAME_ASSIGN:
            ScriptSetVariable(fr.a, val, fr.b);
            frames.pop_back();
            val = g_scriptOk;
            goto ret;
        case FRAME_DEFINE:
            ScriptDefineVariable(fr.a, val, fr.b);
            frames.pop_back();
            val = g_scriptOk;
            goto ret;
        case FRAME_SEQUENCE: {
            ScriptCell* rest = fr.a;
            env = fr.b;
            x = rest->pair.car;
            if (ScriptIsPair(rest->pair.cdr)) fr.a = rest->pair.cdr;
            else frames.pop_back();
            goto eval;
        }
        case FRAME_AND:
        case FRAME_OR: {
            bool stop = fr.kind == FRAME_AND ? val == g_scriptFalse : val != g_scriptFalse;
            if (stop) {
                frames.pop_back();
                goto ret;
            }
            ScriptCell* rest = fr.a;
            env = fr.b;
            x = rest->pair.car;
            if (ScriptIsPair(rest->pair.cdr)) fr.a = rest->pair.cdr;
            else frames.pop_back();
            goto eval;
        }
        case FRAME_OPERATOR:
            f = val;
            application = fr.a;
            env = fr.b;
            frames.pop_back();
            goto operands;
        case FRAME_OPERAND:
            pending[fr.base + static_cast<size_t>(fr.n) - 1] = val;
            --fr.n;
            goto nextOperand;
        default:
            frames.pop_back();
            goto ret;
        }
    }

overflow:
    // Too deep: abandon this evaluation as a whole and go on with the caller.
    ReportInterpreterMessage(SCRIPT_RECURSION_NOTE, nullptr);
abandon:
    frames.resize(base);
    pending.resize(operandBase);
    return g_scriptEmptyList;
}
