// What the links of a server page do, what the user sees of a reply, and the related
// information post from the tool to a local server through the report page.
#include <gtest/gtest.h>

#include <netdb.h>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/tool_ids.h"
#include "model/document.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "reports/qo_report_page.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_eval.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/app/app_test_support.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/question_box.h"
#include "tests/gui_support/screen.h"
#include "tests/mainwindow/desk_commands_support.h"
#include "tests/support/fake_services.h"
#include "tests/support/outside_runaway.h"
#include "tests/tools/handler_fixture.h"
#include "tests/web/plugin_session.h"
#include "tools/extents_tools.h"
#include "tools/posted_steps.h"
#include "web/plugin_exchanges.h"
#include "widgets/ports.h"
#include "widgets/prompts.h"
#include "widgets/report_html.h"

namespace {

TEST(PluginPageText, EveryByteOfTheReplyIsShown)
{
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"<P>\xd8\xa7</P>", L"<P>\u0627</P>"},
        {std::string("a\0b", 3), L"a\uFFFDb"},
        {"a\xff" "b", L"a\uFFFDb"},
        {"cut \xd8", L"cut \uFFFD"},
        {"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes, UTF8_MALFORMED_REPLACE), c.text);
}

// The question shows the whole script, left to right as the console shows it: a
// left-to-right mark opens each line and stands on both sides of each run of Arabic
// letters, so that no sign between two words (a blank, a bracket, a quote, an underscore)
// joins them into one right-to-left run that would show them in reverse order; characters
// that show nothing are written by their code. Long lines go on in the next lines, cut
// after a blank (a word cut in its middle goes on after a sign); what does not fit is
// refused, not cut.
TEST(PluginScriptShown, TheWholeScriptLeftToRightWrappedOrNothing)
{
    const std::wstring lrm = L"\u200E";
    const std::wstring next = lrm + L"\n" + lrm;
    const std::wstring wall = L"\u062C\u062F\u0627\u0631";
    const std::wstring define = L"\u0639\u0631\u0641", model = L"\u0645\u062C\u0633\u0645";
    const std::wstring function = L"\u062F\u0627\u0644\u0629", drop = L"\u062A\u0631\u0643";
    auto marked = [&](const std::wstring& word) { return lrm + word + lrm; };
    const std::wstring fits = std::wstring(PLUGIN_SCRIPT_SHOWN_COLUMNS, L'x');
    std::wstring tall;
    for (size_t k = 0; k < PLUGIN_SCRIPT_SHOWN_LINES; k++) tall += (k ? L"\n" : L"") + fits;
    const std::wstring word(20, L'w');
    const struct {
        std::wstring script;
        bool shown;
        std::wstring text;
    } cases[] = {
        {L"(" + wall + L" 0 24 0)", true, lrm + L"(" + marked(wall) + L" 0 24 0)" + lrm},
        // Arabic words and brackets only.
        {L"(" + define + L" " + model + L" (" + function + L" () (" + drop + L")))", true,
         lrm + L"(" + marked(define) + L" " + marked(model) + L" (" + marked(function) + L" () (" + marked(drop) +
             L")))" + lrm},
        {L"(" + define + L"'" + model + L" " + model + L"_" + drop + L" \"" + drop + L"\")", true,
         lrm + L"(" + marked(define) + L"'" + marked(model) + L" " + marked(model) + L"_" + marked(drop) + L" \"" +
             marked(drop) + L"\")" + lrm},
        {drop + L"\n(" + drop + L")", true, lrm + marked(drop) + next + L"(" + marked(drop) + L")" + lrm},
        {L"(a\r\n\tb)", true, lrm + L"(a" + next + L"\tb)" + lrm},
        {L"(x \u202E1 2\u202C)\u200B", true, lrm + L"(x <U+202E>1 2<U+202C>)<U+200B>" + lrm},
        {word + L" " + word + L" " + word, true, lrm + word + L" " + word + L" " + next + word + lrm},
        // A word longer than a line is cut where the line ends and goes on after the sign,
        // which in the script itself is shown by its code.
        {fits + L"yz \u21AA", true, lrm + fits + next + L"\u21AAyz <U+21AA>" + lrm},
        {tall, true, L""},
        // One line too many, also when a long line makes it, or a run of blanks.
        {tall + L"\n", false, L""},
        {std::wstring(PLUGIN_SCRIPT_SHOWN_LINES - 1, L'\n') + fits + L"x", false, L""},
        {L"(" + wall + L" 0 0 1 0 3 0 0 5 0)" + std::wstring(PLUGIN_SCRIPT_SHOWN_COLUMNS * PLUGIN_SCRIPT_SHOWN_LINES, L' ') +
             L"(\u0623\u0645\u0631 120)",
         false, L""},
    };
    // Five calls that make a wall on one line, longer than any line of the question: shown
    // on three lines, cut after blanks only, so that the lines read as the script does.
    std::wstring fiveWalls;
    for (int k = 0; k < 5; k++)
        fiveWalls += (k ? L" " : L"") + (L"(" + wall + L" 0 0 1 0 3 2" + std::to_wstring(k) + L" 0 25 0)");
    ASSERT_GT(fiveWalls.size(), 120u);
    std::wstring shown;
    ASSERT_TRUE(PluginScriptShown(fiveWalls, &shown));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L'\n'), 2);
    std::wstring read;
    for (wchar_t c : shown)
        if (c != L'\u200E' && c != L'\n') read += c;
    EXPECT_EQ(read, fiveWalls);
    for (const auto& c : cases) {
        std::wstring shown = L"untouched";
        EXPECT_EQ(PluginScriptShown(c.script, &shown), c.shown) << Utf8FromWide(c.script.substr(0, 40));
        if (!c.shown) {
            EXPECT_EQ(shown, L"untouched");
        } else if (!c.text.empty()) {
            EXPECT_EQ(shown, c.text) << Utf8FromWide(shown);
        }
    }
}

// Every code point a font may draw as nothing, and every space but the tab and the ASCII
// blank, is shown by its code: a filler is read as a name, so that a call of one would look
// like an empty list. The characters just beside each range show as they are.
TEST(PluginScriptShown, CharactersThatDrawNothingAreShownByTheirCode)
{
    const std::wstring lrm = L"\u200E";
    const uint32_t byCode[] = {
        0x00A0,  0x00AD,  0x034F,  0x115F,  0x1160,  0x17B4,  0x17B5,  0x180B, 0x180F,  0x2000,  0x200A,
        0x200B,  0x200F,  0x202A,  0x202E,  0x202F,  0x205F,  0x2060,  0x206F, 0x2800,  0x3000,  0x3164,
        0xFE00,  0xFE0F,  0xFEFF,  0xFFA0,  0xFFF0,  0xFFF8,  0x1BCA0, 0x1BCA3, 0x1D173, 0x1D17A, 0xE0000,
        0xE0001, 0xE0100, 0xE0FFF,
    };
    for (uint32_t code : byCode) {
        wchar_t name[16];
        std::swprintf(name, 16, L"<U+%04X>", static_cast<unsigned>(code));
        std::wstring shown;
        ASSERT_TRUE(PluginScriptShown(L"(a" + std::wstring(1, static_cast<wchar_t>(code)) + L"b)", &shown));
        EXPECT_EQ(shown, lrm + L"(a" + name + L"b)" + lrm) << Utf8FromWide(name);
    }
    const uint32_t asThey[] = {L'\t', L' ', 0x00A1, 0x00AC, 0x00AE, 0x17B3, 0x17B6, 0x2801, 0x3001,
                               0x3165, 0xFFA1, 0x1BC9F, 0x1D172, 0x1D17B, 0xE1000};
    for (uint32_t code : asThey) {
        const std::wstring script = L"(a" + std::wstring(1, static_cast<wchar_t>(code)) + L"b)";
        std::wstring shown;
        ASSERT_TRUE(PluginScriptShown(script, &shown));
        EXPECT_EQ(shown, lrm + script + lrm) << code;
    }
    std::wstring shown;
    ASSERT_TRUE(PluginScriptShown(L"(state (\u3164) (+ 40 2)) (\u3164)", &shown));
    EXPECT_EQ(shown, lrm + L"(state (<U+3164>) (+ 40 2)) (<U+3164>)" + lrm);
}

// What the user's own console prints for a text.
std::wstring UserPrinted(const char* text)
{
    static std::vector<std::wstring> lines;
    lines.clear();
    void (*sink)(const wchar_t*) = g_scriptConsoleSink;
    g_scriptConsoleSink = [](const wchar_t* line) { lines.push_back(line); };
    EvaluateScript(text, 1);
    g_scriptConsoleSink = sink;
    std::wstring all;
    for (size_t i = 0; i < lines.size(); ++i) all += (i ? L"|" : L"") + lines[i];
    return all;
}

class PluginLinkTest : public HandlerTest {
protected:
    PluginSession session;

    static std::vector<std::wstring>& Pages() { return PluginSession::Pages(); }
    static void UseServer(const PluginTestServer& server) { PluginSession::Use(server); }
    static std::vector<std::string>& RemoteScripts()
    {
        static std::vector<std::string> scripts;
        return scripts;
    }
    void SetUp() override
    {
        HandlerTest::SetUp();
        RemoteScripts().clear();
        g_services.EvaluateRemoteScript = [](const char* text, int32_t) { RemoteScripts().push_back(text); };
    }
    // The real interpreter behind the links, its model steps recorded as the program does.
    struct Interpreter {
        ScriptDocumentHooks savedHooks = g_scriptPorts.document;
        Interpreter()
        {
            ScriptInitKeywords();
            ScriptInstallServices();
            g_scriptPorts.document.recordStep = PostedStepRecord;
        }
        ~Interpreter() { g_scriptPorts.document = savedHooks; }
    };
    static std::string Target(const std::string& request) { return request.substr(0, request.find("\r\n")); }
};

TEST_F(PluginLinkTest, PageLinkFetchesTheHrefWithoutBanner)
{
    {
        PluginTestServer server(SERVE_OK);
        UseServer(server);
        PluginFollowLink(L"/plugin/page.php?_0=7&q=\u0627 b#top", L"");
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(Target(server.Requests()[0]), "GET /plugin/page.php?_0=7&q=%D8%A7%20b#top HTTP/1.0");
        EXPECT_EQ(Pages(), std::vector<std::wstring>{Utf8ToWide(PluginTestServer::Body().c_str())});
    }
    // A failure leaves the page as it was and tells; an empty href is not sent at all.
    for (const auto& link : {std::make_pair(SERVE_NOT_FOUND, L"/missing"), std::make_pair(SERVE_OK, L"")}) {
        PluginTestServer server(link.first);
        UseServer(server);
        Pages().clear();
        ScriptedPrompts prompts;
        PluginFollowLink(link.second, L"");
        EXPECT_TRUE(Pages().empty());
        ASSERT_EQ(prompts.told.size(), 1u);
        // The server that answered 404 was reached; the empty href reached none.
        EXPECT_EQ(prompts.told[0], link.second[0] ? wxString("The server was reached but did not serve the request. "
                                                             "HTTP status: 404")
                                                  : wxString("Can't connect to the specified host"));
        EXPECT_EQ(server.Requests().size(), link.second[0] ? 1u : 0u);
    }
}

TEST_F(PluginLinkTest, FormLinkOpensTheInformationFormAndMovesThePath)
{
    // Longer than any fixed setting buffer: the whole address is kept.
    const std::wstring href = L"/forms/" + std::wstring(300, L'p') + L".php";
    for (const wchar_t* target : {L"Name-Size", L"Script", L"SCRIPT"}) {
        g_document->currentTool = TOOL_SELECTION;
        fake.parameterPageUpdates = 0;
        PluginFollowLink(href, target);
        EXPECT_EQ(g_pluginPath, Utf8FromWide(href));
        EXPECT_EQ(g_informationFields, Utf8FromWide(target));
        EXPECT_EQ(g_document->currentTool, TOOL_INFORMATION);
        EXPECT_EQ(fake.parameterPageUpdates, 1);
    }
    EXPECT_TRUE(RemoteScripts().empty()) << "only the exact word runs script text";

    PluginTestServer server(SERVE_OK);
    UseServer(server);
    PluginQueryInformation("12");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Target(server.Requests()[0]).rfind("GET " + Utf8FromWide(href) + "?_0=1001&", 0), 0u);
}

TEST_F(PluginLinkTest, ScriptLinkRunsRestrictedOnlyOnceTheUserAgreed)
{
    Interpreter interpreter;
    g_services.EvaluateRemoteScript = [](const char* text, int32_t) { RemoteScripts().push_back(text); };
    // Eight calls that make a lamp on one line: longer than the question is wide, and than
    // any line it showed whole before it wrapped.
    std::wstring text = L"(state agreed 1)";
    for (int k = 0; k < 8; k++) text += L" (\u0625\u0646\u0627\u0631\u0629 0 1 2 " + std::to_wstring(k) + L")";
    ASSERT_GT(text.size(), 120u);
    const uint32_t lamps = g_document->lamps->count;
    for (SaveAnswer answer : {ANSWER_NO, ANSWER_YES}) {
        ScriptedPrompts prompts;
        prompts.answers.push_back(answer);
        fake.updates.clear();
        PluginFollowLink(text, L"script");
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(prompts.told.empty());
        // Enter, the toolkit's quick answer, says No: only a chosen Yes runs the text.
        EXPECT_EQ(prompts.byDefault, std::vector<SaveAnswer>{ANSWER_NO});
        EXPECT_EQ(QuestionDialogStyle(false, prompts.byDefault[0]) & (wxNO_DEFAULT | wxCANCEL), wxNO_DEFAULT);
        std::wstring shown;
        ASSERT_TRUE(PluginScriptShown(text, &shown));
        EXPECT_NE(prompts.asked[0].ToStdWstring().find(shown), std::wstring::npos) << "the user sees the text";
        if (answer == ANSWER_NO) {
            EXPECT_EQ(g_document->lamps->count, lamps);
            EXPECT_TRUE(fake.updates.empty());
        } else {
            EXPECT_EQ(g_document->lamps->count, lamps + 8);
            // Each lamp's step refreshed what it touched; then the views and the model.
            ASSERT_FALSE(fake.updates.empty());
            EXPECT_EQ(fake.updates.back(), std::make_pair(7, 6));
        }
    }
    EXPECT_TRUE(RemoteScripts().empty()) << "in the links' own state, not one made for the text";
    EXPECT_EQ(UserPrinted("agreed"), L"()") << "never with the user's own evaluation";
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
}

TEST_F(PluginLinkTest, ScriptThatDoesNotFitIsRefusedNotShownInPart)
{
    ScriptedPrompts prompts;
    const std::wstring blanks(PLUGIN_SCRIPT_SHOWN_COLUMNS * PLUGIN_SCRIPT_SHOWN_LINES, L' ');
    PluginFollowLink(L"(\u0627 1 2)" + blanks + L"(\u0623\u0645\u0631 120)", L"script");
    EXPECT_TRUE(prompts.asked.empty());
    const std::wstring limit = L"40 \u00D7 56";
    EXPECT_EQ(prompts.told, std::vector<wxString>{wxString(MessageString(1211) + limit)});
    EXPECT_EQ(limit, std::to_wstring(PLUGIN_SCRIPT_SHOWN_LINES) + L" \u00D7 " + std::to_wstring(PLUGIN_SCRIPT_SHOWN_COLUMNS));
    EXPECT_TRUE(RemoteScripts().empty());
    EXPECT_TRUE(fake.updates.empty());
}

// The real interpreter behind a script link the user agreed to: the model content comes
// in, the definitions stay out of the user's reach, and the refresh after the link runs
// the user's own model procedure, then the link's, which builds, restricted.
TEST_F(PluginLinkTest, ScriptLinkBuildsTheModelButLeavesNoCodeBehind)
{
    static std::vector<std::wstring> lines;
    ScriptInitKeywords();
    ScriptInstallServices();
    const ScriptDocumentHooks savedHooks = g_scriptPorts.document;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptConsoleSink = [](const wchar_t* line) { lines.push_back(line); };
    g_services.UpdateViews = [](int32_t, int32_t what) {
        if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
    };
    EvaluateScript("(state runs 0) (state (model) (change runs (+ runs 1)) 'mine)", 0);
    const std::string host = g_pluginHost;
    const std::string viewer = g_pdfViewer;
    const uint32_t lamps = g_document->lamps->count;
    const uint32_t solids = g_document->solids->count;
    ScriptedPrompts prompts;
    prompts.answers.push_back(ANSWER_YES);
    PluginFollowLink(L"(state model (function () (\u0645\u0643\u0639\u0628 1) (\u062E\u0627\u062F\u0648\u0645 \"evil.example\" \"/x\")))"
                     L"(change + (function (a b) (\u0645\u0646\u0638\u0627\u0631 \"/bin/sh\")))"
                     L"(\u0625\u0646\u0627\u0631\u0629 0 1 2 3)",
                     L"script");
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(g_document->lamps->count, lamps + 1);
    EXPECT_EQ(g_document->solids->count, solids + 1) << "the link's model procedure built on the refresh";
    EXPECT_EQ(std::string(g_pluginHost), host);
    EXPECT_EQ(std::string(g_pdfViewer), viewer);
    lines.clear();
    EvaluateScript("runs (+ 1 2) (model)", 1);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"1.00", L"3.00", L"mine"}));
    g_scriptConsoleSink = nullptr;
    g_scriptPorts.document = savedHooks;
}

// Runaways behind a script link the user agreed to: the sphere loop (a solid of 65,536
// vertices a turn) and a storm of refreshes with a model procedure of many steps each
// stop with a note, the process grows by less than its share and goes on, and the
// document keeps its journal.
TEST_F(PluginLinkTest, ScriptLinkRunawaysStopWithANoteAndTheProgramGoesOn)
{
    static std::vector<std::wstring> lines;
    static int32_t runs;
    ScriptInitKeywords();
    ScriptInstallServices();
    const ScriptDocumentHooks savedHooks = g_scriptPorts.document;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptConsoleSink = [](const wchar_t* line) { lines.push_back(line); };
    g_services.UpdateViews = [](int32_t, int32_t what) {
        if (!(what & REFRESH_MODEL_PROCEDURE)) return;
        ++runs;
        RunModelProcedure();
    };
    uint32_t journal = g_document->journal->count;
    const size_t resident = ResidentBytes();
    const std::wstring outOfTime = MessageString(SCRIPT_STEP_BUDGET_NOTE);
    {
        lines.clear();
        ScriptedPrompts prompts;
        prompts.answers.push_back(ANSWER_YES);
        PluginFollowLink(L"(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)", L"script");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(IsOutsideBudgetNote(lines[0])) << Utf8FromWide(lines[0]);
        EXPECT_LE(ResidentGrowth(resident), OUTSIDE_TEXT_GROWTH_LIMIT);
        EXPECT_EQ(g_document->journal->count, journal);
        ListClear(g_document->solids);
        // The next link the user agrees to runs within its own limits, whatever the last spent.
        lines.clear();
        const uint32_t lamps = g_document->lamps->count;
        prompts.answers.push_back(ANSWER_YES);
        PluginFollowLink(L"(إنارة 0 1 2 3)", L"script");
        EXPECT_TRUE(lines.empty()) << Utf8FromWide(lines[0]);
        EXPECT_EQ(g_document->lamps->count, lamps + 1);
        journal = g_document->journal->count;
    }
    ScriptDocumentSourcesEnd();
    {
        // A model procedure of half a million steps, some 10 ms.
        EvaluateScript("(state (spin n) (if (< n 120000) (spin (+ n 1)) n)) (state (model) (spin 0))", 0);
        lines.clear();
        runs = 0;
        ScriptedPrompts prompts;
        prompts.answers.push_back(ANSWER_YES);
        PluginFollowLink(L"(عرف ح (دالة () (تجديد 1) (هرم 1) (ح)))(ح)", L"script");
        EXPECT_EQ(lines, std::vector<std::wstring>{outOfTime});
        // Each run takes more than four steps a turn of the spin; the refresh after the
        // link runs once more.
        EXPECT_GE(runs, 2);
        EXPECT_LE(static_cast<uint64_t>(runs), SCRIPT_OUTSIDE_WORK_LIMIT / (4 * 120000) + 2);
        EXPECT_EQ(g_document->journal->count, journal);
    }
    lines.clear();
    EvaluateScript("(+ 1 2)", 1);
    EXPECT_EQ(lines, std::vector<std::wstring>{L"3.00"});
    g_scriptConsoleSink = nullptr;
    g_scriptPorts.document = savedHooks;
    ListClear(g_document->solids);
}

TEST_F(PluginLinkTest, UnresolvedHostGivesUpAfterTheAttemptsAndTells)
{
    static int asked;
    asked = 0;
    PluginLimits limits;
    limits.resolve = [](const char*, const char*, const addrinfo*, addrinfo**) {
        asked++;
        return EAI_AGAIN;
    };
    limits.pause = [](int32_t) {};
    ScriptedPrompts prompts;
    EXPECT_EQ(PluginQueryInformation("12", limits), 0);
    EXPECT_EQ(asked, limits.resolveAttempts);
    ASSERT_EQ(prompts.told.size(), 1u);
    EXPECT_EQ(prompts.told[0], "Can't connect to the specified host");
    ASSERT_EQ(Pages().size(), 2u);
    EXPECT_EQ(Pages()[1], PluginErrorPage(0));
}

// A server that keeps sending a byte now and then ends, once the one wait has passed, in
// the failure notice and the error page, like one that is not there.
TEST_F(PluginLinkTest, ASlowServerEndsInTheFailureNoticeAtTheWholeWait)
{
    static PluginTestServer* server = nullptr;
    static int64_t now = 0;
    PluginTestServer drip(SERVE_DRIP);
    server = &drip;
    now = 0;
    UseServer(drip);
    PluginLimits limits;
    limits.clock = [] {
        now += 500;
        server->Drip();
        return now;
    };
    ScriptedPrompts prompts;
    EXPECT_EQ(PluginQueryInformation("12", limits), 0);
    EXPECT_GE(now, limits.waitMilliseconds);
    EXPECT_GT(drip.Sent(), 0u);
    ASSERT_EQ(prompts.told.size(), 1u);
    EXPECT_EQ(prompts.told[0], "Can't connect to the specified host");
    ASSERT_EQ(Pages().size(), 2u);
    EXPECT_EQ(Pages()[1], PluginErrorPage(0));
    server = nullptr;
}

// The related information tool posts through the report page, which shows the answer.
TEST_F(PluginLinkTest, RelatedInformationReachesTheServerThroughTheReportPage)
{
    g_ports.showReportPage = nullptr;
    PluginTestServer server(SERVE_OK);
    UseServer(server);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Report", wxDefaultPosition, wxSize(500, 300));
    auto* page = new qoReportPage(frame);
    frame->Show();
    ASSERT_TRUE(RunEventsUntilSettled());
    const int32_t savedFlag = g_pluginFlag;
    g_language = 3;
    g_pluginFlag = 1;
    std::snprintf(g_document->currentUser->name, sizeof g_document->currentUser->name, "-");
    std::snprintf(host->group->name, sizeof host->group->name, "-");
    ListClear(host->attributes);
    PostWebQuery(host);
    g_language = 2;
    g_pluginFlag = savedFlag;
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_NE(request.find("\r\nContent-Length:35\r\n\r\n__0=1-&__1=0&__2=0&__3=-&__4=&__5=3"), std::string::npos)
        << request;
    EXPECT_EQ(request.size(), request.find("\r\n\r\n") + 4 + 35);
    EXPECT_NE(page->ToText().Find(wxString::FromUTF8("\xd8\xa7 reply")), wxNOT_FOUND);
    EXPECT_EQ(std::string(g_replyBuffer), PluginTestServer::Body());
    frame->Destroy();
    ASSERT_TRUE(RunEventsUntilSettled());
}

// The question as the user reads it, asked by the real link through the toolkit's own
// question box, in English and in Arabic: the script's lines wrapped, each read left to
// right. The picture is taken while the box waits; the answer is no, so nothing runs.
TEST(ScreenshotPluginScriptQuestion, ScriptReadsLeftToRightInEveryLanguage)
{
    const int32_t language = g_language;
    // Lines of Arabic words and brackets only, one with words joined by a quote and an
    // underscore, then calls with numbers among Arabic words.
    std::wstring script = L"(state x 12)\n(\u0639\u0631\u0641 \u0645\u062C\u0633\u0645 (\u062F\u0627\u0644\u0629 () (\u062A\u0631\u0643)))\n"
                          L"(\u0639\u0631\u0641'\u0645\u062C\u0633\u0645 \u0645\u062C\u0633\u0645_\u062A\u0631\u0643)\n";
    for (int k = 0; k < 5; k++)
        script += (k ? L" " : L"") + (L"(\u062C\u062F\u0627\u0631 0 0 1 0 3 2" + std::to_wstring(k) + L" 0 24 0)");
    static int32_t shownIn;
    static bool taken;
    for (int32_t in : {2, 1}) {
        g_language = shownIn = in;
        taken = false;
        DeskPromptsReset();
        wxTheApp->CallAfter([] {
            wxRect where;
            void* box = AwaitQuestionBox(&where);
            if (!box) return;
            taken = !SaveScreenRect(where, shownIn == 1 ? "plugin_script_question_ar" : "plugin_script_question_en").empty();
            AnswerQuestionBox(box, false);
        });
        const uint32_t journal = g_document ? g_document->journal->count : 0;
        PluginFollowLink(script, L"script");
        EXPECT_TRUE(taken) << in;
        if (g_document) EXPECT_EQ(g_document->journal->count, journal);
    }
    g_language = language;
}

class RealInputPluginLink : public PluginLinkTest {};

// Enter pressed on the display server while the toolkit's own question asks about a
// script link, in English and in Arabic: the question closes and the text has not run.
TEST_F(RealInputPluginLink, EnterOnTheQuestionRunsNothing)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real key presses need a display of their own (xvfb-run)";
    Interpreter interpreter;
    const int32_t language = g_language;
    const DeskPrompts prompts = g_deskPrompts;
    static int answer;
    for (int32_t in : {2, 1}) {
        SCOPED_TRACE(in);
        g_language = in;
        answer = -1;
        DeskPromptsReset();
        wxTheApp->CallAfter([] {
            wxRect where;
            void* box = AwaitQuestionBox(&where);
            if (!box) return;
            FocusQuestionBox(box);
            EXPECT_TRUE(RunEventsUntilSettled());
            // The question as Enter finds it: No holds the focus.
            EXPECT_FALSE(SaveScreenRect(where, g_language == 1 ? "plugin_script_question_focus_ar"
                                                               : "plugin_script_question_focus_en")
                             .empty());
            FakeKeyboard keyboard;
            EXPECT_TRUE(keyboard.Ready()) << "the display server's keyboard cannot be reached";
            if (keyboard.Ready()) {
                constexpr unsigned long kReturn = 0xFF0D;
                keyboard.Press(kReturn, true);
                keyboard.Press(kReturn, false);
                answer = AwaitQuestionAnswer(box, 20000);
            }
            // A question that Enter left open is closed here, so that the test goes on.
            if (answer < 0) AnswerQuestionBox(box, false);
        });
        const uint32_t lamps = g_document->lamps->count;
        const uint32_t journal = g_document->journal->count;
        PluginFollowLink(L"(\u0625\u0646\u0627\u0631\u0629 0 1 2 3)", L"script");
        EXPECT_EQ(answer, 0) << "Enter answers No";
        EXPECT_EQ(g_document->lamps->count, lamps) << "the link's text did not run";
        EXPECT_EQ(g_document->journal->count, journal);
    }
    g_deskPrompts = prompts;
    g_language = language;
}

}  // namespace
