#pragma once
// The text rules of the console, the script editor and the variables page, kept apart
// from their windows so that they can be checked without a display. Editor positions
// count wide characters of a text whose lines each end with one '\n'; a caret position
// is the index of the character just before the caret, -1 at the very start.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The console's entered line without the white space at both ends.
std::wstring ConsoleStripLine(const std::wstring& line);

// The contrast ratio of two colours (0xRRGGBB) as the accessibility guidelines define it,
// from their relative luminance: 1 for equal colours, 21 for black on white.
double ColourContrastRatio(uint32_t first, uint32_t second);
// Text that needs no effort to read has at least this ratio to its background.
constexpr double READABLE_CONTRAST = 4.5;
// The console's colours: the system's text colours when they are readable, else black
// on white.
struct ConsoleColours {
    uint32_t text;
    uint32_t background;
};
ConsoleColours ConsoleColoursFor(uint32_t systemText, uint32_t systemBackground);
// What the console's log shows of a fragment of its transcript. The log follows the
// interface's direction while every line of it (echoed script, printed values, notes)
// reads left to right as code: each line starts with a mark of the interface's
// direction and a left-to-right isolate. *atLineStart says whether the log stands at the
// start of a line before the fragment, and after it on return.
std::wstring ConsoleShownText(const std::wstring& fragment, bool rightToLeft, bool* atLineStart);
// The reader takes these marks as blanks (ScriptIsDirectionMark), so that a line copied
// from the log reads as it was typed.

// The comment ranges [start, end) of every line: from the earlier of its first ';' and
// its first Arabic semicolon to its end. Strings are not recognised.
std::vector<std::pair<long, long>> ScriptCommentRanges(const std::wstring& text);
// The line [start, end) holding the insertion point; false when none does.
bool ScriptLineAround(const std::wstring& text, long insertion, long* start, long* end);
// Whether the caret stands after a comment mark on its line.
bool ScriptCaretInComment(const std::wstring& text, long caret);
// The expression opened by the parenthesis right after the caret: [from, to), through
// its partner, or to the end of the text when it has none; comments are skipped. False
// when the caret is in a comment or not before a "(".
bool ScriptMatchParenthesis(const std::wstring& text, long caret, long* from, long* to);
// The position of the read-out: the caret, or the character after it when that one
// starts a line.
long ScriptAdjustedCaret(const std::wstring& text, long caret);
// The line and column (both from 0) of a position.
void ScriptLineColumn(const std::wstring& text, long position, long* line, long* column);
// The first occurrence of `needle` at or after `from`, else in the whole text when from
// is past the start; -1 when none, or when nothing follows `from`.
long ScriptFindText(const std::wstring& text, long from, const std::wstring& needle);
// Copies a UTF-8 text into a zero-terminated buffer of *capacity bytes, growing the
// buffer (realloc) when the text does not fit. False, buffer untouched, when it can not grow.
bool ScriptTextStore(char** buffer, size_t* capacity, const std::string& utf8);
// The editor's text into the document's scriptText, which grows past its first
// SCRIPT_BUFFER_SIZE bytes when needed. False, nothing changed, when it can not grow.
bool ScriptDocumentTextStore(const std::string& utf8);

// A variable's entry: true and the value when the text is a plain decimal number of at
// most 10 digits on each side of one '.' or ',' and lies within 0..1. The empty text
// (and a lone sign or separator) reads as 0.
bool VariableTextRead(const std::wstring& text, double* value);
// The slider position (0..100) of a variable; values outside 0..1 stand at the nearer end.
int32_t VariableSliderPosition(double value);
// The entry's text of a variable, with two decimals.
std::wstring VariableText(double value);
// Gives the selected parts that have a variable at `index` its new value.
void SelectedPartsSetVariable(unsigned index, double value);

// Where a row's controls stand in a page `width` pixels wide: label, line, slider, entry.
// The label and the entry are at least as wide as the texts they must show
// (`labelText`, `entryText` pixels), so that no label or value is cut.
struct VariableRowBox {
    int32_t x, y, width, height;
};
constexpr int32_t VARIABLE_ROW_HEIGHT = 40;
void VariableRowLayout(int32_t row, int32_t width, bool arabic, int32_t labelText, int32_t entryText,
                       VariableRowBox boxes[4]);
