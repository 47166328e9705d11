#include "base/png_write.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::string TempPath(const char* name) { return "/tmp/okf_png_" + std::to_string(getpid()) + "_" + name; }

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The rows (each with its filter byte) inflated out of a zlib stream that must hold
// exactly `expected` bytes; empty when the stream is damaged or holds another amount.
std::vector<uint8_t> Inflate(const uint8_t* z, size_t size, size_t expected)
{
    std::vector<uint8_t> raw(expected + 1);
    uLongf got = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &got, z, static_cast<uLong>(size)) != Z_OK || got != expected) return {};
    raw.resize(got);
    return raw;
}

// Reads back what a PNG reader needs: the signature, the header's size and type, and the
// pixels inflated out of the one IDAT chunk, with every chunk's CRC and length consistent.
TEST(PngWriteTest, WritesAPictureThatReadsBackPixelForPixel)
{
    const int32_t w = 3, h = 2;
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<uint8_t>(i * 37);
    std::string path = TempPath("small.png");
    ASSERT_EQ(PngWriteRgb(path.c_str(), rgb.data(), w, h), 1);
    std::vector<uint8_t> file = ReadFile(path);
    std::remove(path.c_str());
    ASSERT_GT(file.size(), 8u + 25 + 12);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
    EXPECT_EQ(U32(file, 16), 3u);
    EXPECT_EQ(U32(file, 20), 2u);
    EXPECT_EQ(file[24], 8);  // bits
    EXPECT_EQ(file[25], 2);  // RGB
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const size_t length = U32(file, at);
        ASSERT_LE(at + 12 + length, file.size());
        EXPECT_EQ(U32(file, at + 8 + length), crc32(0, &file[at + 4], static_cast<uInt>(length + 4)));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    size_t idat = 8 + 25;
    ASSERT_EQ(std::string(file.begin() + idat + 4, file.begin() + idat + 8), "IDAT");
    size_t length = U32(file, idat);
    ASSERT_EQ(file.size(), idat + 12 + length + 12);
    const uint8_t* z = &file[idat + 8];
    EXPECT_EQ(z[0], 0x78);
    const std::vector<uint8_t> raw = Inflate(z, length, static_cast<size_t>((w * 3 + 1) * h));
    ASSERT_EQ(raw.size(), static_cast<size_t>((w * 3 + 1) * h));
    for (int32_t y = 0; y < h; y++) {
        EXPECT_EQ(raw[y * (w * 3 + 1)], 0);  // no filter
        for (int32_t i = 0; i < w * 3; i++) EXPECT_EQ(raw[y * (w * 3 + 1) + 1 + i], rgb[y * w * 3 + i]);
    }
    EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND");
}

// A large even picture (the flow experiment's are mostly one colour) is deflated well
// below its raw size, reads back the same, and the same pixels always give the same bytes.
TEST(PngWriteTest, DeflatesALargeEvenPictureToAFractionOfItsRawSizeAndTheSameBytesEachTime)
{
    const int32_t w = 640, h = 430;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 210;
        rgb[i + 2] = 255;
    }
    const size_t rawSize = static_cast<size_t>(w * 3 + 1) * h;
    std::string first = TempPath("even1.png"), second = TempPath("even2.png");
    ASSERT_EQ(PngWriteRgb(first.c_str(), rgb.data(), w, h), 1);
    ASSERT_EQ(PngWriteRgb(second.c_str(), rgb.data(), w, h), 1);
    const std::vector<uint8_t> file = ReadFile(first), again = ReadFile(second);
    std::remove(first.c_str());
    std::remove(second.c_str());
    EXPECT_EQ(file, again);
    ASSERT_GT(file.size(), 8u + 25 + 12 + 12);
    EXPECT_LT(file.size(), rawSize / 50);
    const size_t idat = 8 + 25, length = U32(file, idat);
    ASSERT_EQ(std::string(file.begin() + idat + 4, file.begin() + idat + 8), "IDAT");
    ASSERT_LE(idat + 12 + length, file.size());
    const std::vector<uint8_t> raw = Inflate(&file[idat + 8], length, rawSize);
    ASSERT_EQ(raw.size(), rawSize);
    for (int32_t y = 0; y < h; y++) {
        const uint8_t* row = &raw[static_cast<size_t>(y) * (w * 3 + 1)];
        ASSERT_EQ(row[0], 0);
        ASSERT_TRUE(std::equal(row + 1, row + 1 + w * 3, rgb.begin() + static_cast<size_t>(y) * w * 3)) << "row " << y;
    }
}

TEST(PngWriteTest, RefusesWhatItCannotWriteAndLeavesNothingBehind)
{
    uint8_t pixel[3] = {1, 2, 3};
    EXPECT_EQ(PngWriteRgb("/nonexistent-folder/x.png", pixel, 1, 1), 0);
    std::string path = TempPath("empty.png");
    EXPECT_EQ(PngWriteRgb(path.c_str(), pixel, 0, 1), 0);
    EXPECT_EQ(PngWriteRgb(path.c_str(), nullptr, 1, 1), 0);
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);
}

}  // namespace
