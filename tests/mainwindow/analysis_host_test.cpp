/*
 * Checks that the analysis canvas keeps at most one page visible: the mode word given to
 * PhysicsPageFrame picks the first page or none, ShowPage swaps it, and counting over
 * kAnalysisPages catches a page left showing behind the current one.
 */
#include <gtest/gtest.h>

#include "tests/gui_support/screen.h"
#include "tests/pages/physics/physics_page_support.h"

namespace {

int ShownPages(const qoAnalysisCanvas* host)
{
    int shown = 0;
    for (const AnalysisPageRow& row : kAnalysisPages) shown += host->GetPage(row.id)->IsShown() ? 1 : 0;
    return shown;
}

}  // namespace

TEST(AnalysisHost, TheViewModeWordChoosesTheFirstPage)
{
    {
        PhysicsPageFrame f(0x78001F);  // the schedule bit only, among the pages
        EXPECT_EQ(f.host->GetCurrentPage(), f.host->GetPage(1800));
        EXPECT_EQ(ShownPages(f.host), 1);
        EXPECT_NE(f.host->GetScriptPage(), nullptr);
    }
    {
        PhysicsPageFrame f(VIEW_PLAN);
        EXPECT_EQ(f.host->GetCurrentPage(), nullptr);
        EXPECT_EQ(ShownPages(f.host), 0);
        // No page is up to be hidden here, so this covers ShowPage starting from a null current
        // page.
        f.host->ShowPage(3200);
        EXPECT_EQ(f.host->GetCurrentPage(), f.host->GetPage(3200));
        EXPECT_EQ(ShownPages(f.host), 1);
    }
}

TEST(AnalysisHost, ShowPageSwapsPagesAndKeepsThemOnUnknownIds)
{
    PhysicsPageFrame f(0x78001F);
    f.host->ShowPage(3200);
    EXPECT_FALSE(f.host->GetPage(1800)->IsShown());
    EXPECT_TRUE(f.host->GetPage(3200)->IsShown());
    f.host->ShowPage(2900);  // the host's own id is no page
    // The id has to be rejected before the current page is hidden, or the canvas would be left
    // blank.
    EXPECT_EQ(f.host->GetCurrentPage(), f.host->GetPage(3200));
    EXPECT_TRUE(f.host->GetPage(3200)->IsShown());
    EXPECT_EQ(ShownPages(f.host), 1);
}

TEST(AnalysisHost, HiddenPagesTakeTheHostsSize)
{
    PhysicsPageFrame f(0x78001F);
    f.host->SetSize(0, 0, 640, 480);
    // Layout may run from queued events, so sizes are compared only once these are handled.
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxSize host = f.host->GetClientSize();
    for (const AnalysisPageRow& row : kAnalysisPages) EXPECT_EQ(f.host->GetPage(row.id)->GetSize(), host) << row.id;
}
