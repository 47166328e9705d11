// Pictures of the main window with the plan view drawing a small project, in English and
// in Arabic (whose frame is laid out right to left while the plan is not mirrored); they
// are looked at, not compared.
#include <gtest/gtest.h>

#include <memory>

#include "../app/app_test_support.h"
#include "app/status_services.h"
#include "base/services.h"
#include "mainwindow/desk.h"
#include "model/messages.h"
#include "tests/gui_support/screen.h"
#include "tests/views/plan_scene.h"
#include "views/floor_canvas.h"

namespace {

class ScreenshotPlanView : public PlanScene {};

TEST_F(ScreenshotPlanView, EnglishAndArabic)
{
    BuildScene();
    const int32_t savedLanguage = g_language;
    const uint32_t savedViewMode = g_viewMode;
    g_viewMode = VIEW_MODE_INITIAL;
    InstallInterfaceServices();
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        desk.desk->SetSize(0, 0, 1280, 1000);
        desk.desk->Raise();
        EXPECT_FALSE(SaveScreenshot(desk.desk, language == 1 ? "plan_view_arabic" : "plan_view_english").empty());
        // The plan itself, as its snapshot gives it.
        std::unique_ptr<wxImage> plan(static_cast<qoFloorCanvas*>(desk.desk->GetFloorCanvas())->Snapshot());
        ASSERT_TRUE(plan);
        EXPECT_TRUE(plan->SaveFile(ScreenshotFolder() + (language == 1 ? "/plan_snapshot_arabic.png"
                                                                     : "/plan_snapshot_english.png"),
                                   wxBITMAP_TYPE_PNG));
    }
    ServicesReset();
    g_language = savedLanguage;
    g_viewMode = savedViewMode;
}

}  // namespace
