/*
 * Holds the text and layout rules behind the console, the script editor and the variables page as
 * free functions over plain strings and numbers. The editor functions rescan the text from its
 * start or from the caret on each call, so they hold no positions that an edit could make stale.
 * Comment ranges, caret tests and parenthesis matching share one test for comment marks and so
 * agree on where a comment begins. Only the last two groups reach the model through g_document:
 * storing the script text, which also remembers the buffer it grew last, and giving selected parts
 * a variable's value.
 */
#include "script/script_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "base/list.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/part.h"
#include "script/script_reader.h"

namespace {

constexpr wchar_t ARABIC_SEMICOLON = 0x061B;

bool IsCommentMark(wchar_t c) { return c == L';' || c == ARABIC_SEMICOLON; }

// Direction marks count as blanks so that a line pasted from the log loses its leading marks along
// with the spaces.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || ScriptIsDirectionMark(c);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads up to ten digits from i; false when an eleventh follows.
bool ReadDigits(const std::wstring& text, size_t& i, std::string& out)
{
    // Finding no digit at all is a success, which is what lets "5", ".5" and "5." pass through the
    // same two calls.
    size_t n = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (++n > 10) return false;
        out.push_back(static_cast<char>(text[i++]));
    }
    return true;
}

}  // namespace

std::wstring ConsoleStripLine(const std::wstring& line)
{
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    size_t last = line.size();
    while (last > first && IsBlank(line[last - 1])) --last;
    return line.substr(first, last - first);
}

namespace {

// The relative luminance of a colour: each channel linearised from sRGB, then weighted.
double Luminance(uint32_t rgb)
{
    auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The masks drop the top byte, so a colour carrying anything above its 24 bits gives the same
    // result.
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

constexpr wchar_t LEFT_TO_RIGHT_MARK = 0x200E;
constexpr wchar_t RIGHT_TO_LEFT_MARK = 0x200F;
constexpr wchar_t LEFT_TO_RIGHT_ISOLATE = 0x2066;

}  // namespace

double ColourContrastRatio(uint32_t first, uint32_t second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    // Putting the lighter colour on top makes the order of the arguments irrelevant and the ratio
    // at least 1. The 0.05 keeps the divisor above zero for black: white on black gives 1.05 /
    // 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

ConsoleColours ConsoleColoursFor(uint32_t systemText, uint32_t systemBackground)
{
    if (ColourContrastRatio(systemText, systemBackground) >= READABLE_CONTRAST) return {systemText, systemBackground};
    // Both colours are replaced together, since one system colour kept beside a fixed one could
    // again be unreadable.
    return {0x000000, 0xFFFFFF};
}

std::wstring ConsoleShownText(const std::wstring& fragment, bool rightToLeft, bool* atLineStart)
{
    std::wstring shown;
    shown.reserve(fragment.size() + 8);
    for (wchar_t c : fragment) {
        // The marks wait for the first character that is not a line end, so an empty line gets
        // none, and a line arriving in several fragments is marked once because the caller carries
        // the flag between calls. The isolate needs no closing mark: it ends with its paragraph.
        if (*atLineStart && c != L'\n') {
            shown.push_back(rightToLeft ? RIGHT_TO_LEFT_MARK : LEFT_TO_RIGHT_MARK);
            shown.push_back(LEFT_TO_RIGHT_ISOLATE);
            *atLineStart = false;
        }
        shown.push_back(c);
        if (c == L'\n') *atLineStart = true;
    }
    return shown;
}

std::vector<std::pair<long, long>> ScriptCommentRanges(const std::wstring& text)
{
    std::vector<std::pair<long, long>> ranges;
    long start = 0;
    const long n = static_cast<long>(text.size());
    while (start <= n) {
        long end = start;
        while (end < n && text[end] != L'\n') ++end;
        for (long k = start; k < end; ++k) {
            if (IsCommentMark(text[k])) {
                // The range stops before the '\n', and the first mark settles the line, so further
                // marks inside the comment add no range.
                ranges.emplace_back(k, end);
                break;
            }
        }
        start = end + 1;
    }
    return ranges;
}

bool ScriptLineAround(const std::wstring& text, long insertion, long* start, long* end)
{
    long s = 0;
    const long n = static_cast<long>(text.size());
    // Running up to and including n visits the empty line after a final '\n': in "ab\n" the
    // insertion point 3 lies on the line [3, 3).
    while (s <= n) {
        long e = s;
        while (e < n && text[e] != L'\n') ++e;
        // The end is included here, so a point just before the '\n' belongs to the line it closes.
        // In "ab\ncd", 2 gives the line [0, 2) and 3 gives [3, 5).
        if (s <= insertion && insertion <= e) {
            *start = s;
            *end = e;
            return true;
        }
        s = e + 1;
    }
    return false;
}

bool ScriptCaretInComment(const std::wstring& text, long caret)
{
    if (caret < 0 || caret >= static_cast<long>(text.size())) return false;
    for (long k = caret; k >= 0; --k) {
        // A caret whose preceding character is '\n' already stands on the next line, so a comment
        // on the line before does not count.
        if (text[k] == L'\n') return false;
        if (IsCommentMark(text[k])) return true;
    }
    return false;
}

bool ScriptMatchParenthesis(const std::wstring& text, long caret, long* from, long* to)
{
    const long n = static_cast<long>(text.size());
    if (n == 0 || ScriptCaretInComment(text, caret)) return false;
    // The bounds are tested before the character is read; a caret of -1 is valid and looks at the
    // first character.
    if (caret + 1 >= n || caret < -1 || text[caret + 1] != L'(') return false;
    long k = caret + 2;
    int depth = 1;
    while (k < n) {
        if (IsCommentMark(text[k])) {
            while (k < n && text[k] != L'\n') ++k;
            // Otherwise k rests on the '\n', which is no parenthesis, and the step below moves
            // past it.
            if (k >= n) break;
        }
        if (text[k] == L'(') ++depth;
        if (text[k] == L')') --depth;
        ++k;
        // Leaving after the increment makes the end exclusive: "(a (b))" with the caret at -1
        // gives [0, 7).
        if (depth == 0) break;
    }
    if (depth != 0) k = n;
    *from = caret + 1;
    *to = k;
    return true;
}

long ScriptAdjustedCaret(const std::wstring& text, long caret)
{
    const long next = caret + 1;
    if (next == 0 || (next <= static_cast<long>(text.size()) && text[next - 1] == L'\n')) return next;
    return caret;
}

void ScriptLineColumn(const std::wstring& text, long position, long* line, long* column)
{
    long l = 0;
    long lineStart = 0;
    // Only the line count is clamped to the text; a position past the end still gets its distance
    // from the last line start as column.
    const long end = std::min<long>(position, static_cast<long>(text.size()));
    for (long k = 0; k < end; ++k) {
        if (text[k] == L'\n') {
            ++l;
            lineStart = k + 1;
        }
    }
    *line = l;
    *column = std::max<long>(0, position - lineStart);
}

long ScriptFindText(const std::wstring& text, long from, const std::wstring& needle)
{
    if (from < 0) from = 0;
    if (from >= static_cast<long>(text.size())) return -1;
    size_t found = text.find(needle, static_cast<size_t>(from));
    if (found != std::wstring::npos) return static_cast<long>(found);
    // A search from 0 has already covered the whole text, so there is nothing to wrap round to.
    if (from < 1) return -1;
    found = text.find(needle);
    return found == std::wstring::npos ? -1 : static_cast<long>(found);
}

bool ScriptTextStore(char** buffer, size_t* capacity, const std::string& utf8)
{
    // The terminating zero counts towards the size: a text of 100 bytes needs 101, and a buffer
    // too small for it grows to 151.
    const size_t needed = utf8.size() + 1;
    if (!*buffer || needed > *capacity) {
        // Grown by half again, so that a run of pastes does not reallocate every time.
        size_t grown = std::max(needed + needed / 2, *capacity);
        // The result goes into its own pointer because a failed realloc leaves the old block
        // allocated, and the caller still owns it.
        char* bigger = static_cast<char*>(std::realloc(*buffer, grown));
        if (!bigger) return false;
        *buffer = bigger;
        *capacity = grown;
    }
    std::memcpy(*buffer, utf8.c_str(), needed);
    return true;
}

bool ScriptDocumentTextStore(const std::string& utf8)
{
    // The buffer this grew last; another one (the document's own) has the first size.
    static char* s_grown = nullptr;
    if (!g_document || !g_document->scriptText) return false;
    char* buffer = g_document->scriptText;
    // Asked of the allocator, not remembered: a buffer freed with its document and handed
    // out again at the same address has the first size again.
    size_t capacity = buffer == s_grown ? malloc_usable_size(buffer) : static_cast<size_t>(SCRIPT_BUFFER_SIZE);
    if (!ScriptTextStore(&buffer, &capacity, utf8)) return false;
    // A block extended in place keeps its address and may go unrecorded. The next call then
    // assumes the first size, which is too low and costs at most another realloc, never an
    // overrun.
    if (buffer != g_document->scriptText) s_grown = buffer;
    g_document->scriptText = buffer;
    return true;
}

bool VariableTextRead(const std::wstring& text, double* value)
{
    size_t i = 0;
    std::string number;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) number.push_back(static_cast<char>(text[i++]));
    if (!ReadDigits(text, i, number)) return false;
    if (i < text.size() && (text[i] == L'.' || text[i] == L',')) {
        // A comma separates the fraction too: "0,5" is a half whatever the locale.
        number.push_back('.');
        ++i;
    }
    if (!ReadDigits(text, i, number)) return false;
    // Anything left over, such as a blank, a second separator or an exponent, refuses the whole
    // entry.
    if (i != text.size()) return false;
    const double v = std::strtod(number.c_str(), nullptr);
    if (!(v >= 0.0 && v <= 1.0)) return false;
    *value = v;
    return true;
}

int32_t VariableSliderPosition(double value)
{
    // The negated test also catches a NaN, whose conversion to an integer would be undefined.
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return 100;
    // A hair above so that 0.29 stands at 29, not at 28.999... truncated.
    return static_cast<int32_t>(value * 100.0 + 1e-9);
}

std::wstring VariableText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::wstring(text, text + std::strlen(text));
}

void SelectedPartsSetVariable(unsigned index, double value)
{
    if (!g_document || !g_document->floors) return;
    for (ListNode* f = g_document->floors->head; f; f = f->next) {
        auto* floor = static_cast<FloorRecord*>(f->item);
        if (!floor || !floor->parts) continue;
        for (ListNode* p = floor->parts->head; p; p = p->next) {
            auto* part = static_cast<PartRecord*>(p->item);
            // Parts can hold different numbers of values, so one without a value at this index is
            // passed over.
            if (part && part->selected && part->values && index < static_cast<unsigned>(part->valueCount))
                part->values[index] = value;
        }
    }
}

void VariableRowLayout(int32_t row, int32_t width, bool arabic, int32_t labelText, int32_t entryText,
                       VariableRowBox boxes[4])
{
    // The Arabic label is shorter and leaves the slider more room.
    const int32_t label = std::max(arabic ? 40 : 55, labelText);
    const int32_t entry = std::max(30, entryText);
    const int32_t y = VARIABLE_ROW_HEIGHT * row;
    // The toolkit's entries and sliders need about 32 pixels of height to draw at all.
    constexpr int32_t height = 32;
    boxes[0] = {5, y + 3, label, height};
    // A page not sized yet (or narrower than a label and an entry) gets empty boxes, never
    // negative widths, which the toolkit refuses with a critical warning.
    boxes[1] = {0, y + 37, std::max(0, width), 2};
    // The 15 pixels are the left margin, the gap before the entry and the right margin, 5 each.
    // With width 300, label 55 and entry 30 the slider runs from 60 to 260 and the entry from 265
    // to 295.
    boxes[2] = {label + 5, y + 3, std::max(0, width - label - entry - 15), height};
    // Only widths are clamped: on a page of width 0 an entry 30 wide stands at x = -35.
    boxes[3] = {width - entry - 5, y + 3, entry, height};
}
