// Texts broken into lines for a width: within the width wherever a break is possible, no
// word cut, nothing lost; a path breaks after its separators.
#include <gtest/gtest.h>

#include "widgets/text_lines.h"

TEST(TextLines, BreakAtLineBreaksBlanksAndPathSeparatorsOnly)
{
    const auto measure = [](const std::string& s) { return static_cast<int32_t>(8 * s.size()); };
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Optimal runs from the script page", 400, {"Optimal runs from the script page"}},
        {"Optimal runs from the script page", 128, {"Optimal runs", "from the script", "page"}},
        {"Files written: 18, /home/ana/house0.stl", 150, {"Files written: 18,", "/home/ana/", "house0.stl"}},
        {"18, /home/ana/house0.stl \xE2\x80\xA6 house17.stl", 400, {"18, /home/ana/house0.stl \xE2\x80\xA6 house17.stl"}},
        {"a\nb c", 400, {"a", "b c"}},
        {"Supercalifragilistic", 40, {"Supercalifragilistic"}},  // no break inside a word
        {"  spaced   out  ", 400, {"spaced out"}},
        {"", 100, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextLines(c.text, c.width, measure), c.lines) << c.text << " / " << c.width;
}
