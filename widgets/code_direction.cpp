/*
 * Converts a line between its stored form and its shown form, which has marks around each
 * right-to-left run. The two text functions convert whole strings; the position functions convert
 * a caret by walking the shown text and counting what is not a mark. One character test decides
 * where runs begin and end, both for the marks and for CodeRightToLeftRuns. Nothing is kept
 * between calls.
 */
#include "widgets/code_direction.h"

#include <cstdint>

bool CodeCharacterIsRightToLeft(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    return (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF) ||
           (u >= 0x10800 && u <= 0x10FFF) || (u >= 0x1E800 && u <= 0x1EFFF);
}

std::wstring CodeShownText(const std::wstring& text)
{
    std::wstring shown;
    shown.reserve(text.size() + 8);
    bool inRun = false;
    for (wchar_t c : text) {
        if (c == CODE_LEFT_TO_RIGHT_MARK) continue;
        const bool rightToLeft = CodeCharacterIsRightToLeft(c);
        // A mark goes in at each change of direction, before the character that changes it: x, two
        // Hebrew letters and y (4 characters) become 6.
        if (rightToLeft != inRun) shown.push_back(CODE_LEFT_TO_RIGHT_MARK);
        inRun = rightToLeft;
        shown.push_back(c);
    }
    // A run that ends the text has no following character to bring in its closing mark.
    if (inRun) shown.push_back(CODE_LEFT_TO_RIGHT_MARK);
    return shown;
}

std::wstring CodeStoredText(const std::wstring& shown)
{
    std::wstring stored;
    stored.reserve(shown.size());
    for (wchar_t c : shown) {
        if (c != CODE_LEFT_TO_RIGHT_MARK) stored.push_back(c);
    }
    return stored;
}

long CodeShownPosition(const std::wstring& shown, long stored)
{
    if (stored <= 0) return stored < 0 ? stored : 0;
    const long size = static_cast<long>(shown.size());
    long position = 0;
    // With x, mark, two letters, mark, y, stored position 3 gives 4, before the closing mark. A
    // count past the end gives the shown size.
    for (long seen = 0; position < size && seen < stored; ++position) {
        if (shown[static_cast<size_t>(position)] != CODE_LEFT_TO_RIGHT_MARK) ++seen;
    }
    return position;
}

long CodeStoredPosition(const std::wstring& shown, long position)
{
    long stored = 0;
    const long end = position < static_cast<long>(shown.size()) ? position : static_cast<long>(shown.size());
    for (long k = 0; k < end; ++k) {
        if (shown[static_cast<size_t>(k)] != CODE_LEFT_TO_RIGHT_MARK) ++stored;
    }
    return position < 0 ? position : stored;
}

long CodeCaretPastMarks(const std::wstring& shown, long caret, bool backwards)
{
    const long size = static_cast<long>(shown.size());
    if (caret < 0 || caret > size) return caret;
    if (backwards) {
        while (caret > 0 && shown[static_cast<size_t>(caret - 1)] == CODE_LEFT_TO_RIGHT_MARK) --caret;
    } else {
        while (caret < size && shown[static_cast<size_t>(caret)] == CODE_LEFT_TO_RIGHT_MARK) ++caret;
    }
    return caret;
}

std::vector<std::pair<long, long>> CodeRightToLeftRuns(const std::wstring& text, long start, long end)
{
    std::vector<std::pair<long, long>> runs;
    const long size = static_cast<long>(text.size());
    // A run that crosses the range is reported cut to it; a start at or past the end gives no
    // runs.
    start = start < 0 ? 0 : start;
    end = end > size ? size : end;
    for (long k = start; k < end;) {
        if (!CodeCharacterIsRightToLeft(text[static_cast<size_t>(k)])) {
            ++k;
            continue;
        }
        const long from = k;
        while (k < end && CodeCharacterIsRightToLeft(text[static_cast<size_t>(k)])) ++k;
        runs.emplace_back(from, k);
    }
    return runs;
}
