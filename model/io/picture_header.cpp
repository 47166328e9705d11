#include "model/io/picture_header.h"

#include <cstring>

namespace {

// Reads n bytes at offset; false on a short read or a failed seek.
bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* out, size_t n)
{
    if (offset > static_cast<uint64_t>(INT64_MAX / 2)) return false;
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, file) == n;
}

uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

// Byte order of a TIFF file.
struct Order {
    bool little;
    uint64_t Get(const uint8_t* p, int n) const
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * (little ? i : n - 1 - i));
        return v;
    }
};

bool Png(std::FILE* file, int64_t* width, int64_t* height)
{
    // The signature, then the IHDR chunk: length 13, its type, width and height.
    uint8_t h[24];
    if (!ReadAt(file, 0, h, sizeof h)) return false;
    if (std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) != 0 || Big32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    *width = Big32(h + 16);
    *height = Big32(h + 20);
    return true;
}

bool Jpeg(std::FILE* file, int64_t* width, int64_t* height)
{
    uint8_t m[4];
    if (!ReadAt(file, 0, m, 2) || m[0] != 0xFF || m[1] != 0xD8) return false;
    uint64_t at = 2;
    // Each marker segment gives its length; the first frame header (SOF0 to SOF15 but the
    // DHT, JPG and DAC markers among them) holds the size. The walk moves forward at each
    // step, and takes a bounded number of them: a run of fill bytes cannot hold it long.
    for (int32_t step = 0; step < 65536; ++step) {
        if (!ReadAt(file, at, m, 2)) return false;
        if (m[0] != 0xFF) return false;
        const uint8_t marker = m[1];
        if (marker == 0xFF) {  // fill byte
            at += 1;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame
        if (!ReadAt(file, at + 2, m, 2)) return false;
        const uint32_t length = Big16(m);
        if (length < 2) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            uint8_t f[5];  // precision, height, width
            if (length < 7 || !ReadAt(file, at + 4, f, sizeof f)) return false;
            *height = Big16(f + 1);
            *width = Big16(f + 3);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

bool Tiff(std::FILE* file, int64_t* width, int64_t* height)
{
    uint8_t h[16];
    if (!ReadAt(file, 0, h, 8)) return false;
    Order order{h[0] == 'I'};
    if (!(std::memcmp(h, "II", 2) == 0 || std::memcmp(h, "MM", 2) == 0)) return false;
    const uint64_t version = order.Get(h + 2, 2);
    // Classic TIFF: 2-byte entry counts, 12-byte entries, 4-byte values; BigTIFF: 8, 20, 8.
    const bool big = version == 43;
    if (version != 42 && !big) return false;
    uint64_t directory = 0;
    if (big) {
        if (!ReadAt(file, 0, h, 16) || order.Get(h + 4, 2) != 8) return false;
        directory = order.Get(h + 8, 8);
    } else {
        directory = order.Get(h + 4, 4);
    }
    const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
    uint8_t c[8];
    if (directory < 8 || !ReadAt(file, directory, c, countSize)) return false;
    const uint64_t entries = order.Get(c, countSize);
    if (entries == 0 || entries > 4096) return false;
    int64_t w = -1, h2 = -1;
    for (uint64_t i = 0; i < entries && (w < 0 || h2 < 0); ++i) {
        uint8_t e[20];
        if (!ReadAt(file, directory + countSize + i * entrySize, e, entrySize)) return false;
        const uint64_t tag = order.Get(e, 2), type = order.Get(e + 2, 2);
        if (tag != 256 && tag != 257) continue;
        uint64_t value = 0;
        if (type == 3) value = order.Get(e + valueAt, 2);        // SHORT
        else if (type == 4) value = order.Get(e + valueAt, 4);   // LONG
        else if (type == 16) value = order.Get(e + valueAt, 8);  // LONG8, BigTIFF only
        else return false;
        if (value > static_cast<uint64_t>(INT64_MAX / 4)) return false;
        (tag == 256 ? w : h2) = static_cast<int64_t>(value);
    }
    if (w < 0 || h2 < 0) return false;
    *width = w;
    *height = h2;
    return true;
}

bool Bmp(std::FILE* file, int64_t* width, int64_t* height)
{
    uint8_t h[26];
    if (!ReadAt(file, 0, h, 18) || h[0] != 'B' || h[1] != 'M') return false;
    const uint32_t header = h[14] | h[15] << 8 | h[16] << 16 | static_cast<uint32_t>(h[17]) << 24;
    if (header == 12) {  // the old core header: 16-bit sides
        if (!ReadAt(file, 0, h, 22)) return false;
        *width = h[18] | h[19] << 8;
        *height = h[20] | h[21] << 8;
        return true;
    }
    if (header < 40 || !ReadAt(file, 0, h, 26)) return false;
    const int32_t w = static_cast<int32_t>(h[18] | h[19] << 8 | h[20] << 16 | static_cast<uint32_t>(h[21]) << 24);
    const int32_t v = static_cast<int32_t>(h[22] | h[23] << 8 | h[24] << 16 | static_cast<uint32_t>(h[25]) << 24);
    // A negative height stores the rows from the top down; a negative width means nothing.
    if (w < 0) return false;
    *width = w;
    *height = v < 0 ? -static_cast<int64_t>(v) : v;
    return true;
}

}  // namespace

PictureKind PictureHeaderSize(std::FILE* file, int64_t* width, int64_t* height)
{
    if (!file || !width || !height) return PICTURE_UNKNOWN;
    int64_t w = 0, h = 0;
    PictureKind kind = PICTURE_UNKNOWN;
    if (Png(file, &w, &h)) kind = PICTURE_PNG;
    else if (Jpeg(file, &w, &h)) kind = PICTURE_JPEG;
    else if (Tiff(file, &w, &h)) kind = PICTURE_TIFF;
    else if (Bmp(file, &w, &h)) kind = PICTURE_BMP;
    if (kind != PICTURE_UNKNOWN) {
        *width = w;
        *height = h;
    }
    return kind;
}

bool PictureSizeAllowed(int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > PICTURE_PIXEL_LIMIT || height > PICTURE_PIXEL_LIMIT) return false;
    return width * height <= PICTURE_PIXEL_LIMIT;
}
