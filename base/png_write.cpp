/*
 * Builds a whole PNG in memory from packed RGB rows, then puts it on disk with one write.
 * PngWriteRgb lays out the rows, deflates them and wraps header, pixels and end mark through
 * PutChunk, which writes its length and checksum with PutU32. Nothing is kept between calls.
 */
#include "base/png_write.h"

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Most significant byte first, as PNG stores its numbers whatever the machine's own order: 800 is
// 0x320 and goes out as 00 00 03 20.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so its start is taken after
    // the length is in.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

int32_t PngWriteRgb(const char* path, const uint8_t* rgb, int32_t width, int32_t height)
{
    if (!path || !rgb || width <= 0 || height <= 0) return 0;
    size_t rowBytes = static_cast<size_t>(width) * 3;
    // Each row takes its filter byte (0, none) in front.
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    for (int32_t y = 0; y < height; y++) {
        raw.push_back(0);
        const uint8_t* row = rgb + rowBytes * y;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // One zlib stream at a fixed level: the same pixels always give the same bytes.
    uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zSize);
    if (compress2(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return 0;
    z.resize(zSize);

    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", z);
    PutChunk(file, "IEND", {});

    std::string temporary = std::string(path) + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return 0;
    bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closing flushes what is still buffered and can be the first to report a full disk, so its
    // result counts. fclose stands first in the expression so that a short write still closes the
    // file.
    written = std::fclose(f) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}
