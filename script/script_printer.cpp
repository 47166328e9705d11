#include "script/script_printer.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/script_runner.h"

// The shell owns this setting; defined weakly here so that the kernel links on its own.

namespace {

void Text(const wchar_t* text) { ScriptWritePiece(1129, text); }
void Message(int32_t message) { ScriptWritePiece(message, nullptr); }

void WriteNumber(double value)
{
    // The format is rebuilt at each call so that a new setting applies at once. The
    // text is sized to the value, so no magnitude or decimal count can overflow it.
    char format[32];
    int decimals = g_decimals < 0 ? 0 : (g_decimals > 340 ? 340 : g_decimals);
    snprintf(format, sizeof format, "%%.%df", decimals);
    int length = snprintf(nullptr, 0, format, value);
    if (length < 0) length = 0;
    std::vector<char> narrow(static_cast<size_t>(length) + 1);
    snprintf(narrow.data(), narrow.size(), format, value);
    std::wstring wide(narrow.begin(), narrow.end() - 1);
    Text(wide.c_str());
}

void WriteCharacter(wchar_t c)
{
    if (c == L'\n') Message(1098);
    else if (c == L' ') Message(1099);
    else {
        wchar_t text[2] = {c, 0};
        Text(text);
    }
}

void WriteString(const wchar_t* s)
{
    for (; *s; ++s) {
        if (*s == L'"') Text(L"\\\"");
        else if (*s == L'\\') Text(L"\\\\");
        else if (*s == L'\n') Message(1098);
        else {
            wchar_t text[2] = {*s, 0};
            Text(text);
        }
    }
}

// Atoms are written directly; pairs through an explicit stack of pending work, so
// that deeply nested lists cannot exhaust the native stack. The pairs of the lists
// being written are remembered, so that a list made circular by the pair mutators is
// written once, with "..." where it comes back, instead of for ever.
enum class Work { Value, Rest, Close };
struct Item {
    Work work;
    ScriptCell* cell;
    size_t mark;  // Close: where the list's pairs start in the path
};

struct Path {
    std::vector<ScriptCell*> pairs;
    std::unordered_set<ScriptCell*> open;
    void Enter(ScriptCell* p)
    {
        pairs.push_back(p);
        open.insert(p);
    }
    void Leave(size_t mark)
    {
        for (size_t i = mark; i < pairs.size(); ++i) open.erase(pairs[i]);
        pairs.resize(mark);
    }
};

void WriteAtom(ScriptCell* v)
{
    switch (v->type) {
    case SCRIPT_EMPTY: Text(L"()"); break;
    case SCRIPT_BOOLEAN: Message(v == g_scriptFalse ? 1127 : 1126); break;
    case SCRIPT_SYMBOL: Text(v->symbol.name); break;
    case SCRIPT_NUMBER: WriteNumber(v->number); break;
    case SCRIPT_CHARACTER: WriteCharacter(v->character); break;
    case SCRIPT_STRING: WriteString(v->string); break;
    case SCRIPT_PRIMITIVE: Message(1100); break;
    case SCRIPT_COMPOUND: Message(1101); break;
    case SCRIPT_INPUT_PORT: Message(1102); break;
    case SCRIPT_OUTPUT_PORT: Message(1103); break;
    case SCRIPT_END_OF_FILE: Message(1104); break;
    default: Message(1124); break;
    }
}

void Run(std::vector<Item>& stack, Path& path)
{
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        switch (item.work) {
        case Work::Value:
            if (item.cell->type != SCRIPT_PAIR) {
                WriteAtom(item.cell);
            } else if (path.open.count(item.cell)) {
                Text(L"...");
            } else {
                Text(L"(");
                stack.push_back({Work::Close, nullptr, path.pairs.size()});
                path.Enter(item.cell);
                stack.push_back({Work::Rest, item.cell, 0});
                stack.push_back({Work::Value, item.cell->pair.car, 0});
            }
            break;
        case Work::Rest: {
            ScriptCell* tail = item.cell->pair.cdr;
            if (tail->type == SCRIPT_PAIR && !path.open.count(tail)) {
                Text(L" ");
                path.Enter(tail);
                stack.push_back({Work::Rest, tail, 0});
                stack.push_back({Work::Value, tail->pair.car, 0});
            } else if (tail->type == SCRIPT_PAIR) {
                Text(L" . ");
                Text(L"...");
            } else if (tail != g_scriptEmptyList) {
                Text(L" . ");
                stack.push_back({Work::Value, tail, 0});
            }
            break;
        }
        case Work::Close:
            path.Leave(item.mark);
            Text(L")");
            break;
        }
    }
}

}  // namespace

void ScriptWrite(ScriptCell* value)
{
    std::vector<Item> stack{{Work::Value, value, 0}};
    Path path;
    Run(stack, path);
}

void ScriptWritePair(ScriptCell* pair)
{
    if (pair->type != SCRIPT_PAIR) return;
    std::vector<Item> stack{{Work::Rest, pair, 0}, {Work::Value, pair->pair.car, 0}};
    Path path;
    path.Enter(pair);
    Run(stack, path);
}
