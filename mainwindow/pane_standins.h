#pragma once
// Plain windows that hold the places of the views and pages whose own modules have not
// landed yet: an OpenGL canvas for each model view, a panel for each page. They carry
// the ids, names and styles that the real windows will, so the docking, the view-mode
// word and the services treat them alike.
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/panel.h>

// An OpenGL view of the model: white, with the grid and the axes; always left to right.
wxGLCanvas* CreateViewStandIn(wxWindow* parent, wxWindowID id);
// The picture of a view stand-in as it paints itself; invalid when it cannot draw.
wxImage ViewStandInPicture(wxGLCanvas* canvas);
// A page: a panel with the toolkit's default panel style.
wxPanel* CreatePageStandIn(wxWindow* parent, wxWindowID id, const wxColour& background);
