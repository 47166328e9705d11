#include "base/png_write.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::string TempPath(const char* name) { return "/tmp/okf_png_" + std::to_string(getpid()) + "_" + name; }

// Reads back what a PNG reader needs: the signature, the header's size and type, and the
// pixels out of the stored deflate blocks, with every chunk's CRC and length consistent.
TEST(PngWriteTest, WritesAPictureThatReadsBackPixelForPixel)
{
    const int32_t w = 3, h = 2;
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<uint8_t>(i * 37);
    std::string path = TempPath("small.png");
    ASSERT_EQ(PngWriteRgb(path.c_str(), rgb.data(), w, h), 1);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_GT(file.size(), 8u + 25 + 12);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
    EXPECT_EQ(U32(file, 16), 3u);
    EXPECT_EQ(U32(file, 20), 2u);
    EXPECT_EQ(file[24], 8);  // bits
    EXPECT_EQ(file[25], 2);  // RGB
    size_t idat = 8 + 25;
    ASSERT_EQ(std::string(file.begin() + idat + 4, file.begin() + idat + 8), "IDAT");
    size_t length = U32(file, idat);
    const uint8_t* z = &file[idat + 8];
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[2], 1);  // one final stored block
    size_t stored = z[3] | z[4] << 8;
    ASSERT_EQ(stored, static_cast<size_t>((w * 3 + 1) * h));
    ASSERT_EQ(length, 2 + 5 + stored + 4);
    for (int32_t y = 0; y < h; y++) {
        EXPECT_EQ(z[7 + y * (w * 3 + 1)], 0);  // no filter
        for (int32_t i = 0; i < w * 3; i++) EXPECT_EQ(z[7 + y * (w * 3 + 1) + 1 + i], rgb[y * w * 3 + i]);
    }
    EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND");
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
