#pragma once
// Script text as the console and the editor show it: code reads left to right in every
// interface language. The bidirectional algorithm would otherwise turn a line whose
// first letter is Arabic right to left, and the numbers that follow an Arabic word into
// Arabic numbers laid out with it, so that "(جدار 0 0 1 3)" would show its numbers in
// reverse order. In the console, a left-to-right mark (U+200E, which shows nothing and
// which the script reader passes over) on both sides of every run of right-to-left
// letters keeps each word in its place among the numbers around it. The marks are the
// shown text's only: what is stored, run and saved is the text without them. The editor,
// which draws each styled run apart, gives each such run a style of its own instead.
#include <string>
#include <utility>
#include <vector>

constexpr wchar_t CODE_LEFT_TO_RIGHT_MARK = 0x200E;

// True for a character of a right-to-left script (Hebrew, Arabic, Syriac, Thaana, N'Ko
// and their presentation forms) or an Arabic digit.
bool CodeCharacterIsRightToLeft(wchar_t c);

// `text` with a mark before and after each run of right-to-left characters; the marks
// already in it are dropped first, so that marking twice changes nothing.
std::wstring CodeShownText(const std::wstring& text);

// The shown text without its left-to-right marks.
std::wstring CodeStoredText(const std::wstring& shown);

// Where position `stored` of the stored text (a count of its characters) falls in
// `shown`: just after its stored character, before any mark that follows it.
long CodeShownPosition(const std::wstring& shown, long stored);

// The count of stored characters before position `position` of `shown`.
long CodeStoredPosition(const std::wstring& shown, long position);

// Where a Backspace (`backwards`) or a Delete pressed at `caret` of `shown` must start so
// that it removes a character of the text, not one of the marks beside it.
long CodeCaretPastMarks(const std::wstring& shown, long caret, bool backwards);

// The runs of right-to-left characters of `text` within [start, end), as [from, to) pairs.
// A control that draws each differently styled run of a line apart (the script editor)
// gives each such run a style of its own, so that a word reads right to left in its place
// and the rest of the line left to right, without a mark in its text.
std::vector<std::pair<long, long>> CodeRightToLeftRuns(const std::wstring& text, long start, long end);
