// The script windows wired to a real document and interpreter: the console's round trip,
// the editor's colours, parenthesis selection, read-out and paste, and the variables
// page's rows and slider.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "../app/app_test_support.h"
#include "../mainwindow/project_fixture.h"
#include "app/forwarders.h"
#include "app/status_services.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "mainwindow/command_ids.h"
#include "model/messages.h"
#include "model/selection.h"
#include "script/qoPromptPage.h"
#include "script/qoScriptPage.h"
#include "script/qoVariationPage.h"
#include "script/script_runner.h"
#include "tests/gui_support/screen.h"
#include "tools/journal.h"

namespace {

// A shown frame holding one page, over a fresh document.
template <typename Page>
struct PageFrame {
    // Declared first so that it exists before the window is built, and outlives it: the
    // destructor's body destroys the frame before any member goes.
    ProjectDocument document;
    wxFrame* frame = nullptr;
    Page* page = nullptr;

    // The journal is installed before the page exists, and the frame gets its layout direction
    // before the page is created, so the page is built under a parent that already reads the right
    // way. The frame owns the page, as any wxWidgets parent owns its children; nothing here
    // deletes it directly.
    explicit PageFrame(int id)
    {
        JournalInstall();
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(420, 520));
        frame->SetLayoutDirection(g_language == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
        page = new Page(frame, id);
        frame->Show();
        EXPECT_TRUE(RunEventsUntilSettled());
    }
    // Destroy() on a top-level window only queues it for deletion. The idle pass carries the
    // deletion out, so the frame and its page are gone while the document is still there.
    ~PageFrame()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
};

// Types a line and sends it. ChangeValue raises no text event, so the Enter event made here is the
// only one the console gets, and ProcessEvent runs its handlers before returning: callers can
// check the log at once.
void PressEnter(wxTextCtrl* input, const wxString& text)
{
    input->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, input->GetId());
    enter.SetEventObject(input);
    input->GetEventHandler()->ProcessEvent(enter);
}

// Holds the global state the windows lean on. Language 2 (English) is forced for fixed texts, and
// TearDown clears the console sink and the inspection switch even when an assertion ended the test
// early.
class ScriptWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        g_language = 2;
        InstallInterfaceServices();
        ScriptInstallServices();
    }
    void TearDown() override
    {
        g_scriptConsoleSink = nullptr;
        g_displayFlags.inspection = 0;
        ServicesReset();
        g_language = savedLanguage_;
    }
    int32_t savedLanguage_ = 2;
};

TEST_F(ScriptWindowsTest, ConsoleEchoesTheLineAndItsValueOnOneLine)
{
    ProjectDocument document;
    TestDesk desk;
    g_scriptConsoleSink = AppendConsoleLine;
    qoPromptPage* console = desk.desk->GetPromptPage();
    ASSERT_NE(console, nullptr);
    wxTextCtrl* log = console->GetOutputLog();
    wxTextCtrl* input = console->GetInputLine();

    PressEnter(input, "   ");
    EXPECT_EQ(input->GetValue(), "   ") << "a blank line stays in the input";
    EXPECT_EQ(log->GetValue(), "");

    PressEnter(input, "  (+ 1 2)  ");
    EXPECT_EQ(input->GetValue(), "");
    const wxString once = log->GetValue();
    ASSERT_TRUE(once.StartsWith("(+ 1 2): ")) << once;
    // The echo "(+ 1 2)" is 7 characters and ": " is 2 more, so the value starts at offset 9. The
    // ASSERT above guarantees that prefix.
    const wxString value = once.Mid(9);
    EXPECT_TRUE(value.StartsWith("3")) << once;
    // Find gives the first newline. If that is also the last character, the value has no other
    // line break and does end its line.
    EXPECT_EQ(value.Find('\n'), static_cast<int>(value.length()) - 1) << "one line: " << once;

    // Two expressions: the second value on a line of its own.
    PressEnter(input, "1 2");
    // Skipping the length of the first exchange leaves just this one: two newlines, one ending the
    // echo with the first value and one ending the second value.
    EXPECT_EQ(log->GetValue().Mid(once.length()).Freq('\n'), 2u) << log->GetValue();

    console->ClearConsoleOutput();
    EXPECT_EQ(log->GetValue(), "");
}

TEST_F(ScriptWindowsTest, EditorColoursCommentsAndSelectsTheExpressionAtTheCaret)
{
    PageFrame<qoScriptPage> window(2000);
    std::strcpy(g_document->scriptText, "(a (b) c)\n; note\nd \"x;y\" e");
    window.page->Reload();
    qoScriptCtrl* editor = window.page->GetEditor();
    ASSERT_EQ(editor->GetValue(), wxString::FromUTF8(g_document->scriptText));

    // Offsets in the text above: 0 and 4 lie in the expression, 10 is the semicolon that opens the
    // comment and 15 its last letter, 17 is the "d" after the line break. 21 is the semicolon
    // inside the quotes, also expected blue.
    const struct {
        long position;
        wxColour colour;
    } probes[] = {{0, *wxBLACK}, {4, *wxBLACK}, {10, *wxBLUE}, {15, *wxBLUE}, {17, *wxBLACK}, {21, *wxBLUE}};
    for (const auto& probe : probes) {
        wxRichTextAttr attr;
        ASSERT_TRUE(editor->GetStyle(probe.position, attr)) << probe.position;
        EXPECT_EQ(attr.GetTextColour(), probe.colour) << probe.position;
    }

    // Off, the switch keeps the caret's expression unselected.
    editor->SetInsertionPoint(3);
    editor->MatchParenthesis();
    EXPECT_FALSE(editor->HasSelection());
    g_displayFlags.inspection = 1;
    // Offset 3 is just before the inner parenthesis, so the innermost pair "(b)" is selected;
    // offset 0 below is before the outer one and selects the whole of "(a (b) c)".
    editor->SetInsertionPoint(3);
    editor->MatchParenthesis();
    EXPECT_EQ(editor->GetStringSelection(), "(b)");
    editor->SetInsertionPoint(0);
    window.page->UpdateBraceMatch();
    EXPECT_EQ(editor->GetStringSelection(), "(a (b) c)");
    g_displayFlags.inspection = 0;
    // The selection from the step before is still there, so this checks that updating with the
    // switch off removes it rather than merely adding none.
    window.page->UpdateBraceMatch();
    EXPECT_FALSE(editor->HasSelection());
}

TEST_F(ScriptWindowsTest, EditorReadoutCountsLinesAndColumnsFromZero)
{
    PageFrame<qoScriptPage> window(2000);
    std::strcpy(g_document->scriptText, "ab\ncd\nefgh\n");
    window.page->Reload();
    // Static because the service is a plain function pointer: the lambda cannot capture locals.
    // The view kind is read inside the callback, so the check is on its value during the call, not
    // after it.
    static Vec4 shown;
    static int32_t kindSeen;
    g_services.ShowPointerReadout = [](const Vec4* point) {
        shown = *point;
        kindSeen = g_document->activeViewKind;
    };
    qoScriptCtrl* editor = window.page->GetEditor();
    const struct {
        long insertion;
        double line, column;
    } cases[] = {{6, 2, 0}, {9, 2, 2}};
    for (const auto& c : cases) {
        editor->SetInsertionPoint(c.insertion);
        // The caret is moved by code, so the key release that asks for a new read-out is made by
        // hand. The read-out carries the line in x and the column in y.
        wxKeyEvent up(wxEVT_KEY_UP);
        up.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(up);
        EXPECT_EQ(shown.x, c.line) << c.insertion;
        EXPECT_EQ(shown.y, c.column) << c.insertion;
        EXPECT_EQ(kindSeen, 0x40);
    }
}

TEST_F(ScriptWindowsTest, PasteRecoloursAndLeavesTheCaretWhereItEnded)
{
    PageFrame<qoScriptPage> window(2000);
    std::strcpy(g_document->scriptText, "(a)\n(b)");
    window.page->Reload();
    qoScriptCtrl* editor = window.page->GetEditor();
    // "(a)" and its newline take 4 characters, so the paste lands at the start of the second line
    // and pushes "(b)" down.
    editor->SetInsertionPoint(4);
    const wxString pasted = "; pasted comment\n";
    editor->WriteText(pasted);
    wxCommandEvent changed(wxEVT_TEXT, editor->GetId());
    changed.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(changed);

    const std::string expected = std::string("(a)\n") + pasted.utf8_str().data() + "(b)";
    EXPECT_EQ(std::string(g_document->scriptText), expected);
    // The pasted text is 17 characters, so the caret belongs at 21, just before "(b)". Recolouring
    // must not move it from there.
    EXPECT_EQ(editor->GetInsertionPoint(), 4 + static_cast<long>(pasted.length()));
    wxRichTextAttr attr;
    ASSERT_TRUE(editor->GetStyle(5, attr));
    EXPECT_EQ(attr.GetTextColour(), *wxBLUE) << "the pasted comment is coloured";
    EXPECT_EQ(JournalIsModified(), 1) << "the script is saved with the project";
}

// At namespace scope so that the captureless lambdas, the service and the wait condition, can
// reach it. It is zeroed right before the drag, so earlier runs are not counted.
int s_modelRuns = 0;

TEST_F(ScriptWindowsTest, VariablesPageShowsTheVariablesAndFoldsSliderDrags)
{
    PageFrame<qoVariationPage> window(3500);
    g_services.RunModelProcedure = [] { ++s_modelRuns; };
    qoVariationPage* page = window.page;
    page->Show(true);
    ASSERT_EQ(page->GetRowCount(), 12u);
    for (size_t k = 0; k < page->GetRowCount(); ++k) {
        // The slider holds hundredths of the variable: 1.00 stands at 100, and 0.25 will stand at
        // 25.
        EXPECT_EQ(page->GetEntry(k)->GetValue(), "1.00") << k;
        EXPECT_EQ(page->GetSlider(k)->GetValue(), 100) << k;
        EXPECT_TRUE(page->GetLabel(k)->GetLabel().EndsWith(wxString::Format(" %zu", k + 1))) << k;
    }
    // Building and filling the page must not count as an edit, or opening it would mark the
    // project as changed.
    EXPECT_EQ(JournalIsModified(), 0);

    // A drag: thumb steps one after the other, before the view could repaint.
    s_modelRuns = 0;
    wxSlider* slider = page->GetSlider(2);
    // The four steps are sent without returning to the event loop. The variable and its entry must
    // follow at once, while the model procedure may run just once for all of them.
    for (int position : {90, 70, 50, 25}) {
        slider->SetValue(position);
        wxScrollEvent step(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxHORIZONTAL);
        step.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(step);
    }
    EXPECT_DOUBLE_EQ(g_variables[2], 0.25);
    EXPECT_EQ(page->GetEntry(2)->GetValue(), "0.25");
    ASSERT_TRUE(RunEventsUntil([] { return s_modelRuns > 0; }));
    // The wait above ends at the first run. Draining the remaining events gives a surplus run the
    // chance to happen before the count is checked.
    EXPECT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(s_modelRuns, 1) << "the drag ran the model procedure once";
    EXPECT_EQ(JournalIsModified(), 1) << "variables are saved with the project";

    // Typing: a good value moves the slider; a typo keeps the value and the text.
    wxTextCtrl* entry = page->GetEntry(2);
    // SetValue, unlike ChangeValue, raises the text event, so this goes through the page's handler
    // as typing does. The comma is taken as a decimal separator: "0,3" gives 0.3 and slider
    // position 30.
    entry->SetValue("0,3");
    EXPECT_DOUBLE_EQ(g_variables[2], 0.3);
    EXPECT_EQ(page->GetSlider(2)->GetValue(), 30);
    entry->SetValue("0,3x");
    EXPECT_DOUBLE_EQ(g_variables[2], 0.3);
    EXPECT_EQ(entry->GetValue(), "0,3");
    // This one is a well-formed number, yet the variable stays at 0.3: being readable is not
    // enough for a value to be accepted.
    entry->SetValue("7");
    EXPECT_DOUBLE_EQ(g_variables[2], 0.3);
    entry->SetValue("");
    EXPECT_DOUBLE_EQ(g_variables[2], 0.0) << "an emptied entry reads as 0";
    EXPECT_EQ(page->GetSlider(2)->GetValue(), 0);
}

TEST_F(ScriptWindowsTest, MainWindowShowsTheScriptPageAndTheVariablesPageWhenAskedFor)
{
    ProjectDocument document;
    std::strcpy(g_document->scriptText, "(define shown 1)");
    TestDesk desk;
    ASSERT_NE(desk.desk->GetScriptPage(), nullptr);
    EXPECT_FALSE(desk.desk->GetScriptPage()->IsShown());
    wxCommandEvent script(wxEVT_MENU, CMD_SCRIPT_PAGE);
    desk.desk->GetEventHandler()->ProcessEvent(script);
    EXPECT_TRUE(desk.desk->GetScriptPage()->IsShown());
    // OnNew is called directly, so a blank event will do. The script set before the desk was built
    // must then be gone from the editor.
    wxCommandEvent fresh;
    desk.desk->OnNew(fresh);
    EXPECT_EQ(desk.desk->GetScriptPage()->GetEditor()->GetValue(), "") << "reloaded for the new document";

    qoVariationPage* variables = desk.desk->GetVariationPage();
    ASSERT_NE(variables, nullptr);
    // The page exists whatever the tool is; UpdateParameterPage decides from currentTool whether
    // it is shown, so it has to be called after each change of tool.
    g_document->currentTool = TOOL_VARIATION;
    UpdateParameterPage();
    EXPECT_TRUE(variables->IsShown());
    EXPECT_EQ(variables->GetRowCount(), 12u);
    g_document->currentTool = TOOL_SELECTION;
    UpdateParameterPage();
    EXPECT_FALSE(variables->IsShown());
}

// The three windows in English and in Arabic, for whoever reads the test output.
TEST(ScreenshotScriptWindows, ConsoleEditorAndVariablesInEnglishAndArabic)
{
    // There is no fixture here, so the test saves the language itself and puts it and the services
    // back at the end.
    const int32_t savedLanguage = g_language;
    InstallInterfaceServices();
    ScriptInstallServices();
    for (int language : {2, 1}) {
        // Set before any PageFrame is made, because its constructor reads the language to choose
        // the layout direction.
        g_language = language;
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        {
            PageFrame<qoPromptPage> window(1600);
            // The sink cannot capture the window, so it looks for the console among the direct
            // children of the top-level windows. It is cleared before the frame goes.
            g_scriptConsoleSink = [](const wchar_t* line) {
                for (wxWindow* w : wxTopLevelWindows) {
                    for (wxWindow* child : w->GetChildren())
                        if (auto* page = wxDynamicCast(child, qoPromptPage)) page->AppendConsoleOutput(wxString(line) + "\n");
                }
            };
            PressEnter(window.page->GetInputLine(), "(+ 1 2)");
            PressEnter(window.page->GetInputLine(), "(list 1 \"two\" 3)");
            // Left in the input without Enter, so the picture also shows a line being typed.
            window.page->GetInputLine()->ChangeValue("(* 6 7)");
            EXPECT_FALSE(SaveScreenshot(window.frame, "script_console" + suffix).empty());
            g_scriptConsoleSink = nullptr;
        }
        {
            PageFrame<qoScriptPage> window(2000);
            std::strcpy(g_document->scriptText,
                        "; the model procedure\n(define (box-row n)\n  (if (> n 0) ; one box a step\n"
                        "      (box-row (- n 1))))\n(box-row 3)\n");
            window.page->Reload();
            g_displayFlags.inspection = 1;
            // The opening comment line takes 22 characters with its newline, so the caret stands
            // right before the parenthesis that opens the definition.
            window.page->GetEditor()->SetInsertionPoint(22);
            window.page->UpdateBraceMatch();
            EXPECT_FALSE(SaveScreenshot(window.frame, "script_editor" + suffix).empty());
            g_displayFlags.inspection = 0;
        }
        {
            PageFrame<qoVariationPage> window(3500);
            g_variables[1] = 0.25;
            g_variables[4] = 0.6;
            window.page->Show(true);
            EXPECT_FALSE(SaveScreenshot(window.frame, "script_variables" + suffix).empty());
        }
    }
    ServicesReset();
    g_language = savedLanguage;
}

}  // namespace
