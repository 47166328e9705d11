#include <algorithm>
#include <string>
#include <vector>

#include "script/script_eval.h"
#include "tests/script/script_test_support.h"

using script_test::ScriptTest;

TEST_F(ScriptTest, SymbolsAreInternedByExactName)
{
    ScriptCell* a = ScriptIntern(L"name");
    EXPECT_EQ(ScriptIntern(L"name"), a);
    EXPECT_NE(ScriptIntern(L"Name"), a);
    EXPECT_EQ(g_scriptSymbols->pair.car, ScriptIntern(L"Name"));  // the newest first
    EXPECT_EQ(ScriptIntern(L"√"), g_scriptOk);
    // The language cannot write "√", but a string can name it.
    EXPECT_EQ(Run("(عدل؟ (جملة->رمز \"√\") (state q 1))"), L"True");
}

TEST_F(ScriptTest, EnvironmentsBindDefineAssignAndLookUp)
{
    ScriptCell* x = ScriptIntern(L"x");
    ScriptCell* env = ScriptSetupEnvironment();
    ScriptDefineVariable(x, ScriptMakeNumber(1), env);
    ScriptDefineVariable(x, ScriptMakeNumber(2), env);
    ScriptCell* frame = env->pair.car;
    EXPECT_EQ(frame->pair.car->pair.cdr, g_scriptEmptyList);  // one binding
    EXPECT_EQ(ScriptLookupVariable(x, env)->number, 2);

    ScriptCell* vars = ScriptCons(ScriptIntern(L"y"), g_scriptEmptyList);
    ScriptCell* vals = ScriptCons(ScriptMakeNumber(5), g_scriptEmptyList);
    ScriptCell* inner = ScriptExtendEnvironment(vars, vals, env);
    EXPECT_EQ(inner->pair.car->pair.car, vars);  // the lists are the frame, not copies
    EXPECT_EQ(inner->pair.car->pair.cdr, vals);
    ScriptSetVariable(x, ScriptMakeNumber(3), inner);
    EXPECT_EQ(ScriptLookupVariable(x, env)->number, 3);

    script_test::Lines().clear();
    EXPECT_EQ(ScriptLookupVariable(ScriptIntern(L"nobody"), inner), g_scriptEmptyList);
    EXPECT_TRUE(script_test::Lines().empty());
    ScriptSetVariable(ScriptIntern(L"nobody"), ScriptMakeNumber(1), inner);
    EXPECT_EQ(script_test::Joined(), L"[Note 1019] There is an unbound variable!|nobody");
    EXPECT_EQ(ScriptLookupVariable(ScriptIntern(L"nobody"), inner), g_scriptEmptyList);
}

TEST_F(ScriptTest, OnlyTheFalseCellIsFalse)
{
    EXPECT_EQ(Run("(if (constant ()) 1 2) (if 0 1 2) (if \"\" 1 2) (if #خ 1 2) (if (= 1 2) 1 2)"),
              L"1.00|1.00|1.00|2.00|2.00");
}

TEST_F(ScriptTest, GlobalIndexAnswersAsTheFrameWalk)
{
    // Redefinition, assignment and shadowing of globals, primitives included.
    EXPECT_EQ(Run("(state + *) (+ 2 3) (change + -) (+ 2 3)"
                  "(state (f +) (+ 1 2)) (f _)"
                  "(state (g a +) (+ 1 2)) (g 1)"),
              L"√|6.00|√|-1.00|√|(|1.00| |2.00|)|√|[Note 1016] There is an unknown procedure type!|()");
    // A number can be defined as a variable name; it still evaluates to itself.
    EXPECT_EQ(Run("(state 5 6) 5"), L"√|5.00");
}

TEST_F(ScriptTest, CollectorKeepsEverythingTheLanguageCanReach)
{
    // Collect at every evaluator step while the programs of the other tests run.
    ScriptGcSetMinimumInterval(1);
    EXPECT_EQ(Run("(state keep (_ \"s\" 'sym 1.5 #\\c (function (x) x)))"
                  "(state (count n acc) (if (= n 0) acc (count (- n 1) (ثنائي n acc))))"
                  "(state long (count 300 'end))"
                  "(state (build n) (if (= n 0) (_ 0) (ثنائي n (build (- n 1)))))"
                  "(رتبة long 0) (رتبة long 299) (رتبة (build 200) 200)"
                  "keep"
                  "(allow ((a (ضم (_ 1) (_ 2))) (b (عكس (_ 3 4)))) (ضم a b))"
                  "(تطبيق + 1 (_ 2 3))"
                  "(condition (#خ 1) (else (عدد->جملة 7)))"),
              L"√|√|√|√|1.00|300.00|0.00|"
              L"(|s| |sym| |1.50| |c| |Compound function|)|(|1.00| |2.00| |4.00| |3.00|)|6.00|7|.|0|0");
    ScriptGcSetMinimumInterval(0);
}

TEST_F(ScriptTest, UnreachableCellsAreReclaimed)
{
    ScriptCollect();
    size_t before = ScriptLiveCells();
    for (int i = 0; i < 1000; ++i) ScriptMakeString(L"garbage");
    ScriptCell* kept = ScriptCons(ScriptMakeNumber(1), g_scriptEmptyList);
    ScriptRootPush(&kept);
    ScriptCollect();
    EXPECT_EQ(ScriptLiveCells(), before + 2);
    EXPECT_EQ(kept->pair.car->number, 1);
    ScriptRootPop();
    ScriptCollect();
    EXPECT_EQ(ScriptLiveCells(), before);
}

TEST_F(ScriptTest, AScriptThatKeepsLittleKeepsASmallPool)
{
    // With little live, a collection is due after a few thousand cells, not after
    // a pool of megabytes.
    ScriptCollect();
    size_t made = 0;
    for (; !ScriptGcDue(); ++made) ScriptMakeNumber(static_cast<double>(made));
    EXPECT_LE(made, 16384u);
    // A loop that makes garbage every round runs in a pool of a few segments (a pool
    // that earlier work made larger is not grown).
    size_t before = ScriptPoolCells();
    EXPECT_EQ(Run("(state (spin n) (if (= n 0) 'done (spin (- n 1)))) (spin 200000)"), L"√|done");
    EXPECT_LE(ScriptPoolCells(), std::max<size_t>(before, 1u << 16));
}

namespace {

// A list of n pairs whose cars are numbers and strings: 2n new cells.
ScriptCell* NumbersAndStrings(int n)
{
    ScriptCell* list = g_scriptEmptyList;
    ScriptRootPush(&list);
    for (int i = 0; i < n; ++i) {
        ScriptCell* item = i % 2 ? ScriptMakeNumber(i) : ScriptMakeString(L"text");
        list = ScriptCons(item, list);
    }
    ScriptRootPop();
    return list;
}

bool HoldsNumbersAndStrings(ScriptCell* list, int n)
{
    for (int i = n; i-- > 0; list = list->pair.cdr) {
        if (list->type != SCRIPT_PAIR) return false;
        ScriptCell* item = list->pair.car;
        if (i % 2 ? item->type != SCRIPT_NUMBER || item->number != i
                  : item->type != SCRIPT_STRING || std::wstring(item->string) != L"text")
            return false;
    }
    return list == g_scriptEmptyList;
}

}  // namespace

TEST_F(ScriptTest, ALargeLiveSetSpacesCollectionsWiderThanItself)
{
    // Every collection marks all the live cells: coming after fewer new cells than that
    // would spend more on marking than on the program.
    ScriptCell* kept = NumbersAndStrings(50000);
    ScriptRootPush(&kept);
    ScriptCollect();
    const size_t live = ScriptLiveCells();
    size_t made = 0;
    for (; !ScriptGcDue(); ++made) ScriptMakeNumber(static_cast<double>(made));
    EXPECT_GE(made, 2 * live);
    ScriptRootPop();
}

TEST_F(ScriptTest, CellsTheSweepHasNotReachedYetAreKeptOrReclaimedByTheNextCollection)
{
    // After a collection the pool is swept only as far as new cells are asked for: the
    // next collection meets live and dead cells that no sweep has looked at since.
    ScriptCollect();
    const size_t before = ScriptLiveCells();
    ScriptCell* first = NumbersAndStrings(20000);
    ScriptRootPush(&first);
    ScriptCollect();
    ScriptCell* second = NumbersAndStrings(100);  // the sweep has gone a little way
    ScriptRootPush(&second);
    first = g_scriptEmptyList;
    ScriptCollect();
    EXPECT_EQ(ScriptLiveCells(), before + 200);
    EXPECT_TRUE(HoldsNumbersAndStrings(second, 100));
    // The cells of the first list are handed out again, strings and all, while the
    // second stays intact.
    ScriptCell* third = NumbersAndStrings(30000);
    ScriptRootPush(&third);
    ScriptCollect();
    EXPECT_EQ(ScriptLiveCells(), before + 200 + 60000);
    EXPECT_TRUE(HoldsNumbersAndStrings(second, 100));
    EXPECT_TRUE(HoldsNumbersAndStrings(third, 30000));
    ScriptRootPop(3);
}

TEST_F(ScriptTest, APoolThatALargerLiveSetMadeGrowIsUsedBeforeCollectingAgain)
{
    // A program that drops its data and builds it again: the pool it grew for the first
    // build holds the second without a collection at every step of its growth.
    ScriptCell* kept = NumbersAndStrings(50000);
    ScriptRootPush(&kept);
    ScriptCollect();
    kept = g_scriptEmptyList;
    ScriptCollect();
    const size_t pool = ScriptPoolCells();
    size_t made = 0;
    for (; !ScriptGcDue(); ++made) ScriptMakeNumber(static_cast<double>(made));
    EXPECT_GE(made, 100000u);
    EXPECT_EQ(ScriptPoolCells(), pool);  // and the pool has not grown for it
    ScriptRootPop();
}

// Every shape of list: ones that end, of each length, and circular ones with each lead
// and each cycle; the count of distinct pairs, the flag and the cycle length.
TEST_F(ScriptTest, ListPairsCountsEveryShapeOfList)
{
    for (size_t lead = 0; lead <= 9; ++lead) {
        for (size_t cycle = 0; cycle <= 9; ++cycle) {
            const size_t pairs = lead + cycle;
            std::vector<ScriptCell*> cells;
            ScriptCell* list = g_scriptEmptyList;
            for (size_t i = 0; i < pairs; ++i) {
                list = ScriptCons(ScriptMakeNumber(static_cast<double>(i)), list);
                cells.push_back(list);
            }
            // cells.back() is the head; cells[cycle - 1] the pair the last one points back to.
            if (cycle) cells.front()->pair.cdr = cells[cycle - 1];
            bool cyclic = !cycle;
            size_t found = 99;
            EXPECT_EQ(ScriptListPairs(list, &cyclic, &found), pairs) << lead << " " << cycle;
            EXPECT_EQ(cyclic, cycle != 0) << lead << " " << cycle;
            EXPECT_EQ(found, cycle) << lead << " " << cycle;
            EXPECT_EQ(ScriptListPairs(list), pairs);
        }
    }
}
