#include "reports/qo_report_page.h"

#include "reports/report_html.h"

namespace {

qoReportPage* g_reportPage = nullptr;

void ShowOnReportPage(const std::wstring& page)
{
    if (g_reportPage) g_reportPage->SetPage(wxString(page));
}

}  // namespace

qoReportPage::qoReportPage(wxWindow* parent, wxWindowID id)
    : wxHtmlWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_DEFAULT_STYLE, "qoReportPage")
{
    g_reportPage = this;
    g_showReportPage = ShowOnReportPage;
}

qoReportPage::~qoReportPage()
{
    if (g_reportPage != this) return;
    g_reportPage = nullptr;
    g_showReportPage = nullptr;
}

void qoReportPage::ShowConnectingPage()
{
    // The banner's text is a message, not markup: it goes in encoded.
    SetPage(wxString(ReportPageOpening() + ReportFont(REPORT_BLACK) + ReportEncodedMessage(28) +
                     L"</FONT></BODY></HTML>"));
}

void qoReportPage::OnLinkClicked(const wxHtmlLinkInfo&) {}
