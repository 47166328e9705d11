#pragma once
// Pictures built into the program: the splash pictures and the application icon.
#include <wx/bitmap.h>
#include <wx/icon.h>

enum SplashEdition { SPLASH_ARABIC, SPLASH_LATIN };

constexpr int SPLASH_WIDTH = 450;
constexpr int SPLASH_HEIGHT = 300;

// The splash picture of an edition: 450 x 300 pixels in greys, opaque. The Arabic edition
// writes its texts in Arabic with the logo at the top left; the Latin one in English with
// the logo at the top right.
wxBitmap SplashPicture(SplashEdition edition);

// The icon of the main window.
wxIcon ApplicationIcon();
