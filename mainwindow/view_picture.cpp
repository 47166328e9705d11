#include "mainwindow/view_picture.h"

#include "base/view_bits.h"
#include "mainwindow/desk.h"
#include "mainwindow/pane_standins.h"

wxImage DefaultActiveViewPicture(qoDesk& desk, int32_t viewKind)
{
    switch (viewKind) {
    case VIEW_PLAN: return ViewStandInPicture(desk.GetFloorCanvas());
    case VIEW_FACADE: return ViewStandInPicture(desk.GetElevationCanvas());
    case VIEW_3D: return ViewStandInPicture(desk.GetModelCanvas());
    // The schedule and the chart pages give their pictures once they have landed.
    default: return wxImage();
    }
}

wxImage (*g_activeViewPicture)(qoDesk& desk, int32_t viewKind) = DefaultActiveViewPicture;
