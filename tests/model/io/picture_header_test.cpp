// Picture sizes read from the headers of PNG, JPEG, TIFF and BMP files, before any pixel is
// decoded, and the limit on the pixels a raster may hold.
#include "model/io/picture_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/model/io/exchange_test_support.h"

namespace {

// Builds small picture files in memory as byte strings and checks which kind and size are read
// back from them, then checks which sizes the pixel limit lets through. The integer helpers write
// numbers low or high byte first, and the format builders join them into headers, so a builder's
// arguments are the size the reader should report. The first test damages some of these strings by
// cutting or overwriting bytes at fixed offsets, so a change to a builder's layout must be matched
// there. Each string reaches the reader as an open FILE.
std::string Big16(uint32_t v) { return {static_cast<char>(v >> 8 & 255), static_cast<char>(v & 255)}; }
std::string Big32(uint32_t v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }
std::string Little16(uint32_t v) { return {static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)}; }
std::string Little32(uint32_t v) { return Little16(v & 0xFFFF) + Little16(v >> 16); }
std::string Little64(uint64_t v) { return Little32(static_cast<uint32_t>(v)) + Little32(static_cast<uint32_t>(v >> 32)); }

std::string Png(uint32_t w, uint32_t h)
{
    // The explicit lengths 8 and 5 matter for strings with zero bytes: without the 5, the literal
    // would stop at its first \0. The chunk length 13 is 4 + 4 + 5. The last four bytes stand
    // where the checksum goes and are plain zeros, so the size must be readable without checking
    // it.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(w) + Big32(h) + std::string("\x08\x02\0\0\0", 5) +
           Big32(0);
}

std::string Segment(uint8_t marker, const std::string& data)
{
    // A segment's length counts its own two bytes but not the marker: 4 bytes of data give 6.
    // Big16 keeps the low 16 bits, so data may be at most 65533 bytes.
    return std::string{'\xFF', static_cast<char>(marker)} + Big16(static_cast<uint32_t>(data.size() + 2)) + data;
}

std::string Jpeg(const std::string& before, uint8_t frame, uint32_t w, uint32_t h)
{
    // A frame stores the height before the width. Whatever is in before lands between the start
    // marker and the frame, so the reader has to step over it.
    return std::string("\xFF\xD8", 2) + before + Segment(frame, "\x08" + Big16(h) + Big16(w) + std::string("\x03\x01\x22\0", 4)) +
           Segment(0xDA, std::string(8, '\0'));
}

// A classic TIFF, little-endian, whose first directory gives width and height with the types given.
std::string Tiff(uint32_t w, uint16_t wType, uint32_t h, uint16_t hType)
{
    const auto entry = [](uint16_t tag, uint16_t type, uint32_t v) {
        // An entry takes 12 bytes whatever its type. A short fills the first two bytes of the
        // value field and zeros pad the rest; other types are written as four bytes.
        return Little16(tag) + Little16(type) + Little32(1) + (type == 3 ? Little16(v) + Little16(0) : Little32(v));
    };
    // The directory starts at 8, right after the header: its count is at 8, its entries at 10, 22
    // and 34, and the file ends at 50.
    return "II" + Little16(42) + Little32(8) + Little16(3) + entry(254, 4, 0) + entry(256, wType, w) + entry(257, hType, h) +
           Little32(0);
}

std::string BigEndianTiff(uint32_t w, uint32_t h)
{
    const auto entry = [](uint16_t tag, uint32_t v) { return Big16(tag) + Big16(4) + Big32(1) + Big32(v); };
    return "MM" + Big16(42) + Big32(8) + Big16(2) + entry(256, w) + entry(257, h) + Big32(0);
}

std::string BigTiff(uint64_t w, uint64_t h)
{
    const auto entry = [](uint16_t tag, uint64_t v) { return Little16(tag) + Little16(16) + Little64(1) + Little64(v); };
    // The header here is 16 bytes, which is the directory offset it gives, and the entry count and
    // values are 8 bytes wide.
    return "II" + Little16(43) + Little16(8) + Little16(0) + Little64(16) + Little64(2) + entry(256, w) + entry(257, h) +
           Little64(0);
}

std::string Bmp(int32_t w, int32_t h)
{
    // The cast keeps the sign bits, so a height of -17 is stored as EF FF FF FF. The pixel offset
    // 54 is the 14-byte file header plus the 40-byte one.
    return "BM" + Little32(0) + Little32(0) + Little32(54) + Little32(40) + Little32(static_cast<uint32_t>(w)) +
           Little32(static_cast<uint32_t>(h)) + Little16(1) + Little16(24) + std::string(24, '\0');
}

TEST(PictureHeader, SizesFromEveryKindAndNothingFromDamagedHeaders)
{
    std::string random;
    // A fixed formula gives the same bytes on each run; they start with 41 and 138, which open
    // none of the four formats.
    for (int i = 0; i < 400; ++i) random += static_cast<char>((i * 97 + 41) % 256);
    const std::string app1 = Segment(0xE1, "Exif" + std::string(3000, 'e'));
    std::string farDirectory = Tiff(3, 3, 4, 3);
    // Bytes 4 to 7 hold the directory offset, moved here far past the 50 bytes of the file.
    farDirectory.replace(4, 4, Little32(1u << 30));
    std::string manyEntries = Tiff(3, 3, 4, 3);
    // Width and height are still in place, but 60000 entries would need 720000 bytes, so the file
    // must be refused.
    manyEntries.replace(8, 2, Little16(60000));
    const struct {
        const char* name;
        std::string bytes;
        PictureKind kind;
        int64_t width, height;
    } cases[] = {
        {"png", Png(26000, 26000), PICTURE_PNG, 26000, 26000},
        {"png of the largest size", Png(0x7FFFFFFF, 1), PICTURE_PNG, 0x7FFFFFFF, 1},
        {"png cut in its header", Png(5, 6).substr(0, 20), PICTURE_UNKNOWN, -1, -1},
        {"png without IHDR first", std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IDAT" + Big32(5) + Big32(6),
         PICTURE_UNKNOWN, -1, -1},
        {"jpeg", Jpeg("", 0xC0, 640, 480), PICTURE_JPEG, 640, 480},
        {"jpeg after its application segments and tables", Jpeg(Segment(0xE0, "JFIF" + std::string(10, '\0')) + app1 +
                                                                    Segment(0xC4, std::string(30, 'h')) + "\xFF\xFF",
                                                                0xC2, 4000, 3000),
         PICTURE_JPEG, 4000, 3000},
        {"jpeg with scan data before a frame", std::string("\xFF\xD8", 2) + Segment(0xDA, "x") + Segment(0xC0, "12345678"),
         PICTURE_UNKNOWN, -1, -1},
        {"jpeg cut in a segment", Jpeg(app1, 0xC0, 9, 9).substr(0, 100), PICTURE_UNKNOWN, -1, -1},
        {"jpeg with a length below its own", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), PICTURE_UNKNOWN, -1, -1},
        {"jpeg of fill bytes", std::string("\xFF\xD8", 2) + std::string(200000, '\xFF'), PICTURE_UNKNOWN, -1, -1},
        {"tiff of shorts", Tiff(300, 3, 200, 3), PICTURE_TIFF, 300, 200},
        {"tiff of longs", Tiff(70000, 4, 1, 4), PICTURE_TIFF, 70000, 1},
        {"big-endian tiff", BigEndianTiff(12, 34), PICTURE_TIFF, 12, 34},
        {"bigtiff", BigTiff(100000, 200000), PICTURE_TIFF, 100000, 200000},
        {"tiff with a width as text", Tiff(3, 2, 4, 3), PICTURE_UNKNOWN, -1, -1},
        {"tiff directory beyond the file", farDirectory, PICTURE_UNKNOWN, -1, -1},
        {"tiff with more entries than the file holds", manyEntries, PICTURE_UNKNOWN, -1, -1},
        {"tiff without a height", Tiff(3, 3, 4, 3).substr(0, 8 + 2 + 24), PICTURE_UNKNOWN, -1, -1},
        {"bmp", Bmp(31, 17), PICTURE_BMP, 31, 17},
        {"bmp stored top down", Bmp(31, -17), PICTURE_BMP, 31, 17},
        {"bmp with the old header", "BM" + Little32(0) + Little32(0) + Little32(26) + Little32(12) + Little16(7) + Little16(5),
         PICTURE_BMP, 7, 5},
        {"bmp cut short", Bmp(3, 3).substr(0, 20), PICTURE_UNKNOWN, -1, -1},
        {"bmp of a negative width", Bmp(-3, 3), PICTURE_UNKNOWN, -1, -1},
        {"empty", "", PICTURE_UNKNOWN, -1, -1},
        {"text", "not a picture at all", PICTURE_UNKNOWN, -1, -1},
        {"random bytes", random, PICTURE_UNKNOWN, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = ExchangeOpenBytes(c.bytes);
        ASSERT_NE(f, nullptr);
        // Both start at -1, the value the refused cases expect, so a refusal that wrote even a
        // width fails. The PNG cut to 20 bytes tests this: it ends just after a whole width.
        int64_t w = -1, h = -1;
        EXPECT_EQ(PictureHeaderSize(f, &w, &h), c.kind);
        std::fclose(f);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    int64_t w = 0, h = 0;
    EXPECT_EQ(PictureHeaderSize(nullptr, &w, &h), PICTURE_UNKNOWN);
}

TEST(PictureHeader, ThePixelLimit)
{
    // 8192 x 8192 is 67108864 pixels and passes, while one more column is refused; the limit
    // itself is allowed. Testing the product alone would not do: -1 x -1 gives 1, and INT64_MAX x
    // 2 overflows.
    const struct {
        int64_t width, height;
        bool allowed;
    } cases[] = {
        {1, 1, true},        {8192, 8192, true},     {6622, 9362, true},  {8193, 8192, false},
        {26000, 26000, false}, {PICTURE_PIXEL_LIMIT, 1, true}, {1, PICTURE_PIXEL_LIMIT + 1, false},
        {0, 5, false},       {5, 0, false},          {-1, -1, false},     {INT64_MAX, 2, false},
        {0x7FFFFFFF, 0x7FFFFFFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

}  // namespace
