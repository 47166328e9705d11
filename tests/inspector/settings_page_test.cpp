// The settings forms in the inspector's grid: a refused value is named on the prompt line
// and the refill shows the stored one; while shared, only the rows every copy reads are
// refused; pictures of the site form.
#include <cstdlib>
#include <cstring>

#include "geometry/solar.h"
#include "model/io/project_file.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/shared_session.h"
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

// What the rows below write, kept and put back.
class SharedSettingsGrid : public SettingsGrid {
protected:
    double savedOutside = 0, savedRose = 0, savedMonthly = 0, savedVisibility = 0, savedAltitude = 0;
    int32_t savedPage[6] = {}, savedVariables = 0, savedPopulation = 0;

    void SetUp() override
    {
        SettingsGrid::SetUp();
        savedOutside = g_outsideTemp;
        savedRose = g_windRose[0];
        savedMonthly = g_climateMonthly[0];
        savedVisibility = g_visibility;
        savedAltitude = g_siteAltitude;
        std::memcpy(savedPage, g_pageSetup, sizeof savedPage);
        savedVariables = g_variableCount;
        savedPopulation = g_optimiserPopulation;
    }
    void TearDown() override
    {
        g_document->connected = 0;
        g_outsideTemp = savedOutside;
        g_windRose[0] = savedRose;
        g_climateMonthly[0] = savedMonthly;
        g_visibility = savedVisibility;
        g_siteAltitude = savedAltitude;
        std::memcpy(g_pageSetup, savedPage, sizeof savedPage);
        g_variableCount = savedVariables;
        VariablesReset();
        g_optimiserPopulation = savedPopulation;
        SettingsGrid::TearDown();
    }
};

// Rows typed into the inspector while shared and then alone: refused while shared are the
// rows a text every copy applies reads (the site's date, the number of variables) or a step
// of the journal does (the optimiser's sizes); the climate, the visibility, the sheet, the
// site's place, zone, time and altitude stay this copy's own, as they are alone.
TEST_F(SharedSettingsGrid, WhileSharedOnlyTheRowsEveryCopyReadsAreRefused)
{
    const int climateMonths = 5 + WIND_ROSE_SIZE + 1;  // past the rows, the rose and a header
    const struct {
        int32_t tool;
        int row;
        const char* text[2];  // typed while shared, then alone
        double (*value)();
        bool everyCopyReads;
    } cases[] = {
        {TOOL_COMPASS, 1, {"12.5", "-8"}, [] { return g_siteSun.longitude; }, false},
        {TOOL_COMPASS, 2, {"31", "-20"}, [] { return g_siteSun.latitude; }, false},
        {TOOL_COMPASS, 3, {"3", "-5"}, [] { return g_siteSun.timeZone; }, false},
        {TOOL_COMPASS, 4, {"2030", "2031"}, [] { return double(g_siteSun.year); }, true},
        {TOOL_COMPASS, 5, {"6", "7"}, [] { return double(g_siteSun.month); }, true},
        {TOOL_COMPASS, 6, {"9", "10"}, [] { return double(g_siteSun.day); }, true},
        {TOOL_COMPASS, 7, {"7", "8"}, [] { return double(g_siteSun.hour); }, false},
        {TOOL_COMPASS, 8, {"40", "41"}, [] { return double(g_siteSun.minute); }, false},
        {TOOL_COMPASS, 9, {"30", "31"}, [] { return double(g_siteSun.second); }, false},
        {TOOL_COMPASS, 10, {"250", "300"}, [] { return g_siteAltitude; }, false},
        {TOOL_CLIMATE, 1, {"21.5", "22.5"}, [] { return g_outsideTemp; }, false},
        {TOOL_CLIMATE, 5, {"12", "13"}, [] { return g_windRose[0]; }, false},
        {TOOL_CLIMATE, climateMonths, {"-4", "-3"}, [] { return g_climateMonthly[0]; }, false},
        {TOOL_FLIGHT, 6, {"500", "600"}, [] { return g_visibility; }, false},
        {TOOL_LAYOUT, 3, {"4", "5"}, [] { return double(g_pageSetup[2]); }, false},
        {TOOL_OPTION, 1, {"20", "21"}, [] { return double(g_variableCount); }, true},
        {TOOL_OPTIMAL, 1, {"50", "51"}, [] { return double(g_optimiserPopulation); }, true},
    };
    for (int connected : {1, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.tool) + " row " + std::to_string(c.row) + (connected ? " shared" : " alone"));
            g_document->connected = connected;
            Show(c.tool);
            wxGrid* grid = page->GetGrid();
            ASSERT_LT(c.row, grid->GetNumberRows());
            const wxString shown = grid->GetCellValue(c.row, 1);
            const double before = c.value();
            fake.prompts.clear();
            const char* text = c.text[connected ? 0 : 1];
            Type(c.row, text);
            const bool refused = connected && c.everyCopyReads;
            EXPECT_EQ(c.value(), refused ? before : std::atof(text));
            EXPECT_EQ(!fake.prompts.empty() && fake.prompts.back().message == SHARED_CHANGE_REFUSED, refused);
            if (refused) EXPECT_EQ(grid->GetCellValue(c.row, 1), shown);
            else EXPECT_NE(grid->GetCellValue(c.row, 1), shown);
        }
    }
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
