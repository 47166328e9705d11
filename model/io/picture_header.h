#pragma once
// The size of a picture read from its file's header, before any pixel is decoded: a small
// file may claim a picture of billions of pixels, which the toolkit's decoders would take
// memory for before finding out whether the data is there.
#include <cstdint>
#include <cstdio>

// The most pixels a raster may hold: 64 Mi pixels (8192 x 8192), which takes 256 MB as the
// record's colour and alpha bytes and as much again while it is decoded. A plan scanned at
// A0 and 200 dpi (6622 x 9362) fits.
constexpr int64_t PICTURE_PIXEL_LIMIT = int64_t{64} * 1024 * 1024;

enum PictureKind { PICTURE_UNKNOWN = 0, PICTURE_PNG, PICTURE_JPEG, PICTURE_TIFF, PICTURE_BMP };

// Reads the width and height that a PNG (IHDR), JPEG (first frame header), TIFF (first
// image directory, classic or big) or BMP header gives, from the file's start. Returns
// the kind, or PICTURE_UNKNOWN (sizes untouched) when the header is not one of them or is
// damaged. Reads at most a few bytes past each marker or directory it follows.
PictureKind PictureHeaderSize(std::FILE* file, int64_t* width, int64_t* height);

// Whether a picture of that size may be held: both sides at least 1 and no more pixels than
// PICTURE_PIXEL_LIMIT.
bool PictureSizeAllowed(int64_t width, int64_t height);
