#include "app/raster_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>

#include "app/application.h"
#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "mainwindow/desk.h"
#include "model/io/picture_header.h"
#include "model/messages.h"
#include "model/raster.h"
#include "model/raster_rectify.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

// The picture in a JPEG, PNG, TIFF or BMP file; not Ok when it cannot be read. Its header
// is read first: a picture of more pixels than a raster may hold, or of another size than
// the one required (width 0: any), is not decoded at all, and the decoder used is the one of
// the header read.
wxImage ReadPicture(const wxString& path, int32_t width = 0, int32_t height = 0)
{
    wxImage picture;
    if (path.empty() || !wxFileExists(path)) return picture;
    int64_t w = 0, h = 0;
    std::FILE* file = std::fopen(path.utf8_string().c_str(), "rb");
    const PictureKind kind = file ? PictureHeaderSize(file, &w, &h) : PICTURE_UNKNOWN;
    if (file) std::fclose(file);
    if (kind == PICTURE_UNKNOWN || !PictureSizeAllowed(w, h) || (width && (w != width || h != height))) return picture;
    const wxBitmapType type = kind == PICTURE_PNG    ? wxBITMAP_TYPE_PNG
                              : kind == PICTURE_JPEG ? wxBITMAP_TYPE_JPEG
                              : kind == PICTURE_TIFF ? wxBITMAP_TYPE_TIFF
                                                     : wxBITMAP_TYPE_BMP;
    // A damaged file is answered by the dialog, not by the toolkit's own complaint.
    wxLogNull quiet;
    picture.LoadFile(path, type);
    return picture;
}

// Replaces a pair of colour and alpha buffers with copies of the bytes given (alpha null:
// opaque). The old buffers stay when memory runs out; 0 then.
int32_t StorePixels(uint8_t** colour, uint8_t** alpha, const uint8_t* rgb, const uint8_t* a, size_t pixels)
{
    uint8_t* newColour = static_cast<uint8_t*>(std::malloc(pixels * 3));
    uint8_t* newAlpha = static_cast<uint8_t*>(std::malloc(pixels));
    if (!newColour || !newAlpha) {
        std::free(newColour);
        std::free(newAlpha);
        return 0;
    }
    if (rgb) {
        std::memcpy(newColour, rgb, pixels * 3);
    } else {
        std::memset(newColour, 0, pixels * 3);
    }
    if (a) {
        std::memcpy(newAlpha, a, pixels);
    } else {
        std::memset(newAlpha, 255, pixels);
    }
    std::free(*colour);
    std::free(*alpha);
    *colour = newColour;
    *alpha = newAlpha;
    return 1;
}

size_t PixelCount(int32_t width, int32_t height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

// No picture at all: the raster keeps its size, which saving writes back as it was read, and
// shows nothing. Buffers are either absent or hold what the size says.
void DropPixels(RasterRecord* raster)
{
    std::free(raster->pixels);
    std::free(raster->alpha);
    raster->pixels = nullptr;
    raster->alpha = nullptr;
}

// An opaque black picture of the record's size: what a raster shows while its file is
// missing; no picture when even that cannot be held.
void StoreBlack(RasterRecord* raster)
{
    if (!StorePixels(&raster->pixels, &raster->alpha, nullptr, nullptr, PixelCount(raster->width, raster->height)))
        DropPixels(raster);
}

// The picture the user picks in place of one that cannot be read; not Ok when the user
// cancels or picks a file that will not do (unreadable, of another size, or a path too
// long for the record).
wxImage ChooseReplacement(RasterRecord* raster, const wxString& storedName)
{
    wxString wildcard;
    for (int32_t message : {1079, 1081, 1080, 1078}) {
        if (!wildcard.empty()) wildcard += "|";
        wildcard += MessageText(message);
    }
    wxString chosen = g_deskPrompts.chooseFile(CurrentDesk(), MessageText(MSG_RASTER_REFUSED) + " " + storedName, wildcard,
                                               wxFD_OPEN);
    if (chosen.empty()) return wxImage();
    // Let the screen repaint where the dialog was before the file is read.
    if (wxTheApp) wxTheApp->Yield(true);
    wxImage picture = ReadPicture(chosen, raster->width, raster->height);
    if (!picture.IsOk() || picture.GetWidth() != raster->width || picture.GetHeight() != raster->height)
        return wxImage();
    wxScopedCharBuffer utf8 = chosen.utf8_str();
    if (utf8.length() >= sizeof raster->fileName) return wxImage();
    std::memcpy(raster->fileName, utf8.data(), utf8.length() + 1);
    return picture;
}

}  // namespace

void RasterPictureLoad(RasterRecord* raster)
{
    if (!raster) return;
    raster->fileName[RASTER_FILE_NAME_SIZE - 1] = '\0';
    wxString name = wxString::FromUTF8(raster->fileName);
    // A size no picture can have comes only from a damaged file, and one beyond what a raster
    // may hold would take its memory even in black: nothing is decoded or held for them. The
    // size itself stays, so that saving writes back the numbers that were read.
    if (!RasterSizeUsable(raster->width, raster->height) || !PictureSizeAllowed(raster->width, raster->height)) {
        DropPixels(raster);
        ShowPrompt(MSG_RASTER_REFUSED, raster->fileName);
        return;
    }
    wxImage picture = ReadPicture(name);
    if (!picture.IsOk()) {
        picture = ChooseReplacement(raster, name);
        if (!picture.IsOk()) {
            StoreBlack(raster);
            ShowPrompt(MSG_RASTER_REFUSED, raster->fileName);
            return;
        }
    }
    if (picture.GetWidth() != raster->width || picture.GetHeight() != raster->height)
        picture = picture.Scale(raster->width, raster->height, wxIMAGE_QUALITY_NORMAL);
    if (!picture.HasAlpha()) picture.InitAlpha();
    if (!picture.IsOk() || !picture.HasAlpha() ||
        !StorePixels(&raster->pixels, &raster->alpha, picture.GetData(), picture.GetAlpha(),
                     PixelCount(raster->width, raster->height))) {
        StoreBlack(raster);
        ShowPrompt(MSG_RASTER_REFUSED, raster->fileName);
    }
}

void RasterPictureRotate(RasterRecord* raster)
{
    if (!raster) return;
    Vec4 corners[4];
    RasterRectifiedCornersFit(raster, corners);
    int i = 0;
    for (PointNode* p : ListItems<PointNode>(raster->rectifiedCorners->points)) {
        if (i == 4) break;
        p->position = corners[i++];
    }
    if (!RasterSizeUsable(raster->width, raster->height) || !raster->pixels || !raster->alpha) return;
    double angle = RasterCornersAngle(corners);
    // The source buffers are lent to the image, not copied.
    wxImage source(raster->width, raster->height, raster->pixels, raster->alpha, true);
    wxImage turned = angle == 0.0 ? source : source.Rotate(angle, wxPoint(0, 0), true, nullptr);
    if (!turned.IsOk()) return;
    if (!turned.HasAlpha()) turned.InitAlpha();
    if (StorePixels(&raster->rectifiedPixels, &raster->rectifiedAlpha, turned.GetData(), turned.GetAlpha(),
                    PixelCount(turned.GetWidth(), turned.GetHeight()))) {
        raster->rectifiedWidth = turned.GetWidth();
        raster->rectifiedHeight = turned.GetHeight();
    }
}
