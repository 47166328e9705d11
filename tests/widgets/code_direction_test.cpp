// Script text as the console and the editor show it: every run of right-to-left letters
// between left-to-right marks, so that code reads left to right; what is stored is the
// text without the marks, and positions pass between the two. The editor styles each run.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "widgets/code_direction.h"

namespace {

const std::wstring M(1, CODE_LEFT_TO_RIGHT_MARK);
const std::wstring kWall = L"\u062C\u062F\u0627\u0631";  // the wall primitive's name
const std::wstring kDoor = L"\u0628\u0627\u0628";

TEST(CodeDirection, RunsOfRightToLeftLettersAreMarkedOnBothSides)
{
    const struct {
        const char* what;
        std::wstring text, shown;
    } cases[] = {
        {"no right-to-left letter: unchanged", L"(+ 1 2)\n; note", L"(+ 1 2)\n; note"},
        {"empty", L"", L""},
        {"a word among numbers", L"(" + kWall + L" 0 0 1 0 3 12 0 16 0)", L"(" + M + kWall + M + L" 0 0 1 0 3 12 0 16 0)"},
        {"two words keep their typed order", L"(" + kWall + L" " + kDoor + L" 1)",
         L"(" + M + kWall + M + L" " + M + kDoor + M + L" 1)"},
        {"a word at the start and at the end of a line", kWall + L"\n" + kDoor,
         M + kWall + M + L"\n" + M + kDoor + M},
        {"Arabic digits belong to the run", L"(" + kWall + L" \u0661\u0662)",
         L"(" + M + kWall + M + L" " + M + L"\u0661\u0662" + M + L")"},
        {"the marks already there are dropped first", M + L"(" + M + M + kWall + L" 1)" + M,
         L"(" + M + kWall + M + L" 1)"},
        {"Hebrew and presentation forms", L"\u05D0 \uFEFB", M + L"\u05D0" + M + L" " + M + L"\uFEFB" + M},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodeShownText(c.text), c.shown);
        EXPECT_EQ(CodeShownText(c.shown), c.shown) << "marking twice changes nothing";
        EXPECT_EQ(CodeStoredText(c.shown), CodeStoredText(c.text));
    }
}

TEST(CodeDirection, PositionsPassBetweenTheStoredAndTheShownText)
{
    // "(" M w a l l M " 1)": stored positions 0..8, shown 0..10.
    const std::wstring shown = CodeShownText(L"(" + kWall + L" 1)");
    ASSERT_EQ(shown.size(), 10u);
    const struct {
        long stored, shown;
    } pairs[] = {{0, 0}, {1, 1}, {2, 3}, {5, 6}, {6, 8}, {8, 10}, {9, 10}};
    for (const auto& p : pairs) {
        EXPECT_EQ(CodeShownPosition(shown, p.stored), p.shown) << p.stored;
        if (p.stored <= 8) EXPECT_EQ(CodeStoredPosition(shown, p.shown), p.stored) << p.shown;
    }
    EXPECT_EQ(CodeStoredPosition(shown, 2), 1) << "a mark adds no stored character";
    EXPECT_EQ(CodeStoredPosition(shown, 7), 5);
    EXPECT_EQ(CodeShownPosition(shown, -1), -1);
    EXPECT_EQ(CodeStoredPosition(shown, -1), -1);
    EXPECT_EQ(CodeStoredPosition(shown, 99), 8);

    // Backspace after a word and Delete before one reach its letters, not the marks.
    EXPECT_EQ(CodeCaretPastMarks(shown, 7, true), 6);
    EXPECT_EQ(CodeCaretPastMarks(shown, 1, false), 2);
    EXPECT_EQ(CodeCaretPastMarks(shown, 4, true), 4);
    EXPECT_EQ(CodeCaretPastMarks(shown, 0, true), 0);
    EXPECT_EQ(CodeCaretPastMarks(shown, 10, false), 10);
    EXPECT_EQ(CodeCaretPastMarks(M + M, 2, true), 0);
    EXPECT_EQ(CodeCaretPastMarks(shown, 11, false), 11);
}

TEST(CodeDirection, RunsOfRightToLeftLettersWithinARange)
{
    using Runs = std::vector<std::pair<long, long>>;
    const std::wstring line = L"(" + kWall + L" " + kDoor + L" 1)";  // word at 1..5, 6..9
    const struct {
        const char* what;
        std::wstring text;
        long start, end;
        Runs runs;
    } cases[] = {
        {"none", L"(+ 1 2)", 0, 7, {}},
        {"each word its own run", line, 0, 12, {{1, 5}, {6, 9}}},
        {"cut by the range", line, 3, 7, {{3, 5}, {6, 7}}},
        {"range past the text", kWall, -4, 99, {{0, 4}}},
        {"empty range", line, 5, 5, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeRightToLeftRuns(c.text, c.start, c.end), c.runs) << c.what;
    }
}

}  // namespace
