// Pictures of the physics pages in English and Arabic; they are looked at, not compared.
#include <gtest/gtest.h>

#include "pages/physics/composite_tables.h"
#include "pages/physics/mask_chart.h"
#include "pages/physics/qoCompositePage.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"
#include "tests/support/scene_builders.h"

TEST(ScreenshotPhysicsPages, EnglishAndArabic)
{
    for (int language : {2, 1}) {
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        PhysicsPageFrame f(VIEW_COMPOSITE, language, wxSize(1000, 700));
        ListAppend(g_document->solids, SceneBox(-6, 4, 0, 6, 7, 5));
        ListAppend(g_document->solids, SceneBox(5, -8, 0, 8, -4, 9));
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(f.frame, "physics_composite" + suffix).empty());
        // The phase shift of every material and composite: their rows selected on the
        // composite page, which hands them on when it is hidden.
        auto* composite = static_cast<qoCompositePage*>(f.host->GetPage(2300));
        for (wxGrid* grid : {composite->GetCompositeGrid(), composite->GetMaterialGrid()})
            grid->SelectBlock(1, 0, grid->GetNumberRows() - 2, 0);
        struct Page {
            int id;
            bool polar;
            const char* name;
        } pages[] = {{3900, false, "physics_phase_shift"},
                     {3200, false, "physics_psychrometric"},
                     {3600, false, "physics_mask_rectangular"},
                     {3600, true, "physics_mask_polar"}};
        for (const Page& page : pages) {
            g_maskPolar = page.polar;
            f.host->ShowPage(page.id);
            ASSERT_TRUE(RunEventsUntilSettled());
            EXPECT_FALSE(SaveScreenshot(f.frame, page.name + suffix).empty());
        }
        g_maskPolar = false;
        g_catalogueSelection = {};
    }
}

// The pages at the size of the four-pane layout, where their texts must stand whole or
// be left out whole: the psychrometric chart, the stress page waiting for its beam and
// the optimisation chart.
TEST(ScreenshotPhysicsPages, FourPaneSizeEnglishAndArabic)
{
    for (int language : {2, 1}) {
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        PhysicsPageFrame f(VIEW_PSYCHROMETRIC, language, wxSize(640, 380));
        const struct {
            int id;
            const char* name;
        } pages[] = {{3200, "four_pane_psychrometric"}, {3400, "four_pane_stress_note"}, {3700, "four_pane_optimisation"}};
        for (const auto& page : pages) {
            f.host->ShowPage(page.id);
            ASSERT_TRUE(RunEventsUntilSettled());
            EXPECT_FALSE(SaveScreenshot(f.frame, page.name + suffix).empty());
        }
    }
}
