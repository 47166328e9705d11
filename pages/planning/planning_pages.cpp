/*
 * Finds a page among the host's direct children and brings it up to date according to its concrete
 * type.
 */
#include "pages/planning/planning_pages.h"

#include "pages/planning/expertise_page.h"
#include "pages/planning/resource_page.h"

wxWindow* PlanningPage(wxWindow* host, int32_t pageId)
{
    if (!host) return nullptr;
    for (wxWindow* child : host->GetChildren())
        if (child->GetId() == pageId) return child;
    return nullptr;
}

void PlanningPageRefresh(wxWindow* page)
{
    // A null page fails each cast and the last test, so nothing happens.
    if (auto* grid = dynamic_cast<qoGridPage*>(page)) grid->Fill();
    else if (auto* resources = dynamic_cast<qoResourcePage*>(page)) resources->FillResourceGrid();
    else if (auto* expertise = dynamic_cast<qoExpertisePage*>(page)) expertise->Fill();
    else if (page) page->Refresh(true);
}
