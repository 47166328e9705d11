#pragma once
// Plain panels that hold the places of the pages whose own modules have not landed yet.
// They carry the ids, names and styles that the real windows will, so the docking, the
// view-mode word and the services treat them alike.
#include <wx/panel.h>

// A page: a panel with the toolkit's default panel style.
wxPanel* CreatePageStandIn(wxWindow* parent, wxWindowID id, const wxColour& background);
