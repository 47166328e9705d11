// Pictures of the About box and of the print preview of a plan, in English and in Arabic;
// they are looked at, not compared.
#include <array>
#include <cstring>

#include <wx/print.h>

#include "desk_commands_support.h"
#include "project_fixture.h"
#include "mainwindow/desk.h"
#include "mainwindow/printing.h"
#include "geometry/vector.h"
#include "model/settings.h"
#include "model/wall.h"
#include "reports/qo_report_page.h"
#include "reports/qo_printout.h"
#include "widgets/ports.h"

namespace {

// The preview window that Review opened; null for none.
wxPreviewFrame* OpenPreviewFrame()
{
    wxPreviewFrame* frame = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = wxDynamicCast(window, wxPreviewFrame)) frame = preview;
    return frame;
}

// Named for the screenshot run, which takes its pictures alone.
class ScreenshotPrinting : public DeskCommandsTest {
protected:
    void TearDown() override
    {
        DeskPrintingReset();
        g_ports.printViewSize = nullptr;
        g_ports.printDrawView = nullptr;
        DeskCommandsTest::TearDown();
    }
    static const char* Name(const char* what, int32_t language)
    {
        static std::string name;
        name = std::string(what) + (language == 1 ? "_arabic" : "_english");
        return name.c_str();
    }
};

TEST_F(ScreenshotPrinting, AboutBox)
{
    static int32_t language;
    g_deskPrinting.showModal = [](wxDialog* dialog) {
        dialog->Show();
        RunEventsUntilSettled();
        EXPECT_FALSE(SaveScreenshot(dialog, Name("about_box", language)).empty());
        dialog->Hide();
    };
    for (int32_t l : {2, 1}) {
        language = g_language = l;
        TestDesk desk;
        Choose(desk.desk, wxID_ABOUT);
    }
}

TEST_F(ScreenshotPrinting, PreviewOfThePlan)
{
    for (int32_t language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        AddRoomWalls();
        wxCommandEvent fit(wxEVT_MENU, TOOL_EXHAUSTIVE);
        d->ProcessWindowEvent(fit);
        wxAuiManager& panes = d->GetAuiManager();
        panes.MaximizePane(panes.GetPane("Floor canvas"));
        panes.Update();
        RunEventsUntilSettled();
        Choose(d, wxID_PREVIEW);
        wxPreviewFrame* frame = OpenPreviewFrame();
        ASSERT_NE(frame, nullptr);
        RunEventsUntilSettled();
        EXPECT_FALSE(SaveScreenshot(frame, Name("print_preview", language)).empty());
        frame->Close(true);
        RunEventsUntilSettled();
    }
}

// Review in the four-pane layout: with nothing clicked the prompt line says what to do;
// after a click in the plan the preview shows the plan.
TEST_F(ScreenshotPrinting, ReviewInTheFourPaneLayout)
{
    for (int32_t language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        AddRoomWalls();
        d->SetSize(1280, 700);  // the prompt line shows its whole text
        RunEventsUntilSettled();
        Choose(d, TOOL_EXHAUSTIVE);
        Choose(d, wxID_PREVIEW);
        RunEventsUntilSettled();
        EXPECT_FALSE(SaveScreenshot(d, Name("review_nothing_clicked", language)).empty());

        g_document->currentTool = 0;
        wxWindow* plan = d->GetFloorCanvas();
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(plan);
        plan->ProcessWindowEvent(click);
        Choose(d, wxID_PREVIEW);
        wxPreviewFrame* frame = OpenPreviewFrame();
        ASSERT_NE(frame, nullptr);
        RunEventsUntilSettled();
        EXPECT_FALSE(SaveScreenshot(frame, Name("review_clicked_plan", language)).empty());
        frame->Close(true);
        RunEventsUntilSettled();
    }
}

TEST_F(ScreenshotPrinting, InformationFailurePage)
{
    char savedHost[sizeof g_pluginHost];
    std::memcpy(savedHost, g_pluginHost, sizeof savedHost);
    g_pluginHost[0] = 0;  // a name that never resolves
    for (int32_t language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        ScriptedPrompts prompts;
        wxAuiManager& panes = desk.desk->GetAuiManager();
        panes.MaximizePane(panes.GetPane("Analysis canvas"));
        panes.Update();
        Choose(desk.desk, TOOL_INFORMATION);
        RunEventsUntilSettled();
        EXPECT_EQ(prompts.told.size(), 1u);
        EXPECT_FALSE(SaveScreenshot(desk.desk->GetReportPage(), Name("information_failure", language)).empty());
    }
    std::memcpy(g_pluginHost, savedHost, sizeof savedHost);
}

}  // namespace
