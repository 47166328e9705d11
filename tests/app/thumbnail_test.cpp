#include <gtest/gtest.h>

#include <cstring>

#include "app/thumbnail.h"
#include "model/io/project_file.h"
#include "base/services.h"

namespace {

// Each pixel names its own place: red and green the low bytes of x and y, blue their
// high bits.
wxImage Numbered(int w, int h)
{
    wxImage image(w, h, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = static_cast<unsigned char>(x & 255);
            p[1] = static_cast<unsigned char>(y & 255);
            p[2] = static_cast<unsigned char>((x >> 8) | ((y >> 8) << 4));
        }
    return image;
}

TEST(Thumbnail, ExactSizeIsCopiedByteForByte)
{
    unsigned char out[PROJECT_THUMBNAIL_SIZE];
    const wxImage image = Numbered(64, 64);
    ThumbnailFromImage(image, out);
    EXPECT_EQ(std::memcmp(out, image.GetData(), PROJECT_THUMBNAIL_SIZE), 0);
}

TEST(Thumbnail, LargerPicturesAreSampledNotAveraged)
{
    unsigned char out[PROJECT_THUMBNAIL_SIZE];
    ThumbnailFromImage(Numbered(640, 480), out);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            const unsigned char* p = out + (j * 64 + i) * 3;
            const int x = p[0] | ((p[2] & 15) << 8), y = p[1] | ((p[2] >> 4) << 8);
            // One source pixel near the thumbnail pixel's place, not a blend of several.
            EXPECT_NEAR(x, i * 10, 10) << i << "," << j;
            EXPECT_NEAR(y, j * 7.5, 8) << i << "," << j;
        }
}

TEST(Thumbnail, BlackWithoutAPictureOrWithTheRenderSwitchOff)
{
    unsigned char out[PROJECT_THUMBNAIL_SIZE];
    std::memset(out, 7, sizeof out);
    ThumbnailFromImage(wxImage(), out);
    for (unsigned char b : out) ASSERT_EQ(b, 0);

    DisplayFlagsReset();
    std::memset(g_thumbnail, 9, PROJECT_THUMBNAIL_SIZE);
    MakeProjectThumbnail();
    for (unsigned char b : g_thumbnail) ASSERT_EQ(b, 0);
}

}  // namespace
