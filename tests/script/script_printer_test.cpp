/*
 * Checks the text the printer makes of values, both by running scripts and by handing it cells
 * built in C++. The printer sends its output in pieces, and "|" in an expected text marks where
 * one piece ends, so the tests fix the cuts as well as the characters. Number and truth texts
 * depend on the globals g_decimals and g_language, which a test sets before its Run. The last
 * tests cover depth and cycles, where a plain recursive walk would exhaust the stack or never end.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/script/script_test_support.h"

using script_test::ScriptTest;

TEST_F(ScriptTest, PrinterWorkedExamples)
{
    struct Case {
        const char* text;
        // A string goes out character by character, with quotes and backslashes escaped again as
        // one piece. An empty string still writes one empty line.
        const wchar_t* output;
    } cases[] = {
        {"3", L"3.00"},
        {"-0.5", L"-0.50"},
        {"(_ 1 2)", L"(|1.00| |2.00|)"},
        {"'(1 . 2)", L"(|1.00| . |2.00|)"},
        {"'(1 (2 3) . 4)", L"(|1.00| |(|2.00| |3.00|)| . |4.00|)"},
        {"#خ", L"False"},
        {"#ص", L"True"},
        {"\"a\\\"b\"", L"a|\\\"|b"},
        {"\"x\\\\y\"", L"x|\\\\|y"},
        {"\"\"", L""},
        {"(state x 1)", L"√"},
        {"#\\newline", L"New line"},
        {"#\\space", L"Space"},
        {"'ثابت", L"ثابت"},
        {"+", L"Primitive function"},
        {"(/ 1 0)", L"inf"},
        {"(- (/ 1 0))", L"-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.output) << c.text;
}

TEST_F(ScriptTest, NumberTextFollowsTheDecimalsSetting)
{
    g_decimals = 0;
    EXPECT_EQ(Run("2.5 3.5"), L"2|4");  // the platform's fixed-point rounding: halves to even
    g_decimals = 4;
    EXPECT_EQ(Run("1"), L"1.0000");
    // Very large values and absurd settings are written in full, never cut or overflowed.
    g_decimals = 2;
    char expected[512];
    // Multiplied step by step as the script does it, so both sides gather the same rounding; the
    // literal 1e300 might differ in its last digits.
    double product = 1;
    for (int i = 0; i < 10; ++i) product *= 1e30;
    snprintf(expected, sizeof expected, "%.2f", product);
    EXPECT_EQ(Run("(* 1000000000000000000000000000000 1000000000000000000000000000000 "
                  "1000000000000000000000000000000 1000000000000000000000000000000 "
                  "1000000000000000000000000000000 1000000000000000000000000000000 "
                  "1000000000000000000000000000000 1000000000000000000000000000000 "
                  "1000000000000000000000000000000 1000000000000000000000000000000)"),
              std::wstring(expected, expected + strlen(expected)));
    g_decimals = 400;
    // The setting is capped at 340 decimals: "1." is two characters and 340 zeros follow. Below, a
    // negative setting counts as 0.
    EXPECT_EQ(Run("1").size(), 2u + 340u);
    g_decimals = -3;
    EXPECT_EQ(Run("1.4"), L"1");
}

TEST_F(ScriptTest, FalseIsWrittenInTheInterfaceLanguage)
{
    g_language = 3;
    EXPECT_EQ(Run("#خ (= 1 1)"), L"Faux|Vrai");
}

TEST_F(ScriptTest, OtherTypesAndDeepStructures)
{
    ScriptCell* port = ScriptCellNew();
    port->type = SCRIPT_OUTPUT_PORT;
    port->port = nullptr;
    ScriptCell* odd = ScriptCellNew();
    // A type the printer does not know gets its note in the element's place, and the list is still
    // closed properly.
    odd->type = 99;
    ScriptCell* input = ScriptCellNew();
    input->type = SCRIPT_INPUT_PORT;
    input->port = nullptr;
    script_test::Lines().clear();
    ScriptWrite(ScriptCons(port, ScriptCons(input, ScriptCons(g_scriptEndOfFile, ScriptCons(odd, g_scriptEmptyList)))));
    EXPECT_EQ(script_test::Joined(),
              L"(|Output port| |Input port| |End of file| |[Note 1020] Unable to print unknown type!|)");
    odd->type = SCRIPT_EMPTY;  // let the collector see an ordinary cell again

    // A list nested a hundred thousand levels deep in its first element prints without native recursion.
    ScriptCell* deep = g_scriptEmptyList;
    for (int i = 0; i < 100000; ++i) deep = ScriptCons(deep, g_scriptEmptyList);
    script_test::Lines().clear();
    ScriptWrite(deep);
    // Each level writes an opening and a closing piece, and the innermost empty list is one piece:
    // 2 * 100000 + 1.
    EXPECT_EQ(script_test::Lines().size(), 200001u);

    script_test::Lines().clear();
    ScriptWritePair(ScriptCons(ScriptMakeNumber(1), ScriptMakeNumber(2)));
    EXPECT_EQ(script_test::Joined(), L"1.00| . |2.00");
}

TEST_F(ScriptTest, CircularListsAreWrittenOnceAndWalkedOnceWithANote)
{
    EXPECT_EQ(Run("(state p (_ 1 2)) (غير-فضل! (فضل p) p) p"), L"√|√|(|1.00| |2.00| . |...|)");
    EXPECT_EQ(Run("(state q (_ 1)) (غير-قبل! q q) q"), L"√|√|(|...|)");
    // A list that appears twice without containing itself is shared, not circular, and is written
    // in full both times.
    EXPECT_EQ(Run("(state x (_ 'a)) (_ x x)"), L"√|(|(|a|)| |(|a|)|)");
    // Each walk stops where the list comes back on itself, and says so.
    const std::wstring circular = L"[Note 1030] A circular list: the walk stopped where the list comes back on itself!|";
    // p is still bound from the first Run. The index walk alone gives no note: it goes round the
    // cycle of two, so index 5 lands on element 1, which is 2.00.
    EXPECT_EQ(Run("(عكس p) (ضم p (_ 3)) (زيح 1 p) (تطبيق + p) (رتبة p 5)"),
              circular + L"(|2.00| |1.00|)|" + circular + L"(|1.00| |2.00| |3.00|)|" + circular +
                  L"(|2.00| |1.00|)|" + circular + L"3.00|2.00");
}
