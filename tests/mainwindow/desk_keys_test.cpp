// The main window's keys as the toolkit delivers them: the keys that edit text stay with
// the field being edited, and a command gives the same result from its key, its menu item
// and its button whichever view drew last.
#include <cstring>

#include <wx/grid.h>
#include <wx/textctrl.h>

#include "base/view_bits.h"
#include "desk_commands_support.h"
#include "mainwindow/accelerators.h"
#include "model/wall.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script_windows/qoPromptPage.h"
#include "script_windows/qoScriptPage.h"
#include "tests/inspector/grid_typing.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

namespace {

class DeskKeysTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        savedHooks_ = g_scriptPorts.document;
        // Script primitives record their steps in the journal, as the application has them.
        g_scriptPorts.document.recordStep = PostedStepRecord;
    }
    void TearDown() override
    {
        g_scriptPorts.document = savedHooks_;
        DeskCommandsTest::TearDown();
    }

private:
    ScriptDocumentHooks savedHooks_{};
};

void AddWalls(int count)
{
    for (int k = 0; k < count; ++k) {
        WallRecord* wall = WallCopy(g_document->wallTemplate);
        const Vec4 a = Vec4Make(k * 0.5, 0, 0), b = Vec4Make(k * 0.5, 3 + k % 7, 0);
        WallSetEnds(wall, &a, &b);
        WallLink(wall);
    }
}

void PaintNow(wxWindow* window)
{
    window->Refresh();
    window->Update();
}

bool SameTransform(const ViewTransform& a, const ViewTransform& b)
{
    for (int k = 0; k < 16; ++k)
        if (std::abs(a.view.m[k] - b.view.m[k]) > 1e-9) return false;
    return true;
}


// Exhaustive fits the plan through the plan's own projection, from its key, its menu item
// and its tools-pane button alike, whichever view painted last with the shared context.
TEST_F(DeskKeysTest, ExhaustiveFitsThePlanTheSameWayWhicheverViewDrewLast)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    AddWalls(200);
    ASSERT_TRUE(RunEventsUntilSettled());
    const ViewTransform start = g_document->transforms[0];
    wxWindow* plan = d->GetFloorCanvas();

    PaintNow(plan);
    Choose(d, TOOL_EXHAUSTIVE);
    const ViewTransform fitted = g_document->transforms[0];
    ASSERT_FALSE(SameTransform(fitted, start)) << "the plan was fitted to its walls";

    enum Path { MENU, KEY, BUTTON };
    for (wxWindow* last : std::initializer_list<wxWindow*>{plan, d->GetModelCanvas(), d->GetElevationCanvas()}) {
        for (Path path : {MENU, KEY, BUTTON}) {
            SCOPED_TRACE(testing::Message() << (last == plan ? "plan" : last == d->GetModelCanvas() ? "3D" : "facade")
                                            << " drew last, path " << path);
            g_document->transforms[0] = start;
            g_document->currentTool = TOOL_SELECTION;
            PaintNow(plan);
            PaintNow(last);
            switch (path) {
            case MENU: Choose(d, TOOL_EXHAUSTIVE); break;
            case KEY: EXPECT_EQ(PressKey(plan, wxACCEL_CTRL, 'A'), KEY_RAN_COMMAND); break;
            case BUTTON: {
                wxCommandEvent press(wxEVT_BUTTON, TOOL_EXHAUSTIVE);
                press.SetEventObject(d);
                d->ProcessWindowEvent(press);
                break;
            }
            }
            EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE);
            EXPECT_TRUE(SameTransform(g_document->transforms[0], fitted));
        }
    }
}

TEST(KeyEditsText, TypingAndTheEditingKeysBelongToTheField)
{
    const int CTRL = wxACCEL_CTRL, ALT = wxACCEL_ALT, SHIFT = wxACCEL_SHIFT;
    const struct {
        int flags;
        int key;
        bool edits;
    } cases[] = {
        {CTRL, 'A', true},          {CTRL, 'C', true},          {CTRL, 'V', true},
        {CTRL, 'X', true},          {CTRL, 'Z', true},          {CTRL, 'Y', true},
        {CTRL | SHIFT, 'Z', true},  {0, 'A', true},             {SHIFT, 'Q', true},
        {0, WXK_DELETE, true},      {0, WXK_BACK, true},        {0, '7', true},
        {CTRL, 'S', false},         {CTRL, 'E', false},         {CTRL, 'T', false},
        {ALT, 'A', false},          {ALT, 'R', false},          {CTRL | ALT, 'A', false},
        {CTRL | ALT, 'W', false},   {CTRL | ALT | SHIFT, 'C', false},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyEditsText(c.flags, c.key), c.edits) << c.flags << " " << c.key;
}

// With a cell of the inspector being edited, the keys that edit text reach its field in
// both key columns, whatever the table binds to them: the plan keeps its zoom and no
// command runs. The table's other keys still run their command from the field, and with
// the focus in the plan Ctrl+A zooms.
TEST_F(DeskKeysTest, TextKeysStayWithTheInspectorCellBeingEdited)
{
    for (int32_t language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        AddWalls(20);
        Choose(d, TOOL_WALL);
        ASSERT_TRUE(RunEventsUntilSettled());
        const ViewTransform start = g_document->transforms[0];
        const uint32_t steps = g_document->journal->count;
        wxTextCtrl* field = EditInspectorCell(d->GetParameterPage());
        ASSERT_NE(field, nullptr);
        const int CTRL = wxACCEL_CTRL;
        const int keys[][2] = {{CTRL, 'A'}, {CTRL, 'C'}, {CTRL, 'V'}, {CTRL, 'X'}, {CTRL, 'Z'},
                               {CTRL, 'Y'}, {0, 'N'},     {0, WXK_DELETE}, {0, WXK_BACK}};
        for (const auto& k : keys) {
            EXPECT_EQ(PressKey(field, k[0], k[1]), KEY_REACHED_WINDOW) << k[0] << " " << char(k[1]);
            EXPECT_EQ(g_document->currentTool, TOOL_WALL) << char(k[1]);
        }
        EXPECT_TRUE(SameTransform(g_document->transforms[0], start)) << "the plan keeps its zoom";
        EXPECT_EQ(g_document->journal->count, steps);
        EXPECT_TRUE(d->GetParameterPage()->GetGrid()->IsCellEditControlShown()) << "the cell is still being edited";

        // Another key of the table runs its command from the field: Rotation.
        EXPECT_EQ(PressKey(field, wxACCEL_ALT, language == 1 ? 'V' : 'R'), KEY_RAN_COMMAND);
        EXPECT_EQ(g_document->currentTool, TOOL_ROTATION);
        // A menu item of the same command as a declined key still runs it.
        Choose(d, TOOL_EXHAUSTIVE);
        EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE);

        g_document->currentTool = TOOL_SELECTION;
        g_document->transforms[0] = start;
        EXPECT_EQ(PressKey(d->GetFloorCanvas(), CTRL, 'A'), KEY_RAN_COMMAND);
        EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE);
        EXPECT_FALSE(SameTransform(g_document->transforms[0], start)) << "Ctrl+A in the plan zooms";
    }
}

// The console's line and the script editor keep their editing keys too: Ctrl+Z there
// undoes nothing of the model, Ctrl+A zooms nothing, and the script editor's own keys
// select its text.
TEST_F(DeskKeysTest, TextKeysStayWithTheConsoleAndTheScriptEditor)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    AddWalls(20);
    EvaluateScript("(إنارة 0 1 2 3)", 0);  // a lamp: one step of the journal
    Choose(d, CMD_SCRIPT_PAGE);
    ASSERT_TRUE(RunEventsUntilSettled());
    ASSERT_NE(JournalFindLastApplied(), nullptr);
    const Transaction* step = JournalFindLastApplied();
    g_document->currentTool = TOOL_SELECTION;
    const ViewTransform start = g_document->transforms[0];

    qoScriptCtrl* editor = d->GetScriptPage()->GetEditor();
    editor->SetValue("(+ 1 2)");
    editor->SetInsertionPoint(0);
    wxTextCtrl* console = d->GetPromptPage()->GetInputLine();
    console->ChangeValue("(* 3 4)");
    for (wxWindow* field : std::initializer_list<wxWindow*>{console, editor}) {
        for (int key : {'Z', 'Y', 'A', 'C'}) {
            SCOPED_TRACE(testing::Message() << (field == console ? "console " : "script editor ") << char(key));
            PressKey(field, wxACCEL_CTRL, key);
            EXPECT_EQ(JournalFindLastApplied(), step) << "the model's step is not undone";
            EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
            EXPECT_TRUE(SameTransform(g_document->transforms[0], start));
        }
    }
    EXPECT_EQ(editor->GetStringSelection(), "(+ 1 2)") << "Ctrl+A selected the script";
    EXPECT_EQ(console->GetValue(), "(* 3 4)");
}

}  // namespace
