#pragma once
// The planning pages in the analysis host: created once as hidden children of the host,
// one shown at a time by its window id, refilled or repainted when the views are updated.
#include <cstdint>

class wxWindow;

// Creates the schedule, solver, criteria, group, resource, knowledge-base and
// optimisation pages in host (whose sizer receives them) and shows the one of pageId.
void PlanningPagesCreate(wxWindow* host, int32_t pageId);
// Shows the page of pageId (when it is one of these) and hides the others.
void PlanningPagesShow(wxWindow* host, int32_t pageId);
// The page of a window id in host, or null.
wxWindow* PlanningPage(wxWindow* host, int32_t pageId);
// Brings a page up to date with the document: grid pages refill, the others repaint.
void PlanningPageRefresh(wxWindow* page);
