#include "script/script_editing.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "model/part.h"
#include "tests/model/model_fixture.h"

namespace {

TEST(ConsoleLine, StripsBlanksAtBothEnds)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* kept;
    } cases[] = {
        {L"  (+ 1 2)\t ", L"(+ 1 2)"}, {L"   ", L""}, {L"", L""}, {L"a b", L"a b"}, {L"\t\n x\r\n", L"x"},
        // A line copied from the log brings its direction marks along.
        {L"\x200F\x2066(+ 1 2)\x2069", L"(+ 1 2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConsoleStripLine(c.typed), c.kept) << c.typed;
}

// The console's colours are readable: the contrast ratio of the accessibility guidelines,
// at least 4.5, and the system's own colours whenever they reach it.
TEST(ConsoleColours, TextIsReadableOnItsBackground)
{
    EXPECT_DOUBLE_EQ(ColourContrastRatio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(ColourContrastRatio(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(ColourContrastRatio(0x777777, 0x777777), 1.0);
    EXPECT_NEAR(ColourContrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);  // the lightest grey readable on white
    // The old light grey text on the stock light grey.
    EXPECT_LT(ColourContrastRatio(0x969696, 0xC0C0C0), READABLE_CONTRAST);

    const struct {
        uint32_t text, background;  // the system's
        uint32_t shownText, shownBackground;
    } cases[] = {
        {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {0xEEEEEC, 0x2D2D2D, 0xEEEEEC, 0x2D2D2D},  // a dark theme stays dark
        {0x2E3436, 0xFFFFFF, 0x2E3436, 0xFFFFFF},
        {0x969696, 0xC0C0C0, 0x000000, 0xFFFFFF},  // unreadable: black on white
        {0x777777, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        const ConsoleColours shown = ConsoleColoursFor(c.text, c.background);
        EXPECT_EQ(shown.text, c.shownText) << std::hex << c.text;
        EXPECT_EQ(shown.background, c.shownBackground) << std::hex << c.text;
        EXPECT_GE(ColourContrastRatio(shown.text, shown.background), READABLE_CONTRAST) << std::hex << c.text;
    }
}

// Every line of the log begins with the interface's direction and a left-to-right isolate,
// whether it arrives whole or in pieces; the text between stays as written.
TEST(ConsoleLog, EveryLineReadsLeftToRightInTheInterfacesDirection)
{
    const std::wstring ltr = L"\x200E\x2066", rtl = L"\x200F\x2066";
    const struct {
        std::vector<const wchar_t*> fragments;
        bool rightToLeft;
        std::wstring shown;
    } cases[] = {
        {{L"(+ 1 2): ", L"3.00\n"}, false, ltr + L"(+ 1 2): 3.00\n"},
        {{L"(+ 1 2): ", L"3.00\n"}, true, rtl + L"(+ 1 2): 3.00\n"},
        {{L"1 2: 1.00\n2.00\n"}, false, ltr + L"1 2: 1.00\n" + ltr + L"2.00\n"},
        {{L"a\n\nb"}, true, rtl + L"a\n\n" + rtl + L"b"},  // an empty line stays empty
        {{L"\x0639\x0631\x0641: ", L"\x221A\n", L"x"}, false, ltr + L"\x0639\x0631\x0641: \x221A\n" + ltr + L"x"},
        {{L""}, false, L""},
    };
    for (const auto& c : cases) {
        bool atLineStart = true;
        std::wstring shown;
        for (const wchar_t* fragment : c.fragments) shown += ConsoleShownText(fragment, c.rightToLeft, &atLineStart);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(atLineStart, c.shown.empty() || c.shown.back() == L'\n');
    }
}

TEST(ScriptEditorText, CommentsRunFromTheFirstMarkToTheLineEnd)
{
    const struct {
        const wchar_t* text;
        std::vector<std::pair<long, long>> comments;
    } cases[] = {
        {L"(a) ; note", {{4, 10}}},
        {L"(display \"a;b\")", {{11, 15}}},  // strings are not recognised
        {L"x \x061B y ; z", {{2, 9}}},       // the Arabic semicolon comes first
        {L"x ; y \x061B z", {{2, 9}}},
        {L"a\n;b\nc ;", {{2, 4}, {7, 8}}},
        {L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptCommentRanges(c.text), c.comments) << c.text;
}

TEST(ScriptEditorText, CaretInCommentLooksBackOnItsLineOnly)
{
    const std::wstring text = L"; a\n(b) ; c\nd";
    const struct {
        long caret;
        bool inComment;
    } cases[] = {
        {-1, false}, {0, true}, {2, true}, {3, false}, {4, false}, {8, true}, {10, true}, {11, false}, {12, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptCaretInComment(text, c.caret), c.inComment) << c.caret;
}

TEST(ScriptEditorText, ParenthesisSelectsThroughItsPartner)
{
    const struct {
        const wchar_t* text;
        long caret;
        bool matched;
        long from, to;
    } cases[] = {
        {L"(a (b) c) d", -1, true, 0, 9},       // the very start of a text that begins with "("
        {L"(a (b) c) d", 2, true, 3, 6},
        {L"x (a (b", 1, true, 2, 7},            // no partner: to the end of the text
        {L"(a ; )\n b)", -1, true, 0, 10},      // the ")" in the comment does not count
        {L"(a ; )", -1, true, 0, 6},
        {L"; (a)", 1, false, 0, 0},             // in a comment that starts the text
        {L"a (b)", -1, false, 0, 0},            // no "(" after the caret
        {L"(a)", 2, false, 0, 0},               // caret at the end
        {L"", -1, false, 0, 0},
    };
    for (const auto& c : cases) {
        long from = 0;
        long to = 0;
        ASSERT_EQ(ScriptMatchParenthesis(c.text, c.caret, &from, &to), c.matched) << c.text << " @" << c.caret;
        if (!c.matched) continue;
        EXPECT_EQ(from, c.from) << c.text;
        EXPECT_EQ(to, c.to) << c.text;
    }
}

TEST(ScriptEditorText, ReadoutShowsLineAndColumnOfTheCharacterBeforeTheCaret)
{
    const std::wstring text = L"abc\nde\nfghij\n";
    // Insertion points: start of text, start of the third line, after its first and third character.
    const struct {
        long insertion;
        long line, column;
    } cases[] = {{0, 0, 0}, {7, 2, 0}, {8, 2, 0}, {10, 2, 2}, {3, 0, 2}, {4, 1, 0}, {13, 3, 0}};
    for (const auto& c : cases) {
        long line = -1;
        long column = -1;
        ScriptLineColumn(text, ScriptAdjustedCaret(text, c.insertion - 1), &line, &column);
        EXPECT_EQ(line, c.line) << c.insertion;
        EXPECT_EQ(column, c.column) << c.insertion;
    }
}

TEST(ScriptEditorText, LineAroundTheInsertionPoint)
{
    const std::wstring text = L"ab\n\ncd";
    const struct {
        long insertion;
        bool found;
        long start, end;
    } cases[] = {{0, true, 0, 2}, {2, true, 0, 2}, {3, true, 3, 3}, {6, true, 4, 6}, {7, false, 0, 0}};
    for (const auto& c : cases) {
        long start = -1;
        long end = -1;
        ASSERT_EQ(ScriptLineAround(text, c.insertion, &start, &end), c.found) << c.insertion;
        if (!c.found) continue;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(ScriptEditorText, FindGoesOnFromTheCaretAndWraps)
{
    const std::wstring text = L"box a box b box";
    const struct {
        long from;
        const wchar_t* needle;
        long found;
    } cases[] = {
        {0, L"box", 0}, {3, L"box", 6}, {9, L"box", 12}, {13, L"box", 0},  // wraps to the first
        {15, L"box", -1},                                                  // nothing follows the caret
        {4, L"Box", -1},                                                   // case counts
        {5, L"", 5},                                                       // empty text found where it starts
        {0, L"zz", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptFindText(text, c.from, c.needle), c.found) << c.from << c.needle;
}

TEST(ScriptEditorText, StoreGrowsTheBufferForALongerText)
{
    size_t capacity = 8;
    char* buffer = static_cast<char*>(std::calloc(capacity, 1));
    ASSERT_TRUE(ScriptTextStore(&buffer, &capacity, "short"));
    EXPECT_EQ(capacity, 8u);
    EXPECT_STREQ(buffer, "short");
    // Exactly filling it (with the zero), then one byte too many.
    ASSERT_TRUE(ScriptTextStore(&buffer, &capacity, "1234567"));
    EXPECT_EQ(capacity, 8u);
    const std::string pasted(5000, 'x');
    ASSERT_TRUE(ScriptTextStore(&buffer, &capacity, pasted));
    EXPECT_GT(capacity, pasted.size());
    EXPECT_EQ(std::string(buffer), pasted);
    std::free(buffer);
}

TEST(VariableEntry, TextPassesAsADecimalWithinZeroAndOne)
{
    const struct {
        const wchar_t* text;
        bool passes;
        double value;
    } cases[] = {
        {L"0.25", true, 0.25}, {L"1", true, 1.0},     {L"1.00", true, 1.0},  {L"0,5", true, 0.5},
        {L"", true, 0.0},      {L"0", true, 0.0},     {L"0.", true, 0.0},    {L".5", true, 0.5},
        {L"+0.5", true, 0.5},  {L"-0", true, 0.0},    {L"-", true, 0.0},     {L"1.5", false, 0},
        {L"-0.1", false, 0},   {L"2", false, 0},      {L"abc", false, 0},    {L"0.5x", false, 0},
        {L"0..5", false, 0},   {L" 0.5", false, 0},   {L"1e-1", false, 0},
        {L"0.0000000001", true, 1e-10}, {L"0.00000000001", false, 0},  // 10 fraction digits, then 11
        {L"00000000001", false, 0},
    };
    for (const auto& c : cases) {
        double value = -7.0;
        ASSERT_EQ(VariableTextRead(c.text, &value), c.passes) << c.text;
        const double expected = c.passes ? c.value : -7.0;  // a failing text leaves the value alone
        EXPECT_DOUBLE_EQ(value, expected) << c.text;
    }
}

TEST(VariableEntry, SliderPositionAndText)
{
    const struct {
        double value;
        int32_t position;
        const wchar_t* text;
    } cases[] = {{1.0, 100, L"1.00"}, {0.25, 25, L"0.25"}, {0.29, 29, L"0.29"}, {0.57, 57, L"0.57"},
                 {0.999, 99, L"1.00"}, {0.0, 0, L"0.00"}, {-2.0, 0, L"-2.00"}, {3.5, 100, L"3.50"}};
    for (const auto& c : cases) {
        EXPECT_EQ(VariableSliderPosition(c.value), c.position) << c.value;
        EXPECT_EQ(VariableText(c.value), c.text) << c.value;
    }
    // Every slider step reads back as the same step through its entry's text.
    for (int32_t p = 0; p <= 100; ++p) {
        double value = 0;
        ASSERT_TRUE(VariableTextRead(VariableText(p / 100.0), &value));
        EXPECT_EQ(VariableSliderPosition(value), p);
    }
}

TEST(VariableRows, LayoutFollowsTheWidthTheLanguageAndTheTexts)
{
    const struct {
        int32_t row, width;
        bool arabic;
        int32_t labelText, entryText;
        int32_t labelWidth, sliderX, entryX;
    } cases[] = {
        {2, 300, false, 0, 0, 55, 60, 265},    // short texts: the least widths
        {0, 300, true, 0, 0, 40, 45, 265},     // the Arabic label is narrower
        {1, 400, false, 80, 50, 80, 85, 345},  // wide texts widen label and entry
    };
    for (const auto& c : cases) {
        VariableRowBox boxes[4];
        VariableRowLayout(c.row, c.width, c.arabic, c.labelText, c.entryText, boxes);
        EXPECT_EQ(boxes[0].width, c.labelWidth);
        EXPECT_EQ(boxes[2].x, c.sliderX);
        EXPECT_EQ(boxes[3].x, c.entryX);
        EXPECT_EQ(boxes[3].x + boxes[3].width, c.width - 5) << "the entry ends inside the page";
        EXPECT_LT(boxes[2].x + boxes[2].width, boxes[3].x) << "the slider ends before the entry";
        EXPECT_EQ(boxes[1].width, c.width);
        for (const VariableRowBox& box : boxes) {
            EXPECT_GE(box.y, VARIABLE_ROW_HEIGHT * c.row);
            EXPECT_LE(box.y + box.height, VARIABLE_ROW_HEIGHT * (c.row + 1)) << "rows do not overlap";
        }
    }
}

TEST(VariableRows, APageNarrowerThanItsTextsGivesNoNegativeWidth)
{
    // A page is laid out before it has a size: its width is 0, or smaller than a label.
    for (int32_t width : {-20, 0, 1, 60, 100})
        for (bool arabic : {false, true}) {
            VariableRowBox boxes[4];
            VariableRowLayout(0, width, arabic, 70, 40, boxes);
            for (const VariableRowBox& box : boxes) {
                EXPECT_GE(box.width, 0) << width;
                EXPECT_GE(box.height, 0) << width;
            }
        }
}

class SelectedPartsTest : public ModelTest {};

TEST_F(SelectedPartsTest, OnlySelectedPartsWithThatVariableTakeTheValue)
{
    struct Case {
        int32_t selected;
        int32_t valueCount;
        double expected;
    };
    const Case cases[] = {{1, 3, 0.4}, {0, 3, 1.0}, {1, 2, 1.0}};  // variable 2: the last lacks it
    std::vector<PartRecord*> parts;
    for (const Case& c : cases) {
        PartRecord* part = PartCreate();
        part->selected = c.selected;
        part->valueCount = c.valueCount;
        part->values = static_cast<double*>(std::malloc(sizeof(double) * c.valueCount));
        for (int32_t i = 0; i < c.valueCount; ++i) part->values[i] = 1.0;
        part->floor = floor;
        ListAppend(floor->parts, part);
        parts.push_back(part);
    }
    SelectedPartsSetVariable(2, 0.4);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (cases[i].valueCount > 2) {
            EXPECT_DOUBLE_EQ(parts[i]->values[2], cases[i].expected) << i;
        }
        EXPECT_DOUBLE_EQ(parts[i]->values[0], 1.0) << "other variables stay: " << i;
    }
    for (PartRecord* part : parts) {
        ListRemoveItemFromTail(floor->parts, part);
        PartDestroy(&part);
    }
}

}  // namespace

namespace {

class ScriptDocumentTextTest : public ModelTest {};

TEST_F(ScriptDocumentTextTest, AScriptLongerThanTheBufferGrowsIt)
{
    // Past the first buffer, further again, then short: each kept whole.
    for (size_t length : {size_t(SCRIPT_BUFFER_SIZE) + 1000, size_t(3) * SCRIPT_BUFFER_SIZE, size_t(12)}) {
        const std::string text(length, 'a');
        ASSERT_TRUE(ScriptDocumentTextStore(text)) << length;
        EXPECT_EQ(std::strlen(g_document->scriptText), length);
    }
}

}  // namespace
