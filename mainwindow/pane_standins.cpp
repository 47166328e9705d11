/*
 * Makes a plain panel, owned by its parent, that keeps the toolkit's background when the given
 * colour is invalid.
 */
#include "mainwindow/pane_standins.h"

wxPanel* CreatePageStandIn(wxWindow* parent, wxWindowID id, const wxColour& background)
{
    wxPanel* panel = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    if (background.IsOk()) panel->SetBackgroundColour(background);
    return panel;
}
