// The settings forms in the inspector's grid: a refused value is named on the prompt line
// and the refill shows the stored one; pictures of the site form.
#include "geometry/solar.h"
#include "model/messages.h"
#include "tests/inspector/inspector_fixture.h"

namespace {

class SettingsGrid : public InspectorWindow<HandlerTest> {
protected:
    SpaData savedSun{};

    void SetUp() override
    {
        InspectorWindow::SetUp();
        savedSun = g_siteSun;
        OpenInspector(wxSize(340, 420));
        ShowFrame();
    }
    void TearDown() override
    {
        InspectorWindow::TearDown();
        g_siteSun = savedSun;
    }
};

TEST_F(SettingsGrid, OutOfLimitValueIsNamedAndTheStoredOneComesBack)
{
    g_siteSun.latitude = 36.5;
    Show(TOOL_COMPASS);
    wxGrid* grid = page->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 15);
    EXPECT_EQ(grid->GetCellValue(0, 0), "Compass");
    Type(2, "70");
    EXPECT_EQ(g_siteSun.latitude, 36.5);
    EXPECT_EQ(grid->GetCellValue(2, 1), "36.50");
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, INSPECTOR_REFUSED);
    EXPECT_EQ(fake.prompts.back().text, "Latitude (°)");

    fake.prompts.clear();
    Type(2, "40");
    EXPECT_EQ(g_siteSun.latitude, 40.0);
    EXPECT_EQ(grid->GetCellValue(2, 1), "40.00");
    EXPECT_TRUE(fake.prompts.empty());
    EXPECT_TRUE(grid->IsReadOnly(14, 1)) << "the pressure is derived";
}

// Pictures of the site form, looked at, not compared.
class ScreenshotSettings : public SettingsGrid {};

TEST_F(ScreenshotSettings, SiteAndClimateFormsInEnglishAndArabic)
{
    InEnglishAndArabic([this] {
        for (const auto& shot : {std::make_pair(TOOL_COMPASS, "site"), std::make_pair(TOOL_CLIMATE, "climate")}) {
            Show(shot.first);
            const wxString name = wxString("settings_") + shot.second + (language == 1 ? "_arabic" : "_english");
            EXPECT_FALSE(SaveScreenshot(frame, name).empty());
        }
    });
}

}  // namespace
