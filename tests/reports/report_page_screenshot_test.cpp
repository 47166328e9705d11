// Pictures of the report page showing an element report in English and in Arabic; they are
// looked at, not compared.
#include <wx/frame.h>
#include <wx/sizer.h>

#include "model/messages.h"
#include "model/text.h"
#include "reports/element_report.h"
#include "reports/qo_report_page.h"
#include "reports/tasks_report.h"
#include "tests/gui_support/screen.h"
#include "tests/model/model_fixture.h"
#include "widgets/ports.h"
#include "widgets/report_html.h"

namespace {

// Named for the screenshot run, which takes its pictures alone.
class ScreenshotReportPage : public ModelTest {};

// Language 1 is the Arabic run, with the frame laid out right to left, and 2 the English one. The
// same task is reported in both, so the pictures differ by language and direction only.
TEST_F(ScreenshotReportPage, ElementReportInEnglishAndArabic)
{
    const int32_t saved = g_language;
    // The parent is passed on by making it the current task before the new one is copied and
    // linked. The tag is put at the head of the attributes, in a zeroed buffer of 256 bytes that
    // snprintf cuts longer text to fit.
    auto add = [](TaskRecord* parent, int32_t type, const char* tag) {
        DocumentSetCurrentTask(parent);
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->type = type;
        TaskLink(t);
        char* text = static_cast<char*>(calloc(256, 1));
        snprintf(text, 256, "%s", tag);
        ListPrepend(t->attributes, text);
        return t;
    };
    // The tag holds characters that mean something in HTML, so the picture shows whether they come
    // out as text.
    TaskRecord* task = add(root, 3, "Heating <plant> & pumps");
    add(task, 5, "Boiler room");
    add(task, 5, "\xd8\xba\xd8\xb1\xd9\x81\xd8\xa9 \xd8\xa7\xd9\x84\xd9\x85\xd8\xb1\xd8\xac\xd9\x84");
    add(task, 6, "Yearly service");
    for (int32_t language : {2, 1}) {
        g_language = language;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Report", wxPoint(0, 0), wxSize(900, 500));
        if (language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        auto* page = new qoReportPage(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        // The frame takes over the sizer and is the parent of the page, so destroying the frame
        // frees both.
        frame->SetSizer(sizer);
        frame->Show();
        std::wstring html = ElementReport(task);
        EXPECT_EQ(PublishReport(html), 1);
        // The reply buffer holds the page as UTF-8, so it is widened before the comparison.
        EXPECT_EQ(Utf8ToWide(g_replyBuffer), html);
        // Pending events are run first, so that the picture is taken of a page that has been laid
        // out and painted.
        RunEventsUntilSettled();
        EXPECT_FALSE(SaveScreenshot(frame, language == 1 ? "report_page_arabic" : "report_page_english").empty());
        frame->Destroy();
        // Destroy only schedules a top-level window for deletion. The events must run before the
        // port is looked at, or the page would still exist.
        RunEventsUntilSettled();
        EXPECT_EQ(g_ports.showReportPage, nullptr) << "the page takes its seam away with it";
    }
    g_language = saved;
}

// What the report page says when the selection does not give a report anything: the tasks
// report's row asking for tasks, then the element report's banner.
TEST_F(ScreenshotReportPage, SelectionHintsInEnglishAndArabic)
{
    const int32_t saved = g_language;
    for (int32_t language : {2, 1}) {
        g_language = language;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Report", wxPoint(0, 0), wxSize(900, 300));
        if (language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        auto* page = new qoReportPage(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        frame->Show();
        frame->SetSizer(sizer);
        // The frame was shown before it had a sizer, so the layout is asked for here instead of
        // waiting for a size event.
        frame->Layout();
        const char* suffix = language == 1 ? "arabic" : "english";
        EXPECT_EQ(PublishReport(TasksReport()), 1);
        RunEventsUntilSettled();
        // The text is read back from the rendered page, so it is compared with the plain message
        // and not the encoded one.
        EXPECT_NE(page->ToText().Find(wxString(MessageString(1290))), wxNOT_FOUND);
        EXPECT_FALSE(SaveScreenshot(frame, std::string("report_page_tasks_hint_") + suffix).empty());
        ShowElementReport();
        RunEventsUntilSettled();
        EXPECT_NE(page->ToText().Find(wxString(MessageString(1290))), wxNOT_FOUND);
        EXPECT_FALSE(SaveScreenshot(frame, std::string("report_page_element_hint_") + suffix).empty());
        frame->Destroy();
        RunEventsUntilSettled();
    }
    // The language is global and would otherwise carry over into later tests.
    g_language = saved;
}

}  // namespace
