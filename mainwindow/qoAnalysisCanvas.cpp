/*
 * Hosts the analysis pages as children stacked in one panel and switches between them by showing
 * and hiding, so a page keeps its window while another is in front. One table ties a page id to a
 * view bit, and the page array runs parallel to it: the constructor fills it row by row, and
 * lookups by id return the window at the matching index. The current-page pointer records which
 * window the next switch has to hide.
 */
#include "mainwindow/qoAnalysisCanvas.h"

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/messages.h"
#include "pages/physics/beam_diagrams.h"
#include "pages/physics/mask_chart.h"
#include "pages/physics/phase_shift_chart.h"
#include "pages/physics/qoCompositePage.h"
#include "pages/physics/qoPsychrometerPage.h"
#include "pages/planning/expertise_page.h"
#include "pages/planning/group_page.h"
#include "pages/planning/optimal_page.h"
#include "pages/planning/page_canvases.h"
#include "pages/planning/resource_page.h"
#include "reports/qo_report_page.h"
#include "script_windows/qoScriptPage.h"
#include "views/layout_canvas.h"
#include "widgets/report_html.h"

// Row order is also the index into m_pages. A new row needs its own case in CreatePage, or its id
// gets the blank panel.
const AnalysisPageRow kAnalysisPages[ANALYSIS_PAGE_COUNT] = {
    {2300, VIEW_COMPOSITE}, {2000, VIEW_SCRIPT},       {4100, VIEW_CRITERIA}, {3500, VIEW_EXPERTISE},
    {2200, VIEW_GROUP},     {3600, VIEW_SHADING_MASK}, {3700, VIEW_OPTIMAL},  {3900, VIEW_PHASE_SHIFT},
    {3800, VIEW_LAYOUT},    {3200, VIEW_PSYCHROMETRIC}, {3100, VIEW_REPORT},  {3300, VIEW_RESOURCE},
    {3400, VIEW_STRESS},    {1800, VIEW_SCHEDULE},     {4200, VIEW_SOLVER},
};

wxBEGIN_EVENT_TABLE(qoAnalysisCanvas, wxPanel)
    EVT_SIZE(qoAnalysisCanvas::OnSize)
wxEND_EVENT_TABLE()

namespace {

constexpr int32_t SCRIPT_PAGE = 2000;
constexpr int32_t PSYCHROMETER_PAGE = 3200;
constexpr int32_t COMPOSITE_PAGE = 2300;
constexpr int32_t PHASE_SHIFT_PAGE = 3900;
constexpr int32_t MASK_PAGE = 3600;
constexpr int32_t STRESS_PAGE = 3400;
constexpr int32_t REPORT_PAGE = 3100;
constexpr int32_t MSG_NO_REPORT = 1199;

// An id that names no page shows a blank white panel.
wxWindow* CreatePage(wxWindow* host, int32_t id)
{
    switch (id) {
    case SCRIPT_PAGE:
        return new qoScriptPage(host, id);
    case PSYCHROMETER_PAGE:
        return new qoPsychrometerPage(host, id);
    case COMPOSITE_PAGE:
        return new qoCompositePage(host, id);
    case PHASE_SHIFT_PAGE:
        return new qoPhaseShiftPage(host, id);
    case MASK_PAGE:
        return new qoMaskPage(host, id);
    case STRESS_PAGE:
        return new qoStressPage(host, id);
    case 1800:
        return new qoScheduleCanvas(host, id);
    case 4200:
        return new qoSolverCanvas(host, id);
    case 4100:
        return new qoCriteriaCanvas(host, id);
    case 2200:
        return new qoGroupPage(host, id);
    case 3300:
        return new qoResourcePage(host, id);
    case 3500:
        return new qoExpertisePage(host, id);
    case 3700:
        return new qoOptimalPage(host, id);
    case 3100:
        return new qoReportPage(host, id);
    case 3800:
        return new qoLayoutCanvas(host, id);
    default: {
        auto* blank = new wxPanel(host, id);
        blank->SetBackgroundColour(*wxWHITE);
        return blank;
    }
    }
}

}  // namespace

qoAnalysisCanvas::qoAnalysisCanvas(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SetBackgroundColour(*wxWHITE);
    // Every page is built here, shown or not, so later lookups find a window for each id in the
    // table. If several view bits are set, the last matching row becomes m_current.
    for (int i = 0; i < ANALYSIS_PAGE_COUNT; i++) {
        m_pages[i] = CreatePage(this, kAnalysisPages[i].id);
        if (g_viewMode & kAnalysisPages[i].viewBit) {
            m_pages[i]->Show();
            m_current = m_pages[i];
        } else {
            m_pages[i]->Hide();
        }
    }
}

wxWindow* qoAnalysisCanvas::GetPage(int32_t pageId) const
{
    // For 3200 the search stops at index 9 and returns m_pages[9].
    for (int i = 0; i < ANALYSIS_PAGE_COUNT; i++)
        if (kAnalysisPages[i].id == pageId) return m_pages[i];
    return nullptr;
}

// The unchecked cast holds because CreatePage builds a qoScriptPage for this id; the two must
// change together.
qoScriptPage* qoAnalysisCanvas::GetScriptPage() const { return static_cast<qoScriptPage*>(GetPage(SCRIPT_PAGE)); }

// An id outside the table leaves m_current as it was, so the page just hidden is shown again
// rather than leaving the panel empty.
void qoAnalysisCanvas::ShowPage(int32_t pageId)
{
    if (m_current) m_current->Show(false);
    if (wxWindow* page = GetPage(pageId)) m_current = page;
    if (m_current) m_current->Show(true);
}

void qoAnalysisCanvas::ResetPages()
{
    // The report of the previous project neither stays on the page nor is what the HTML
    // export of the new one writes.
    ReplyBufferSet("", 0);
    if (auto* report = dynamic_cast<qoReportPage*>(GetPage(REPORT_PAGE)))
        report->SetPage(wxString(MessageString(MSG_NO_REPORT)));
    // The result is used without a null test, so the script page's row must stay in the table.
    GetScriptPage()->Reload();
}

void qoAnalysisCanvas::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    // Hidden pages are resized too, so ShowPage can bring one up without laying it out first.
    for (wxWindow* page : m_pages) page->SetSize(0, 0, size.x, size.y, wxSIZE_AUTO);
}
