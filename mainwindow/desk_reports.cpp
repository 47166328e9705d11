// The report commands and the Information command of the main window: each brings the
// report page forward, then a report writer or the web plug-in server fills it.
#include "mainwindow/analysis_pages.h"
#include "mainwindow/desk.h"
#include "model/messages.h"
#include "model/settings.h"
#include "reports/components_report.h"
#include "reports/element_report.h"
#include "reports/qo_report_page.h"
#include "reports/tasks_report.h"
#include "reports/thermal_report.h"
#include "web/plugin_client.h"
#include "web/plugin_exchanges.h"
#include "widgets/report_html.h"

namespace {

constexpr int32_t INFORMATION_OPERATION = 1000;

}  // namespace

qoReportPage* qoDesk::GetReportPage() const
{
    return m_analysisCanvas ? dynamic_cast<qoReportPage*>(m_analysisCanvas->GetPage(PAGE_REPORT)) : nullptr;
}

void qoDesk::OnReportPage(wxCommandEvent&) { ShowAnalysisPage(PAGE_REPORT); }

void qoDesk::OnElementReport(wxCommandEvent& event)
{
    OnReportPage(event);
    ShowElementReport();
}

void qoDesk::OnComponentsReport(wxCommandEvent& event)
{
    OnReportPage(event);
    PublishReport(ComponentsReport());
}

void qoDesk::OnTasksReport(wxCommandEvent& event)
{
    OnReportPage(event);
    PublishReport(TasksReport());
}

void qoDesk::OnThermalPerformanceReport(wxCommandEvent& event)
{
    OnReportPage(event);
    PublishReport(ThermalPerformanceReport());
}

void qoDesk::OnInformation(wxCommandEvent& event)
{
    OnReportPage(event);
    // The exchange paints its "connecting" banner at once rather than by a pass of the
    // event loop, which could run this command again while it waits for the server. Every
    // wait is bounded, name resolution included: a server that is not there ends in the
    // failure notice and the error page instead of holding the window for good. The reply
    // is shown, not kept: the HTML export still writes the last report.
    FetchPluginPage(PluginInfoQuery(g_pluginPath, INFORMATION_OPERATION, g_clientId, g_language), true,
                    PluginLimits());
}
