#include "script/script_reader.h"

#include <cstdlib>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

#include "script/script_eval.h"
#include "script/script_runner.h"

namespace {

// Character classes follow a UTF-8 locale whatever the process locale is, so that
// Arabic letters are letters.
locale_t Utf8Locale()
{
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    return locale;
}

locale_t NumericLocale()
{
    static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

const wchar_t* Pos() { return g_scriptState->readPos ? g_scriptState->readPos : L""; }
wchar_t Current() { return g_scriptState->readPos ? *g_scriptState->readPos : 0; }
void Advance()
{
    const wchar_t*& place = g_scriptState->readPos;
    if (place && *place) ++place;
}
int32_t Offset()
{
    const ScriptState& state = *g_scriptState;
    return (state.text && state.readPos) ? static_cast<int32_t>(state.readPos - state.text) : 0;
}

void Note(int32_t message) { ReportInterpreterMessage(message, nullptr); }

// The single-byte form of a digit: ASCII as itself, Arabic-Indic digits by value;
// any other digit ends the number's value.
char DigitByte(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return static_cast<char>(c);
    if (c >= 0x0660 && c <= 0x0669) return static_cast<char>('0' + (c - 0x0660));
    if (c >= 0x06F0 && c <= 0x06F9) return static_cast<char>('0' + (c - 0x06F0));
    if (c == L'.') return '.';
    return '?';
}

ScriptCell* ReadNumber()
{
    double sign = 1.0;
    if (Current() == L'-') {
        sign = -1.0;
        Advance();
    }
    // No fixed buffer: every digit is kept, however long the number.
    std::string digits;
    while (ScriptIsDigit(Current()) || Current() == L'.') {
        digits.push_back(DigitByte(Current()));
        Advance();
    }
    if (!ScriptIsDelimiter(Current())) {
        Note(1111);
        return nullptr;
    }
    return ScriptMakeNumber(sign * ScriptParseDecimal(digits.c_str()));
}

ScriptCell* ReadSymbol()
{
    std::wstring name;
    name.push_back(Current());
    Advance();
    while (ScriptIsSubsequent(Current())) {
        if (static_cast<int32_t>(name.size()) >= SCRIPT_TOKEN_SIZE - 1) {
            Note(1110);
            return g_scriptEmptyList;
        }
        name.push_back(Current());
        Advance();
    }
    if (!ScriptIsDelimiter(Current())) {
        Note(1105);
        return g_scriptEmptyList;
    }
    return ScriptIntern(name.c_str());
}

ScriptCell* ReadString()
{
    Advance();
    std::wstring text;
    for (;;) {
        wchar_t c = Current();
        if (c == 0) {
            Note(1109);
            return g_scriptEmptyList;
        }
        if (c == L'"') break;
        if (c == L'\\') {
            Advance();
            c = Current();
            if (c == 0) {
                Note(1109);
                return g_scriptEmptyList;
            }
            if (c == L'n') c = L'\n';
        }
        if (static_cast<int32_t>(text.size()) >= SCRIPT_TOKEN_SIZE - 1) {
            Note(1106);
            return g_scriptEmptyList;
        }
        text.push_back(c);
        Advance();
    }
    Advance();
    return ScriptMakeString(text.c_str());
}

// One level of the reader's explicit stack: a list being read, or a quote waiting for its datum.
struct Level {
    enum Kind { LIST, DOTTED, QUOTE } kind;
    std::vector<ScriptCell*> items;
};

// Builds (items[0] ... items[n-1] . tail) after the list's end has been consumed.
ScriptCell* BuildList(const std::vector<ScriptCell*>& items, size_t n, ScriptCell* tail)
{
    ScriptCell* list = tail;
    for (size_t i = n; i-- > 0;) list = ScriptCons(items[i], list);
    return list;
}

// The reader proper. Nesting is kept on a heap stack so that deeply nested or very
// long lists cannot exhaust the native stack.
ScriptCell* ReadExpression(bool insideList)
{
    std::vector<Level> stack;
    ScriptCell* datum = nullptr;
    if (insideList) {
        ScriptSkipBlanks();
        if (Current() == L')') {
            Advance();
            return g_scriptEmptyList;
        }
        stack.push_back(Level{Level::LIST, {}});
    }
    bool needDatum = true;

    for (;;) {
        if (needDatum) {
            needDatum = false;
            ScriptSkipBlanks();
            wchar_t c = Current();
            if (c == L'#') {
                wchar_t next = ScriptPeek();
                if (next == 0x0635) {
                    Advance(), Advance();
                    datum = g_scriptTrue;
                } else if (next == 0x062E) {
                    Advance(), Advance();
                    datum = g_scriptFalse;
                } else if (next == L'\\') {
                    Advance(), Advance();
                    datum = ScriptReadCharacter();
                } else {
                    Advance();
                    Note(1112);
                    datum = g_scriptEmptyList;
                }
            } else if (ScriptIsDigit(c) || (c == L'-' && ScriptIsDigit(ScriptPeek()))) {
                datum = ReadNumber();
                if (!datum) return nullptr;
            } else if (ScriptIsInitial(c)) {
                datum = ReadSymbol();
            } else if ((c == L'+' || c == L'-') && ScriptIsDelimiter(ScriptPeek())) {
                wchar_t name[2] = {c, 0};
                Advance();
                datum = ScriptIntern(name);
            } else if (c == L'"') {
                datum = ReadString();
            } else if (c == L'(') {
                Advance();
                ScriptSkipBlanks();
                if (Current() == L')') {
                    Advance();
                    datum = g_scriptEmptyList;
                } else {
                    stack.push_back(Level{Level::LIST, {}});
                    needDatum = true;
                    continue;
                }
            } else if (c == L'\'') {
                Advance();
                stack.push_back(Level{Level::QUOTE, {}});
                needDatum = true;
                continue;
            } else if (c == 0) {
                Note(1115);
                ShowScriptPosition(Offset());
                return nullptr;
            } else {
                Note(1108);
                ShowScriptPosition(Offset());
                return nullptr;
            }
        }

        // A datum is complete: hand it to the level that waits for it. A text whose
        // expression outgrew its state's pool stops here (the note is written).
        if (ScriptInterrupted()) return nullptr;
        if (stack.empty()) return datum;
        Level& level = stack.back();
        if (level.kind == Level::QUOTE) {
            datum = ScriptCons(g_scriptKeywords[SCRIPT_FORM_QUOTE - 1][0], ScriptCons(datum, g_scriptEmptyList));
            stack.pop_back();
            continue;
        }
        if (level.kind == Level::DOTTED) {
            ScriptSkipBlanks();
            if (Current() == L')') {
                Advance();
                datum = BuildList(level.items, level.items.size(), datum);
            } else {
                Note(1113);
                // Only the pair that held the point fails: the elements before it stay.
                datum = BuildList(level.items, level.items.size() - 1, g_scriptEmptyList);
            }
            stack.pop_back();
            continue;
        }
        level.items.push_back(datum);
        ScriptSkipBlanks();
        if (Current() == L'.') {
            if (!ScriptIsDelimiter(ScriptPeek())) {
                Note(1114);
                datum = BuildList(level.items, level.items.size() - 1, g_scriptEmptyList);
                stack.pop_back();
                continue;
            }
            Advance();
            level.kind = Level::DOTTED;
            needDatum = true;
            continue;
        }
        if (Current() == L')') {
            Advance();
            datum = BuildList(level.items, level.items.size(), g_scriptEmptyList);
            stack.pop_back();
            continue;
        }
        needDatum = true;
    }
}

}  // namespace

double ScriptParseDecimal(const char* text)
{
    // Numbers read the same whatever the interface's locale; the text is already
    // restricted to a decimal number, so strtod's other syntaxes cannot occur.
    return strtod_l(text, nullptr, NumericLocale());
}

bool ScriptIsDirectionMark(wchar_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool ScriptIsBlank(wchar_t c)
{
    return c != 0 && (iswspace_l(static_cast<wint_t>(c), Utf8Locale()) || ScriptIsDirectionMark(c));
}
bool ScriptIsDigit(wchar_t c) { return c != 0 && iswdigit_l(static_cast<wint_t>(c), Utf8Locale()); }
bool ScriptIsAlpha(wchar_t c) { return c != 0 && iswalpha_l(static_cast<wint_t>(c), Utf8Locale()); }

bool ScriptIsDelimiter(wchar_t c)
{
    return c == 0 || ScriptIsBlank(c) || c == L'(' || c == L')' || c == L'"' || c == L';' || c == 0x061B;
}

bool ScriptIsInitial(wchar_t c)
{
    if (c == 0) return false;
    switch (c) {
    case L'*': case L'/': case L'%': case L'>': case L'<': case L'=': case L'?': case L'!': case L'_': case 0x061F:
        return true;
    default:
        return ScriptIsAlpha(c);
    }
}

bool ScriptIsSubsequent(wchar_t c) { return ScriptIsInitial(c) || ScriptIsDigit(c) || c == L'+' || c == L'-'; }

wchar_t ScriptPeek()
{
    const wchar_t* p = Pos();
    return *p ? p[1] : 0;
}

void ScriptSkipBlanks()
{
    for (;;) {
        wchar_t c = Current();
        if (ScriptIsBlank(c)) {
            Advance();
        } else if (c == L';' || c == 0x061B) {
            while (Current() && Current() != L'\n') Advance();
        } else {
            return;
        }
    }
}

void ScriptEatExpected(const wchar_t* text)
{
    for (; *text; ++text) {
        if (Current() == 0) return;
        if (Current() != *text) Note(1116);
        Advance();
    }
}

void ScriptExpectDelimiter()
{
    if (!ScriptIsDelimiter(Current())) Note(1117);
}

ScriptCell* ScriptReadCharacter()
{
    wchar_t c = Current();
    if (c == 0) {
        Note(1118);
        return g_scriptEmptyList;
    }
    if (c == L'n' && ScriptPeek() == L'e') {
        Advance();
        ScriptEatExpected(L"ewline");
        ScriptExpectDelimiter();
        return ScriptMakeCharacter(L'\n');
    }
    if (c == L's' && ScriptPeek() == L'p') {
        Advance();
        ScriptEatExpected(L"pace");
        ScriptExpectDelimiter();
        return ScriptMakeCharacter(L' ');
    }
    Advance();
    ScriptExpectDelimiter();
    return ScriptMakeCharacter(c);
}

ScriptCell* ScriptReadPair() { return ReadExpression(true); }

ScriptCell* ScriptRead() { return ReadExpression(false); }
