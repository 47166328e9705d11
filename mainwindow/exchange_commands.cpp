#include "mainwindow/exchange_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "mainwindow/analysis_pages.h"
#include "script/script_eval.h"
#include "script/script_runner.h"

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

// The script of an interoperable file as its bytes come: the line ends before the "(" that
// starts it and those after it up to its first token are counted (they are put back
// before the "(", so that a place in the script is on the file's own line); from the token
// on the bytes are kept, less the "\r" of each "\r\n".
struct ScriptMaking {
    std::string* script;
    enum { BEFORE_OPEN, AFTER_OPEN, BODY } stage = BEFORE_OPEN;
    size_t endsBefore = 0;  // line ends before the "("
    size_t endsAfter = 0;   // and between it and the first token
    bool heldReturn = false;  // the last piece ended in "\r"
};

void ScriptMakingAdd(ScriptMaking* m, const char* bytes, size_t size)
{
    const char* at = bytes;
    const char* const end = bytes + size;
    if (m->stage == ScriptMaking::BEFORE_OPEN) {
        const char* open = static_cast<const char*>(std::memchr(at, '(', size));
        m->endsBefore += static_cast<size_t>(std::count(at, open ? open : end, '\n'));
        if (!open) return;
        m->stage = ScriptMaking::AFTER_OPEN;
        at = open + 1;
    }
    if (m->stage == ScriptMaking::AFTER_OPEN) {
        for (; at < end && Blank(*at); ++at) m->endsAfter += *at == '\n' ? 1 : 0;
        if (at == end) return;
        m->script->assign(m->endsBefore + m->endsAfter, '\n');
        m->script->push_back('(');
        m->stage = ScriptMaking::BODY;
    }
    if (at < end && m->heldReturn) {
        if (*at != '\n') m->script->push_back('\r');
        m->heldReturn = false;
    }
    while (at < end) {
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
        m->script->append(at, cr ? cr : end);
        if (!cr) break;
        if (cr + 1 == end) {
            m->heldReturn = true;
        } else if (cr[1] != '\n') {
            m->script->push_back('\r');
        }
        at = cr + 1;
    }
}

void ScriptMakingEnd(ScriptMaking* m)
{
    std::string& script = *m->script;
    if (m->stage == ScriptMaking::BEFORE_OPEN) {
        script = "(";
    } else if (m->stage == ScriptMaking::AFTER_OPEN) {
        // Nothing after the "(": the line ends after it are blanks at the end.
        script.assign(m->endsBefore, '\n');
        script.push_back('(');
    } else {
        // The first token is no blank: it ends the trimming.
        while (Blank(script.back())) script.pop_back();
    }
}

// How many of the `size` bytes hold whole characters, the rest being the start of one the
// next piece ends; a piece cut there is checked as text as the whole file would be.
size_t WholeCharacters(const char* bytes, size_t size)
{
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char lead = static_cast<unsigned char>(bytes[size - back]);
        if ((lead & 0xC0) == 0x80) continue;
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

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

int32_t InteroperableScript(const std::function<size_t(char*, size_t)>& read, size_t length, std::string* script)
{
    script->clear();
    script->reserve(length + 1);
    ScriptMaking making{script};
    std::vector<char> piece(INTEROPERABLE_PIECE_BYTES);
    size_t held = 0;
    int32_t line = 1;
    for (;;) {
        if (IsKeyDown(1)) {
            ReportInterpreterMessage(SCRIPT_INTERRUPT_NOTE, nullptr);
            script->clear();
            return 0;
        }
        const size_t got = read(piece.data() + held, piece.size() - held);
        const size_t have = held + got;
        const size_t whole = got ? WholeCharacters(piece.data(), have) : have;
        if (!ScriptFileIsText(piece.data(), whole, line)) {
            script->clear();
            return 0;
        }
        line += static_cast<int32_t>(std::count(piece.data(), piece.data() + whole, '\n'));
        ScriptMakingAdd(&making, piece.data(), whole);
        held = have - whole;
        std::memmove(piece.data(), piece.data() + whole, held);
        if (!got) break;
    }
    ScriptMakingEnd(&making);
    return 1;
}

void InteroperableFileRun(const std::function<size_t(char*, size_t)>& read, size_t length)
{
    std::string script;
    if (!InteroperableScript(read, length, &script)) return;
    // The file comes from outside: it runs in the restricted state of the document's
    // imported files, without the primitives that reach files, programs, settings or
    // servers. Its edits go through transactions that refresh the views; its definitions
    // stay out of the user's reach.
    ScriptEvaluateFrom(ScriptDocumentSource(SCRIPT_SOURCE_FILE), script.c_str(), 0);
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
