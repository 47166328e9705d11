// libFuzzer target of the picture header reader: any bytes give a known kind with a size, or
// none, and the reader never reads past the file nor hangs in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "model/io/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::tmpfile();
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::rewind(f);
    int64_t width = -7, height = -7;
    const PictureKind kind = PictureHeaderSize(f, &width, &height);
    std::fclose(f);
    if (kind == PICTURE_UNKNOWN && (width != -7 || height != -7)) std::abort();
    if (kind != PICTURE_UNKNOWN && (width < 0 || height < 0)) std::abort();
    if (PictureSizeAllowed(width, height) && width * height > PICTURE_PIXEL_LIMIT) std::abort();
    return 0;
}
