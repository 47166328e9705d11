// The settings forms in the inspector's grid: a refused value is named on the prompt line
// and the refill shows the stored one; pictures of the site form.
#include <wx/frame.h>

#include "base/tool_ids.h"
#include "geometry/solar.h"
#include "inspector/qoParameterPage.h"
#include "tests/inspector/grid_typing.h"
#include "model/messages.h"
#include "tests/gui_support/screen.h"
#include "tests/tools/handler_fixture.h"

namespace {

class SettingsGrid : public HandlerTest {
protected:
    wxFrame* frame = nullptr;
    qoParameterPage* page = nullptr;
    int32_t language = 2, savedLanguage = 2;
    SpaData savedSun{};

    void SetUp() override
    {
        HandlerTest::SetUp();
        savedLanguage = g_language;
        savedSun = g_siteSun;
        g_language = language;
        frame = new wxFrame(nullptr, wxID_ANY, "Inspector", wxDefaultPosition, wxSize(340, 420));
        if (g_language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        page = new qoParameterPage(frame, 2100);
        frame->Show();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void TearDown() override
    {
        frame->Destroy();
        RunEventsUntilSettled();
        g_siteSun = savedSun;
        g_language = savedLanguage;
        HandlerTest::TearDown();
    }

    void Show(int32_t contentKind)
    {
        g_document->pointed = nullptr;
        g_document->currentTool = contentKind;
        page->RefreshParameterPage();
    }
    void Type(int row, const wxString& text) { TypeIntoRow(page, row, text); }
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
class ScreenshotSettings : public SettingsGrid {
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(ScreenshotSettings, SiteAndClimateFormsInEnglishAndArabic)
{
    for (int32_t l : {2, 1}) {
        language = l;
        SettingsGrid::SetUp();
        for (const auto& shot : {std::make_pair(TOOL_COMPASS, "site"), std::make_pair(TOOL_CLIMATE, "climate")}) {
            Show(shot.first);
            const wxString name = wxString("settings_") + shot.second + (language == 1 ? "_arabic" : "_english");
            EXPECT_FALSE(SaveScreenshot(frame, name).empty());
        }
        SettingsGrid::TearDown();
    }
}

}  // namespace
