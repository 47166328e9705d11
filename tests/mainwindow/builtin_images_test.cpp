/*
 * Checks the pixels of both splash pictures and the size of the application icon, so that a blank,
 * coloured or wrongly sized one fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <wx/image.h>

#include "mainwindow/builtin_images.h"

TEST(BuiltinImages, SplashPicturesAreOpaqueGreysOfTheirOwnSize)
{
    wxImage arabic = SplashPicture(SPLASH_ARABIC).ConvertToImage();
    wxImage latin = SplashPicture(SPLASH_LATIN).ConvertToImage();
    for (const wxImage* image : {&arabic, &latin}) {
        ASSERT_EQ(image->GetSize(), wxSize(SPLASH_WIDTH, SPLASH_HEIGHT));
        EXPECT_FALSE(image->HasAlpha());
        EXPECT_FALSE(image->HasMask());
        // wxImage keeps three bytes a pixel, red, green and blue, so three equal bytes mean a
        // grey.
        const unsigned char* p = image->GetData();
        int distinct = 0;
        for (int i = 0; i < SPLASH_WIDTH * SPLASH_HEIGHT; ++i, p += 3) {
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << i;
            // Counts changes from the previous pixel, not different greys: 10, 10, 40, 10 gives 2.
            // Pixel 0 has none before it.
            if (i > 0 && p[0] != p[-3]) ++distinct;
        }
        EXPECT_GT(distinct, 1000);  // a picture, not a blank
    }
    // The editions differ: texts and the logo's corner.
    EXPECT_NE(memcmp(arabic.GetData(), latin.GetData(), SPLASH_WIDTH * SPLASH_HEIGHT * 3), 0);
}

TEST(BuiltinImages, ApplicationIconIsReady)
{
    wxIcon icon = ApplicationIcon();
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(icon.GetHeight(), 32);
}
