/*
 * Feeds short script texts to the evaluator and compares the console lines they produce, joined
 * with "|", against a fixed string. Run handles the expressions of a text in order, so a
 * definition early in a text serves the calls after it. Loops call ScriptInitKeywords before each
 * text, so that no definition carries over from one to the next. One fixture forces frequent
 * collection to show that results and call frames survive it, and a few tests inspect keyword
 * cells and list helpers directly.
 */
#include <initializer_list>
#include <string>

#include "script/script_eval.h"
#include "tests/script/script_test_support.h"

using script_test::ScriptTest;

namespace {

// Keyword spellings by form and language (Arabic, English, French, Spanish), as UTF-8.
const char* const kKeywords[11][4] = {
    {"ثابت", "constant", "constante", "constante"},
    {"غير", "change", "changes", "cambio"},
    {"عرف", "state", "retiens", "reten"},
    {"إذا", "if", "si", "sí"},
    {"دالة", "function", "fonction", "función"},
    {"جمع", "gather", "associes", "asocia"},
    {"شرط", "condition", "condition", "condición"},
    {"إجعل", "allow", "permets", "permitir"},
    {"و", "and", "et", "y"},
    {"أو", "or", "ou", "o"},
    {"وإلا", "else", "sinon", "sino"},
};
// The order must match the rows of kKeywords, because Program uses one index for both tables. No
// keyword contains a brace, so an inserted spelling is never mistaken for a placeholder.
const char* const kPlaceholders[11] = {"{Q}", "{SET}", "{DEF}", "{IF}", "{FN}", "{SEQ}",
                                       "{COND}", "{LET}", "{AND}", "{OR}", "{ELSE}"};

// A program that uses every form; `pick` chooses the language of each form.
std::string Program(int (*pick)(int form, int occurrence))
{
    // With x changed to 2, (g 3 4) defines t as 12 and returns 12 + 2 = 14. The first condition
    // skips its false "and" clause and takes the "or" clause, because x equals 2. In the last one
    // the empty "or" is false and the empty "and" is true, so the quoted pair is the result.
    std::string text =
        "({DEF} x 1)\n"
        "({SET} x 2)\n"
        "({DEF} (g a b) ({SEQ} ({DEF} t (* a b)) (+ t x)))\n"
        "({LET} ((p 3) (q 4)) (g p q))\n"
        "({COND} (({AND} #خ 1) 10) (({OR} #خ (= x 2)) ({Q} ok)) ({ELSE} 30))\n"
        "(({FN} (y) ({IF} (> y 1) y 0)) 5)\n"
        "({COND} (({OR}) 1) (({AND}) ({Q} (1 . 2))) ({ELSE} 3))\n";
    // The count runs on across all forms instead of restarting for each, so a pick that uses it
    // varies the language between repeats of one form.
    int occurrence = 0;
    for (int form = 0; form < 11; ++form) {
        std::string placeholder = kPlaceholders[form];
        // Each pass replaces the first placeholder still left, so the search can start from the
        // beginning every time and ends when none remains.
        for (size_t at; (at = text.find(placeholder)) != std::string::npos; ++occurrence)
            text.replace(at, placeholder.size(), kKeywords[form][pick(form, occurrence)]);
    }
    return text;
}

// A pair is written in pieces, so (1 . 2) alone accounts for the last five entries.
const wchar_t* const kProgramOutput = L"√|√|√|14.00|ok|5.00|(|1.00| . |2.00|)";

}  // namespace

TEST_F(ScriptTest, EveryKeywordLanguageGivesTheSameResults)
{
    // Static, so that the lambda below can read it without a capture and still convert to the
    // plain function pointer that Program takes.
    static int language;
    for (language = 0; language < 4; ++language) {
        ScriptInitKeywords();
        EXPECT_EQ(Run(Program([](int, int) { return language; }).c_str()), kProgramOutput) << "language " << language;
    }
    ScriptInitKeywords();
    // Mixes languages within one program: the two quotes are occurrences 0 and 1 of form 0 and
    // become Arabic and English, while the single assignment, form 1 and occurrence 2, gives 3 and
    // becomes Spanish.
    EXPECT_EQ(Run(Program([](int form, int occurrence) { return (form + occurrence) % 4; }).c_str()), kProgramOutput);
    // Every interface language reads every spelling.
    for (g_language = 1; g_language <= 4; ++g_language) {
        ScriptInitKeywords();
        // The factor 3 gives another mixture than the test above: the assignment now gives (3 + 2)
        // % 4 = 1, the English spelling.
        EXPECT_EQ(Run(Program([](int form, int occurrence) { return (form * 3 + occurrence) % 4; }).c_str()),
                  kProgramOutput);
    }
}

TEST_F(ScriptTest, FortyFourKeywordsAreDistinctFormSymbols)
{
    int forms[12] = {};
    for (int form = 0; form < 11; ++form)
        for (int language = 0; language < 4; ++language) {
            ScriptCell* k = g_scriptKeywords[form][language];
            ASSERT_EQ(k->type, SCRIPT_SYMBOL);
            // Form numbers start at 1, one above the table row, which leaves 0 for symbols that
            // are no keyword. The count of symbols below relies on that.
            EXPECT_EQ(k->symbol.form, form + 1);
            forms[form + 1]++;
        }
    // "constante" and "condition" are each one symbol for two languages.
    EXPECT_EQ(g_scriptKeywords[0][2], g_scriptKeywords[0][3]);
    EXPECT_EQ(g_scriptKeywords[6][1], g_scriptKeywords[6][2]);
    int symbols = 0;
    // The symbol list ends at the first cell that is not a pair. Two shared spellings leave 44 - 2
    // = 42 keyword symbols.
    for (ScriptCell* s = g_scriptSymbols; s->type == SCRIPT_PAIR; s = s->pair.cdr)
        if (s->pair.car->symbol.form) ++symbols;
    EXPECT_EQ(symbols, 42);
    EXPECT_STREQ(g_scriptOk->symbol.name, L"√");
}

TEST_F(ScriptTest, EvaluatorWorkedExamples)
{
    // Zero, the empty text and the empty list all count as true in these cases; the false value is
    // what turns a condition down. A false "if" without an alternative gives False. In the last
    // case y is bound to +, yet (y 1 2) gives 2.00 and not 3.00, because y at the head of a list
    // is the Spanish "and", which returns its last operand.
    struct Case {
        const char* text;
        const wchar_t* output;
    } cases[] = {
        // Conditions: else taken last; else before another clause writes 1119 whichever clause runs.
        {"(condition ((= 1 2) 1) (else 2))", L"2.00"},
        {"(condition ((= 1 1) 1) (else 2) ((= 1 1) 3))",
         L"[Note 1015] The else clause doesn't end any condition!|1.00"},
        {"(condition ((= 1 2) 1) (else 2) (#ص 3))",
         L"[Note 1015] The else clause doesn't end any condition!|[Note 1017] Unable to evaluate unknown expression type!|()"},
        {"(condition ((= 1 2) 1))", L"False"},
        {"(condition ((= 1 1)))", L"[Note 1017] Unable to evaluate unknown expression type!|()"},
        {"(if (= 1 2) 1)", L"False"},
        {"(if () 1 2)", L"[Note 1017] Unable to evaluate unknown expression type!|1.00"},
        {"(if 0 1 2)", L"1.00"},
        {"(if \"\" 1 2)", L"1.00"},
        {"(if (constant ()) 1 2)", L"1.00"},
        {"(and)", L"True"},
        {"(or)", L"False"},
        {"(and 1 #خ 2)", L"False"},
        {"(and 1 2 3)", L"3.00"},
        {"(or #خ 4 5)", L"4.00"},
        {"()", L"[Note 1017] Unable to evaluate unknown expression type!|()"},
        {"(nothing 1 2)", L"[Note 1016] There is an unknown procedure type!|()"},
        {"(state x 5)", L"√"},
        {"(change unknown 5)", L"[Note 1019] There is an unbound variable!|unknown|√"},
        {"'a", L"a"},
        {"(constant (a b))", L"(|a| |b|)"},
        {"((function (x) (* x x)) 3)", L"9.00"},
        {"((function (x)) 3)", L"()"},
        {"(gather 1 2 3)", L"3.00"},
        {"(allow ((a 1) (b 2)) (+ a b))", L"3.00"},
        {"(function (x) x)", L"Compound function"},
        {"+", L"Primitive function"},
        // The apply primitive splices its last argument.
        {"(تطبيق + 1 2 (_ 3 4))", L"10.00"},
        {"(تطبيق _ 1 (_ 2))", L"(|1.00| |2.00|)"},
        // A keyword is a variable name except at the head of a list.
        {"(state y 7) y", L"√|7.00"},
        {"(state y +) (y 1 2)", L"√|2.00"},
    };
    for (const Case& c : cases) {
        ScriptInitKeywords();
        EXPECT_EQ(Run(c.text), c.output) << c.text;
    }
}

// An interpreter that collects at every safe point; each case runs in a fresh one.
class ScriptCollectingTest : public ScriptTest {
protected:
    struct Case {
        const char* text;
        const wchar_t* output;
    };
    void TearDown() override
    {
        // The interval is set through a global call and would outlast the fixture, so it is put
        // back before the base class cleans up.
        ScriptGcSetMinimumInterval(0);
        ScriptTest::TearDown();
    }
    void ExpectEach(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            ScriptInitKeywords();
            ScriptGcSetMinimumInterval(1);
            EXPECT_EQ(Run(c.text), c.output) << c.text;
        }
    }
};

// Primitives that only read their operands run on a list the evaluator lends and takes
// back; what any primitive returns stays intact through later calls and collections.
TEST_F(ScriptCollectingTest, WhatPrimitivesReturnOutlivesTheirOperands)
{
    // Most texts store a result, make further calls that could disturb it, and only then print it:
    // (- 9 (قبل b)) takes 1 from 9, and b must still show both elements. The long sum is 21 + 120
    // = 141.
    ExpectEach({
        {"(state a (_ 1 2)) (+ 3 4) (* 5 6) a", L"√|7.00|30.00|(|1.00| |2.00|)"},
        {"(state b (ثنائي 1 (_ 2))) (- 9 (قبل b)) b", L"√|8.00|(|1.00| |2.00|)"},
        {"(state c (ضم (_ 1) (_ 2))) (< 1 2 3 4) c", L"√|True|(|1.00| |2.00|)"},
        {"(state d (فضل (_ 1 2 3))) (= 1 1) d", L"√|True|(|2.00| |3.00|)"},
        {"(state e (عكس (_ 1 2 3))) (+ (قبل e) (قبل (فضل e))) e", L"√|5.00|(|3.00| |2.00| |1.00|)"},
        // Borrowed operands that are themselves calls, more than are lent, and nested.
        {"(+ (* 2 3) (- 10 (قبل (_ 4))) (قبل (فضل (_ 1 2))))", L"14.00"},
        {"(+ 1 2 3 4 5 6 (* 1 2 3 4 5))", L"141.00"},
        {"(state (sum l acc) (if (منعدم؟ l) acc (sum (فضل l) (+ acc (قبل l))))) (sum (عكس (_ 1 2 3 4 5)) 0)",
         L"√|15.00"},
        {"(تطبيق + 1 (_ 2 3)) (تطبيق _ 1 (_ 2))", L"6.00|(|1.00| |2.00|)"},
    });
}

// The bindings of a call take definitions, assignments and missing arguments, and
// outlive the call in the procedures made there.
TEST_F(ScriptCollectingTest, CallFramesBindDefineAssignAndOutliveTheCall)
{
    // In (f 1) the parameter becomes 2 and b becomes 4, hence 6. The procedure from (adder 5)
    // keeps its own k, so defining a global k as 1 still gives 15. In (g 1) the missing b does not
    // hide c, which is defined during the call.
    ExpectEach({
        {"(state (counter) (state n 0) (function () (change n (+ n 1)) n)) (state c (counter)) (c) (c)",
         L"√|√|1.00|2.00"},
        {"(state (f a) (change a (+ a 1)) (state b (* a 2)) (+ a b)) (f 1)", L"√|6.00"},
        {"(state (g a b) (state c 3) c) (g 1)", L"√|3.00"},
        {"(state (adder k) (function (x) (+ x k))) (state add5 (adder 5)) (add5 10) (state k 1) (add5 10)",
         L"√|√|15.00|√|15.00"},
        {"(state (outer x) (allow ((y 2)) (change x (* x y)) x)) (outer 4)", L"√|8.00"},
    });
}

TEST_F(ScriptTest, UnknownProcedureShowsTheCallPosition)
{
    // The second argument is 0, so the values 3.00 and () are not written and the note stands
    // alone.
    EXPECT_EQ(Run("(+ 1 2) (nothing 1)", 0), L"[Note 1016] There is an unknown procedure type!");
    ASSERT_EQ(Positions().size(), 1u);
    // The first call takes 7 characters, the space 1 and the second call 11, which makes 19.
    EXPECT_EQ(Positions()[0], 19);  // just past the call's closing parenthesis
}

TEST_F(ScriptTest, OperandsRunFromLastToFirst)
{
    // Each note call appends its value to log, so log records the order of evaluation while the
    // returned list keeps the written order. Local bindings follow the same rule: 5 is logged
    // before 4.
    EXPECT_EQ(Run("(state log (constant ()))"
                  "(state (note v) (change log (ضم log (_ v))) v)"
                  "(_ (note 1) (note 2) (note 3))"
                  "log"
                  "(allow ((a (note 4)) (b (note 5))) (_ a b))"
                  "log"),
              L"√|√|(|1.00| |2.00| |3.00|)|(|3.00| |2.00| |1.00|)|(|4.00| |5.00|)|"
              L"(|3.00| |2.00| |1.00| |5.00| |4.00|)");
}

TEST_F(ScriptTest, MissingArgumentsHideEveryLaterName)
{
    // b is missing, and the search for + passes b's missing value too.
    EXPECT_EQ(Run("(state (f a b) b) (f 1)"), L"√|()");
    // Names are searched in parameter order and the search ends at the gap. The parameter a comes
    // before b and is still found, as (m 1) shows, but + lies beyond it. Surplus arguments, as in
    // (k 1 2 3), are dropped without a note.
    EXPECT_EQ(Run("(state (g a b) (+ a 1)) (g 1)"), L"√|[Note 1016] There is an unknown procedure type!|()");
    EXPECT_EQ(Run("(state (m a b) a) (m 1)"), L"√|1.00");
    EXPECT_EQ(Run("(state (k a b) (+ a 1)) (k 1 2 3)"), L"√|2.00");
}

TEST_F(ScriptTest, DefinitionInsideABodyIsLocalToTheCall)
{
    EXPECT_EQ(Run("(state z 1) (state (f) (state z 2) z) (f) z"), L"√|√|2.00|1.00");
}

TEST_F(ScriptTest, TailCallsRunInConstantSpace)
{
    // A million rounds through every tail position: body end, both branches of if,
    // cond, sequence, and, or, local binding.
    EXPECT_EQ(Run("(state (loop n acc) (if (= n 0) acc (loop (- n 1) (+ acc 1))))"
                  "(loop 1000000 0)"),
              L"√|1000000.00");
    // The constants steer each form to its last operand: "and" passes the true value and "or"
    // passes the false one, so the next walk is always in tail position.
    EXPECT_EQ(Run("(state (walk n) (condition ((= n 0) 'done) (else (gather 1 (and #ص (or #خ (allow ((m (- n 1))) "
                  "(walk m))))))))"
                  "(walk 300000)"),
              L"√|done");
}

TEST_F(ScriptTest, DeepRecursionEndsWithANoteAndTheProgramGoesOn)
{
    // The addition waits for the inner call, so every level stays open. 50,000 levels must fit and
    // a million must not; after the note the failed expression yields () and the next one runs.
    EXPECT_EQ(Run("(state (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))"
                  "(deep 1000000)"
                  "(deep 50000)"),
              L"√|[Note 1022] Recursion too deep!|()|50000.00");
    // Infinite non-tail recursion as well.
    EXPECT_EQ(Run("(state (forever) (+ 1 (forever))) (forever) (+ 1 2)"), L"√|[Note 1022] Recursion too deep!|()|3.00");
}

TEST_F(ScriptTest, ListOfValuesAndHelpers)
{
    // The operand list (1 +) is built by hand, so the helper is tested without the reader. The
    // number stands for itself and the symbol is looked up in the global environment.
    ScriptCell* ops = ScriptCons(ScriptMakeNumber(1), ScriptCons(ScriptIntern(L"+"), g_scriptEmptyList));
    ScriptCell* values = ScriptListOfValues(ops, g_scriptGlobalEnv);
    ASSERT_EQ(values->type, SCRIPT_PAIR);
    EXPECT_EQ(values->pair.car->number, 1);
    EXPECT_EQ(values->pair.cdr->pair.car->type, SCRIPT_PRIMITIVE);
    // No clauses reduce to false, which agrees with a condition in which no clause holds.
    EXPECT_EQ(ScriptCondToIf(g_scriptEmptyList), g_scriptFalse);
    EXPECT_EQ(ScriptSequenceToExp(g_scriptEmptyList), g_scriptEmptyList);
    ScriptCell* seq = ScriptSequenceToExp(ops);
    EXPECT_TRUE(ScriptIsTaggedList(seq, SCRIPT_FORM_SEQUENCE));
    // The sequence built for several expressions is headed by the spelling in column 0, the Arabic
    // one, whatever language the text used.
    EXPECT_EQ(seq->pair.car, g_scriptKeywords[SCRIPT_FORM_SEQUENCE - 1][0]);
}
