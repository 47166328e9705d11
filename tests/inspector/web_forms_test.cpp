// The web plug-in server's inspector forms: the rows of the Information and Record forms,
// and what typing into them sends to a local server and leaves on the report page, in the
// field list and in the kept reply.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/tool_ids.h"
#include "inspector/inspector_form.h"
#include "inspector/web_forms.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "model/text_escape.h"
#include "tests/mainwindow/desk_commands_support.h"
#include "tests/model/model_fixture.h"
#include "tests/web/plugin_session.h"
#include "web/plugin_client.h"
#include "widgets/report_html.h"

namespace {

// Tests the web forms without a window: Show has InspectorFill build a form from the global
// sources, and InspectorEdit applies a typed text to one of its rows. The effects are then read
// from the local server's requests, the pages the session recorded, the field list, g_replyBuffer
// and the scripted prompts. UseServer must come before an edit, so that the request goes to the
// test's own server. InspectorEdit counts rows from 1, while form.rows counts from 0.
class WebFormTest : public ModelTest {
protected:
    PluginSession session;

    void SetUp() override
    {
        ModelTest::SetUp();
        std::snprintf(g_document->currentUser->name, sizeof g_document->currentUser->name, "-");
    }
    static std::vector<std::wstring>& Pages() { return PluginSession::Pages(); }
    static void UseServer(const PluginTestServer& server) { PluginSession::Use(server); }
    void SetRecord(const std::vector<const char*>& items)
    {
        ListClear(g_document->webFormFields);
        for (const char* item : items) {
            char* copy = static_cast<char*>(std::calloc(256, 1));
            std::snprintf(copy, 256, "%s", item);
            ListAppend(g_document->webFormFields, copy);
        }
    }
    // Reads the raw items, tabs included, so that a test sees what an edit stored and not how a
    // form would show it.
    std::vector<std::string> Record() const
    {
        std::vector<std::string> items;
        for (ListNode* n = g_document->webFormFields->head; n; n = n->next)
            items.emplace_back(static_cast<const char*>(n->item));
        return items;
    }
    // Clears the pointed element so that none is left over from an earlier step, then fills the
    // form for the given tool. The form is returned by value; a test that wants the rows after an
    // edit calls Show again.
    InspectorForm Show(int32_t kind)
    {
        g_document->pointed = nullptr;
        g_document->currentTool = kind;
        return InspectorFill(g_document);
    }
    static std::vector<std::wstring> Labels(const InspectorForm& form)
    {
        std::vector<std::wstring> labels;
        for (const InspectorRow& row : form.rows) labels.push_back(row.label);
        return labels;
    }
};

TEST_F(WebFormTest, InformationRowsAreTheFieldNames)
{
    // Each dash parts two names, even when nothing stands beside it: "a--b" has two dashes and
    // gives three rows, the middle one with an empty label. Leading and trailing dashes give empty
    // rows in the same way.
    const struct {
        const char* fields;
        std::vector<std::wstring> labels;
    } cases[] = {
        {"Name-Size-Owner", {L"Name", L"Size", L"Owner"}},
        {"Name-", {L"Name", L""}},
        {"-Name", {L"", L"Name"}},
        {"a--b", {L"a", L"", L"b"}},
        {"", {}},
        {"\xd8\xa7\xd8\xb3\xd9\x85", {L"\u0627\u0633\u0645"}},
    };
    for (const auto& c : cases) {
        g_informationFields = c.fields;
        const InspectorForm form = Show(TOOL_INFORMATION);
        EXPECT_EQ(form.editMode, TOOL_INFORMATION) << c.fields;
        EXPECT_EQ(form.title, 185);
        EXPECT_EQ(form.shownId, -1);
        EXPECT_EQ(Labels(form), c.labels) << c.fields;
        for (const InspectorRow& row : form.rows) {
            EXPECT_TRUE(row.value.empty());
            EXPECT_EQ(row.editor, EDITOR_TEXT);
        }
    }
}

TEST_F(WebFormTest, RecordRowsAreTheItemsAfterTheFirst)
{
    // Only the first tab parts label from value, so "a\tb\tc" gives the label a and the value
    // "b\tc". An item without a tab serves as both, and a tab at either end leaves that side
    // empty. The first item never becomes a row, so a list of one gives none, like an empty list.
    const struct {
        std::vector<const char*> items;
        std::vector<std::wstring> labels, values;
    } cases[] = {
        {{"Shop\tBakery", "name\tx", "size\t12"}, {L"name", L"size"}, {L"x", L"12"}},
        {{"Shop", "whole", "a\tb\tc", "\tonly value", "key\t"}, {L"whole", L"a", L"", L"key"},
         {L"whole", L"b\tc", L"only value", L""}},
        {{"Shop\tBakery"}, {}, {}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        SetRecord(c.items);
        const InspectorForm form = Show(TOOL_WEB_RECORD_FORM);
        EXPECT_EQ(form.editMode, TOOL_WEB_RECORD_FORM);
        EXPECT_EQ(form.title, 790);
        EXPECT_EQ(form.shownId, -1);
        EXPECT_EQ(Labels(form), c.labels);
        std::vector<std::wstring> values;
        for (const InspectorRow& row : form.rows) values.push_back(row.value);
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(WebFormTest, InformationQuerySendsTheTypedValueAndShowsTheReply)
{
    PluginTestServer server(SERVE_OK);
    UseServer(server);
    g_informationFields = "Name-Size";
    g_clientId = "0123456789abcdef0123456789abcdef";
    ReplyBufferSet("kept", 4);
    const InspectorForm form = Show(TOOL_INFORMATION);
    ScriptedPrompts prompts;
    EXPECT_EQ(InspectorEdit(form, 2, L" 12 "), 0);
    EXPECT_EQ(InspectorEdit(form, 1, L"a b&c=d\u0627"), 0);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The typed " 12 " is sent without its outer spaces. _2 is 2 in this request for row 2 and
    // also in the next one for row 1, so it does not carry the edited row.
    EXPECT_EQ(requests[0], "GET /plugin/index.php?_0=1001&_1=0123456789abcdef0123456789abcdef&_2=2&_3=12 HTTP/1.0\r\n"
                           "Host: " + server.Address() + "\r\nContent-type: text/html; charset=utf-8\r\n"
                           "User-agent: Quenor\r\n\r\n");
    // The & and = of the typed text must be escaped, or the server would read them as parameter
    // separators. The space becomes %20 and U+0627 goes out as its two UTF-8 bytes, %D8%A7.
    EXPECT_EQ(requests[1].substr(0, requests[1].find(" HTTP/1.0")),
              "GET /plugin/index.php?_0=1001&_1=0123456789abcdef0123456789abcdef&_2=2&_3=a%20b%26c%3Dd%D8%A7");
    // Two edits, each showing the banner and then the reply, make four pages.
    ASSERT_EQ(Pages().size(), 4u);
    EXPECT_EQ(Pages()[0], ReportConnectingPage()) << "the banner comes first";
    EXPECT_EQ(Pages()[1], Utf8ToWide(PluginTestServer::Body().c_str()));
    EXPECT_STREQ(g_replyBuffer, "kept") << "a query keeps the last reply";
    EXPECT_TRUE(prompts.told.empty());
}

TEST_F(WebFormTest, FailedInformationQueryReplacesTheBannerAndTells)
{
    // A server that answered was reached: it is said to have refused, with its status.
    const wchar_t* const kNotServed = L"The server was reached but did not serve the request. HTTP status:";
    const wchar_t* const kUnreached = L"Can't connect to the specified host";
    // A null status means that the message ends without a number: a server that closes without an
    // answer is reported as not reached.
    const struct {
        ServerMode mode;
        const wchar_t* said;
        const wchar_t* status;
    } cases[] = {{SERVE_NOT_FOUND, kNotServed, L" 404"}, {SERVE_SERVER_ERROR, kNotServed, L" 500"},
                 {SERVE_EMPTY, kUnreached, nullptr}};
    g_informationFields = "Name";
    const InspectorForm form = Show(TOOL_INFORMATION);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PluginTestServer server(c.mode);
        UseServer(server);
        // The recorded pages are shared by all cases; without this the count and the indexes below
        // would include those of the case before.
        Pages().clear();
        ScriptedPrompts prompts;
        EXPECT_EQ(InspectorEdit(form, 1, L"12"), 0);
        ASSERT_EQ(Pages().size(), 2u);
        EXPECT_EQ(Pages()[0], ReportConnectingPage());
        EXPECT_NE(Pages()[1], ReportConnectingPage());
        const std::wstring said = std::wstring(c.said) + (c.status ? c.status : L"");
        // The page holds the message escaped for HTML, while the prompt below gets it plain.
        EXPECT_NE(Pages()[1].find(TextEscapeHtml(said)), std::wstring::npos);
        ASSERT_EQ(prompts.told.size(), 1u);
        EXPECT_EQ(prompts.told[0], wxString(said));
    }
}

TEST_F(WebFormTest, RecordPostSendsEveryRowAndKeepsTheServersKey)
{
    PluginTestServer server(SERVE_OK);
    UseServer(server);
    ReplyBufferSet("before", 6);
    SetRecord({"Shop\tBakery", "name\tx", "size\told", "note\tv 3"});
    const InspectorForm form = Show(TOOL_WEB_RECORD_FORM);
    ScriptedPrompts prompts;
    EXPECT_EQ(InspectorEdit(form, 2, L" abc "), 0);
    // One edit posts the whole record: the heading's two halves in __3 and __4, then a numbered
    // parameter for each row. The edited row goes out exactly as typed, so " abc " becomes
    // %20abc%20.
    const std::string body = "__0=1-&__1=0&__2=1&__3=Shop&__4=Bakery&__5=2&_1=x&_2=%20abc%20&_3=v%203";
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "POST /plugin/index.php HTTP/1.0\r\nHost: " + server.Address() +
                               "\r\nAccept: */*\r\nUser-Agent: Quenor\r\n"
                               "Content-Type:application/x-www-form-urlencoded\r\nContent-Length:" +
                               std::to_string(body.size()) + "\r\n\r\n" + body);
    // The list, unlike the request, keeps the typed value without its outer spaces, and the label
    // before the tab stays.
    EXPECT_EQ(Record(), (std::vector<std::string>{"Shop\tBakery", "name\tx", "size\tabc", "note\tv 3"}));
    EXPECT_EQ(Show(TOOL_WEB_RECORD_FORM).rows[1].label, L"size") << "the refill shows the server's key";
    // A post shows no connecting banner, so the reply is the only page, where a query would leave
    // two.
    ASSERT_EQ(Pages().size(), 1u);
    EXPECT_EQ(Pages()[0], Utf8ToWide(PluginTestServer::Body().c_str())) << "the page without the headers";
    EXPECT_EQ(std::string(g_replyBuffer), PluginTestServer::Body());
    EXPECT_TRUE(prompts.told.empty());
}

TEST_F(WebFormTest, RecordHeaderWithoutATabIsSentWholeAsBoth)
{
    PluginTestServer server(SERVE_OK);
    UseServer(server);
    SetRecord({"Shop & co", "name\tx"});
    ScriptedPrompts prompts;
    InspectorEdit(Show(TOOL_WEB_RECORD_FORM), 1, L"y");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    // The first blank line ends the headers; adding 4 skips its "\r\n\r\n" and leaves the body
    // alone.
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4),
              "__0=1-&__1=0&__2=1&__3=Shop%20%26%20co&__4=Shop%20%26%20co&__5=2&_1=y");
}

TEST_F(WebFormTest, FailedRecordPostKeepsThePageAndTheReplyButNotTheOldValue)
{
    for (ServerMode mode : {SERVE_SERVER_ERROR, SERVE_EMPTY}) {
        SCOPED_TRACE(mode);
        PluginTestServer server(mode);
        UseServer(server);
        ReplyBufferSet("before", 6);
        // Set again for each mode, because the edit of the pass before has already changed the
        // list to "name\ttyped".
        SetRecord({"Shop\tBakery", "name\tx"});
        Pages().clear();
        ScriptedPrompts prompts;
        InspectorEdit(Show(TOOL_WEB_RECORD_FORM), 1, L"typed");
        // A failed post reports only through the prompt, unlike a failed query, which also writes
        // its message to the report page.
        EXPECT_TRUE(Pages().empty());
        EXPECT_STREQ(g_replyBuffer, "before");
        EXPECT_EQ(Record()[1], "name\ttyped") << "what the user typed stays in the form";
        ASSERT_EQ(prompts.told.size(), 1u);
        EXPECT_EQ(prompts.told[0], mode == SERVE_EMPTY ? wxString("Can't connect to the specified host")
                                                       : wxString("The server was reached but did not serve the "
                                                                  "request. HTTP status: 500"));
    }
}

}  // namespace
