/*
 * Lets code elsewhere show an HTML page or post a form through two function pointers, without
 * knowing this widget. The constructor installs both hooks and the destructor withdraws them.
 */
#include "reports/qo_report_page.h"

#include "tools/interface_seams.h"
#include "web/plugin_exchanges.h"
#include "widgets/ports.h"
#include "widgets/report_html.h"

namespace {

qoReportPage* g_reportPage = nullptr;

void ShowOnReportPage(const std::wstring& page)
{
    if (!g_reportPage) return;
    g_reportPage->SetPage(wxString(page));
    // A request may follow at once and block: the page is painted before it.
    g_reportPage->Update();
}

void PostFormToServer(const char* body) { PostPluginForm(body); }
void PostNothing(const char*) {}

}  // namespace

qoReportPage::qoReportPage(wxWindow* parent, wxWindowID id)
    : wxHtmlWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_DEFAULT_STYLE, "qoReportPage")
{
    g_reportPage = this;
    g_ports.showReportPage = ShowOnReportPage;
    g_toolPorts.postPluginForm = PostFormToServer;
}

qoReportPage::~qoReportPage()
{
    // When a later page has taken the hooks over, destroying an earlier one must leave them in
    // place.
    if (g_reportPage != this) return;
    g_reportPage = nullptr;
    g_ports.showReportPage = nullptr;
    // This hook goes back to a function that does nothing and stays callable, while showReportPage
    // is left null and has to be tested before a call.
    g_toolPorts.postPluginForm = PostNothing;
}

void qoReportPage::ShowConnectingPage()
{
    SetPage(wxString(ReportConnectingPage()));
    Update();
}

void qoReportPage::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    PluginFollowLink(link.GetHref().ToStdWstring(), link.GetTarget().ToStdWstring());
}
