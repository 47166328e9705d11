// The resource page: its two grids, the tool each edited cell posts or the refusal it
// meets, the costs of a small project's resources, and the page on screen.
#include <wx/frame.h>
#include <wx/grid.h>

#include "base/tool_ids.h"
#include "model/resource.h"
#include "pages/planning/resource_page.h"
#include "tests/gui_support/screen.h"
#include "tests/pages/planning/planning_page_fixture.h"
#include "tests/pages/planning/schedule_project.h"

namespace {

// Checks the resource page from the typed cell to the recorded step. ResourceGridEdit and
// AssignmentGridEdit turn a row, a column and a text into an edit, Run carries it out on
// g_document, and the two Fill functions read the grids back as texts and looks. Row 0 is the
// heading, the records follow, and the last row holds dots that take a new record. The assignment
// grid belongs to the current resource, so a resource is selected before its assignments are
// edited. A last test, outside the fixture, builds the same costs for pictures.
class ResourcePageTest : public PlanningPageTest {
protected:
    // Initialised when the fixture is constructed, before SetUp overwrites the global, so it holds
    // the value TearDown must give back.
    int32_t decimals = g_decimals;
    void SetUp() override
    {
        PlanningPageTest::SetUp();
        // The expected texts, such as "0.00" and "50.00", depend on two decimals.
        g_decimals = 2;
    }
    void TearDown() override
    {
        g_decimals = decimals;
        PlanningPageTest::TearDown();
    }
    // Counts from 0, so the record shown in grid row r is ResourceAt(r - 1). Past the end of the
    // list it gives null.
    static ResourceRecord* ResourceAt(int32_t i)
    {
        ListNode* n = g_document->resources->head;
        while (n && i--) n = n->next;
        return n ? static_cast<ResourceRecord*>(n->item) : nullptr;
    }
    // A crane at 10 standard and 15 overtime, assigned to the foundations (5 standard)
    // and the walls (2 overtime), then to the structure, a parent task.
    void CraneProject(const ScheduleProject& project)
    {
        // In a new document row 2 is the add row, so this inserts the crane. The add row then
        // moves to 3, and the same row 2 takes the crane's prices.
        Run(ResourceGridEdit(g_document, 2, 0, "Crane"));
        Run(ResourceGridEdit(g_document, 2, 3, "10"));
        Run(ResourceGridEdit(g_document, 2, 4, "15"));
        // The assignment edits below act on the current resource, so this has to come before them.
        ASSERT_TRUE(ResourceGridSelect(g_document, 2));
        // Row 1 is the add row while the crane has no assignment. The insertion pushes the dots to
        // row 2, where the walls go next.
        Run(AssignmentGridEdit(g_document, 1, 0, ResourceTaskLabel(project.foundations)));
        Run(AssignmentGridEdit(g_document, 2, 0, ResourceTaskLabel(project.walls)));
        Run(AssignmentGridEdit(g_document, 2, 1, "Overtime"));
        Run(AssignmentGridEdit(g_document, 2, 2, "2"));
        // Seven edits were run, each one step; the selection adds none. A failed ASSERT here
        // leaves this helper but not the test that called it.
        ASSERT_EQ(Steps(), 7u);
    }
};

TEST_F(ResourcePageTest, NewDocument)
{
    const GridFill resources = ResourceGridFill(g_document);
    // Heading, the one resource a new document has, and the add row.
    ASSERT_EQ(resources.rows, 3);
    ASSERT_EQ(resources.columns, 8);
    const char* header[] = {"Tag", "Style", "Unit", "Standard", "Overtime", "Peruse", "Occurrence", "Cost"};
    const char* row[] = {"-", "Human", " (u)", "0.00", "0.00", "0.00", "0.00", "0.00"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(resources.At(0, c).text, header[c]);
        EXPECT_EQ(resources.At(1, c).text, row[c]);
    }
    EXPECT_EQ(resources.At(1, 1).look, GRID_CHOICE);
    EXPECT_EQ(resources.At(1, 1).choices.size(), 3u);
    EXPECT_EQ(resources.At(1, 2).choices.size(), 7u);
    EXPECT_EQ(resources.At(1, 7).look, GRID_VALUE);
    EXPECT_EQ(resources.At(2, 0).text, "...");
    const GridFill assignments = AssignmentGridFill(g_document);
    ASSERT_EQ(assignments.rows, 2);
    EXPECT_EQ(assignments.At(0, 0).text, "Task");
    EXPECT_EQ(assignments.At(0, 2).text, "Duration");
    EXPECT_EQ(assignments.At(1, 0).text, "...");
    // The choices are task labels: the outline number in brackets, a blank and the name, which is
    // empty for the task of a new document. The dots are no choice themselves.
    EXPECT_EQ(assignments.At(1, 0).choices, (std::vector<std::string>{"[1] "}));
}

TEST_F(ResourcePageTest, CostsOfTheProject)
{
    ScheduleProject project;
    CraneProject(project);
    EXPECT_EQ(g_document->currentTask, project.walls) << "a chosen task label makes the task current";
    GridFill assignments = AssignmentGridFill(g_document);
    ASSERT_EQ(assignments.rows, 4);
    EXPECT_EQ(assignments.At(1, 0).text, "[1.1] Foundations");
    EXPECT_EQ(assignments.At(2, 0).text, "[1.2.1] Walls");
    // 10 standard times 5. No edit typed the 5: it came with the inserted assignment.
    EXPECT_EQ(assignments.At(1, 3).text, "50.00");
    EXPECT_EQ(assignments.At(2, 1).text, "Overtime");
    // 15 overtime times the 2 typed as its duration.
    EXPECT_EQ(assignments.At(2, 3).text, "30.00");
    // The resource's cost is the sum of its assignments: 50 + 30.
    EXPECT_EQ(ResourceGridFill(g_document).At(2, 7).text, "80.00");

    // Per-use and per-occurrence prices, and an assignment of a parent task, which the
    // inspection shows in red because task costs leave it out.
    Run(ResourceGridEdit(g_document, 2, 5, "7"));
    Run(ResourceGridEdit(g_document, 2, 6, "3"));
    Run(AssignmentGridEdit(g_document, 3, 0, ResourceTaskLabel(project.structure)));
    Run(AssignmentGridEdit(g_document, 3, 1, "Peruse"));
    g_displayFlags.inspection = 1;
    // A fill is a snapshot, so it is taken again after the edits and the change of flag.
    assignments = AssignmentGridFill(g_document);
    // 7 per use times 5. As Occurrence the same row costs 3 times 5, 15.00.
    EXPECT_EQ(assignments.At(3, 3).text, "35.00");
    EXPECT_EQ(assignments.At(3, 3).look, GRID_ALERT);
    EXPECT_EQ(assignments.At(1, 3).look, GRID_VALUE);
    Run(AssignmentGridEdit(g_document, 3, 1, "Occurrence"));
    EXPECT_EQ(AssignmentGridFill(g_document).At(3, 3).text, "15.00");
    // 50 + 30 + 15: the resource's own total does count the assignment of the parent task.
    EXPECT_EQ(ResourceGridFill(g_document).At(2, 7).text, "95.00");
    g_displayFlags.inspection = 0;
    EXPECT_EQ(AssignmentGridFill(g_document).At(3, 3).look, GRID_VALUE);
}

TEST_F(ResourcePageTest, ResourceCellsPostOrRefuse)
{
    Run(ResourceGridEdit(g_document, 2, 0, "Crane"));
    // For the update cases the first number after the tool is the column less one and the second
    // the row less one: the overtime price at row 2, column 4 gives 3 and 1. The last number is
    // the expected prompt. A case with neither tool nor prompt is ignored silently, like the
    // emptied dots or the cost cell.
    const EditCase cases[] = {
        {"a new tag over the dots", 3, 0, " Lorry ", TOOL_RESOURCE_INSERTION, 0, 0, "Lorry", 0},
        {"a tag a resource has, over the dots", 3, 0, "Crane", 0, 0, 0, "", 979},
        {"emptied dots add nothing", 3, 0, "", 0, 0, 0, "", 0},
        {"a resource's own tag with blanks", 2, 0, " Crane ", 0, 0, 0, "", 982},
        {"a rename", 2, 0, "Hoist", TOOL_RESOURCE_RENAME, 0, 1, "Hoist", 0},
        {"the first resource is kept", 1, 0, "", 0, 0, 0, "", 988},
        {"an unassigned resource is removed", 2, 0, "", TOOL_RESOURCE_REMOVE, 0, 1, "", 0},
        {"kind", 2, 1, "Supply", TOOL_RESOURCE_UPDATE, 0, 1, "Supply", 0},
        {"unit", 2, 2, " (kg)", TOOL_RESOURCE_UPDATE, 1, 1, "(kg)", 0},
        {"overtime price", 2, 4, " 7 ", TOOL_RESOURCE_UPDATE, 3, 1, "7", 0},
        {"a negative price", 2, 3, "-3", 0, 0, 0, "", 985},
        {"the cost is read-only", 2, 7, "1", 0, 0, 0, "", 0},
    };
    // The edits are compared and not run, so each case meets the same document: row 2 is still the
    // crane after the rename and the removal.
    for (const EditCase& c : cases) ExpectEdit(c, ResourceGridEdit(g_document, c.row, c.column, c.text));
    const struct {
        int32_t column;
        const char* text;
        double value;
    } values[] = {{1, "Supply", 2}, {1, "Nothing", 0}, {2, " (kg)", 5}, {2, "(kg)", 0},
                  {3, "abc", 0},    {3, "12abc", 12},  {3, " 7 ", 7}};
    // Choices match by their exact text, leading blank included: " (kg)" gives 5 but "(kg)" falls
    // back to 0, as the unknown kind does. Prices take the number at the start of the text, so
    // "12abc" is 12 and "abc" is 0.
    for (const auto& v : values) EXPECT_EQ(ResourceGridEdit(g_document, 2, v.column, v.text).value, v.value) << v.text;
}

TEST_F(ResourcePageTest, AssignmentCellsPostOrRefuse)
{
    ScheduleProject project;
    CraneProject(project);
    // Kept in a named string because the cases below hold pointers into it.
    const std::string walls = ResourceTaskLabel(project.walls);
    const EditCase cases[] = {
        {"a task label over the dots", 3, 0, walls.c_str(), TOOL_ASSIGNMENT_INSERTION, 0, 0, walls.c_str(), 0},
        {"the dots name no task", 3, 0, "...", 0, 0, 0, "", 0},
        {"another task", 1, 0, walls.c_str(), TOOL_ASSIGNMENT_UPDATE, 0, 0, walls.c_str(), 0},
        {"a price kind", 1, 1, "Occurrence", TOOL_ASSIGNMENT_RATE, 0, 0, "Occurrence", 0},
        {"a rate", 2, 2, "4", TOOL_ASSIGNMENT_RATE, 1, 1, "4", 0},
        {"a negative rate", 2, 2, "-4", 0, 0, 0, "", 985},
        {"an emptied rate removes", 2, 2, "", TOOL_ASSIGNMENT_REMOVE, 0, 1, "", 0},
        {"the add row's rate is read-only", 3, 2, "4", 0, 0, 0, "", 0},
    };
    for (const EditCase& c : cases) ExpectEdit(c, AssignmentGridEdit(g_document, c.row, c.column, c.text));
    EXPECT_EQ(AssignmentGridEdit(g_document, 1, 1, "Occurrence").value, 3);
    // Counted from 0 in the order 1, 1.1, 1.2, 1.2.1, the walls are task 3.
    EXPECT_EQ(AssignmentGridEdit(g_document, 3, 0, walls).task, 3);
}

TEST_F(ResourcePageTest, RemovedCurrentResourceAndUndo)
{
    Run(ResourceGridEdit(g_document, 2, 0, "Crane"));
    ResourceRecord* crane = ResourceAt(1);
    ASSERT_TRUE(ResourceGridSelect(g_document, 2));
    // Neither the heading nor the add row is a resource; both are refused and the crane stays
    // current.
    EXPECT_FALSE(ResourceGridSelect(g_document, 0));
    EXPECT_FALSE(ResourceGridSelect(g_document, 3));
    EXPECT_EQ(g_document->currentResource, crane);
    // An emptied tag removes the resource, which is allowed here because nothing is assigned to
    // it.
    Run(ResourceGridEdit(g_document, 2, 0, ""));
    EXPECT_EQ(g_document->resources->count, 1u);
    EXPECT_EQ(g_document->currentResource, ResourceAt(0)) << "never left on a removed resource";
    EXPECT_EQ(AssignmentGridFill(g_document).rows, 2);
    UndoTransaction();
    // Undo brings back the very same record, not a copy, so pointers to it hold again, the current
    // resource among them.
    EXPECT_EQ(ResourceAt(1), crane);
    EXPECT_EQ(g_document->currentResource, crane);
}

TEST(ResourcePageLayout, ColumnWidths)
{
    // The fixed columns keep their widths and the first takes the rest less one pixel: 800 - 1 -
    // 80 - 6 * 60 = 359. At 500 the rest would be 59, which is raised to the minimum of 60.
    EXPECT_EQ(ResourceColumnWidths(800), (std::vector<int32_t>{359, 80, 60, 60, 60, 60, 60, 60}));
    EXPECT_EQ(ResourceColumnWidths(500)[0], 60);
    EXPECT_EQ(AssignmentColumnWidths(400), (std::vector<int32_t>{219, 60, 60, 60}));
    EXPECT_EQ(AssignmentColumnWidths(240)[0], 60);
}

// The page on screen: typing a tag into the add row records the resource, refills the
// grid below it and moves the cursor to the new add row; a refused edit records nothing.
TEST_F(ResourcePageTest, GridEditsReachTheTools)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "resources");
    auto* page = new qoResourcePage(frame);
    frame->SetClientSize(900, 240);
    frame->Show();
    page->Show(true);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxGrid* grid = page->ResourceGrid();
    // SetCellValue changes the cell without sending an event, so the change event a user's edit
    // would raise is sent by hand. The events are then run until the page has reacted.
    auto edit = [&](wxGrid* g, int r, int c, const char* text) {
        g->SetCellValue(r, c, wxString::FromUTF8(text));
        wxGridEvent changed(g->GetId(), wxEVT_GRID_CELL_CHANGED, g, r, c);
        g->GetEventHandler()->ProcessEvent(changed);
        return RunEventsUntilSettled();
    };
    ASSERT_TRUE(edit(grid, 2, 0, "Crane"));
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(grid->GetCellValue(2, 0), "Crane");
    EXPECT_EQ(grid->GetCellValue(3, 0), "...");
    EXPECT_EQ(grid->GetGridCursorRow(), 3);
    ASSERT_TRUE(edit(grid, 2, 3, "-3"));
    EXPECT_EQ(LastPrompt(), 985);
    // The edit had put "-3" in the cell; the old price shows that the page filled it again from
    // the document.
    EXPECT_EQ(grid->GetCellValue(2, 3), "0.00");
    EXPECT_EQ(Steps(), 1u);
    // Destroy puts off the deletion of a frame, so the events are run once more to let it and the
    // page go before TearDown.
    frame->Destroy();
    RunEventsUntilSettled();
}

}  // namespace

TEST(ScreenshotResourcePage, CostsInEnglishAndArabic)
{
    // This test has no fixture to keep the global, so it saves and restores it itself.
    const int32_t decimals = g_decimals;
    g_decimals = 2;
    PictureInBothScripts(
        "resources", wxSize(1000, 220),
        [] {
            ScheduleProject project;
            GridEditRun(ResourceGridEdit(g_document, 2, 0, "Crane"));
            GridEditRun(ResourceGridEdit(g_document, 2, 3, "10"));
            GridEditRun(ResourceGridEdit(g_document, 2, 4, "15"));
            ResourceGridSelect(g_document, 2);
            GridEditRun(AssignmentGridEdit(g_document, 1, 0, ResourceTaskLabel(project.foundations)));
            GridEditRun(AssignmentGridEdit(g_document, 2, 0, ResourceTaskLabel(project.walls)));
            // The price kind is taken from the messages and not typed in English, so that the edit
            // also matches when the language is Arabic.
            GridEditRun(AssignmentGridEdit(g_document, 2, 1, GridMessage(760)));
            GridEditRun(AssignmentGridEdit(g_document, 2, 2, "2"));
        },
        [](wxWindow* frame) -> wxWindow* { return new qoResourcePage(frame); },
        [](wxWindow* page) {
            EXPECT_EQ(static_cast<qoResourcePage*>(page)->ResourceGrid()->GetCellValue(2, 7), "80.00");
        });
    g_decimals = decimals;
}
