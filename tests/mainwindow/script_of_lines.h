#pragma once
// The script an interoperable file made before the import read it in one pass: the
// reference that the one-pass script is compared with.
#include <algorithm>
#include <string>
#include <vector>

#include "script/script_runner.h"

// What the import made of a file before it was read in one pass: the file checked whole,
// split into lines (less the "\r" before each line end, the last line dropped when empty),
// the lines joined by line ends and the script taken from the first "(" on. "" when the
// file is not text.
inline std::string ScriptOfLines(const std::string& bytes)
{
    if (!ScriptFileIsText(bytes.data(), bytes.size())) return "";
    std::vector<std::string> lines;
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (end < bytes.size() || !line.empty()) lines.push_back(line);
        start = end + 1;
    }
    std::string text;
    for (size_t k = 0; k < lines.size(); k++) text += (k ? "\n" : "") + lines[k];
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    const size_t open = text.find('(');
    if (open == std::string::npos) return "(";
    size_t end = text.size();
    while (end > open + 1 && blank(text[end - 1])) end--;
    size_t start = open + 1;
    while (start < end && blank(text[start])) start++;
    return std::string(static_cast<size_t>(std::count(text.begin(), text.begin() + start, '\n')), '\n') + "(" +
           text.substr(start, end - start);
}
