// The web plug-in forms in the inspector's grid: a typed value reaches a local server, the
// reply shows on the report page and the grid shows the form again; pictures of both forms.
#include <wx/sizer.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "reports/qo_report_page.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/web/plugin_session.h"
#include "web/plugin_client.h"
#include "web/plugin_exchanges.h"

namespace {

// Docks the inspector's parameter page beside the report page and drives the web forms through the
// real grid, with the plug-in client pointed at a local PluginTestServer. A test first sets a
// form's source, g_informationFields or the document's webFormFields, then calls Show for the tool
// and Type for a grid row. What the server received, the report's text and the refilled grid are
// checked afterwards. The sources and the current tool are global, so each form needs them set
// anew before Show.
class WebFormGrid : public InspectorWindow<HandlerTest> {
protected:
    qoReportPage* report = nullptr;
    std::unique_ptr<PluginSession> session;

    // The inspector beside the report page, as the main window docks them.
    void SetUp() override
    {
        InspectorWindow::SetUp();
        session = std::make_unique<PluginSession>();
        OpenFrame(wxSize(700, 420));
        page = new qoParameterPage(frame, 2100);
        // The sizer adds this page with proportion 0, so it keeps its minimum width of 340 and the
        // report takes what is left of the 700.
        page->SetMinSize(wxSize(340, 420));
        report = new qoReportPage(frame);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(page, 0, wxEXPAND);
        sizer->Add(report, 1, wxEXPAND);
        frame->SetSizer(sizer);
        ShowFrame();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the frame closes while the session and the base fixture's state
        // still exist.
        CloseFrame();
        session.reset();
        InspectorWindow::TearDown();
    }

    // Replaces the whole field list. The first item is the record's heading, the others are a
    // label and a value parted by a tab. Each gets its own zeroed block of 256 bytes, because a
    // literal may be neither written nor freed; longer text is cut to 255 bytes.
    void SetRecord(std::initializer_list<const char*> items)
    {
        ListClear(g_document->webFormFields);
        for (const char* item : items) {
            char* copy = static_cast<char*>(std::calloc(256, 1));
            std::snprintf(copy, 256, "%s", item);
            ListAppend(g_document->webFormFields, copy);
        }
    }
};

TEST_F(WebFormGrid, TypedValuesReachTheServerAndTheReplyIsShown)
{
    PluginTestServer server(SERVE_OK);
    PluginSession::Use(server);
    // The two bytes before the space are one Arabic letter in UTF-8, so finding this text also
    // proves that the reply was decoded as UTF-8.
    const wxString reply = wxString::FromUTF8("\xd8\xa7 reply");
    wxGrid* grid = page->GetGrid();

    // The dash parts two field names; with the title in row 0 that makes three rows, and row 2 is
    // Size.
    g_informationFields = "Name-Size";
    Show(TOOL_INFORMATION);
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(0, 0), "Information");
    EXPECT_EQ(grid->GetCellValue(2, 0), "Size");
    Type(2, "12");
    ASSERT_EQ(server.Requests().size(), 1u);
    // Matching up to the end of the request line shows that the typed value is the last parameter,
    // with nothing after it.
    EXPECT_NE(server.Requests()[0].find("&_3=12 HTTP/1.0\r\n"), std::string::npos);
    EXPECT_NE(report->ToText().Find(reply), wxNOT_FOUND);
    EXPECT_EQ(grid->GetNumberRows(), 3) << "the form is shown again";
    EXPECT_EQ(g_document->currentTool, TOOL_INFORMATION);

    // Removes the first reply from the report, so that the search after the second edit cannot
    // find the old text.
    report->SetPage("<P>before</P>");
    SetRecord({"Shop\tBakery", "name\tx", "size\told"});
    Show(TOOL_WEB_RECORD_FORM);
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(0, 0), "Record");
    Type(2, "abc");
    ASSERT_EQ(server.Requests().size(), 2u);
    // Row 1 was not touched and is sent with its stored value x; row 2 carries abc in place of
    // old.
    EXPECT_NE(server.Requests()[1].find("&_1=x&_2=abc"), std::string::npos);
    EXPECT_NE(report->ToText().Find(reply), wxNOT_FOUND);
    EXPECT_EQ(grid->GetCellValue(2, 0), "size");
    EXPECT_EQ(grid->GetCellValue(2, 1), "abc");
    EXPECT_EQ(g_document->currentTool, TOOL_WEB_RECORD_FORM);
}

// Pictures of the two forms, looked at, not compared.
class ScreenshotWebForms : public WebFormGrid {};

TEST_F(ScreenshotWebForms, InformationAndRecordFormsInEnglishAndArabic)
{
    // Name, area, owner; a shop, its bakery, a name, an area and a note without a value.
    const char* const arabicFields = "\xd8\xa7\xd9\x84\xd8\xa7\xd8\xb3\xd9\x85-"
                                     "\xd8\xa7\xd9\x84\xd9\x85\xd8\xb3\xd8\xa7\xd8\xad\xd8\xa9-"
                                     "\xd8\xa7\xd9\x84\xd9\x85\xd8\xa7\xd9\x84\xd9\x83";
    const char* const arabicPage = "<HTML DIR='RTL'><BODY><P>\xd8\xb5\xd9\x81\xd8\xad\xd8\xa9</P></BODY></HTML>";
    InEnglishAndArabic([&] {
        const int32_t l = language;
        // Keeps the pictures of the second language from overwriting those of the first.
        const wxString suffix = l == 1 ? "_arabic" : "_english";
        // The Information form beside what a failed query leaves on the report page.
        report->SetPage(wxString(PluginErrorPage(404)));
        g_informationFields = l == 1 ? arabicFields : "Name-Area-Owner";
        Show(TOOL_INFORMATION);
        EXPECT_FALSE(SaveScreenshot(frame, "web_information_form" + suffix).empty());
        // The last item has no tab, so its row shows the whole item as both label and value.
        if (l == 1)
            SetRecord({"\xd9\x85\xd8\xad\xd9\x84\t\xd9\x85\xd8\xae\xd8\xa8\xd8\xb2",
                       "\xd8\xa7\xd9\x84\xd8\xa7\xd8\xb3\xd9\x85\t\xd8\xb9\xd9\x84\xd9\x8a",
                       "\xd8\xa7\xd9\x84\xd9\x85\xd8\xb3\xd8\xa7\xd8\xad\xd8\xa9\t120",
                       "\xd9\x85\xd9\x84\xd8\xa7\xd8\xad\xd8\xb8\xd8\xa9"});
        else
            SetRecord({"Shop\tBakery", "Name\tAli", "Area\t120", "Note"});
        report->SetPage(wxString::FromUTF8(l == 1 ? arabicPage : "<HTML><BODY><P>Server page</P></BODY></HTML>"));
        Show(TOOL_WEB_RECORD_FORM);
        EXPECT_FALSE(SaveScreenshot(frame, "web_record_form" + suffix).empty());
    });
}

}  // namespace
