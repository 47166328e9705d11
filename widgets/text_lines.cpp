#include "widgets/text_lines.h"

#include <algorithm>

namespace {

std::vector<std::string> Split(const std::string& text, char at, bool keep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(at, start), text.size());
        parts.push_back(text.substr(start, end - start + (keep && end < text.size() ? 1 : 0)));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::string> TextLines(const std::string& text, int32_t width, const TextWidth& measure)
{
    std::vector<std::string> lines;
    for (const std::string& paragraph : Split(text, '\n', false)) {
        std::string line;
        for (const std::string& word : Split(paragraph, ' ', false)) {
            if (word.empty()) continue;
            const std::string joined = line.empty() ? word : line + " " + word;
            if (measure(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line.clear();
            // A path wider than the room breaks after its separators, never inside a name.
            for (const std::string& piece : Split(word, '/', true)) {
                if (piece.empty()) continue;
                if (line.empty() || measure(line + piece) <= width) {
                    line += piece;
                    continue;
                }
                lines.push_back(line);
                line = piece;
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}
