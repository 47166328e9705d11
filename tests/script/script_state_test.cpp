#include <malloc.h>

#include <string>
#include <vector>

#include "script/script_eval.h"
#include "script/script_state.h"
#include "tests/script/script_test_support.h"

using script_test::ScriptTest;

namespace {

std::vector<std::wstring>& OtherLines()
{
    static std::vector<std::wstring> lines;
    return lines;
}

// A second interpreter beside the process's own, with a console of its own.
struct OtherState {
    ScriptState* state = ScriptStateCreate();
    OtherState()
    {
        ScriptState* previous = ScriptStateSelect(state);
        g_scriptConsoleSink = [](const wchar_t* line) { OtherLines().push_back(line); };
        ScriptStateSelect(previous);
        OtherLines().clear();
    }
    ~OtherState() { ScriptStateDestroy(state); }
    OtherState(const OtherState&) = delete;
    OtherState& operator=(const OtherState&) = delete;

    // Evaluates with printing on; the other state's console lines joined with "|".
    std::wstring Run(const char* text)
    {
        OtherLines().clear();
        ScriptStateEvaluate(state, text, 1);
        std::wstring all;
        for (size_t i = 0; i < OtherLines().size(); ++i) all += (i ? L"|" : L"") + OtherLines()[i];
        return all;
    }
};

size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

TEST_F(ScriptTest, TwoStatesKeepTheirDefinitionsAndConsolesApart)
{
    OtherState other;
    EXPECT_EQ(g_scriptState, ScriptStateDefault());
    EXPECT_EQ(Run("(state x 1) x"), L"√|1.00");
    script_test::Lines().clear();
    EXPECT_EQ(other.Run("x"), L"()");
    EXPECT_EQ(other.Run("(state x 2) (state (f) 'other) x (f)"), L"√|√|2.00|other");
    EXPECT_TRUE(script_test::Lines().empty());  // the other's lines reach its own console
    EXPECT_EQ(g_scriptState, ScriptStateDefault());
    size_t otherLines = OtherLines().size();
    EXPECT_EQ(Run("x (f)"), L"1.00|[Note 1016] There is an unknown procedure type!|()");
    EXPECT_EQ(OtherLines().size(), otherLines);

    // Each has its own symbols and unique cells.
    ScriptCell* mine[] = {ScriptIntern(L"x"), g_scriptEmptyList, g_scriptTrue, g_scriptGlobalEnv};
    ScriptStateSelect(other.state);
    ScriptCell* theirs[] = {ScriptIntern(L"x"), g_scriptEmptyList, g_scriptTrue, g_scriptGlobalEnv};
    ScriptStateSelect(ScriptStateDefault());
    for (size_t i = 0; i < 4; ++i) EXPECT_NE(mine[i], theirs[i]) << i;
    EXPECT_EQ(Run("x"), L"1.00");
}

TEST_F(ScriptTest, CollectingOneStateLeavesTheOthersCellsAlone)
{
    OtherState other;
    EXPECT_EQ(other.Run("(state keep (_ \"s\" 'sym 1))"), L"√");

    // Garbage of this state that only this state's collector may reclaim.
    ScriptCollect();
    ScriptCell* garbage = ScriptMakeString(L"not yet collected");
    size_t live = ScriptLiveCells();
    size_t pool = ScriptPoolCells();

    ScriptStateSelect(other.state);
    ScriptGcSetMinimumInterval(1);
    ScriptStateSelect(ScriptStateDefault());
    EXPECT_EQ(other.Run("(state (spin n) (if (= n 0) keep (gather (_ 1 2 3) (spin (- n 1))))) (spin 5000)"),
              L"√|(|s| |sym| |1.00|)");
    ScriptStateSelect(other.state);
    ScriptCollect();
    ScriptStateSelect(ScriptStateDefault());
    EXPECT_EQ(ScriptLiveCells(), live);
    EXPECT_EQ(ScriptPoolCells(), pool);
    ASSERT_EQ(garbage->type, SCRIPT_STRING);
    EXPECT_STREQ(garbage->string, L"not yet collected");

    // And the other way round: the other state's values outlive this state's collections.
    EXPECT_EQ(Run("(state (spin n) (if (= n 0) 'done (gather (_ 1 2 3) (spin (- n 1))))) (spin 5000)"), L"√|done");
    ScriptCollect();
    EXPECT_EQ(other.Run("keep"), L"(|s| |sym| |1.00|)");
}

namespace {
ScriptState* s_nestedState = nullptr;
}  // namespace

TEST_F(ScriptTest, AnotherStateEvaluatesInsideAPrimitiveOfThisOne)
{
    // This state's evaluation stands in a primitive (the menu command hook) while the
    // other state evaluates and collects at every step; both go on undisturbed.
    OtherState other;
    s_nestedState = other.state;
    ScriptStateSelect(other.state);
    ScriptGcSetMinimumInterval(1);
    ScriptStateSelect(ScriptStateDefault());
    ScriptGcSetMinimumInterval(1);
    g_scriptPorts.document.runMenuCommand = [](int32_t) {
        ScriptStateEvaluate(s_nestedState,
                            "(state (count n acc) (if (= n 0) acc (count (- n 1) (ثنائي n acc)))) "
                            "(state seen (count 200 'end))",
                            0);
    };
    EXPECT_EQ(Run("(state l (_ 1 2)) (ضم l (_ (أمر 5) \"s\") l)"),
              L"√|(|1.00| |2.00| |True| |s| |1.00| |2.00|)");
    ScriptGcSetMinimumInterval(0);
    EXPECT_EQ(g_scriptState, ScriptStateDefault());
    EXPECT_EQ(other.Run("(رتبة seen 199)"), L"200.00");
    EXPECT_EQ(Run("seen"), L"()");
}

TEST_F(ScriptTest, DestroyingAStateGivesEverythingBack)
{
    const char* const work = "(state (build n) (if (= n 0) (_ \"end\") (ثنائي (_ n (عدد->جملة n)) (build (- n 1)))))"
                             "(state kept (build 5000)) (جملة->رمز \"a-symbol-of-its-own\") (قبل (رتبة kept 4999))";
    auto cycle = [&] {
        OtherState other;
        EXPECT_EQ(other.Run(work), L"√|√|a-symbol-of-its-own|1.00");
    };
    cycle();
    size_t heap = HeapInUse();
    // Every round's pool holds several segments: a state not given back would show at once.
    for (int i = 0; i < 10; ++i) cycle();
    EXPECT_LT(HeapInUse(), heap + 64 * 1024);

    // Destroying the current state makes the process's own current; the process's own
    // state is never destroyed.
    ScriptState* current = ScriptStateCreate();
    ScriptStateSelect(current);
    ScriptStateDestroy(current);
    EXPECT_EQ(g_scriptState, ScriptStateDefault());
    ScriptStateDestroy(ScriptStateDefault());
    ScriptStateDestroy(nullptr);
    EXPECT_EQ(g_scriptState, ScriptStateDefault());
    EXPECT_EQ(Run("(state y 4) (+ y 1)"), L"√|5.00");
}
