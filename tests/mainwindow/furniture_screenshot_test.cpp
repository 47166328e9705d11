// Pictures of the main window with its toolbars, tools pane and status bar, in Arabic and
// in English, for whoever reads the test output; they are looked at, not compared.
#include <gtest/gtest.h>

#include "app/status_services.h"
#include "../app/app_test_support.h"
#include "mainwindow/desk.h"
#include "model/messages.h"
#include "base/services.h"
#include "tests/gui_support/screen.h"

TEST(ScreenshotFurniture, ArabicAndEnglishMainWindow)
{
    const int32_t savedLanguage = g_language;
    const uint32_t savedViewMode = g_viewMode;
    g_viewMode = VIEW_MODE_INITIAL;
    InstallInterfaceServices();
    TestDocument document;
    for (int language : {1, 2}) {
        g_language = language;
        TestDesk desk;
        desk.desk->SetSize(0, 0, 1280, 1000);
        desk.desk->Raise();
        ShowProgress(60);  // so that the gauge shows where it sits
        EXPECT_FALSE(SaveScreenshot(desk.desk, language == 1 ? "furniture_arabic" : "furniture_english").empty());
    }
    ServicesReset();
    g_language = savedLanguage;
    g_viewMode = savedViewMode;
}
