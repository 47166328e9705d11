#include <string>
#include <vector>

#include "base/random.h"
#include "tests/script/script_test_support.h"
#include "tests/support/fake_services.h"

using script_test::ScriptTest;

TEST_F(ScriptTest, CorePrimitiveWorkedExamples)
{
    // The arithmetic cases fix how odd operands count. A sum stops at the first operand that is
    // not a number, so 1, "s", 2 gives 1 and not 3. The remainder works on whole 32-bit numbers:
    // 7.9 and 2.5 become 7 and 2, giving 1, and 99999999999 is held at 2147483647, whose remainder
    // by 10 is 7. The smallest integer by -1 must give 0, a division that overflows in plain C++.
    struct Case {
        // The same characters may read differently inside a string. The conversion from a string
        // takes an exponent and ignores what follows, so "-12.5e1xyz" gives -125, while 1e3
        // written as a number in the text is refused with note 1007.
        const char* text;
        // Character codes wrap at 65536: 65601 and -65471 both leave 65, which is A. Indexes count
        // from zero and go round a cycle: in q, x stands before the cycle a, b, c, so index 4 is
        // three steps past a and gives a again.
        const wchar_t* output;
    } cases[] = {
        // Type tests.
        {"(منعدم؟ (ثابت ()))", L"True"},
        {"(منعدم؟)", L"False"},
        {"(منطقي؟ #خ)", L"True"},
        {"(رمز؟ 'a)", L"True"},
        {"(عدد؟ 1)", L"True"},
        {"(حرف؟ #\\a)", L"True"},
        {"(نص؟ \"\")", L"True"},
        {"(ثنائي؟ (_ 1))", L"True"},
        {"(دالة؟ +)", L"True"},
        {"(دالة؟ (دالة () 1))", L"True"},
        {"(دالة؟ 1)", L"False"},
        // Conversions.
        {"(حرف->عدد #\\A)", L"65.00"},
        {"(عدد->حرف 65601)", L"A"},
        {"(عدد->حرف -65471)", L"A"},
        {"(جملة->عدد \"  -12.5e1xyz\")", L"-125.00"},
        {"(جملة->عدد \"abc\")", L"0.00"},
        {"(جملة->عدد \"0x10\")", L"0.00"},
        {"(جملة->عدد 5)", L"()"},
        {"(عدد->جملة 3)", L"3|.|0|0"},
        {"(رمز->جملة 'ab)", L"a|b"},
        {"(رمز؟ (جملة->رمز \"a b\"))", L"True"},
        {"(عدل؟ (جملة->رمز \"ab\") 'ab)", L"True"},
        // Arithmetic and comparison.
        {"(+ 1 \"s\" 2)", L"1.00"},
        {"(+)", L"0.00"},
        {"(*)", L"1.00"},
        {"(- 5)", L"-5.00"},
        {"(- 10 3 2)", L"5.00"},
        {"(- \"s\" 3)", L"-3.00"},
        {"(/ 7 2)", L"3.50"},
        {"(/ 7 'a)", L"()"},
        {"(% -7 2)", L"-1.00"},
        {"(% 7.9 2.5)", L"1.00"},
        {"(% 1e3 7)", L"[Note 1007] Number not followed by delimter!"},
        {"(% -2147483648 -1)", L"0.00"},
        {"(% 99999999999 10)", L"7.00"},
        {"(= 2 2 2)", L"True"},
        {"(= 2)", L"True"},
        {"(= 2 2 3)", L"False"},
        {"(< 1 2 2)", L"False"},
        {"(<= 1 2 2)", L"True"},
        {"(> 3 2 1)", L"True"},
        {"(>= 3 3 4)", L"False"},
        {"(< 1 'a)", L"False"},
        {"(< (/ 0 0) 1)", L"False"},
        {"(= (/ 0 0) (/ 0 0))", L"False"},
        // Lists.
        {"(ثنائي 1 (ثابت ()))", L"()"},
        {"(ثنائي 1 2)", L"(|1.00| . |2.00|)"},
        {"(ضم (_ 1 2) 3 (_ 4) '(5 . 6))", L"(|1.00| |2.00| |4.00| |5.00|)"},
        {"(قبل (_ 1 2))", L"1.00"},
        {"(قبل 1)", L"()"},
        {"(فضل (_ 1 2 3))", L"(|2.00| |3.00|)"},
        {"(فضل (_ 1 2 3) 0)", L"(|2.00| |3.00|)"},
        {"(فضل (_ 1 2 3) 2)", L"(|3.00|)"},
        {"(فضل (_ 1 2 3) 5)", L"()"},
        {"(فضل '(1 2 . 3) 5)", L"3.00"},
        {"(عكس (_ 1 2 3))", L"(|3.00| |2.00| |1.00|)"},
        {"(زيح 1 '(a b c))", L"(|b| |c| |a|)"},
        {"(زيح -1 '(a b c))", L"(|c| |a| |b|)"},
        {"(زيح 3 '(a b c))", L"(|a| |b| |c|)"},
        {"(زيح '(a b c))", L"(|a| |b| |c|)"},
        {"(رتبة '(a b c) 2)", L"c"},
        {"(رتبة '(a b c) 3)", L"()"},
        {"(رتبة '(a b c) -1)", L"()"},
        {"(رتبة '(a b c) 'x)", L"a"},
        {"(رتبة '(a b c) 9007199254740992)", L"()"},
        // A circular list goes round its cycle, however large the index.
        {"(عرف p (_ 'a 'b 'c)) (غير-فضل! (فضل p 2) p) (رتبة p 4) (رتبة p 9007199254740992) (رتبة p 9007199254740994)"
         " (رتبة p (/ 1 0))",
         L"√|√|b|c|b|()"},
        {"(عرف q (_ 'x 'a 'b 'c)) (غير-فضل! (فضل q 3) (فضل q 1)) (رتبة q 0) (رتبة q 4) (رتبة q 9007199254740992)"
         " (رتبة q (* 3 9007199254740992))",
         L"√|√|x|a|b|c"},
        {"(عدل؟ \"ab\" \"ab\")", L"True"},
        {"(عدل؟ 1 (عدد->حرف 1))", L"False"},
        {"(عدل؟ 'a 'a)", L"True"},
        {"(عدل؟ (_ 1) (_ 1))", L"False"},
        {"(عرف p (_ 1 2)) (غير-قبل! p 9) (غير-فضل! p 8) p", L"√|√|√|(|9.00| . |8.00|)"},
        // Numeric functions.
        {"(صحيح -1.5)", L"-2.00"},
        {"(صحيح 'a)", L"0.00"},
        {"(جيب 90)", L"1.00"},
        {"(جتا 180)", L"-1.00"},
        {"(ظل 45)", L"1.00"},
        {"(قجي 2)", L"90.00"},
        {"(قجت -2)", L"180.00"},
        {"(قظل 0 1)", L"90.00"},
        {"(قظل -1 0)", L"180.00"},
        {"(قظل 1)", L"45.00"},
        {"(جتر 16)", L"4.00"},
        {"(جتر -1)", L"-nan"},
        // Placeholders of the model and fitness procedures.
        {"(مجسم) (model) (maquette) (maqueta) (ملاءمة)", L"True|True|True|True|True"},
    };
    for (const Case& c : cases) {
        // Set up before each case, not once: two cases bind the same name p, one to a circular
        // list and one to a pair, and neither relies on what the other left.
        ScriptInitKeywords();
        EXPECT_EQ(Run(c.text), c.output) << c.text;
    }
}

TEST_F(ScriptTest, RemainderByZeroWritesANoteAndGoesOn)
{
    // The divisor is cut to a whole number before the test for zero, so 0.5 counts as 0 and gets
    // the same note. The result is nan, and the next expression still runs.
    EXPECT_EQ(Run("(% 7 0) (% 7 0.5) (+ 1 1)"),
              L"[Note 1023] Division by zero!|nan|[Note 1023] Division by zero!|nan|2.00");
}

TEST_F(ScriptTest, RandomDrawsFromTheSharedGenerator)
{
    RandomSeed(7);
    int32_t first = RandomNext();
    // Seeding again rewinds the generator, so the script's single draw must be the number just
    // taken here. Any other draw in between would break the match.
    RandomSeed(7);
    std::wstring out = Run("(عشوائي)");
    wchar_t expected[32];
    swprintf(expected, 32, L"%.2f", first / 32767.0);
    EXPECT_EQ(out, expected);
}

namespace {
std::vector<double> s_variables;
// Holds the hook calls in order, each coded so that its arguments show: the sum for the snap step,
// the negated product for the grid step, 1000 plus the id for a menu command, 2 for redo and 3 for
// undo.
std::vector<int> s_calls;
// Lends out the vector's own storage, so what a script stores shows in s_variables at once. The
// pointer is good only until the vector next reallocates.
double* Variables(uint32_t* count)
{
    *count = static_cast<uint32_t>(s_variables.size());
    return s_variables.data();
}
}  // namespace

TEST_F(ScriptTest, HooksReachTheDocumentAndTheInterface)
{
    FakeServices fake;
    ScriptInstallServices();
    s_variables.assign(12, 1.0);
    s_calls.clear();
    g_scriptPorts.document.variables = Variables;
    g_scriptPorts.document.setSnapStep = [](double x, double y, double z) { s_calls.push_back(static_cast<int>(x + y + z)); };
    g_scriptPorts.document.setGridStep = [](double x, double y, double z) { s_calls.push_back(-static_cast<int>(x * y * z)); };
    g_scriptPorts.document.runMenuCommand = [](int32_t id) { s_calls.push_back(1000 + id); };
    g_scriptPorts.document.redo = [] { s_calls.push_back(2); };
    g_scriptPorts.document.undo = [] { s_calls.push_back(3); };
    g_scriptPorts.document.siteDate = [](int32_t* y, int32_t* m, int32_t* d) { *y = 2024, *m = 6, *d = 21; };

    EXPECT_EQ(Run("(بدول 1 2.5)"), L"2.50");
    EXPECT_EQ(s_variables[0], 2.5);
    EXPECT_EQ(fake.parameterPageUpdates, 1);
    s_variables[11] = 7;
    // Scripts number the variables from 1. With twelve of them, 0, 99 and -4 are out of range and
    // give the last one, set to 7 above. With no number, or a symbol, the answer is 1.00 and not
    // the first variable, which now holds 2.5.
    EXPECT_EQ(Run("(بدول 0) (بدول 99) (بدول -4) (بدول) (بدول 'x)"), L"7.00|7.00|7.00|1.00|1.00");
    EXPECT_EQ(Run("(وثب 1 2 3) (شبكة 1 2 3) (وثب 1 2)"), L"True|True|False");
    EXPECT_EQ(Run("(أمر 12) (شمول) (إعادة) (إلغاء)"), L"True|True|True|True");
    // The snap call with two numbers answered False and left no entry here. The 1057 comes from
    // the primitive without operands, which runs menu command 57.
    EXPECT_EQ(s_calls, (std::vector<int>{6, -6, 1012, 1057, 2, 3}));
    EXPECT_EQ(Run("(آن)"), L"(|2024.00| |6.00| |21.00|)");

    EXPECT_EQ(Run("(تجديد 0)"), L"True");
    EXPECT_EQ(g_viewRefreshEnabled, 0);
    EXPECT_EQ(Run("(تجديد 1)"), L"True");
    EXPECT_EQ(g_viewRefreshEnabled, 1);
    ASSERT_EQ(fake.updates.size(), 2u);
    EXPECT_EQ(fake.updates[1], std::make_pair(0x17, 6));

    // Without a document nothing is reached and nothing fails.
    g_scriptPorts.document = ScriptDocumentHooks{};
    EXPECT_EQ(Run("(بدول 1 3) (وثب 1 2 3) (أمر 5) (إعادة) (إلغاء)"), L"1.00|True|True|True|True");
    EXPECT_EQ(Run("(آن)"), L"(|2023.00| |11.00| |14.00|)");
}
