// The report commands and Information: each brings the report page forward; the writers
// publish what the HTML export writes, the server's page is shown and never kept, and a
// failed request ends in message 29 and an error page.
#include <cstdio>
#include <cstring>

#include "desk_commands_support.h"
#include "mainwindow/desk.h"
#include "model/settings.h"
#include "model/text.h"
#include "reports/components_report.h"
#include "reports/qo_report_page.h"
#include "reports/tasks_report.h"
#include "reports/thermal_report.h"
#include "script/script_runner.h"
#include "tests/web/plugin_test_server.h"
#include "web/plugin_client.h"
#include "widgets/report_html.h"
#include "widgets/texts.h"

namespace {

class DeskReportsTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        std::memcpy(savedHost_, g_pluginHost, sizeof savedHost_);
        savedPath_ = g_pluginPath;
    }
    void TearDown() override
    {
        std::memcpy(g_pluginHost, savedHost_, sizeof savedHost_);
        g_pluginPath = savedPath_;
        DeskCommandsTest::TearDown();
    }
    static void SetHost(const std::string& host) { std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", host.c_str()); }
    // The report page shown in front, and its text.
    static wxString ShownReport(qoDesk* desk)
    {
        qoReportPage* page = desk->GetReportPage();
        EXPECT_NE(page, nullptr);
        EXPECT_EQ(desk->GetAnalysisCanvas()->GetCurrentPage(), page) << "the report page is in front";
        return page ? page->ToText().Trim(false).Trim(true) : wxString();
    }

private:
    char savedHost_[sizeof g_pluginHost] = {};
    std::string savedPath_;
};

TEST_F(DeskReportsTest, ReportCommandsBringThePageForwardAndPublish)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    const struct {
        int id;
        std::wstring (*writer)();
        const char* shows;
    } cases[] = {
        {CMD_COMPONENTS_REPORT, ComponentsReport, "Components report"},
        {CMD_TASKS_REPORT, TasksReport, "Tasks report"},
        {CMD_THERMAL_PERFORMANCE, ThermalPerformanceReport, "Thermal performance [Building]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        d->GetAnalysisCanvas()->ShowPage(1800);
        Choose(d, c.id);
        EXPECT_NE(ShownReport(d).Find(c.shows), wxNOT_FOUND);
        EXPECT_STREQ(g_replyBuffer, Utf8FromWide(c.writer()).c_str());
    }
    // Nothing selected: the element report says what it needs and keeps the last report.
    const std::string kept = g_replyBuffer;
    d->GetAnalysisCanvas()->ShowPage(1800);
    Choose(d, CMD_ELEMENT_REPORT);
    EXPECT_NE(ShownReport(d).Find("Select the tasks to report on in the schedule first"), wxNOT_FOUND);
    EXPECT_EQ(g_replyBuffer, kept);
}

// A fresh project defines only the empty model procedure: refreshing the views for a new
// document, the stress page and the reports evaluate nothing the console would note.
TEST_F(DeskReportsTest, PagesAndReportsOfAFreshProjectWriteNoInterpreterNote)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    static std::vector<std::wstring> s_lines;
    s_lines.clear();
    void (*sink)(const wchar_t*) = g_scriptConsoleSink;
    g_scriptConsoleSink = [](const wchar_t* line) { s_lines.push_back(line); };
    Choose(d, wxID_NEW);
    for (int id : {CMD_STRESS_PAGE, CMD_REPORT_PAGE, CMD_ELEMENT_REPORT, CMD_COMPONENTS_REPORT, CMD_TASKS_REPORT,
                   CMD_THERMAL_PERFORMANCE}) {
        wxCommandEvent command(wxEVT_MENU, id);
        d->ProcessWindowEvent(command);
    }
    UpdateViews(VIEW_MODEL | VIEW_ANALYSIS, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    g_scriptConsoleSink = sink;
    for (const std::wstring& line : s_lines) EXPECT_EQ(line.find(L"[Note"), std::wstring::npos) << wxString(line);
}

TEST_F(DeskReportsTest, InformationShowsTheServersPageWithoutKeepingIt)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    ReplyBufferSet("last report", 11);
    const struct {
        int32_t language;
        const char* path;
        const char* target;
    } cases[] = {
        {2, "/plugin/index.php", "/plugin/index.php?_0=1000&_1=&_2=2"},
        {1, "/plugin/index.php", "/plugin/index.php?_0=1000&_1=&_2=1"},
        {4, "/p?x=1", "/p?x=1?_0=1000&_1=&_2=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        PluginTestServer server(SERVE_OK);
        SetHost(server.Address());
        g_pluginPath = c.path;
        g_language = c.language;
        d->GetAnalysisCanvas()->ShowPage(1800);
        Choose(d, TOOL_INFORMATION);
        EXPECT_EQ(ShownReport(d), wxString::FromUTF8("\xd8\xa7 reply"));
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0], PluginGetRequest(server.Address(), c.target));
    }
    g_language = 2;
    // The tools-pane button runs the same command.
    PluginTestServer server(SERVE_OK);
    SetHost(server.Address());
    g_pluginPath = "/plugin/index.php";
    wxCommandEvent click(wxEVT_BUTTON, TOOL_INFORMATION);
    d->ProcessWindowEvent(click);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(prompts.told.empty());
    EXPECT_STREQ(g_replyBuffer, "last report") << "the HTML export still writes the last report";
}

TEST_F(DeskReportsTest, FailedInformationRequestsTellAndShowAnErrorPage)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    ReplyBufferSet("last report", 11);
    std::string closed;
    {
        PluginTestServer gone(SERVE_OK);
        closed = gone.Address();
    }
    const struct {
        ServerMode mode;  // SERVE_EMPTY with `host` set: no server is asked
        const char* host;
        int32_t message;     // a server that answered was reached: not "Can't connect" (29)
        const char* status;  // what the notice and the page add to the message
    } cases[] = {
        {SERVE_NOT_FOUND, nullptr, 1345, " 404"},
        {SERVE_SERVER_ERROR, nullptr, 1345, " 500"},
        {SERVE_EMPTY, nullptr, 29, ""},
        {SERVE_EMPTY, "", 29, ""},              // a name that never resolves: a bounded number of tries
        {SERVE_EMPTY, closed.c_str(), 29, ""},  // refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.host ? std::string(" ") + c.host : ""));
        PluginTestServer server(c.mode);
        SetHost(c.host ? c.host : server.Address());
        prompts.told.clear();
        Choose(d, TOOL_INFORMATION);
        const wxString failure = MessageText(c.message) + c.status;
        EXPECT_EQ(prompts.told, (std::vector<wxString>{failure}));
        EXPECT_EQ(ShownReport(d), failure) << "an error page, not the connecting banner";
        EXPECT_STREQ(g_replyBuffer, "last report");
    }
}

}  // namespace
