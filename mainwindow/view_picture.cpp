#include "mainwindow/view_picture.h"

#include <memory>

#include "base/view_bits.h"
#include "mainwindow/desk.h"
#include "views/elevation_canvas.h"
#include "views/floor_canvas.h"
#include "views/model_canvas.h"

wxImage DefaultActiveViewPicture(qoDesk& desk, int32_t viewKind)
{
    switch (viewKind) {
    case VIEW_PLAN: {
        auto* canvas = dynamic_cast<qoFloorCanvas*>(desk.GetFloorCanvas());
        std::unique_ptr<wxImage> picture(canvas ? canvas->Snapshot() : nullptr);
        return picture ? *picture : wxImage();
    }
    case VIEW_FACADE: {
        auto* canvas = dynamic_cast<qoElevationCanvas*>(desk.GetElevationCanvas());
        return canvas ? canvas->Snapshot() : wxImage();
    }
    case VIEW_3D: {
        auto* canvas = dynamic_cast<qoModelCanvas*>(desk.GetModelCanvas());
        return canvas ? canvas->Snapshot() : wxImage();
    }
    // The schedule and the chart pages give their pictures once they have landed.
    default: return wxImage();
    }
}

wxImage (*g_activeViewPicture)(qoDesk& desk, int32_t viewKind) = DefaultActiveViewPicture;
