#include "reports/qo_report_page.h"

#include <wx/log.h>

#include "reports/plugin_client.h"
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

void qoReportPage::ShowConnectingPage() { SetPage(wxString(ReportConnectingPage())); }

void qoReportPage::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    // Only page links are followed here; form and script links wait for the inspector's
    // forms and the restricted script mode.
    if (ReportLinkActionOf(link.GetTarget().ToStdWstring()) != LINK_PAGE) return;
    PluginReply reply;
    const std::string href = ReportToUtf8(link.GetHref().ToStdWstring());
    if (PluginExchange(g_pluginHost, PluginGetRequest(g_pluginHost, href), &reply) == PLUGIN_OK)
        SetPage(wxString(ReportFromUtf8(reply.body.c_str())));
    else
        wxLogError("%s", wxString(ReportMessage(29)));
}
