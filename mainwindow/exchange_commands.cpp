#include "mainwindow/exchange_commands.h"

#include <algorithm>

#include "base/view_bits.h"
#include "mainwindow/analysis_pages.h"

namespace {

constexpr int32_t CHART_PAGES[] = {PAGE_MASK, PAGE_PSYCHROMETRIC, PAGE_PHASE_SHIFT, PAGE_STRESS};

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameText(const std::wstring& extension, const char* entry, bool anyCase)
{
    size_t k = 0;
    for (; entry[k]; k++) {
        if (k >= extension.size()) return false;
        const wchar_t c = anyCase ? AsciiLower(extension[k]) : extension[k];
        if (c != static_cast<wchar_t>(entry[k])) return false;
    }
    return k == extension.size();
}

ExchangeAction ActionOf(const std::wstring& path, const ExchangeEntry* table, size_t count, bool anyCase)
{
    // A file name without a dot has no extension, even one that reads like a format.
    if (path.find(L'.') == std::wstring::npos) return EXCHANGE_NONE;
    const std::wstring extension = ExchangeExtension(path);
    for (size_t k = 0; k < count; k++) {
        if (SameText(extension, table[k].extension, anyCase)) return table[k].action;
        if (table[k].alias && SameText(extension, table[k].alias, anyCase)) return table[k].action;
    }
    return EXCHANGE_NONE;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

const ExchangeEntry g_importTable[] = {
    {"qox", 1077, EXCHANGE_SCRIPT}, {"xyz", 1089, EXCHANGE_XYZ}, {"dxf", 1090, EXCHANGE_DXF},
    {"shp", 1091, EXCHANGE_SHP},    {"3ds", 1092, EXCHANGE_3DS}, {"ifc", 1088, EXCHANGE_IFC},
    {"csv", 1083, EXCHANGE_CSV},
};
const size_t g_importCount = sizeof(g_importTable) / sizeof(g_importTable[0]);

const ExchangeEntry g_exportTable[] = {
    {"png", 1081, EXCHANGE_PNG}, {"ifc", 1088, EXCHANGE_IFC}, {"dxf", 1090, EXCHANGE_DXF},
    {"stl", 1082, EXCHANGE_STL}, {"csv", 1083, EXCHANGE_CSV}, {"htm", 1085, EXCHANGE_HTM, "html"},
};
const size_t g_exportCount = sizeof(g_exportTable) / sizeof(g_exportTable[0]);

std::wstring ExchangeExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

ExchangeAction ImportActionOf(const std::wstring& path)
{
    return ActionOf(path, g_importTable, g_importCount, true);
}

ExchangeAction ExportActionOf(const std::wstring& path)
{
    return ActionOf(path, g_exportTable, g_exportCount, true);
}

std::string ExportExtensionList()
{
    std::string list;
    for (size_t k = 0; k < g_exportCount; k++) {
        for (const char* extension : {g_exportTable[k].extension, g_exportTable[k].alias}) {
            if (!extension) continue;
            if (!list.empty()) list += ", ";
            list += extension;
        }
    }
    return list;
}

std::wstring StlStem(const std::wstring& path) { return path.substr(0, path.size() >= 4 ? path.size() - 4 : 0); }

std::string InteroperableScript(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t k = 0; k < lines.size(); k++) {
        if (k) text += '\n';
        text += lines[k];
    }
    const size_t open = text.find('(');
    if (open == std::string::npos) return "(";
    size_t end = text.size();
    while (end > open + 1 && Blank(text[end - 1])) end--;
    size_t start = open + 1;
    while (start < end && Blank(text[start])) start++;
    // The lines before the first token stay, so that a place in the text is on the file's own line.
    const std::string before(static_cast<size_t>(std::count(text.begin(), text.begin() + start, '\n')), '\n');
    return before + "(" + text.substr(start, end - start);
}

int32_t PictureSourceOf(uint32_t maximised, int32_t page)
{
    switch (maximised) {
    case VIEW_PLAN: return VIEW_PLAN;
    case VIEW_FACADE: return VIEW_FACADE;
    case VIEW_ANALYSIS:
        if (page == PAGE_SCHEDULE) return VIEW_SCHEDULE;
        if (page == PAGE_LAYOUT) return VIEW_LAYOUT;
        for (int32_t chart : CHART_PAGES) {
            if (page == chart) return VIEW_ANALYSIS;
        }
        return VIEW_3D;
    default: return VIEW_3D;
    }
}
