// The group page: its grid, the tool each edited cell posts, the edits carried out and
// undone through the journal, and the page itself on screen.
#include <wx/frame.h>

#include "base/tool_ids.h"
#include "model/group.h"
#include "model/messages.h"
#include "pages/planning/group_page.h"
#include "tests/gui_support/screen.h"
#include "tests/pages/planning/planning_page_fixture.h"

namespace {

// Follows group edits from a typed cell to the document and back to the grid. GroupPageEdit turns
// a cell and its text into a GridEdit, Run carries it out as a journal step, and GroupPageFill
// lays the document out again. Some tests only compare the planned edit, others run it and undo
// it, and the last ones drive the real page. Rows are the header, one per group and a final add
// row; columns are the tag, the visibility box, the fields and the dots, so the meaning of a cell
// shifts as groups and fields are added.
class GroupPageTest : public PlanningPageTest {
protected:
    // Reads the head of the list on each call, so it needs at least one group; the record still
    // belongs to the document.
    GroupRecord* First() { return static_cast<GroupRecord*>(g_document->groups->head->item); }
};

TEST_F(GroupPageTest, SingleGroupWithoutFields)
{
    // Written straight into the record, past the tools, so the journal gets no step for it.
    std::snprintf(First()->name, sizeof First()->name, "-");
    const GridFill fill = GroupPageFill(g_document);
    // One group without fields gives 1 + 2 rows and 0 + 3 columns: even then there is a column for
    // the dots that take a first field.
    ASSERT_EQ(fill.rows, 3);
    ASSERT_EQ(fill.columns, 3);
    const struct {
        int32_t r, c;
        const char* text;
        GridCellLook look;
    } cells[] = {
        {0, 0, "Tag", GRID_HEADER}, {0, 1, "\u263C", GRID_HEADER}, {0, 2, "_1", GRID_HEADER},
        {1, 0, "-", GRID_EDIT},     {1, 1, "1", GRID_CHECK},       {1, 2, "...", GRID_EDIT},
        {2, 0, "...", GRID_EDIT},   {2, 1, "", GRID_PLAIN},        {2, 2, "", GRID_PLAIN},
    };
    for (const auto& cell : cells) {
        EXPECT_EQ(fill.At(cell.r, cell.c).text, cell.text) << cell.r << "," << cell.c;
        EXPECT_EQ(fill.At(cell.r, cell.c).look, cell.look) << cell.r << "," << cell.c;
    }
    EXPECT_EQ(fill.columnWidths[1], 20);
}

TEST_F(GroupPageTest, WidestGroupSetsTheColumnsAndReservedNamesAreBlue)
{
    // The tag is the text of a program message, which is what earns the cell its reserved look
    // below.
    Run(GridPost(TOOL_GROUP_INSERTION, 0, 0, std::string(wxString(GetMessageRaw(937)).utf8_str())));
    // For the field tools x is the field number and y the group counted from 0, so both fields go
    // to the second group, shown in row 2.
    Run(GridPost(TOOL_FIELD_INSERTION, 0, 1, "width"));
    Run(GridPost(TOOL_FIELD_INSERTION, 0, 1, "height"));
    ASSERT_EQ(Steps(), 3u);
    const GridFill fill = GroupPageFill(g_document);
    EXPECT_EQ(fill.rows, 4);
    // The widest group sets the width: two fields + 3 = 5 columns. The first group has no fields,
    // so its dots stay in column 2 and the cells after them are plain.
    EXPECT_EQ(fill.columns, 5);
    EXPECT_EQ(fill.At(2, 0).look, GRID_RESERVED);
    EXPECT_EQ(fill.At(2, 2).text, "width");
    EXPECT_EQ(fill.At(2, 4).text, "...");
    EXPECT_EQ(fill.At(1, 2).text, "...");
    EXPECT_EQ(fill.At(1, 3).look, GRID_PLAIN);
    EXPECT_EQ(fill.At(0, 4).text, "_3");
}

TEST_F(GroupPageTest, EditedCellsPostTheirTools)
{
    Run(GridPost(TOOL_FIELD_INSERTION, 0, 0, "colour"));  // the first group: one field
    // The table keeps only a pointer to this text, so the string must outlive the loop.
    const std::string tooLong(300, 'a');
    // The edits are planned but not run, so each case sees one group with the field "colour" in
    // column 2 and the dots in column 3. Blanks around a text are cut before it is judged, which
    // makes "  " count as emptied. A cleared check box arrives as "" and is posted as "0".
    const EditCase cases[] = {
        {"a tag over the last row's dots adds a group", 2, 0, "  doors ", TOOL_GROUP_INSERTION, 0, 0, "doors", 0},
        {"an emptied last row adds nothing", 2, 0, "  ", 0, 0, 0, "", 0},
        {"the last row's other cells are read-only", 2, 1, "x", 0, 0, 0, "", 0},
        {"a new tag renames", 1, 0, "walls", TOOL_GROUP_RENAME, 0, 0, "walls", 0},
        {"an emptied tag removes the group", 1, 0, "", TOOL_GROUP_REMOVE, 0, 0, "", 0},
        {"the check box sets the visibility", 1, 1, "1", TOOL_GROUP_CHANGE_2, 0, 0, "1", 0},
        {"the cleared check box hides", 1, 1, "", TOOL_GROUP_CHANGE_2, 0, 0, "0", 0},
        {"a field name renames field 1", 1, 2, "hue", TOOL_FIELD_UPDATE, 1, 0, "hue", 0},
        {"an emptied field name removes it", 1, 2, "", TOOL_FIELD_REMOVE, 1, 0, "", 0},
        {"the row's dots add a field", 1, 3, "size", TOOL_FIELD_INSERTION, 2, 0, "size", 0},
        {"emptied dots add no field", 1, 3, "", 0, 0, 0, "", 0},
        {"the header never posts", 0, 0, "Tag", 0, 0, 0, "", 0},
        {"a text longer than the tools take is dropped", 1, 0, tooLong.c_str(), 0, 0, 0, "", 0},
    };
    for (const EditCase& c : cases) ExpectEdit(c, GroupPageEdit(g_document, c.row, c.column, c.text));
}

TEST_F(GroupPageTest, EditsAreUndoableSteps)
{
    Run(GroupPageEdit(g_document, 2, 0, "doors"));
    ASSERT_EQ(g_document->groups->count, 2u);
    // A group just added becomes the current one.
    EXPECT_EQ(g_document->currentGroup, g_document->groups->tail->item);
    Run(GroupPageEdit(g_document, 2, 2, "width"));  // the dots of the new group
    Run(GroupPageEdit(g_document, 2, 0, "-"));      // already a tag: refused
    // The refusal reaches the user as a prompt and leaves no step, so the count stays at the two
    // edits that took.
    EXPECT_EQ(LastPrompt(), 953);
    EXPECT_EQ(Steps(), 2u);
    Run(GroupPageEdit(g_document, 3, 0, ""));  // an emptied add cell
    EXPECT_EQ(g_document->groups->count, 2u);
    EXPECT_EQ(Steps(), 2u);
    // Steps are undone newest first: the field "width" goes, then the group "doors".
    UndoTransaction();
    EXPECT_EQ(static_cast<GroupRecord*>(g_document->groups->tail->item)->fields->count, 0u);
    UndoTransaction();
    EXPECT_EQ(g_document->groups->count, 1u);
}

TEST_F(GroupPageTest, SelectionChoosesTheGroupAndTheDistributionField)
{
    Run(GroupPageEdit(g_document, 2, 0, "doors"));
    Run(GroupPageEdit(g_document, 2, 2, "width"));
    const struct {
        int32_t row, column;
        bool taken;
        int32_t field;
    } cases[] = {{1, 0, true, 0}, {2, 2, true, 1}, {2, 1, true, 0}, {2, 3, true, 0}, {0, 2, false, 0}, {3, 0, false, 0}};
    for (const auto& c : cases) {
        // Cleared before each case, so that the 1 chosen by cell (2, 2) is not carried into the
        // next. Only a cell holding a field gives a number; the tag, the box and the dots give 0.
        g_distribution.field = 0;
        EXPECT_EQ(GroupPageSelect(g_document, c.row, c.column), c.taken) << c.row << "," << c.column;
        EXPECT_EQ(g_distribution.field, c.field) << c.row << "," << c.column;
    }
    // The header and the add row came last and were not taken, so the group chosen before them is
    // still current.
    EXPECT_EQ(g_document->currentGroup, g_document->groups->tail->item);
}

// The page on screen: a tag typed into the grid becomes an undoable rename and the grid
// shows the document again once the edit is over.
TEST_F(GroupPageTest, GridEditReachesTheToolsAndRefills)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "groups");
    auto* page = new qoGroupPage(frame);
    frame->SetClientSize(400, 200);
    frame->Show();
    page->Show(true);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxGrid* grid = page->Grid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    // SetCellValue sends no change event of its own, so the event that ends a user's edit is sent
    // by hand.
    grid->SetCellValue(1, 0, " walls ");
    wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 1, 0);
    grid->GetEventHandler()->ProcessEvent(changed);
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_STREQ(First()->name, "walls");
    EXPECT_EQ(grid->GetCellValue(1, 0), "walls");
    grid->SetCellValue(2, 0, "");
    wxGridEvent emptied(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 2, 0);
    grid->GetEventHandler()->ProcessEvent(emptied);
    ASSERT_TRUE(RunEventsUntilSettled());
    // Nothing was posted for the emptied add cell, yet the grid is filled again and the dots
    // return; the single step is the rename.
    EXPECT_EQ(grid->GetCellValue(2, 0), "...");
    EXPECT_EQ(g_document->groups->count, 1u);
    EXPECT_EQ(Steps(), 1u);
    // The window is deleted while events run, so this comes before TearDown destroys the document.
    frame->Destroy();
    RunEventsUntilSettled();
}

}  // namespace

TEST(ScreenshotGroupPage, GroupsInEnglishAndArabic)
{
    PictureInBothScripts(
        "groups", wxSize(500, 160),
        [] {
            // Each edit is planned after the one before has run: the new group has to exist before
            // row 2 takes fields, and once "U-value" fills column 2 its dots are in column 3.
            GridEditRun(GroupPageEdit(g_document, 1, 2, "colour"));
            GridEditRun(GroupPageEdit(g_document, 2, 0, GridMessage(853)));
            GridEditRun(GroupPageEdit(g_document, 2, 2, "U-value"));
            GridEditRun(GroupPageEdit(g_document, 2, 3, "area"));
        },
        [](wxWindow* frame) -> wxWindow* { return new qoGroupPage(frame); },
        [](wxWindow* page) { EXPECT_EQ(static_cast<qoGroupPage*>(page)->Grid()->GetNumberRows(), 4); });
}
