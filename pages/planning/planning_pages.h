#pragma once
// The planning pages in the analysis host, which makes them among its pages: found by
// their window id, refilled or repainted when the views are updated.
#include <cstdint>

class wxWindow;

// The page of a window id in host, or null.
wxWindow* PlanningPage(wxWindow* host, int32_t pageId);
// Brings a page up to date with the document: grid pages refill, the others repaint.
void PlanningPageRefresh(wxWindow* page);
