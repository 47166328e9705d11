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
