/*
 * Feeds texts to the reader and checks what comes out once they are evaluated, together with the
 * notes that bad input raises. Most tests quote the text, so that the value shown is the very
 * structure read. Position tests look at the offsets kept for an unclosed list and in the list
 * cells. The last test calls ScriptRead directly, which works through the globals g_scriptText and
 * g_scriptReadPos; both must be set before the first call, and each call goes on from where the
 * one before stopped.
 */
#include <string>

#include "script/script_reader.h"
#include "tests/script/script_test_support.h"

using script_test::ScriptTest;

namespace {

// What evaluation writes when a failed literal has left a cell of no known type: the note, then an
// empty list as the result.
const wchar_t* const kUnknownExpression = L"[Note 1017] Unable to evaluate unknown expression type!|()";

}  // namespace

TEST_F(ScriptTest, ReaderWorkedExamples)
{
    struct Case {
        // A minus sign belongs to a number only when a digit follows directly, so -5 is one number
        // and (- 5) a list of two elements. A plus sign or a point cannot start a number. In 1.2.3
        // the value ends at the second point, giving 1.20.
        const char* text;
        // After some notes reading goes on where it stopped, so one mistake can give several
        // results: #\ab gives a, and then the leftover b is evaluated by itself and gives (). In
        // #\nexlime two letters differ from newline, so the note comes twice, yet the character is
        // still read as a new line.
        std::wstring output;
    } cases[] = {
        {"#ص", L"True"},
        {"#خ", L"False"},
        {"#t", std::wstring(L"[Note 1008] Unknown boolean or character literal!|") + kUnknownExpression + L"|()"},
        {"42", L"42.00"},
        {"'abc", L"abc"},
        {"#\\a", L"a"},
        {"-5", L"-5.00"},
        {"(- 5)", L"-5.00"},
        {"'(- 5)", L"(|-| |5.00|)"},
        {"+5", L"[Note 1004] Bad input!"},
        {"'1..2.3", L"1.00"},
        {"'(1.2.3 5.)", L"(|1.20| |5.00|)"},
        {".5", L"[Note 1004] Bad input!"},
        {"'(a . b)", L"(|a| . |b|)"},
        {"'(a .b)", std::wstring(L"[Note 1010] Dot not followed by delimiter!|()|[Note 1004] Bad input!")},
        {"'(a b .c)", L"[Note 1010] Dot not followed by delimiter!|(|a|)|[Note 1004] Bad input!"},
        {"'(a . b c)", L"[Note 1009] Trailing parenthese not found!|()|()|[Note 1004] Bad input!"},
        {"'(x a . b c)", L"[Note 1009] Trailing parenthese not found!|(|x|)|()|[Note 1004] Bad input!"},
        {"1 ؛ comment\n2", L"1.00|2.00"},
        {"1 ; comment\n2", L"1.00|2.00"},
        // Direction marks, as a line copied from the console's log carries them, are blanks.
        {"\xE2\x80\x8F\xE2\x81\xA6(+ 1 2)\xE2\x81\xA9 \xE2\x80\x8E'a\xE2\x80\x8F", L"3.00|a"},
        {"'منعدم؟ 'حرف->عدد", L"منعدم؟|حرف->عدد"},
        {"'abc'", std::wstring(L"[Note 1001] Symbol not followed by delimiter!|()|[Note 1011] Incomplete expression!")},
        {"\"a\\nb\\q\"", L"a|New line|b|q"},
        {"'(#\\space)", L"(|Space|)"},
        {"'(#\\newline #\\x)", L"(|New line| |x|)"},
        {"#\\nexlime", L"[Note 1012] There is an unexpected character!|[Note 1012] There is an unexpected character!|New line"},
        {"#\\spacer", L"[Note 1013] There is a character not followed by any delimiter!|Space|()"},
        {"#\\ab", L"[Note 1013] There is a character not followed by any delimiter!|a|()"},
        {"#\\", L"[Note 1014] There is an incomplete character literal!|[Note 1017] Unable to evaluate unknown expression type!|()"},
        {"\"abc", std::wstring(L"[Note 1005] Non-terminated string literal!|") + kUnknownExpression},
        {"1a", L"[Note 1007] Number not followed by delimter!"},
        {"(+ 1 2", L"[Note 1011] Incomplete expression!"},
        {")", L"[Note 1004] Bad input!"},
        {"'()", L"()"},
        {"'((1) (2 (3)))", L"(|(|1.00|)| |(|2.00| |(|3.00|)|)|)"},
        {"'x؟", L"x؟"},
        {"'a-b+c", L"a-b+c"},
        {"'\"q\\\"\"", L"q|\\\""},
    };
    for (const Case& c : cases) {
        ScriptInitKeywords();
        EXPECT_EQ(Run(c.text), c.output) << c.text;
    }
}

TEST_F(ScriptTest, TokenLimitsAreTheSameForSymbolsAndStrings)
{
    // 999 characters is the longest token accepted and 1000 the first refused, for strings and
    // symbols alike.
    std::string ok999 = "\"" + std::string(999, 'x') + "\"";
    EXPECT_EQ(Run(("(نص؟ " + ok999 + ")").c_str()), L"True");
    std::string long1000 = "\"" + std::string(1000, 'x') + "\"";
    std::wstring out = Run(("(نص؟ " + long1000 + ")").c_str(), 0);
    // A search from the end that may start only at 0 asks whether the output begins with the note;
    // whatever follows it is left open.
    EXPECT_EQ(out.rfind(L"[Note 1002] String too long!", 0), 0u) << std::string(out.begin(), out.begin() + 60);
    std::string symbol999(999, 's');
    EXPECT_EQ(Run(("(رمز؟ '" + symbol999 + ")").c_str()), L"True");
    std::wstring symbolOut = Run(("'" + std::string(1000, 's')).c_str(), 0);
    EXPECT_EQ(symbolOut.rfind(L"[Note 1006] Symbol too long!", 0), 0u);
    // Numbers have no length limit: 400 digits read as a value beyond every double.
    std::string digits(400, '9');
    EXPECT_EQ(Run(("(> " + digits + " 1)").c_str()), L"True");
}

// An unclosed list runs into the end of the text, which is shown; what came before it ran.
TEST_F(ScriptTest, UnclosedListShowsTheEndOfTheText)
{
    EXPECT_EQ(Run("(+ 1\n  (* 2 3)", 0), L"[Note 1011] Incomplete expression!");
    ASSERT_EQ(Positions().size(), 1u);
    // The offset is the length of the text: 5 up to and including the line break, 2 blanks and 7
    // for the inner list.
    EXPECT_EQ(Positions()[0], 14);
    // Positions gather from run to run, so they are emptied for the next count to be 1.
    Positions().clear();
    EXPECT_EQ(Run("(+ 1 2)\n(+ 1\n  (* 2 3)"), L"3.00|[Note 1011] Incomplete expression!");
    ASSERT_EQ(Positions().size(), 1u);
    // Counted from the start of the whole text, not of the failing expression: 8 for the first
    // line and its break, then 14.
    EXPECT_EQ(Positions()[0], 22);
}

TEST_F(ScriptTest, DeeplyNestedAndLongListsRead)
{
    // The quote keeps the nest from being evaluated, so this tries the reader alone; one native
    // call per level would risk the stack at this depth.
    std::string nested = "'" + std::string(200000, '(') + std::string(200000, ')');
    EXPECT_EQ(Run(("(ثنائي؟ " + nested + ")").c_str()), L"True");
    std::string longList = "(+";
    for (int i = 0; i < 200000; ++i) longList += " 1";
    longList += ")";
    // Here the list is evaluated too, so 200000 operands must pass through the call as well as the
    // reader.
    EXPECT_EQ(Run(longList.c_str()), L"200000.00");
}

TEST_F(ScriptTest, ReadPositionsAreOffsetsPastTheList)
{
    std::wstring text = L"(a b) (c)";
    // The reader works on the buffer of text itself, so text must stay alive and unchanged until
    // the globals are cleared below.
    g_scriptText = text.data();
    g_scriptReadPos = g_scriptText;
    ScriptCell* first = ScriptRead();
    ScriptCell* second = ScriptRead();
    ASSERT_TRUE(first && second);
    // The position lies just past the closing parenthesis: (a b) fills offsets 0 to 4. The second
    // list ends with the text, at 9.
    EXPECT_EQ(first->position, 5);
    EXPECT_EQ(second->position, 9);
    EXPECT_EQ(ScriptRead(), nullptr);  // end of text where an expression is expected
    // Cleared before text goes out of scope, or the globals would point into freed memory.
    g_scriptText = nullptr;
    g_scriptReadPos = nullptr;
    // A cell that did not come from a text carries position 0.
    EXPECT_EQ(ScriptMakeNumber(1)->position, 0);
}
