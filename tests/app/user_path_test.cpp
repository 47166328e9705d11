// The main window as a user meets it: the program started by its own start-up (in Arabic),
// English chosen in the Help menu, keys pressed on the display server with their real
// modifiers, clicks where the user clicks, and the screen read where the user reads it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "app/application.h"
#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "inspector/inspector_form.h"
#include "inspector/qoParameterPage.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/wall.h"
#include "script/script_editing.h"
#include "script_windows/qoPromptPage.h"
#include "script_windows/qoScriptPage.h"
#include "tests/gui_support/screen.h"
#include "widgets/code_direction.h"
#include "tests/gui_support/user_session.h"

namespace {

class RealInputUserPath : public UserSessionTest {
protected:
    wxString Console(const wxString& line) { return session_.ConsoleLine(line); }

    // Clicks the middle of a cell of the inspector's grid, as the user selects it.
    void ClickCell(int row, int col)
    {
        wxGrid* grid = session_.Desk()->GetParameterPage()->GetGrid();
        const wxRect cell = grid->CellToRect(row, col);
        wxPoint at = cell.GetPosition() + cell.GetSize() / 2;
        at = grid->CalcScrolledPosition(at);
        session_.Click(grid->GetGridWindow(), at);
    }
};

const wxString kWall = wxString::FromUTF8("\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1");  // the wall primitive

}  // namespace

// Analysis > Run's key (Ctrl+J in Arabic, Ctrl+E in English) runs the project's script
// like the menu item, whether the plan or the script editor has the focus: the key holds
// Ctrl, and a held Ctrl skips only the project's own runs (start-up, opening).
TEST_F(RealInputUserPath, RunKeyRunsTheProjectScriptInBothLanguages)
{
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(Console("(state runs 0)"), L"(state runs 0): \u221A");
    std::strcpy(g_document->scriptText, "(change runs (+ runs 1))\n(state (model) (_ 'mine))");
    desk->GetScriptPage()->Reload();

    const struct {
        int language;
        int key;
        bool inEditor;
        const char* runs;
    } presses[] = {{1, 'j', false, "1.00"}, {1, 'j', true, "2.00"}, {2, 'e', false, "3.00"}, {2, 'e', true, "4.00"}};
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << "language " << p.language << (p.inEditor ? ", editor" : ", plan"));
        if (g_language != p.language) {
            ASSERT_TRUE(session_.SwitchLanguageThroughHelpMenu(p.language));
            desk = session_.Desk();
        }
        if (p.inEditor) {
            ASSERT_TRUE(session_.ChooseMenuItem(CMD_SCRIPT_PAGE));
            ASSERT_TRUE(desk->GetScriptPage()->IsShownOnScreen());
        }
        wxWindow* focus = p.inEditor ? static_cast<wxWindow*>(desk->GetScriptPage()->GetEditor()) : desk->GetFloorCanvas();
        session_.PressKey(focus, p.key, wxMOD_CONTROL);
        EXPECT_EQ(Console("runs"), wxString("runs: ") + p.runs);
        EXPECT_NE(Console("(model)").Find("mine"), wxNOT_FOUND) << "the project's model procedure stays";
    }
    EXPECT_FALSE(session_.Screenshot("run_key_english").empty());
}

// After an undo the inspector shows the form of what stays selected, not an empty title.
TEST_F(RealInputUserPath, UndoLeavesTheSelectedWallsFormInTheInspector)
{
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    for (int language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        desk = session_.DeskInLanguage(language);
        ASSERT_NE(desk, nullptr);
        // A wall built from the console, selected as the selection tool selects.
        Console("(" + kWall + " 0 0 1 0 3 12 0 16 0)");
        WallRecord* wall = static_cast<WallRecord*>(ListItemAt(g_document->currentFloor->walls,
                                                                g_document->currentFloor->walls->count - 1));
        ASSERT_NE(wall, nullptr);
        SelectAlone(wall);
        ASSERT_TRUE(RunEventsUntilSettled());
        wxGrid* grid = desk->GetParameterPage()->GetGrid();
        const wxString wallTitle = grid->GetCellValue(0, 0);
        const int rows = grid->GetNumberRows();
        ASSERT_GT(rows, 2);

        // The wall's height typed into the inspector, then undone with the keyboard.
        int heightRow = -1;
        for (int r = 1; r < rows && heightRow < 0; ++r) {
            if (grid->GetCellValue(r, 1) == "3.00") heightRow = r;
        }
        ASSERT_GT(heightRow, 0);
        ClickCell(heightRow, 1);
        ASSERT_EQ(grid->GetGridCursorRow(), heightRow);
        session_.Type(grid, "5");
        session_.PressKey(grid, WXK_RETURN);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_DOUBLE_EQ(wall->height, 5.0);
        session_.PressKey(desk->GetFloorCanvas(), language == 1 ? 'y' : 'z', wxMOD_CONTROL);
        EXPECT_DOUBLE_EQ(wall->height, 3.0) << "undone";
        ASSERT_TRUE(wall->selected);
        grid = desk->GetParameterPage()->GetGrid();
        EXPECT_EQ(grid->GetCellValue(0, 0), wallTitle);
        EXPECT_EQ(grid->GetNumberRows(), rows);
        EXPECT_EQ(grid->GetCellValue(heightRow, 1), "3.00");
        EXPECT_FALSE(session_.Screenshot(language == 1 ? "undo_inspector_arabic" : "undo_inspector_english").empty());
    }
}

// A single click selects a cell of the inspector; then its keys act on the cell, as in
// any grid: Ctrl+A selects its text to be typed over, Ctrl+X cuts it, Ctrl+V pastes over
// it. The plan keeps its zoom and no other command runs; Ctrl+A in the plan still fits
// the plan to the model.
TEST_F(RealInputUserPath, KeysOfASelectedInspectorCellActOnTheCell)
{
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    const double closeness = g_closeness;
    struct Restore {
        double value;
        ~Restore() { g_closeness = value; }
    } restore{closeness};
    for (int language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        desk = session_.DeskInLanguage(language);
        ASSERT_NE(desk, nullptr);
        ASSERT_EQ(g_document->currentTool, TOOL_SELECTION);
        wxGrid* grid = desk->GetParameterPage()->GetGrid();
        // The Selection form's Closeness row.
        const int row = 3;
        ASSERT_GT(grid->GetNumberRows(), row);
        const ViewTransform plan = g_document->transforms[0];
        const uint32_t views = g_document->views ? g_document->views->count : 0;

        ClickCell(row, 1);
        ASSERT_EQ(grid->GetGridCursorRow(), row);
        ASSERT_EQ(grid->GetGridCursorCol(), 1);
        EXPECT_FALSE(grid->IsCellEditControlEnabled()) << "one click selects the cell";
        session_.PressKey(grid, 'a', wxMOD_CONTROL);
        EXPECT_TRUE(grid->IsCellEditControlEnabled()) << "Ctrl+A opens the cell with its text selected";
        session_.Type(grid, "5");
        session_.PressKey(grid, WXK_RETURN);
        EXPECT_DOUBLE_EQ(g_closeness, 5.0);

        ClickCell(row, 1);
        session_.PressKey(grid, 'x', wxMOD_CONTROL);
        session_.Type(grid, "7");
        session_.PressKey(grid, WXK_RETURN);
        EXPECT_DOUBLE_EQ(g_closeness, 7.0);
        ClickCell(row, 1);
        session_.PressKey(grid, 'v', wxMOD_CONTROL);
        EXPECT_DOUBLE_EQ(g_closeness, 5.0) << "the cut text pasted back";

        EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
        EXPECT_EQ(0, std::memcmp(&g_document->transforms[0], &plan, sizeof plan)) << "the plan keeps its zoom";
        EXPECT_EQ(g_document->views ? g_document->views->count : 0, views) << "no view was made";
        EXPECT_FALSE(session_.Screenshot(language == 1 ? "inspector_cell_keys_arabic" : "inspector_cell_keys_english")
                         .empty());

        session_.PressKey(desk->GetFloorCanvas(), 'a', wxMOD_CONTROL);
        EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE) << "Ctrl+A in the plan";
        g_document->currentTool = TOOL_SELECTION;
        UpdateParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
}

namespace {

// What the screen shows of a window's client area, as ink: the pixels that differ
// clearly from the background (the colour of most pixels).
struct Ink {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    bool At(int x, int y) const { return on[static_cast<size_t>(y) * width + x] != 0; }
};

Ink InkOf(const wxImage& image)
{
    Ink ink;
    ink.width = image.GetWidth();
    ink.height = image.GetHeight();
    ink.on.assign(static_cast<size_t>(ink.width) * ink.height, 0);
    std::vector<int> counts(256, 0);
    auto luma = [&image](int x, int y) {
        return (image.GetRed(x, y) * 299 + image.GetGreen(x, y) * 587 + image.GetBlue(x, y) * 114) / 1000;
    };
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) counts[luma(x, y)]++;
    const int background = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.on[static_cast<size_t>(y) * ink.width + x] = std::abs(luma(x, y) - background) > 96;
    return ink;
}

// The columns [first, last] that hold ink, and the rows likewise; false for no ink.
bool InkBox(const Ink& ink, wxRect* box)
{
    int left = ink.width, right = -1, top = ink.height, bottom = -1;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return false;
    *box = wxRect(left, top, right - left + 1, bottom - top + 1);
    return true;
}

// Where `part` of `reference` (a box of its ink) is drawn in `line`: the offset of the
// best match and the share of the part's pixels that differ there (0 for a perfect
// match, about 1 for none).
double FindDrawn(const Ink& line, const Ink& reference, const wxRect& part, wxPoint* at)
{
    int inkCount = 0;
    for (int y = part.GetTop(); y <= part.GetBottom(); ++y)
        for (int x = part.GetLeft(); x <= part.GetRight(); ++x) inkCount += reference.At(x, y) ? 1 : 0;
    double best = 2.0;
    for (int oy = 0; oy + part.height <= line.height; ++oy)
        for (int ox = 0; ox + part.width <= line.width; ++ox) {
            int differ = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    differ += reference.At(part.x + x, part.y + y) != line.At(ox + x, oy + y) ? 1 : 0;
            const double share = double(differ) / std::max(inkCount, 1);
            if (share < best) {
                best = share;
                *at = wxPoint(ox, oy);
            }
        }
    return best;
}

const char* const kDigits = "12 3456";

// The ink of what `show` puts on screen in `window`: first a line of digits alone
// (plain left-to-right text, the reference), then `line`; checks that the digits are
// drawn in `line` as typed, in one piece, right of the Arabic word before them.
void ExpectDigitsDrawnInTypedOrder(wxWindow* window, const std::function<void(const wxString&)>& show,
                                   const wxString& line, const wxString& name)
{
    show(kDigits);
    ASSERT_TRUE(RunEventsUntilSettled());
    // Where the toolkit placed the window (its own report is mirrored in a right-to-left
    // layout), inside its frame and focus ring.
    const wxRect area = ToolkitWidgetScreenRect(window->GetHandle()).Deflate(5);
    ASSERT_FALSE(area.IsEmpty()) << name;
    const Ink reference = InkOf(CaptureScreen(area));
    wxRect digits;
    ASSERT_TRUE(InkBox(reference, &digits)) << "the digits are not drawn";
    show(line);
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxImage picture = CaptureScreen(area);
    picture.SaveFile(ScreenshotFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    const Ink drawn = InkOf(picture);
    wxRect all;
    ASSERT_TRUE(InkBox(drawn, &all));
    wxPoint at;
    const double differ = FindDrawn(drawn, reference, digits, &at);
    EXPECT_LT(differ, 0.2) << name << ": \"" << kDigits << "\" is not drawn as typed (" << differ << ")";
    // The Arabic word and its parenthesis are left of the digits, the closing one right.
    EXPECT_GT(at.x - all.x, digits.width / 2) << name;
    EXPECT_LT(all.GetRight() - (at.x + digits.width), digits.width / 3) << name;
}

class ScreenshotUserPath : public UserSessionTest {};

}  // namespace

// Script holding an Arabic word reads left to right, as typed, in the console's input line,
// its transcript and the script editor, in the Arabic interface and after a switch to
// English:
// "(جدار 12 3456)" shows its numbers after the word, in their order.
TEST_F(ScreenshotUserPath, CodeWithAnArabicWordReadsAsTyped)
{
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    const wxString line = "(" + kWall + " " + kDigits + ")";
    for (int language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        const wxString tongue = language == 1 ? "arabic" : "english";
        desk = session_.DeskInLanguage(language);
        ASSERT_NE(desk, nullptr);
        qoPromptPage* console = desk->GetPromptPage();
        wxTextCtrl* input = console->GetInputLine();
        // Typed or pasted into the input line.
        ExpectDigitsDrawnInTypedOrder(
            input,
            [input](const wxString& text) {
                input->SetValue(wxString());
                input->WriteText(text);
            },
            line, "code_input_line_" + tongue);
        EXPECT_EQ(CodeStoredText(input->GetValue().ToStdWstring()), line.ToStdWstring());
        input->SetValue(wxString());

        // The echo of an entered line in the transcript.
        wxTextCtrl* log = console->GetOutputLog();
        ExpectDigitsDrawnInTypedOrder(
            log,
            [console](const wxString& text) {
                console->ClearConsoleOutput();
                console->AppendConsoleOutput(text + "\n");
            },
            line, "code_transcript_" + tongue);

        // The project's script in the editor.
        ASSERT_TRUE(session_.ChooseMenuItem(CMD_SCRIPT_PAGE));
        qoScriptPage* page = desk->GetScriptPage();
        ExpectDigitsDrawnInTypedOrder(
            page->GetEditor(),
            [page](const wxString& text) {
                ASSERT_TRUE(ScriptDocumentTextStore(std::string(text.utf8_str())));
                page->Reload();
            },
            line, "code_editor_" + tongue);
        EXPECT_EQ(wxString::FromUTF8(g_document->scriptText), line);

        EXPECT_FALSE(session_.Screenshot("code_direction_" + tongue).empty());
    }
}

// What is typed after an Arabic word in the editor takes the code's direction, not the
// word's: the numbers typed after "(جدار" read in their order, and the script holds
// what was typed.
TEST_F(RealInputUserPath, NumbersTypedAfterAnArabicWordInTheEditorReadAsTyped)
{
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_SCRIPT_PAGE));
    qoScriptPage* page = desk->GetScriptPage();
    qoScriptCtrl* editor = page->GetEditor();
    const wxString start = "(" + kWall;
    const wxString line = start + " " + kDigits + ")";
    ExpectDigitsDrawnInTypedOrder(
        editor,
        [&](const wxString& text) {
            ASSERT_TRUE(ScriptDocumentTextStore(std::string((text == kDigits ? text : start).utf8_str())));
            page->Reload();
            if (text == kDigits) return;
            editor->SetInsertionPointEnd();
            // With a slip put right: a space too many, taken back with Backspace.
            session_.Type(editor, wxString(" ") + kDigits + " ");
            session_.PressKey(editor, WXK_BACK);
            session_.Type(editor, ")");
        },
        line, "code_editor_typed_arabic");
    EXPECT_EQ(wxString::FromUTF8(g_document->scriptText), line);
    // Nor does what was typed after the word share its style, which would draw them as one.
    wxRichTextAttr word;
    wxRichTextAttr digit;
    ASSERT_TRUE(editor->GetStyle(1, word) && editor->GetStyle(static_cast<long>(start.length()) + 1, digit));
    EXPECT_NE(word.GetCharacterStyleName(), digit.GetCharacterStyleName());
}
