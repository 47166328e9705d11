#pragma once
// Texts broken into lines for a width, every word whole: what the windows use where a
// text must be shown whole, wrapped, rather than cut. No toolkit here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Width in pixels of a UTF-8 text in the font it will be drawn with.
using TextWidth = std::function<int32_t(const std::string&)>;

// The text broken into lines no wider than `width`: at its own line breaks, then at
// blanks; a word wider than that breaks after a "/" (a path) where it can, else stands
// whole on a line of its own, wider than `width`. No character but blanks is lost: the
// lines joined by blanks give the text back, breaks inside a path joined by nothing.
std::vector<std::string> TextLines(const std::string& text, int32_t width, const TextWidth& measure);
