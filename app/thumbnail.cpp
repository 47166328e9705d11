#include "app/thumbnail.h"

#include <cstring>

#include "app/application.h"
#include "mainwindow/desk.h"
#include "model/io/project_file.h"
#include "base/services.h"
#include "views/model_canvas.h"

namespace {
constexpr int THUMBNAIL_SIDE = 64;
}

void ThumbnailFromImage(const wxImage& image, unsigned char* out)
{
    std::memset(out, 0, PROJECT_THUMBNAIL_SIZE);
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) return;
    // The normal quality is nearest-neighbour: every pixel is one of the picture's.
    const wxImage sized = image.GetWidth() == THUMBNAIL_SIDE && image.GetHeight() == THUMBNAIL_SIDE
                              ? image
                              : image.Scale(THUMBNAIL_SIDE, THUMBNAIL_SIDE, wxIMAGE_QUALITY_NORMAL);
    if (sized.IsOk()) std::memcpy(out, sized.GetData(), PROJECT_THUMBNAIL_SIZE);
}

void MakeProjectThumbnail()
{
    std::memset(g_thumbnail, 0, PROJECT_THUMBNAIL_SIZE);
    if (g_displayFlags.render != 1) return;
    qoDesk* desk = CurrentDesk();
    auto* canvas = desk ? dynamic_cast<qoModelCanvas*>(desk->GetModelCanvas()) : nullptr;
    if (canvas) ThumbnailFromImage(canvas->Snapshot(), g_thumbnail);
}
