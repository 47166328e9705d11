// Operations on script solids and the point helpers: transforms that leave point lists
// alone, copies and arrays, booleans, attributes with their clamping, measures and curves.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/settings.h"
#include "tests/geometry/solid_checks.h"
#include "tests/script/script_test_support.h"

using script_test::ScriptSolidsTest;

namespace {

class ScriptSolidOperationTest : public ScriptSolidsTest {
protected:
    uint32_t Count() { return g_document->solids->count; }
    SolidRecord* Solid(uint32_t n) { return static_cast<SolidRecord*>(ListItemAt(g_document->solids, n - 1)); }
    // The value a text leaves in the global variable r.
    ScriptCell* Value(const std::string& text)
    {
        Run(("(عرف r " + text + ")").c_str(), 0);
        return ScriptLookupVariable(ScriptIntern(L"r"), g_scriptGlobalEnv);
    }
    static std::vector<double> Numbers(ScriptCell* list)
    {
        std::vector<double> out;
        for (; ScriptIsPair(list); list = list->pair.cdr)
            out.push_back(list->pair.car->type == SCRIPT_NUMBER ? list->pair.car->number : NAN);
        return out;
    }
    static std::vector<Vec4> Points(ScriptCell* list)
    {
        std::vector<Vec4> out;
        for (; ScriptIsPair(list); list = list->pair.cdr) {
            std::vector<double> n = Numbers(list->pair.car);
            out.push_back(n.size() == 3 ? Vec4{n[0], n[1], n[2], 1} : Vec4{NAN, NAN, NAN, 1});
        }
        return out;
    }
    static Vec4 Centre(const SolidRecord* s)
    {
        Vec4 c;
        SolidCentroid(&c, s);
        return c;
    }
    static void ExpectNear(const Vec4& a, const Vec4& b, double tolerance = 1e-9)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
};

// Each row: a call on a unit cube (solid 1, corner at the origin), where its centre must
// end and the sign its volume must keep.
TEST_F(ScriptSolidOperationTest, TransformsMoveTheSolidsTheyName)
{
    struct Case {
        const char* call;
        Vec4 centre;
        double volume;
    };
    static const Case kCases[] = {
        {"(إزاحة 1 0 0 '(1))", {1.5, 0.5, 0.5, 1}, 1},
        {"(إزاحة 1 2 3 '(1 99 0 -1 \"x\"))", {1.5, 2.5, 3.5, 1}, 1},  // numbers naming no solid are skipped
        {"(دوران '(0 0 0) '(0 0 1) 90 '(1))", {-0.5, 0.5, 0.5, 1}, 1},
        {"(دوران 0 0 90 '(1))", {-0.5, 0.5, 0.5, 1}, 1},
        {"(دوران '(0 0 0) '(0 0) 90 '(1))", {0.5, -0.5, 0.5, 1}, 1},  // incomplete axis: turns about x
        {"(تحاك 2 0 1 '(1))", {1, 0.5, 0.5, 1}, 2},                    // a zero factor counts as 1
        {"(تحاك -1 1 1 '(1))", {-0.5, 0.5, 0.5, 1}, 1},                // faces turned over: volume stays positive
        {"(تحاك -1 -1 -1 '(1))", {-0.5, -0.5, -0.5, 1}, 1},
        {"(إزاحة 1 0 0 1)", {0.5, 0.5, 0.5, 1}, 1},                    // no target list: nothing moves
        {"(إزاحة 1 0 0)", {0.5, 0.5, 0.5, 1}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        ListClear(g_document->solids);
        Run("(مكعب)");
        Run(c.call);
        ExpectNear(Centre(Solid(1)), c.centre);
        EXPECT_NEAR(SolidVolume(Solid(1)), c.volume, 1e-9);
    }
    EXPECT_EQ(Run("(إزاحة 1 0 0 5)"), L"5.00");
}

TEST_F(ScriptSolidOperationTest, TransformsReturnNewPointsAndLeaveQuotedLiteralsAlone)
{
    Run("(مكعب)");
    ScriptCell* r = Value("(إزاحة 1 0 0 '(1 (0 0 0) (5 6) \"a\"))");
    ASSERT_EQ(ScriptListPairs(r), 4u);
    EXPECT_EQ(Numbers(r)[0], 1.0);
    ExpectNear(Points(ScriptCdr(r))[0], Vec4{1, 0, 0, 1});
    EXPECT_EQ(Numbers(ScriptCar(ScriptCdr(ScriptCdr(r)))), (std::vector<double>{5, 6}));  // short point kept

    // A literal in a procedure body and a list held in a variable: the same answer on
    // every run, and the list itself unchanged.
    Run("(عرف p '((0 0 0) (1 1 1)))");
    Run("(عرف (f) (دوران 0 0 90 '((1 0 0))))");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ExpectNear(Points(Value("(f)"))[0], Vec4{0, 1, 0, 1});
        std::vector<Vec4> moved = Points(Value("(تحاك 2 2 2 p)"));
        ASSERT_EQ(moved.size(), 2u);
        ExpectNear(moved[1], Vec4{2, 2, 2, 1});
        std::vector<Vec4> kept = Points(Value("p"));
        ExpectNear(kept[0], Vec4{0, 0, 0, 1});
        ExpectNear(kept[1], Vec4{1, 1, 1, 1});
    }
}

TEST_F(ScriptSolidOperationTest, CopiesAndArrays)
{
    for (int i = 0; i < 4; ++i) Run("(مكعب)");
    Solid(4)->colour[0] = 0.25;
    // Two copies along y at 1.5 and 3 m, newest first with the given number.
    EXPECT_EQ(Numbers(Value("(صفيف 3 2 1.5 '(4))")), (std::vector<double>{6, 5, 4}));
    ExpectNear(Centre(Solid(5)), Vec4{0.5, 2, 0.5, 1});
    ExpectNear(Centre(Solid(6)), Vec4{0.5, 3.5, 0.5, 1});
    EXPECT_EQ(Solid(6)->originFlags, SOLID_ORIGIN_PROCEDURE);
    EXPECT_EQ(Solid(6)->colour[0], 0.25);

    struct Case {
        const char* call;
        std::vector<double> result;
        uint32_t added;
    };
    const Case kCases[] = {
        {"(صفيف 1 1 1 '(4))", {4}, 0},
        {"(صفيف 0 1 1 '(4))", {4}, 0},
        {"(صفيف -3 1 1 '(4))", {4}, 0},
        {"(صفيف 2 9 1 '(99 \"a\" 1))", {7, 1, 99}, 1},  // axis 9 is x; 99 names no solid
        {"(صفيف 2 1 1)", {}, 0},
        {"(نسخ '(1 2 99))", {9, 8}, 2},
        {"(شعاعي 2 1 90 1 '(99))", {99}, 0},
        {"(تناظر 1 0 0 0 '(1 99))", {10}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        uint32_t before = Count();
        EXPECT_EQ(Numbers(Value(c.call)), c.result);
        EXPECT_EQ(Count(), before + c.added);
    }
    ExpectNear(Centre(Solid(7)), Vec4{1.5, 0.5, 0.5, 1});
    ExpectNear(Centre(Solid(10)), Vec4{-0.5, 0.5, 0.5, 1});
    EXPECT_NEAR(SolidVolume(Solid(10)), 1.0, 1e-9);  // the mirror image faces outward
}

TEST_F(ScriptSolidOperationTest, RadialArrayFacesOutward)
{
    Run("(أسطوانة 1 0.1 8)");  // standing on the origin
    EXPECT_EQ(Numbers(Value("(شعاعي 4 3 90 2 '(1))")), (std::vector<double>{4, 3, 2, 1}));
    // Every copy is the moved solid turned about z, so its own centre sits at the place.
    std::vector<Vec4> centres = Points(Value("(مركز '(1 2 3 4))"));
    ASSERT_EQ(centres.size(), 4u);
    const Vec4 expected[] = {{0, -2, 0.5, 1}, {-2, 0, 0.5, 1}, {0, 2, 0.5, 1}, {2, 0, 0.5, 1}};  // last first
    for (int i = 0; i < 4; ++i) ExpectNear(centres[i], expected[i], 1e-9);
    // A box off its axis shows the turn: its long side lies along the radius.
    ListClear(g_document->solids);
    Run("(متوج 1 0.2 0.2)");
    Run("(شعاعي 2 3 90 2 '(1))");
    EXPECT_NEAR(Solid(1)->box.max.x - Solid(1)->box.min.x, 1.0, 1e-9);
    EXPECT_NEAR(Solid(2)->box.max.y - Solid(2)->box.min.y, 1.0, 1e-9);
    // Two radii: an ellipse, the copies along its outward normal.
    ListClear(g_document->solids);
    Run("(كرة 0.1)");
    Run("(شعاعي 2 3 90 2 1 '(1))");
    ExpectNear(Centre(Solid(2)), Vec4{0, 1, 0, 1}, 1e-9);
}

TEST_F(ScriptSolidOperationTest, MirrorWithRemovalEmptiesTheSourceInPlace)
{
    Run("(مكعب)");
    Run("(مكعب 2)");
    EXPECT_EQ(Numbers(Value("(تناظر 0 1 1 1 '(1))")), (std::vector<double>{3}));
    EXPECT_EQ(Count(), 3u);
    EXPECT_EQ(Solid(1)->faces->count, 0u);
    EXPECT_EQ(Solid(1)->vertices->count, 0u);
    ExpectNear(Centre(Solid(3)), Vec4{0.5, -0.5, -0.5, 1});
    EXPECT_NEAR(SolidVolume(Solid(3)), 1.0, 1e-9);
}

TEST_F(ScriptSolidOperationTest, BooleansEmptyTheirOperandsAndAppendOneResult)
{
    EXPECT_EQ(Numbers(Value("(دمج (مكعب 1) (كرة 0.6))")), (std::vector<double>{3}));
    EXPECT_EQ(Solid(1)->faces->count, 0u);
    EXPECT_EQ(Solid(2)->faces->count, 0u);
    EXPECT_EQ(Solid(3)->originFlags, SOLID_ORIGIN_PROCEDURE);
    double united = SolidVolume(Solid(3));
    EXPECT_GT(united, 1.0);
    EXPECT_LT(united, 1.0 + 4.0 / 3.0 * M_PI * 0.216);

    struct Case {
        const char* setup;
        const char* call;
        std::vector<double> result;
        double volume;  // of the newest solid
    };
    const Case kCases[] = {
        // A chain of three: the intermediate result is freed, one solid appended.
        {"(متوج 2 1 1) (متوج 1 2 1) (متوج 1 1 2)", "(دمج '(1) '(2) '(3))", {4}, 4},
        {"(متوج 2 2 2) (مكعب 1)", "(طرح '(1) '(2))", {3}, 7},
        {"(متوج 2 2 2) (إزاحة 1 1 1 (مكعب 2))", "(تقاطع '(1) '(2))", {3}, 1},
        // Nothing combined: the first solid keeps its number and stays whole.
        {"(مكعب 2)", "(طرح '(1) '(99))", {1}, 8},
        {"(مكعب 2)", "(دمج '(1) 5 '(1))", {1}, 8},
        {"(مكعب 2)", "(تقاطع '(99) '(1))", {}, 8},
        {"(مكعب 2)", "(دمج 1 '(1))", {}, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        ListClear(g_document->solids);
        Run(c.setup);
        uint32_t before = Count();
        EXPECT_EQ(Numbers(Value(c.call)), c.result);
        EXPECT_EQ(Count(), before + (c.result.empty() || c.result[0] <= before ? 0 : 1));
        EXPECT_NEAR(SolidVolume(Solid(Count())), c.volume, 1e-6);
    }
    // An emptied solid takes part as nothing.
    ListClear(g_document->solids);
    Run("(مكعب 1) (مكعب 2) (تحطيم '(1))");
    EXPECT_EQ(Numbers(Value("(دمج '(2) '(1))")), (std::vector<double>{3}));
    EXPECT_NEAR(SolidVolume(Solid(3)), 8, 1e-6);
}

// A box less a box beside it, typed far from the origin, is the same solid as at the
// origin: of the same volume and surface, and closed. A tolerance of a millionth of the
// distance from the origin once took the 5 cm between their faces for none at 3e5 m.
TEST_F(ScriptSolidOperationTest, BooleansFarFromTheOriginAreTheBooleansAtTheOrigin)
{
    for (double d : {0.0, 3e5, 1e6, 5e6, 1e7}) {
        SCOPED_TRACE(testing::Message() << "at " << d);
        char text[200];
        std::snprintf(text, sizeof text, "(طرح (إزاحة %.17g %.17g %.17g (متوج 2 1 1)) (إزاحة %.17g %.17g %.17g (مكعب 1)))", d,
                      d, d, d + 1.95, d, d);
        ListClear(g_document->solids);
        EXPECT_EQ(Numbers(Value(text)), (std::vector<double>{3}));
        const SolidRecord* kept = Solid(3);
        EXPECT_TRUE(SolidIsClosed(kept));
        EXPECT_NEAR(SolidVolume(kept), 1.95, 1e-7);
        EXPECT_NEAR(SolidArea(kept), 2 * 1.95 * 2 + 2, 1e-7);
    }
}

TEST_F(ScriptSolidOperationTest, AttributesAreClamped)
{
    Run("(مكعب)");
    struct Case {
        const char* call;
        double red, opacity;
        int32_t tag, texture;
        const char* name;
    };
    // Rows run in order on the same solid.
    static const Case kCases[] = {
        {"(صبغ 14 '(1))", 1, 1, 0, 0, ""},  // no opacity: opaque; a full byte is 1
        {"(صبغ 0 50 '(1))", 0, 0.5, 0, 0, ""},  // index 0 is black (1)
        {"(صبغ 9 -5 '(1))", 1, 1, 0, 0, ""},
        {"(صبغ 250 101 '(1))", 0, 1, 0, 0, ""},
        {"(صبغ 9 0 '(1))", 1, 0, 0, 0, ""},
        {"(صبغ)", 1, 0, 0, 0, ""},
        {"(تعيين 70 \"north\" '(1))", 1, 0, 0, 0, "north"},
        {"(تعيين -5.7 \"شمال\" '(1))", 1, 0, 5, 0, "شمال"},
        {"(تعيين 66 '(1))", 1, 0, 66, 0, ""},
        {"(مادة 3 '(1))", 1, 0, 66, 3, ""},
        {"(مادة 8 '(1))", 1, 0, 66, 0, ""},
        {"(مادة 7.9 '(1))", 1, 0, 66, 7, ""},
        {"(مادة -1 '(1))", 1, 0, 66, 0, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        Run(c.call);
        const SolidRecord* s = Solid(1);
        EXPECT_DOUBLE_EQ(s->colour[0], c.red);
        EXPECT_DOUBLE_EQ(s->colour[3], c.opacity);
        EXPECT_EQ(s->tag, c.tag);
        EXPECT_EQ(s->texture, c.texture);
        EXPECT_STREQ(s->name, c.name);
    }
    // The result is the target operand itself.
    EXPECT_EQ(Run("(صبغ 3 '(1 99))"), L"(|1.00| |99.00|)");
    EXPECT_EQ(Run("(مادة 3 \"x\")"), L"x");
}

TEST_F(ScriptSolidOperationTest, ANameLongerThanTheFieldIsRefusedWithANote)
{
    Run("(مكعب)");
    Run("(تعيين 3 \"kept\" '(1))");
    // 128 two-byte letters: 256 bytes, one more than the field holds.
    std::string name;
    for (int i = 0; i < 128; ++i) name += "ب";
    std::wstring console = Run(("(تعيين 4 \"" + name + "\" '(1 1))").c_str());
    EXPECT_NE(console.find(L"[Note 1002] String too long!"), std::wstring::npos) << console;
    EXPECT_STREQ(Solid(1)->name, "kept");
    EXPECT_EQ(Solid(1)->tag, 4);
    name.resize(254);  // 127 letters fit
    Run(("(تعيين 4 \"" + name + "\" '(1))").c_str());
    EXPECT_EQ(std::string(Solid(1)->name), name);
}

TEST_F(ScriptSolidOperationTest, MeasuresAndSmash)
{
    Run("(مكعب 2) (إزاحة 10 0 0 (مكعب 1))");
    struct Case {
        const char* call;
        const wchar_t* printed;
    };
    static const Case kCases[] = {
        {"(مساحة '())", L"0.00"},      {"(مساحة 5)", L"0.00"},          {"(مساحة '(1 2 99))", L"30.00"},
        {"(حجم '(1 1 2))", L"17.00"},  {"(حجم)", L"0.00"},             {"(مسافة '((0 0 0) (3 4 0)))", L"5.00"},
        {"(مسافة '())", L"0.00"},      {"(مسافة '((0 0 0) 7 (3 4 0) (1 1) (9 9 9)))", L"5.00"},
        {"(مسافة '((0 0 0) () (3 4 0)))", L"0.00"},
    };
    for (const Case& c : kCases) EXPECT_EQ(Run(c.call), c.printed) << c.call;
    std::vector<Vec4> centres = Points(Value("(مركز '(1 2))"));
    ASSERT_EQ(centres.size(), 2u);
    ExpectNear(centres[0], Vec4{10.5, 0.5, 0.5, 1});
    ExpectNear(centres[1], Vec4{1, 1, 1, 1});
    EXPECT_EQ(Run("(تحطيم '(1 99))"), L"()");
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Run("(حجم '(1 2))"), L"1.00");
}

// Numbers name their solids in whatever order a target list gives them: up, down, repeated,
// jumping between the ends, past either end, and after an array has lengthened the list.
TEST_F(ScriptSolidOperationTest, TargetsNameTheirSolidsInAnyOrder)
{
    Run("(مكعب 1) (مكعب 2) (مكعب 3) (مكعب 4) (مكعب 5)");  // volumes 1, 8, 27, 64 and 125
    struct Case {
        const char* call;
        const wchar_t* printed;
    };
    static const Case kCases[] = {
        {"(حجم '(1 2 3 4 5))", L"225.00"},
        {"(حجم '(5 4 3 2 1))", L"225.00"},
        {"(حجم '(5 1 4 2 3 3 3))", L"279.00"},
        {"(حجم '(0 6 -1 2 99 4))", L"72.00"},
        {"(حجم '(3 5 1 2))", L"161.00"},
        {"(حجم (صفيف 3 1 10 '(5 1)))", L"378.00"},  // 5, 1, their copies: 7, 6 of 5 and 9, 8 of 1
        {"(حجم '(11 1 6 9 5))", L"252.00"},
    };
    for (const Case& c : kCases) EXPECT_EQ(Run(c.call), c.printed) << c.call;
    EXPECT_EQ(Count(), 9u);
}

TEST_F(ScriptSolidOperationTest, PointHelpers)
{
    std::vector<Vec4> ellipse = Points(Value("(إهليلج 2 1 90 4)"));
    ASSERT_EQ(ellipse.size(), 4u);
    const Vec4 expected[] = {{0, -1, 0, 1}, {-2, 0, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}};
    for (int i = 0; i < 4; ++i) ExpectNear(ellipse[i], expected[i], 1e-12);
    EXPECT_EQ(Points(Value("(إهليلج)")).size(), 3u);
    EXPECT_EQ(Points(Value("(إهليلج 1 1 10 -5.5)")).size(), 5u);

    std::vector<Vec4> line = Points(Value("(خط '((0 0 0) (1 2) (4 0 0)) 4)"));  // the short point is skipped
    ASSERT_EQ(line.size(), 5u);
    ExpectNear(line[1], Vec4{1, 0, 0, 1});
    ExpectNear(line[4], Vec4{4, 0, 0, 1});
    EXPECT_EQ(Run("(خط '((0 0 0) 5 (4 0 0)))"), L"()");  // a non-list ends the points: one is too few
    PathRecord* four = PathCreate();
    for (int i = 0; i < 4; ++i) {
        PointNode* node = PointNodeCreate();
        node->position = Vec4{double(i), double(i % 2), 0, 1};
        ListAppend(four->points, node);
    }
    PathRecord* smooth = PathSmooth(four, 3);
    std::vector<Vec4> curve = Points(Value("(خط '((0 0 0) (1 1 0) (2 0 0) (3 1 0)) 3)"));
    ASSERT_EQ(curve.size(), smooth->points->count);
    ExpectNear(curve[1], static_cast<PointNode*>(ListItemAt(smooth->points, 1))->position);
    PathDestroy(&four);
    PathDestroy(&smooth);

    // The thrown ball: the document's settings unless given.
    g_document->currentUser->origin = Vec4{5, 0, 0, 1};
    PathRecord* path = ProjectilePath(g_projectileMass, g_projectileDiameter, g_launchAngle, g_launchSpeed,
                                      g_flightDuration);
    std::vector<Vec4> ball = Points(Value("(مسار)"));
    ASSERT_EQ(ball.size(), path->points->count);
    ExpectNear(ball[0], Vec4{5, 0, 0, 1});
    ExpectNear(ball.back(), static_cast<PointNode*>(path->points->tail->item)->position);
    PathDestroy(&path);
    EXPECT_LT(Points(Value("(مسار 5 0.1 45 10 0.2)")).size(), ball.size());
}

// The grids equal the builder's curves for the same points: the defaults, six points (two
// guides) and nine.
TEST_F(ScriptSolidOperationTest, CurveGrids)
{
    const Vec4 d[9] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1},
                       {2, 1, 0, 1}, {0, 2, 0, 1}, {1, 2, 1, 1}, {2, 2, 0, 1}};
    struct Case {
        const char* call;
        bool three;
        int32_t nu, nv;
        double thickness;  // 0 for the plain grid
        Vec4 first;
    };
    const Case kCases[] = {
        {"(لفيف)", true, 3, 3, 0, d[0]},
        {"(لفيف '(5) '(1 0 1) '(2 0 0) '(0 1 0) '(1 1 1) '(2 1 0) 2 4)", false, 2, 4, 0, {5, 0, 0, 1}},
        {"(لفيف '(5) 2 2)", true, 2, 2, 0, {5, 0, 0, 1}},
        {"(إنكماش)", true, 1, 1, 0.1, d[0]},
        {"(إنكماش '(0 0 0) '(1 0 1) '(2 0 0) '(0 1 0) '(1 1 1) '(2 1 0) 2 2 0.5)", false, 2, 2, 0.5, d[0]},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        Vec4 p[9];
        std::copy(d, d + 9, p);
        p[0] = c.first;
        const Vec4* six = c.three ? &p[6] : nullptr;
        const Vec4* seven = c.three ? &p[7] : nullptr;
        const Vec4* eight = c.three ? &p[8] : nullptr;
        List* grid = c.thickness > 0
                         ? PathGridOffset(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], six, seven, eight, c.nu, c.nv,
                                          c.thickness)
                         : PathGridCreate(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], six, seven, eight, c.nu, c.nv);
        ASSERT_NE(grid, nullptr);
        ScriptCell* curves = Value(c.call);
        ASSERT_EQ(ScriptListPairs(curves), grid->count);
        for (const PathRecord* curve : ListItems<PathRecord>(grid)) {
            std::vector<Vec4> points = Points(ScriptCar(curves));
            ASSERT_EQ(points.size(), curve->points->count);
            size_t i = 0;
            for (const PointNode* q : ListItems<PointNode>(curve->points)) ExpectNear(points[i++], q->position, 1e-12);
            curves = ScriptCdr(curves);
        }
        ListDestroy(&grid);
    }
}

// The primitives work the same inside the forms of every keyword language and of mixed
// ones: a procedure built in one language calls them on values bound in another.
TEST_F(ScriptSolidOperationTest, InEveryKeywordLanguageAndMixed)
{
    static const char* const kPrograms[] = {
        "(عرف (f n) (إذا (> n 0) (إزاحة n 0 0 '((0 0 0))) 0)) (عرف s (مكعب 2)) (عرف v (حجم s)) (عرف q (f 3))",
        "(state (f n) (if (> n 0) (إزاحة n 0 0 '((0 0 0))) 0)) (state s (مكعب 2)) (state v (حجم s)) (state q (f 3))",
        "(retiens (f n) (si (> n 0) (إزاحة n 0 0 '((0 0 0))) 0)) (retiens s (مكعب 2)) (retiens v (حجم s)) "
        "(retiens q (f 3))",
        "(reten (f n) (sí (> n 0) (إزاحة n 0 0 '((0 0 0))) 0)) (reten s (مكعب 2)) (reten v (حجم s)) (reten q (f 3))",
        "(state (f n) (si (> n 0) (إزاحة n 0 0 (constante ((0 0 0)))) 0)) (retiens s (مكعب 2)) "
        "(reten v (permets ((t s)) (حجم t))) (عرف q (f 3))",
    };
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        ListClear(g_document->solids);
        Run(program, 0);
        EXPECT_EQ(Run("v"), L"8.00");
        ASSERT_EQ(Points(Value("q")).size(), 1u);
        ExpectNear(Points(Value("q"))[0], Vec4{3, 0, 0, 1});
        // A second run sees the literal as it was written.
        ExpectNear(Points(Value("(f 3)"))[0], Vec4{3, 0, 0, 1});
        EXPECT_EQ(Count(), 1u);
    }
}

}  // namespace

// The point helpers and the arrays bound their counts as the solids do: past the limits a
// call writes the count note, builds and copies nothing and returns the empty list. Each
// row: the call, whether it gives its points or copies, and the solids it leaves.
TEST_F(ScriptSolidOperationTest, CountsPastTheirLimitsAreRefusedWithANote)
{
    struct Case {
        const char* call;
        bool done;
        uint32_t solids;  // after a cube or sphere made by the call itself
    };
    static const Case kCases[] = {
        {"(إهليلج 1 1 1 65536)", true, 0},
        {"(إهليلج 1 1 1 65537)", false, 0},
        {"(إهليلج 1 1 1 99999999)", false, 0},
        {"(إهليلج 1 1 10 -99999999)", false, 0},
        {"(لفيف 128 128)", true, 0},  // 4 points a cell
        {"(لفيف 128 129)", false, 0},
        {"(لفيف 1000000 12)", false, 0},
        {"(لفيف '(0 0 0) '(1 0 1) '(2 0 0) '(0 1 0) '(1 1 1) '(2 1 0) 1000000 12)", false, 0},
        {"(إنكماش 128 128)", true, 0},
        {"(إنكماش 1 99999999)", false, 0},
        {"(خط '((0 0 0) (1 0 0) (2 1 0) (3 0 0)) 1024)", true, 0},
        {"(خط '((0 0 0) (1 0 0) (2 1 0) (3 0 0)) 1025)", false, 0},
        // A copy of a cube costs 8 vertices, 12 faces and 4 for the record: 8192 copies fit.
        {"(صفيف 8193 1 1 (مكعب))", true, 8193},
        {"(صفيف 8194 1 1 (مكعب))", false, 1},
        {"(صفيف 99999999 1 1 (مكعب))", false, 1},
        {"(صفيف 271 1 1 (كرة 1 16))", true, 271},  // 242 vertices and 480 faces a sphere
        {"(صفيف 272 1 1 (كرة 1 16))", false, 1},
        {"(صفيف 1 1 1 (كرة 1 256))", true, 1},  // no copy
        {"(شعاعي 8193 3 10 1 (مكعب))", true, 8193},
        {"(شعاعي 8194 3 10 1 (مكعب))", false, 1},
        {"(شعاعي 99999999 3 10 1 (مكعب))", false, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        ListClear(g_document->solids);
        script_test::Lines().clear();
        ScriptEvaluateRestricted(c.call, 0);
        std::wstring printed = script_test::Joined();
        bool noted = printed.find(L"[Note 1025] Count too large!") != std::wstring::npos;
        EXPECT_EQ(noted, !c.done) << std::string(printed.begin(), printed.end());
        EXPECT_EQ(g_document->solids->count, c.solids);
        if (!c.done) {
            ListClear(g_document->solids);
            EXPECT_EQ(Value(c.call)->type, SCRIPT_EMPTY);
        }
    }
    ListClear(g_document->solids);
}

// Copies are bounded by what they make, the vertices and faces of every copy of one call
// together, whoever asks: ordinary arrays are built, one copy or mirror of the largest
// sphere a builder makes is built, and what goes past the limit is refused before anything
// is copied, with a note that names the limit. Each row: the text (after the solids it
// builds first), whether it copies, the solids it leaves and the faces left on the first.
TEST_F(ScriptSolidOperationTest, CopiesAreBoundedByTheVerticesAndFacesTheyMake)
{
    auto repeated = [](const char* item, int times) {
        std::string list = "'(";
        for (int i = 0; i < times; i++) list += std::string(i ? " " : "") + item;
        return list + ")";
    };
    struct Case {
        std::string text;
        bool done;
        uint32_t solids;
        uint32_t firstFaces;
    };
    const uint32_t sphere = 2 * 256 * 255, cylinder = 4 * 32, cube = 12;
    const Case kCases[] = {
        {"(صفيف 600 1 2 (مكعب 1))", true, 600, cube},
        {"(صفيف 100 1 1 (أسطوانة 1 0.5 32))", true, 100, cylinder},
        {"(شعاعي 100 3 3.6 5 (أسطوانة 1 0.5 32))", true, 100, cylinder},
        {"(نسخ (كرة 1 256))", true, 2, sphere},
        {"(تناظر 1 0 0 0 (كرة 1 256))", true, 2, sphere},
        {"(صفيف 2 1 1 (كرة 1 256))", true, 2, sphere},
        {"(كرة 1 256) (نسخ '(1 1))", false, 1, sphere},
        {"(كرة 1 256) (تناظر 0 1 0 1 '(1 1))", false, 1, sphere},  // nor is the source emptied
        {"(صفيف 3 1 1 (كرة 1 256))", false, 1, sphere},
        {"(مكعب) (نسخ " + repeated("1", 8192) + ")", true, 8193, cube},
        {"(مكعب) (نسخ " + repeated("1", 8193) + ")", false, 1, cube},
        {"(مكعب) (تناظر 0 0 1 " + repeated("1", 8193) + ")", false, 1, cube},
        {"(مكعب) (تحطيم '(1)) (صفيف 49153 1 1 '(1))", true, 49153, 0},  // an empty solid's copy costs its record
        {"(مكعب) (تحطيم '(1)) (صفيف 49154 1 1 '(1))", false, 1, 0},
    };
    for (bool outside : {false, true})
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.text + (outside ? " from outside" : ""));
            ListClear(g_document->solids);
            script_test::Lines().clear();
            if (outside) ScriptEvaluateRestricted(c.text.c_str(), 0);
            else ScriptEvaluateScript(c.text.c_str(), 0);
            std::wstring printed = script_test::Joined();
            bool noted = printed.find(L"[Note 1025] Count too large! The copies of one call may hold at most this "
                                      L"many vertices and faces: 196608") != std::wstring::npos;
            EXPECT_EQ(noted, !c.done) << std::string(printed.begin(), printed.end());
            ASSERT_EQ(Count(), c.solids);
            // Copies are whole: each as many vertices and faces as its source, mirrors too.
            const SolidRecord* first = Solid(1);
            for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
                EXPECT_EQ(s->vertices->count, first->vertices->count);
                EXPECT_EQ(s->faces->count, first->faces->count);
            }
            EXPECT_EQ(Solid(1)->faces->count, c.firstFaces);
            if (c.done && Count() > 1) {
                EXPECT_NEAR(SolidVolume(Solid(Count())), SolidVolume(Solid(1)), 1e-9);
            }
        }
    ListClear(g_document->solids);
}
