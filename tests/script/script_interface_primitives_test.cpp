// The interface, collaboration and optimiser primitives, with the browser and tool
// posting faked, and a hostile text from outside.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/group.h"
#include "model/legend.h"
#include "model/optimiser.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "tests/script/script_test_support.h"
#include "tests/support/fake_services.h"

using script_test::Joined;
using script_test::Lines;
using script_test::ScriptTest;

namespace {

// The text is copied, so a test can read it after the hook has returned.
struct Posted {
    int32_t tool;
    std::string text;
};
// The hook lambdas capture nothing, so what they record has to live at file scope.
std::vector<Posted> s_posted;
std::vector<std::pair<std::string, std::string>> s_topics;
int s_browserRefreshes = 0;

// Runs each test on a new document with faked services and recording hooks. The plug-in and viewer
// settings are globals that the tests overwrite, so SetUp keeps copies and TearDown writes them
// back.
class ScriptInterfaceTest : public ScriptTest {
protected:
    FakeServices* fake = nullptr;
    char host[SETTING_TEXT_SIZE], viewer[SETTING_TEXT_SIZE];
    std::string path;
    int32_t pluginFlag = 0;

    void SetUp() override
    {
        ScriptTest::SetUp();
        fake = new FakeServices();
        ScriptInstallServices();
        DocumentCreate(0);
        std::memcpy(host, g_pluginHost, sizeof host);
        path = g_pluginPath;
        std::memcpy(viewer, g_pdfViewer, sizeof viewer);
        pluginFlag = g_pluginFlag;
        // These records outlive the fixture object, so each test has to start by emptying them.
        s_posted.clear();
        s_topics.clear();
        s_browserRefreshes = 0;
        g_scriptPorts.document.postTool = [](int32_t tool, const char* text) { s_posted.push_back({tool, text}); };
        g_scriptPorts.document.addBrowserTopic = [](const char* t, const char* s) { s_topics.emplace_back(t, s); };
        g_scriptPorts.document.refreshBrowser = [](int32_t, int32_t) { ++s_browserRefreshes; };
    }
    void TearDown() override
    {
        // A test may have pointed this at a chromosome on its own stack, which is gone by now. It
        // must be cleared before the document is destroyed, and the document goes while the fake
        // services still exist.
        g_document->currentChromosome = nullptr;
        DocumentDestroy();
        std::memcpy(g_pluginHost, host, sizeof host);
        g_pluginPath = path;
        std::memcpy(g_pdfViewer, viewer, sizeof viewer);
        g_pluginFlag = pluginFlag;
        delete fake;
        ScriptTest::TearDown();
    }
    std::vector<std::string> Rows(const List* list)
    {
        std::vector<std::string> rows;
        for (ListNode* n = list->head; n; n = n->next) rows.push_back(static_cast<const char*>(n->item));
        return rows;
    }
};

TEST_F(ScriptInterfaceTest, PluginAndViewerSettings)
{
    // One operand changes the host and keeps the path; two change both. An operand that is not
    // text gives False and changes neither.
    EXPECT_EQ(Run("(خادوم \"example.org\")"), L"True");
    EXPECT_STREQ(g_pluginHost, "example.org");
    EXPECT_EQ(g_pluginPath, path);
    EXPECT_EQ(Run("(خادوم \"h2\" \"/p\")"), L"True");
    EXPECT_STREQ(g_pluginHost, "h2");
    EXPECT_EQ(g_pluginPath, "/p");
    EXPECT_EQ(Run("(خادوم 5)"), L"False");
    EXPECT_STREQ(g_pluginHost, "h2");
    g_pluginFlag = 0;
    // The call reports True for 2 as well, but the flag stays 0; of the two values tried, only 1
    // sets it.
    EXPECT_EQ(Run("(متصفح 2)"), L"True");
    EXPECT_EQ(g_pluginFlag, 0);
    EXPECT_EQ(Run("(متصفح 1)"), L"True");
    EXPECT_EQ(g_pluginFlag, 1);
    EXPECT_EQ(Run("(منظار \"okular\")"), L"True");
    EXPECT_STREQ(g_pdfViewer, "okular");
    // A text longer than the field is refused with a note, the setting kept.
    std::string longText = "(منظار \"" + std::string(300, 'a') + "\")";
    EXPECT_EQ(Run(longText.c_str()), L"[Note 1002] String too long!|False");
    EXPECT_STREQ(g_pdfViewer, "okular");
    EXPECT_EQ(Run("(لغة)"), L"False");
}

// A collaboration frame that tries to set the program the application launches, to move
// the plug-in server or to run menu commands: each refused, the harmless rest applied.
TEST_F(ScriptInterfaceTest, HostileRemoteTextIsRestricted)
{
    // Static so that the lambda can reach it without a capture, and therefore cleared by hand in
    // case the test runs more than once in a process.
    static std::vector<int32_t> commands;
    commands.clear();
    g_scriptPorts.document.runMenuCommand = [](int32_t id) { commands.push_back(id); };
    std::strcpy(g_pdfViewer, "okular");
    // Set to 0 beforehand, so that a (متصفح 1) that got through would show.
    g_pluginFlag = 0;
    // The text is evaluated directly and not through Run, so lines from earlier work are removed
    // here before the notes are compared.
    Lines().clear();
    EvaluateRemoteScript("(منظار \"/bin/sh\") (خادوم \"evil.example\" \"/x\") (متصفح 1) (أمر 120) "
                         "(إسم_مستخدم \"remote\")",
                         0);
    EXPECT_STREQ(g_pdfViewer, "okular");
    EXPECT_STREQ(g_pluginHost, host);
    EXPECT_EQ(g_pluginPath, path);
    EXPECT_EQ(g_pluginFlag, 0);
    EXPECT_TRUE(commands.empty());
    // Five calls give five notes in their written order: a refused call does not stop the text.
    EXPECT_EQ(Joined(), L"[Note 1027] Not allowed in a text from outside: منظار|"
                        L"[Note 1027] Not allowed in a text from outside: خادوم|"
                        L"[Note 1027] Not allowed in a text from outside: متصفح|"
                        L"[Note 1027] Not allowed in a text from outside: أمر|"
                        L"[Note 1027] Not allowed in a text from outside: إسم_مستخدم");
    // The name the next connection announces stays the user's.
    EXPECT_STRNE(g_document->currentUser->name, "remote");
    // Afterwards the user's own console has every primitive again.
    EXPECT_EQ(Run("(منظار \"evince\")"), L"True");
    EXPECT_STREQ(g_pdfViewer, "evince");
}

TEST_F(ScriptInterfaceTest, LegendAndWebForm)
{
    LegendRecord* legend = g_document->legendTemplate;
    // Operands are read in pairs of number and text, and each pair becomes one row with a tab
    // between them. The number loses its fraction, so 2.7 is written as 2.
    EXPECT_EQ(Run("(مفتاح 1 \"a\" 2.7 \"b\")"), L"True");
    EXPECT_EQ(Rows(legend->entries), (std::vector<std::string>{"1\ta", "2\tb"}));
    int pages = fake->parameterPageUpdates;
    // The entries are replaced, not added to. With an odd operand the complete pair before it is
    // still stored, but the call returns False and the parameter page is not updated.
    EXPECT_EQ(Run("(مفتاح 1 \"a\" 2)"), L"False");
    EXPECT_EQ(Rows(legend->entries), (std::vector<std::string>{"1\ta"}));
    EXPECT_EQ(fake->parameterPageUpdates, pages);

    // A complete set of pairs moves the current tool from 53 to 59. With a name left without its
    // value, the call returns False and the tool stays at 53.
    g_document->currentTool = 53;
    EXPECT_EQ(Run("(تسجيل \"Name\" \"Ali\")"), L"True");
    EXPECT_EQ(Rows(g_document->webFormFields), (std::vector<std::string>{"Name\tAli"}));
    EXPECT_EQ(g_document->currentTool, 59);
    g_document->currentTool = 53;
    EXPECT_EQ(Run("(تسجيل \"Name\" \"Ali\" \"Odd\")"), L"False");
    EXPECT_EQ(g_document->currentTool, 53);
}

TEST_F(ScriptInterfaceTest, SelectionBrowserAndProgress)
{
    EXPECT_EQ(Run("(اختيار \"door\")"), L"True");
    ASSERT_EQ(s_posted.size(), 1u);
    EXPECT_EQ(s_posted[0].tool, 60);
    EXPECT_EQ(s_posted[0].text, "door");
    EXPECT_EQ(Run("(اختيار 3)"), L"False");
    EXPECT_EQ(Run("(موضوع \"Site\" \"North\")"), L"True");
    EXPECT_EQ(s_topics.size(), 1u);
    // A value of 140 is accepted with True but never reaches the gauge, and the text operand is
    // refused. The record therefore holds 40 and then the 0 that ends the run.
    EXPECT_EQ(Run("(تقدم 40) (تقدم 140) (تقدم \"x\")"), L"True|True|False");
    // The gauge shows while the text runs and ends with it.
    EXPECT_EQ(fake->progress, (std::vector<int>{40, 0}));
    // The group query takes five operands, as the cases in the next test show; with four it
    // returns False.
    EXPECT_EQ(Run("(ترك) (انتقاء \"+\" \"g\" \"f\" \"=\")"), L"True|False");
}

// The query primitive is the kernel's group query: an unknown group or field says so and
// changes nothing, and a member without the value is neither equal nor different.
TEST_F(ScriptInterfaceTest, SelectWhereIsTheGroupQuery)
{
    // Attributes belong to fields by position: the first text of a member is its "kind" and the
    // second its "size".
    GroupRecord* group = GroupCreate();
    std::strcpy(group->name, "doors");
    ListAppend(g_document->groups, group);
    for (const char* name : {"kind", "size"}) {
        // The list keeps the pointer it is given, so each name gets a heap buffer of its own,
        // zeroed to leave the text terminated.
        char* field = static_cast<char*>(std::calloc(256, 1));
        std::strcpy(field, name);
        ListAppend(group->fields, field);
    }
    const char* values[3][2] = {{"door", "1"}, {"window", "2"}, {"door", nullptr}};  // the third lacks "size"
    SymbolRecord* s[3];
    for (int k = 0; k < 3; k++) {
        s[k] = SymbolCopy(g_document->symbolTemplate);
        // The copy may bring attributes from the template, which would shift the positions, so the
        // list is emptied before the values are added.
        ListClear(s[k]->attributes);
        for (const char* value : values[k]) {
            // A null value is left out altogether, so the third member has a shorter list, not an
            // empty text. The gap is at the end and the position of "kind" is unaffected.
            if (!value) continue;
            char* text = static_cast<char*>(std::calloc(256, 1));
            std::strcpy(text, value);
            ListAppend(s[k]->attributes, text);
        }
        s[k]->group = group;
        SymbolLink(s[k]);
    }
    // For "size" different from "1" only the window qualifies, since the third member has no size:
    // 010. For the same reason a comparison with the empty text finds nobody. The "*" query
    // selects all three even with an unknown field and shows no prompt, and "<" shows none even
    // for an unknown group.
    const struct {
        const char* call;
        const char* before;  // selection flags of the three members
        const char* after;
        int prompt;  // -1 for none
        const char* named;
    } cases[] = {
        {"(انتقاء \"+\" \"doors\" \"kind\" \"=\" \"door\")", "000", "101", -1, ""},
        {"(انتقاء \"+\" \"doors\" \"kind\" \"!=\" \"door\")", "000", "010", -1, ""},
        {"(انتقاء \"+\" \"doors\" \"size\" \"!=\" \"1\")", "000", "010", -1, ""},
        {"(انتقاء \"+\" \"doors\" \"size\" \"=\" \"\")", "000", "000", -1, ""},
        {"(انتقاء \"+\" \"doors\" \"colour\" \"=\" \"door\")", "000", "000", 863, "colour"},
        {"(انتقاء \"-\" \"doors\" \"colour\" \"!=\" \"x\")", "111", "111", 863, "colour"},
        {"(انتقاء \"+\" \"windows\" \"kind\" \"=\" \"door\")", "000", "000", 863, "windows"},
        {"(انتقاء \"+\" \"doors\" \"colour\" \"*\" \"\")", "000", "111", -1, ""},
        {"(انتقاء \"x\" \"doors\" \"kind\" \"*\" \"\")", "111", "000", -1, ""},
        {"(انتقاء \"+\" \"windows\" \"kind\" \"<\" \"door\")", "000", "000", -1, ""},
    };
    for (const auto& c : cases) {
        // The cases share the three members, so the flags are set afresh from the digits of
        // "before" each time.
        for (int k = 0; k < 3; k++) s[k]->selected = c.before[k] - '0';
        fake->prompts.clear();
        EXPECT_EQ(Run(c.call), L"True") << c.call;
        std::string after;
        for (int k = 0; k < 3; k++) after += static_cast<char>('0' + s[k]->selected);
        EXPECT_EQ(after, c.after) << c.call;
        // Asserted, not merely expected, because the checks below read the first prompt.
        ASSERT_EQ(fake->prompts.size(), c.prompt < 0 ? 0u : 1u) << c.call;
        if (c.prompt >= 0) {
            EXPECT_EQ(fake->prompts[0].message, c.prompt) << c.call;
            EXPECT_EQ(fake->prompts[0].text, c.named) << c.call;
        }
    }
}

TEST_F(ScriptInterfaceTest, CollaborationUsers)
{
    // Counts are compared with this starting value, so the test does not depend on how many users
    // a new document has.
    uint32_t users = g_document->users->count;
    EXPECT_EQ(Run("(ربط_مستخدم \"Lina\" 1 0 0 0)"), L"True");
    // A name already in use and an empty name are both refused, so three calls add one user.
    EXPECT_EQ(Run("(ربط_مستخدم \"Lina\" 2 0 0 0)"), L"False");
    EXPECT_EQ(Run("(ربط_مستخدم \"\" 2 0 0 0)"), L"False");
    EXPECT_EQ(g_document->users->count, users + 1);
    EXPECT_EQ(Run("(تحديث_مستخدم -1 2)"), L"False");
    // Users are numbered from 0, so the old count is the index of the user just added and one more
    // is past the end. With 1 user before, index 1 is valid and index 2 gives False.
    EXPECT_EQ(Run(("(تحديث_مستخدم " + std::to_string(users) + " 5)").c_str()), L"True");
    EXPECT_EQ(static_cast<UserRecord*>(g_document->users->tail->item)->status, 5);
    EXPECT_EQ(Run(("(تحديث_مستخدم " + std::to_string(users + 1) + " 5)").c_str()), L"False");
    // A lower bound only: one successful addition and one successful update have to refresh the
    // browser, and further refreshes are allowed.
    EXPECT_GE(s_browserRefreshes, 2);
}

TEST_F(ScriptInterfaceTest, ChromosomeAndFitness)
{
    EXPECT_EQ(Run("(صبغي)"), L"()");
    // The fixture does not keep the optimiser's globals, so this test saves them and restores them
    // itself.
    int32_t keptCount = g_optimiserGeneCount, keptMode = g_optimiserMode;
    int32_t genes[3] = {4, 7, 1};
    Chromosome c = {};
    c.genes = genes;
    c.count = 3;
    g_optimiserGeneCount = 3;
    g_optimiserMode = 0;
    // The document only borrows this stack object; TearDown clears the pointer before destroying
    // the document.
    g_document->currentChromosome = &c;
    // The genes come out in reverse of their stored order: 4, 7, 1 is listed as 1, 7, 4.
    EXPECT_EQ(Run("(صبغي)"), L"(|1.00| |7.00| |4.00|)");
    // All three calls return True, but only the number is stored. The text and the missing operand
    // leave the fitness at 2.5.
    EXPECT_EQ(Run("(تقدير 2.5) (تقدير \"x\") (تقدير)"), L"True|True|True");
    EXPECT_DOUBLE_EQ(c.fitness, 2.5);
    // In mode 1 the list is empty although a chromosome is still set, so both the mode and the
    // pointer decide the answer.
    g_optimiserMode = 1;
    EXPECT_EQ(Run("(صبغي)"), L"()");
    g_optimiserGeneCount = keptCount;
    g_optimiserMode = keptMode;
    EXPECT_EQ(Run("(عداد)"), L"0.00");
}

}  // namespace
