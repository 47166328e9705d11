// Script solids: operand defaults, the solid-number result and the fallback shapes.
#include <string>

#include "geometry/bounding_box.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "tests/script/script_test_support.h"

using script_test::ScriptSolidsTest;

namespace {

class ScriptSolidTest : public ScriptSolidsTest {
protected:
    SolidRecord* Last() { return static_cast<SolidRecord*>(g_document->solids->tail->item); }
    // Extent of the newest solid along x, y and z.
    Vec4 Size()
    {
        Vec4 lo{1e300, 1e300, 1e300, 1}, hi{-1e300, -1e300, -1e300, 1};
        for (ListNode* n = Last()->vertices->head; n; n = n->next) {
            const Vec4& p = static_cast<PointNode*>(n->item)->position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 1};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 1};
        }
        return {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 0};
    }
};

TEST_F(ScriptSolidTest, ResultIsTheNewLengthOfTheSolidList)
{
    EXPECT_EQ(Run("(مكعب)"), L"(|1.00|)");
    EXPECT_EQ(Run("(مكعب 2)"), L"(|2.00|)");
    EXPECT_EQ(Last()->originFlags, SOLID_ORIGIN_PROCEDURE);
    EXPECT_NEAR(Size().x, 2.0, 1e-9);
    EXPECT_EQ(Run("(مكعب \"a\")"), L"(|3.00|)");
    EXPECT_NEAR(Size().z, 1.0, 1e-9);
}

// Each row: a call, and the size of the solid it must make.
TEST_F(ScriptSolidTest, DefaultsAndFallbacks)
{
    struct Case {
        const char* call;
        double x, y, z;
    };
    static const Case kCases[] = {
        {"(متوج)", 1, 1, 1},
        {"(متوج 2 3)", 2, 3, 1},
        {"(كرة 2 \"x\" 5)", 4, 4, 4},
        {"(أسطوانة '(0 0 0) '(0 0 3) 0.2 12)", 0.4, 0.4, 3},
        {"(باثق 3 1 '(0 0 4 0 4 3 0 3) '(1 1 1 2 2 2 2 1))", 4, 3, 3},
        {"(باثق 3)", 2, 1, 0.1},                     // no contour: the fallback box
        {"(ملتف 24 1 '(0 0 1 0 1 2))", 2, 1, 0.1},   // a profile on the axis: refused
        {"(متسق 1 1 '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1)))", 1, 1, 1},  // unequal contours
        {"(ثماني)", 2, 2, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        uint32_t before = g_document->solids->count;
        Run(c.call);
        ASSERT_EQ(g_document->solids->count, before + 1);
        Vec4 size = Size();
        EXPECT_NEAR(size.x, c.x, 1e-6);
        EXPECT_NEAR(size.y, c.y, 1e-6);
        EXPECT_NEAR(size.z, c.z, 1e-6);
    }
}

TEST_F(ScriptSolidTest, EveryCreationAppendsOneScriptSolid)
{
    static const char* const kCalls[] = {
        "(مخروط)", "(حنيرة)", "(أسطوانة)", "(أسطوانة '(1 1))", "(منشور)", "(منشور '(0 0 0))", "(هرم)",
        "(طارة)",  "(أنبوب)", "(قبو)",     "(قبة)",             "(سهم)",    "(صدفة)",           "(صدفة '(0 0 0))",
        "(تضاريس 4 4 0.1 '((0 0 0) (5 0 1) (5 5 2) (0 5 1)))",
        "(متسق 1 1 '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1) (1 1 1)))",
        "(ملتف 12 1 '(1 0 2 0 2 1))",
    };
    for (const char* call : kCalls) {
        SCOPED_TRACE(call);
        uint32_t before = g_document->solids->count;
        EXPECT_EQ(Run(call), L"(|" + std::to_wstring(before + 1) + L".00|)");
        EXPECT_EQ(Last()->originFlags, SOLID_ORIGIN_PROCEDURE);
    }
}

}  // namespace

// Every count a primitive takes, and the counts of one call multiplied together, are bounded
// before anything is built: a call past them writes the count note and makes nothing, in any
// text, one from outside included; a call at them builds. Each row: the call and whether
// it builds.
TEST_F(ScriptSolidTest, CountsPastTheirLimitsAreRefusedWithANote)
{
    struct Case {
        const char* call;
        bool builds;
    };
    static const Case kCases[] = {
        {"(كرة 1 256)", true},  // 256 x 256 = the vertex limit
        {"(كرة 1 257)", false},
        {"(كرة 99999999 99999999)", false},
        {"(طارة 1 256 0.5 256)", true},
        {"(طارة 1 257 0.5 256)", false},
        {"(طارة 1 1024 0.5 64)", true},
        {"(طارة 1 1025 0.5 3)", false},  // one count past the segment limit
        {"(طارة 1 32 0.5 99999999)", false},
        {"(أنبوب 1 0.5 0.1 1024)", true},
        {"(أنبوب 1 0.5 0.1 1025)", false},
        {"(أنبوب 1 0.5 0.1 99999999)", false},
        {"(قبو 1 0.1 1.5 1024)", true},
        {"(قبو 1 0.1 1.5 1025)", false},
        {"(أسطوانة 1 0.01 1024)", true},
        {"(أسطوانة 1 0.01 1025)", false},
        {"(أسطوانة 1 0.01 99999999)", false},
        {"(أسطوانة '(0 0 0) '(0 0 1) 0.1 1024)", true},
        {"(أسطوانة '(0 0 0) '(0 0 1) 0.1 1025)", false},
        {"(مخروط 1 0.5 1024)", true},
        {"(مخروط 1 0.5 1025)", false},
        {"(حنيرة 1 1 1024)", true},
        {"(حنيرة 1 1 1025)", false},
        {"(قبة 1 0.1 181)", true},  // two spheres cut into the shell: 181 x 181 x 2
        {"(قبة 1 0.1 182)", false},
        {"(صدفة '(0 0 0) 64 128)", true},  // 8 vertices a cell: 64 x 128 x 8
        {"(صدفة '(0 0 0) 64 129)", false},
        {"(تضاريس 64 128 0.1 '((0 0 0) (5 0 1) (5 5 2)))", true},
        {"(تضاريس 64 129 0.1 '((0 0 0) (5 0 1) (5 5 2)))", false},
        {"(ملتف 1024 1 '(1 0 2 0 2 1))", true},
        {"(ملتف 1025 1 '(1 0 2 0 2 1))", false},
        {"(ملتف 1024 21 '(1 0 2 0 2 1))", true},   // segments x smoothing x profile points
        {"(ملتف 1024 22 '(1 0 2 0 2 1))", false},
        {"(باثق 1 1024 '(0 0 4 0 4 3 0 3))", true},  // 4 points x 1024 x 16 for the caps
        {"(باثق 1 1025 '(0 0 4 0 4 3 0 3))", false},
        {"(باثق 1 513 '(0 0 2 -1 4 0 5 2 4 4 2 5 0 4 -1 2))", false},
        {"(باثق 1 99999999 '(0 0 4 0 4 3 0 3))", false},
        {"(متسق 682 1 '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1) (1 1 1)))", true},  // 6 points x 16
        {"(متسق 683 1 '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1) (1 1 1)))", false},
        {"(متسق 1025 1 '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1) (1 1 1)))", false},
        {"(متسق 1 99999999 '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1) (1 1 1)))", false},
    };
    for (bool outside : {false, true})
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.call) + (outside ? " from outside" : ""));
            uint32_t before = g_document->solids->count;
            script_test::Lines().clear();
            if (outside) ScriptEvaluateRestricted(c.call, 1);
            else ScriptEvaluateScript(c.call, 1);
            std::wstring printed = script_test::Joined();
            bool noted = printed.find(L"[Note 1025] Count too large!") != std::wstring::npos;
            EXPECT_EQ(g_document->solids->count, before + (c.builds ? 1 : 0));
            EXPECT_EQ(noted, !c.builds) << std::string(printed.begin(), printed.end());
            // Solids of one row do not weigh on the next.
            ListClear(g_document->solids);
        }
}
