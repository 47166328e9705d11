#pragma once
// The picture that a PNG export (and the printout of a view) takes of the view or page that
// fills the window, replaceable through g_ports.activeViewPicture. The default takes the snapshots of the plan,
// facade and 3D views and of the schedule, and draws the chart pages afresh.
#include <cstdint>

#include <wx/image.h>

class qoDesk;

// The picture of the desk's view of that kind (a view bit: the plan, facade or 3D view,
// the schedule, or 8 for the chart page the analysis host shows), the active view kind
// being set to it for the call; an invalid image when there is none. Through the port
// when one is installed, else DefaultActiveViewPicture.
wxImage ActiveViewPicture(qoDesk& desk, int32_t viewKind);
wxImage DefaultActiveViewPicture(qoDesk& desk, int32_t viewKind);
