#include <algorithm>
#include <cwchar>
#include <string>

#include "model/document.h"
#include "script/script_eval.h"
#include "tests/script/script_test_support.h"
#include "tests/support/fake_services.h"

using script_test::Joined;
using script_test::Lines;
using script_test::ScriptTest;

namespace {
const char* s_projectText = "";
const char* ProjectText() { return s_projectText; }
}  // namespace

TEST_F(ScriptTest, RunnerWorkedExamples)
{
    EXPECT_EQ(Run("(state x 1) (+ x 1)"), L"√|2.00");
    EXPECT_EQ(Run(" \t\n  \n"), L"");
    EXPECT_EQ(Run("(nothing) (+ 2 2)"), L"[Note 1016] There is an unknown procedure type!|()|4.00");
    EXPECT_EQ(Run("(+ 2 2)", 0), L"");
    // A read error that yields no expression ends the text; what came before it ran.
    EXPECT_EQ(Run("1 ) 2"), L"1.00|[Note 1004] Bad input!");
    // Broken UTF-8 becomes the replacement character.
    EXPECT_EQ(Run("\"a\xff" "b\""), L"a|\xFFFD|b");
}

// Expression after expression: a read error that yields the empty list is evaluated (note
// 1017 as well) and the loop goes on where the reader stopped; one that yields no
// expression ends the text after what came before it ran, and the end of the text met
// where an expression is expected (an unclosed list, a comment at the end) writes note
// 1011 and shows the end of the text.
TEST_F(ScriptTest, ReadErrorsEndTheTextOrLetTheLoopGoOn)
{
    const struct {
        const char* text;
        const wchar_t* console;
        const wchar_t* n;       // after the text
        int32_t position;       // shown in the editor; -1 for none
    } cases[] = {
        {"(change n (+ n 1)) #t (change n (+ n 1))",
         L"√|[Note 1008] Unknown boolean or character literal!|[Note 1017] Unable to evaluate unknown expression type!|()|()|√",
         L"2.00", -1},
        {"(change n (+ n 1))\n\n\n\n(+ 12ab 1)\n(change n (+ n 1))", L"√|[Note 1007] Number not followed by delimter!",
         L"1.00", -1},
        {"(change n (+ n 1))\n) (change n (+ n 1))", L"√|[Note 1004] Bad input!", L"1.00", 19},
        {"(change n (+ n 1))\n(change n\n  (+ n 1)\n", L"√|[Note 1011] Incomplete expression!", L"1.00", 38},
        {"(change n (+ n 1))\n; the end\n", L"√|[Note 1011] Incomplete expression!", L"1.00", 28},
        {"(change n (+ n 1))\n; a comment (\n(change n (+ n 1))", L"√|√", L"2.00", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Run("(state n 0)", 0);
        Positions().clear();
        EXPECT_EQ(Run(c.text), c.console);
        EXPECT_EQ(Run("n"), c.n);
        if (c.position < 0) {
            EXPECT_TRUE(Positions().empty());
        } else {
            ASSERT_EQ(Positions().size(), 1u);
            EXPECT_EQ(Positions()[0], c.position);
        }
    }
    // And a text without a console (a project's script) the same.
    Run("(state n 0)", 0);
    Lines().clear();
    ScriptEvaluateScript("(change n 5)\n(change n (+ n 1)", 0);
    EXPECT_EQ(Joined(), L"[Note 1011] Incomplete expression!");
    EXPECT_EQ(Run("n"), L"5.00");
}

// A long text keeps memory flat as it runs, for the user's texts and for texts from
// outside, whose pool has a cap.
TEST_F(ScriptTest, ALongTextKeepsMemoryFlat)
{
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "(_ 1 2 3 4 5 6 7 8)\n";
    text += "(_ 1";
    const std::wstring incomplete = L"[Note 1011] Incomplete expression!";
    ScriptCollect();
    const size_t pool = ScriptPoolCells();
    EXPECT_EQ(Run(text.c_str(), 0), incomplete);
    EXPECT_LT(ScriptPoolCells(), pool + 2 * (1u << 18)) << "a million cells were kept";
    Lines().clear();
    EvaluateRemoteScript(text.c_str(), 0);
    EXPECT_EQ(Joined(), incomplete) << "the capped pool of a text from outside held it as well";
}

TEST_F(ScriptTest, PreludeIsEvaluatedVerbatim)
{
    EXPECT_EQ(wcslen(SCRIPT_PRELUDE), 142u);
    EXPECT_STREQ(SCRIPT_PRELUDE,
                 L"(عرف مجسم (دالة () ()))(state model (function () ()))(retiens maquette (fonction () ()))"
                 L"(reten maqueta (función () ()))(عرف ملاءمة (دالة () ))");
    // Before the prelude the names are the placeholders, which answer true.
    EXPECT_EQ(Run("(model)"), L"True");
    script_test::Lines().clear();
    RunScriptPrelude();
    EXPECT_EQ(script_test::Joined(), L"");
    // The prelude's model procedures build nothing: refreshing the views runs none of them,
    // so their empty bodies put no note about an unknown expression into the console.
    for (g_language = 1; g_language <= 4; ++g_language) {
        script_test::Lines().clear();
        RunModelProcedure();
        EXPECT_EQ(script_test::Joined(), L"") << g_language;
    }
    // A project's own model procedure still runs, under whichever name it was given.
    EXPECT_EQ(Run("(state built 0)(state model (function () (change built 1)))", 0), L"");
    g_language = 1;
    RunModelProcedure();
    EXPECT_EQ(Run("built"), L"1.00");
    g_language = 7;
    script_test::Lines().clear();
    RunModelProcedure();
    EXPECT_EQ(script_test::Joined(), L"");
    g_language = 2;
    RunFitnessProcedure();
    EXPECT_EQ(script_test::Joined(), L"");
}

TEST_F(ScriptTest, ProjectScriptRunsAfterThePreludeUnlessCtrlIsHeld)
{
    FakeServices fake;
    ScriptInstallServices();
    g_scriptPorts.projectText = ProjectText;
    s_projectText = "(state ran 1) (state (model) (_ 'mine))";
    fake.keys[0] = true;
    RunProjectScript();
    EXPECT_EQ(Run("ran"), L"()");
    fake.keys[0] = false;
    RunProjectScript();
    EXPECT_EQ(Run("ran (model)"), L"1.00|(|mine|)");
    // The French interface calls the project's procedure, which has only its English name.
    g_language = 3;
    script_test::Lines().clear();
    RunModelProcedure();
    EXPECT_EQ(script_test::Lines().size(), 0u);
    g_scriptPorts.projectText = [] { return static_cast<const char*>(nullptr); };
    RunProjectScript();
    g_scriptPorts.projectText = nullptr;
    RunProjectScript();
}

// A project's own run skipped by a held Ctrl (a project opened with Ctrl held) runs no
// prelude either: the procedures the user has defined stay as they were.
TEST_F(ScriptTest, ProjectScriptSkippedByCtrlLeavesTheUsersProceduresAlone)
{
    FakeServices fake;
    ScriptInstallServices();
    g_scriptPorts.projectText = ProjectText;
    s_projectText = "(state (model) (_ 'mine)) (state (\xD9\x85\xD9\x84\xD8\xA7\xD8\xA1\xD9\x85\xD8\xA9) 7)";
    RunProjectScript();
    ASSERT_EQ(Run("(model)"), L"(|mine|)");
    ASSERT_EQ(ScriptFitnessProcedureDefined(), 1);
    s_projectText = "(state (model) (_ 'other))";
    fake.keys[0] = true;
    RunProjectScript();
    EXPECT_EQ(Run("(model)"), L"(|mine|)");
    EXPECT_EQ(ScriptFitnessProcedureDefined(), 1);
    g_scriptPorts.projectText = nullptr;
}

TEST_F(ScriptTest, ServicesReachTheRunner)
{
    EvaluateScript("(state via 5)", 0);
    EXPECT_EQ(Run("via"), L"5.00");
    RunFitnessProcedure();  // the placeholder
    EXPECT_EQ(g_services.RunModelProcedure, &ScriptRunModelProcedure);
    EXPECT_EQ(g_services.RunProjectScript, &ScriptRunProjectScript);
}

TEST_F(ScriptTest, NestedEvaluationLetsTheOuterTextGoOn)
{
    FakeServices fake;
    ScriptInstallServices();
    g_services.UpdateViews = [](int32_t, int32_t what) {
        if (g_viewRefreshEnabled && (what & 4)) RunModelProcedure();
    };
    EXPECT_EQ(Run("(state count 0) (state (model) (change count (+ count 1))) (تجديد) (change count (+ count 100))"),
              L"√|√|True|√");
    EXPECT_EQ(Run("count"), L"101.00");
    // An undo or menu command that evaluates a text of its own mid-expression.
    g_scriptPorts.document.undo = [] { EvaluateScript("(change count 7) (change count (* count 2))", 0); };
    EXPECT_EQ(Run("(إلغاء) (change count (+ count 1)) (+ count 0)", 0), L"");
    EXPECT_EQ(Run("count"), L"15.00");
    // A model procedure that refreshes the views re-runs itself: refused past a depth, no crash.
    EXPECT_EQ(Run("(change count 0) (state (model) (change count (+ count 1)) (تجديد))", 0), L"");
    EXPECT_EQ(Run("(تجديد)", 0), L"[Note 1022] Recursion too deep!");
    EXPECT_EQ(Run("count"), std::to_wstring(SCRIPT_NESTING_LIMIT - 1) + L".00");
    EXPECT_EQ(Run("(+ 1 1)"), L"2.00");
}

// The model procedure is called by the name the project gave it, whatever the interface language.
TEST_F(ScriptTest, ModelProcedureDefinedInOneLanguageRunsUnderEvery)
{
    static const char* const kDefinitions[] = {
        "(عرف مجسم (دالة () (غير built (+ built 1))))",
        "(state model (function () (change built (+ built 1))))",
        "(retiens maquette (fonction () (change built (+ built 1))))",
        "(reten maqueta (función () (cambio built (+ built 1))))",
    };
    for (const char* definition : kDefinitions) {
        for (int32_t language = 1; language <= 4; ++language) {
            SCOPED_TRACE(std::string(definition) + " language " + std::to_string(language));
            g_language = 2;
            RunScriptPrelude();
            Run("(state built 0)", 0);
            Run(definition, 0);
            g_language = language;
            ScriptRunModelProcedure();
            g_language = 2;
            EXPECT_EQ(Run("built"), L"1.00");
        }
    }
}

// A text from the collaboration server or a report link may not run menu commands (nor,
// through them, launch programs): refused with a note, the rest of the text goes on.
TEST_F(ScriptTest, TextsFromOutsideCannotRunMenuCommands)
{
    static std::vector<int32_t> commands;
    commands.clear();
    g_scriptPorts.document.runMenuCommand = [](int32_t id) { commands.push_back(id); };
    Lines().clear();
    EvaluateRemoteScript("(state r1 (أمر 12)) (state r2 (شمول)) (state after 1) (_ r1 r2 after)", 1);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Joined(), L"[Note 1027] Not allowed in a text from outside: أمر|√|"
                        L"[Note 1027] Not allowed in a text from outside: شمول|√|√|(|False| |False| |1.00|)");
    // Its definitions went with it.
    EXPECT_EQ(Run("(_ r1 r2 after)"), L"(|()| |()| |()|)");
    // A nested evaluation inside the remote text stays restricted: a peer's redo (which a
    // script link's or a file's would not reach) evaluating a text of its own.
    g_scriptPorts.document.redo = [] { EvaluateScript("(أمر 13)", 0); };
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    Lines().clear();
    ScriptEvaluateFrom(peer, "(إعادة)", 0);
    ScriptSourceEnd(peer);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Joined(), L"[Note 1027] Not allowed in a text from outside: أمر");
    // The user's own texts keep every primitive.
    EXPECT_EQ(Run("(أمر 12) (شمول)"), L"True|True");
    EXPECT_EQ(commands, (std::vector<int32_t>{12, 57}));
}

// A note a text from outside says again and again is said once, when the text ends, with how
// many times it came; what the text set off is the text's; the user's own texts say each.
TEST_F(ScriptTest, ANoteAnOutsideTextSaysAgainIsSaidOnceWithItsCount)
{
    g_scriptPorts.document.runMenuCommand = [](int32_t) {};
    g_scriptPorts.document.redo = [] { EvaluateScript("(أمر 13) (% 1 0)", 0); };
    const std::wstring refused = L"[Note 1027] Not allowed in a text from outside: ";
    const std::wstring division = L"[Note 1023] Division by zero!";
    const struct {
        const char* text;
        bool outside;
        std::wstring said;
    } cases[] = {
        {"(أمر 1) (شمول) (أمر 2) (% 1 0) (أمر 3) (% 1 0)", true,
         refused + L"أمر ×3|" + refused + L"شمول|" + division + L" ×2"},
        {"(أمر 1)", true, refused + L"أمر"},
        {"(إعادة) (إعادة)", true, refused + L"أمر ×2|" + division + L" ×2"},
        {"(% 1 0) (% 1 0)", false, division + L"|" + division},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Lines().clear();
        if (c.outside) {
            ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
            ScriptEvaluateFrom(peer, c.text, 0);
            ScriptSourceEnd(peer);
        } else {
            ScriptEvaluateScript(c.text, 0);
        }
        EXPECT_EQ(Joined(), c.said);
    }
}

// Escape held all along: a text every copy of a shared session applies (a peer's, one of no
// known source) is bounded by its share alone and runs whole, what follows its loop
// included; a file the user chose to import is the user's to stop.
TEST_F(ScriptTest, ThePeersTextsRunWholeWhateverTheUserHolds)
{
    DocumentCreate(0);
    const char* text = "(state (down n) (if (= n 0) 0 (down (- n 1)))) (down 200000) 'done";
    const struct {
        const char* from;
        int32_t kind;  // -1: of no known source
        bool whole;
    } cases[] = {
        {"a peer", SCRIPT_SOURCE_PEER, true},
        {"no known source", -1, true},
        {"a file the user imports", SCRIPT_SOURCE_FILE, false},
    };
    FakeServices fake;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        fake.keys[1] = true;
        Lines().clear();
        if (c.kind < 0) {
            ScriptEvaluateRestricted(text, 1);
        } else {
            ScriptState* source = ScriptSourceBegin(c.kind);
            ScriptEvaluateFrom(source, text, 1);
            ScriptSourceEnd(source);
        }
        fake.keys[1] = false;
        const std::wstring said = Joined();
        EXPECT_EQ(said.find(L"[Note 1024]") == std::wstring::npos, c.whole) << said;
        EXPECT_EQ(said.size() >= 4 && said.compare(said.size() - 4, 4, L"done") == 0, c.whole) << said;
    }
    DocumentDestroy();
}

TEST_F(ScriptTest, WithoutAConsoleLinesAreDropped)
{
    g_scriptConsoleSink = nullptr;
    EXPECT_EQ(Run("(nothing) ) (+ 1"), L"");
}

TEST_F(ScriptTest, ModelProcedureTenThousandTimesKeepsMemoryFlat)
{
    g_scriptConsoleSink = nullptr;
    Run("(state (model) (allow ((l (_ 1 2 3 \"text\" 'sym))) (عكس (ضم l l l))))");
    for (int i = 0; i < 100; ++i) RunModelProcedure();
    ScriptCollect();
    size_t baseline = ScriptLiveCells();
    size_t peak = 0;
    for (int i = 0; i < 10000; ++i) {
        RunModelProcedure();
        peak = std::max(peak, ScriptLiveCells());
    }
    ScriptCollect();
    EXPECT_LE(ScriptLiveCells(), baseline);
    EXPECT_LT(peak, baseline + 2 * (1u << 18));
    // A single long loop is collected as it runs, too.
    Run("(state (spin n) (if (= n 0) 'done (gather (_ 1 2 3 4 5 6 7 8) (spin (- n 1))))) (spin 200000)");
    EXPECT_LT(ScriptLiveCells(), baseline + 2 * (1u << 18));
}

TEST_F(ScriptTest, NotesComeFromTheCatalogueOfTheInterfaceLanguage)
{
    for (const auto& [message, text] : script_test::EnglishTexts()) {
        const wchar_t* catalogue = GetMessageRaw(message);
        ASSERT_NE(catalogue, nullptr) << message;
        EXPECT_EQ(std::wstring(catalogue), text) << message;
    }
    g_language = 1;
    EXPECT_EQ(Run("'a'", 1), L"[إشارة 1001] تحتوي العبارة على رمز غير متبع بحاصر!|()|[إشارة 1011] عبارة غير مكتملة!");
    // The notes beyond the series from 1105 carry their note numbers in every language.
    for (int32_t message : {SCRIPT_RECURSION_NOTE, SCRIPT_DIVISION_NOTE, SCRIPT_INTERRUPT_NOTE}) {
        const std::wstring number = std::to_wstring(1022 + message - SCRIPT_RECURSION_NOTE) + L"] ";
        for (int32_t language = 0; language < LANGUAGE_COUNT; ++language) {
            const wchar_t* text = g_messageTables[language][message];
            ASSERT_NE(text, nullptr) << message << " " << language;
            EXPECT_EQ(std::wstring(text).rfind((language == 0 ? L"[إشارة " : L"[Note ") + number, 0), 0u)
                << message << " " << language;
        }
    }
}

TEST_F(ScriptTest, EscapeStopsAnEndlessLoopInEveryKeywordLanguage)
{
    FakeServices fake;
    ScriptInstallServices();
    fake.keys[0] = true;  // no project script from the new document
    DocumentCreate(0);
    // The grid step is set before each loop; what follows a loop never runs.
    const struct {
        const char* text;
        const wchar_t* output;
    } loops[] = {
        {"(شبكة 2 3 4) (عرف (دور ع) (إذا (< ع 0) ع (دور (+ ع 1)))) (دور 0) (شبكة 9 9 9)", L"True|√|"},
        {"(شبكة 2 3 4) (state (spin n) (condition ((< n 0) n) (else (gather (_ n) (spin (+ n 1)))))) (spin 0)"
         " (شبكة 9 9 9)",
         L"True|√|"},
        {"(شبكة 2 3 4) (retiens (tourne n) (permets ((m (+ n 1))) (ou (et (< n 0) n) (tourne m)))) (tourne 0)"
         " (شبكة 9 9 9)",
         L"True|√|"},
        {"(شبكة 2 3 4) (reten gira (función (n) (sí (< n 0) n (gira (+ n 1))))) (gira 0) (شبكة 9 9 9)",
         L"True|√|"},
        // Stopped inside a nested evaluation: the model procedure that the refresh runs.
        {"(شبكة 2 3 4) (state (model) (gather (spin2 0))) (state (spin2 n) (spin2 (+ n 1))) (تجديد) (شبكة 9 9 9)",
         L"True|√|√|"},
    };
    g_services.UpdateViews = [](int32_t, int32_t what) {
        if (what & 4) RunModelProcedure();
    };
    const std::wstring note = L"[Note 1024] Interrupted by the user!";
    for (const auto& loop : loops) {
        fake.escapeAfterPolls = 2;
        fake.escapePolls = 0;
        EXPECT_EQ(Run(loop.text), loop.output + note) << loop.text;
        EXPECT_EQ(fake.escapePolls, 3) << loop.text;  // no poll after the interrupt
        EXPECT_EQ(g_document->grid.x, 2);
        EXPECT_EQ(g_document->grid.z, 4);
        EXPECT_EQ(g_document->grid.w, 1);
        // Escape released: the next evaluation runs to its end, however many polls it takes.
        fake.escapeAfterPolls = 1000000;
        EXPECT_EQ(Run("(state (down n) (if (= n 0) 'done (down (- n 1)))) (down 20000)"), L"√|done");
        EXPECT_GT(fake.escapePolls, 3);
    }
    // A loop that changes the document every round stops between two rounds, never
    // inside one: the step is whole.
    fake.escapeAfterPolls = 1;
    fake.escapePolls = 0;
    EXPECT_EQ(Run("(state (grow n) (شبكة n n n) (grow (+ n 1))) (grow 1)"), L"√|" + note);
    EXPECT_GT(g_document->grid.x, 1);
    EXPECT_EQ(g_document->grid.y, g_document->grid.x);
    EXPECT_EQ(g_document->grid.z, g_document->grid.x);
    DocumentDestroy();
}
