#include "pages/planning/planning_pages.h"

#include <wx/sizer.h>

#include "pages/planning/expertise_page.h"
#include "pages/planning/group_page.h"
#include "pages/planning/optimal_page.h"
#include "pages/planning/planning_canvas.h"
#include "pages/planning/resource_page.h"

namespace {

const int32_t kPageIds[] = {1800, 4200, 4100, 2200, 3300, 3500, 3700};

}  // namespace

void PlanningPagesCreate(wxWindow* host, int32_t pageId)
{
    if (!host) return;
    wxWindow* pages[] = {new qoScheduleCanvas(host), new qoSolverCanvas(host), new qoCriteriaCanvas(host),
                         new qoGroupPage(host),      new qoResourcePage(host), new qoExpertisePage(host),
                         new qoOptimalPage(host)};
    if (!host->GetSizer()) host->SetSizer(new wxBoxSizer(wxVERTICAL));
    for (wxWindow* page : pages) {
        page->Hide();
        host->GetSizer()->Add(page, 1, wxEXPAND);
    }
    PlanningPagesShow(host, pageId);
}

void PlanningPagesShow(wxWindow* host, int32_t pageId)
{
    if (!host) return;
    for (int32_t id : kPageIds)
        if (wxWindow* page = PlanningPage(host, id)) page->Show(id == pageId);
    host->Layout();
}

wxWindow* PlanningPage(wxWindow* host, int32_t pageId)
{
    if (!host) return nullptr;
    for (wxWindow* child : host->GetChildren())
        if (child->GetId() == pageId) return child;
    return nullptr;
}

void PlanningPageRefresh(wxWindow* page)
{
    if (auto* grid = dynamic_cast<qoGridPage*>(page)) grid->Fill();
    else if (auto* resources = dynamic_cast<qoResourcePage*>(page)) resources->FillResourceGrid();
    else if (auto* expertise = dynamic_cast<qoExpertisePage*>(page)) expertise->Fill();
    else if (page) page->Refresh(true);
}
