#pragma once
// The picture that a PNG export takes of the view or page that fills the window: one
// replaceable function, so that each view gives its own snapshot once its canvas has one.
// The default takes the snapshots of the plan, facade and 3D views.
#include <cstdint>

#include <wx/image.h>

class qoDesk;

// The picture of the desk's view of that kind (a view bit: the plan, facade or 3D view,
// the schedule or a chart page of the analysis host), the active view kind being set to
// it for the call; an invalid image when there is none.
extern wxImage (*g_activeViewPicture)(qoDesk& desk, int32_t viewKind);
wxImage DefaultActiveViewPicture(qoDesk& desk, int32_t viewKind);
