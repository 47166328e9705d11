// What the inspector shows as the selection changes under the user's clicks and undos: the
// form of what stays selected, or the Selection form saying that nothing is, never the
// form of an object that has left the selection or the model.
#include "model/messages.h"
#include "model/wall.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/journal.h"

namespace {

class InspectorSelection : public InspectorWindow<InspectorTest> {
protected:
    // Walls far from the fixture's elements, one above the other.
    WallRecord* south = nullptr;
    WallRecord* north = nullptr;

    void SetUp() override
    {
        InspectorWindow::SetUp();
        OpenInspector(wxSize(340, 500));
        ASSERT_NO_FATAL_FAILURE(ShowFrame());
        GestureDriver::Prepare();
        south = AddWall(40, 40, 46, 40);
        north = AddWall(40, 44, 46, 44);
        g_document->currentTool = TOOL_SELECTION;
        Refresh();
    }
    void TearDown() override
    {
        GestureDriver::Restore();
        InspectorWindow::TearDown();
    }

    // The inspector fills again when the kernel asks for it, as the main window wires it.
    void Refresh()
    {
        page->RefreshParameterPage();
        RunEventsUntilSettled();
    }
    void Dispatched(const std::function<void()>& step)
    {
        const int before = fake.parameterPageUpdates;
        step();
        if (fake.parameterPageUpdates != before) Refresh();
    }
    // A click of the selection tool in the plan: hover, press, release at one point.
    void Click(double x, double y)
    {
        Dispatched([&] {
            g_document->currentTool = TOOL_SELECTION;
            GestureDriver::Send(3, x, y);
            GestureDriver::Send(0, x, y);
            GestureDriver::Send(2, x, y);
        });
    }
    // Undo as the main window's command runs it: tool 3 once, the user's tool kept.
    void Undo()
    {
        Dispatched([&] {
            const int32_t saved = g_document->currentTool;
            g_document->currentTool = TOOL_UNDO;
            ToolDispatcher(0, 0, 2);
            g_document->currentTool = saved;
        });
    }
    wxString Title() const { return page->GetGrid()->GetCellValue(0, 0); }
    wxString LastRowText() const
    {
        wxGrid* g = page->GetGrid();
        return g->GetCellValue(g->GetNumberRows() - 1, 0);
    }
    bool SaysNothingIsSelected() const { return LastRowText() == wxString(GetMessageRaw(1313)); }
};

TEST_F(InspectorSelection, ShowsWhatStaysSelectedOrSaysNothingIs)
{
    const wxString wall = GetMessageRaw(209);  // the wall form's title
    const wxString selection = GetMessageRaw(59);
    EXPECT_EQ(Title(), selection);
    EXPECT_TRUE(SaysNothingIsSelected()) << "the empty state says so";

    struct Case {
        const char* what;
        double x, y;
        WallRecord* shown;  // null: the Selection form
        int32_t prompt;
    };
    const Case cases[] = {
        {"the south wall selected", 43, 40, south, 63},
        {"the north wall added", 43, 44, north, 63},
        {"the north wall clicked again: the south one stays", 43, 44, south, 1312},
        {"the south wall clicked again: nothing stays", 43, 40, nullptr, 1312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(c.x, c.y);
        EXPECT_EQ(fake.prompts.back().message, c.prompt);
        if (c.shown) {
            EXPECT_EQ(Title(), wall);
            EXPECT_EQ(page->GetForm().shownId, c.shown->id);
            EXPECT_FALSE(SaysNothingIsSelected());
        } else {
            EXPECT_EQ(Title(), selection);
            EXPECT_TRUE(SaysNothingIsSelected());
            EXPECT_TRUE(page->GetGrid()->IsReadOnly(page->GetGrid()->GetNumberRows() - 1, 0));
        }
    }
}

// A wall drawn, selected, then undone leaves the model: the inspector no longer shows it.
TEST_F(InspectorSelection, UndoOfASelectedCreationLeavesTheEmptyState)
{
    g_document->currentTool = TOOL_WALL;
    GestureDriver::Drag(50, 50, 55, 50);
    WallRecord* drawn = ListItemAs<WallRecord>(floor->walls, floor->walls->count - 1);
    Click(52, 50);
    ASSERT_EQ(drawn->selected, 1);
    EXPECT_EQ(page->GetForm().shownId, drawn->id);
    Undo();
    EXPECT_EQ(ListIndexOf(floor->walls, drawn), -1);
    EXPECT_EQ(Title(), wxString(GetMessageRaw(59)));
    EXPECT_NE(page->GetForm().shownId, drawn->id);
    EXPECT_TRUE(SaysNothingIsSelected());
}

// Pictures of the empty Selection form in English and Arabic; looked at, not compared.
class ScreenshotInspectorSelection : public InspectorSelection {};

TEST_F(ScreenshotInspectorSelection, EmptySelectionInEnglishAndArabic)
{
    InEnglishAndArabic([this] {
        EXPECT_TRUE(SaysNothingIsSelected());
        EXPECT_FALSE(SaveScreenshot(frame, language == 1 ? "inspector_nothing_selected_arabic"
                                                         : "inspector_nothing_selected_english").empty());
    });
}

}  // namespace
