// The script windows wired to a real document and interpreter: the console's round trip,
// the editor's colours, parenthesis selection, read-out and paste, and the variables
// page's rows and slider.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include "app/forwarders.h"
#include "app/status_services.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "mainwindow/command_ids.h"
#include "model/messages.h"
#include "model/selection.h"
#include "script/script_editing.h"
#include "script/script_runner.h"
#include "script_windows/qoPromptPage.h"
#include "script_windows/qoScriptPage.h"
#include "script_windows/qoVariationPage.h"
#include "tests/app/app_test_support.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "tests/mainwindow/project_fixture.h"
#include "tools/journal.h"

namespace {

// A shown frame holding one page, over a fresh document.
template <typename Page>
struct PageFrame {
    ProjectDocument document;
    wxFrame* frame = nullptr;
    Page* page = nullptr;

    explicit PageFrame(int id)
    {
        JournalInstall();
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(420, 520));
        frame->SetLayoutDirection(g_language == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
        page = new Page(frame, id);
        frame->Show();
        EXPECT_TRUE(RunEventsUntilSettled());
    }
    ~PageFrame()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
};

void PressEnter(wxTextCtrl* input, const wxString& text)
{
    input->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, input->GetId());
    enter.SetEventObject(input);
    input->GetEventHandler()->ProcessEvent(enter);
}

std::vector<std::wstring>& UserLines()
{
    static std::vector<std::wstring> lines;
    return lines;
}

// The value of a global of the user's script, as the console prints it.
std::wstring Printed(const char* expression)
{
    UserLines().clear();
    void (*sink)(const wchar_t*) = g_scriptConsoleSink;
    g_scriptConsoleSink = [](const wchar_t* line) { UserLines().push_back(line); };
    EvaluateScript(expression, 1);
    g_scriptConsoleSink = sink;
    return UserLines().empty() ? std::wstring() : UserLines().back();
}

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
    const wxString once = console->GetTranscript();
    ASSERT_TRUE(once.StartsWith("(+ 1 2): ")) << once;
    const wxString value = once.Mid(9);
    EXPECT_TRUE(value.StartsWith("3")) << once;
    EXPECT_EQ(value.Find('\n'), static_cast<int>(value.length()) - 1) << "one line: " << once;

    // Two expressions: the second value on a line of its own.
    PressEnter(input, "1 2");
    EXPECT_EQ(console->GetTranscript().Mid(once.length()).Freq('\n'), 2u) << console->GetTranscript();
    // The log shows the transcript, its lines marked to read left to right.
    wxString shown = log->GetValue();
    for (wchar_t mark : {0x200E, 0x2066}) shown.Replace(wxString(wxUniChar(mark)), "");
    EXPECT_EQ(shown, console->GetTranscript());

    // A line runs up to a read error that ends it, and the note follows what ran.
    console->ClearConsoleOutput();
    PressEnter(input, "(state unread 1) ) (state after 1)");
    EXPECT_EQ(console->GetTranscript(), wxString::FromUTF8("(state unread 1) ) (state after 1): \xE2\x88\x9A\n"
                                                           "[Note 1004] Bad input!\n"));
    console->ClearConsoleOutput();
    PressEnter(input, "unread after");
    EXPECT_EQ(console->GetTranscript(), "unread after: 1.00\n()\n") << "only what came before the error ran";

    console->ClearConsoleOutput();
    EXPECT_EQ(log->GetValue(), "");
    EXPECT_EQ(console->GetTranscript(), "");
}

// Analysis > Run with the editor's script: a script that ends inside an expression runs
// what comes before it, and the console says the last expression is incomplete.
TEST_F(ScriptWindowsTest, RunningAScriptRunsUpToItsIncompleteEnd)
{
    ProjectDocument document;
    g_scriptConsoleSink = AppendConsoleLine;
    EvaluateScript("(state built 0)", 0);
    std::strcpy(g_document->scriptText, "(change built (+ built 1))\n(change built (+ built 1))\n(change built\n");
    TestDesk desk;
    desk.desk->GetScriptPage()->Reload();
    wxCommandEvent run(wxEVT_MENU, CMD_RUN);
    desk.desk->ProcessWindowEvent(run);
    EXPECT_EQ(desk.desk->GetPromptPage()->GetTranscript(), "[Note 1011] Incomplete expression!\n");
    EXPECT_EQ(Printed("built"), L"2.00");
    // Mended, it runs whole, in order.
    std::strcpy(g_document->scriptText, "(change built (+ built 1))\n(change built (* built 10))\n");
    desk.desk->ProcessWindowEvent(run);
    EXPECT_EQ(Printed("built"), L"30.00");
}

// The console follows the interface's direction, its text readable, and keeps its
// transcript when a language switch rebuilds the interface, both ways; a neutral line
// after an Arabic one still reads left to right in English.
TEST_F(ScriptWindowsTest, ConsoleKeepsItsTranscriptAndFollowsTheDirectionAcrossALanguageSwitch)
{
    ProjectDocument document;
    g_scriptConsoleSink = AppendConsoleLine;
    TestDesk desk;
    qoPromptPage* console = desk.desk->GetPromptPage();
    PressEnter(console->GetInputLine(), wxString::FromUTF8("(\xD8\xB9\xD8\xB1\xD9\x81 \xD8\xB3 1)"));
    PressEnter(console->GetInputLine(), "(+ 1 2)");
    const wxString transcript = console->GetTranscript();
    ASSERT_TRUE(transcript.EndsWith("(+ 1 2): 3.00\n")) << transcript;
    EXPECT_EQ(transcript.Freq('\n'), 2u);

    const struct {
        int command, language;
        wxLayoutDirection direction;
        wchar_t mark;
    } switches[] = {{CMD_ARABIC, 1, wxLayout_RightToLeft, 0x200F}, {CMD_ENGLISH, 2, wxLayout_LeftToRight, 0x200E}};
    for (const auto& to : switches) {
        SCOPED_TRACE(to.language);
        wxCommandEvent language(wxEVT_MENU, to.command);
        desk.desk->ProcessWindowEvent(language);
        ASSERT_EQ(g_language, to.language);
        console = desk.desk->GetPromptPage();
        EXPECT_EQ(console->GetTranscript(), transcript);
        EXPECT_EQ(console->GetLayoutDirection(), to.direction);
        EXPECT_EQ(console->GetOutputLog()->GetLayoutDirection(), to.direction);
        EXPECT_EQ(console->GetInputLine()->GetLayoutDirection(), wxLayout_LeftToRight) << "script is typed left to right";
        const wxString marks = wxString(wxUniChar(to.mark)) + wxUniChar(0x2066);
        const wxString shown = console->GetOutputLog()->GetValue();
        EXPECT_TRUE(shown.StartsWith(marks)) << shown;
        EXPECT_NE(shown.Find(wxString("\n") + marks + "(+ 1 2): 3.00\n"), wxNOT_FOUND) << shown;
        for (wxTextCtrl* control : {console->GetOutputLog(), console->GetInputLine()}) {
            const wxColour text = control->GetForegroundColour(), back = control->GetBackgroundColour();
            EXPECT_GE(ColourContrastRatio((text.Red() << 16) | (text.Green() << 8) | text.Blue(),
                                          (back.Red() << 16) | (back.Green() << 8) | back.Blue()),
                      READABLE_CONTRAST);
        }
        // The console goes on where it was.
        PressEnter(console->GetInputLine(), "(* 6 7)");
        EXPECT_TRUE(console->GetTranscript().EndsWith("(+ 1 2): 3.00\n(* 6 7): 42.00\n")) << console->GetTranscript();
        console->ClearConsoleOutput();
        console->SetTranscript(transcript);
    }
}

TEST_F(ScriptWindowsTest, EditorColoursCommentsAndSelectsTheExpressionAtTheCaret)
{
    PageFrame<qoScriptPage> window(2000);
    std::strcpy(g_document->scriptText, "(a (b) c)\n; note\nd \"x;y\" e");
    window.page->Reload();
    qoScriptCtrl* editor = window.page->GetEditor();
    ASSERT_EQ(editor->GetValue(), wxString::FromUTF8(g_document->scriptText));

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
    editor->SetInsertionPoint(3);
    editor->MatchParenthesis();
    EXPECT_EQ(editor->GetStringSelection(), "(b)");
    editor->SetInsertionPoint(0);
    window.page->UpdateBraceMatch();
    EXPECT_EQ(editor->GetStringSelection(), "(a (b) c)");
    g_displayFlags.inspection = 0;
    window.page->UpdateBraceMatch();
    EXPECT_FALSE(editor->HasSelection());
}

TEST_F(ScriptWindowsTest, EditorReadoutCountsLinesAndColumnsFromZero)
{
    PageFrame<qoScriptPage> window(2000);
    std::strcpy(g_document->scriptText, "ab\ncd\nefgh\n");
    window.page->Reload();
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
    editor->SetInsertionPoint(4);
    const wxString pasted = "; pasted comment\n";
    editor->WriteText(pasted);
    wxCommandEvent changed(wxEVT_TEXT, editor->GetId());
    changed.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(changed);

    const std::string expected = std::string("(a)\n") + pasted.utf8_str().data() + "(b)";
    EXPECT_EQ(std::string(g_document->scriptText), expected);
    EXPECT_EQ(editor->GetInsertionPoint(), 4 + static_cast<long>(pasted.length()));
    wxRichTextAttr attr;
    ASSERT_TRUE(editor->GetStyle(5, attr));
    EXPECT_EQ(attr.GetTextColour(), *wxBLUE) << "the pasted comment is coloured";
    EXPECT_EQ(JournalIsModified(), 1) << "the script is saved with the project";

    // While shared the text is this copy's own as well: only the user's Run reads it, and
    // that is refused while shared. A typed text is kept as alone.
    static std::vector<int32_t> prompts;
    prompts.clear();
    g_services.ShowPrompt = [](int32_t message, const char*) { prompts.push_back(message); };
    g_document->connected = 1;
    JournalMarkSaved();
    editor->SetInsertionPoint(0);
    editor->WriteText("(wall)");
    editor->GetEventHandler()->ProcessEvent(changed);
    g_document->connected = 0;
    EXPECT_EQ(std::string(g_document->scriptText), "(wall)" + expected);
    EXPECT_EQ(prompts, std::vector<int32_t>{});
    EXPECT_EQ(JournalIsModified(), 1);
}

int s_modelRuns = 0;

TEST_F(ScriptWindowsTest, VariablesPageShowsTheVariablesAndFoldsSliderDrags)
{
    PageFrame<qoVariationPage> window(3500);
    g_services.RunModelProcedure = [] { ++s_modelRuns; };
    qoVariationPage* page = window.page;
    page->Show(true);
    ASSERT_EQ(page->GetRowCount(), 12u);
    for (size_t k = 0; k < page->GetRowCount(); ++k) {
        EXPECT_EQ(page->GetEntry(k)->GetValue(), "1.00") << k;
        EXPECT_EQ(page->GetSlider(k)->GetValue(), 100) << k;
        EXPECT_TRUE(page->GetLabel(k)->GetLabel().EndsWith(wxString::Format(" %zu", k + 1))) << k;
    }
    EXPECT_EQ(JournalIsModified(), 0);

    // A drag: thumb steps one after the other, before the view could repaint.
    s_modelRuns = 0;
    wxSlider* slider = page->GetSlider(2);
    for (int position : {90, 70, 50, 25}) {
        slider->SetValue(position);
        wxScrollEvent step(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxHORIZONTAL);
        step.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(step);
    }
    EXPECT_DOUBLE_EQ(g_variables[2], 0.25);
    EXPECT_EQ(page->GetEntry(2)->GetValue(), "0.25");
    ASSERT_TRUE(RunEventsUntil([] { return s_modelRuns > 0; }));
    EXPECT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(s_modelRuns, 1) << "the drag ran the model procedure once";
    EXPECT_EQ(JournalIsModified(), 1) << "variables are saved with the project";

    // Typing: a good value moves the slider; a typo keeps the value and the text.
    wxTextCtrl* entry = page->GetEntry(2);
    entry->SetValue("0,3");
    EXPECT_DOUBLE_EQ(g_variables[2], 0.3);
    EXPECT_EQ(page->GetSlider(2)->GetValue(), 30);
    entry->SetValue("0,3x");
    EXPECT_DOUBLE_EQ(g_variables[2], 0.3);
    EXPECT_EQ(entry->GetValue(), "0,3");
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
    wxCommandEvent fresh;
    desk.desk->OnNew(fresh);
    EXPECT_EQ(desk.desk->GetScriptPage()->GetEditor()->GetValue(), "") << "reloaded for the new document";

    qoVariationPage* variables = desk.desk->GetVariationPage();
    ASSERT_NE(variables, nullptr);
    g_document->currentTool = TOOL_VARIATION;
    UpdateParameterPage();
    EXPECT_TRUE(variables->IsShown());
    EXPECT_EQ(variables->GetRowCount(), 12u);
    g_document->currentTool = TOOL_SELECTION;
    UpdateParameterPage();
    EXPECT_FALSE(variables->IsShown());
}

// The console of the main window in English with an Arabic line in its transcript, then
// after a switch to Arabic and back: the transcript stays and every line reads left to
// right, at the left in English and at the right in Arabic.
TEST(ScreenshotScriptWindows, ConsoleAcrossALanguageSwitch)
{
    const int32_t savedLanguage = g_language;
    g_language = 2;
    InstallInterfaceServices();
    ScriptInstallServices();
    {
        ProjectDocument document;
        g_scriptConsoleSink = AppendConsoleLine;
        TestDesk desk;
        for (const char* line : {"(\xD8\xB9\xD8\xB1\xD9\x81 \xD8\xB3 1)", "(+ 1 2)", "(list 1 \"two\" 3)"})
            PressEnter(desk.desk->GetPromptPage()->GetInputLine(), wxString::FromUTF8(line));
        const struct {
            int command;
            const char* name;
        } steps[] = {{0, "script_console_switch_english"},
                     {CMD_ARABIC, "script_console_switch_arabic"},
                     {CMD_ENGLISH, "script_console_switch_back_english"}};
        for (const auto& step : steps) {
            if (step.command) {
                wxCommandEvent language(wxEVT_MENU, step.command);
                desk.desk->ProcessWindowEvent(language);
            }
            desk.desk->GetAuiManager().GetPane("Prompt pane").Show();
            desk.desk->GetAuiManager().Update();
            qoPromptPage* console = desk.desk->GetPromptPage();
            console->GetInputLine()->ChangeValue("(* 6 7)");
            EXPECT_FALSE(SaveScreenshot(console, step.name).empty());
        }
        g_scriptConsoleSink = nullptr;
    }
    ServicesReset();
    g_language = savedLanguage;
}

// The three windows in English and in Arabic, for whoever reads the test output.
TEST(ScreenshotScriptWindows, ConsoleEditorAndVariablesInEnglishAndArabic)
{
    const int32_t savedLanguage = g_language;
    InstallInterfaceServices();
    ScriptInstallServices();
    for (int language : {2, 1}) {
        g_language = language;
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        {
            PageFrame<qoPromptPage> window(1600);
            g_scriptConsoleSink = [](const wchar_t* line) {
                for (wxWindow* w : wxTopLevelWindows) {
                    for (wxWindow* child : w->GetChildren())
                        if (auto* page = wxDynamicCast(child, qoPromptPage)) page->AppendConsoleOutput(wxString(line) + "\n");
                }
            };
            PressEnter(window.page->GetInputLine(), "(+ 1 2)");
            PressEnter(window.page->GetInputLine(), "(list 1 \"two\" 3)");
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
            EXPECT_EQ(window.page->GetEditor()->GetLayoutDirection(), wxLayout_LeftToRight) << "script reads as code";
            g_displayFlags.inspection = 1;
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
namespace {

class RealInputScriptEditor : public ScriptWindowsTest {};

// The key bound in the editor itself: on a page with no main window's keys around it,
// the editor still runs its owner's command on Ctrl+E, once, and types nothing.
TEST_F(RealInputScriptEditor, EditorHandsItsRunKeyToItsOwner)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real key presses need a display of their own (xvfb-run)";
    PageFrame<qoScriptPage> window(2000);
    std::strcpy(g_document->scriptText, "(+ 1 2)");
    window.page->Reload();
    static int runs = 0;
    runs = 0;
    window.page->SetRunKey(wxACCEL_CTRL, 'E', [] { ++runs; });
    qoScriptCtrl* editor = window.page->GetEditor();
    wxUIActionSimulator sim;
    for (int attempt = 0; attempt < 3 && runs == 0; ++attempt) {
        window.frame->Raise();
        editor->SetFocus();
        ASSERT_TRUE(RunEventsUntilSettled());
        sim.Char('e', wxMOD_CONTROL);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    EXPECT_EQ(runs, 1);
    // Another key still types.
    sim.Char('x');
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(editor->GetValue().Freq('x'), 1u);
    EXPECT_EQ(editor->GetValue().Freq('e'), 0u);
}

// Ctrl+E (Ctrl+J on the Arabic keyboard) pressed while the editor has the focus runs its
// script once, as Analysis > Run does, and types nothing into it. Real key presses
// through the display server: this suite runs alone on a private server.
TEST_F(RealInputScriptEditor, RunKeyRunsTheScriptFromTheEditor)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real key presses need a display of their own (xvfb-run)";
    for (int language : {2, 1}) {
        g_language = language;
        ProjectDocument document;
        EvaluateScript("(state runs 0)", 0);
        std::strcpy(g_document->scriptText, "(change runs (+ runs 1))");
        TestDesk desk;
        desk.desk->Move(0, 0);
        for (int command : {CMD_ANALYSIS_VIEW, CMD_SCRIPT_PAGE}) {
            wxCommandEvent show(wxEVT_MENU, command);
            desk.desk->GetEventHandler()->ProcessEvent(show);
        }
        qoScriptCtrl* editor = desk.desk->GetScriptPage()->GetEditor();
        ASSERT_TRUE(RunEventsUntilSettled());
        wxUIActionSimulator sim;
        // A press that ran nothing is tried again with the frame brought back to the
        // front, should another window have taken the focus.
        for (int attempt = 0; attempt < 3 && Printed("runs") == L"0.00"; ++attempt) {
            desk.desk->Raise();
            // The views take the focus when the pointer enters them: it rests on the editor.
            const wxRect area = editor->GetScreenRect();
            sim.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
            ASSERT_TRUE(RunEventsUntilSettled());
            editor->SetFocus();
            ASSERT_TRUE(RunEventsUntilSettled());
            ASSERT_TRUE(editor->IsShownOnScreen());
            ASSERT_EQ(wxWindow::FindFocus(), editor) << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"none");
            sim.Char(language == 1 ? 'j' : 'e', wxMOD_CONTROL);
            ASSERT_TRUE(RunEventsUntilSettled());
        }
        EXPECT_EQ(Printed("runs"), L"1.00") << "language " << language << ": the script ran once";
        EXPECT_EQ(editor->GetValue(), "(change runs (+ runs 1))") << "the key typed nothing";
    }
}

}  // namespace
