// Every text of the group, resource and knowledge-base grids, in English and Arabic, with a
// small project filled: headers and figures lie whole inside their cells; a name too long
// for the widest a column grows ends in an ellipsis and shows whole as the cell's tooltip.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/grid.h>

#include "pages/planning/expertise_page.h"
#include "pages/planning/group_page.h"
#include "pages/planning/resource_page.h"
#include "tests/gui_support/screen.h"
#include "tests/inspector/grid_text_check.h"
#include "tests/pages/planning/planning_page_fixture.h"
#include "tests/pages/planning/schedule_project.h"

namespace {

// Longer than any column grows: it must end in an ellipsis and carry its tooltip.
const char* const LONG_NAME = "Load-bearing partition walls of the upper storeys and their openings";

// A grid of a page and which of its columns hold names (the only texts that may be cut).
struct PageGrid {
    wxGrid* grid;
    std::set<int> nameColumns;
};

class PlanningTextFitWalk : public PlanningPageTest, public ::testing::WithParamInterface<int32_t> {
protected:
    wxFrame* frame = nullptr;

    void SetUp() override
    {
        PlanningPageTest::SetUp();
        g_language = GetParam();
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        RunEventsUntilSettled();
        PlanningPageTest::TearDown();
    }
    std::string Language() const { return GetParam() == 1 ? "Arabic" : "English"; }

    // Shows the page made by make in a frame of the given client size (mirrored in Arabic)
    // and saves its picture as name_english.png or name_arabic.png.
    wxWindow* Show(const char* name, const wxSize& size, const std::function<wxWindow*(wxWindow*)>& make)
    {
        frame = new wxFrame(nullptr, wxID_ANY, name);
        if (GetParam() == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        wxWindow* page = make(frame);
        frame->SetClientSize(size);
        frame->Show();
        page->Show(true);
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(frame, wxString(name) + (GetParam() == 1 ? "_arabic" : "_english")).empty());
        return page;
    }

    // The header row and every cell outside the name columns shown whole; names fit or end
    // in an ellipsis with their tooltip. Returns the number of names shown cut.
    int Check(const PageGrid& g, const std::string& where)
    {
        EXPECT_GT(g.grid->GetNumberRows(), 2) << where;
        const int cut = CheckGrid(g.grid, Language() + " " + where, {0});
        for (int r = 1; r < g.grid->GetNumberRows(); r++)
            for (int c = 0; c < g.grid->GetNumberCols(); c++) {
                if (g.nameColumns.count(c)) continue;
                EXPECT_TRUE(GridCellTextFits(g.grid, r, c))
                    << Language() << " " << where << " (" << r << ", " << c << ") "
                    << g.grid->GetCellValue(r, c).utf8_string() << " in " << g.grid->GetColSize(c);
            }
        return cut;
    }
    // The cell holding LONG_NAME is cut and its tooltip is the whole name.
    void ExpectLongNameTip(wxGrid* grid, int row, int col)
    {
        ASSERT_EQ(grid->GetCellValue(row, col), LONG_NAME);
        EXPECT_FALSE(GridCellTextFits(grid, row, col)) << Language();
        EXPECT_EQ(TipAt(grid, row, col), LONG_NAME) << Language();
        EXPECT_LE(grid->GetColSize(col), std::max(GRID_COLUMN_MOST, grid->GetClientSize().x)) << Language();
    }
};

TEST_P(PlanningTextFitWalk, GroupPage)
{
    Run(GroupPageEdit(g_document, 1, 2, "colour"));
    Run(GroupPageEdit(g_document, 2, 0, GridMessage(853)));
    Run(GroupPageEdit(g_document, 2, 2, "U-value"));
    Run(GroupPageEdit(g_document, 2, 3, LONG_NAME));
    Run(GroupPageEdit(g_document, 3, 0, LONG_NAME));
    auto* page = static_cast<qoGroupPage*>(
        Show("text_fit_groups", wxSize(500, 160), [](wxWindow* f) -> wxWindow* { return new qoGroupPage(f); }));
    wxGrid* grid = page->Grid();
    // Tags and field names are names; the visibility column shows its header whole.
    std::set<int> names;
    for (int c = 0; c < grid->GetNumberCols(); c++)
        if (c != 1) names.insert(c);
    Check({grid, names}, "group page");
    ExpectLongNameTip(grid, 2, 3);
    ExpectLongNameTip(grid, 3, 0);
}

TEST_P(PlanningTextFitWalk, ResourcePage)
{
    const int32_t decimals = g_decimals;
    g_decimals = 2;
    ScheduleProject project;
    Run(ResourceGridEdit(g_document, 2, 0, "Crane"));
    Run(ResourceGridEdit(g_document, 2, 3, "10"));
    Run(ResourceGridEdit(g_document, 2, 4, "1500000"));
    Run(ResourceGridEdit(g_document, 3, 0, LONG_NAME));
    ASSERT_TRUE(ResourceGridSelect(g_document, 2));
    Run(AssignmentGridEdit(g_document, 1, 0, ResourceTaskLabel(project.foundations)));
    Run(AssignmentGridEdit(g_document, 2, 0, ResourceTaskLabel(project.walls)));
    Run(AssignmentGridEdit(g_document, 2, 1, GridMessage(760)));
    Run(AssignmentGridEdit(g_document, 2, 2, "2"));
    auto* page = static_cast<qoResourcePage*>(
        Show("text_fit_resources", wxSize(1000, 220), [](wxWindow* f) -> wxWindow* { return new qoResourcePage(f); }));
    Check({page->ResourceGrid(), {0}}, "resource grid");
    Check({page->AssignmentGrid(), {0}}, "assignment grid");
    // The name column takes what the figures leave: the long name is cut rather than
    // pushing the figures out of sight.
    ExpectLongNameTip(page->ResourceGrid(), 3, 0);
    EXPECT_LT(page->ResourceGrid()->GetColSize(0), GRID_COLUMN_MOST) << Language();
    g_decimals = decimals;
}

TEST_P(PlanningTextFitWalk, ExpertisePage)
{
    BuildTallRule();
    GridEditRun(ExpertiseGridEdit(g_document, EXPERTISE_CONCEPTS, 4, 0, LONG_NAME));
    auto* page = static_cast<qoExpertisePage*>(
        Show("text_fit_expertise", wxSize(1000, 420), [](wxWindow* f) -> wxWindow* { return new qoExpertisePage(f); }));
    const char* names[] = {"concepts", "rules", "premises", "consequences", "facts"};
    for (ExpertiseGrid g : {EXPERTISE_CONCEPTS, EXPERTISE_FACTS, EXPERTISE_RULES, EXPERTISE_PREMISES,
                            EXPERTISE_CONSEQUENCES})
        // Concepts, facts and their values are names the user gives.
        Check({page->Grid(g), {0, 2}}, std::string(names[g]) + " grid");
    ExpectLongNameTip(page->Grid(EXPERTISE_CONCEPTS), 4, 0);
}

std::string LanguageName(const ::testing::TestParamInfo<int32_t>& info)
{
    return info.param == 1 ? "Arabic" : "English";
}
INSTANTIATE_TEST_SUITE_P(Languages, PlanningTextFitWalk, ::testing::Values(2, 1), LanguageName);

}  // namespace
