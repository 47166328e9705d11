/*
 * Shortens, wraps and places chart texts by their measured size. Placing, fault finding and
 * tooltips all work on the upright box that ChartTextBox puts round a text, turned or not. The
 * layout keeps what it has placed and tests each new candidate against it, so texts placed earlier
 * take precedence over later ones.
 */
#include "widgets/chart_text.h"

#include <algorithm>
#include <cmath>

#include "widgets/text_lines.h"

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

// The byte offsets where the UTF-8 characters of `text` start, with its size last.
std::vector<size_t> CharacterStarts(const std::string& text)
{
    std::vector<size_t> starts;
    // Bytes of the form 10xxxxxx continue a character and are skipped: "aé" gives 0, 1 and 3.
    for (size_t i = 0; i < text.size(); i++)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

}  // namespace

TextRect ChartTextBox(const ChartText& t)
{
    const double a = t.angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Screen y grows downward: the counterclockwise turn sends (dx, dy) to
    // (dx c + dy s, -dx s + dy c).
    const double corners[4][2] = {{0, 0}, {double(t.extent.w), 0}, {0, double(t.extent.h)},
                                  {double(t.extent.w), double(t.extent.h)}};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const auto& p : corners) {
        const double x = p[0] * c + p[1] * s, y = -p[0] * s + p[1] * c;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // The 1e-9 absorbs rounding of the sine and cosine. A 40 by 10 text turned by 90 degrees
    // covers x to x + 10 and y - 40 to y; without it, a cosine of about 6e-17 would push an edge
    // out by a pixel.
    return {t.x + static_cast<int32_t>(std::floor(x0 + 1e-9)), t.y + static_cast<int32_t>(std::floor(y0 + 1e-9)),
            t.x + static_cast<int32_t>(std::ceil(x1 - 1e-9)), t.y + static_cast<int32_t>(std::ceil(y1 - 1e-9))};
}

bool TextRectInside(const TextRect& inner, const TextRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool TextRectsOverlap(const TextRect& a, const TextRect& b)
{
    // Strict comparisons: boxes that only share an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string TextFitWidth(const std::string& text, int32_t width, const TextMeasurer& measure)
{
    if (measure(text).w <= width) return text;
    // Cutting only at these offsets never splits a UTF-8 character.
    const std::vector<size_t> starts = CharacterStarts(text);
    // The longest start that fits, found by halving: widths grow with the length.
    size_t lo = 0, hi = starts.size() - 1;
    while (lo < hi) {
        // Rounded up, because lo = mid must advance: with lo = 3 and hi = 4, rounding down would
        // give 3 again and never end.
        const size_t mid = (lo + hi + 1) / 2;
        if (measure(text.substr(0, starts[mid]) + kEllipsis).w <= width) lo = mid;
        else hi = mid - 1;
    }
    // The search never measures lo = 0, so the ellipsis alone is tested here; if even that is too
    // wide, the result is empty.
    if (lo == 0 && measure(kEllipsis).w > width) return std::string();
    // No blank just before the ellipsis.
    std::string head = text.substr(0, starts[lo]);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    return head + kEllipsis;
}

std::vector<std::string> TextWrap(const std::string& text, int32_t width, const TextMeasurer& measure)
{
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') i++;
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        if (j == i) break;
        const std::string word = text.substr(i, j - i);
        i = j;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined).w <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        // The word opens the next line, shortened if it is too wide by itself. With one unit per
        // letter and width 9, "roof area total" gives "roof area" and "total".
        line = TextFitWidth(word, width, measure);
    }
    // Empty or blank text still yields one empty line, so the result has at least one element.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> TextWrapWhole(const std::string& text, int32_t width, const TextMeasurer& measure)
{
    std::vector<std::string> lines = TextLines(text, width, [&measure](const std::string& s) { return measure(s).w; });
    for (const std::string& line : lines)
        if (measure(line).w > width) return {};
    return lines;
}

ChartText ChartTextLayout::Make(const std::string& text, int32_t x, int32_t y, double angle, int32_t colour) const
{
    ChartText t;
    t.text = text;
    t.full = text;
    t.x = x;
    t.y = y;
    t.angle = angle;
    // The extent is that of the unturned text, as ChartTextBox applies the angle itself; it must
    // be measured again if the text is changed.
    t.extent = m_measure(text);
    t.colour = colour;
    return t;
}

bool ChartTextLayout::Fits(const ChartText& t) const
{
    const TextRect box = ChartTextBox(t);
    if (!TextRectInside(box, m_frame)) return false;
    // Two pixels apart at least, so that neighbours do not read as one text.
    const TextRect spaced{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
    for (const ChartText& other : m_texts)
        if (TextRectsOverlap(spaced, ChartTextBox(other))) return false;
    return true;
}

// The order of the candidates is the order of preference: the first that fits is kept and the rest
// go untested. When none fits, the layout stays as it was.
bool ChartTextLayout::PlaceFirst(const std::vector<ChartText>& candidates)
{
    for (const ChartText& t : candidates)
        if (!t.text.empty() && Fits(t)) {
            m_texts.push_back(t);
            return true;
        }
    return false;
}

// A second index of -1 marks a text that leaves the frame; otherwise the two indices name an
// overlapping pair, reported once with the lower first.
std::vector<ChartTextFault> ChartTextFaults(const std::vector<ChartText>& texts, const TextRect& frame)
{
    std::vector<ChartTextFault> faults;
    for (size_t i = 0; i < texts.size(); i++) {
        const TextRect a = ChartTextBox(texts[i]);
        if (!TextRectInside(a, frame)) faults.push_back({static_cast<int32_t>(i), -1});
        for (size_t j = i + 1; j < texts.size(); j++)
            if (TextRectsOverlap(a, ChartTextBox(texts[j])))
                faults.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j)});
    }
    return faults;
}

std::string ChartTextTooltipAt(const std::vector<ChartText>& texts, int32_t x, int32_t y)
{
    for (const ChartText& t : texts) {
        const TextRect box = ChartTextBox(t);
        // Only a text that differs from its full form answers. The right and bottom edges are
        // excluded, so a box from 10 to 20 covers pixels 10 to 19.
        if (t.text != t.full && x >= box.left && x < box.right && y >= box.top && y < box.bottom) return t.full;
    }
    return std::string();
}
