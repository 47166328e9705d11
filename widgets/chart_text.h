#pragma once
// The texts of a chart laid out by their measured extent: each text is a box that
// must stay inside the chart's frame and clear of every other text. The renderers
// build their texts here and only draw what comes out; tests measure with fixed
// metrics or with a real context. No toolkit here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TextExtent {
    int32_t w = 0, h = 0;
};
// Measures a UTF-8 text in the font the chart will draw it with.
using TextMeasurer = std::function<TextExtent(const std::string&)>;

// Right and bottom are exclusive.
struct TextRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ChartText {
    std::string text;  // as drawn, perhaps shortened
    std::string full;  // the whole text, for a tooltip when it was shortened
    int32_t x = 0, y = 0;  // the anchor given to the context: the unrotated text's top-left
    double angle = 0.0;    // degrees, counterclockwise on screen
    TextExtent extent;     // of the unrotated text
    int32_t colour = 0;    // the renderer's own tag (which pen or colour draws it)
};

// The box a text covers on screen, rotated about its anchor as the context draws it.
TextRect ChartTextBox(const ChartText& t);
bool TextRectInside(const TextRect& inner, const TextRect& outer);
bool TextRectsOverlap(const TextRect& a, const TextRect& b);

// The longest start of `text` (whole characters) that, followed by an ellipsis, fits in
// `width`; the text itself when it fits; empty when not even the ellipsis fits.
std::string TextFitWidth(const std::string& text, int32_t width, const TextMeasurer& measure);
// The text broken at blanks into lines no wider than `width`; a word wider than that is
// shortened with an ellipsis.
std::vector<std::string> TextWrap(const std::string& text, int32_t width, const TextMeasurer& measure);
// The text broken at blanks into lines no wider than `width`, every word whole; no line
// at all when a word is wider than that.
std::vector<std::string> TextWrapWhole(const std::string& text, int32_t width, const TextMeasurer& measure);

// The texts already placed, with the frame they must stay in.
class ChartTextLayout {
public:
    ChartTextLayout(TextRect frame, TextMeasurer measure) : m_frame(frame), m_measure(std::move(measure)) {}

    const TextMeasurer& Measure() const { return m_measure; }
    const TextRect& Frame() const { return m_frame; }
    TextExtent ExtentOf(const std::string& text) const { return m_measure(text); }
    // A text at its anchor, measured; not yet placed.
    ChartText Make(const std::string& text, int32_t x, int32_t y, double angle = 0.0, int32_t colour = 0) const;
    // True when the text would lie inside the frame and clear of the placed texts.
    bool Fits(const ChartText& t) const;
    // Places the first candidate that fits; false (nothing placed) when none does.
    bool PlaceFirst(const std::vector<ChartText>& candidates);
    bool Place(const ChartText& t) { return PlaceFirst({t}); }
    // Places the text even where it does not fit: what a test should then catch.
    void Force(const ChartText& t) { m_texts.push_back(t); }
    const std::vector<ChartText>& Texts() const { return m_texts; }

private:
    TextRect m_frame;
    TextMeasurer m_measure;
    std::vector<ChartText> m_texts;
};

// What is wrong with a chart's texts: a text leaving the frame (second = -1), or two
// texts overlapping (their indexes).
struct ChartTextFault {
    int32_t first, second;
};
std::vector<ChartTextFault> ChartTextFaults(const std::vector<ChartText>& texts, const TextRect& frame);
// The full text of a shortened text under the pixel, or empty.
std::string ChartTextTooltipAt(const std::vector<ChartText>& texts, int32_t x, int32_t y);
